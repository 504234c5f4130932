// The repeat row, the ready-made rules and the custom rule dialog's state as tables. Local time
// is Madrid.
#include "ui/tasks/task_repeat.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

const QDateTime kNow = QDateTime(QDate(2025, 3, 5), QTime(10, 0)).toUTC();

Recurrence parsed(const char* text) { return Recurrence::parse(QString::fromLatin1(text)).value(); }

QStringList labels(const QList<RepeatChoice>& choices) {
    QStringList out;
    for (const RepeatChoice& c : choices) out << c.label;
    return out;
}

}  // namespace

TEST(TaskRepeat, ReadyMadeRulesFollowTheAnchor) {
    const QStringList common{"Cada día", "Días laborables"};
    struct Case {
        const char* name;
        QDate anchor;
        QStringList monthly;  // the rows between the monthly day and the yearly rule
        QString yearly;
    } cases[] = {
        // 11 March 2025, the second Tuesday.
        {"second week", QDate(2025, 3, 11), {"Cada mes, el segundo martes"}, "Cada año, el 11 de marzo"},
        // 28 March 2025: the fourth Friday and the last one.
        {"fourth and last", QDate(2025, 3, 28), {"Cada mes, el cuarto viernes", "Cada mes, el último viernes"},
         "Cada año, el 28 de marzo"},
        // 31 March 2025: a fifth Monday, only the last one.
        {"fifth week", QDate(2025, 3, 31), {"Cada mes, el último lunes"}, "Cada año, el 31 de marzo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RepeatAnchor a = repeatAnchor(c.anchor);
        const QStringList rows = labels(repeatChoices(a, std::nullopt));
        const QString day = QString::number(c.anchor.day());
        const QString name = rows[2].mid(QStringLiteral("Cada semana, el ").size());
        EXPECT_EQ(rows.mid(0, 2), common);
        EXPECT_EQ(rows[3], "Cada 2 semanas, el " + name);
        EXPECT_EQ(rows[4], "Cada mes, el día " + day);
        EXPECT_EQ(rows.mid(5, rows.size() - 6), c.monthly);
        EXPECT_EQ(rows.last(), c.yearly);
    }
}

TEST(TaskRepeat, TheRuleInUseIsTickedAndItsEndIsCarried) {
    const RepeatAnchor a = repeatAnchor(QDate(2025, 3, 10));  // a Monday
    // A weekly rule on Mondays with three occurrences left: its bare form is ticked.
    const Recurrence current = parsed("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;COUNT=3");
    const QList<RepeatChoice> choices = repeatChoices(a, current);
    QStringList ticked;
    for (const RepeatChoice& c : choices)
        if (c.current) ticked << c.label;
    EXPECT_EQ(ticked, QStringList{"Cada semana, el lunes"});
    // Another ready-made rule keeps the three occurrences left, or the until date.
    EXPECT_EQ(carriedRule(choices[0].rule, current).format(), "FREQ=DAILY;INTERVAL=1;COUNT=3");
    EXPECT_EQ(carriedRule(choices[1].rule, parsed("FREQ=DAILY;UNTIL=20250601")).format(),
              "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,TU,WE,TH,FR;UNTIL=20250601");
    EXPECT_EQ(carriedRule(choices[1].rule, std::nullopt).format(), "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,TU,WE,TH,FR");
    // "Personalizar…" starts from the rule in use, else weekly on the anchor's weekday.
    EXPECT_EQ(customStart(current, a).format(), current.format());
    EXPECT_EQ(customStart(std::nullopt, a).format(), "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO");
}

TEST(TaskRepeat, RowTitleAndLines) {
    Task t;
    t.dueDate = QDate(2025, 3, 10);
    struct Case {
        const char* name;
        QString rule;
        QString from;
        SeriesStats stats;
        QString title;
        QStringList lines;
        bool buttons;
    } cases[] = {
        {"weekly", "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO", "due", {}, "Cada semana: lun", {"Después: 17 mar · 24 mar · 31 mar"}, true},
        {"the last one", "FREQ=DAILY;COUNT=1", "due", {}, "Cada día",
         {"Esta es la última", "Después de esta, ya no se repite"}, true},
        {"three left, from completion", "FREQ=DAILY;COUNT=3", "completion", {2, std::nullopt}, "Cada día",
         {"3 veces más, contando esta", "Cuenta desde que la haces", "Hecha 2 veces"}, true},
        {"done once, an hour ago", "FREQ=YEARLY", "due", {1, kNow.addSecs(-3600)}, "Cada año",
         {"Después: 10 mar 2026 · 10 mar 2027 · 10 mar 2028", "Hecha 1 vez · la última, hace 1 h"}, true},
        {"unreadable", "FREQ=HOURLY", "due", {}, "Repetir", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.recurrence = c.rule;
        t.recurFrom = c.from;
        const RepeatTileModel m = repeatTile(t, true, c.stats, kNow);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.lines, c.lines);
        EXPECT_EQ(m.showSkip, c.buttons);
        EXPECT_EQ(m.showRemove, c.buttons);
    }
    // Completed: no skip; without the right to edit: no buttons at all.
    t.recurrence = QStringLiteral("FREQ=DAILY");
    t.completedAt = kNow;
    EXPECT_FALSE(repeatTile(t, true, {}, kNow).showSkip);
    EXPECT_TRUE(repeatTile(t, true, {}, kNow).showRemove);
    t.completedAt.reset();
    const RepeatTileModel viewer = repeatTile(t, false, {}, kNow);
    EXPECT_FALSE(viewer.showSkip || viewer.showRemove || viewer.enabled);
}

TEST(TaskRepeat, DraftStartsFromTheRuleAndTheAnchor) {
    struct Case {
        const char* name;
        const char* rule;
        QDate anchor;
        const char* monthMode;
        const char* end;
        int count;
        QDate until;
    } cases[] = {
        // Three months on, rolling over a day the month lacks: 31 January gives 1 May.
        {"31 January", "FREQ=WEEKLY;BYDAY=FR", QDate(2025, 1, 31), "day", "never", 10, QDate(2025, 5, 1)},
        {"30 November", "FREQ=DAILY", QDate(2025, 11, 30), "day", "never", 10, QDate(2026, 3, 2)},
        {"by position, counted", "FREQ=MONTHLY;BYDAY=2TU;COUNT=4", QDate(2025, 3, 11), "pos", "count", 4,
         QDate(2025, 6, 11)},
        {"last, until", "FREQ=MONTHLY;BYDAY=-1FR;UNTIL=20251231", QDate(2025, 3, 28), "last", "until", 10,
         QDate(2025, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecurrenceDraft d = RecurrenceDraft::start(parsed(c.rule), QStringLiteral("due"), c.anchor);
        EXPECT_EQ(d.monthMode, c.monthMode);
        EXPECT_EQ(d.end, c.end);
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.until, c.until);
        EXPECT_EQ(d.rule().format(), parsed(c.rule).format());
    }
}

TEST(TaskRepeat, DraftRuleValidityAndPreview) {
    // A fifth Monday: "pos" describes the fourth, unless "last" is chosen.
    RecurrenceDraft d = RecurrenceDraft::start(parsed("FREQ=MONTHLY"), QStringLiteral("due"), QDate(2025, 3, 31));
    EXPECT_FALSE(d.offersPosition());
    EXPECT_TRUE(d.offersLast());
    d.monthMode = QStringLiteral("pos");
    EXPECT_EQ(d.rule().format(), "FREQ=MONTHLY;INTERVAL=1;BYDAY=4MO");
    d.monthMode = QStringLiteral("last");
    EXPECT_EQ(d.rule().format(), "FREQ=MONTHLY;INTERVAL=1;BYDAY=-1MO");
    EXPECT_EQ(d.lastLabel(), "El último lunes");
    EXPECT_EQ(d.monthDayLabel(), "El día 31");

    // Monthly to weekly keeps the (empty) weekdays: not valid until a day is chosen.
    d.freq = Freq::Weekly;
    EXPECT_FALSE(d.valid());
    EXPECT_EQ(d.previewTitle(kNow), "Elige al menos un día");
    EXPECT_EQ(d.previewDetail(kNow), "");
    d.toggleDay(3);
    d.toggleDay(1);
    EXPECT_TRUE(d.valid());
    EXPECT_EQ(d.rule().format(), "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE");

    // Bounds and plural units.
    d.setInterval(2);
    EXPECT_EQ(d.unitLabel(Freq::Weekly), "semanas");
    d.setInterval(120);
    EXPECT_EQ(d.interval, 99);
    d.setInterval(0);
    EXPECT_EQ(d.interval, 1);
    EXPECT_EQ(d.unitLabel(Freq::Yearly), "año");
    d.setCount(1000);
    EXPECT_EQ(d.count, 999);
    d.setCount(1);
    EXPECT_EQ(d.countSuffix(), "vez, contando la próxima");

    // The preview: five dates from the anchor (fewer with a count), or how completion counts.
    d.end = QStringLiteral("count");
    d.setCount(3);
    EXPECT_EQ(d.previewTitle(kNow), "Cada semana: lun, mié · 3 veces más, contando esta");
    EXPECT_EQ(d.previewDetail(kNow), "31 mar · 2 abr · 7 abr");
    d.end = QStringLiteral("never");
    EXPECT_EQ(d.previewDetail(kNow), "31 mar · 2 abr · 7 abr · 9 abr · 14 abr");
    d.from = QStringLiteral("completion");
    EXPECT_EQ(d.previewDetail(kNow), "Cada semana: lun, mié, contando desde el día que la hagas.");
}
