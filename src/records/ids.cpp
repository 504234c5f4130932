#include "records/ids.h"

#include <QDateTime>
#include <QMutex>
#include <QRandomGenerator>
#include <QUuid>

namespace verdanel {

namespace {
QString text(const QUuid& u) { return u.toString(QUuid::WithoutBraces).toLower(); }
}  // namespace

QString uuid4() { return text(QUuid::createUuid()); }

QString uuid7() {
    static QMutex mutex;
    static qint64 lastMs = -1;
    static quint16 seq = 0;  // 12 bits of rand_a
    QMutexLocker lock(&mutex);
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    auto* rng = QRandomGenerator::system();
    if (ms <= lastMs) {
        ms = lastMs;
        if (++seq > 0x0FFF) {  // sequence exhausted: borrow the next millisecond
            ms = ++lastMs;
            seq = static_cast<quint16>(rng->bounded(0x0800));
        }
    } else {
        lastMs = ms;
        seq = static_cast<quint16>(rng->bounded(0x0800));  // leave room to count up
    }
    uchar b[16];
    for (int i = 0; i < 6; ++i) b[i] = static_cast<uchar>((ms >> (8 * (5 - i))) & 0xFF);
    b[6] = static_cast<uchar>(0x70 | ((seq >> 8) & 0x0F));
    b[7] = static_cast<uchar>(seq & 0xFF);
    quint64 r = rng->generate64();
    for (int i = 8; i < 16; ++i) b[i] = static_cast<uchar>((r >> (8 * (15 - i))) & 0xFF);
    b[8] = static_cast<uchar>(0x80 | (b[8] & 0x3F));
    return text(QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(b), 16)));
}

QString uuid5(const QString& namespaceId, const QString& name) {
    const QUuid ns = QUuid::fromString(namespaceId);
    if (ns.isNull()) return {};
    return text(QUuid::createUuidV5(ns, name.toUtf8()));
}

bool isUuid(const QString& t) { return !QUuid::fromString(t).isNull() || t == QLatin1String("00000000-0000-0000-0000-000000000000"); }

}  // namespace verdanel
