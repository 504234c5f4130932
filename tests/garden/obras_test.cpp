// The island economy: catalogue, balance, keys, levels and states of the steps, constructions,
// expeditions, bottles and the game week.
#include "garden/model/obras.h"
#include "garden_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::garden_test;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// One fixed instant stands in for the clock in the island, balance and bottle tests, so ages and
// build times come out the same on each run. The calendar and week tests set their own instants,
// because there the weekday and the hour decide the result.
const QDateTime kNow = local(2026, 5, 20, 12, 0);
const QString kUser = QStringLiteral("ana");

// Writes both ends of a construction as UTC text with milliseconds, the form the island reads
// back. Cases that need a missing or malformed end build the JSON by hand instead.
QJsonObject building(const QDateTime& started, const QDateTime& ready) {
    return {{"started_at", started.toUTC().toString(Qt::ISODateWithMs)},
            {"ready_at", ready.toUTC().toString(Qt::ISODateWithMs)}};
}

// An island at kNow with `shells` firm shells and the given keys.
Isla island(QList<GardenItem> items, qint64 shells = 0, Llaves llaves = {}) {
    // The balance is set directly and not worked out from the items, so giving an island a house
    // or a boat takes nothing from `shells`. A test for a price can therefore pass the exact
    // price.
    Saldo saldo;
    saldo.firm = shells;
    return Isla(std::move(items), saldo, llaves, kNow);
}

// Finds a step by its id, the kind followed by the level, as in "casa3". The reference points into
// the catalogue, so it relies on that list outliving the call.
const Obra& row(const QString& id) {
    for (const Obra& o : obraCatalogue())
        if (o.id() == id) return o;
    // The ASSERT macros need a function that returns void, so a wrong id is recorded as a
    // non-fatal failure. The first row is then returned to keep the reference valid, which means
    // later mismatches in that test may only be an echo of the wrong id.
    ADD_FAILURE() << "no row " << id.toStdString();
    return obraCatalogue().first();
}

// The season is written as spring whatever the adorno, so use this only for spring adornos. The
// return time is cut to whole seconds, which is exact here because kNow has no fraction.
QJsonObject expedition(const char* adorno, const QDateTime& back) {
    return {{"season", "spring"}, {"item", adorno}, {"returns_at", back.toUTC().toString(Qt::ISODate)}};
}

}  // namespace

TEST(ObraCatalogue, RowsHoursNamesAndStoriesInOrder) {
    // The expected catalogue, one entry per step in catalogue order. `llave` and `llaves` go
    // together: a step without a key has N and 0. In this table buildings that cost under 40 take
    // 4 hours, those from 40 to 120 take 12 and those from 150 up take 24, while animals take
    // none.
    struct Row {
        bool animal;
        const char* kind;
        int level, cost;
        std::optional<ObraLlave> llave;
        int llaves, hours;
        const char* title;
        const char* story;
    };
    constexpr auto O = ObraLlave::orden;
    constexpr auto C = ObraLlave::cosecha;
    const std::nullopt_t N = std::nullopt;
    const Row rows[] = {
        {false, "casa", 2, 25, N, 0, 4, "Casa (Nivel 2)",
         "Una habitación más y una ventana al mar: la cabaña empieza a ser hogar."},
        {false, "muelle", 2, 30, N, 0, 4, "Muelle (Nivel 2)", "Más largo y más firme: se atraca sin mojarse los pies."},
        {false, "huerto", 1, 40, O, 1, 12, "Huerto",
         "Una semana en orden deja tiempo para sembrar. Lo que se cuida, crece."},
        {false, "colmenas", 1, 50, O, 2, 12, "Colmenas",
         "Las abejas solo vuelven a un sitio tranquilo: dos semanas en orden."},
        {false, "casa", 3, 60, N, 0, 12, "Casa (Nivel 3)", "Un anexo con taller: aquí se arregla lo que se rompe."},
        {false, "farolillos", 1, 80, N, 0, 12, "Farolillos del camino",
         "Luz a lo largo del camino para volver a casa de noche."},
        {false, "velero", 1, 100, C, 1, 12, "Velero",
         "Con tu primera cosecha la isla mira lejos: el velero sale de expedición y vuelve con adornos."},
        {false, "muelle", 3, 120, N, 0, 12, "Muelle (Nivel 3)",
         "Un muelle de verdad, con norays, para lo que traiga el mar."},
        {false, "molino", 1, 150, C, 3, 24, "Molino", "Tres cosechas ya dan para moler. Gira con el viento de la isla."},
        {false, "casa", 4, 180, N, 0, 24, "Casa (Nivel 4)",
         "Dos plantas y doble chimenea: la casa de quien ya vive en la isla."},
        {false, "faro", 1, 200, O, 12, 24, "Faro", "Doce semanas en orden: una luz en el cabo para que nada se pierda."},
        {false, "terraza", 1, 220, C, 5, 24, "Terraza al mar", "Cinco árboles cosechados se celebran así, mirando al mar."},
        {true, "gallinas", 1, 12, N, 0, 0, "Gallinas (Nivel 1)",
         "Dos gallinas que picotean entre los árboles y no se alejan de casa."},
        {true, "gato", 1, 20, N, 0, 0, "Gato", "Un gato que duerme al sol y vigila la isla cuando no miras."},
        {true, "conejos", 1, 18, N, 0, 0, "Conejos (Nivel 1)", "Dos conejos que asoman entre la hierba."},
        {true, "patos", 1, 25, N, 0, 0, "Patos (Nivel 1)", "Una pareja de patos se queda en el lago."},
        {true, "gallinas", 2, 30, N, 0, 0, "Gallinas (Nivel 2)",
         "Un gallinero lleno: cuatro gallinas que madrugan más que tú."},
        {true, "conejos", 2, 40, N, 0, 0, "Conejos (Nivel 2)", "Ya son cuatro. Los conejos hacen lo que mejor saben."},
        {true, "ovejas", 1, 45, O, 1, 0, "Ovejas (Nivel 1)", "Dos ovejas para una isla en orden: pastan sin prisa."},
        {true, "patos", 2, 55, N, 0, 0, "Patos (Nivel 2)", "Una familia de patos que da vueltas por el agua."},
        {true, "cabras", 1, 70, C, 2, 0, "Cabras",
         "Dos cabras que trepan por las rocas: hacen falta dos cosechas para que se queden."},
        {true, "ovejas", 2, 90, O, 4, 0, "Ovejas (Nivel 2)", "Un rebaño pequeño. Cuatro semanas en orden se notan."},
        {true, "caballo", 1, 140, C, 4, 0, "Caballo", "Un caballo que trota por la playa. Cuatro cosechas lo traen."},
    };
    const QList<Obra>& catalogue = obraCatalogue();
    // This has to be an ASSERT: the loop runs to the catalogue's size and indexes `rows` with the
    // same number, so a longer catalogue would read past the end of the array. A new step needs a
    // new entry in `rows` and a new count here.
    ASSERT_EQ(catalogue.size(), 23);
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        const Obra& o = catalogue.at(i);
        const Row& r = rows[i];
        // The label holds position and kind, such as "4 casa", because a kind with several levels
        // appears more than once.
        const std::string at = std::to_string(i) + " " + r.kind;
        EXPECT_EQ(o.animal, r.animal) << at;
        EXPECT_EQ(o.kind, QString::fromLatin1(r.kind)) << at;
        EXPECT_EQ(o.level, r.level) << at;
        EXPECT_EQ(o.cost, r.cost) << at;
        EXPECT_EQ(o.llave, r.llave) << at;
        EXPECT_EQ(o.llaves, r.llaves) << at;
        // Build hours are not read from the step but looked up by kind and level, so this also
        // ties that lookup to the catalogue's rows.
        EXPECT_EQ(obraBuildHours(o.kind, o.level), r.hours) << at;
        EXPECT_EQ(o.id(), QString::fromLatin1(r.kind) + QString::number(r.level)) << at;
        // Titles and stories hold accented letters and must be decoded as UTF-8, while the kinds
        // are plain ASCII. A title carries its level only when the kind has several steps:
        // "Gallinas (Nivel 1)" but just "Gato".
        EXPECT_EQ(o.title(), QString::fromUtf8(r.title)) << at;
        EXPECT_EQ(o.story(), QString::fromUtf8(r.story)) << at;
    }
    // Both lists follow the order in which a kind first appears in the catalogue, with repeats
    // dropped: casa has three steps and is listed once, in front. Moving rows can therefore change
    // these lists too.
    EXPECT_EQ(buildingKinds(), QStringList({"casa", "muelle", "huerto", "colmenas", "farolillos", "velero", "molino",
                                            "faro", "terraza"}));
    EXPECT_EQ(animalKinds(), QStringList({"gallinas", "gato", "conejos", "patos", "ovejas", "cabras", "caballo"}));
}

TEST(ObraCatalogue, NamesStoriesAndHoursOutsideTheRows) {
    // Level 1 of the house and of the pier has a story although the catalogue has no such row,
    // since both stand from the start and are not bought.
    EXPECT_EQ(obraStory("casa", 1), "Una cabaña de una sola pieza: aquí empieza todo.");
    EXPECT_EQ(obraStory("muelle", 1), "Unos tablones sobre el agua para la barca de remos.");
    // A kind with a single story gives it for a level it does not have, while gallinas, with one
    // story per level, gives an empty text past its last one.
    EXPECT_EQ(obraStory("faro", 7), "Doce semanas en orden: una luz en el cabo para que nada se pierda.");
    EXPECT_EQ(obraStory("gallinas", 3), "");
    EXPECT_EQ(obraStory("nogal", 1), "");
    // An unknown kind is shown under its own key and takes no hours, so an item of a kind the
    // catalogue lacks still gets a name.
    EXPECT_EQ(obraName("nogal"), "nogal");
    EXPECT_EQ(obraBuildHours("nogal", 1), 0);
    EXPECT_EQ(obraBuildHours("casa", 5), 0);

    // Only a count of 1 takes the singular; 0 takes the plural, as in "0 árboles cosechados".
    EXPECT_EQ(obraLlaveLabel(ObraLlave::orden, 1), "1 semana en orden");
    EXPECT_EQ(obraLlaveLabel(ObraLlave::orden, 12), "12 semanas en orden");
    EXPECT_EQ(obraLlaveLabel(ObraLlave::cosecha, 1), QString::fromUtf8("1 árbol cosechado"));
    EXPECT_EQ(obraLlaveLabel(ObraLlave::cosecha, 0), QString::fromUtf8("0 árboles cosechados"));

    for (Season s : {Season::winter, Season::spring, Season::summer, Season::autumn})
        EXPECT_EQ(seasonAdornos(s).size(), 8);
    // The order within a season matters as well as the content, because expeditions bring the
    // adornos in this order, starting from the first.
    EXPECT_EQ(seasonAdornos(Season::spring).first(), "cometa");
    EXPECT_EQ(seasonAdornos(Season::winter).last(), "carambanos");
}

TEST(Saldo, FirmAfterADayOrByReasonAndPendingBefore) {
    struct Case {
        const char* reason;
        QDateTime at;
        bool firm;
        const char* what;
    };
    // Two rules make a reward firm: an age of 24 hours or more, with the limit itself included, or
    // one of three reasons that are firm at once: logro, orden and bienvenida. A reward without a
    // valid time counts as firm, so it cannot stay pending for good.
    const Case cases[] = {
        {"hacer", kNow.addSecs(-23 * 3600), false, "23 hours ago"},
        {"hacer", kNow.addSecs(-24 * 3600), true, "exactly 24 hours ago"},
        {"hacer", kNow.addSecs(-24 * 3600 + 1), false, "a second short of a day"},
        {"logro", kNow.addSecs(-60), true, "an achievement"},
        {"orden", kNow.addSecs(-60), true, "a tidy week"},
        {"bienvenida", kNow, true, "the welcome"},
        {"desatascar", kNow.addSecs(-60), false, "a bottle"},
        {"cosecha", kNow.addSecs(-60), false, "a reason of the server's own"},
        {"hacer", QDateTime(), true, "an unreadable time"},
    };
    for (const Case& c : cases) {
        // Each case has a single reward of 7 shells, which must land whole in one of the two sums.
        // The spendable total is 7 either way, so pending shells can already be spent.
        const Saldo saldo = Saldo::of({reward(c.reason, 7, c.at)}, {}, kNow);
        EXPECT_EQ(saldo.firm, c.firm ? 7 : 0) << c.what;
        EXPECT_EQ(saldo.pending, c.firm ? 0 : 7) << c.what;
        EXPECT_EQ(saldo.spendable(), 7) << c.what;
    }
}

TEST(Saldo, SpendableNeverBelowZeroNorAboveTwoToTheThirtyOne) {
    GardenItem casa = item("casa", 2);
    // Here 10 firm and 5 pending shells stand against 30 spent, which would leave -15. Only the
    // spendable figure is raised to 0; the three sums behind it keep their real values.
    casa.spent = 30;
    Saldo saldo = Saldo::of({reward("orden", 10, kNow), reward("hacer", 5, kNow)}, {casa}, kNow);
    EXPECT_EQ(saldo.firm, 10);
    EXPECT_EQ(saldo.pending, 5);
    EXPECT_EQ(saldo.spent, 30);
    EXPECT_EQ(saldo.spendable(), 0);

    // Sums that would wrap a 32-bit integer.
    QList<Reward> many;
    for (int i = 0; i < 3; ++i) many << reward("logro", std::numeric_limits<int>::max(), kNow.addSecs(-i));
    saldo = Saldo::of(many, {}, kNow);
    // The firm sum keeps the full 6442450941, and only the spendable figure is capped, at
    // 2147483648. That is one more than a 32-bit int holds, so both the sum and the shift need
    // qint64.
    EXPECT_EQ(saldo.firm, 3 * qint64(std::numeric_limits<int>::max()));
    EXPECT_EQ(saldo.spendable(), qint64(1) << 31);
}

TEST(Llaves, TidyWeeksAndTheUsersHarvestedProjects) {
    // The other three lists are copies of `mine` with one field changed each: the owner, the
    // status or the kind. Each one fails a single condition, so a wrong count points to the rule
    // that broke.
    TaskList mine = project("p1", "harvested");
    mine.ownerId = kUser;
    TaskList theirs = mine;
    theirs.ownerId = "otra";
    TaskList growing = mine;
    growing.status = "growing";
    TaskList list = mine;
    list.kind = "list";
    // Weeks are the number of orden rewards, not their shells: two rewards of 20 give 2. `mine` is
    // passed twice and counts twice, which shows that harvests are counted per entry, without
    // removing repeats by id.
    const Llaves llaves = Llaves::of({reward("orden", 20, kNow), reward("orden", 20, kNow.addDays(-7)),
                                      reward("logro", 5, kNow)},
                                     {mine, theirs, growing, list, mine}, kUser);
    EXPECT_EQ(llaves.weeks, 2);
    EXPECT_EQ(llaves.harvests, 2);
    EXPECT_EQ(llaves.count(ObraLlave::orden), 2);
    EXPECT_EQ(llaves.count(ObraLlave::cosecha), 2);
}

TEST(IslaLevels, WithoutItemsTheCabinAndPierStandAtOne) {
    struct Case {
        qint64 shells;
        Llaves llaves;
        const char* row;
        ObraEstado estado;
    };
    // The keys are given as weeks, then harvests. A step whose level below is absent is `antes`
    // however many shells there are, as with casa3 at 0 and muelle3 at 500. Keys are not
    // interchangeable: 11 weeks and 9 harvests leave faro1 closed, because it asks for 12 weeks. A
    // step can be bought with exactly its cost, so 24 shells are too few for casa2 and 25 are
    // enough.
    const Case cases[] = {
        {0, {}, "casa3", ObraEstado::antes},
        {24, {}, "casa2", ObraEstado::faltanConchas},
        {25, {}, "casa2", ObraEstado::disponible},
        {500, {}, "muelle3", ObraEstado::antes},
        {500, {}, "huerto1", ObraEstado::cerrada},
        {39, {1, 0}, "huerto1", ObraEstado::faltanConchas},
        {40, {1, 0}, "huerto1", ObraEstado::disponible},
        {500, {11, 9}, "faro1", ObraEstado::cerrada},
        {500, {12, 0}, "faro1", ObraEstado::disponible},
        {500, {0, 4}, "terraza1", ObraEstado::cerrada},
        {500, {0, 0}, "gallinas2", ObraEstado::antes},
        {12, {0, 0}, "gallinas1", ObraEstado::disponible},
    };
    for (const Case& c : cases) EXPECT_EQ(island({}, c.shells, c.llaves).estado(row(c.row)), c.estado) << c.row;

    const Isla empty = island({});
    EXPECT_EQ(empty.level("casa"), 1);
    EXPECT_EQ(empty.level("muelle"), 1);
    EXPECT_EQ(empty.level("faro"), 0);
    // With no construction under way the target level equals the current one, and progress reads
    // 1.0, not 0. A caller must ask isBuilding to tell a finished building from one that was not
    // begun.
    EXPECT_EQ(empty.targetLevel("casa"), 1);
    EXPECT_EQ(empty.targetLevel("gato"), 0);
    EXPECT_EQ(empty.level("nogal"), 0);
    EXPECT_FALSE(empty.isBuilding("casa"));
    EXPECT_EQ(empty.buildProgress("casa"), 1.0);
    EXPECT_TRUE(empty.andamios().isEmpty());
}

TEST(IslaLevels, AHouseBeingBuiltCountsTheStepBelow) {
    // The item already says level 3, but its ready time is 11 hours ahead, so the island counts it
    // as 2 until then. casa4 stays `antes` despite the 1000 shells because it needs level 3
    // finished. One hour out of twelve is about 0.08 of the work, hence scaffold phase 1.
    const Isla isla = island({item("casa", 3, building(kNow.addSecs(-3600), kNow.addSecs(11 * 3600)))}, 1000);
    EXPECT_EQ(isla.level("casa"), 2);
    EXPECT_EQ(isla.targetLevel("casa"), 3);
    EXPECT_TRUE(isla.isBuilding("casa"));
    EXPECT_EQ(isla.estado(row("casa2")), ObraEstado::construida);
    EXPECT_EQ(isla.estado(row("casa3")), ObraEstado::construyendo);
    EXPECT_EQ(isla.estado(row("casa4")), ObraEstado::antes);
    EXPECT_EQ(isla.andamios(), QList<Andamio>({{"casa", 3, 1}}));
    EXPECT_EQ(isla.buildRemaining("casa"), milliseconds(11 * 3600 * 1000));

    // Built: the level is the item's, the next step can be bought.
    const Isla built = island({item("casa", 3, building(kNow.addDays(-2), kNow.addSecs(-1)))}, 1000);
    EXPECT_EQ(built.level("casa"), 3);
    EXPECT_FALSE(built.isBuilding("casa"));
    EXPECT_EQ(built.buildRemaining("casa"), std::nullopt);
    EXPECT_EQ(built.estado(row("casa3")), ObraEstado::construida);
    EXPECT_EQ(built.estado(row("casa4")), ObraEstado::disponible);
    EXPECT_TRUE(built.andamios().isEmpty());

    // The first item of a kind is the one that counts.
    const Isla twice = island({item("gato", 1), item("gato", 4)});
    EXPECT_EQ(twice.level("gato"), 1);
    EXPECT_EQ(twice.item("gato")->level, 1);
}

TEST(IslaConstruction, ProgressAndScaffoldPhases) {
    const QDateTime never;
    struct Case {
        QJsonObject data;
        double progress;
        std::optional<int> phase;
        const char* what;
    };
    const QString h2 = kNow.addSecs(2 * 3600).toUTC().toString(Qt::ISODate);
    // Progress is the elapsed time over the whole time, and the phases split it into quarters,
    // with each limit belonging to the later phase: 0.25 is already 2 and 0.75 is 4. Without a
    // readable start the step's own hours are the whole, so casa 3 with 2 hours left is (12 - 2) /
    // 12. A readable start wins over those hours, as in 26 / 28. Without a readable ready time the
    // building counts as finished.
    const Case cases[] = {
        {building(kNow.addSecs(-10 * 3600), kNow.addSecs(2 * 3600)), 10.0 / 12, 4, "12 h in all, 2 h left"},
        {building(kNow.addSecs(-2 * 3600), kNow.addSecs(10 * 3600)), 2.0 / 12, 1, "12 h in all, 10 h left"},
        {building(kNow.addSecs(-3 * 3600), kNow.addSecs(9 * 3600)), 0.25, 2, "a quarter"},
        {building(kNow.addSecs(-6 * 3600), kNow.addSecs(6 * 3600)), 0.5, 3, "a half"},
        {building(kNow.addSecs(-9 * 3600), kNow.addSecs(3 * 3600)), 0.75, 4, "three quarters"},
        {{{"ready_at", h2}}, 10.0 / 12, 4, "no start: the step's 12 hours"},
        {{{"started_at", "ayer"}, {"ready_at", h2}}, 10.0 / 12, 4, "unreadable start"},
        {building(kNow.addSecs(2 * 3600), kNow.addSecs(2 * 3600)), 1.0, 4, "no time in all"},
        {building(kNow.addSecs(-26 * 3600), kNow.addSecs(2 * 3600)), 26.0 / 28, 4, "over the step's hours"},
        {{{"ready_at", "mañana"}}, 1.0, std::nullopt, "unreadable ready time"},
        {{{"ready_at", 1893456000}}, 1.0, std::nullopt, "a number is no ready time"},
        {building(kNow.addDays(-1), kNow.addSecs(-60)), 1.0, std::nullopt, "finished"},
    };
    for (const Case& c : cases) {
        const Isla isla = island({item("casa", 3, c.data)});
        EXPECT_NEAR(isla.buildProgress("casa"), c.progress, 1e-9) << c.what;
        const QList<Andamio> andamios = isla.andamios();
        // No phase means that no scaffold is expected, and then the item must also count at its
        // full level. This keeps broken data from leaving a house under construction for ever.
        if (c.phase) {
            EXPECT_EQ(andamios, QList<Andamio>({{"casa", 3, *c.phase}})) << c.what;
        } else {
            EXPECT_TRUE(andamios.isEmpty()) << c.what;
            EXPECT_EQ(isla.level("casa"), 3) << c.what;
        }
    }

    // Expeditions are never scaffolded, whatever their data.
    EXPECT_TRUE(island({item("expedicion", 1, building(kNow, kNow.addDays(1)))}).andamios().isEmpty());
}

TEST(FormatBuildRemaining, WholeHoursAndMinutes) {
    // Less than a second counts as ready, and so does a time already past. Seconds are dropped,
    // not rounded, so 2 h 59 s reads "2 h". A part that is zero is left out, and hours do not turn
    // into days: 25 stays 25.
    const std::pair<milliseconds, const char*> cases[] = {
        {0ms, "lista"},
        {500ms, "lista"},
        {-5000ms, "lista"},
        {1000ms, "< 1 min"},
        {30s, "< 1 min"},
        {60s, "1 min"},
        {59min, "59 min"},
        {2h, "2 h"},
        {2h + 5min, "2 h 5 min"},
        {2h + 59s, "2 h"},
        {25h + 1min + 30s, "25 h 1 min"},
    };
    for (const auto& [d, text] : cases) EXPECT_EQ(formatBuildRemaining(d), text) << d.count();
}

TEST(IslaExpeditions, OneAtSeaBlocksTheBoatAndReturnsBringAdornos) {
    const QList<GardenItem> base = {item("muelle", 2), item("velero", 1)};
    // Adds expeditions to an island that can already sail. The ids follow the order of the
    // argument, exp0, exp1 and so on, so a test can tell which expedition is the one at sea.
    auto with = [&](QList<GardenItem> more, qint64 shells) {
        QList<GardenItem> items = base;
        for (qsizetype i = 0; i < more.size(); ++i) {
            more[i].id = QStringLiteral("exp%1").arg(i);
            items << more[i];
        }
        return island(items, shells);
    };

    // An expedition costs 50 shells: with pier and sailboat built, 50 is enough and 49 is not.
    Isla isla = with({}, 50);
    EXPECT_TRUE(isla.muelleListo());
    EXPECT_TRUE(isla.tieneVelero());
    EXPECT_EQ(isla.siguienteAdorno(Season::spring), "cometa");
    EXPECT_TRUE(isla.puedeZarpar(Season::spring));
    EXPECT_FALSE(with({}, 49).puedeZarpar(Season::spring));

    // At sea until tomorrow.
    isla = with({item("expedicion", 1, expedition("cometa", kNow.addDays(1)))}, 500);
    ASSERT_TRUE(isla.expedicionEnCurso());
    EXPECT_EQ(isla.expedicionEnCurso()->id, "exp0");
    EXPECT_FALSE(isla.puedeZarpar(Season::spring));
    EXPECT_TRUE(isla.adornosTraidos().isEmpty());
    EXPECT_EQ(isla.siguienteAdorno(Season::spring), "columpio");  // already sent
    EXPECT_EQ(isla.expediciones().size(), 1);

    // Back home, one more back with an unreadable return time, one at sea.
    QJsonObject lost = expedition("nido", kNow);
    lost["returns_at"] = "pronto";
    QJsonObject numbered = expedition("macetas", kNow);
    numbered["item"] = 7;
    isla = with({item("expedicion", 1, expedition("cometa", kNow.addSecs(-1))), item("expedicion", 1, lost),
                 item("expedicion", 1, numbered), item("expedicion", 1, expedition("columpio", kNow.addDays(2)))},
                500);
    EXPECT_EQ(isla.adornosTraidos(), QStringList({"cometa", "nido"}));
    EXPECT_EQ(isla.expedicionEnCurso()->id, "exp3");
    EXPECT_EQ(isla.siguienteAdorno(Season::spring), "macetas");
    EXPECT_EQ(isla.siguienteAdorno(Season::summer), "sombrilla");
    EXPECT_TRUE(isla.adornoEnviado("columpio"));
    EXPECT_FALSE(isla.adornoEnviado("regadera"));

    // Every spring adorno sent: no more spring expeditions.
    QList<GardenItem> all;
    // All of them came back a day ago, so the boat is free and there are shells to spare. The
    // refusal can only come from having no spring adorno left, and autumn can still be sailed for.
    for (const QString& adorno : seasonAdornos(Season::spring))
        all << item("expedicion", 1, expedition(adorno.toLatin1().constData(), kNow.addDays(-1)));
    isla = with(all, 500);
    EXPECT_EQ(isla.siguienteAdorno(Season::spring), std::nullopt);
    EXPECT_FALSE(isla.puedeZarpar(Season::spring));
    EXPECT_TRUE(isla.puedeZarpar(Season::autumn));
}

TEST(IslaExpeditions, TheBoatNeedsTheSecondPierAndTheSailboatBuilt) {
    const QDateTime later = kNow.addDays(1);
    struct Case {
        QList<GardenItem> items;
        bool canSail;
        const char* what;
    };
    // The 50 shells are exactly the price, so the buildings alone decide. A pier being raised to 2
    // still counts as 1 and a sailboat being built as 0. A pier above level 2 serves as well.
    const Case cases[] = {
        {{}, false, "nothing built"},
        {{item("velero", 1)}, false, "the first pier only"},
        {{item("muelle", 2)}, false, "no sailboat"},
        {{item("muelle", 2, building(kNow, later)), item("velero", 1)}, false, "the pier still being built"},
        {{item("muelle", 2), item("velero", 1, building(kNow, later))}, false, "the boat still being built"},
        {{item("muelle", 3), item("velero", 1)}, true, "both built"},
    };
    for (const Case& c : cases) EXPECT_EQ(island(c.items, 50).puedeZarpar(Season::winter), c.canSail) << c.what;
}

TEST(Botellas, OldOrPostponedOpenTasksOfTheUserInPlainLists) {
    // Maps a list's id to its kind. Only tasks in a list of kind "list" can become bottles, and an
    // id that is not in the map rules the task out.
    const QHash<QString, QString> kinds = {{"l", "list"}, {"p", "project"}, {"g", "group"}};
    // Gives an open task of the user in a plain list, so that only age and postponements are left
    // to decide. The variants below start at 30 days, old enough to pass, and change what should
    // exclude them.
    auto task = [&](const char* id, int daysOld, int postponed = 0) {
        Task t;
        t.id = QString::fromLatin1(id);
        t.listId = "l";
        t.createdBy = kUser;
        t.createdAt = kNow.addDays(-daysOld).toUTC();
        t.postponed = postponed;
        return t;
    };
    struct Case {
        Task task;
        bool bottle;
        const char* what;
    };
    Task project = task("p", 30);
    project.listId = "p";
    Task area = task("g", 30);
    area.listId = "g";
    Task unknown = task("u", 30);
    unknown.listId = "gone";
    Task done = task("d", 30);
    done.completedAt = kNow;
    Task sub = task("s", 30);
    sub.parentId = "x";
    Task assignedAway = task("a", 30);
    assignedAway.assigneeId = "otra";
    Task assignedToMe = task("m", 30);
    assignedToMe.createdBy = "otra";
    assignedToMe.assigneeId = kUser;
    // Without a creation time the age cannot count for the task, so only its 3 postponements make
    // it a bottle.
    Task unreadable = task("x", 0, 3);
    unreadable.createdAt = QDateTime();
    Task almost = task("almost", 0);
    almost.createdAt = (kNow.addDays(-21).addSecs(1)).toUTC();
    const Case cases[] = {
        {task("old", 21), true, "21 days old"},
        {almost, false, "a second short of 21 days"},
        {task("young", 20, 2), false, "20 days old, postponed twice"},
        {task("stuck", 20, 3), true, "postponed 3 times"},
        {project, false, "in a project"},
        {area, false, "in an area"},
        {unknown, false, "in a list the user no longer sees"},
        {done, false, "completed"},
        {sub, false, "a subtask"},
        {assignedAway, false, "assigned to someone else"},
        {assignedToMe, true, "assigned to the user"},
        {unreadable, true, "unreadable creation, postponed 3 times"},
    };
    for (const Case& c : cases) EXPECT_EQ(esBotella(c.task, kUser, kinds, kNow), c.bottle) << c.what;

    QList<Task> tasks;
    // Stepping by 5 modulo 8 gives eight different ages from 22 to 29 in mixed order, so there are
    // no ties and the input order cannot pass for the sorted one. The two tasks added next are 30
    // days old and would come first if the filter were skipped.
    for (int i = 0; i < 8; ++i) tasks << task(QStringLiteral("t%1").arg(i).toLatin1().constData(), 22 + (i * 5) % 8);
    tasks << done << sub;
    const QList<Task> five = botellas(tasks, kUser, kinds, kNow);
    QStringList ids;
    for (const Task& t : five) ids << t.id;
    // Ages 22, 27, 24, 29, 26, 23, 28, 25: the five oldest, oldest first.
    EXPECT_EQ(ids, QStringList({"t3", "t6", "t1", "t4", "t7"}));
}

TEST(GameCalendar, TheDayTurnsAtFourAndTheWeekOnMonday) {
    struct Case {
        QDateTime at;
        QDate day;
        QDate monday;
        const char* what;
    };
    // On the change nights a wall time can be missing or happen twice, so those cases name the
    // instant in UTC. In spring local midnight is 23:00 UTC and four hours later it is 03:00 UTC,
    // which clocks show as 05:00. In autumn midnight is 22:00 UTC, so the day turns at 02:00 UTC,
    // shown as 03:00.
    const auto utc = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); };
    const Case cases[] = {
        {local(2026, 3, 9, 3, 59), {2026, 3, 8}, {2026, 3, 2}, "Monday 03:59 is the week before"},
        {local(2026, 3, 9, 4, 0), {2026, 3, 9}, {2026, 3, 9}, "Monday 04:00 starts the week"},
        {local(2026, 3, 15, 23, 59), {2026, 3, 15}, {2026, 3, 9}, "Sunday night"},
        // The Monday after the spring-forward Sunday (29 March 2026) and after the fall-back one.
        {local(2026, 3, 30, 3, 59), {2026, 3, 29}, {2026, 3, 23}, "03:59 summer time"},
        {local(2026, 3, 30, 4, 0), {2026, 3, 30}, {2026, 3, 30}, "04:00 summer time"},
        {local(2026, 10, 26, 3, 59), {2026, 10, 25}, {2026, 10, 19}, "03:59 winter time"},
        {local(2026, 10, 26, 4, 0), {2026, 10, 26}, {2026, 10, 26}, "04:00 winter time"},
        // On the change nights the day follows four hours of elapsed time, as the habits' day does.
        {utc(2026, 3, 29, 2, 30), {2026, 3, 28}, {2026, 3, 23}, "04:30 summer time on the short night"},
        {utc(2026, 3, 29, 3, 0), {2026, 3, 29}, {2026, 3, 23}, "05:00 summer time on the short night"},
        {utc(2026, 10, 25, 1, 59), {2026, 10, 24}, {2026, 10, 19}, "02:59 winter time on the long night"},
        {utc(2026, 10, 25, 2, 0), {2026, 10, 25}, {2026, 10, 19}, "03:00 winter time on the long night"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gameDay(c.at), c.day) << c.what;
        // The Monday is taken from the game day, not from the calendar date. Monday 26 October at
        // 03:59 still belongs to Sunday 25, so its week began on the 19th.
        EXPECT_EQ(gameMonday(c.at), c.monday) << c.what;
    }
}

TEST(ConchasSemana, ThisGameWeeksShellsBySource) {
    const QDateTime now = local(2026, 3, 9, 3, 59);  // still the week of Monday 2 March
    const QString week = "2026-03-02";
    // All the rewards share one time and differ in their week text, so it is that text that places
    // a reward in a week. Tasks add hacer and rutina, 3 + 2 = 5, while the 20 shells of orden go
    // into none of the three figures.
    const QList<Reward> rewards = {
        reward("hacer", 3, now, week),     reward("rutina", 2, now, week),   reward("habito", 4, now, week),
        reward("desatascar", 3, now, week), reward("desatascar", 5, now, week), reward("orden", 20, now, week),
        reward("hacer", 50, now, "2026-03-09"), reward("habito", 50, now, "2026-02-23"),
    };
    ConchasSemana c = ConchasSemana::of(rewards, now);
    EXPECT_EQ(c.tasks, 5);
    EXPECT_EQ(c.habits, 4);
    EXPECT_EQ(c.bottles, 2);  // 8 shells: two whole bottles

    // A minute later it is Monday 04:00 and the new week begins, so the same rewards now give only
    // the 50 shells marked 2026-03-09.
    c = ConchasSemana::of(rewards, now.addSecs(60));
    EXPECT_EQ(c.tasks, 50);
    EXPECT_EQ(c.habits, 0);
}

TEST(SemanaEnOrden, LinesFromTasksDoneSinceMondayAtFourAndOverdueOnes) {
    const QDateTime now = local(2026, 3, 11, 18, 0);  // Wednesday; the week began Monday 9 at 04:00
    // The user creates these tasks, but the one who completes them can differ. That is how
    // `theirs` shows that a task finished by someone else does not count for the user.
    auto completed = [&](const char* id, const QDateTime& at, const QString& by = kUser) {
        Task t;
        t.id = QString::fromLatin1(id);
        t.createdBy = kUser;
        t.completedAt = at.toUTC();
        t.completedBy = by;
        return t;
    };
    auto open = [&](const char* id, std::optional<QDate> due, int postponed = 0) {
        Task t;
        t.id = QString::fromLatin1(id);
        t.createdBy = kUser;
        t.dueDate = due;
        t.postponed = postponed;
        return t;
    };
    const Task a = completed("a", local(2026, 3, 9, 4, 0));
    const Task b = completed("b", local(2026, 3, 10, 9, 0));
    const Task c = completed("c", local(2026, 3, 11, 9, 0));
    // One minute before the week begins, against `a`, which is done exactly at its start and
    // counts.
    const Task early = completed("early", local(2026, 3, 9, 3, 59));
    const Task theirs = completed("theirs", local(2026, 3, 10, 9, 0), "otra");
    Task sub = completed("sub", local(2026, 3, 10, 9, 0));
    sub.parentId = "a";
    // Long overdue and created by the user, but assigned to someone else, so it must not spoil the
    // user's week.
    Task overdueTheirs = open("ot", QDate(2026, 3, 1));
    overdueTheirs.assigneeId = "otra";

    struct Case {
        QList<Task> tasks;
        int done;
        bool clean;
        const char* line;
    };
    // A tidy week needs 3 tasks done and nothing left over from before Monday. The task called
    // "today" is due on Monday 9, which is already past on Wednesday but not before the week, so
    // it does no harm; one due on the 8th does. Three postponements spoil the week even without a
    // due date, and two do not. When the week is not clean the line asks to close those tasks
    // first, whatever the number done.
    const Case cases[] = {
        {{}, 0, true, "Para la semana en orden: 3 tareas más"},
        {{a, early, theirs, sub}, 1, true, "Para la semana en orden: 2 tareas más"},
        {{a, b}, 2, true, "Para la semana en orden: una tarea más"},
        {{a, b, c, open("today", QDate(2026, 3, 9)), overdueTheirs}, 3, true, "Semana en orden +20"},
        {{a, b, c, open("late", QDate(2026, 3, 8))}, 3, false,
         "Para la semana en orden: cerrar lo que venció antes del lunes"},
        {{open("stuck", std::nullopt, 3)}, 0, false, "Para la semana en orden: cerrar lo que venció antes del lunes"},
        {{open("twice", std::nullopt, 2)}, 0, true, "Para la semana en orden: 3 tareas más"},
    };
    for (const Case& k : cases) {
        const SemanaEnOrden week = SemanaEnOrden::of(k.tasks, kUser, now);
        EXPECT_EQ(week.done, k.done) << k.line;
        EXPECT_EQ(week.clean, k.clean) << k.line;
        EXPECT_EQ(week.line(), QString::fromUtf8(k.line));
    }
}
