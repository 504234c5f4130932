#include "core/csv_import.h"
#include "core/iso8601.h"
#include "core/leading_emoji.h"
#include "core/todo_conversion.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

FakeClock clockAt(const char* utc) { return FakeClock(*parseIsoInstant(QString::fromLatin1(utc))); }

QStringList titles(const QList<ImportedTask>& tasks) {
    QStringList out;
    for (const auto& t : tasks)
        out << t.title;
    return out;
}

}  // namespace

TEST(Csv, ParsesDelimitersQuotesAndLineEnds) {
    // CR LF rows, ";" wins by count, a BOM in front, blank rows dropped.
    EXPECT_EQ(parseCsv(u8("\xef\xbb\xbfTítulo;Lista;Fecha\r\nPan;Casa;2024-03-05\r\n\r\n ; \r\nLeche;;\r\n")),
              (QList<QStringList>{{u8("Título"), "Lista", "Fecha"}, {"Pan", "Casa", "2024-03-05"}, {"Leche", "", ""}}));
    // One semicolon against two commas: "," is the delimiter.
    EXPECT_EQ(parseCsv("a;b,c,d\n1,2,3"), (QList<QStringList>{{"a;b", "c", "d"}, {"1", "2", "3"}}));
    // Doubled quotes, quoted delimiters and line ends, a quote in mid-field, a lone CR as line end.
    EXPECT_EQ(parseCsv("t,n\r\"Dijo \"\"hola\"\"\",\"a,b\nc\"\rx\"y,z\"w,  v "),
              (QList<QStringList>{{"t", "n"}, {"Dijo \"hola\"", "a,b\nc"}, {"xy,zw", "  v "}}));
    // An unclosed quote takes the rest of the text as one field.
    EXPECT_EQ(parseCsv("t\n\"abc\ndef"), (QList<QStringList>{{"t"}, {"abc\ndef"}}));
    EXPECT_TRUE(parseCsv("").isEmpty());
}

TEST(Csv, NormalizeDate) {
    const struct {
        const char* in;
        const char* out;  // nullptr: no date
    } cases[] = {
        {"2024-3-5", "2024-03-05"}, {" 2024-03-05T10:00:00Z", "2024-03-05"}, {"5/3/2024", "2024-03-05"},
        {"05.03.24", "2024-03-05"}, {"5-3-2024 10:00", "2024-03-05"},        {"13/13/2024", nullptr},
        {"March 5", nullptr},       {"", nullptr},                           {"2024-13-45", nullptr},
        {"31/2/2024", nullptr},     {"0/3/2024", nullptr},                   {"\xd9\xa5/3/2024", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeDate(u8(c.in)), c.out ? std::optional<QString>(c.out) : std::nullopt) << c.in;
}

TEST(Csv, Iso8601Reader) {
    const struct {
        const char* in;
        const char* utc;  // nullptr: unreadable
    } cases[] = {
        {"2024-03-05T10:00:00+01:00", "2024-03-05T09:00:00.000Z"},
        {"20240305T100000Z", "2024-03-05T10:00:00.000Z"},
        {"2024-03-05 10:00:00.1234567 -0230", "2024-03-05T12:30:00.123Z"},
        {"2024-03-05T10:00z", "2024-03-05T10:00:00.000Z"},
        {"2024-03-05T10", "2024-03-05T09:00:00.000Z"},  // local time, Madrid in winter
        {"2024-03-05", "2024-03-04T23:00:00.000Z"},
        {"+002024-03-05T00:00:00Z", "2024-03-05T00:00:00.000Z"},
        {"2024-13-45", nullptr},
        {"2024-03-05T25:00Z", nullptr},
        {"05/03/2024", nullptr},
        {"2024-03-05T10:00:00ZZ", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto t = readIso8601(u8(c.in));
        EXPECT_EQ(t ? isoUtc(*t) : QString(), c.utc ? QString(c.utc) : QString()) << c.in;
    }
}

TEST(Csv, ImportBuildsListsTasksAndSubtasks) {
    const FakeClock clock = clockAt("2025-01-02T03:04:05.000Z");
    const QString csv = u8(
        "Tarea;Lista;Vencimiento;Hora;Prioridad;Estado;Etiquetas;Repetir;Notas;Tarea principal\n"
        "A;Casa;5/3/2024;9:30;alta;2024-03-05T10:00:00+01:00;#Pan, casa|#x#y;freq=daily;nota;\n"
        "B;Casa;;99:99;baja;sí;;FREQ=NEVER;;A\n"
        "C;Casa;2024-13-45;;;pendiente;;;;B\n"
        "  ;Casa;;;;;;;;\n"
        "D;;;;;done;;;;\n"
        "E; Tasks ;;;;NotStarted;;;;\n"
        "F;Nueva;;;;05/03/2024;;;;Nadie\n"
        "G;Casa;;;;0;;;;G\n");
    const QList<ImportedList> lists = importCsv(csv, clock);
    ASSERT_EQ(lists.size(), 4);
    EXPECT_EQ(lists[0].name, "Casa");
    EXPECT_EQ(titles(lists[0].tasks), (QStringList{"A", "G", "C"}));
    EXPECT_EQ(titles(lists[0].tasks[0].subtasks), QStringList{"B"});
    EXPECT_EQ(lists[0].count(), 4);
    EXPECT_EQ(lists[1].name, "Importadas");
    EXPECT_EQ(lists[2].name, "Tasks");  // cells are trimmed
    EXPECT_TRUE(lists[2].isDefault);
    EXPECT_FALSE(lists[0].isDefault);
    EXPECT_EQ(lists[3].name, "Nueva");  // only a waiting child names it: created after the others

    const ImportedTask& a = lists[0].tasks[0];
    EXPECT_EQ(a.dueDate, "2024-03-05");
    EXPECT_EQ(a.dueTime, "09:30");
    EXPECT_TRUE(a.important);
    EXPECT_EQ(a.completedAt, "2024-03-05T09:00:00.000Z");
    EXPECT_EQ(a.labels, (QStringList{"pan", "casa", "x#y"}));
    EXPECT_EQ(a.recurrence, "freq=daily");
    EXPECT_EQ(a.notes, "nota");

    const ImportedTask& b = a.subtasks[0];
    EXPECT_FALSE(b.dueTime);
    EXPECT_FALSE(b.important);
    EXPECT_EQ(b.completedAt, "2025-01-02T03:04:05.000Z");
    EXPECT_FALSE(b.recurrence);

    const ImportedTask& c = lists[0].tasks[2];  // its parent B is a subtask: top-level
    EXPECT_FALSE(c.dueDate);
    EXPECT_FALSE(c.completedAt);
    EXPECT_EQ(lists[1].tasks[0].completedAt, "2025-01-02T03:04:05.000Z");
    EXPECT_FALSE(lists[2].tasks[0].completedAt);
    // Not ISO but truthy: the current time.
    EXPECT_EQ(lists[3].tasks[0].completedAt, "2025-01-02T03:04:05.000Z");
    // A task naming itself as parent stays top-level.
    EXPECT_TRUE(lists[0].tasks[1].subtasks.isEmpty());
}

TEST(Csv, ImportOfRowsNamingEachOtherAsParentsEndsWithEveryTaskOnce) {
    // Rows whose parent was not placed yet wait; each looks for its parent among the list's top-level
    // tasks in row order, so the first of a cycle stays on top and the cycle is cut there.
    const struct {
        const char* rows;
        const char* shape;  // top-level tasks, each with its subtasks in brackets
    } cases[] = {
        {"A,B\nB,A\n", "A[B]"},
        {"A,B\nB,C\nC,A\n", "A[C] B"},
        {"C,A\nB,C\nA,B\n", "C[B] A"},
        {"X,\nA,B\nB,A\nY,X\n", "X[Y] A[B]"},
    };
    for (const auto& c : cases) {
        const QList<ImportedList> lists = importCsv(QStringLiteral("title,parent\n") + QString::fromUtf8(c.rows));
        ASSERT_EQ(lists.size(), 1) << c.rows;
        QStringList shape, seen;
        for (const ImportedTask& t : lists[0].tasks) {
            seen << t.title;
            QStringList children;
            for (const ImportedTask& sub : t.subtasks) {
                EXPECT_TRUE(sub.subtasks.isEmpty()) << c.rows << ": one level only";
                EXPECT_NE(sub.title, t.title) << c.rows;
                children << sub.title;
                seen << sub.title;
            }
            shape << (children.isEmpty() ? t.title : t.title + u'[' + children.join(u',') + u']');
        }
        EXPECT_EQ(shape.join(u' '), QString::fromUtf8(c.shape)) << c.rows;
        seen.sort();
        QStringList expected;
        for (const QString& row : QString::fromUtf8(c.rows).split(u'\n', Qt::SkipEmptyParts))
            expected << row.section(u',', 0, 0);
        expected.sort();
        EXPECT_EQ(seen, expected) << c.rows << ": every task once";
    }
}

TEST(Csv, PlacingSubtasksLooksAtOneCandidatePerRow) {
    // Half the rows are parents, half name one of them, the last parents first; some name a parent
    // that is missing (a top-level task then) and one title is written twice (the first one wins).
    // Each waiting row looks at no more than one task, however many the list holds.
    for (const int parents : {100, 2000}) {
        QString csv = QStringLiteral("Título,Lista,Tarea principal\n");
        for (int i = 0; i < parents; ++i) csv += QStringLiteral("Regar #casa %1 🌱,Jardín,\n").arg(i);
        csv += QStringLiteral("Regar #casa 0 🌱,Jardín,\n");  // the same title again: never a parent
        int missing = 0;
        for (int i = parents - 1; i >= 0; --i) {
            if (i % 10 == 3) {
                csv += QStringLiteral("Paso <b>&</b> %1,Jardín,Nadie %1\n").arg(i);
                ++missing;
            } else {
                csv += QStringLiteral("Paso <b>&</b> %1,Jardín,Regar #casa %1 🌱\n").arg(i);
            }
        }
        CsvReadWork work;
        const QList<ImportedList> lists = importCsv(csv, Clock::real(), &work);
        const int waiting = parents;
        EXPECT_LE(work.parentCandidates, waiting) << parents << " parents";

        ASSERT_EQ(lists.size(), 1);
        const QList<ImportedTask>& tasks = lists[0].tasks;
        ASSERT_EQ(tasks.size(), parents + 1 + missing);
        EXPECT_EQ(tasks[0].subtasks.size(), 1);
        EXPECT_EQ(tasks[0].subtasks[0].title, u8("Paso <b>&</b> 0"));
        EXPECT_TRUE(tasks[parents].subtasks.isEmpty()) << "the second of two equal titles";
        EXPECT_TRUE(tasks[3].subtasks.isEmpty());
        EXPECT_EQ(tasks[parents + 1].title, QStringLiteral("Paso <b>&</b> %1").arg(parents - 7));
        EXPECT_EQ(lists[0].count(), 2 * parents + 1);
    }
}

TEST(Csv, ImportFindsColumnsAndSkipsEmptyInput) {
    // Aliases are tried in priority order: "title" wins over an earlier "name" column. Without any
    // title alias the first column holds the titles.
    auto lists = importCsv("foo,name,title\nx,y,z\n");
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].tasks[0].title, "z");
    lists = importCsv("foo,bar\nx,y\n");
    EXPECT_EQ(lists[0].tasks[0].title, "x");
    // A short row reads its missing cells as empty.
    lists = importCsv("title,list,notes\nx\n");
    EXPECT_EQ(lists[0].name, "Importadas");
    EXPECT_TRUE(importCsv("title,list\n").isEmpty());
    EXPECT_TRUE(importCsv("title,list\n ,a\n").isEmpty());
    EXPECT_TRUE(importCsv("").isEmpty());
}

TEST(LeadingEmoji, SplitsTheWholeEmojiSequence) {
    const struct {
        const char* in;
        const char* emoji;  // nullptr: none
        const char* rest;
    } cases[] = {
        {"\xf0\x9f\x8c\xb1 Huerto", "\xf0\x9f\x8c\xb1", "Huerto"},
        // Family: man ZWJ woman ZWJ girl.
        {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 Familia",
         "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", "Familia"},
        // Flag: regional indicators E and S.
        {"\xf0\x9f\x87\xaa\xf0\x9f\x87\xb8 Viaje", "\xf0\x9f\x87\xaa\xf0\x9f\x87\xb8", "Viaje"},
        // Three regional indicators: only the first two make the flag.
        {"\xf0\x9f\x87\xaa\xf0\x9f\x87\xb8\xf0\x9f\x87\xaa x", "\xf0\x9f\x87\xaa\xf0\x9f\x87\xb8",
         "\xf0\x9f\x87\xaa x"},
        // Thumbs up with a skin tone, a heart with VS16, England's tag sequence.
        {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd Bien", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", "Bien"},
        {"  \xe2\x9d\xa4\xef\xb8\x8f" "Amor ", "\xe2\x9d\xa4\xef\xb8\x8f", "Amor"},
        {"\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xa5\xf3\xa0\x81\xae\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf "
         "Inglaterra",
         "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xa5\xf3\xa0\x81\xae\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf",
         "Inglaterra"},
        // A trailing joiner without an emoji after it still belongs to the emoji.
        {"\xe2\x98\x95\xe2\x80\x8d" "Caf\xc3\xa9", "\xe2\x98\x95\xe2\x80\x8d", "Café"},
        {"\xc2\xa9 Copyright", "\xc2\xa9", "Copyright"},
        {"\xf0\x9f\x8c\xb1", nullptr, "\xf0\x9f\x8c\xb1"},
        {" \xf0\x9f\x8c\xb1  ", nullptr, "\xf0\x9f\x8c\xb1"},
        {" Huerto ", nullptr, "Huerto"},
        {"", nullptr, ""},
        {"1\xef\xb8\x8f\xe2\x83\xa3 uno", nullptr, "1\xef\xb8\x8f\xe2\x83\xa3 uno"},
    };
    for (const auto& c : cases) {
        const auto [emoji, rest] = splitLeadingEmoji(u8(c.in));
        EXPECT_EQ(emoji, c.emoji ? std::optional<QString>(u8(c.emoji)) : std::nullopt) << c.in;
        EXPECT_EQ(rest, u8(c.rest)) << c.in;
    }
    // A lone surrogate is kept as it is.
    const QString broken = QString(QChar(0xD83C)) + QStringLiteral(" x");
    EXPECT_EQ(splitLeadingEmoji(broken).second, broken);
}

TEST(Imported, CutNeverSplitsASurrogatePair) {
    const QString emoji = u8("\xf0\x9f\x8c\xb1");
    EXPECT_EQ(cutUtf16(QString(499, u'a') + emoji + "b", 500), QString(499, u'a'));
    EXPECT_EQ(cutUtf16(QString(498, u'a') + emoji + "b", 500), QString(498, u'a') + emoji);
    EXPECT_EQ(cutUtf16("abc", 500), "abc");
}

TEST(Todo, TaskConversion) {
    const FakeClock clock = clockAt("2025-01-02T03:04:05.000Z");
    const ImportedTask t = todoTask(json(R"({
        "title": "  Comprar  ",
        "body": {"content": "uno<BR />dos <b>tres</b> &amp; <p>", "contentType": "html"},
        "dueDateTime": {"dateTime": "2025-03-04T00:00:00.0000000", "timeZone": "UTC"},
        "importance": "high",
        "status": "notStarted",
        "categories": ["Casa", "URGENTE"],
        "recurrence": {"pattern": {"type": "weekly", "interval": 2, "daysOfWeek": ["Wednesday", "monday", "funday", "monday"]}},
        "isReminderOn": true,
        "reminderDateTime": {"dateTime": "2025-01-03T09:00:00.0000000", "timeZone": "utc"},
        "checklistItems": [{"displayName": " Paso ", "isChecked": true}, {"displayName": "  "}, {"displayName": "Otro"}]
    })"), clock);
    EXPECT_EQ(t.title, "Comprar");
    EXPECT_EQ(t.notes, "uno\ndos tres &amp;");
    EXPECT_EQ(t.dueDate, "2025-03-04");
    EXPECT_FALSE(t.dueTime);
    EXPECT_TRUE(t.important);
    EXPECT_FALSE(t.completedAt);
    EXPECT_EQ(t.labels, (QStringList{"casa", "urgente"}));
    EXPECT_EQ(t.recurrence, "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE");
    ASSERT_TRUE(t.reminderAt);
    EXPECT_EQ(isoUtc(*t.reminderAt), "2025-01-03T09:00:00.000Z");
    ASSERT_EQ(t.subtasks.size(), 2);
    EXPECT_EQ(t.subtasks[0].title, "Paso");
    EXPECT_EQ(t.subtasks[0].completedAt, "2025-01-02T03:04:05.000Z");
    EXPECT_FALSE(t.subtasks[1].completedAt);

    // Completed: its own time, else now; a future reminder of a completed task is dropped.
    const ImportedTask done = todoTask(json(R"({
        "status": "completed",
        "completedDateTime": {"dateTime": "2024-12-01T10:00:00.0000000", "timeZone": "UTC"},
        "isReminderOn": true, "reminderDateTime": {"dateTime": "2030-01-01T00:00:00", "timeZone": "UTC"}
    })"), clock);
    EXPECT_EQ(done.title, u8("(sin título)"));
    EXPECT_EQ(done.completedAt, "2024-12-01T10:00:00.000Z");
    EXPECT_FALSE(done.reminderAt);
    EXPECT_EQ(todoTask(json(R"({"status": "completed", "completedDateTime": "nope"})"), clock).completedAt,
              "2025-01-02T03:04:05.000Z");
    // A past reminder, or one switched off, is dropped; wrong types read as absent.
    EXPECT_FALSE(todoTask(json(R"({"isReminderOn": true,
        "reminderDateTime": {"dateTime": "2024-01-01T00:00:00", "timeZone": "UTC"}})"), clock).reminderAt);
    EXPECT_FALSE(todoTask(json(R"({"isReminderOn": "true",
        "reminderDateTime": {"dateTime": "2030-01-01T00:00:00", "timeZone": "UTC"}})"), clock).reminderAt);
    const ImportedTask odd = todoTask(json(R"({"title": 5, "body": "x", "dueDateTime": "2025-01-01",
        "categories": "a", "checklistItems": {"displayName": "x"}})"), clock);
    EXPECT_EQ(odd.title, u8("(sin título)"));
    EXPECT_TRUE(odd.notes.isEmpty());
    EXPECT_FALSE(odd.dueDate);
    EXPECT_TRUE(odd.labels.isEmpty());
    EXPECT_TRUE(odd.subtasks.isEmpty());
}

TEST(Todo, RecurrenceAndDefaultList) {
    const struct {
        const char* json;
        const char* rule;  // nullptr: none
    } cases[] = {
        {R"({"pattern": {"type": "daily"}})", "FREQ=DAILY;INTERVAL=1"},
        {R"({"pattern": {"type": "absoluteMonthly", "interval": 2.9, "dayOfMonth": 5}})", "FREQ=MONTHLY;INTERVAL=2"},
        {R"({"pattern": {"type": "relativeYearly", "interval": 1}})", "FREQ=YEARLY;INTERVAL=1"},
        {R"({"pattern": {"type": "daily", "interval": 1e300}})", "FREQ=DAILY;INTERVAL=2147483647"},
        {R"({"pattern": {"type": "hourly"}})", nullptr},
        {R"({"pattern": "daily"})", nullptr},
        {R"({})", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(todoRecurrence(json(c.json)), c.rule ? std::optional<QString>(c.rule) : std::nullopt) << c.json;
    EXPECT_EQ(todoRecurrence(QJsonValue()), std::nullopt);

    EXPECT_TRUE(todoIsDefaultList(json(R"({"wellknownListName": "defaultList"})")));
    EXPECT_FALSE(todoIsDefaultList(json(R"({"wellknownListName": "none"})")));
}
