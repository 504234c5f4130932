// The event stream's bytes as they come off the socket, cut into chunks anywhere: lines, events
// and the revisions they announce.
#include "data/wire/event_lines.h"
#include "fuzz_input.h"

using namespace verdanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte sets the chunk size, so a line ending or a UTF-8 character falls across chunks.
    const qsizetype chunk = 1 + data[0] % 17;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    EventLineSplitter splitter;
    EventLineReader reader;
    QStringList lines;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size(); at += chunk)
        ok = splitter.feed(bytes.sliced(at, std::min(chunk, bytes.size() - at)), lines);
    if (ok)
        ok = splitter.finish(lines);

    // The same bytes in one piece give the same lines.
    EventLineSplitter whole;
    QStringList again;
    const bool wholeOk = whole.feed(bytes, again) && whole.finish(again);
    fuzz::check(ok == wholeOk);
    if (ok)
        fuzz::check(lines == again);

    for (const QString& line : lines) {
        fuzz::check(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
        (void)reader.line(line);
    }
    return 0;
}
