// The server's answers as the client reads them: any status with any body, the reply objects of
// pulls, pushes and sign-ins, and the server's description.
#include "data/wire/answers.h"
#include "data/wire/api_exception.h"
#include "fuzz_input.h"
#include "records/account.h"

#include <QJsonArray>

using namespace verdanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the status: 2xx mostly, else an error status.
    static const int statuses[] = {200, 201, 204, 200, 400, 401, 404, 500};
    const int status = statuses[data[0] % 8];
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    QJsonValue decoded;
    try {
        decoded = readAnswer(status, body);
    } catch (const ApiException& e) {
        // Every refused status is reported as itself; without a message of the server's own (which
        // is shown as sent, even empty) the code and the sentence are ours.
        fuzz::check(e.status() == status);
        fuzz::check(e.error().startsWith(QLatin1String("http_")) ? !e.message().isEmpty() : true);
        return 0;
    }
    fuzz::check(status >= 200 && status <= 299);
    fuzz::check(decoded == decodeAnswer(body));

    QJsonObject reply;
    try {
        reply = requireObject(decoded);
    } catch (const BadAnswer&) {
        fuzz::check(!decoded.isObject());
        return 0;
    }
    // A push answer: accepted only with a result for every mutation sent.
    for (const qsizetype sent : {qsizetype(1), qsizetype(3), qsizetype(200)}) {
        try {
            fuzz::check(pushResults(reply, sent).size() >= sent);
        } catch (const BadAnswer&) {
        }
    }
    // A sign-in answer and the server's description.
    (void)CurrentUser::fromJson(reply.value(QLatin1String("user")).toObject());
    const ServerInfo info = ServerInfo::fromJson(QStringLiteral("https://verdanel.example"), reply);
    fuzz::check(info.server == QLatin1String("https://verdanel.example"));
    return 0;
}
