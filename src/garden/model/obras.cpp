/*
 * Works out the state of the garden island from stored items, rewards, lists and tasks, for one
 * user and one instant. Fixed tables come first: the catalogue of steps with prices and keys, then
 * build times, names, stories and seasonal ornaments. Isla takes a snapshot of the items with the
 * balance and keys derived from the rewards and lists, and its methods judge each step by
 * comparing that snapshot with the catalogue. The rest computes the figures of the game week,
 * picks out neglected tasks as bottles and words the time left on a build. Nothing is written
 * back, so a later moment needs a new snapshot.
 */
#include "garden/model/obras.h"

#include "core/habit_calendar.h"
#include "records/clock.h"
#include "records/row.h"

#include <QSet>
#include <algorithm>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

const QString kExpedicion = u"expedicion"_s;
// The upper clamp is 2147483648, one more than a signed 32-bit integer holds, so the balance must
// stay in 64 bits.
constexpr qint64 kSpendableMax = qint64(1) << 31;
// One day: a revocable reward younger than this counts as pending rather than firm.
constexpr qint64 kPendingSecs = 86400;
constexpr int kExpeditionCost = 50;

// The cabin and the pier stand from the start.
int baseLevel(const QString& kind) { return kind == u"casa"_s || kind == u"muelle"_s ? 1 : 0; }

// A value that is absent or not a string gives no time, which callers read as "no timer on this
// item".
std::optional<QDateTime> textTime(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return parseIsoInstant(v.toString());
}

}  // namespace

// ---- catalogue ----

QString obraLlaveLabel(ObraLlave llave, qint64 n) {
    // Only exactly 1 takes the singular, so zero reads "0 semanas en orden".
    const bool one = n == 1;
    const QString noun = llave == ObraLlave::orden ? (one ? u"semana en orden"_s : u"semanas en orden"_s)
                                                   : (one ? u"árbol cosechado"_s : u"árboles cosechados"_s);
    return QString::number(n) + u' ' + noun;
}

// Row order matters: the kind lists below follow the first appearance of each kind. Within a kind
// the levels rise one at a time, which Isla::estado relies on when it calls a row next or too
// early. "casa" and "muelle" start at level 2 because baseLevel already grants level 1. The last
// two fields are the key type and how many of it are needed. A new row also needs entries in the
// hours, name and story tables, which fall back to 0, the raw kind and an empty text.
const QList<Obra>& obraCatalogue() {
    constexpr auto orden = ObraLlave::orden;
    constexpr auto cosecha = ObraLlave::cosecha;
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and other statics may use it whatever their order of initialisation.
    static const QList<Obra> catalogue = {
        {false, u"casa"_s, 2, 25, std::nullopt, 0},
        {false, u"muelle"_s, 2, 30, std::nullopt, 0},
        {false, u"huerto"_s, 1, 40, orden, 1},
        {false, u"colmenas"_s, 1, 50, orden, 2},
        {false, u"casa"_s, 3, 60, std::nullopt, 0},
        {false, u"farolillos"_s, 1, 80, std::nullopt, 0},
        {false, u"velero"_s, 1, 100, cosecha, 1},
        {false, u"muelle"_s, 3, 120, std::nullopt, 0},
        {false, u"molino"_s, 1, 150, cosecha, 3},
        {false, u"casa"_s, 4, 180, std::nullopt, 0},
        {false, u"faro"_s, 1, 200, orden, 12},
        {false, u"terraza"_s, 1, 220, cosecha, 5},
        {true, u"gallinas"_s, 1, 12, std::nullopt, 0},
        {true, u"gato"_s, 1, 20, std::nullopt, 0},
        {true, u"conejos"_s, 1, 18, std::nullopt, 0},
        {true, u"patos"_s, 1, 25, std::nullopt, 0},
        {true, u"gallinas"_s, 2, 30, std::nullopt, 0},
        {true, u"conejos"_s, 2, 40, std::nullopt, 0},
        {true, u"ovejas"_s, 1, 45, orden, 1},
        {true, u"patos"_s, 2, 55, std::nullopt, 0},
        {true, u"cabras"_s, 1, 70, cosecha, 2},
        {true, u"ovejas"_s, 2, 90, orden, 4},
        {true, u"caballo"_s, 1, 140, cosecha, 4},
    };
    return catalogue;
}

namespace {

// A kind with several rows is listed once, at its first row: the three later "casa" levels give
// one entry, at the head of the buildings.
QStringList kindsOf(bool animal) {
    QStringList kinds;
    for (const Obra& obra : obraCatalogue())
        if (obra.animal == animal && !kinds.contains(obra.kind)) kinds << obra.kind;
    return kinds;
}

}  // namespace

const QStringList& buildingKinds() {
    static const QStringList kinds = kindsOf(false);
    return kinds;
}

const QStringList& animalKinds() {
    static const QStringList kinds = kindsOf(true);
    return kinds;
}

// No space here ("casa2"), while the hours and story tables are keyed with one ("casa 2"), so an
// id cannot be used to look them up.
QString Obra::id() const { return kind + QString::number(level); }
QString Obra::name() const { return obraName(kind); }
QString Obra::story() const { return obraStory(kind, level); }

// A kind counts as leveled when the catalogue has more than one row for it: "gallinas" has two,
// "gato" one. The two kinds with a free first level are answered without the scan.
bool Obra::leveled() const {
    if (kind == u"casa"_s || kind == u"muelle"_s) return true;
    const QList<Obra>& all = obraCatalogue();
    return std::count_if(all.begin(), all.end(), [this](const Obra& o) { return o.kind == kind; }) > 1;
}

// Gives "Casa (Nivel 2)" for a leveled kind and plain "Gato" for the others.
QString Obra::title() const {
    return leveled() ? name() + u" (Nivel "_s + QString::number(level) + u')' : name();
}

// Hours per step, keyed by kind, a space and the level. Animals have no entry and get 0, which
// means no building time.
int obraBuildHours(const QString& kind, int level) {
    static const QHash<QString, int> hours = {
        {u"casa 2"_s, 4},      {u"muelle 2"_s, 4},      {u"huerto 1"_s, 12}, {u"colmenas 1"_s, 12},
        {u"casa 3"_s, 12},     {u"farolillos 1"_s, 12}, {u"velero 1"_s, 12}, {u"muelle 3"_s, 12},
        {u"molino 1"_s, 24},   {u"casa 4"_s, 24},       {u"faro 1"_s, 24},   {u"terraza 1"_s, 24},
    };
    return hours.value(kind + u' ' + QString::number(level), 0);
}

// An unknown kind is shown by its own key instead of an empty name.
QString obraName(const QString& kind) {
    static const QHash<QString, QString> names = {
        {u"casa"_s, u"Casa"_s},
        {u"muelle"_s, u"Muelle"_s},
        {u"huerto"_s, u"Huerto"_s},
        {u"colmenas"_s, u"Colmenas"_s},
        {u"farolillos"_s, u"Farolillos del camino"_s},
        {u"velero"_s, u"Velero"_s},
        {u"molino"_s, u"Molino"_s},
        {u"faro"_s, u"Faro"_s},
        {u"terraza"_s, u"Terraza al mar"_s},
        {u"gallinas"_s, u"Gallinas"_s},
        {u"gato"_s, u"Gato"_s},
        {u"conejos"_s, u"Conejos"_s},
        {u"patos"_s, u"Patos"_s},
        {u"ovejas"_s, u"Ovejas"_s},
        {u"cabras"_s, u"Cabras"_s},
        {u"caballo"_s, u"Caballo"_s},
    };
    return names.value(kind, kind);
}

// The table for all levels is consulted first, so a kind listed there would hide any entry of its
// own in the per-level table. A pair found in neither gives an empty text. Level 1 of "casa" and
// "muelle" has a story although the catalogue has no such row, since both stand from the start.
QString obraStory(const QString& kind, int level) {
    // Kinds with one story for every level.
    static const QHash<QString, QString> anyLevel = {
        {u"huerto"_s, u"Una semana en orden deja tiempo para sembrar. Lo que se cuida, crece."_s},
        {u"colmenas"_s, u"Las abejas solo vuelven a un sitio tranquilo: dos semanas en orden."_s},
        {u"farolillos"_s, u"Luz a lo largo del camino para volver a casa de noche."_s},
        {u"velero"_s,
         u"Con tu primera cosecha la isla mira lejos: el velero sale de expedición y vuelve con adornos."_s},
        {u"molino"_s, u"Tres cosechas ya dan para moler. Gira con el viento de la isla."_s},
        {u"faro"_s, u"Doce semanas en orden: una luz en el cabo para que nada se pierda."_s},
        {u"terraza"_s, u"Cinco árboles cosechados se celebran así, mirando al mar."_s},
        {u"gato"_s, u"Un gato que duerme al sol y vigila la isla cuando no miras."_s},
        {u"cabras"_s, u"Dos cabras que trepan por las rocas: hacen falta dos cosechas para que se queden."_s},
        {u"caballo"_s, u"Un caballo que trota por la playa. Cuatro cosechas lo traen."_s},
    };
    // Kinds with a story per level, by kind + " " + level.
    static const QHash<QString, QString> perLevel = {
        {u"casa 1"_s, u"Una cabaña de una sola pieza: aquí empieza todo."_s},
        {u"casa 2"_s, u"Una habitación más y una ventana al mar: la cabaña empieza a ser hogar."_s},
        {u"casa 3"_s, u"Un anexo con taller: aquí se arregla lo que se rompe."_s},
        {u"casa 4"_s, u"Dos plantas y doble chimenea: la casa de quien ya vive en la isla."_s},
        {u"muelle 1"_s, u"Unos tablones sobre el agua para la barca de remos."_s},
        {u"muelle 2"_s, u"Más largo y más firme: se atraca sin mojarse los pies."_s},
        {u"muelle 3"_s, u"Un muelle de verdad, con norays, para lo que traiga el mar."_s},
        {u"gallinas 1"_s, u"Dos gallinas que picotean entre los árboles y no se alejan de casa."_s},
        {u"gallinas 2"_s, u"Un gallinero lleno: cuatro gallinas que madrugan más que tú."_s},
        {u"conejos 1"_s, u"Dos conejos que asoman entre la hierba."_s},
        {u"conejos 2"_s, u"Ya son cuatro. Los conejos hacen lo que mejor saben."_s},
        {u"patos 1"_s, u"Una pareja de patos se queda en el lago."_s},
        {u"patos 2"_s, u"Una familia de patos que da vueltas por el agua."_s},
        {u"ovejas 1"_s, u"Dos ovejas para una isla en orden: pastan sin prisa."_s},
        {u"ovejas 2"_s, u"Un rebaño pequeño. Cuatro semanas en orden se notan."_s},
    };
    if (const auto it = anyLevel.constFind(kind); it != anyLevel.constEnd()) return *it;
    return perLevel.value(kind + u' ' + QString::number(level));
}

const QStringList& seasonAdornos(Season season) {
    // The order inside a season is also the order in which siguienteAdorno hands the ornaments
    // out.
    static const QStringList adornos[4] = {
        // winter, spring, summer, autumn (the season's index order)
        {u"muneco"_s, u"trineo"_s, u"guirnalda"_s, u"hoguera"_s, u"iglu"_s, u"estrella"_s, u"bellotas"_s,
         u"carambanos"_s},
        {u"cometa"_s, u"columpio"_s, u"nido"_s, u"macetas"_s, u"regadera"_s, u"banderines"_s, u"carretilla"_s,
         u"pajarera"_s},
        {u"sombrilla"_s, u"hamaca"_s, u"cubo"_s, u"flotador"_s, u"toldo"_s, u"tumbona"_s, u"castillo"_s,
         u"farolillo"_s},
        {u"calabazas"_s, u"cesta"_s, u"lena"_s, u"manzanas"_s, u"espantapajaros"_s, u"farol"_s, u"hojas"_s,
         u"setas"_s},
    };
    // The enum value is the row index, so the rows must follow the order of Season.
    return adornos[static_cast<int>(season)];
}

// ---- balance and keys ----

qint64 Saldo::spendable() const { return std::clamp(firm + pending - spent, qint64(0), kSpendableMax); }

// Splits the rewards into firm and pending by reason and age, and adds up what every item cost,
// expeditions included. Pending shells can be spent at once, so undoing a reward later may leave
// more spent than earned; spendable() then stops at zero. For instance firm 100, pending 20 and
// spent 130 give 0, not -10.
Saldo Saldo::of(const QList<Reward>& rewards, const QList<GardenItem>& items, dates::Now now) {
    // A reward exactly one day old already counts as firm, because the comparison below includes
    // the cutoff.
    const QDateTime cutoff = now.local().toUTC().addSecs(-kPendingSecs);
    Saldo saldo;
    for (const Reward& r : rewards) {
        // Rewards for tidy weeks, achievements and the welcome are never taken back; the others can
        // still be undone during their first day.
        const bool firm = r.reason == u"bienvenida"_s || r.reason == u"orden"_s || r.reason == u"logro"_s ||
                          !r.at.isValid() || r.at <= cutoff;
        (firm ? saldo.firm : saldo.pending) += r.amount;
    }
    for (const GardenItem& item : items) saldo.spent += item.spent;
    return saldo;
}

// Both keys are counted anew from the records, not used up by building. A tidy week is one "orden"
// reward whatever its amount; a harvest is a harvested project owned by this user, so projects
// owned by others do not count.
Llaves Llaves::of(const QList<Reward>& rewards, const QList<TaskList>& lists, const QString& userId) {
    Llaves llaves;
    for (const Reward& r : rewards)
        if (r.reason == u"orden"_s) ++llaves.weeks;
    for (const TaskList& list : lists)
        if (list.isProject() && list.ownerId == userId && list.status == u"harvested"_s) ++llaves.harvests;
    return llaves;
}

// ---- the island ----

Isla::Isla(QList<GardenItem> items, Saldo saldo, Llaves llaves, const QDateTime& now)
    : m_items(std::move(items)), m_saldo(saldo), m_llaves(llaves), m_now(now.toUTC()) {}

Isla Isla::of(const QList<GardenItem>& items, const QList<TaskList>& lists, const QString& userId,
              const QList<Reward>& rewards, dates::Now now) {
    // The instant is taken once and handed to both the balance and the snapshot, so the pending
    // cutoff and the build timers agree.
    const QDateTime at = now.local();
    return Isla(items, Saldo::of(rewards, items, at), Llaves::of(rewards, lists, userId), at);
}

// Returns the first item of the kind, as a pointer into m_items that lives only as long as this
// snapshot. This suits kinds with a single item; expeditions can have many, so their methods walk
// the list themselves.
const GardenItem* Isla::find(const QString& kind) const {
    for (const GardenItem& item : m_items)
        if (item.kind == kind) return &item;
    return nullptr;
}

// Hands out a copy, so the caller may keep it after the snapshot is gone.
std::optional<GardenItem> Isla::item(const QString& kind) const {
    const GardenItem* found = find(kind);
    return found ? std::optional<GardenItem>(*found) : std::nullopt;
}

// The level that stands now. An item stores the level it is heading for, so during a build the
// result is one less: "casa" stored as 3 and still building gives 2, and a first "velero" gives 0.
// The clamp keeps "casa" and "muelle" from dropping below their free level 1.
int Isla::level(const QString& kind) const {
    const int base = baseLevel(kind);
    const GardenItem* found = find(kind);
    if (!found) return base;
    if (isBuilding(kind)) return std::clamp(found->level - 1, base, 99);
    return found->level;
}

// The level reached once the current build ends; the same as level() when nothing is being built.
int Isla::targetLevel(const QString& kind) const {
    const GardenItem* found = find(kind);
    return found ? found->level : baseLevel(kind);
}

std::optional<QDateTime> Isla::readyAt(const QString& kind) const {
    const GardenItem* found = find(kind);
    if (!found) return std::nullopt;
    return textTime(found->data.value(u"ready_at"_s));
}

// Strictly later than now: at the very instant of ready_at the build is already finished.
bool Isla::isBuilding(const QString& kind) const {
    const std::optional<QDateTime> ready = readyAt(kind);
    return ready && *ready > m_now;
}

// Gives a value up to and including the ready instant, where it is 0 ms although isBuilding is
// already false; after that there is none.
std::optional<std::chrono::milliseconds> Isla::buildRemaining(const QString& kind) const {
    const std::optional<QDateTime> ready = readyAt(kind);
    if (!ready) return std::nullopt;
    const qint64 ms = m_now.msecsTo(*ready);
    if (ms < 0) return std::nullopt;
    return std::chrono::milliseconds(ms);
}

// The share of the building time that has passed, 1 when there is no item or no timer. With 12
// hours in total and 3 left it is 1 - 10800 / 43200 = 0.75. The clamp covers a clock before the
// start and one past the end.
double Isla::buildProgress(const QString& kind) const {
    const GardenItem* found = find(kind);
    const std::optional<QDateTime> ready = readyAt(kind);
    if (!found || !ready) return 1.0;
    qint64 total;
    // The stored start gives the real duration; without it the length comes from the hours table
    // for the level being built.
    if (const std::optional<QDateTime> started = textTime(found->data.value(u"started_at"_s)))
        total = started->secsTo(*ready);
    else
        total = qint64(obraBuildHours(kind, found->level)) * 3600;
    // Avoids dividing by zero, for example for an animal without a start time, whose table
    // duration is 0.
    if (total <= 0) return 1.0;
    const double left = double(m_now.secsTo(*ready)) / double(total);
    return std::clamp(1.0 - left, 0.0, 1.0);
}

// One scaffold for each item under construction, carrying the level it is heading for.
QList<Andamio> Isla::andamios() const {
    QList<Andamio> out;
    for (const GardenItem& item : m_items) {
        if (item.kind == kExpedicion || !isBuilding(item.kind)) continue;
        const double progress = buildProgress(item.kind);
        // Four equal quarters, each including its lower bound: 0.25 is phase 2, 0.6 is phase 3 and
        // anything from 0.75 is phase 4.
        const int phase = progress < 0.25 ? 1 : progress < 0.5 ? 2 : progress < 0.75 ? 3 : 4;
        out.append({item.kind, item.level, phase});
    }
    return out;
}

QList<GardenItem> Isla::expediciones() const {
    QList<GardenItem> out;
    for (const GardenItem& item : m_items)
        if (item.kind == kExpedicion) out.append(item);
    return out;
}

// The first expedition whose return is still ahead, or -1. It gives an index rather than a copy so
// that adornosTraidos can leave out exactly that entry.
qsizetype Isla::enCursoIndex() const {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const GardenItem& item = m_items.at(i);
        if (item.kind != kExpedicion) continue;
        const QJsonValue v = item.data.value(u"returns_at"_s);
        // A missing or unreadable return time counts as back home.
        if (v.isUndefined() || v.isNull()) continue;
        // A value that is not a string is turned into text first, so it goes through the same
        // parser and the same fallback.
        const std::optional<QDateTime> back = parseIsoInstant(v.isString() ? v.toString() : jsonText(v));
        if (back && *back > m_now) return i;
    }
    return -1;
}

std::optional<GardenItem> Isla::expedicionEnCurso() const {
    const qsizetype i = enCursoIndex();
    return i < 0 ? std::nullopt : std::optional<GardenItem>(m_items.at(i));
}

// Ornaments of the expeditions that are back, in stored order. The one still away is left out, and
// so is an entry without a text "item".
QStringList Isla::adornosTraidos() const {
    const qsizetype away = enCursoIndex();
    QStringList out;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const GardenItem& item = m_items.at(i);
        if (item.kind != kExpedicion || i == away) continue;
        const QJsonValue adorno = item.data.value(u"item"_s);
        if (adorno.isString()) out << adorno.toString();
    }
    return out;
}

// Counts expeditions still at sea too, unlike adornosTraidos, so an ornament on its way is not
// chosen again.
bool Isla::adornoEnviado(const QString& adorno) const {
    for (const GardenItem& item : m_items)
        if (item.kind == kExpedicion && item.data.value(u"item"_s) == QJsonValue(adorno)) return true;
    return false;
}

// The first ornament of the season not sent for yet: with "muneco" and "trineo" sent in winter,
// the next is "guirnalda". None once the whole row has been sent for.
std::optional<QString> Isla::siguienteAdorno(Season season) const {
    for (const QString& adorno : seasonAdornos(season))
        if (!adornoEnviado(adorno)) return adorno;
    return std::nullopt;
}

// Uses the standing level, so a "velero" still being built does not count.
bool Isla::tieneVelero() const { return level(u"velero"_s) > 0; }
// Needs level 2 finished, since level 1 comes free. The pier stays ready while it grows from 2 to
// 3, because level() then still gives 2.
bool Isla::muelleListo() const { return level(u"muelle"_s) > 1; }

// All conditions must hold together: pier and boat ready, no expedition away, an ornament left in
// this season and enough shells for the trip.
bool Isla::puedeZarpar(Season season) const {
    return muelleListo() && tieneVelero() && enCursoIndex() < 0 && siguienteAdorno(season).has_value() &&
           m_saldo.spendable() >= kExpeditionCost;
}

// The order of the checks decides what the card shows. With "casa" at 2 and building 3, row 2 is
// built, row 3 is under construction and row 4 comes too early, since 2 + 1 < 4; so the next step
// cannot start before the current one ends.
ObraEstado Isla::estado(const Obra& obra) const {
    const int reached = level(obra.kind);
    // Must come before the level checks: the row being built is one above the standing level and
    // would otherwise look like a step still to buy.
    if (isBuilding(obra.kind) && targetLevel(obra.kind) == obra.level) return ObraEstado::construyendo;
    if (reached >= obra.level) return ObraEstado::construida;
    if (reached + 1 < obra.level) return ObraEstado::antes;
    // Keys are checked before shells, so a row that lacks both shows as locked: "huerto" without a
    // tidy week is locked even when the 40 shells are missing too.
    if (obra.llave && m_llaves.count(*obra.llave) < obra.llaves) return ObraEstado::cerrada;
    if (m_saldo.spendable() < obra.cost) return ObraEstado::faltanConchas;
    return ObraEstado::disponible;
}

// ---- the game week ----

QDate gameDay(dates::Now at) { return habitGameDay(at.local()); }

// The Monday is taken from the game day, not the calendar date, so the weekly figures below share
// one boundary.
QDate gameMonday(dates::Now at) { return habitWeekMonday(gameDay(at)); }

// Sums this week's shells by where they came from. A reward belongs to the week written in its
// week field, compared as text with this Monday's date; the time it was given is not looked at.
// Other reasons, such as "orden", are left out.
ConchasSemana ConchasSemana::of(const QList<Reward>& rewards, dates::Now now) {
    const QString week = isoDate(gameMonday(now));
    ConchasSemana out;
    qint64 unstuck = 0;
    for (const Reward& r : rewards) {
        if (r.week != week) continue;
        if (r.reason == u"hacer"_s || r.reason == u"rutina"_s) out.tasks += r.amount;
        else if (r.reason == u"habito"_s) out.habits += r.amount;
        else if (r.reason == u"desatascar"_s) unstuck += r.amount;
    }
    // Divided once, after summing, and rounded down: 7 shells make 2 bottles.
    out.bottles = unstuck / 3;  // a bottle is worth 3 shells
    return out;
}

// Two separate tests: "clean" looks at open tasks that belong to the user, "done" at tasks the
// user completed this week, whoever they were assigned to. Subtasks count for neither.
SemanaEnOrden SemanaEnOrden::of(const QList<Task>& tasks, const QString& userId, dates::Now now) {
    const QDate monday = gameMonday(now);
    // The week starts on Monday at 4:00 local time, converted to UTC to compare with the
    // completion times; a task finished at 3:30 that Monday falls in the week before.
    const QDateTime weekStart = dates::localDateTime(monday, 4, 0).toUTC();
    SemanaEnOrden out;
    for (const Task& task : tasks) {
        if (task.isSubtask()) continue;
        if (!task.isCompleted()) {
            // One such task is enough to spoil the week. Being due on this Monday or later does no
            // harm, but a third postponement does, whatever the due date.
            if (esMia(task, userId) && ((task.dueDate && *task.dueDate < monday) || task.postponed >= 3))
                out.clean = false;
        } else if (task.completedBy == userId && task.completedAt->isValid() && *task.completedAt >= weekStart) {
            ++out.done;
        }
    }
    return out;
}

QString SemanaEnOrden::line() const {
    if (clean && done >= 3) return u"Semana en orden +20"_s;
    // Open arrears take priority over the count, so this text shows even with three or more tasks
    // done.
    if (!clean) return u"Para la semana en orden: cerrar lo que venció antes del lunes"_s;
    // Here the week is clean and fewer than three tasks are done, so the number left is 1 to 3;
    // one left takes the singular.
    return u"Para la semana en orden: "_s +
           (done == 2 ? u"una tarea más"_s : QString::number(3 - done) + u" tareas más"_s);
}

// ---- bottles ----

bool esMia(const Task& task, const QString& userId) { return task.assigneeId.value_or(task.createdBy) == userId; }

namespace {
// Shared by esBotellaAt and gardenTaskBounds, so both keep the same age limit.
constexpr qint64 kBottleSecs = 21LL * 86400;
}  // namespace

// Takes the instant already in UTC so that a loop over many tasks converts it once and judges them
// all at the same moment.
bool esBotellaAt(const Task& task, const QString& userId, const QHash<QString, QString>& listKinds,
                 const QDateTime& nowUtc) {
    if (task.isCompleted() || task.isSubtask() || !esMia(task, userId)) return false;
    // Only plain lists wash up: not projects, areas or lists the user no longer sees.
    if (listKinds.value(task.listId) != u"list"_s) return false;
    // Three postponements are enough at any age, even when the creation time is not valid.
    if (task.postponed >= 3) return true;
    // Exactly 21 days already counts.
    return task.createdAt.isValid() && task.createdAt.secsTo(nowUtc) >= kBottleSecs;
}

bool esBotella(const Task& task, const QString& userId, const QHash<QString, QString>& listKinds, dates::Now now) {
    return esBotellaAt(task, userId, listKinds, now.local().toUTC());
}

// The limits used by the per-task rules, as plain instants and dates: the first matches the age
// test in esBotellaAt, the other two the tests in SemanaEnOrden::of. A change to either rule has
// to be made here too.
GardenTaskBounds gardenTaskBounds(dates::Now now) {
    GardenTaskBounds out;
    // secsTo counts whole seconds of the difference in milliseconds, so "21 days or more" is
    // exactly "at least 21 days of milliseconds before now".
    out.createdBefore = now.local().toUTC().addMSecs(-kBottleSecs * 1000);
    out.dueBefore = gameMonday(now);
    out.completedSince = dates::localDateTime(out.dueBefore, 4, 0).toUTC();
    return out;
}

// Finds every bottle, sorts by age and only then cuts to kBottlesKept, so the oldest are the ones
// kept. Indices are sorted instead of whole tasks.
QList<Task> botellas(const QList<Task>& tasks, const QString& userId, const QHash<QString, QString>& listKinds,
                     dates::Now now) {
    const QDateTime at = now.local().toUTC();
    // (creation text, index): the oldest first, as the stored timestamps sort.
    QList<std::pair<QString, qsizetype>> found;
    for (qsizetype i = 0; i < tasks.size(); ++i)
        if (esBotellaAt(tasks.at(i), userId, listKinds, at)) found.append({isoUtc(tasks.at(i).createdAt), i});
    // Stable, so tasks with the same creation text keep their order from the input.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Task> out;
    for (qsizetype i = 0; i < found.size() && i < kBottlesKept; ++i) out.append(tasks.at(found.at(i).second));
    return out;
}

// ---- texts ----

QString formatBuildRemaining(std::chrono::milliseconds remaining) {
    // Rounds down throughout: 5400 s gives "1 h 30 min", 3 hours and 59 seconds give "3 h", 45 s
    // gives "< 1 min". Less than a full second, or a negative time, reads "lista".
    const qint64 secs = remaining.count() / 1000;
    if (secs < 1) return u"lista"_s;
    const qint64 h = secs / 3600;
    const qint64 m = (secs % 3600) / 60;
    if (h > 0 && m > 0) return QString::number(h) + u" h "_s + QString::number(m) + u" min"_s;
    if (h > 0) return QString::number(h) + u" h"_s;
    if (m < 1) return u"< 1 min"_s;
    return QString::number(m) + u" min"_s;
}

}  // namespace verdanel
