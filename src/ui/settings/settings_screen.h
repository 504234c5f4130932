#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "ui/settings/settings_model.h"

namespace verdanel {

class AppController;
class KeyedColumn;

// The page "Ajustes": the account, appearance, habits, notices, data, integrations, this device
// and signing out. It keeps no state of its own beyond the autostart switch's flag: every refresh
// reads the controller and its `meta` rows, every change is a controller operation. Without a
// signed-in user it is empty.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    // `context` is the page's context as openPage gives it (for its close button).
    explicit SettingsScreen(QWidget* context, QWidget* parent = nullptr);

    const SettingsModel& model() const { return m_model; }

    // The row actions, also reachable from tests.
    void promptRename();
    void changePassword();
    void pickVisibleViews();
    void pickReminderOffset();
    void pickActivity();
    void syncNow();
    void signOut();
    void setAutostart(bool on);

private:
    void refresh();
    QList<QWidget*> buildSections();
    QCoro::Task<> rename(QString name);
    QCoro::Task<> sendPassword(std::optional<QString> current, QString fresh);
    void showSnack(const QString& text);

    QPointer<AppController> m_app;
    QPointer<QWidget> m_context;
    SettingsModel m_model;
    QWidget* m_body = nullptr;
    KeyedColumn* m_column = nullptr;
    bool m_autostart = false;
};

// Signs out from anywhere inside the window of `context`: every overlay entry closes, the root
// navigator pops to its first page, then the controller signs out.
void signOutFrom(QWidget* context, AppController* app);

}  // namespace verdanel
