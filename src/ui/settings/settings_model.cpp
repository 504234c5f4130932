#include "ui/settings/settings_model.h"

#include <QRegularExpression>

#include "core/dates.h"
#include "data/api_client.h"
#include "data/local_store.h"
#include "data/sync_engine.h"
#include "ui/habits/habit_moments.h"

namespace verdanel {

namespace {

const QString kShellsOff = QStringLiteral("shells_off");
const QString kAutoReminder = QStringLiteral("auto_reminder");
const QString kActivity = QStringLiteral("activity_notify");

// The lowest protocol this application speaks in full.
constexpr int kProtocol = 6;

QString localClock(const QDateTime& utc) { return utc.toLocalTime().toString(QStringLiteral("HH:mm")); }

}  // namespace

SettingsInputs SettingsInputs::of(AppController& app, bool reducedMotion) {
    SettingsInputs in;
    in.user = app.user();
    in.server = app.serverInfo();
    if (ApiClient* api = app.api()) in.apiServer = api->server();
    if (SyncEngine* engine = app.syncEngine()) {
        in.hasSyncEngine = true;
        in.lastSync = engine->lastSync();
    }
    in.reducedMotion = reducedMotion;
    if (!in.user) return in;
    in.theme = app.themeMode();
    in.hiddenViews = app.hiddenViews();
    in.daylight = app.daylight();
    in.islandMotionAlways = app.islandMotionAlways();
    in.momentsSummary = verdanel::momentsSummary(app.habitMoments());
    if (LocalStore* store = app.store()) {
        in.shellsOff = store->meta(kShellsOff);
        in.autoReminder = store->meta(kAutoReminder);
        in.activity = store->meta(kActivity);
    }
    return in;
}

const QList<SmartViewLabel>& settingsSmartViews() {
    static const QList<SmartViewLabel> views{
        {QStringLiteral("myDay"), QStringLiteral("Mi día")},
        {QStringLiteral("planned"), QStringLiteral("Planeado")},
        {QStringLiteral("important"), QStringLiteral("Importante")},
        {QStringLiteral("assigned"), QStringLiteral("Asignadas a mí")},
        {QStringLiteral("all"), QStringLiteral("Todas")},
    };
    return views;
}

QString visibleViewsSummary(const QStringList& hidden) {
    QStringList shown;
    for (const SmartViewLabel& v : settingsSmartViews())
        if (!hidden.contains(v.key)) shown << v.label;
    return shown.isEmpty() ? QStringLiteral("Ninguna") : shown.join(QStringLiteral(", "));
}

QString daylightSummary(const DaylightSetting& setting) {
    if (setting.place) return QStringLiteral("Con el sol de ") + setting.place->name;
    return QStringLiteral("De día de %1 a %2; el resto, de noche")
        .arg(_hhmm(setting.dayStart.value_or(0)), _hhmm(setting.dayEnd.value_or(0)));
}

QString serverLine(const SettingsInputs& in) {
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QStringList parts;
    if (in.apiServer) parts << QString(*in.apiServer).replace(scheme, QString());
    if (in.server) parts << in.server->buildLabel();
    if ((in.server ? in.server->protocol : kProtocol) < kProtocol) parts << QStringLiteral("desactualizado");
    if (in.hasSyncEngine && in.lastSync) parts << QStringLiteral("sincronizado ") + dates::shortDateTime(*in.lastSync);
    else parts << QStringLiteral("sin sincronizar");
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

std::optional<int> storedReminderOffset(const std::optional<QString>& stored) {
    if (!stored) return std::nullopt;
    bool ok = false;
    const int minutes = stored->trimmed().toInt(&ok);
    return ok ? std::optional<int>(minutes) : std::nullopt;
}

QString storedActivity(const std::optional<QString>& stored) { return stored.value_or(QStringLiteral("mine")); }

const QList<ReminderOffsetChoice>& reminderOffsetChoices() {
    static const QList<ReminderOffsetChoice> choices{
        {-1, QStringLiteral("Ninguno")},
        {0, QStringLiteral("Al vencer")},
        {60, QStringLiteral("1 h antes")},
        {1440, QStringLiteral("1 día antes")},
    };
    return choices;
}

const QList<ActivityChoice>& activityChoices() {
    static const QList<ActivityChoice> choices{
        {QStringLiteral("mine"), QStringLiteral("Solo lo que me afecta"),
         QStringLiteral("Me asignan, hacen o comentan mis tareas")},
        {QStringLiteral("all"), QStringLiteral("Todo"), {}},
        {QStringLiteral("off"), QStringLiteral("Nada"), {}},
    };
    return choices;
}

SettingsModel SettingsModel::of(const SettingsInputs& in) {
    SettingsModel m;
    if (!in.user) return m;
    m.signedIn = true;
    m.name = in.user->displayName;
    m.email = in.user->email.value_or(QString());
    m.hasAvatar = !in.user->avatarUrl.value_or(QString()).isEmpty();
    m.showAgents = in.user->isAdmin;
    m.theme = in.theme;
    m.viewsSubtitle = visibleViewsSummary(in.hiddenViews);
    m.shellsOn = !in.shellsOff.has_value();
    m.daylightSubtitle = daylightSummary(in.daylight);
    m.islandMotion = in.islandMotionAlways;
    m.motionSubtitle = in.reducedMotion
                           ? QStringLiteral("Tu sistema pide menos animaciones y la isla está quieta. Actívalo para ver "
                                            "el mar, las nubes y los animales moverse")
                           : QStringLiteral("El mar, las nubes y los animales se mueven aunque el sistema pida menos "
                                            "animaciones");
    m.momentsSubtitle = in.momentsSummary;
    const std::optional<int> offset = storedReminderOffset(in.autoReminder);
    m.reminderSubtitle = offset ? dates::offsetLabel(*offset) : QStringLiteral("Ninguno");
    const QString activity = storedActivity(in.activity);
    m.activitySubtitle = activity == QLatin1String("all")   ? QStringLiteral("Todo")
                         : activity == QLatin1String("off") ? QStringLiteral("Nada")
                                                            : QStringLiteral("Solo lo que me afecta");
    m.serverTitle = in.server ? in.server->name : QStringLiteral("Servidor");
    m.serverLine = verdanel::serverLine(in);
    return m;
}

SignOutQuestion SignOutQuestion::of(int pending) {
    SignOutQuestion q;
    q.title = QStringLiteral("Cerrar sesión");
    q.confirmLabel = QStringLiteral("Cerrar sesión");
    q.destructive = pending > 0;
    q.message = pending > 0
                    ? QStringLiteral("Hay %1 cambios sin enviar al servidor que se perderán.").arg(pending)
                    : QStringLiteral("Se borrará la copia local de este dispositivo.");
    return q;
}

DaylightDraft DaylightDraft::of(const DaylightSetting& current, const std::optional<QString>& zone) {
    DaylightDraft d;
    d.current = current;
    d.byPlace = current.place.has_value();
    d.place = current.place ? current.place->name
                            : placeForTimezone(zone.value_or(QStringLiteral("Europe/Madrid"))).name;
    if (current.dayStart) d.sunrise = *current.dayStart;
    if (current.dayEnd) d.sunset = *current.dayEnd;
    return d;
}

DaylightSetting DaylightDraft::draft() const {
    DaylightSetting out;
    if (!byPlace) {
        out.dayStart = sunrise;
        out.dayEnd = sunset;
        return out;
    }
    for (const DaylightPlace& p : daylightPlaces())
        if (p.name == place) {
            out.place = p;
            return out;
        }
    out.place = current.place ? *current.place : placeForTimezone(QStringLiteral("Europe/Madrid"));
    return out;
}

QStringList DaylightDraft::placeNames() const {
    QStringList names;
    for (const DaylightPlace& p : daylightPlaces()) names << p.name;
    if (current.place && !names.contains(current.place->name)) names << current.place->name;
    return names;
}

QString daylightTodayLine(const DaylightPlace& place, const QDateTime& now) {
    const SunTimes sun = sunTimes(now.toLocalTime(), place.lat, place.lon);
    if (!sun.sunrise || !sun.sunset) return QStringLiteral("Hoy no sale el sol allí: noche todo el día.");
    // Where the sun does not set the day spans a whole 24 hours.
    if (sun.sunrise->secsTo(*sun.sunset) >= 24 * 3600)
        return QStringLiteral("Hoy no se pone el sol allí: día todo el día.");
    return QStringLiteral("Hoy amanece a las %1 y anochece a las %2 (hora de este dispositivo).")
        .arg(localClock(*sun.sunrise), localClock(*sun.sunset));
}

}  // namespace verdanel
