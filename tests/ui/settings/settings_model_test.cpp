// The settings page's rules as tables: subtitles, the server line, who sees "Agentes", the
// sign-out question and the daylight dialog's line about today's sun.
#include "ui/settings/settings_model.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Feeds hand-made inputs to the rules behind the settings page and compares the resulting texts
// and flags with literal Spanish strings, without a window or a server. The helpers build a user,
// signed-in inputs and a server description; a test changes the fields it cares about and asks
// SettingsModel::of for a fresh model. The sign-out question and the sun line are called directly.
// The daylight draft is followed from stored text through decoding and editing back to encoded
// text, so its expectations also pin the storage format.
CurrentUser ana(bool admin = false) {
    CurrentUser u;
    u.id = QStringLiteral("u1");
    u.displayName = QStringLiteral("Ana & <b>Núñez</b>");
    u.email = QStringLiteral("ana@ejemplo.es");
    u.isAdmin = admin;
    return u;
}

// The user is the one field set here. Everything a test leaves alone keeps the default of
// SettingsInputs, which stands for nothing stored and nothing known yet.
SettingsInputs signedIn() {
    SettingsInputs in;
    in.user = ana();
    return in;
}

// The commit is longer than what the server line shows: the tests expect abcdef123456 to be cut to
// its first seven characters, abcdef1.
ServerInfo server(int protocol, const QString& version = QStringLiteral("2.1")) {
    ServerInfo s;
    s.server = QStringLiteral("https://tareas.ejemplo.es");
    s.name = QStringLiteral("Tareas de casa");
    s.version = version;
    s.commit = QStringLiteral("abcdef123456");
    s.protocol = protocol;
    return s;
}

}  // namespace

TEST(SettingsModel, SignedOutShowsNothingAndAgentsAreForAdministratorsOnly) {
    EXPECT_FALSE(SettingsModel::of(SettingsInputs{}).signedIn);

    SettingsInputs in = signedIn();
    SettingsModel m = SettingsModel::of(in);
    EXPECT_TRUE(m.signedIn);
    // The name passes through with its ampersand and tags untouched, neither escaped nor stripped,
    // so a widget that shows it must treat it as plain text.
    EXPECT_EQ(m.name, QStringLiteral("Ana & <b>Núñez</b>"));
    EXPECT_FALSE(m.showAgents);
    in.user = ana(true);
    // A user without an email gives an empty text in the model, not an optional that the page
    // would have to unpack.
    in.user->email.reset();
    m = SettingsModel::of(in);
    EXPECT_TRUE(m.showAgents);
    EXPECT_EQ(m.email, QString());
}

TEST(SettingsModel, ServerLine) {
    const QDateTime synced(QDate(2026, 3, 5), QTime(8, 7), Qt::UTC);  // 9:07 in Madrid
    struct Case {
        const char* name;
        std::optional<QString> api;
        std::optional<ServerInfo> info;
        // Decides whether the sync time counts: the last row has a time but no engine and still
        // expects "sin sincronizar".
        bool engine;
        std::optional<QDateTime> last;
        QString title;
        QString line;
    };
    const QList<Case> cases{
        {"no client, no information, no engine", std::nullopt, std::nullopt, false, std::nullopt,
         QStringLiteral("Servidor"), QStringLiteral("sin sincronizar")},
        {"no information yet is never out of date", QStringLiteral("https://tareas.ejemplo.es/"), std::nullopt, true,
         std::nullopt, QStringLiteral("Servidor"), QStringLiteral("tareas.ejemplo.es/ · sin sincronizar")},
        {"protocol 5 is out of date", QStringLiteral("http://127.0.0.1:8080"), server(5), true, synced,
         QStringLiteral("Tareas de casa"),
         QStringLiteral("127.0.0.1:8080 · v2.1 · abcdef1 · desactualizado · sincronizado 5 mar 2026, 9:07")},
        {"upper-case scheme stays whole", QStringLiteral("HTTPS://tareas.ejemplo.es/api"), server(6), true, synced,
         QStringLiteral("Tareas de casa"),
         QStringLiteral("HTTPS://tareas.ejemplo.es/api · v2.1 · abcdef1 · sincronizado 5 mar 2026, 9:07")},
        {"a sync time without an engine", QStringLiteral("https://a.es"), server(7), false, synced,
         QStringLiteral("Tareas de casa"), QStringLiteral("a.es · v2.1 · abcdef1 · sin sincronizar")},
    };
    for (const Case& c : cases) {
        // Fresh inputs for each row, so that no value of one case leaks into the next.
        SettingsInputs in = signedIn();
        in.apiServer = c.api;
        in.server = c.info;
        in.hasSyncEngine = c.engine;
        in.lastSync = c.last;
        const SettingsModel m = SettingsModel::of(in);
        EXPECT_EQ(m.serverTitle, c.title) << c.name;
        EXPECT_EQ(m.serverLine, c.line) << c.name;
    }
}

TEST(SettingsModel, PreferenceSubtitles) {
    // The argument holds the hidden views, not the visible ones: an empty list therefore names all
    // five, in the order of the page.
    EXPECT_EQ(visibleViewsSummary({}), QStringLiteral("Mi día, Planeado, Importante, Asignadas a mí, Todas"));
    // A key that matches no view is ignored; just "planned" takes a name away here.
    EXPECT_EQ(visibleViewsSummary({QStringLiteral("planned"), QStringLiteral("unknown")}),
              QStringLiteral("Mi día, Importante, Asignadas a mí, Todas"));
    EXPECT_EQ(visibleViewsSummary({QStringLiteral("myDay"), QStringLiteral("planned"), QStringLiteral("important"),
                                   QStringLiteral("assigned"), QStringLiteral("all")}),
              QStringLiteral("Ninguna"));

    struct Reminder {
        std::optional<QString> stored;
        QString subtitle;
    };
    // The stored text is a number of minutes shown in the largest fitting unit: 120 / 60 gives 2 h
    // and 2880 / 1440 gives 2 días. "0" is a real choice, at the due time, and differs from
    // nothing stored. Text that is not a number reads like nothing stored.
    for (const Reminder& r : QList<Reminder>{{std::nullopt, QStringLiteral("Ninguno")},
                                             {QStringLiteral("0"), QStringLiteral("Al vencer")},
                                             {QStringLiteral("30"), QStringLiteral("30 min antes")},
                                             {QStringLiteral("120"), QStringLiteral("2 h antes")},
                                             {QStringLiteral("2880"), QStringLiteral("2 días antes")},
                                             {QStringLiteral("abc"), QStringLiteral("Ninguno")}}) {
        SettingsInputs in = signedIn();
        in.autoReminder = r.stored;
        EXPECT_EQ(SettingsModel::of(in).reminderSubtitle, r.subtitle) << r.stored.value_or(QStringLiteral("-")).toStdString();
    }

    struct Activity {
        std::optional<QString> stored;
        QString subtitle;
    };
    // The comparison is case-sensitive, so "ALL" is an unknown value and falls back to the same
    // subtitle as nothing stored.
    for (const Activity& a : QList<Activity>{{std::nullopt, QStringLiteral("Solo lo que me afecta")},
                                             {QStringLiteral("all"), QStringLiteral("Todo")},
                                             {QStringLiteral("off"), QStringLiteral("Nada")},
                                             {QStringLiteral("ALL"), QStringLiteral("Solo lo que me afecta")}}) {
        SettingsInputs in = signedIn();
        in.activity = a.stored;
        EXPECT_EQ(SettingsModel::of(in).activitySubtitle, a.subtitle);
    }

    SettingsInputs in = signedIn();
    in.shellsOff = QStringLiteral("0");  // any value counts as off
    // Minutes since midnight: 480 is 8 × 60, shown as 08:00, and 1275 is 21 × 60 + 15, shown as
    // 21:15.
    in.daylight.dayStart = 480;
    in.daylight.dayEnd = 1275;
    SettingsModel m = SettingsModel::of(in);
    EXPECT_FALSE(m.shellsOn);
    EXPECT_EQ(m.daylightSubtitle, QStringLiteral("De día de 08:00 a 21:15; el resto, de noche"));
    // Replaces the whole setting, which also clears the two fixed hours, so the subtitle comes
    // from the place.
    in.daylight = DaylightSetting{DaylightPlace{40.42, -3.7, QStringLiteral("Madrid")}, {}, {}};
    EXPECT_EQ(SettingsModel::of(in).daylightSubtitle, QStringLiteral("Con el sol de Madrid"));

    EXPECT_TRUE(SettingsModel::of(in).motionSubtitle.startsWith(QStringLiteral("El mar,")));
    in.reducedMotion = true;
    EXPECT_TRUE(SettingsModel::of(in).motionSubtitle.startsWith(QStringLiteral("Tu sistema pide menos animaciones")));
}

TEST(SettingsModel, SignOutQuestion) {
    // With nothing waiting to be sent, signing out costs just the local copy, so the question is
    // not marked destructive. One unsent change is enough to switch both the message and the mark.
    const SignOutQuestion none = SignOutQuestion::of(0);
    EXPECT_EQ(none.message, QStringLiteral("Se borrará la copia local de este dispositivo."));
    EXPECT_FALSE(none.destructive);
    const SignOutQuestion one = SignOutQuestion::of(1);
    EXPECT_EQ(one.message, QStringLiteral("Hay 1 cambios sin enviar al servidor que se perderán."));
    EXPECT_TRUE(one.destructive);
    EXPECT_EQ(one.title, QStringLiteral("Cerrar sesión"));
    EXPECT_EQ(one.confirmLabel, QStringLiteral("Cerrar sesión"));
}

TEST(SettingsModel, TodaysSunLine) {
    const QDateTime winter(QDate(2026, 12, 21), QTime(12, 0), Qt::LocalTime);
    const QDateTime summer(QDate(2026, 6, 21), QTime(12, 0), Qt::LocalTime);
    const QString madrid = daylightTodayLine({40.42, -3.7, QStringLiteral("Madrid")}, winter);
    // The hours are written in the time zone of the device, so the prefixes 08: and 17: hold where
    // the test process runs on Madrid's winter time. The minutes are left open, as they depend on
    // the sun calculation.
    EXPECT_TRUE(madrid.startsWith(QStringLiteral("Hoy amanece a las 08:"))) << madrid.toStdString();
    EXPECT_TRUE(madrid.contains(QStringLiteral(" y anochece a las 17:"))) << madrid.toStdString();
    EXPECT_TRUE(madrid.endsWith(QStringLiteral("(hora de este dispositivo).")));
    // Tromsø: polar night in December, midnight sun in June.
    const DaylightPlace north{69.65, 18.96, QStringLiteral("Tromsø")};
    // On such a day there is no sunrise or sunset to print, so a sentence of its own replaces the
    // two hours.
    EXPECT_EQ(daylightTodayLine(north, winter), QStringLiteral("Hoy no sale el sol allí: noche todo el día."));
    EXPECT_EQ(daylightTodayLine(north, summer), QStringLiteral("Hoy no se pone el sol allí: día todo el día."));
}

TEST(SettingsModel, DaylightDraft) {
    const QString bogota = QStringLiteral("America/Bogota");
    // Nothing stored: the place of the user's zone, saved as that place.
    DaylightDraft d = DaylightDraft::of(DaylightSetting::decode(std::nullopt, bogota), bogota);
    EXPECT_TRUE(d.byPlace);
    EXPECT_EQ(d.place, QStringLiteral("Bogotá"));
    EXPECT_EQ(d.draft().encode(), QStringLiteral("place:Bogotá|4.71|-74.07"));

    // Fixed hours: hours mode with them, and the zone's place waiting in place mode.
    d = DaylightDraft::of(DaylightSetting::decode(QStringLiteral("hours:07:30-21:15"), bogota), bogota);
    EXPECT_FALSE(d.byPlace);
    // 07:30 is 7 × 60 + 30 = 450 minutes and 21:15 is 1275.
    EXPECT_EQ(std::pair(d.sunrise, d.sunset), std::pair(450, 1275));
    EXPECT_EQ(d.place, QStringLiteral("Bogotá"));
    // Equal hours leave no span between day and night, so the draft is invalid in hours mode.
    // Switching to place mode makes the same draft valid, because the hours do not count there.
    d.sunrise = d.sunset = 480;
    EXPECT_FALSE(d.valid());
    d.byPlace = true;
    EXPECT_TRUE(d.valid());

    // A place that is not built in comes last and is saved unchanged; a built-in name with other
    // coordinates is saved with the built-in ones.
    d = DaylightDraft::of(DaylightSetting::decode(QStringLiteral("place:Tromsø|69.65|18.96"), bogota), bogota);
    EXPECT_EQ(d.placeNames().last(), QStringLiteral("Tromsø"));
    EXPECT_EQ(d.placeNames().size(), daylightPlaces().size() + 1);
    EXPECT_EQ(d.draft().encode(), QStringLiteral("place:Tromsø|69.65|18.96"));
    d = DaylightDraft::of(DaylightSetting::decode(QStringLiteral("place:Madrid|41|-3"), bogota), bogota);
    // No extra entry: the stored place is matched to the built-in Madrid by its name, although its
    // coordinates differ.
    EXPECT_EQ(d.placeNames().size(), daylightPlaces().size());
    EXPECT_EQ(d.draft().encode(), QStringLiteral("place:Madrid|40.42|-3.7"));
}
