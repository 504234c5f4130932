/*
 * Builds small islands, projects and tasks in memory and checks what the garden's panels say about
 * them: market cards, expedition steps, the collection, earning rules, the header and the plant
 * card. Data runs one way: a test sets up state and a moment, a model function turns them into
 * plain values, and the test reads labels, flags and counts from the result. The moment is passed
 * in, so countdowns and seasons do not depend on the day the tests run. Expected labels are the
 * exact Spanish texts, so a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include "garden/model/island_panel.h"
#include "garden_fixtures.h"

using namespace verdanel;
using namespace verdanel::garden_test;

namespace {

// Noon on a day that the sky still counts as autumn in the north, one day before the Christmas
// section opens on the 18th. Expedition tests therefore pass their season explicitly instead of
// relying on this date.
const QDateTime kNow = local(2026, 12, 17, 12);

// Sets just the firm part of the balance. Items handed in are not charged against it: an island
// given a level-2 pier and a sailboat with 50 shells can still pay for a 50-shell trip.
Isla islaWith(QList<GardenItem> items, qint64 shells, Llaves llaves = {}, QDateTime now = kNow) {
    Saldo saldo;
    saldo.firm = shells;
    return Isla(std::move(items), saldo, llaves, now.toUTC());
}

// Payload times are text in UTC with milliseconds, whatever zone the caller's time is in.
QString iso(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// A trip counts as back or still at sea by comparing its return time with the island's clock, so
// callers pick a past or a future moment. The id is built from the adorno so that several trips in
// one list stay distinct.
GardenItem expedition(const QString& adorno, const QDateTime& returns) {
    GardenItem e = item(QStringLiteral("expedicion"), 1, {{"item", adorno}, {"returns_at", iso(returns)}});
    e.id = QStringLiteral("exp-") + adorno;
    return e;
}

// Returns a reference into the list it is given. A caller that passes a temporary list must copy
// the step within the same statement, as the sailing test does, because the list is gone after it.
const ExpeditionStep& step(const QList<ExpeditionStep>& steps, const char* id) {
    for (const ExpeditionStep& s : steps)
        if (s.id == QLatin1String(id)) return s;
    // An unknown id yields a default step with static lifetime, so the reference stays valid and
    // the test can go on to its expectations.
    static ExpeditionStep none;
    return none;
}

}  // namespace

TEST(IslandPanelFrame, DialogFrom760AndAHeightLimitOfTheWindowLess64UpTo700) {
    // The width limit is inclusive: 760 opens a dialog and 759 does not.
    EXPECT_TRUE(islandPanelFrame({760, 600}).dialog);
    EXPECT_FALSE(islandPanelFrame({759, 600}).dialog);
    // 600 - 64 = 536 stays under the cap, while 1000 - 64 = 936 is cut to 700.
    EXPECT_EQ(islandPanelFrame({760, 600}).heightLimit, 536);
    EXPECT_EQ(islandPanelFrame({1200, 1000}).heightLimit, 700);
    // Shells off: the market and the rules open the collection.
    EXPECT_EQ(islandTabShown(IslandTab::mercado, false), IslandTab::coleccion);
    EXPECT_EQ(islandTabShown(IslandTab::conchas, false), IslandTab::coleccion);
    EXPECT_EQ(islandTabShown(IslandTab::conchas, true), IslandTab::conchas);
}

TEST(MarketState, FocusPicksTheGroupAndGroupsClearTheSelection) {
    // An animal opens its own group, whereas a work such as the mill opens the group of all works;
    // both arrive already selected.
    const MarketState cat = MarketState::opening(QStringLiteral("gato"));
    EXPECT_EQ(cat.group, MarketGroup::animales);
    EXPECT_EQ(cat.selected, "gato");
    const MarketState mill = MarketState::opening(QStringLiteral("molino"));
    EXPECT_EQ(mill.group, MarketGroup::todas);
    EXPECT_EQ(mill.selected, "molino");
    EXPECT_EQ(MarketState::opening(std::nullopt).group, MarketGroup::todas);

    // These calls return a new state and leave the original alone, so each line starts again from
    // the mill selected under todas. Moving to another group drops the selection.
    EXPECT_FALSE(mill.choose(MarketGroup::nuevas).selected.has_value());
    EXPECT_EQ(mill.choose(MarketGroup::todas).selected, "molino");  // the group already shown
    // Tapping the selected card deselects it, and tapping a different one moves the selection
    // there.
    EXPECT_FALSE(mill.tap(QStringLiteral("molino")).selected.has_value());
    EXPECT_EQ(mill.tap(QStringLiteral("faro")).selected, "faro");
    EXPECT_FALSE(mill.built().selected.has_value());
}

TEST(MarketGrid, KindsOfEachGroupAndColumnsByWidth) {
    // Nine is the two kinds of mejoras plus the seven of nuevas listed below.
    EXPECT_EQ(marketKinds(MarketGroup::todas).size(), 9);
    EXPECT_EQ(marketKinds(MarketGroup::mejoras), (QStringList{"casa", "muelle"}));
    EXPECT_EQ(marketKinds(MarketGroup::nuevas),
              (QStringList{"huerto", "colmenas", "farolillos", "velero", "molino", "faro", "terraza"}));
    EXPECT_EQ(marketKinds(MarketGroup::animales).first(), "gallinas");
    EXPECT_TRUE(marketKinds(MarketGroup::expedicion).isEmpty());
    // The count stays at two for a very narrow 100 and at three for a very wide 1000; between
    // those, 351 still gives two and 528 already gives three.
    for (auto [width, columns] : {std::pair{351.0, 2}, {528.0, 3}, {1000.0, 3}, {100.0, 2}})
        EXPECT_EQ(marketColumns(width), columns) << width;
    // For 528 in three columns: 512 / 3 is about 170.67, and taking off 18 leaves about 152.67 for
    // the picture.
    EXPECT_DOUBLE_EQ(marketPictureWidth(528, 3), (528 - 16) / 3.0 - 18);
}

TEST(ObraCards, ButtonsOfSelectedCardsByState) {
    const Isla rich = islaWith({}, 500);
    struct Case {
        const char* kind;
        qint64 shells;
        Llaves llaves;
        const char* label;
        bool enabled;
    };
    // The huerto and molino rows have 500 shells, so what blocks them is the missing weeks or
    // harvests and not the price. The last two rows lower the shells instead: casa costs 25, so 24
    // leaves one missing, in the singular, and 10 leaves fifteen, in the plural.
    const Case cases[] = {
        {"casa", 500, {}, "Construir · 25", true},
        {"gallinas", 500, {}, "Traer · 12", true},
        {"huerto", 500, {0, 0}, "Falta 1 semana en orden", false},
        {"molino", 500, {0, 0}, "Faltan 3 árboles cosechados", false},
        {"casa", 24, {}, "Falta 1 concha", false},
        {"casa", 10, {}, "Faltan 15 conchas", false},
    };
    for (const Case& c : cases) {
        const Isla isla = islaWith({}, c.shells, c.llaves);
        const ObraOffer offer = obraOffer(isla, QString::fromUtf8(c.kind));
        const ObraCardText t = obraCardText(offer, true, isla.saldo().spendable());
        EXPECT_TRUE(t.hasButton) << c.label;
        EXPECT_EQ(t.buttonLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(t.buttonEnabled, c.enabled) << c.label;
        // Unselected, no card shows a button.
        EXPECT_FALSE(obraCardText(offer, false, isla.saldo().spendable()).hasButton) << c.label;
    }
    // With no casa item on the island the house already counts as level 1, so the step on offer is
    // level 2.
    EXPECT_EQ(obraCardText(obraOffer(rich, QStringLiteral("casa")), true, 500).id, "casa2");

    // A step two levels up waits for the one below, faded.
    ObraOffer third = obraOffer(rich, QStringLiteral("casa"));
    // The island itself offers level 2, so the level-3 case is made by overwriting the step and
    // its state. The index is a position in the catalogue and must follow if entries before it are
    // added, removed or moved.
    third.obra = obraCatalogue().at(4);  // casa 3
    third.estado = ObraEstado::antes;
    const ObraCardText before = obraCardText(third, true, 500);
    EXPECT_EQ(before.buttonLabel, "Primero, el nivel 2");
    EXPECT_TRUE(before.faded);
}

TEST(ObraCards, BuildingAndBuiltOutKinds) {
    const QDateTime ready = kNow.addSecs(3 * 3600 + 20 * 60);
    // The balance is zero on purpose: once a work is under way its card lists no needs, so a lack
    // of shells must not show up.
    const Isla building =
        islaWith({item(QStringLiteral("casa"), 2, {{"ready_at", iso(ready)}, {"started_at", iso(kNow.addSecs(-3600))}})}, 0);
    const ObraOffer offer = obraOffer(building, QStringLiteral("casa"));
    const ObraCardText t = obraCardText(offer, true, 0);
    EXPECT_EQ(t.badge, ObraBadge::building);
    EXPECT_EQ(t.badgeText, "3 h 20 min");
    EXPECT_TRUE(t.building);
    EXPECT_TRUE(t.needs.isEmpty());
    EXPECT_EQ(t.buttonLabel, "En obra · faltan 3 h 20 min");
    EXPECT_FALSE(t.buttonEnabled);
    // One hour of the 4 h 20 min has passed, so progress must lie strictly between its two ends.
    EXPECT_GT(offer.progress, 0.0);
    EXPECT_LT(offer.progress, 1.0);

    // Every step of the hens bought: the last row as built, nothing offered even when selected.
    const Isla full = islaWith({item(QStringLiteral("gallinas"), 2)}, 999);
    // When no step is left the offer still carries the last one, level 2, marked as built, so the
    // card has a picture to show. The 999 shells rule out a shortage as the reason for the missing
    // button.
    const ObraOffer hens = obraOffer(full, QStringLiteral("gallinas"));
    EXPECT_EQ(hens.estado, ObraEstado::construida);
    EXPECT_EQ(hens.obra.level, 2);
    const ObraCardText built = obraCardText(hens, true, 999);
    EXPECT_EQ(built.badge, ObraBadge::built);
    EXPECT_FALSE(built.hasButton);
    EXPECT_TRUE(built.needs.isEmpty());
    EXPECT_EQ(built.pictureLevel, 2);

    // Animals take no build hours; works show theirs.
    EXPECT_EQ(obraCardText(obraOffer(full, QStringLiteral("gato")), false, 999).hours, 0);
    EXPECT_GT(obraCardText(obraOffer(full, QStringLiteral("faro")), false, 999).hours, 0);
}

TEST(ObraCards, NeedPills) {
    struct Case {
        qint64 have, need;
        bool met;
        const char* figure;
        double fraction;
        const char* tooltip;
    };
    // A met need shows just the required amount, so 80 of 40 reads "40" and its fraction stops at
    // 1. An unmet one reads "12/40", with 12 / 40 = 0.3. A need of zero counts as met with a full
    // bar, which also keeps the fraction from dividing by zero.
    const Case cases[] = {
        {80, 40, true, "40", 1.0, "Conchas: tienes de sobra"},
        {12, 40, false, "12/40", 0.3, "Conchas: llevas 12 de 40"},
        {0, 0, true, "0", 1.0, "Conchas: tienes de sobra"},
        {0, 5, false, "0/5", 0.0, "Conchas: llevas 0 de 5"},
    };
    for (const Case& c : cases) {
        // An empty first field makes this a need for shells; an ObraLlave there changes the name
        // in the tooltip, as in the check after the loop.
        const NeedSpec n{std::nullopt, c.have, c.need};
        EXPECT_EQ(n.met(), c.met) << c.figure;
        EXPECT_EQ(n.figure(), QString::fromUtf8(c.figure));
        EXPECT_DOUBLE_EQ(n.fraction(), c.fraction) << c.figure;
        EXPECT_EQ(n.tooltip(), QString::fromUtf8(c.tooltip));
    }
    EXPECT_EQ((NeedSpec{ObraLlave::orden, 1, 2}.tooltip()), "Semanas en orden: llevas 1 de 2");
}

TEST(Expedition, StepsFromAPierAtLevelOne) {
    // 500 shells cover the prices named in these steps, so the closed ones are closed by the order
    // of the steps and not by cost.
    const QList<ExpeditionStep> steps = expeditionSteps(islaWith({}, 500), Season::winter);
    ASSERT_EQ(steps.size(), 3);
    const ExpeditionStep& pier = step(steps, "muelle");
    EXPECT_EQ(pier.text, "Tu muelle está en el nivel 1: es pequeño para un velero.");
    EXPECT_EQ(pier.buttonKey, "expedicion-ver-muelle");
    EXPECT_TRUE(pier.open);
    EXPECT_FALSE(pier.done);
    EXPECT_FALSE(step(steps, "velero").open);
    // A closed step still explains its price and condition; being closed does not blank its text.
    EXPECT_EQ(step(steps, "velero").text, "Cuesta 100 conchas y pide 1 árbol cosechado (llevas 0).");
    EXPECT_FALSE(step(steps, "zarpar").open);

    // A sailboat built while the pier is still at level 1: step 2 done, step 3 closed.
    const QList<ExpeditionStep> early = expeditionSteps(islaWith({item(QStringLiteral("velero"), 1)}, 500), Season::winter);
    EXPECT_TRUE(step(early, "velero").done);
    // Owning the boat is not enough to sail: the last step also waits for the pier to reach level
    // 2.
    EXPECT_FALSE(step(early, "zarpar").open);
}

TEST(Expedition, SailingNeedsFiftyShellsAndAnAdornoLeft) {
    const QList<GardenItem> ready = {item(QStringLiteral("muelle"), 2), item(QStringLiteral("velero"), 1)};
    const ExpeditionStep poor = step(expeditionSteps(islaWith(ready, 49), Season::winter), "zarpar");
    // Being open and having an enabled button are separate: the earlier steps open this one, and a
    // balance one shell short disables just its button.
    EXPECT_TRUE(poor.open);
    EXPECT_EQ(poor.buttonLabel, "Zarpar · 50");
    EXPECT_FALSE(poor.buttonEnabled);
    EXPECT_EQ(poor.text, "Cuesta 50 conchas y tarda 5 días: vuelve con Muñeco de nieve.");
    EXPECT_TRUE(step(expeditionSteps(islaWith(ready, 50), Season::winter), "zarpar").buttonEnabled);

    // At sea: done, no button, and its adorno not yet among those brought.
    QList<GardenItem> sailing = ready;
    // The snowman came back ten days ago and counts as brought, while the sledge returns in three
    // days and is the one at sea.
    sailing << expedition(QStringLiteral("muneco"), kNow.addDays(-10)) << expedition(QStringLiteral("trineo"), kNow.addDays(3));
    const Isla away = islaWith(sailing, 500);
    const ExpeditionStep atSea = step(expeditionSteps(away, Season::winter), "zarpar");
    EXPECT_TRUE(atSea.done);
    EXPECT_TRUE(atSea.buttonKey.isEmpty());
    // The text gives the full five days of a trip as an upper limit, not the three days left in
    // this case.
    EXPECT_EQ(atSea.text, "El velero ha salido a buscar Trineo; vuelve en 5 días como mucho.");
    EXPECT_EQ(adornosTraidosLine(away), "Adornos traídos: Muñeco de nieve");

    // Every adorno of the season brought: no button, and an unknown key shows as itself.
    QList<GardenItem> all = ready;
    // The adornos must belong to the same season that is passed to expeditionSteps below; winter
    // ones would leave summer unfinished and keep the button.
    for (const QString& a : seasonAdornos(Season::summer)) all << expedition(a, kNow.addDays(-20));
    all << expedition(QStringLiteral("misterio"), kNow.addDays(-20));
    const Isla done = islaWith(all, 500);
    const ExpeditionStep last = step(expeditionSteps(done, Season::summer), "zarpar");
    EXPECT_EQ(last.text, "Ya tienes todos los adornos de verano.");
    EXPECT_TRUE(last.buttonKey.isEmpty());
    EXPECT_TRUE(adornosTraidosLine(done).endsWith(", misterio"));
}

TEST(Collection, CurrentSectionsDatesAndTheMissingCount) {
    struct Case {
        QDate day;
        bool south;
        const char* nowLine;
        const char* firstDates;
    };
    // The first section is winter in each row, so its dates show the hemisphere: from 21 December
    // in the north, from 21 June in the south. 19 December is still autumn but already Christmas,
    // so the line names both.
    const Case cases[] = {
        {QDate(2026, 12, 25), false, "🎄  Invierno y Navidad", "21 dic – 19 mar"},
        {QDate(2026, 12, 19), false, "🎄  Otoño y Navidad", "21 dic – 19 mar"},
        {QDate(2027, 1, 20), true, "☀️  Verano", "21 jun – 22 sep"},
        {QDate(2027, 4, 2), false, "🌸  Primavera", "21 dic – 19 mar"},
    };
    for (const Case& c : cases) {
        const CollectionModel m =
            collectionModel({}, c.south, QDateTime(c.day, QTime(12, 0)));
        // The order is fixed and other tests index into it: winter at 0, spring at 1, autumn at 3
        // and Christmas at 4.
        ASSERT_EQ(m.sections.size(), 5);
        EXPECT_EQ(m.nowLine, QString::fromUtf8(c.nowLine)) << c.day.toString().toStdString();
        EXPECT_EQ(m.sections[0].dates, QString::fromUtf8(c.firstDates)) << c.day.toString().toStdString();
        // Christmas keeps the same dates in both hemispheres, unlike the seasons.
        EXPECT_EQ(m.sections[4].dates, "18 dic – 6 ene");
        EXPECT_EQ(m.discovered, 0);
        int missing = 0;
        // With no projects nothing is discovered, so what is missing is the whole of the current
        // sections. On 25 December both winter and Christmas add their species.
        for (const CollectionSection& s : m.sections)
            if (s.current) missing += int(s.species.size());
        EXPECT_EQ(m.missing, missing);
        EXPECT_EQ(m.missingLine, "Puede salir una de las " + QString::number(missing) + " que te faltan");
    }
    // The Part's own month table: September is "sep".
    EXPECT_EQ(collectionDates({9, 23}, {12, 20}), "23 sep – 20 dic");
    // The count stops growing at six: widths 600 and 1000 give the same result, and 450 falls
    // between with four.
    for (auto [w, columns] : {std::pair{300.0, 3}, {600.0, 6}, {1000.0, 6}, {450.0, 4}})
        EXPECT_EQ(collectionColumns(w), columns) << w;
}

TEST(Collection, PlantingTodayFollowsTheSpeciesRuleNotTheAstronomicalSeason) {
    // Before the island moved to astronomical seasons a planting on 5 December took a winter
    // species: the collection promises winter too.
    const CollectionModel early =
        collectionModel({}, false, QDateTime(QDate(2026, 12, 5), QTime(12, 0)));
    EXPECT_TRUE(early.sections[0].current);   // Invierno
    EXPECT_FALSE(early.sections[3].current);  // Otoño
    // The printed dates switch to whole months together with the rule. Astronomical dates here
    // would start on 21 December and contradict a section marked as current on the 5th.
    EXPECT_EQ(early.sections[0].dates, "1 dic – 28 feb");
    // From 8 December the astronomical season decides.
    const CollectionModel late =
        collectionModel({}, false, QDateTime(QDate(2026, 12, 9), QTime(12, 0)));
    EXPECT_TRUE(late.sections[3].current);
}

TEST(Collection, TheMarkFollowsTheSeasonTheLineNames) {
    // Before the island moved to astronomical seasons, March and early December already belonged
    // to spring and winter by the months: the mark is that season's, not the sky's.
    struct Case {
        QDate day;
        const char* nowLine;
    };
    // The dates sit close to the changes. On 7 December 2026 months still decide and give winter;
    // two days later the sky decides and the line goes back to autumn. Christmas includes both its
    // first day, 18 December, and its last, 6 January.
    const Case cases[] = {
        {QDate(2026, 3, 5), "🌸  Primavera"},
        {QDate(2026, 12, 7), "❄️  Invierno"},
        {QDate(2026, 12, 9), "🍂  Otoño"},
        {QDate(2026, 12, 18), "🎄  Otoño y Navidad"},
        {QDate(2027, 1, 6), "🎄  Invierno y Navidad"},
        {QDate(2027, 1, 7), "❄️  Invierno"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collectionModel({}, false, QDateTime(c.day, QTime(12, 0))).nowLine, QString::fromUtf8(c.nowLine))
            << c.day.toString(Qt::ISODate).toStdString();
}

TEST(Collection, AllFoundAndTheHints) {
    // One project per species discovered: a project whose species is each key.
    QList<TaskList> projects;
    const QDateTime day(QDate(2026, 12, 25), QTime(12, 0));
    QSet<QString> keys;
    // One date for each season and one within Christmas, so that between them they reach the
    // species of all five sections. All fall after December 2026, where the astronomical rule
    // holds.
    const QDate planted[] = {QDate(2027, 1, 20), QDate(2027, 4, 20), QDate(2027, 7, 20), QDate(2027, 10, 20),
                             QDate(2027, 12, 25)};
    // Five dates alone could give at most five species, so the search also varies the project's
    // name and keeps the first project found for each key. It stops at 14 species or after 4000
    // tries, and the assertion below then catches an incomplete set.
    for (int i = 0; i < 4000 && keys.size() < 14; ++i) {
        TaskList p = project(QStringLiteral("p%1").arg(i), "growing");
        p.startDate = planted[i % 5];
        const QString key = speciesFor(p, false).key;
        if (keys.contains(key)) continue;
        keys.insert(key);
        projects << p;
    }
    ASSERT_EQ(keys.size(), 14);
    const CollectionModel m = collectionModel(projects, false, day);
    EXPECT_EQ(m.discovered, 14);
    EXPECT_EQ(m.missing, 0);
    EXPECT_EQ(m.missingLine, "Ya las tienes todas: repetirás especie");

    const CollectionModel north =
        collectionModel({}, false, QDateTime(QDate(2027, 4, 2), QTime(12, 0)));
    const CollectionSection& spring = north.sections[1];
    ASSERT_FALSE(spring.species.isEmpty());
    // Season hints repeat the section's short dates, while the Christmas hint further down spells
    // its months out.
    EXPECT_EQ(speciesHint(spring.species.first(), spring), "Planta un proyecto en primavera, del 20 mar al 20 jun");
    const CollectionSection& christmas = north.sections[4];
    ASSERT_FALSE(christmas.species.isEmpty());
    EXPECT_EQ(speciesHint(christmas.species.first(), christmas),
              "Planta un proyecto en Navidad, del 18 de diciembre al 6 de enero");
}

TEST(EarningRules, WeekFiguresNotesAndTheTidyWeek) {
    struct Case {
        ConchasSemana shells;
        SemanaEnOrden week;
        int bottles;
        const char* tasks;
        bool tasksFull;
        const char* tidy;
        bool tidyFull;
        const char* bottleNote;
    };
    // The tidy week needs both a count of three and its flag. 2 with the flag set reads "2/3"; 4
    // without it reads "4/3", uncapped and still not full; 3 with it reads "sí". Tasks fill up at
    // 35, so 34 is one short.
    const Case cases[] = {
        {{35, 0, 0}, {2, true}, 7, "35/35", true, "2/3", false, "Ahora hay 7 en la orilla"},
        {{34, 14, 5}, {4, false}, 0, "34/35", false, "4/3", false, "Ahora no hay ninguna"},
        {{0, 0, 0}, {3, true}, 1, "0/35", false, "sí", true, "Ahora hay 1 en la orilla"},
    };
    for (const Case& c : cases) {
        const QList<EarningRule> rules = earningRules(c.week, c.shells, c.bottles);
        // Rules are read by position: tasks at 0, bottles at 2, the tidy week at 3, and at 4 one
        // with neither a weekly figure nor a note.
        ASSERT_EQ(rules.size(), 5);
        EXPECT_EQ(rules[0].week, QString::fromUtf8(c.tasks));
        EXPECT_EQ(rules[0].full, c.tasksFull);
        EXPECT_EQ(rules[2].note, QString::fromUtf8(c.bottleNote));
        EXPECT_EQ(rules[3].key, "conchas-semana");
        EXPECT_EQ(rules[3].week, QString::fromUtf8(c.tidy));
        EXPECT_EQ(rules[3].full, c.tidyFull);
        EXPECT_EQ(rules[3].note, c.tidyFull ? QStringLiteral("Esta semana, en orden") : c.week.line());
        EXPECT_TRUE(rules[4].week.isEmpty());
        EXPECT_TRUE(rules[4].note.isEmpty());
    }
}

TEST(EarningRules, EveryBottleOnTheShoreCountsNotOnlyFive) {
    TaskList inbox;
    inbox.id = QStringLiteral("l1");
    inbox.kind = QStringLiteral("list");
    QList<Task> tasks;
    for (int i = 0; i < 7; ++i) {
        Task t;
        t.id = QStringLiteral("t%1").arg(i);
        t.listId = inbox.id;
        t.title = QStringLiteral("Vieja #%1").arg(i);
        t.createdBy = QStringLiteral("u1");
        // Ages run from 30 to 36 days, so all seven are old enough to count as bottles.
        t.createdAt = kNow.addDays(-30 - i).toUTC();
        tasks << t;
    }
    EXPECT_EQ(bottlesNow(tasks, QStringLiteral("u1"), {inbox}, kNow), 7);
}

TEST(GardenHeaderRules, ScoreAndCollectionChip) {
    // The first figure is weeks in order and the second is harvests; different values make a swap
    // visible.
    const Isla isla = islaWith({}, 42, Llaves{3, 2});
    const GardenScore on = GardenScore::of(isla, true);
    EXPECT_EQ(on.shells, 42);
    EXPECT_EQ(on.harvests, 2);
    EXPECT_EQ(on.weeks, 3);
    // With shells off the score holds no value at all, which differs from a balance of zero.
    EXPECT_FALSE(GardenScore::of(isla, false).shells.has_value());
    EXPECT_EQ(collectionChipLabel(5, true), "Colección 5/14");
    EXPECT_EQ(collectionChipLabel(5, false), "5/14");
}

TEST(PlantCard, NextTaskThirstHarvestAndViewers) {
    auto task = [](const char* id, const char* list, std::optional<QDate> due) {
        Task t;
        t.id = QString::fromLatin1(id);
        t.listId = QString::fromLatin1(list);
        t.title = QStringLiteral("Tarea ") + t.id;
        t.dueDate = due;
        return t;
    };
    TaskList p = project(QStringLiteral("p"), "growing", 3, 2);
    p.role = QStringLiteral("owner");
    p.lastActivity = kNow.addDays(-20).toUTC();
    // The later task comes first in the list, so taking the first entry instead of the earliest
    // date would fail. The subproject's task has the earliest date of all but belongs to another
    // list.
    const QList<Task> tasks = {task("late", "p", QDate(2026, 12, 30)), task("soon", "p", QDate(2026, 12, 20)),
                               task("sub", "p-sub", QDate(2026, 12, 18))};
    const PlantCardModel m = plantCardModel(p, tasks, kNow.toUTC());
    ASSERT_TRUE(m.next.has_value());
    EXPECT_EQ(m.next->id, "soon");  // the subproject's earlier task is never suggested
    EXPECT_TRUE(m.thirsty);
    EXPECT_EQ(m.thirstLine, "Sin movimiento desde hace 20 días: una tarea hecha lo reanima.");
    EXPECT_TRUE(m.canComplete);
    EXPECT_FALSE(m.canHarvest);

    // No open tasks out of five makes the project ready to harvest for an editor; the same project
    // seen by a viewer is not.
    TaskList done = project(QStringLiteral("d"), "growing", 5, 0);
    done.role = QStringLiteral("editor");
    const PlantCardModel ready = plantCardModel(done, {}, kNow.toUTC());
    EXPECT_EQ(ready.emptyText, "Todas sus tareas están hechas.");
    EXPECT_TRUE(ready.canHarvest);
    done.role = QStringLiteral("viewer");
    EXPECT_FALSE(plantCardModel(done, {}, kNow.toUTC()).canHarvest);

    // At 50 percent with no pending tasks the project is not finished, so it gets a different
    // empty text and cannot be harvested.
    TaskList half = projectAt(QStringLiteral("k"), "growing", 50);
    half.role = QStringLiteral("owner");
    const PlantCardModel kpi = plantCardModel(half, {}, kNow.toUTC());
    EXPECT_EQ(kpi.emptyText, "No le quedan tareas pendientes.");
    EXPECT_FALSE(kpi.canHarvest);

    // Copies the first project and changes just the role, so the lost right to complete tasks can
    // come from nothing else.
    TaskList viewer = p;
    viewer.role = QStringLiteral("viewer");
    EXPECT_FALSE(plantCardModel(viewer, tasks, kNow.toUTC()).canComplete);
}
