#pragma once

#include "core/seasons.h"
#include "state/app_controller.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/fade_snapshot.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <optional>


namespace verdanel {

class AppScope;
class ColorSchemeSource;
class NotificationService;

class Navigator;
class ShellPopLayer;
class ThemeManager;

// The season that tints the light theme: today's, in the hemisphere of the signed-in user's time
// zone ("Europe/Madrid" when nobody is signed in), by astronomical dates.
Season appSeason(const AppController& controller, const QDate& today);

// Puts the application's built pages and panels in the home screen's slot table (slots already
// filled, by tests for instance, are kept).
void fillHomeSlots();

// The brightness for a theme mode; `systemDark` is what the desktop asks for in system mode.
Brightness appBrightness(ThemeMode mode, bool systemDark);

// Shows the page of the controller's phase ("loading", "connect" or "home") and cross-fades from
// the old page to the new one in 250 ms whenever the phase changes.
class RootSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 250;

    RootSwitch(AppController* controller, QWidget* parent = nullptr);

    // The page on screen (the incoming one while fading).
    QWidget* currentPage() const { return m_current; }
    // Whether a cross-fade is running.
    bool isFading() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QWidget* buildPage(AppPhase phase);
    void finishFade();

    QPointer<AppController> m_controller;
    std::optional<AppPhase> m_shown;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    QPointer<FadeSnapshot> m_snapshot;
    SnapshotFade m_fade{m_snapshot, [this] { finishFade(); }};
};

// The application window: hands the controller to every screen through AppScope, keeps the light
// and dark themes (the light one tinted by the season) and the theme mode, shows the controller's
// messages as snackbars and forwards the application's lifecycle to the controller. Titled
// "Verdanel" with the logo as icon, 1200 x 780 at (10, 10) (logical pixels: Qt scales them to the
// screen's DPI).
class VerdanelApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactWidth = 840;

    // `theme` is the installed theme manager the view keeps up to date.
    VerdanelApp(AppController* controller, ThemeManager* theme, QWidget* parent = nullptr);
    ~VerdanelApp() override;

    AppController* controller() const { return m_controller; }
    RootSwitch* root() const { return m_root; }
    // The page stack, whose home page is the root switch.
    Navigator* navigator() const { return m_navigator; }
    // The reward overlay around the page stack.
    ShellPopLayer* shellPop() const { return m_shellPop; }
    // Compact density from 840 logical pixels of width on, standard below.
    bool compactDensity() const { return width() >= kCompactWidth; }

    // Lifecycle of the application: active resumes the controller, suspended pauses it; the other
    // states are ignored.
    void onApplicationState(Qt::ApplicationState state);

    // Closing the window then ends the application's event loop with 0, even while another
    // top-level window is open. Off at first.
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }
    bool quitWhenClosed() const { return m_quitWhenClosed; }

    // The desktop's light or dark preference, which the "system" theme mode follows as it changes.
    // Without one the system mode is light.
    void setColorScheme(ColorSchemeSource* scheme);
    // Every tap or button of a notification brings the window to the front (restored, raised and
    // activated) before the controller acts on it.
    void setNotifications(NotificationService* notifications);
    // Restores, raises and activates the window.
    void bringToFront();

    // A change of theme fades from the old look to the new one in this time.
    static constexpr int kThemeFadeMs = 200;
    bool isThemeFading() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyTheme();
    void finishThemeFade();
    void showMessage(const QString& text);

    QPointer<AppController> m_controller;
    QPointer<ThemeManager> m_theme;
    AppScope* m_scope = nullptr;
    Navigator* m_navigator = nullptr;
    ShellPopLayer* m_shellPop = nullptr;
    RootSwitch* m_root = nullptr;
    bool m_quitWhenClosed = false;
    QPointer<ColorSchemeSource> m_colorScheme;
    QPointer<FadeSnapshot> m_themeSnapshot;
    SnapshotFade m_themeFade{m_themeSnapshot, [this] { finishThemeFade(); }};
};

}  // namespace verdanel
