#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "records/pending_invite.h"
#include "ui/kit/fade_snapshot.h"
#include "ui/shell/connect_model.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace verdanel {

class AppController;

class KeyedColumn;
class TolvaCard;

// The page shown while nobody is signed in: first the server step (which server), then the
// sign-in step for that server. Which step shows follows from the controller alone (its server
// description); every action is a controller operation, and a successful sign-in makes the root
// replace the whole page.
class ConnectScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 600;   // from this width on the steps sit on a card
    static constexpr int kMaxContent = 420; // the content never grows wider
    static constexpr int kFadeMs = 240;     // cross-fade between steps

    explicit ConnectScreen(QWidget* parent = nullptr);

    bool isWide() const { return m_wide; }
    // The step on screen (the incoming one while fading).
    QWidget* currentStep() const { return m_current; }
    bool isFading() const;
    // The card around the steps (wide layout only; null when narrow).
    TolvaCard* card() const { return m_wide ? m_card : nullptr; }
    // The box that holds the card or the steps (at most kMaxContent wide).
    QWidget* contentBox() const { return m_box; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applyWidth();
    void applyMargins();
    void queueFit();
    void fitHeight();
    QMargins canvasMargins(bool compact) const;
    static QMargins cardPadding(bool compact);
    void finishFade();

    QPointer<AppController> m_controller;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    QWidget* m_box = nullptr;
    TolvaCard* m_card = nullptr;
    QWidget* m_switcher = nullptr;
    QGridLayout* m_stack = nullptr;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    QPointer<FadeSnapshot> m_snapshot;
    QString m_currentKey;
    SnapshotFade m_fade{m_snapshot, [this] { finishFade(); }};
    bool m_wide = true;
    bool m_layoutKnown = false;
    bool m_compact = false;      // a short window: tighter margins and spaces
    bool m_fitQueued = false;
};

// The server step: the address of a server of this product, or an invitation link.
class ServerStep : public QWidget {
    Q_OBJECT
public:
    explicit ServerStep(QWidget* parent = nullptr);
    void refresh();

    QLineEdit* addressField() const { return m_address; }
    bool isBusy() const { return m_busy; }

    // Asks the controller for the typed server; a failure becomes the error under the field.
    QCoro::Task<> connectToServer();
    // Opens the invitation dialog and, with a link, the invitation's server.
    void joinWithLink();

private:
    QCoro::Task<> fillLastServer();
    QCoro::Task<> openInvite(PendingInvite invite);

    KeyedColumn* m_column;
    QLineEdit* m_address = nullptr;
    bool m_busy = false;
    std::optional<QString> m_error;
};

// The sign-in step for one server (its address is the step's key): password, browser providers,
// create-account mode and invitation field.
class LoginStep : public QWidget {
    Q_OBJECT
public:
    LoginStep(ServerInfo server, QWidget* parent = nullptr);
    void setServer(const ServerInfo& server) { m_server = server; }
    const ServerInfo& server() const { return m_server; }
    void refresh();

    const LoginStepState& state() const { return m_state; }
    // Tighter spaces between the blocks, for a window too short for the whole form.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // How much taller the step is with its usual spaces than with the tight ones.
    int compactSaving() const { return m_compactSaving; }
    // The model of what the step shows now (fixes the initial mode at first use).
    ConnectModel model();

    QCoro::Task<> submit();
    QCoro::Task<> signInWith(QString providerId);
    void toggleMode();

private:
    enum class Action { login, registerAccount, provider };
    QCoro::Task<> run(Action action, QString email, std::optional<QString> token, QString name, QString password,
                      QString providerId);
    QCoro::Task<> loadPreview();
    QString fieldText(const QString& key) const;

    ServerInfo m_server;
    LoginStepState m_state;
    KeyedColumn* m_column;
    bool m_compact = false;
    int m_compactSaving = 0;
};

}  // namespace verdanel
