#pragma once

#include <QDate>
#include <QByteArrayView>
#include <QDateTime>

namespace verdanel {

// The one source of "now" and "today". Production code asks a Clock; tests hand in a FakeClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime nowUtc() const = 0;

    QDateTime nowLocal() const { return nowUtc().toLocalTime(); }
    QDate today() const { return nowLocal().date(); }

    // The process-wide real clock.
    static const Clock& real();
};

class SystemClock final : public Clock {
public:
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC))
        : m_now(now.toUTC()) {}
    QDateTime nowUtc() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now.toUTC(); }
    // Sets a local wall-clock time (in the process time zone).
    void setLocal(QDate date, QTime time) { m_now = QDateTime(date, time).toUTC(); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }
    void advanceDays(int days) { m_now = m_now.toLocalTime().addDays(days).toUTC(); }

private:
    QDateTime m_now;
};

// UTC instant as "yyyy-MM-ddTHH:mm:ss.zzzZ", always three fraction digits; empty for an invalid value.
QString isoUtc(const QDateTime& t);

// Reads an ISO 8601 timestamp ("Z", an offset, or none = UTC) into a UTC QDateTime; nullopt when unparsable.
// Accepts up to nine fraction digits (rounded down to milliseconds) and a space instead of 'T'.
std::optional<QDateTime> parseIsoInstant(const QString& text);

// "YYYY-MM-DD" of a date; empty for an invalid date.
QString isoDate(const QDate& d);
// Strict "YYYY-MM-DD" reader; nullopt when not exactly that or not a real date.
std::optional<QDate> parseIsoDate(const QString& text);
// Like parseIsoDate, but a longer ISO timestamp ("YYYY-MM-DDT..." or "YYYY-MM-DD ...") reads as its date part.
std::optional<QDate> parseDatePart(const QString& text);

// The same readers over UTF-8 bytes as the database returns them, without decoding our own
// forms into a QString first; they read every text as its QString form reads.
std::optional<QDateTime> parseIsoInstantUtf8(QByteArrayView utf8);
std::optional<QDate> parseDatePartUtf8(QByteArrayView utf8);
// parseIsoInstantUtf8's instant as milliseconds since the epoch, without a QDateTime for the
// form we write.
std::optional<qint64> parseIsoInstantMsUtf8(QByteArrayView utf8);

}  // namespace verdanel
