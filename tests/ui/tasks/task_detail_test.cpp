// The task detail page driven by its keys, over a signed-in controller whose mutations stay in
// the outbox; files come through the real Files over fake dialogs, photos through a fake, and
// uploads go to the test server.
#include "state/task_ops_fixture.h"

#include "services/files.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/tasks/task_detail.h"
#include "ui/tasks/task_detail_widgets.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Puts a real TaskDetailPage into a bare window, clicks and types in widgets found by key, and
// then reads the effect in the outbox, on the test server or on screen. A test seeds the store,
// calls show(), acts, and flushes events so that queued refreshes have run before it checks.
// Seeding leaves the outbox empty, so what ops() returns came from the page or from a direct
// controller call. The callbacks handed to a pane just count closings and record opened ids, so
// the page stays alive after it asks to close and can be used further.
class TaskDetailTest : public TaskOpsTest {
protected:
    void SetUp() override {
        // Comes first because the controller and the temporary folder used below belong to the
        // base fixture.
        TaskOpsTest::SetUp();
        window = std::make_unique<QWidget>();
        // The page's constructor takes no controller, so the scope has to be on the window before
        // a page is built under it.
        new AppScope(ctl, window.get());
        layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->resize(480, 900);
        window->show();
        // Qt gives keyboard focus to widgets of the active window. Saving on leaving a field
        // depends on focus events, so the window is made active explicitly.
        QApplication::setActiveWindow(window.get());
        QDir().mkpath(dir.path(QStringLiteral("privado")));
        files = std::make_unique<Files>(dialogs, launcher, dir.path(QStringLiteral("privado")));
        // The services are shared by all pages and outlive this fixture, while the pointer and the
        // lambda below refer to its members; TearDown therefore clears them.
        taskDetailServices().files = files.get();
        // Takes no photo: it keeps the page's callback, and the test decides when a photo arrives
        // by calling photoDone.
        taskDetailServices().takePhoto = [this](QWidget*, std::function<void(std::optional<CapturedPhoto>)> done) {
            photoDone = std::move(done);
        };
        flushEvents();
    }
    void TearDown() override {
        dismissMenus();
        // Destroys the page too, and a page saves pending text as it goes. This has to happen
        // while the controller and the services are still there.
        window.reset();
        taskDetailServices() = {};
        flushEvents();
    }

    // A pane gets callbacks for closing and for opening another task; a full page gets none and
    // has to leave by popping its route. An earlier page is not removed here, so tests delete it
    // first, or key() could find the same key in the old one.
    TaskDetailPage* show(const QString& id, bool pane = true) {
        page = new TaskDetailPage(id, pane, pane ? std::function<void()>([this] { ++closed; }) : nullptr,
                                  pane ? std::function<void(const QString&)>([this](const QString& t) { opened << t; })
                                       : nullptr,
                                  window.get());
        layout->addWidget(page);
        flushEvents();
        return page;
    }

    template <class T = QWidget>
    T* key(const QString& k) {
        return findByKey<T>(window.get(), k);
    }
    bool shown(const QString& k) {
        QWidget* w = key(k);
        // isVisibleTo asks whether anything between the widget and the window hides it, so the
        // answer does not depend on the window being on screen. A key that is not found counts as
        // not shown.
        return w && w->isVisibleTo(window.get());
    }
    QWidget* topDialog() {
        // Dialogs are looked up through the overlay's top route, so a test searches the dialog in
        // front and not the page behind it.
        Route* top = OverlayHost::of(window.get())->top();
        return top ? top->content() : nullptr;
    }
    // The task upserts in the outbox, their fields in order.
    QList<QJsonObject> taskUpserts(const QString& id) {
        // An upsert carries just the fields that changed. Comparing the whole object, as many
        // tests do, therefore also proves that nothing else was written.
        QList<QJsonObject> out;
        for (const PendingOp& op : ops())
            if (op.entity == "task" && op.id == id && op.op == "upsert") out << op.fields;
        return out;
    }
    // Written straight to the store, so it leaves no operation in the outbox. The name is what the
    // chooser shows for a member.
    void seedUser(const QString& id, const QString& name) {
        store->database().exec(
            QStringLiteral("INSERT OR REPLACE INTO users (id, display_name) VALUES ('%1', '%2')").arg(id, name).toUtf8());
    }
    void seedMember(const QString& list, const QString& user, const QString& role) {
        store->database().exec(QStringLiteral("INSERT OR REPLACE INTO members (list_id, user_id, role) VALUES ('%1', '%2', '%3')")
                                   .arg(list, user, role)
                                   .toUtf8());
    }
    void routeUploads(const QString& taskId) {
        // The answer echoes the name, size and type that were sent, but the id is fixed, so tests
        // can wait for the row of "att1". The list is fixed as well: tasks that use this route
        // have to be in "L".
        server.route("POST", "/tasks/" + taskId + "/attachments", [taskId](const ServerRequest& r, const QString& user) {
            return ServerResponse::json(200, QJsonObject{{"id", "att1"}, {"task_id", taskId}, {"list_id", "L"},
                                                         {"user_id", user}, {"name", r.queryValue("name").value_or("?")},
                                                         {"size", r.body.size()},
                                                         {"mime", QString::fromLatin1(r.header("content-type"))},
                                                         {"created_at", "2025-03-10T09:00:00.000Z"}});
        });
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    TaskDetailPage* page = nullptr;
    int closed = 0;
    QStringList opened;
    FakeFileDialogs dialogs;
    FakeFileLauncher launcher;
    // Declared after the two fakes it is built over, so it is destroyed before them.
    std::unique_ptr<Files> files;
    // Empty until the page asks for a photo, which lets a test check that it did.
    std::function<void(std::optional<CapturedPhoto>)> photoDone;
};

}  // namespace

TEST_F(TaskDetailTest, AViewerSeesEveryRowAndChangesOnlyReminders) {
    seedList("ro");
    seedTask("P", "ro", {{"title", "Huerto"}});
    // T is a step of P and also the parent of S, so one page covers both the parent link and the
    // step section.
    seedTask("T", "ro", {{"parent_id", "P"}, {"start_date", today()}, {"assignee_id", ana()}});
    seedTask("S", "ro", {{"parent_id", "T"}});
    seed("reminder", "R", {{"task_id", "T"}, {"remind_at", "2030-01-01T08:00:00.000Z"}});
    seed("my_day", "T", {{"day", today()}});
    // The seeded list belongs to Ana as a full member; this lowers her role before the page is
    // built.
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'ro'");
    show("T");

    EXPECT_FALSE(key(keys::detailCheck())->isEnabled());
    EXPECT_FALSE(key(keys::detailStar())->isEnabled());
    EXPECT_FALSE(key(keys::detailTitle())->isEnabled());
    auto* notes = key<QTextEdit>(keys::detailNotes());
    EXPECT_FALSE(notes->isEnabled());
    EXPECT_EQ(notes->placeholderText(), "Sin notas");
    EXPECT_FALSE(shown(keys::detailMore()));
    EXPECT_FALSE(shown(keys::detailAdd()));
    EXPECT_FALSE(shown(keys::detailNewStep()));
    // The <qt> wrapper makes Qt treat the tip as rich text. The name inside is the list's, since a
    // viewer has nowhere to move the task to.
    EXPECT_EQ(key(keys::detailCrumb())->toolTip(), "<qt>ro</qt>");
    for (const QString& row : {QStringLiteral("mi-dia"), QStringLiteral("inicio"), QStringLiteral("asignada")}) {
        SCOPED_TRACE(row.toStdString());
        EXPECT_TRUE(shown(keys::detailRow(row)));
        EXPECT_FALSE(shown(keys::detailRowRemove(row)));
    }
    // A step's page shows its parent link, which still opens; the reminder can be removed.
    ASSERT_TRUE(shown(keys::detailParent()));
    click(key(keys::detailParent()));
    EXPECT_EQ(opened, QStringList{"P"});
    ASSERT_TRUE(shown(keys::detailRowRemove(u"recordatorio-R")));
    click(key(keys::detailRowRemove(u"recordatorio-R")));
    // Also shows that following the parent link wrote nothing, as the reminder's deletion is the
    // single operation.
    const PendingOp op = onlyOp();
    EXPECT_EQ(op.entity, "reminder");
    EXPECT_EQ(op.op, "delete");
    EXPECT_FALSE(shown(keys::detailRow(u"recordatorio-R")));
    // Nothing typed, nothing saved when the page goes away.
    delete page;
    flushEvents();
    // Still the one deletion from before: destroying the page added no title or notes.
    EXPECT_EQ(ops().size(), 1);
}

TEST_F(TaskDetailTest, TitleKeepsItsLineBreakAndAnEmptyTitleComesBack) {
    seedList("L");
    seedTask("T", "L", {{"title", "Regar"}});
    show("T");
    auto* title = key<QTextEdit>(keys::detailTitle());
    auto* notes = key<QTextEdit>(keys::detailNotes());

    // Emptied and left: nothing saved, the stored title returns.
    title->setFocus();
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    EXPECT_EQ(title->toPlainText(), "");
    // Moving the focus to the notes is what makes the title field try to save.
    notes->setFocus();
    flushEvents();
    EXPECT_TRUE(taskUpserts("T").isEmpty());
    EXPECT_EQ(title->toPlainText(), "Regar");

    // Enter breaks the line; only the ends are trimmed.
    title->setFocus();
    // Puts the caret after the text restored above, so that Enter breaks after "Regar".
    title->moveCursor(QTextCursor::End);
    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClicks(title, "las tomateras  ");
    // While the field has the focus its blanks are left alone; trimming happens on the way to the
    // store.
    EXPECT_EQ(title->toPlainText(), "Regar\nlas tomateras  ");
    notes->setFocus();
    flushEvents();
    ASSERT_EQ(taskUpserts("T").size(), 1);
    // The two blanks at the end are gone, the break in the middle stays. This being the first
    // upsert confirms that the emptied title left no trace.
    EXPECT_EQ(taskUpserts("T")[0], (QJsonObject{{"title", "Regar\nlas tomateras"}}));
}

TEST_F(TaskDetailTest, NotesAreSavedWhenThePaneClosesWithinTwoSeconds) {
    seedList("L");
    seedTask("T", "L");
    show("T");
    typeText(key(keys::detailNotes()), "Con agua de lluvia");
    EXPECT_TRUE(taskUpserts("T").isEmpty()) << "the timer has not run yet";
    // Closing has to save the pending notes at once, without waiting for the timer. The pane's
    // callback just counts, so the page is still there for the second half.
    click(key(keys::detailClose()));
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(taskUpserts("T").size(), 1);
    EXPECT_EQ(taskUpserts("T")[0], (QJsonObject{{"notes", "Con agua de lluvia"}}));

    // Typed and the page simply goes away (another task, the window closing).
    typeText(key(keys::detailNotes()), ".");
    // No field is left and no button pressed here: the page's own destruction has to save the full
    // stop just typed.
    delete page;
    flushEvents();
    ASSERT_EQ(taskUpserts("T").size(), 2);
    EXPECT_EQ(taskUpserts("T")[1], (QJsonObject{{"notes", "Con agua de lluvia."}}));
}

TEST_F(TaskDetailTest, NotesAreSavedTwoSecondsAfterTheLastChangeAndARefreshSparesTheFocusedField) {
    seedList("L");
    seedTask("T", "L");
    show("T");
    auto* notes = key<QTextEdit>(keys::detailNotes());
    // Leaves the notes focused and the save timer running, which is the state the incoming change
    // has to respect.
    typeText(notes, "a");
    // A change arriving meanwhile (sync) does not overwrite what is being typed.
    seed("task", "T", {{"notes", "del servidor"}, {"title", "Otro título"}});
    flushEvents();
    EXPECT_EQ(notes->toPlainText(), "a");
    EXPECT_EQ(key<QTextEdit>(keys::detailTitle())->toPlainText(), "Otro título");
    // Waits up to four seconds for a two-second timer, to leave room on a slow machine.
    ASSERT_TRUE(waitUntil([&] { return !taskUpserts("T").isEmpty(); }, 4000));
    // The user's text wins over the notes that arrived meanwhile, and the new title is not sent
    // back.
    EXPECT_EQ(taskUpserts("T")[0], (QJsonObject{{"notes", "a"}}));
}

TEST_F(TaskDetailTest, DeletingClosesThePaneOrPopsThePage) {
    seedList("L");
    seedTask("T", "L");
    seedTask("U", "L");
    // Each round deletes its task, so the page round needs a second one.
    for (const bool pane : {true, false}) {
        SCOPED_TRACE(pane ? "pane" : "page");
        const QString id = pane ? "T" : "U";
        // Becomes null when the page is destroyed, so it can be tested after the route has been
        // popped.
        QPointer<TaskDetailPage> shownPage;
        if (pane) {
            shownPage = show(id);
        } else {
            // Pushed as a route with no callbacks, so the page can only leave by popping itself.
            openPage(window.get(), [&shownPage, id](QWidget* ctx) -> QWidget* {
                shownPage = new TaskDetailPage(id, false, {}, {}, ctx);
                return shownPage;
            });
            flushEvents();
        }
        ASSERT_TRUE(shownPage);
        // Searched from this page and not from the window: in the second round the pane of the
        // first is still there and has widgets with the same keys.
        click(findByKey(shownPage, keys::detailMore()));
        EXPECT_EQ(openMenuValues(), QStringList{"delete"});
        ASSERT_TRUE(pickMenuValue("delete"));
        ASSERT_TRUE(topDialog());
        // The confirm dialog: its filled button says "Eliminar".
        QAbstractButton* confirmButton = nullptr;
        for (auto* b : topDialog()->findChildren<QAbstractButton*>())
            if (b->text() == "Eliminar") confirmButton = b;
        ASSERT_TRUE(confirmButton);
        click(confirmButton);
        bool deleted = false;
        // The outbox still holds the deletion from the first round, so the id has to match as
        // well.
        for (const PendingOp& op : ops()) deleted |= op.entity == "task" && op.id == id && op.op == "delete";
        EXPECT_TRUE(deleted);
        if (pane) {
            EXPECT_EQ(closed, 1);
        } else {
            // Popping may take a moment, and the page may end up destroyed or just hidden; either
            // counts as gone.
            EXPECT_TRUE(waitUntil([&] { return !shownPage || !shownPage->isVisible(); }));
        }
    }
}

TEST_F(TaskDetailTest, AVanishedTaskShowsOnlyThatItIsGone) {
    seedList("L");
    seedTask("T", "L");
    show("T");
    EXPECT_FALSE(shown(keys::detailGone()));
    // Deleted through the controller and not from the page, as when the task goes away from
    // somewhere else while it is open.
    ctl->deleteTask("T");
    flushEvents();
    EXPECT_TRUE(shown(keys::detailGone()));
    EXPECT_FALSE(shown(keys::detailClose()));
    EXPECT_FALSE(shown(keys::detailTitle()));
    // Drops the deletion itself, so that the check at the end sees what destroying the page writes
    // and nothing else.
    clearOutbox();
    delete page;
    flushEvents();
    EXPECT_TRUE(ops().isEmpty()) << "nothing is saved for a task that is gone";
}

TEST_F(TaskDetailTest, StepsAreAddedOneAfterAnother) {
    seedList("L");
    seedTask("T", "L");
    show("T");
    auto* field = key<QLineEdit>(keys::detailNewStep());
    ASSERT_TRUE(field);
    // Blanks alone add no step, yet the focus stays so that typing can go on.
    typeText(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "Abono");
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(field->text(), "");
    // Looked up again so that it is the field now on the page, after the refresh that the new step
    // caused, that must have the focus.
    EXPECT_TRUE(key<QLineEdit>(keys::detailNewStep())->hasFocus());
    ASSERT_EQ(ctl->subtasks("T").size(), 1);
    // The id is made by the controller when the step is added, so it has to be read back to find
    // the row.
    EXPECT_TRUE(shown(keys::detailStep(ctl->subtasks("T")[0].id)));
}

TEST_F(TaskDetailTest, LabelsAreAddedAndRemovedThroughTheDialogAndTheChips) {
    seedList("L");
    // Suggestions come from labels in use on other tasks, so this one supplies "jardin". "casa" is
    // already on T and must not be suggested.
    seedTask("other", "L", {{"labels", array({"jardin", "casa"})}});
    seedTask("T", "L", {{"title", "Barrer #casa"}, {"labels", array({"casa"})}});
    show("T");
    ASSERT_TRUE(shown(keys::detailLabel(u"casa")));
    // Once a task has labels, their own row carries the button that adds more, so the general
    // sentence stops mentioning them.
    EXPECT_FALSE(shown(keys::detailAdd()) && key(keys::detailAdd())->property("frase").toString().contains("etiqueta"));

    // The dialog suggests what the task lacks; a typed "#Huerto " becomes "huerto".
    click(key(keys::detailLabelAdd()));
    ASSERT_TRUE(topDialog());
    EXPECT_TRUE(findByKey(topDialog(), keys::askLabelSuggestion(u"jardin")));
    EXPECT_FALSE(findByKey(topDialog(), keys::askLabelSuggestion(u"casa")));
    typeText(findByKey(topDialog(), keys::askLabelField()), "#Huerto ");
    QTest::keyClick(findByKey(topDialog(), keys::askLabelField()), Qt::Key_Return);
    flushEvents();
    ASSERT_EQ(taskUpserts("T").size(), 1);
    // A new label goes to the end and the order of the others is kept.
    EXPECT_EQ(taskUpserts("T")[0].value("labels"), QJsonValue(array({"casa", "huerto"})));

    // A suggestion chip adds exactly that label; only "#" adds nothing.
    click(key(keys::detailLabelAdd()));
    click(findByKey(topDialog(), keys::askLabelSuggestion(u"jardin")));
    ASSERT_EQ(taskUpserts("T").size(), 2);
    EXPECT_EQ(taskUpserts("T")[1].value("labels"), QJsonValue(array({"casa", "huerto", "jardin"})));
    click(key(keys::detailLabelAdd()));
    typeText(findByKey(topDialog(), keys::askLabelField()), "#");
    QTest::keyClick(findByKey(topDialog(), keys::askLabelField()), Qt::Key_Return);
    flushEvents();
    // A lone "#" leaves nothing once the sign is stripped, so no third upsert appears.
    EXPECT_EQ(taskUpserts("T").size(), 2);

    // Removing casa takes the hashtag out of the title too.
    click(key(keys::detailLabelRemove(u"casa")));
    // The label and the title change in a single upsert. If the hashtag stayed in "Barrer #casa",
    // the title would contradict the labels.
    ASSERT_EQ(taskUpserts("T").size(), 3);
    EXPECT_EQ(taskUpserts("T")[2].value("labels"), QJsonValue(array({"huerto", "jardin"})));
    EXPECT_EQ(taskUpserts("T")[2].value("title"), "Barrer");
}

TEST_F(TaskDetailTest, AssignmentChooserAndTheInvitationOffer) {
    seedList("L");
    seedTask("T", "L");
    seedUser("eva", "Eva");
    seedUser("fran", "Fran");
    seedMember("L", "eva", "editor");
    seedMember("L", "fran", "editor");
    // Changes the seeded task before the page is shown, so the assignment row exists and can be
    // tapped.
    seed("task", "T", {{"assignee_id", "eva"}});
    show("T");
    ASSERT_TRUE(shown(keys::detailRow(u"asignada")));

    click(key(keys::detailRow(u"asignada")));
    QWidget* chooser = topDialog();
    ASSERT_TRUE(chooser);
    for (const QString& id : {ana(), QStringLiteral("eva"), QStringLiteral("fran")})
        EXPECT_TRUE(findByKey(chooser, keys::assignTo(id))) << id.toStdString();
    // Ana owns the list, so the chooser also lets her invite. An editor would see the members
    // without this entry.
    EXPECT_TRUE(findByKey(chooser, keys::assignInvite()));
    bool marked = false;
    // Ana's own entry is told apart by the ending " (yo)", looked for in each label inside it.
    for (auto* l : findByKey(chooser, keys::assignTo(ana()))->findChildren<QLabel*>()) marked |= l->text().endsWith(" (yo)");
    EXPECT_TRUE(marked);
    click(findByKey(chooser, keys::assignTo(u"fran")));
    ASSERT_EQ(taskUpserts("T").size(), 1);
    EXPECT_EQ(taskUpserts("T")[0], (QJsonObject{{"assignee_id", "fran"}}));

    // An owner alone in a list is offered the invitation, which asks for a role first.
    seedList("solo");
    seedTask("S", "solo");
    // Two pages in the window would share their keys, and key() might return the old one.
    delete page;
    show("S");
    click(key(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue("assign"));
    ASSERT_TRUE(topDialog());
    // Found by its text, because the offer dialog's buttons are not looked up by key here.
    QAbstractButton* invite = nullptr;
    for (auto* b : topDialog()->findChildren<QAbstractButton*>())
        if (b->text() == "Invitar") invite = b;
    ASSERT_TRUE(invite);
    click(invite);
    ASSERT_TRUE(topDialog());
    EXPECT_TRUE(findByKey(topDialog(), keys::inviteRole(u"editor")));
    EXPECT_TRUE(findByKey(topDialog(), keys::inviteRole(u"viewer")));
}

TEST_F(TaskDetailTest, AFileOverTheMaximumIsRefusedFromItsSize) {
    seedList("L");
    seedTask("T", "L");
    // The route would accept the upload, so the absence of a request below shows that the page
    // refused the file by itself.
    routeUploads("T");
    const QString path = dir.path(QStringLiteral("grande.bin"));
    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 30 * 1024 * 1024 is 31457280 bytes, above the limit of 25 MB, which is 26214400.
    ASSERT_TRUE(big.resize(30LL * 1024 * 1024));  // sparse: nothing to read
    big.close();
    // What the fake file dialog returns when the page asks for a file.
    dialogs.answer = std::optional<QString>(path);
    show("T");
    click(key(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue("file"));
    ASSERT_TRUE(waitUntil([&] { return !snackbarText(keys::snackbar()).isEmpty(); }));
    EXPECT_EQ(snackbarText(keys::snackbar()), "El archivo supera el máximo de 25 MB.");
    EXPECT_TRUE(server.requests("/tasks/T/attachments").isEmpty());
    // A refused file has to end the job, or the file and photo offers would stay hidden.
    EXPECT_FALSE(page->attaching().has_value());
}

TEST_F(TaskDetailTest, AFileReachesTheServerUnderItsOwnName) {
    seedList("L");
    seedTask("T", "L");
    routeUploads("T");
    // "&", "=", "#", "?" and the blank all have a meaning in a URL. Unless the name is
    // percent-encoded in the query, the server would receive it cut short or split into several
    // parameters.
    const QString name = QStringLiteral("a&b=c #?.pdf");
    const QString path = dir.path(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();
    dialogs.answer = std::optional<QString>(path);
    show("T");
    click(key(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue("file"));
    // The row appears once the server's answer has been stored, so waiting for it covers the whole
    // upload.
    ASSERT_TRUE(waitUntil([&] { return shown(keys::attachmentRow(u"att1")); }));
    const auto sent = server.requests("/tasks/T/attachments");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].queryValue("name"), name);
    EXPECT_EQ(sent[0].header("content-type"), "application/pdf");
    EXPECT_FALSE(page->attaching().has_value());
    // The offers come back at the end of the sentence, as the job is over.
    EXPECT_TRUE(page->model().addSentence.endsWith("archivo o foto"));

    // Opening goes through the private folder and the desktop's opener.
    server.route("GET", "/attachments/att1", [](const ServerRequest&, const QString&) {
        ServerResponse r;
        r.body = "%PDF-1.4";
        r.contentType = "application/pdf";
        return r;
    });
    click(key(keys::attachmentRow(u"att1")));
    ASSERT_TRUE(waitUntil([&] { return !launcher.opened.isEmpty(); }));
    EXPECT_TRUE(launcher.opened[0].startsWith(files->privateFolder()));
    // Opening a file is a file job too: it occupies the page until the opener has been called,
    // then frees it.
    EXPECT_TRUE(waitUntil([&] { return !page->attaching().has_value(); }));
}

TEST_F(TaskDetailTest, APhotoShowsItsUploadWhileItRuns) {
    seedList("L");
    seedTask("T", "L");
    // Keeps the upload waiting at the server, so the state in between lasts long enough to be
    // checked.
    server.addFault({ServerFault::Kind::Hold, "POST", "/tasks/T/attachments"});
    routeUploads("T");
    show("T");
    click(key(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue("photo"));
    // Shows that the menu entry reached the photo service; calling an empty function in the next
    // step would throw.
    ASSERT_TRUE(photoDone);
    photoDone(CapturedPhoto{QByteArray("jpeg"), QStringLiteral("Foto 2025-03-05 09.07.03.jpg")});
    flushEvents();
    ASSERT_TRUE(shown(keys::attachmentUploading()));
    EXPECT_EQ(page->model().uploadingText, "Subiendo la foto…");
    EXPECT_FALSE(page->model().addSentence.contains("archivo"));
    // The request has to have arrived before it is released, as the row for the upload appears
    // earlier than the request does.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return shown(keys::attachmentRow(u"att1")); }));
    // The finished attachment replaces the progress row; both must not show at once.
    EXPECT_FALSE(shown(keys::attachmentUploading()));
    EXPECT_EQ(server.requests("/tasks/T/attachments")[0].queryValue("name"), "Foto 2025-03-05 09.07.03.jpg");
}

TEST_F(TaskDetailTest, TheCrumbMovesAStepToAnotherListAsATopLevelTask) {
    seedList("L");
    seedList("M");
    seedTask("P", "L");
    seedTask("S", "L", {{"parent_id", "P"}});
    show("S");
    // For someone who can edit, the crumb says what a click does, not the name of the list.
    EXPECT_EQ(key(keys::detailCrumb())->toolTip(), "<qt>Mover a otra lista</qt>");
    click(key(keys::detailCrumb()));
    ASSERT_TRUE(topDialog());
    ASSERT_TRUE(findByKey(topDialog(), keys::moveTarget(u"M")));
    click(findByKey(topDialog(), keys::moveTarget(u"M")));
    ASSERT_EQ(taskUpserts("S").size(), 1);
    EXPECT_EQ(taskUpserts("S")[0].value("list_id"), "M");
    // Asks for an explicit null. A missing field would read as undefined, for which isNull() is
    // false, so an upsert that forgot to clear the parent would fail here.
    EXPECT_TRUE(taskUpserts("S")[0].value("parent_id").isNull());
    EXPECT_FALSE(shown(keys::detailParent())) << "the page follows the task";
}

// Showing a task writes nothing: a title that came with blanks at its ends (another device, an
// import, a shared list where Ana only reads) stays as stored when the field is entered and left
// and the pane moves to another task; an edit still saves the title trimmed.
TEST_F(TaskDetailTest, ATitleWithBlanksAtItsEndsIsSavedOnlyWhenEdited) {
    seedList("L");
    seedList("ro");
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'ro'");
    // Covers blanks before and after, a hashtag, a tab, a line break, markup and an emoji. T4 ends
    // in a no-break space, which toPlainText() returns as a plain one, so comparing the field's
    // text with the stored title would see an edit where there was none. T5 is in the list Ana can
    // just read.
    const struct {
        const char* id;
        const char* list;
        QString title;
    } rows[] = {
        {"T1", "L", QStringLiteral("Regar ")},
        {"T2", "L", QStringLiteral("  Podar #huerto")},
        {"T3", "L", QStringLiteral("\tAbonar & <b>rosales</b> 🌱\n")},
        {"T4", "L", QStringLiteral("Segar\u00A0")},
        {"T5", "ro", QStringLiteral(" Regar el ñandú ")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        seedTask(row.id, row.list, {{"title", row.title}});
        show(row.id);
        auto* title = key<QTextEdit>(keys::detailTitle());
        // Enters the title and leaves it for the notes without typing, which runs the same save
        // path as a real edit. Deleting the page afterwards runs the other one.
        title->setFocus();
        key(keys::detailNotes())->setFocus();
        flushEvents();
        delete page;  // the pane shows another task
        flushEvents();
        EXPECT_TRUE(taskUpserts(row.id).isEmpty());
        // Compared with the stored title character by character, so a silent trim would show even
        // without an upsert.
        EXPECT_EQ(ctl->task(row.id)->title, row.title);
    }

    // T2 has blanks in front from the start; the text added below brings one at the end. A real
    // edit trims both, while the hashtag inside stays.
    show("T2");
    auto* title = key<QTextEdit>(keys::detailTitle());
    title->setFocus();
    title->moveCursor(QTextCursor::End);
    QTest::keyClicks(title, " hoy ");
    key(keys::detailNotes())->setFocus();
    flushEvents();
    ASSERT_EQ(taskUpserts("T2").size(), 1);
    EXPECT_EQ(taskUpserts("T2")[0].value("title"), "Podar #huerto hoy");
}

// A step whose title holds a megabyte (one word) shows its start, cut, in its parent's page, and
// its own page shows the title cut in a field that cannot be edited and writes nothing.
TEST_F(TaskDetailTest, AMegabyteTitleShowsItsStartAndIsNeverRewritten) {
    QString huge = QStringLiteral("https://ejemplo.es/?q=ñandú&<b>");
    while (huge.size() < (1 << 20)) huge += QStringLiteral("🌱%C3%B1-_|x#casa");
    seedList("L");
    seedTask("P", "L", {{"title", "Huerto"}});
    seedTask("S", "L", {{"parent_id", "P"}, {"title", huge}});
    show("P");
    auto* step = key(keys::detailStep(u"S"));
    ASSERT_TRUE(step);
    bool found = false;
    // The label is recognised by how its text begins, since a cut title no longer equals the
    // stored one.
    for (QLabel* l : step->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("https://ejemplo.es/"))) {
            found = true;
            // The label has to hold a short text of its own, around two thousand units with the
            // ellipsis, and not the whole title clipped by the layout.
            EXPECT_LT(l->text().size(), 2100);
            EXPECT_TRUE(l->text().endsWith(QChar(0x2026)));
        }
    EXPECT_TRUE(found);
    delete page;
    flushEvents();

    show("S");
    auto* title = key<QTextEdit>(keys::detailTitle());
    // The field holds a cut copy. If it could be edited, saving it would replace the full title
    // with the short one.
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_LT(title->toPlainText().size(), 2100);
    EXPECT_TRUE(title->toPlainText().endsWith(QChar(0x2026)));
    // Goes through both ways of saving, leaving the field and destroying the page, and neither may
    // write the cut text.
    title->setFocus();
    key(keys::detailNotes())->setFocus();
    flushEvents();
    delete page;
    flushEvents();
    EXPECT_TRUE(taskUpserts("S").isEmpty());
    // The full title is still in the store after both pages have shown it.
    EXPECT_EQ(ctl->task("S")->title, huge);
}
