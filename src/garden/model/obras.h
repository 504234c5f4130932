#pragma once

#include "core/dates.h"
#include "core/seasons.h"
#include "records/garden_records.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The island economy: works and animals for shells (and keys), expeditions, bottles and the game
// week. Pure rules: purchases go through the controller with the values given here.
namespace verdanel {

// A kind of key. Keys are earned and never spent.
enum class ObraLlave { orden, cosecha };
// "1 semana en orden", "3 árboles cosechados".
QString obraLlaveLabel(ObraLlave llave, qint64 n);

// Where one purchasable step stands, in this order of precedence.
enum class ObraEstado { construyendo, construida, antes, cerrada, faltanConchas, disponible };

// One purchasable step of a work or an animal.
struct Obra {
    bool animal = false;
    QString kind;
    int level = 0;  // the level this purchase reaches
    int cost = 0;   // shells
    std::optional<ObraLlave> llave;
    int llaves = 0;  // keys required (0 without a key kind)

    QString id() const;     // "casa2"
    QString name() const;   // obraName(kind)
    QString story() const;  // obraStory(kind, level)
    // The cabin and the pier, and every kind with more than one step in the catalogue.
    bool leveled() const;
    // "Casa (Nivel 4)" for a leveled kind, else the name.
    QString title() const;
};

// The 23 steps: the 12 buildings, then the 11 animals, each group in the market's order.
const QList<Obra>& obraCatalogue();
// Distinct kinds in catalogue order: the nine buildings and the seven animals.
const QStringList& buildingKinds();
const QStringList& animalKinds();

// Hours a step takes to build; 0 (ready at once) for every animal and unknown step.
int obraBuildHours(const QString& kind, int level);
// "Farolillos del camino"; an unknown key comes back unchanged.
QString obraName(const QString& kind);
// The story of a step; empty for an unknown pair.
QString obraStory(const QString& kind, int level);
// The eight adornos an expedition can bring back in a season, in the order they are brought.
const QStringList& seasonAdornos(Season season);

// The shell balance. Sums are 64-bit: many rewards must not wrap.
struct Saldo {
    qint64 firm = 0;
    qint64 pending = 0;  // earned in the last 24 hours
    qint64 spent = 0;

    // firm + pending - spent, kept within 0..2^31.
    qint64 spendable() const;

    static Saldo of(const QList<Reward>& rewards, const QList<GardenItem>& items, dates::Now now = {});
};

struct Llaves {
    int weeks = 0;     // tidy weeks earned
    int harvests = 0;  // the user's harvested projects

    int count(ObraLlave llave) const { return llave == ObraLlave::orden ? weeks : harvests; }

    static Llaves of(const QList<Reward>& rewards, const QList<TaskList>& lists, const QString& userId);
};

// A work under construction, drawn with scaffolding of its phase (1..4).
struct Andamio {
    QString kind;
    int level = 0;
    int phase = 1;
    friend bool operator==(const Andamio&, const Andamio&) = default;
};

// One snapshot of the island for one refresh: every query reads the same `now`.
class Isla {
public:
    Isla(QList<GardenItem> items, Saldo saldo, Llaves llaves, const QDateTime& now);
    // The user's items (oldest first), balance and keys at the current local time.
    static Isla of(const QList<GardenItem>& items, const QList<TaskList>& lists, const QString& userId,
                   const QList<Reward>& rewards, dates::Now now = {});

    const QList<GardenItem>& items() const { return m_items; }
    const Saldo& saldo() const { return m_saldo; }
    const Llaves& llaves() const { return m_llaves; }
    // The local time the snapshot was built at.
    QDateTime now() const { return m_now.toLocalTime(); }

    // The first item of the kind.
    std::optional<GardenItem> item(const QString& kind) const;
    // The reached level: a step under construction does not count yet. The cabin and the pier stand
    // at 1 without any item.
    int level(const QString& kind) const;
    // The level bought, built or not.
    int targetLevel(const QString& kind) const;
    std::optional<QDateTime> readyAt(const QString& kind) const;
    bool isBuilding(const QString& kind) const;
    std::optional<std::chrono::milliseconds> buildRemaining(const QString& kind) const;
    // 0..1 of the construction in course; 1 without one.
    double buildProgress(const QString& kind) const;
    QList<Andamio> andamios() const;

    QList<GardenItem> expediciones() const;
    std::optional<GardenItem> expedicionEnCurso() const;
    // The adornos of the expeditions back home, in the order they were sent.
    QStringList adornosTraidos() const;
    // The first adorno of the season never sent (back or at sea); none once all eight were sent.
    std::optional<QString> siguienteAdorno(Season season) const;
    // Whether an expedition (back or at sea) was sent for the adorno.
    bool adornoEnviado(const QString& adorno) const;
    bool puedeZarpar(Season season) const;
    bool tieneVelero() const;
    bool muelleListo() const;

    ObraEstado estado(const Obra& obra) const;

private:
    const GardenItem* find(const QString& kind) const;
    qsizetype enCursoIndex() const;

    QList<GardenItem> m_items;
    Saldo m_saldo;
    Llaves m_llaves;
    QDateTime m_now;  // UTC: compared with stored instants many times over
};

// Shells of the current game week by source; `bottles` counts the bottles opened.
struct ConchasSemana {
    qint64 tasks = 0;
    qint64 habits = 0;
    qint64 bottles = 0;

    static ConchasSemana of(const QList<Reward>& rewards, dates::Now now = {});
};

// Progress of the current tidy week: tasks the user completed since Monday 04:00, and whether
// nothing of theirs is overdue from before Monday or postponed three times.
struct SemanaEnOrden {
    int done = 0;
    bool clean = true;

    QString line() const;

    static SemanaEnOrden of(const QList<Task>& tasks, const QString& userId, dates::Now now = {});
};

// The task is the user's: its assignee, or its creator when unassigned.
bool esMia(const Task& task, const QString& userId);
// An open top-level task of the user in a plain list, 21 days old or postponed three times.
// `listKinds` maps list ids to kinds.
bool esBotella(const Task& task, const QString& userId, const QHash<QString, QString>& listKinds,
               dates::Now now = {});
// The same at an instant already taken in UTC: no time-zone work for each task of a long list.
bool esBotellaAt(const Task& task, const QString& userId, const QHash<QString, QString>& listKinds,
                 const QDateTime& nowUtc);
// How many bottles wash up at most.
constexpr int kBottlesKept = 5;
// The five oldest bottles.
QList<Task> botellas(const QList<Task>& tasks, const QString& userId, const QHash<QString, QString>& listKinds,
                     dates::Now now = {});

// Where the bottles and the tidy week stop looking at `now`, so that a store can read only the
// tasks that can count (LocalStore::gardenTasks) instead of every task: a bottle is created at
// `createdBefore` or earlier (21 days before now) unless it was postponed three times; the tidy
// week counts completions from `completedSince` (Monday 04:00) and open tasks due before
// `dueBefore` (that Monday).
struct GardenTaskBounds {
    QDateTime createdBefore;   // UTC
    QDate dueBefore;
    QDateTime completedSince;  // UTC
};
GardenTaskBounds gardenTaskBounds(dates::Now now = {});

// "lista", "< 1 min", "59 min", "2 h", "2 h 5 min".
QString formatBuildRemaining(std::chrono::milliseconds remaining);

// The game day (from 04:00 to 04:00) and the Monday of its week, as local dates.
QDate gameDay(dates::Now at = {});
QDate gameMonday(dates::Now at = {});

}  // namespace verdanel
