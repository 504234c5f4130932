#pragma once

#include "core/seasons.h"
#include "garden/model/obras.h"
#include "garden/model/scene_extras.h"
#include "garden/model/tree_species.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// What the island panel shows: the market's groups and cards, the expedition, the tree collection
// and the rules of how shells are earned, plus the garden header's score and the plant card. Pure
// rules over the island snapshot; the widgets only draw them.
namespace verdanel {

enum class IslandTab { mercado, coleccion, conchas };
enum class MarketGroup { todas, mejoras, nuevas, animales, expedicion };

// ---- frame

inline constexpr int kIslandPanelWide = 760;
inline constexpr int kIslandPanelWidth = 640;

struct IslandPanelFrame {
    bool dialog = false;  // from 760 wide; a bottom sheet below
    int heightLimit = 0;  // the window's height minus 64, at most 700
};
IslandPanelFrame islandPanelFrame(QSize window);

// With shells off only the collection shows, whatever was asked for.
IslandTab islandTabShown(IslandTab asked, bool shellsOn);

// ---- market state

struct MarketState {
    MarketGroup group = MarketGroup::todas;
    std::optional<QString> selected;

    // "Animales" for an animal, else "Todo"; the focused kind selected.
    static MarketState opening(const std::optional<QString>& focus);
    // Another group clears the selection; the group already shown changes nothing.
    MarketState choose(MarketGroup g) const;
    // Selects the kind, or clears the selection when the kind was already selected.
    MarketState tap(const QString& kind) const;
    MarketState built() const { return {group, std::nullopt}; }
};

// The kinds a group's grid shows, in catalogue order; none for the expedition.
QStringList marketKinds(MarketGroup group);
// floor(w / 176), clamped to 2..3.
int marketColumns(double width);
// The picture width of each card in a grid `width` wide.
double marketPictureWidth(double width, int columns);

// ---- a market card

// What the market hands one kind's card.
struct ObraOffer {
    Obra obra;  // the next step, or the kind's last row when every step is built
    int level = 0;
    ObraEstado estado = ObraEstado::construida;
    int keysHave = 0;
    std::optional<std::chrono::milliseconds> remaining;
    double progress = 1;
};
ObraOffer obraOffer(const Isla& isla, const QString& kind);

// A requirement: shells (no key) or keys of a kind.
struct NeedSpec {
    std::optional<ObraLlave> key;
    qint64 have = 0;
    qint64 need = 0;

    bool met() const { return have >= need; }
    // have / need in 0..1; 1 when nothing is needed.
    double fraction() const;
    // "40" when met, else "12/40".
    QString figure() const;
    // "Conchas: llevas 12 de 40", "Conchas: tienes de sobra".
    QString tooltip() const;
};

enum class ObraBadge { none, built, building, ready };

struct ObraCardText {
    QString id;  // "casa2": the row's kind and level
    QString title;
    QString story;
    int pictureLevel = 0;
    bool faded = false;  // locked: the picture at 45 %
    ObraBadge badge = ObraBadge::none;
    QString badgeText;
    bool building = false;
    QList<NeedSpec> needs;
    int hours = 0;  // the hours pill when above 0
    // The button of a selected card that is not built: enabled only when ready.
    bool hasButton = false;
    bool buttonEnabled = false;
    QString buttonLabel;
};
ObraCardText obraCardText(const ObraOffer& offer, bool selected, qint64 spendable);

// ---- expedition

struct ExpeditionStep {
    QString id;  // "muelle", "velero", "zarpar"
    int number = 1;
    QString title;
    QString text;
    bool open = false;
    bool done = false;
    QString buttonKey;  // empty: no button
    QString buttonLabel;
    bool buttonEnabled = true;
};
QList<ExpeditionStep> expeditionSteps(const Isla& isla, Season season);
// "Adornos traídos: Cometa, Nido"; empty when none was brought.
QString adornosTraidosLine(const Isla& isla);
// "Muñeco de nieve"; none for a key without a label.
std::optional<QString> adornoLabel(const QString& key);
// The season's name as the expedition stores it: "winter", "spring", "summer", "autumn".
QString seasonName(Season season);

// ---- collection

struct CollectionSection {
    QString name;
    QString dates;
    bool current = false;
    QList<TreeSpecies> species;
};

struct CollectionModel {
    int discovered = 0;
    QSet<QString> discoveredKeys;
    QList<CollectionSection> sections;
    QString nowLine;  // "🎄  Invierno y Navidad"
    int missing = 0;
    QString missingLine;  // "Puede salir una de las 5 que te faltan", "Ya las tienes todas: ..."
};
// The season a project planted at `at` takes its species from (calendar months before the island
// moved to astronomical seasons, the astronomical season since).
CollectionModel collectionModel(const QList<TaskList>& projects, bool south, const QDateTime& now);
// How to get an undiscovered species of a section.
QString speciesHint(const TreeSpecies& species, const CollectionSection& section);
// floor(w / 96), clamped to 3..6.
int collectionColumns(double width);
// "18 dic – 6 ene".
QString collectionDates(MonthDay from, MonthDay to);

// ---- rules

struct EarningRule {
    uint glyph = 0;
    bool fill = false;
    QString title;
    QString text;
    QString week;  // the week figure; empty for none
    bool full = false;
    QString note;
    QString key;
};
QList<EarningRule> earningRules(const SemanaEnOrden& week, const ConchasSemana& shells, int bottlesNow);
// The bottles on the shore now: every task that qualifies, not only the five the island draws.
int bottlesNow(const QList<Task>& tasks, const QString& userId, const QList<TaskList>& lists, dates::Now now = {});

// ---- header and plant card

struct GardenScore {
    std::optional<qint64> shells;  // none with shells off
    int harvests = 0;
    int weeks = 0;

    static GardenScore of(const Isla& isla, bool shellsOn);
};

// "Colección 5/14" wide, "5/14" narrow.
QString collectionChipLabel(int discovered, bool wide);

// The name, how it is earned and what it is for, of shells (no key), harvested trees and tidy weeks.
struct ResourceText {
    QString name, earning, use;
};
ResourceText resourceText(std::optional<ObraLlave> key);

struct PlantCardModel {
    std::optional<Task> next;
    bool thirsty = false;
    QString thirstLine;
    bool ready = false;
    QString emptyText;
    bool canComplete = false;  // the next task's check, for editors only
    bool canHarvest = false;   // ready and an editor
};
// `tasks` are the tasks of the project's view; only those of the project itself count.
PlantCardModel plantCardModel(const TaskList& project, const QList<Task>& tasks, const QDateTime& now);

}  // namespace verdanel
