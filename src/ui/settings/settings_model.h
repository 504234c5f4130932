#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/daylight.h"
#include "records/account.h"
#include "state/app_controller.h"

namespace verdanel {

// What the settings page reads, gathered once per refresh so its rules stay free of widgets.
struct SettingsInputs {
    std::optional<CurrentUser> user;
    std::optional<ServerInfo> server;
    std::optional<QString> apiServer;  // the API client's address; none without a client
    bool hasSyncEngine = false;
    std::optional<QDateTime> lastSync;  // the last completed sync
    ThemeMode theme = ThemeMode::system;
    QStringList hiddenViews;
    std::optional<QString> shellsOff;     // stored `shells_off`
    DaylightSetting daylight;
    bool islandMotionAlways = false;
    bool reducedMotion = false;            // the desktop asks for less motion
    QString momentsSummary;
    std::optional<QString> autoReminder;   // stored `auto_reminder`
    std::optional<QString> activity;       // stored `activity_notify`

    // Everything from the controller (and its store's `meta` rows) now.
    static SettingsInputs of(AppController& app, bool reducedMotion);
};

// What the page shows: every title, subtitle and switch position. Without a user nothing shows.
struct SettingsModel {
    bool signedIn = false;
    QString name;
    QString email;  // empty when the user has none
    bool hasAvatar = false;
    bool showAgents = false;  // administrators only
    ThemeMode theme = ThemeMode::system;
    QString viewsSubtitle;
    bool shellsOn = true;
    QString daylightSubtitle;
    bool islandMotion = false;
    QString motionSubtitle;
    QString momentsSubtitle;
    QString reminderSubtitle;
    QString activitySubtitle;
    QString serverTitle;
    QString serverLine;

    static SettingsModel of(const SettingsInputs& in);
};

// The smart views in the sidebar's order with their labels.
struct SmartViewLabel {
    QString key;
    QString label;
};
const QList<SmartViewLabel>& settingsSmartViews();

// "Mi día, Importante" for the views not hidden; "Ninguna" when every one is.
QString visibleViewsSummary(const QStringList& hidden);
// "Con el sol de Madrid" or "De día de 08:00 a 20:00; el resto, de noche".
QString daylightSummary(const DaylightSetting& setting);
// The server's address without "http://" or "https://" (lower case only), its build label,
// "desactualizado" below protocol 6, and the sync state, joined with " · ".
QString serverLine(const SettingsInputs& in);
// The stored reminder offset in minutes; none when absent or not a number.
std::optional<int> storedReminderOffset(const std::optional<QString>& stored);

// The reminder-offset dialog's choices (-1: none) and the activity dialog's.
struct ReminderOffsetChoice {
    int minutes;
    QString label;
};
const QList<ReminderOffsetChoice>& reminderOffsetChoices();
struct ActivityChoice {
    QString key;
    QString title;
    QString subtitle;  // empty when there is none
};
const QList<ActivityChoice>& activityChoices();
// The stored activity word, "mine" when absent.
QString storedActivity(const std::optional<QString>& stored);

// The sign-out question for `pending` unsent changes.
struct SignOutQuestion {
    QString title;
    QString message;
    QString confirmLabel;
    bool destructive = false;

    static SignOutQuestion of(int pending);
};

// The daylight dialog's state: its fields are set once from the stored setting and the user's zone.
struct DaylightDraft {
    DaylightSetting current;
    bool byPlace = true;
    QString place;
    int sunrise = 480;
    int sunset = 1200;

    static DaylightDraft of(const DaylightSetting& current, const std::optional<QString>& zone);
    // The place named `place` among the built-in ones, else the current place, else Madrid's; or
    // the fixed hours.
    DaylightSetting draft() const;
    bool valid() const { return byPlace || sunrise < sunset; }
    // The built-in names in order, and the current place's name last when it is not one of them.
    QStringList placeNames() const;
};

// The daylight dialog's line about today's sun at `place` on the local date of `now`, in the
// device's local time.
QString daylightTodayLine(const DaylightPlace& place, const QDateTime& now);

}  // namespace verdanel
