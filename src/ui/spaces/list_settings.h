#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "records/account.h"
#include "records/task_list.h"
#include "ui/spaces/list_settings_model.h"

namespace verdanel {

class AppController;
class KeyedColumn;
class KitLinearProgress;
class KitAppBar;

// ---- Invitations

// How "Compartir" hands an invitation over. Empty: the text goes to the clipboard with the notice
// "Invitación copiada" (the Linux form, which has no share sheet); the Windows form fills it with
// the system's share sheet.
struct InviteSlots {
    std::function<void(QWidget* context, const QString& text, const QString& subject)> shareSheet;
};
InviteSlots& inviteSlots();

// Invites someone to `space`: asks for the role, creates the invitation on the server and shows
// its link with the QR code. `done` runs once it is over: after a dismissed role choice, a failure
// (whose message the snackbar shows) or when the invitation dialog closes. The URL is never logged.
void inviteToList(QWidget* context, const TaskList& space, std::function<void()> done = {});

// Opens the invitation dialog for a reply already received (the screens tool shows it alone).
void showInvitationDialog(QWidget* context, const TaskList& space, const QString& url, int days,
                          std::function<void()> done = {});

// Makes `controller` ask, in `window`, before a signed-out start contacts the server of an
// invitation link that is not the last server used: "¿Abrir una invitación de <host>?" with the
// full address. Dismissed means no.
void installInviteServerCheck(AppController* controller, QWidget* window);

// ---- The page

// The settings of one space (list, project or area): name and icon, area, kind, shells, an
// area's spaces and notes, the people who share it, recent activity, deleting or leaving. Every
// refresh reads the controller afresh; every change is a controller operation. Server actions run
// through `_guard`, which shows the busy bar meanwhile.
class ListSettingsPage : public QWidget {
    Q_OBJECT
public:
    // `context` is the page's context as openPage gives it (for its leading button).
    ListSettingsPage(const QString& listId, QWidget* context, QWidget* parent = nullptr);

    const QString& listId() const { return m_listId; }
    const ListSettingsModel& model() const { return m_model; }
    bool isBusy() const { return m_busy; }

    // The page's actions, also reachable from tests.
    void destroy();
    void addListToGroup();
    void openMemberMenu(const Member& member);
    void addAgent();
    void invite();

private:
    void refresh();
    // Runs a server action with the busy bar showing. An ApiException shows its message, any other
    // failure `failure`; the flag is cleared either way and nothing escapes.
    QCoro::Task<> _guard(std::function<QCoro::Task<>()> action, QString failure);
    QCoro::Task<> _addAgent(QList<Member> members);
    QCoro::Task<> _leave();
    void setBusy(bool busy);
    void say(const QString& text, int durationMs = 4000);
    void close();

    QString m_listId;
    QPointer<QWidget> m_context;
    QPointer<AppController> m_app;
    ListSettingsModel m_model;
    bool m_busy = false;
    QWidget* m_body = nullptr;
    KitAppBar* m_bar = nullptr;
    KitLinearProgress* m_progress = nullptr;
    KeyedColumn* m_column = nullptr;
    QWidget* m_missing = nullptr;
};

// Puts the page in home's `listSettingsPage` slot when it is empty.
void fillListSettingsSlot();

}  // namespace verdanel
