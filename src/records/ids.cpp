/*
 * Makes and checks UUID text, drawing random bits from the system or, after setIdSeed, from a
 * repeatable generator. uuid4, uuid7 and setIdSeed share the generator and counters below under
 * one mutex. uuid5 is computed from its arguments and touches none of that state.
 */
#include "records/ids.h"

#include <QDateTime>
#include <QMutex>
#include <QRandomGenerator>
#include <QUuid>

namespace verdanel {

namespace {
QString text(const QUuid& u) { return u.toString(QUuid::WithoutBraces).toLower(); }

// Guards the four variables below; randomSource takes no lock itself, so its caller must hold this
// one while using the pointer.
QMutex g_mutex;
qint64 g_lastMs = -1;
quint16 g_seq = 0;  // 12 bits of rand_a
// Set by setIdSeed: the seeded generator and the instant its v7 ids count up from.
std::optional<QRandomGenerator64> g_seeded;
qint64 g_seededMs = 0;

QRandomGenerator* randomSource() { return g_seeded ? &*g_seeded : QRandomGenerator::system(); }
}  // namespace

void setIdSeed(std::optional<quint64> seed) {
    QMutexLocker lock(&g_mutex);
    if (seed) {
        g_seeded.emplace(*seed);
        g_seededMs = 1'700'000'000'000;  // November 2023: before anything a run stamps
    } else {
        g_seeded.reset();
    }
    // Without this reset, a later time left from the real clock would win over the seeded instant,
    // and ids would depend on what ran before.
    g_lastMs = -1;
    g_seq = 0;
}

QString uuid4() {
    {
        QMutexLocker lock(&g_mutex);
        if (g_seeded) {
            uchar b[16];
            const quint64 hi = g_seeded->generate64(), lo = g_seeded->generate64();
            for (int i = 0; i < 8; ++i) {
                b[i] = static_cast<uchar>((hi >> (8 * (7 - i))) & 0xFF);
                b[8 + i] = static_cast<uchar>((lo >> (8 * (7 - i))) & 0xFF);
            }
            // Overwrites the version and variant bits, leaving 122 random ones.
            b[6] = static_cast<uchar>(0x40 | (b[6] & 0x0F));
            b[8] = static_cast<uchar>(0x80 | (b[8] & 0x3F));
            return text(QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(b), 16)));
        }
    }
    return text(QUuid::createUuid());
}

QString uuid7() {
    QMutexLocker lock(&g_mutex);
    qint64& lastMs = g_lastMs;
    quint16& seq = g_seq;
    // A seeded run advances one millisecond per id, so the first carries 1700000000001.
    qint64 ms = g_seeded ? ++g_seededMs : QDateTime::currentMSecsSinceEpoch();
    QRandomGenerator* rng = randomSource();
    // Also true when the system clock steps back; the last time is kept so that ids still
    // increase.
    if (ms <= lastMs) {
        ms = lastMs;
        if (++seq > 0x0FFF) {  // sequence exhausted: borrow the next millisecond
            ms = ++lastMs;
            seq = static_cast<quint16>(rng->bounded(0x0800));
        }
    } else {
        lastMs = ms;
        // Starts within 0..2047, so at least 2048 more ids fit before the 12-bit limit of 4095.
        seq = static_cast<quint16>(rng->bounded(0x0800));  // leave room to count up
    }
    uchar b[16];
    // The highest byte goes first, which makes the text sort by time.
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

// isNull is true both for unreadable text and for the all-zero UUID, so the latter is compared by
// its text.
bool isUuid(const QString& t) { return !QUuid::fromString(t).isNull() || t == QLatin1String("00000000-0000-0000-0000-000000000000"); }

}  // namespace verdanel
