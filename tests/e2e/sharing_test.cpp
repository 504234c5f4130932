// Sharing: Ana invites Bruno, who works on his own computer, to her shopping list as an editor and
// to her work list as a viewer. He joins from the connect screen, edits the first (Ana receives his
// changes) and can change nothing in the second: no write of his reaches the server.
#include "journey.h"

#include "records/pending_invite.h"
#include "ui/tasks/task_tile.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrlQuery>

using namespace verdanel;
using namespace verdanel::test;


namespace {

// The link the invitation dialog shows to send to the invited person.
QString readInvitationLink() {
    auto* link = qobject_cast<QLabel*>(findVisibleByKey(keys::inviteLink()));
    return link ? link->text() : QString();
}

// The link the desktop hands the application when that person opens the invitation.
QString joinLinkOf(const QString& invitation) {
    const std::optional<PendingInvite> invite = PendingInvite::parse(invitation);
    if (!invite) return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("server"), QString::fromLatin1(QUrl::toPercentEncoding(invite->server)));
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(invite->token)));
    return QStringLiteral("verdanel://join?") + query.toString(QUrl::FullyEncoded);
}

QString taskTitled(AppController& c, const QString& listId, const QString& title) {
    for (const Task& t : c.tasksFor(ListViewRef{listId}))
        if (t.title == title) return t.id;
    return {};
}

}  // namespace

class SharingJourney : public Journey {
protected:
    // From the detail of a task of `listId` on Ana's computer: "Asignar", "Invitar", the role;
    // returns the link the invitation dialog shows, and closes it.
    QString invite(const QString& listId, const QString& taskTitle, const QString& role) {
        openFromSidebar(keys::navListRow(listId));
        const QString id = taskTitled(*app.controller, listId, taskTitle);
        auto* tile = qobject_cast<TaskTile*>(waitFor(keys::taskRow(id)));
        EXPECT_TRUE(tile);
        if (!tile) return {};
        click(tile, Qt::LeftButton, regionRect(tile, keys::taskCheck()).topRight() + QPoint(120, 4));
        EXPECT_TRUE(waitFor(keys::taskDetail()));
        click(waitFor(keys::detailAdd()));
        EXPECT_TRUE(pickMenuValue(QStringLiteral("assign")));
        QAbstractButton* offer = nullptr;
        waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    for (auto* b : top->findChildren<QAbstractButton*>())
                        if (b->isVisible() && b->text() == QStringLiteral("Invitar")) offer = b;
            return offer != nullptr;
        });
        EXPECT_TRUE(offer);
        if (!offer) return {};
        click(offer);
        click(waitFor(keys::inviteRole(role)));
        EXPECT_TRUE(waitFor(keys::inviteDialog(), 10000));
        const QString link = readInvitationLink();
        QTest::keyClick(findVisibleByKey(keys::inviteDialog()), Qt::Key_Escape);
        waitUntil([&] { return !findVisibleByKey(keys::inviteDialog()); });
        click(waitFor(keys::detailClose()));
        return link;
    }
};

TEST_F(SharingJourney, AnEditorsChangesReachTheOwnerAViewerCanChangeNothing) {
    seedDemoAccount(server, clock.today());
    const QString bruno = server.userId(QStringLiteral("bruno@verdanel.test"));
    ASSERT_FALSE(bruno.isEmpty());
    launch(app);
    signInAsAna();
    ASSERT_TRUE(settled());
    QString shopping, work;
    for (const TaskList& l : app.controller->lists()) {
        if (l.name == QStringLiteral("Compra")) shopping = l.id;
        if (l.name == QStringLiteral("Trabajo")) work = l.id;
    }
    ASSERT_FALSE(shopping.isEmpty());
    ASSERT_FALSE(work.isEmpty());

    // Ana: an invitation to edit her shopping list.
    const QString toEdit = invite(shopping, QStringLiteral("Tomates y albahaca"), QStringLiteral("editor"));
    ASSERT_TRUE(PendingInvite::parse(toEdit)) << toEdit.toStdString();

    // Bruno, on his computer: "Tengo un enlace de invitación", the link, his account.
    app.view->hide();
    launch(other);
    click(waitFor(keys::connectJoinLink()));
    auto* field = qobject_cast<QPlainTextEdit*>(waitFor(keys::joinField()));
    ASSERT_TRUE(field);
    field->clear();
    typeText(field, toEdit);
    click(waitFor(keys::joinContinue()));
    ASSERT_TRUE(waitFor(keys::connectLoginStep(), 10000));
    EXPECT_TRUE(waitFor(keys::loginInvitePreview()));
    // An invitation opens the step for a new account; Bruno has one.
    auto* submit = qobject_cast<QAbstractButton*>(waitFor(keys::loginSubmit()));
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->text(), QStringLiteral("Crear cuenta"));
    click(waitFor(keys::loginModeSwitch()));
    EXPECT_EQ(submit->text(), QStringLiteral("Entrar"));
    signIn(QStringLiteral("bruno@verdanel.test"), TestServer::kPassword, &other);
    EXPECT_EQ(other.controller->user()->id, bruno);
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TaskList> list = other.controller->listById(shopping);
        return list && list->role == QStringLiteral("editor");
    }, 10000));
    EXPECT_EQ(server.sharedWith(shopping).value(bruno), QStringLiteral("editor"));
    ASSERT_TRUE(waitUntil([&] { return !taskTitled(*other.controller, shopping, QStringLiteral("Tomates y albahaca")).isEmpty(); }));

    // As an editor: a new task and a completion, which reach Ana.
    openFromSidebar(keys::navListRow(shopping));
    QLineEdit* composer = lineEditOf(waitFor(keys::composerField()));
    ASSERT_TRUE(composer);
    click(composer);
    typeText(composer, QStringLiteral("Pan de centeno 🥖 & <b>semillas</b>"));
    QTest::keyClick(composer, Qt::Key_Return);
    flushEvents();
    const QString tomatoes = taskTitled(*other.controller, shopping, QStringLiteral("Tomates y albahaca"));
    auto* tile = qobject_cast<TaskTile*>(waitFor(keys::taskRow(tomatoes)));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(clickRegion(tile, keys::taskCheck()));
    QString bread;
    ASSERT_TRUE(waitUntil([&] {
        bread = taskTitled(*app.controller, shopping, QStringLiteral("Pan de centeno 🥖 & <b>semillas</b>"));
        const std::optional<Task> done = app.controller->task(tomatoes);
        return !bread.isEmpty() && done && done->isCompleted();
    }, 15000));
    EXPECT_FALSE(server.row(server.anaId(), QStringLiteral("tasks"), bread).isEmpty());

    // Ana: an invitation only to look at her work list; Bruno opens it from the desktop.
    other.view->hide();
    app.view->show();
    const QString toView = invite(work, QStringLiteral("Preparar la reunión del lunes"), QStringLiteral("viewer"));
    ASSERT_TRUE(PendingInvite::parse(toView)) << toView.toStdString();
    app.view->hide();
    other.view->show();
    awaitTask(other.controller->handleLink(joinLinkOf(toView)));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TaskList> list = other.controller->listById(work);
        return list && list->role == QStringLiteral("viewer");
    }, 10000));
    EXPECT_EQ(server.sharedWith(work).value(bruno), QStringLiteral("viewer"));

    // As a viewer: no composer, no check, no star; pressing them writes nothing.
    ASSERT_TRUE(other.store->pendingCount() == 0 || waitUntil([&] { return other.store->pendingCount() == 0; }, 10000));
    server.clearRequests();
    const int applied = server.appliedMutations();
    openFromSidebar(keys::navListRow(work));
    const QString meeting = taskTitled(*other.controller, work, QStringLiteral("Preparar la reunión del lunes"));
    ASSERT_FALSE(meeting.isEmpty());
    tile = qobject_cast<TaskTile*>(waitFor(keys::taskRow(meeting)));
    ASSERT_TRUE(tile);
    EXPECT_FALSE(findVisibleByKey(keys::composerField()));
    EXPECT_FALSE(tile->model().checkEnabled);
    EXPECT_FALSE(tile->model().starEnabled);
    clickRegion(tile, keys::taskCheck());
    clickRegion(tile, keys::taskStar());
    EXPECT_FALSE(other.controller->task(meeting)->isCompleted());
    processFor(600);  // longer than the wait before a push
    EXPECT_EQ(other.store->pendingCount(), 0);
    for (const ServerRequest& r : server.requests(QStringLiteral("/sync/push")))
        EXPECT_TRUE(r.json().toObject().value(QStringLiteral("mutations")).toArray().isEmpty()) << r.body.toStdString();
    EXPECT_EQ(server.appliedMutations(), applied);
    EXPECT_FALSE(server.row(server.anaId(), QStringLiteral("tasks"), meeting).value(QStringLiteral("completed_at")).isString());
}
