#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace verdanel {

// Splits a byte stream into text lines. A line ends at LF, CR or CR LF; a CR at the end of one chunk
// and an LF at the start of the next make one ending. Bytes of a line are kept until the line is
// complete, so a UTF-8 character split across chunks decodes whole. Malformed UTF-8 is an error.
class EventLineSplitter {
public:
    // Appends the lines completed by `chunk` to `lines`; false on malformed UTF-8 or an overlong line.
    bool feed(QByteArrayView chunk, QStringList& lines);
    // The end of the body: a last line without an ending still counts.
    bool finish(QStringList& lines);

    static constexpr qsizetype kMaxLineBytes = 1 << 20;

private:
    bool emitLine(QStringList& lines);
    QByteArray m_pending;
    bool m_afterCr = false;
};

// Reads the lines of the event stream: "event:" names the event; each "data:" line of a "change" or
// "hello" event announces a revision (its JSON object's integer "rev", or nullopt when unreadable);
// a blank line ends the event.
class EventLineReader {
public:
    struct Announcement {
        std::optional<qint64> revision;
    };
    std::optional<Announcement> line(const QString& line);

private:
    std::optional<QString> m_event;
};

}  // namespace verdanel
