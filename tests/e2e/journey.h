#pragma once

// The whole application as a person meets it: the real window, controller, store file and session
// storage, against the in-process test server over loopback, driven only through widgets found by
// their keys and through the keyboard. Each journey has its own data folder, its own server and its
// own fake clock, set on today's date, which the server's stamps follow too.

#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "platform/secret_store.h"
#include "records/clock.h"
#include "services/session_store.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/demo_account.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace verdanel::test {

// One installation of the application: its data folder (the store file) and the desktop's secure
// storage, which outlive a run; the controller and its window, which live for one run.
struct Device {
    QString folder;
    MemorySecretStore secrets;
    std::unique_ptr<SessionStore> sessions = std::make_unique<SessionStore>(secrets);
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<VerdanelApp> view;

    bool running() const { return view != nullptr; }
};

class Journey : public ::testing::Test {
protected:
    Journey();
    ~Journey() override;

    // Starts the application of `device` on its folder, as the entry point does: the store opened
    // and migrated, the controller given the store and the session storage, the window shown, then
    // the controller started (session restored, or the connect screen).
    void launch(Device& device, QSize size = {1200, 780});
    // Quits the application of `device` as closing its window does; its folder and storage stay.
    void quit(Device& device);

    // The connect screen's first step: the server's address typed and confirmed; waits for the
    // sign-in step.
    void enterServer();
    // The sign-in step: email and password typed and submitted; waits for the home page of
    // `device` (the main one when null).
    void signIn(const QString& email, const QString& password = TestServer::kPassword, Device* device = nullptr);
    // Both steps, and waits until the first pull has brought `lists` lists.
    void signInAsAna(int lists = 5);
    // The home page shows, and nothing is fading in.
    bool onHomePage(const Device& device) const;

    // The signed-in user's id on the main device.
    QString me() const { return app.controller->user()->id; }
    // Waits until the main device has pushed everything it queued and no sync runs.
    bool settled(int timeoutMs = 10000);
    // Opens a view from the sidebar by its row's key and waits for the row to show.
    void openFromSidebar(const QString& rowKey);
    // The widget by key in the visible windows, waited for.
    QWidget* waitFor(const QString& key, int timeoutMs = 5000);
    // Types into the line edit of the widget with `key` (the widget itself when it is one).
    void typeInto(const QString& key, const QString& text);
    // What the visible snackbar says.
    QString snackbar() const { return snackbarText(keys::snackbar()); }

    ThemeManager theme;
    TempDir dir;
    FakeClock clock;
    TestServer server;
    Device app;
    // A second computer, for journeys with two people.
    Device other;
};

// Finds the line edit of a keyed field: the widget itself, or its first line edit.
QLineEdit* lineEditOf(QWidget* w);

}  // namespace verdanel::test
