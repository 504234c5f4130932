/*
 * Works out the texts, states and figures of the island panel: its market, the expedition, the
 * species collection, the earning rules, the score and the plant card. An Isla, projects or tasks
 * go in and plain values come out, to be computed again after a change; the island itself is only
 * read. In the market, marketKinds lists the kinds of a group, obraOffer reads one kind's next
 * level from the island, and obraCardText turns that offer into a card. Collection sections in
 * turn supply the dates for speciesHint.
 */
#include "garden/model/island_panel.h"

#include "garden/model/projection.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// These two numbers feed only the expedition step's texts and button label; whether the boat may
// leave is decided by isla.puedeZarpar, so changing them here changes the wording alone.
constexpr int kExpeditionCost = 50;
constexpr int kExpeditionDays = 5;

// Keys are plain ASCII and labels carry the accents. The list is built on the first call and then
// reused; adornoLabel walks it, so a key missing here has no label and its callers fall back.
const QList<std::pair<QString, QString>>& adornoTable() {
    static const QList<std::pair<QString, QString>> table = {
        {u"cometa"_s, u"Cometa"_s},
        {u"columpio"_s, u"Columpio"_s},
        {u"nido"_s, u"Nido"_s},
        {u"macetas"_s, u"Macetas"_s},
        {u"regadera"_s, u"Regadera"_s},
        {u"banderines"_s, u"Banderines"_s},
        {u"carretilla"_s, u"Carretilla"_s},
        {u"pajarera"_s, u"Pajarera"_s},
        {u"sombrilla"_s, u"Sombrilla"_s},
        {u"hamaca"_s, u"Hamaca"_s},
        {u"cubo"_s, u"Cubo y pala"_s},
        {u"flotador"_s, u"Flotador"_s},
        {u"toldo"_s, u"Toldo"_s},
        {u"tumbona"_s, u"Tumbona"_s},
        {u"castillo"_s, u"Castillo de arena"_s},
        {u"farolillo"_s, u"Farolillo"_s},
        {u"calabazas"_s, u"Calabazas"_s},
        {u"cesta"_s, u"Cesta"_s},
        {u"lena"_s, u"Leña"_s},
        {u"manzanas"_s, u"Manzanas"_s},
        {u"espantapajaros"_s, u"Espantapájaros"_s},
        {u"farol"_s, u"Farol"_s},
        {u"hojas"_s, u"Hojas"_s},
        {u"setas"_s, u"Setas"_s},
        {u"muneco"_s, u"Muñeco de nieve"_s},
        {u"trineo"_s, u"Trineo"_s},
        {u"guirnalda"_s, u"Guirnalda"_s},
        {u"hoguera"_s, u"Hoguera"_s},
        {u"iglu"_s, u"Iglú"_s},
        {u"estrella"_s, u"Estrella"_s},
        {u"bellotas"_s, u"Bellotas"_s},
        {u"carambanos"_s, u"Carámbanos"_s},
    };
    return table;
}

// The month abbreviations of the collection's dates (September is "sep" here).
QString monthShort(int month) {
    static const char* const names[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                        "jul", "ago", "sep", "oct", "nov", "dic"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

const Obra* catalogueRow(const QString& kind) {
    for (const Obra& o : obraCatalogue())
        if (o.kind == kind) return &o;
    return nullptr;
}

}  // namespace

// ---- frame

IslandPanelFrame islandPanelFrame(QSize window) {
    // The panel leaves 64 of the window's height free and stops growing at 700: a window 600 high
    // gives 536, one of 900 gives 700.
    return {window.width() >= kIslandPanelWide, std::min(window.height() - 64, 700)};
}

IslandTab islandTabShown(IslandTab asked, bool shellsOn) { return shellsOn ? asked : IslandTab::coleccion; }

// ---- market state

MarketState MarketState::opening(const std::optional<QString>& focus) {
    MarketState s;
    s.group = focus && animalKinds().contains(*focus) ? MarketGroup::animales : MarketGroup::todas;
    s.selected = focus;
    return s;
}

MarketState MarketState::choose(MarketGroup g) const {
    // Choosing the group already shown keeps the selected card; another group drops it, as the
    // card may not belong there.
    if (g == group) return *this;
    return {g, std::nullopt};
}

MarketState MarketState::tap(const QString& kind) const {
    if (selected == kind) return {group, std::nullopt};
    return {group, kind};
}

QStringList marketKinds(MarketGroup group) {
    const QStringList& buildings = buildingKinds();
    switch (group) {
    case MarketGroup::todas:
        return buildings;
    case MarketGroup::mejoras:
    case MarketGroup::nuevas: {
        QStringList out;
        for (const QString& k : buildings) {
            const bool upgrade = k == u"casa"_s || k == u"muelle"_s;
            // One comparison serves both groups: casa and muelle pass for mejoras, the other
            // buildings for nuevas, so each building lands in exactly one of the two.
            if (upgrade == (group == MarketGroup::mejoras)) out << k;
        }
        return out;
    }
    case MarketGroup::animales:
        return animalKinds();
    case MarketGroup::expedicion:
        break;
    }
    return {};
}

// One column for each 176 of width, held between 2 and 3: 300 gives 1 and is raised to 2, 600
// gives 3.
int marketColumns(double width) { return std::clamp(int(std::floor(width / 176)), 2, 3); }

// Takes off the gaps of 8 between columns, shares out the rest and subtracts 18 per card: 400 in 2
// columns gives 392 / 2 - 18 = 178. columns must not be 0.
double marketPictureWidth(double width, int columns) { return (width - (columns - 1) * 8) / columns - 18; }

// ---- a market card

ObraOffer obraOffer(const Isla& isla, const QString& kind) {
    ObraOffer offer;
    offer.level = isla.level(kind);
    QList<Obra> rows;
    for (const Obra& o : obraCatalogue())
        if (o.kind == kind) rows << o;
    const Obra* next = nullptr;
    // Takes the first row above the level already built, which is the next one only while the
    // catalogue lists a kind's levels in rising order. With level 1 and rows 1, 2 and 3 it stops
    // at 2.
    for (const Obra& o : rows)
        if (o.level > offer.level) {
            next = &o;
            break;
        }
    if (next) {
        // next points into the local rows, so the row is copied into the offer before rows goes
        // away.
        offer.obra = *next;
        offer.estado = isla.estado(*next);
    } else {
        // With no higher level left the offer shows the last row as built; a kind without rows
        // keeps the default obra.
        if (!rows.isEmpty()) offer.obra = rows.last();
        offer.estado = ObraEstado::construida;
    }
    if (offer.obra.llave) offer.keysHave = isla.llaves().count(*offer.obra.llave);
    offer.remaining = isla.buildRemaining(kind);
    offer.progress = isla.buildProgress(kind);
    return offer;
}

double NeedSpec::fraction() const {
    // A need of 0 or less counts as covered, which also avoids dividing by zero. Otherwise 12 of
    // 40 gives 0.3, and more than needed stops at 1.
    if (need <= 0) return 1;
    return std::clamp(double(have) / double(need), 0.0, 1.0);
}

QString NeedSpec::figure() const {
    if (met()) return QString::number(need);
    return QString::number(std::min(have, need)) + u'/' + QString::number(need);
}

QString NeedSpec::tooltip() const {
    const QString name = resourceText(key).name;
    if (met()) return name + u": tienes de sobra"_s;
    return name + u": llevas "_s + QString::number(have) + u" de "_s + QString::number(need);
}

ObraCardText obraCardText(const ObraOffer& offer, bool selected, qint64 spendable) {
    const Obra& obra = offer.obra;
    const bool built = offer.estado == ObraEstado::construida;
    const bool building = offer.estado == ObraEstado::construyendo;
    const bool ready = offer.estado == ObraEstado::disponible;
    ObraCardText t;
    t.id = obra.id();
    t.building = building;
    // Only what is barred by keys or by an earlier level is faded; a work that lacks nothing but
    // shells keeps its full look.
    t.faded = offer.estado == ObraEstado::cerrada || offer.estado == ObraEstado::antes;
    t.pictureLevel = built ? offer.level : obra.level;
    if (built) {
        t.title = obra.leveled() ? obraName(obra.kind) + u" (Nivel "_s + QString::number(offer.level) + u')'
                                 : obraName(obra.kind);
        t.story = obraStory(obra.kind, offer.level);
        t.badge = ObraBadge::built;
    } else {
        t.title = obra.title();
        t.story = obra.story();
        if (building) {
            t.badge = ObraBadge::building;
            t.badgeText = offer.remaining ? formatBuildRemaining(*offer.remaining) : u"En obra"_s;
        } else if (ready) {
            t.badge = ObraBadge::ready;
            t.badgeText = u"Lista"_s;
        }
    }
    if (!built && !building) {
        t.needs << NeedSpec{std::nullopt, spendable, obra.cost};
        if (obra.llave) t.needs << NeedSpec{obra.llave, offer.keysHave, obra.llaves};
        t.hours = obraBuildHours(obra.kind, obra.level);
    }
    // A button appears on the selected card unless the work is built. Only disponible enables it;
    // in the other states the label says what is in the way.
    if (selected && !built) {
        t.hasButton = true;
        t.buttonEnabled = ready;
        switch (offer.estado) {
        case ObraEstado::disponible:
            t.buttonLabel = (obra.animal ? u"Traer"_s : u"Construir"_s) + u" · "_s + QString::number(obra.cost);
            break;
        case ObraEstado::construyendo:
            t.buttonLabel = u"En obra · falta"_s;
            if (offer.remaining) t.buttonLabel += u"n "_s + formatBuildRemaining(*offer.remaining);
            break;
        case ObraEstado::cerrada: {
            const qint64 missing = qint64(obra.llaves) - offer.keysHave;
            // The verb follows the number missing: with 3 keys needed and 2 held it says Falta,
            // with 1 held Faltan.
            t.buttonLabel = (missing == 1 ? u"Falta "_s : u"Faltan "_s) +
                            obraLlaveLabel(obra.llave.value_or(ObraLlave::orden), missing);
            break;
        }
        case ObraEstado::antes:
            t.buttonLabel = u"Primero, el nivel "_s + QString::number(obra.level - 1);
            break;
        case ObraEstado::faltanConchas: {
            const qint64 missing = qint64(obra.cost) - spendable;
            t.buttonLabel = missing == 1 ? u"Falta 1 concha"_s : u"Faltan "_s + QString::number(missing) + u" conchas"_s;
            break;
        }
        case ObraEstado::construida:
            break;
        }
    }
    return t;
}

// ---- expedition

std::optional<QString> adornoLabel(const QString& key) {
    for (const auto& [k, label] : adornoTable())
        if (k == key) return label;
    return std::nullopt;
}

QString seasonName(Season season) {
    switch (season) {
    case Season::winter:
        return u"winter"_s;
    case Season::spring:
        return u"spring"_s;
    case Season::summer:
        return u"summer"_s;
    case Season::autumn:
        return u"autumn"_s;
    }
    return u"spring"_s;
}

// Builds three steps whose open and done flags are read afresh from the island, with no progress
// stored here. Each later step opens on what the one before provides: a pier at level 2, then the
// boat. A finished step has a text but is given no button.
QList<ExpeditionStep> expeditionSteps(const Isla& isla, Season season) {
    QList<ExpeditionStep> steps;
    const int pier = isla.level(u"muelle"_s);

    ExpeditionStep one;
    one.id = u"muelle"_s;
    one.number = 1;
    one.title = u"Mejora el muelle al nivel 2"_s;
    one.open = true;
    one.done = pier > 1;
    if (pier < 2) {
        one.text = u"Tu muelle está en el nivel "_s + QString::number(pier) + u": es pequeño para un velero."_s;
        one.buttonKey = u"expedicion-ver-muelle"_s;
        one.buttonLabel = u"Ver muelle"_s;
    } else {
        one.text = u"Hecho: el velero ya tiene dónde amarrar."_s;
    }
    steps << one;

    ExpeditionStep two;
    two.id = u"velero"_s;
    two.number = 2;
    two.title = u"Construye el velero"_s;
    two.open = pier > 1;
    two.done = isla.tieneVelero();
    if (!two.done) {
        const Obra* row = catalogueRow(u"velero"_s);
        const int cost = row ? row->cost : 0;
        // If the catalogue has no such row, the text falls back to 0 shells and 0 keys of cosecha
        // instead of reading through a null pointer.
        const ObraLlave llave = row && row->llave ? *row->llave : ObraLlave::cosecha;
        const int keys = row ? row->llaves : 0;
        two.text = u"Cuesta "_s + QString::number(cost) + u" conchas y pide "_s + obraLlaveLabel(llave, keys) +
                   u" (llevas "_s + QString::number(isla.llaves().count(llave)) + u")."_s;
        two.buttonKey = u"expedicion-ver-velero"_s;
        two.buttonLabel = u"Ver velero"_s;
    } else {
        two.text = u"Hecho: espera en el muelle."_s;
    }
    steps << two;

    ExpeditionStep three;
    three.id = u"zarpar"_s;
    three.number = 3;
    three.title = u"Zarpa"_s;
    three.open = isla.muelleListo() && isla.tieneVelero();
    const std::optional<GardenItem> away = isla.expedicionEnCurso();
    three.done = away.has_value();
    const std::optional<QString> next = isla.siguienteAdorno(season);
    // A trip under way is tested first, so neither the price nor the button appears while the boat
    // is out, even if ornaments are still to be found.
    if (away) {
        const QJsonValue item = away->data.value(u"item"_s);
        // The item is a JSON value: when it is missing, not a string or not in the table, the text
        // says un adorno.
        const std::optional<QString> label = item.isString() ? adornoLabel(item.toString()) : std::nullopt;
        three.text = u"El velero ha salido a buscar "_s + label.value_or(u"un adorno"_s) + u"; vuelve en "_s +
                     QString::number(kExpeditionDays) + u" días como mucho."_s;
    } else if (!next) {
        three.text = u"Ya tienes todos los adornos de "_s + seasonLabel(season).toLower() + u'.';
    } else {
        three.text = u"Cuesta "_s + QString::number(kExpeditionCost) + u" conchas y tarda "_s +
                     QString::number(kExpeditionDays) + u" días: vuelve con "_s + adornoLabel(*next).value_or(*next) +
                     u'.';
        three.buttonKey = u"mercado-zarpar"_s;
        three.buttonLabel = u"Zarpar · "_s + QString::number(kExpeditionCost);
        three.buttonEnabled = isla.puedeZarpar(season);
    }
    steps << three;
    return steps;
}

QString adornosTraidosLine(const Isla& isla) {
    const QStringList brought = isla.adornosTraidos();
    if (brought.isEmpty()) return {};
    QStringList labels;
    for (const QString& key : brought) labels << adornoLabel(key).value_or(key);
    return u"Adornos traídos: "_s + labels.join(u", "_s);
}

// ---- collection

QString collectionDates(MonthDay from, MonthDay to) {
    // For 18 December to 6 January this reads 18 dic – 6 ene. speciesHint replaces the spaced en
    // dash, so the separator must stay the same in both.
    return QString::number(from.day) + u' ' + monthShort(from.month) + u" – "_s + QString::number(to.day) + u' ' +
           monthShort(to.month);
}

int collectionColumns(double width) { return std::clamp(int(std::floor(width / 96)), 3, 6); }

namespace {

// A season's first and last day by calendar months (December to February is winter).
SeasonDates monthSeasonDates(Season season, bool south, int year) {
    // In the south the months are those of the opposite northern season: winter there takes the
    // summer case, 1 June to 31 August.
    const Season s = south ? oppositeSeason(season) : season;
    switch (s) {
    case Season::winter:
        return {{12, 1}, {2, QDate(year, 2, 1).daysInMonth()}};
    case Season::spring:
        return {{3, 1}, {5, 31}};
    case Season::summer:
        return {{6, 1}, {8, 31}};
    case Season::autumn:
        return {{9, 1}, {11, 30}};
    }
    return {{3, 1}, {5, 31}};
}

}  // namespace

CollectionModel collectionModel(const QList<TaskList>& projects, bool south, const QDateTime& now) {
    CollectionModel m;
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    // The same rule as the species of a project planted now.
    const bool byMonths = plantedByMonths(local);
    // byMonths also chooses the section dates below; if the two used different rules, the section
    // marked current could show dates that leave today out.
    const Season current = seasonOf(today, {.south = south, .byMonths = byMonths});
    m.discoveredKeys = discoveredSpecies(projects, south);
    for (const TreeSpecies& s : treeSpecies())
        if (m.discoveredKeys.contains(s.key)) ++m.discovered;

    for (Season season : {Season::winter, Season::spring, Season::summer, Season::autumn}) {
        CollectionSection section;
        section.name = seasonLabel(season);
        const SeasonDates d = byMonths ? monthSeasonDates(season, south, today.year()) : seasonDates(season, south);
        section.dates = collectionDates(d.first, d.last);
        section.current = season == current;
        // Christmas species are kept for their own section, so that none is listed twice or
        // counted twice among the missing.
        for (const TreeSpecies& s : treeSpecies())
            if (s.season == season && !s.christmasOnly) section.species << s;
        m.sections << section;
    }
    CollectionSection christmas;
    christmas.name = u"Navidad"_s;
    christmas.dates = collectionDates({12, 18}, {1, 6});
    christmas.current = isChristmas(today);
    for (const TreeSpecies& s : treeSpecies())
        if (s.christmasOnly) christmas.species << s;
    m.sections << christmas;

    QStringList names;
    // At Christmas two sections are current, the season's and Navidad. The line then joins both
    // names with y, and missing adds up the species still lacking in each.
    for (const CollectionSection& section : m.sections) {
        if (!section.current) continue;
        names << section.name;
        for (const TreeSpecies& s : section.species)
            if (!m.discoveredKeys.contains(s.key)) ++m.missing;
    }
    // The mark of the period the line names, from the same rule as the sections: the tree when
    // Christmas is current, else the mark of the current section's season.
    static const QString marks[] = {u"❄️"_s, u"🌸"_s, u"☀️"_s, u"🍂"_s};
    // The index works only while Season numbers winter, spring, summer and autumn from 0 to 3, the
    // order of marks.
    const QString mark = christmas.current ? u"🎄"_s : marks[int(current)];
    m.nowLine = mark + u"  "_s + names.join(u" y "_s);
    m.missingLine = m.missing > 0
                        ? u"Puede salir una de las "_s + QString::number(m.missing) + u" que te faltan"_s
                        : u"Ya las tienes todas: repetirás especie"_s;
    return m;
}

// section must be the one that holds the species, because the dates are taken from it. A section
// reading 1 mar – 31 may gives del 1 mar al 31 may.
QString speciesHint(const TreeSpecies& species, const CollectionSection& section) {
    if (species.christmasOnly) return u"Planta un proyecto en Navidad, del 18 de diciembre al 6 de enero"_s;
    QString dates = section.dates;
    dates.replace(u" – "_s, u" al "_s);
    return u"Planta un proyecto en "_s + seasonLabel(species.season).toLower() + u", del "_s + dates;
}

// ---- rules

QList<EarningRule> earningRules(const SemanaEnOrden& week, const ConchasSemana& shells, int bottles) {
    // The weekly limits 35, 14 and 5 are written out in the texts and again in the comparisons, so
    // both have to change together.
    QList<EarningRule> rules;
    rules << EarningRule{0xE184, true, u"Completa una tarea"_s, u"+1 · hasta 35 a la semana"_s,
                         QString::number(shells.tasks) + u"/35"_s, shells.tasks >= 35, {}, {}};
    rules << EarningRule{0xE3F9, false, u"Cumple un hábito"_s,
                         u"+1 el diario, +2 el semanal y +4 el mensual · hasta 14 a la semana"_s,
                         QString::number(shells.habits) + u"/14"_s, shells.habits >= 14, {}, {}};
    rules << EarningRule{
        0xE78B, false, u"Abre una botella"_s,
        u"Las tareas que llevan tiempo atascadas llegan a la orilla: +3 al hacerlas o soltarlas"_s,
        QString::number(shells.bottles) + u"/5"_s, shells.bottles >= 5,
        bottles > 0 ? u"Ahora hay "_s + QString::number(bottles) + u" en la orilla"_s : u"Ahora no hay ninguna"_s, {}};
    // Three tasks are not enough: with 3 done and clean false the figure reads 3/3, tidy stays
    // false and week.line() gives the note.
    const bool tidy = week.clean && week.done >= 3;
    rules << EarningRule{0xE713,
                         false,
                         u"Deja la semana en orden"_s,
                         u"+20 el domingo si completas 3 tareas y no queda nada vencido de antes del lunes"_s,
                         tidy ? u"sí"_s : QString::number(week.done) + u"/3"_s,
                         tidy,
                         tidy ? u"Esta semana, en orden"_s : week.line(),
                         u"conchas-semana"_s};
    rules << EarningRule{0xE6DB, false, u"Cosecha un proyecto"_s, u"+25 si lleva 14 días plantado y 5 tareas hechas"_s,
                         {}, false, {}, {}};
    return rules;
}

int bottlesNow(const QList<Task>& tasks, const QString& userId, const QList<TaskList>& lists, dates::Now now) {
    QHash<QString, QString> kinds;
    for (const TaskList& l : lists) kinds.insert(l.id, l.kind);
    // The moment is fixed once, before the loop, so every task is judged against the same instant,
    // in UTC.
    const QDateTime at = now.local().toUTC();
    int n = 0;
    for (const Task& t : tasks)
        if (esBotellaAt(t, userId, kinds, at)) ++n;
    return n;
}

// ---- header and plant card

GardenScore GardenScore::of(const Isla& isla, bool shellsOn) {
    GardenScore s;
    // Only the shells depend on the setting; harvests and weeks are filled in either way.
    if (shellsOn) s.shells = isla.saldo().spendable();
    s.harvests = isla.llaves().harvests;
    s.weeks = isla.llaves().weeks;
    return s;
}

QString collectionChipLabel(int discovered, bool wide) {
    // 5 discovered reads Colección 5/14 when wide and 5/14 when narrow. The 14 is a literal and
    // does not follow the species table.
    return (wide ? u"Colección "_s : QString()) + QString::number(discovered) + u"/14"_s;
}

ResourceText resourceText(std::optional<ObraLlave> key) {
    // No key means shells, the currency that is spent; the keys only accumulate. The last return
    // serves every key other than cosecha.
    if (!key)
        return {u"Conchas"_s, u"Las ganas cada día al completar tareas, cumplir hábitos y abrir botellas."_s,
                u"Se gastan en obras: ampliar la casa, el muelle, el huerto…"_s};
    if (*key == ObraLlave::cosecha)
        return {u"Árboles cosechados"_s, u"Proyectos que has terminado y cosechado en el Jardín."_s,
                u"Abren el velero, el molino y la terraza. No se gastan: se acumulan."_s};
    return {u"Semanas en orden"_s, u"Semanas con 3 tareas hechas y nada vencido de antes del lunes."_s,
            u"Abren el huerto, las colmenas y el faro. No se gastan: se acumulan."_s};
}

PlantCardModel plantCardModel(const TaskList& project, const QList<Task>& tasks, const QDateTime& now) {
    PlantCardModel m;
    QList<Task> own;
    // gardenNextTask is handed only this project's tasks, so the next task can't come from another
    // list.
    for (const Task& t : tasks)
        if (t.listId == project.id) own << t;
    m.next = gardenNextTask(own);
    m.thirsty = project.isThirsty(now);
    if (m.thirsty && project.lastActivity) {
        // Whole days, rounded down: 50 hours without movement read as 2 days.
        const qint64 days = project.lastActivity->msecsTo(now) / (24LL * 3600 * 1000);
        m.thirstLine = u"Sin movimiento desde hace "_s + QString::number(days) + u" días: una tarea hecha lo reanima."_s;
    }
    // The same test as complete in projectCardContent, so the two cards agree on when a project
    // can be harvested.
    m.ready = project.stage() == ProjectStatus::growing && project.progress() >= 1;
    m.emptyText = m.ready ? u"Todas sus tareas están hechas."_s : u"No le quedan tareas pendientes."_s;
    m.canComplete = m.next && project.canEdit();
    m.canHarvest = m.ready && project.canEdit();
    return m;
}

}  // namespace verdanel
