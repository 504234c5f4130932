#pragma once

// Pull answers as the server sends them: small hand-made ones for tests, and large seeded ones
// (the same bytes for the same shape) for benchmarks.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace verdanel::test {

// ---- rows with every column the server sends (deleted_at null where the table has it) ----
// Timestamps default to kFixtureStamp; the user to "u1".

inline constexpr const char* kFixtureStamp = "2025-03-01T10:00:00.000Z";

QJsonObject listRow(const QString& id, const QString& name = QStringLiteral("Lista"),
                    const QString& owner = QStringLiteral("u1"));
QJsonObject memberRow(const QString& listId, const QString& userId, const QString& role = QStringLiteral("owner"));
QJsonObject taskRow(const QString& id, const QString& listId, const QString& title = QStringLiteral("Tarea"));
// An absolute reminder, or one `offsetMinutes` before the due moment when offsetMinutes >= 0.
QJsonObject reminderRow(const QString& id, const QString& taskId, const QString& remindAt, int offsetMinutes = -1);
QJsonObject commentRow(const QString& id, const QString& taskId, const QString& listId,
                       const QString& body = QStringLiteral("Comentario"));
QJsonObject habitRow(const QString& id, const QString& name = QStringLiteral("Hábito"));
QJsonObject habitLogRow(const QString& id, const QString& habitId, const QString& periodKey,
                        const QString& status = QStringLiteral("done"));
QJsonObject userRow(const QString& id, const QString& name);

// The row with `changes` laid over it (a null value sets the column to null).
QJsonObject with(QJsonObject row, const QJsonObject& changes);
// The row marked deleted.
QJsonObject deleted(QJsonObject row);

// ---- a pull answer built step by step ----
class PullBuilder {
public:
    PullBuilder& full(bool value = true);
    PullBuilder& rev(qint64 value);
    PullBuilder& noRev();
    // Appends the row to the array `array` ("tasks", "habit_logs", ...).
    PullBuilder& add(const QString& array, const QJsonObject& row);
    // Sets an array (or any key) as given, for answers with an empty or malformed array.
    PullBuilder& set(const QString& key, const QJsonValue& value);
    PullBuilder& removedList(const QString& id);
    PullBuilder& removedTask(const QString& id);

    QJsonObject build() const { return m_answer; }
    QByteArray toJson() const;

private:
    QJsonObject m_answer{{QStringLiteral("rev"), 1}};
};

// ---- large seeded answers ----

struct PullShape {
    int lists = 500;
    int tasks = 10000;
    int subtaskPercent = 20;   // share of tasks that are subtasks of an earlier task of the list
    int reminderPercent = 30;  // tasks with one reminder (a third of them relative)
    int commentPercent = 30;   // tasks with one or two comments
    int users = 8;
    int habits = 12;           // each with 30 daily logs
    quint32 seed = 1;
    bool full = true;
    qint64 rev = 1000;
};

// Ids of the generated rows, stable across seeds: the n-th list, task, ... (n from 0).
QString fixtureListId(int n);
QString fixtureTaskId(int n);
// The user every generated list belongs to ("u1").
QString fixtureUserId();

// A whole answer of the given shape. The same shape gives the same answer.
QJsonObject generatePull(const PullShape& shape);
QByteArray generatePullJson(const PullShape& shape);

// An incremental answer over a store that took generatePull(base): `rows` changed rows of
// tasks that exist there (titles, dates, completion), with one new comment per ten rows.
QJsonObject generateIncrementalPull(const PullShape& base, int rows, quint32 seed, qint64 rev);

}  // namespace verdanel::test
