/*
 * Checks how a line of Spanish free text is split into a title and the due date, time, recurrence
 * rule, importance mark, labels, list and assignee found in it. The large table feeds text and a
 * fixed clock to parseQuickAdd and compares the pieces as text, and the smaller tests take one
 * interaction at a time: which default date wins, matching against candidate names, hashtag limits
 * and disabled kinds. Words that are recognised leave the title, except hashtags, and words that
 * fail a check stay in it as typed. Relative dates depend on the clock, so tests that expect a
 * particular date pass a fake one.
 */
#include "core/quick_add.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Local wall-clock time in the test time zone (Europe/Madrid).
FakeClock at(int y, int m, int d, int h = 10, int min = 0) {
    // The default of 10:00 decides many expected dates: "a las 9" has already passed and moves to
    // the next day, while "a las 11" stays on the same day.
    FakeClock c;
    c.setLocal(QDate(y, m, d), QTime(h, min));
    return c;
}

// Turns an absent value into "-", so a single comparison covers both the wrong value and the wrong
// presence.
QString str(const std::optional<QString>& s) { return s.value_or(QStringLiteral("-")); }

}  // namespace

// Numbers out of range (hour 25, minute 75, day 32, 31 April) make the whole phrase stay in the
// title, not just the number. The same goes for an amount too large to give a date and for an
// interval of 0 or 1000.
TEST(QuickAdd, RecognisesDatesTimesAndRules) {
    // 2025-04-02 is a Wednesday.
    const struct {
        // UTF-8 bytes, decoded in the loop. "manana" without its tilde and "UNA" in capitals are
        // there to show that spelling and case are matched loosely.
        const char* input;
        // Each row has its own "now", since the edges depend on it. "El lunes" said on Monday
        // 2025-04-07 means the 14th, not the same day, and "15 de marzo" said on 20 March 2025
        // means 2026, whereas a written year, even 2020, is kept.
        FakeClock clock;
        // Equal to the input in rows where nothing may be recognised. That includes a text made up
        // only of date words, such as "mañana", because a task needs some title.
        const char* title;
        // Spans and named dates treat missing days differently. "En 1 mes" from 31 January 2025
        // runs over the end of February: day 31 is three days past the 28th, giving 3 March. "29
        // de febrero" in 2025 is instead pulled back to the 28th. "El 31" said in April skips to
        // May, since April has no such day.
        const char* date;  // "-" when absent
        // Always 24-hour HH:mm: "8 de la tarde" becomes 20:00. In "a las 11 de la mañana" the last
        // word belongs to the time and does not mean tomorrow, so the date stays 2025-04-02.
        const char* time;
        // Canonical rule text, with weekdays from Monday on whatever order was typed: "sábados,
        // domingos y lunes" gives MO,SA,SU. Without a time, the date is the first day that fits
        // the rule, today included: from Tuesday 2025-04-01, "lunes y miércoles" starts on
        // Wednesday the 2nd.
        const char* rule;
    } cases[] = {
        {"Comprar pan mañana a las 9", at(2025, 4, 2), "Comprar pan", "2025-04-03", "09:00", "-"},
        {"Reunión a las 9 de la mañana", at(2025, 4, 2), "Reunión", "2025-04-03", "09:00", "-"},
        {"Reunión a las 11 de la mañana", at(2025, 4, 2), "Reunión", "2025-04-02", "11:00", "-"},
        {"Cena a las 8 de la tarde", at(2025, 4, 2), "Cena", "2025-04-02", "20:00", "-"},
        {"Fiesta a las 12 de la noche", at(2025, 4, 2), "Fiesta", "2025-04-02", "12:00", "-"},
        {"Tren a las 12 de la manana", at(2025, 4, 2), "Tren", "2025-04-03", "00:00", "-"},
        {"Siesta a las 5 y media", at(2025, 4, 2), "Siesta", "2025-04-03", "05:30", "-"},
        {"Pastilla a la UNA", at(2025, 4, 2), "Pastilla", "2025-04-03", "01:00", "-"},
        {"Comer a mediodía", at(2025, 4, 2), "Comer", "2025-04-02", "12:00", "-"},
        {"Llamada 14:30h", at(2025, 4, 2), "Llamada", "2025-04-02", "14:30", "-"},
        {"Llamada 10 h", at(2025, 4, 2), "Llamada", "2025-04-03", "10:00", "-"},
        {"Llamar a las 25", at(2025, 4, 2), "Llamar a las 25", "-", "-", "-"},
        {"Llamar 7:75", at(2025, 4, 2), "Llamar 7:75", "-", "-", "-"},
        {"Llamar el lunes", at(2025, 4, 7), "Llamar", "2025-04-14", "-", "-"},
        {"Llamar el próximo viernes", at(2025, 4, 2), "Llamar", "2025-04-04", "-", "-"},
        {"Pagar el 31", at(2025, 4, 5), "Pagar", "2025-05-31", "-", "-"},
        {"Pagar el día 2", at(2025, 4, 5), "Pagar", "2025-05-02", "-", "-"},
        {"Pagar el 32", at(2025, 4, 5), "Pagar el 32", "-", "-", "-"},
        {"Cita 15 de marzo", at(2025, 3, 20), "Cita", "2026-03-15", "-", "-"},
        {"Cita el 15 de marzo de 2020", at(2025, 3, 20), "Cita", "2020-03-15", "-", "-"},
        {"Cita 31 de abril", at(2025, 3, 20), "Cita 31 de abril", "-", "-", "-"},
        {"Cita 29 de febrero", at(2024, 3, 1), "Cita", "2025-02-28", "-", "-"},
        {"Cita 31/4", at(2025, 3, 20), "Cita 31/4", "-", "-", "-"},
        {"Cita 5/13", at(2025, 3, 20), "Cita 5/13", "-", "-", "-"},
        {"Cita el 5/4/26", at(2025, 3, 20), "Cita", "2026-04-05", "-", "-"},
        {"Cita 1/3", at(2025, 3, 20), "Cita", "2026-03-01", "-", "-"},
        {"Viaje pasado mañana", at(2025, 4, 2), "Viaje", "2025-04-04", "-", "-"},
        {"Viaje hoy", at(2025, 4, 2), "Viaje", "2025-04-02", "-", "-"},
        {"Viaje en 3 días", at(2025, 4, 2), "Viaje", "2025-04-05", "-", "-"},
        {"Viaje dentro de una semana", at(2025, 4, 2), "Viaje", "2025-04-09", "-", "-"},
        {"Viaje en 1 mes", at(2025, 1, 31), "Viaje", "2025-03-03", "-", "-"},
        {"Viaje en un año", at(2024, 2, 29), "Viaje", "2025-03-01", "-", "-"},
        {"Viaje en 99999999999999 días", at(2025, 4, 2), "Viaje en 99999999999999 días", "-", "-", "-"},
        {"Viaje en 9999999 años", at(2025, 4, 2), "Viaje en 9999999 años", "-", "-", "-"},
        {"Gimnasio cada lunes y miércoles", at(2025, 4, 1), "Gimnasio", "2025-04-02", "-",
         "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE"},
        {"Gimnasio todos los sábados, domingos y lunes", at(2025, 4, 1), "Gimnasio", "2025-04-05", "-",
         "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,SA,SU"},
        {"Revisar cada 2 semanas", at(2025, 4, 2), "Revisar", "2025-04-02", "-", "FREQ=WEEKLY;INTERVAL=2"},
        {"Revisar cada tres meses", at(2025, 4, 2), "Revisar", "2025-04-02", "-", "FREQ=MONTHLY;INTERVAL=3"},
        {"Revisar cada 0 días", at(2025, 4, 2), "Revisar cada 0 días", "-", "-", "-"},
        {"Revisar cada 1000 años", at(2025, 4, 2), "Revisar cada 1000 años", "-", "-", "-"},
        {"Regar diariamente", at(2025, 4, 2), "Regar", "2025-04-02", "-", "FREQ=DAILY;INTERVAL=1"},
        {"Informe mensualmente", at(2025, 4, 2), "Informe", "2025-04-02", "-", "FREQ=MONTHLY;INTERVAL=1"},
        {"Correr entre semana", at(2025, 4, 5), "Correr", "2025-04-07", "-",
         "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,TU,WE,TH,FR"},
        {"Limpiar los fines de semana", at(2025, 4, 2), "Limpiar", "2025-04-05", "-",
         "FREQ=WEEKLY;INTERVAL=1;BYDAY=SA,SU"},
        // Nothing left for a title: nothing is recognised.
        {"Cada lunes a las 9", at(2025, 4, 2, 8, 0), "Cada lunes a las 9", "-", "-", "-"},
        {"Yoga cada lunes a las 9", at(2025, 4, 2, 8, 0), "Yoga", "2025-04-02", "09:00",
         "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO"},
        {"Pagar el primer lunes del mes", at(2025, 4, 2), "Pagar", "2025-04-07", "-",
         "FREQ=MONTHLY;INTERVAL=1;BYDAY=1MO"},
        {"Pagar cada último viernes", at(2025, 4, 2), "Pagar", "2025-04-25", "-",
         "FREQ=MONTHLY;INTERVAL=1;BYDAY=-1FR"},
        {"Pagar alquiler el día 1 de cada mes", at(2025, 4, 2), "Pagar alquiler", "2025-05-01", "-",
         "FREQ=MONTHLY;INTERVAL=1"},
        {"Cobrar nómina el 2 de cada mes", at(2025, 4, 2), "Cobrar nómina", "2025-04-02", "-", "FREQ=MONTHLY;INTERVAL=1"},
        {"Revisar el día 31 de cada mes", at(2025, 4, 5), "Revisar", "2025-05-31", "-", "FREQ=MONTHLY;INTERVAL=1"},
        {"mañana", at(2025, 4, 2), "mañana", "-", "-", "-"},
        // Digits of other scripts are not numbers here.
        {"Cena a las \xd9\xa9", at(2025, 4, 2), "Cena a las \xd9\xa9", "-", "-", "-"},
    };
    // All rows share the same four checks, so the input is printed with each failure to tell which
    // row broke. EXPECT lets the remaining rows run.
    for (const auto& c : cases) {
        // The empty arguments are the lists, the members and the disabled kinds, so only dates,
        // times and rules are at stake here.
        const QuickAdd q = parseQuickAdd(QString::fromUtf8(c.input), {}, {}, {}, c.clock);
        EXPECT_EQ(q.title, QString::fromUtf8(c.title)) << c.input;
        EXPECT_EQ(str(q.dueDate), c.date) << c.input;
        EXPECT_EQ(str(q.dueTime), c.time) << c.input;
        EXPECT_EQ(str(q.recurrence), c.rule) << c.input;
    }
}

TEST(QuickAdd, TimeDefaultComesBeforeTheRuleDefault) {
    // "Cada lunes" gives a weekly rule; the 9:00 time decides the date (today at 08:00).
    const QuickAdd q = parseQuickAdd(QStringLiteral("Llamar cada lunes a las 9"), {}, {}, {}, at(2025, 4, 2, 8, 0));
    EXPECT_EQ(str(q.recurrence), "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO");
    // 2025-04-02 is a Wednesday, outside BYDAY=MO. Had the rule supplied the date, it would be
    // Monday 2025-04-07.
    EXPECT_EQ(str(q.dueDate), "2025-04-02");
    // The same time as now is not later: tomorrow.
    EXPECT_EQ(str(parseQuickAdd(QStringLiteral("X a las 8"), {}, {}, {}, at(2025, 4, 2, 8, 0)).dueDate),
              "2025-04-03");
}

// An ordinal weekday becomes a monthly rule only with something that says it repeats, such as "del
// mes" or "cada" in the table above.
TEST(QuickAdd, ElPrimerLunesAloneIsNoRule) {
    const QuickAdd q = parseQuickAdd(QStringLiteral("Llamar el primer lunes"), {}, {}, {}, at(2025, 4, 2));
    EXPECT_FALSE(q.recurrence);
}

TEST(QuickAdd, ImportanceLabelsListAndAssigneeWithChips) {
    // Each candidate pairs an id with a display name: matching goes by the name, the result
    // carries the id, and the chip shows the name.
    const QList<QuickCandidate> lists{{"l1", "Compra semanal"}, {"l2", "Trabajo"}};
    const QList<QuickCandidate> members{{"u1", QString::fromUtf8("Ana López")}, {"u2", "Luis"}};
    const QuickAdd q = parseQuickAdd(
        QString::fromUtf8("Leer #Libro y #libro #novela !! +trab @lóp mañana a las 9 cada semana"), lists,
        members, {}, at(2025, 4, 2));
    // Hashtags stay in the title with their typed case, while the mark, the list, the assignee and
    // the date words are cut out.
    EXPECT_EQ(q.title, "Leer #Libro y #libro #novela");
    EXPECT_TRUE(q.important);
    // Labels are lower-cased before duplicates are dropped, so "#Libro" and "#libro" count once.
    EXPECT_EQ(q.labels, (QStringList{"libro", "novela"}));
    EXPECT_EQ(str(q.listId), "l2");
    // "@lóp" matches the start of the second word of "Ana López".
    EXPECT_EQ(str(q.assigneeId), "u1");
    // Chips are ordered by kind, not by place in the text: the date comes first although "!!" was
    // typed before "mañana".
    EXPECT_EQ(q.chips, (QList<QuickChip>{{QuickKind::Date, QString::fromUtf8("Mañana")},
                                         {QuickKind::Time, "09:00"},
                                         {QuickKind::Recurrence, "Cada semana"},
                                         {QuickKind::Important, "Importante"},
                                         {QuickKind::Label, "#libro"},
                                         {QuickKind::Label, "#novela"},
                                         {QuickKind::List, "Trabajo"},
                                         {QuickKind::Assignee, QString::fromUtf8("Ana López")}}));
    EXPECT_TRUE(q.hasExtras());

    // A list found by its start or by a later word; a word that names nothing stays in the title.
    EXPECT_EQ(str(parseQuickAdd("X +compra", lists).listId), "l1");
    EXPECT_EQ(str(parseQuickAdd("X +semanal", lists).listId), "l1");
    // The unmatched "+nada" stays while "@luis" on the same line is still taken out.
    EXPECT_EQ(parseQuickAdd("X +nada @luis", lists, members).title, "X +nada");
    // Without candidates "+" and "@" words are plain text.
    EXPECT_EQ(parseQuickAdd("X +compra @luis").title, "X +compra @luis");
}

// A mark counts only as a word of its own, so "Hola!" is not important. A hashtag must start a
// word and hold more than digits, which rules out "precio#uno", "(#tag)" and "#2024". The last row
// tests the length limit: the run of a's is refused and the run of b's accepted.
TEST(QuickAdd, MarksAndHashtagEdges) {
    const struct {
        const char* input;
        bool important;
        QStringList labels;
    } cases[] = {
        {"Hola!", false, {}},
        {"Hola !!", true, {}},
        {"Comprar #Pan", false, {"pan"}},
        {"precio#uno #2024 (#tag) #a-1_b", false, {"a-1_b"}},
        {"#aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa #bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false,
         {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"}},
    };
    for (const auto& c : cases) {
        const QuickAdd q = parseQuickAdd(QString::fromUtf8(c.input), {}, {}, {}, at(2025, 4, 2));
        EXPECT_EQ(q.important, c.important) << c.input;
        EXPECT_EQ(q.labels, c.labels) << c.input;
    }
    // The label is stored as "pan", but the title keeps the capital letter.
    EXPECT_EQ(parseQuickAdd("Comprar #Pan").title, "Comprar #Pan");
}

TEST(QuickAdd, DisabledKindsStayInTheTitle) {
    const FakeClock clock = at(2025, 4, 2);
    EXPECT_EQ(parseQuickAdd("Llamar mañana", {}, {}, {QuickKind::Date}, clock).title, QString::fromUtf8("Llamar mañana"));
    const QuickAdd q =
        parseQuickAdd("Llamar mañana a las 9 #casa !", {}, {}, {QuickKind::Time, QuickKind::Label, QuickKind::Important}, clock);
    // Only "mañana" is removed: switching off times does not stop the date from being read.
    EXPECT_EQ(q.title, "Llamar a las 9 #casa !");
    EXPECT_EQ(str(q.dueDate), "2025-04-03");
    EXPECT_FALSE(q.dueTime);
    EXPECT_FALSE(q.important);
    // "#casa" would stay in the title even with labels enabled, so the empty label list is what
    // shows that the kind is off.
    EXPECT_TRUE(q.labels.isEmpty());
    // A disabled rule leaves its words for the later groups: "lunes" becomes a date.
    const QuickAdd r = parseQuickAdd("Correr cada lunes", {}, {}, {QuickKind::Recurrence}, clock);
    EXPECT_FALSE(r.recurrence);
    EXPECT_EQ(str(r.dueDate), "2025-04-07");
    // The date group takes "lunes" alone, so "cada" is left behind in the title.
    EXPECT_EQ(r.title, "Correr cada");
}

// Folding lower-cases and strips accents and the diaeresis, but ñ is a separate Spanish letter and
// must not turn into n.
TEST(QuickAdd, FoldKeepsEnye) {
    EXPECT_EQ(fold(QString::fromUtf8("ÁÉÍÓÚÜ àèìòù Ñandú")), QString::fromUtf8("aeiouu aeiou ñandu"));
}
