// Export and import: the texts of the confirmation and of the export's file, and the flows over
// fake file dialogs, the test server and the To Do fake, down to what reaches the outbox.
#include "ui/signed_in_page_test.h"

#include "data/wire/api_exception.h"
#include "platform/file_dialogs.h"
#include "records/pause.h"
#include "services/files.h"
#include "support/demo_account.h"
#include "support/todo_fake_server.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/overlay_host.h"
#include "ui/settings/data_transfer.h"
#include "ui/settings/settings_screen.h"

#include <QSignalSpy>
#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Follows the list of lists in the confirmation, and the two line breaks at its start separate it
// from the last bullet. Expected messages append it so that the cases spell out just the part that
// varies.
const QString kNote =
    u"\n\nSi ya tienes una lista con el mismo nombre, se añadirán a ella. El emoji del principio del nombre pasa a ser el de la lista."_s;

// The subtasks are titled sub0, sub1 and so on. They count as tasks in the confirmation, so
// task("Pan", 2) adds 3 to the total.
ImportedTask task(const QString& title, int subtasks = 0) {
    ImportedTask t;
    t.title = title;
    for (int i = 0; i < subtasks; ++i) t.subtasks.append(ImportedTask{u"sub"_s + QString::number(i)});
    return t;
}

ImportedList list(const QString& name, QList<ImportedTask> tasks, bool isDefault = false) {
    return ImportedList{name, std::move(tasks), isDefault};
}

// A poll's wait while `hold` is set, looking again every 10 ms; the importer's stop ends it at once.
// `waiting` counts the waits under way. (Its own coroutine, so nothing of the fixture's lambda is
// read after a suspension.)
QCoro::Task<> heldPoll(const bool* hold, int* waiting, WaitStop stop) {
    // The count rises when the wait starts and falls when it ends for either reason, release or
    // stop. Tests use it to know that a poll is really waiting before they cancel. Both pointers
    // refer to fixture members, which must outlive the wait.
    ++*waiting;
    while (*hold && !stop.isStopped()) co_await pauseFor(std::chrono::milliseconds(10), stop);
    --*waiting;
}

// Joins the visible labels so that a test can search a dialog for a sentence without knowing which
// label holds it. A null widget gives an empty string, and hidden labels are left out.
QString textsOf(QWidget* w) {
    QStringList out;
    if (!w) return {};
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible()) out << l->text();
    return out.join(u" | ");
}

}  // namespace

// ---- texts

TEST(DataTransferTexts, ConfirmationMessage) {
    // Each case pairs the parsed lists with the full text expected. In the second one Pan with two
    // subtasks makes 3 and Vacía adds 0, so the text says 3 tasks but 2 lists.
    const struct {
        QList<ImportedList> lists;
        QString want;
    } cases[] = {
        // "tareas" stays plural; one list is "lista".
        {{list(u"Compra"_s, {task(u"Pan"_s)})}, u"Se crearán 1 tareas en 1 lista:\n• Compra (1)"_s + kNote},
        // Subtasks count; a list without tasks is listed and counted in L.
        {{list(u"🛒 Compra"_s, {task(u"Pan"_s, 2)}), list(u"Vacía"_s, {})},
         u"Se crearán 3 tareas en 2 listas:\n• 🛒 Compra (3)\n• Vacía (0)"_s + kNote},
        // The default list goes to the inbox; names are kept as they are.
        {{list(u"Tareas"_s, {task(u"a"_s), task(u"b"_s)}, true), list(u"<b>Casa & más</b>"_s, {task(u"c"_s)})},
         u"Se crearán 3 tareas en 2 listas:\n• Bandeja (de «Tareas») (2)\n• <b>Casa & más</b> (1)"_s + kNote},
    };
    // The message is compared as a plain string, so markup in a list's name has to come through
    // unchanged, neither escaped nor removed.
    for (const auto& c : cases) EXPECT_EQ(importMessage(c.lists), c.want) << c.want.toStdString();
    EXPECT_EQ(importTotal({list(u"Vacía"_s, {}), list(u"Otra"_s, {})}), 0);
}

TEST(DataTransferTexts, ExportNameAndLenientDecoding) {
    // The local date, also late in the evening when UTC is already on the next day.
    const QDateTime lateLocal(QDate(2026, 3, 5), QTime(23, 30));
    EXPECT_EQ(exportFileName(lateLocal, true), u"verdanel-2026-03-05.csv"_s);
    EXPECT_EQ(exportFileName(lateLocal, false), u"verdanel-2026-03-05.json"_s);

    // 0xff and 0xfe cannot occur in UTF-8. The text around them must survive, with at least one
    // replacement character where they stood, instead of the whole file being refused.
    const QString text = decodeImportText(QByteArray("T\xc3\xadtulo\nPan \xff\xfe integral\n"));
    EXPECT_TRUE(text.startsWith(u"Título\nPan "_s));
    EXPECT_TRUE(text.contains(QChar(0xFFFD)));
    EXPECT_TRUE(text.endsWith(u" integral\n"_s));
}

// ---- the flows

namespace {

// Runs the export and import flows on a signed-in window with a fake clock, fake file dialogs and
// a fake To Do service. The flows reach these through the global dataTransferServices, filled in
// SetUp and emptied in the destructor.
class DataTransferTest : public SignedInPageTest {
protected:
    DataTransferTest() {
        // The clock is set before signing in, so the server and the app agree on 5 March 2026 from
        // the first request on.
        clock.setLocal(QDate(2026, 3, 5), QTime(10, 0));
        server.setClock(clock);
    }
    void SetUp() override {
        // The sign-in is here and not in the constructor, so a derived fixture can put data on the
        // server in its own constructor before the first sync.
        signIn(&clock);
        openWindow(QSize(1000, 800));
        files = std::make_unique<Files>(dialogs, launcher, dir.path(u"tmp"_s));
        dataTransferServices().files = files.get();
        ASSERT_TRUE(todo.listen());
        // Both addresses point to the fake, so sign-in and Graph calls stay on this machine, and
        // openUrl records the page instead of starting a browser.
        MsTodoSettings s;
        s.identityHost = todo.url();
        s.graphRoot = todo.graphRoot();
        s.clock = &clock;
        s.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        // Polls wait while they are held; each wait moves the clock on.
        s.sleep = [this](std::chrono::milliseconds d, WaitStop stop) {
            // The importer sees the full interval pass at once: a wait of one second costs the
            // test no real second. heldPoll then decides whether the wait also lasts in real time.
            clock.advanceMs(d.count());
            return heldPoll(&holdPolls, &pollsWaiting, stop);
        };
        dataTransferServices().todo = s;
        // The code is valid for 900 seconds and polled every second of the fake clock, so it does
        // not expire unless a test shortens expires_in.
        todo.deviceAnswer = QJsonObject{{"device_code", TodoFakeServer::kDeviceCode},
                                        {"user_code", TodoFakeServer::kUserCode},
                                        {"verification_uri", "https://microsoft.com/devicelogin"},
                                        {"interval", 1},
                                        {"expires_in", 900}};
    }
    ~DataTransferTest() override {
        // The services hold pointers to `files` and `clock` and a lambda over the fixture, so they
        // are emptied before the members are destroyed.
        dataTransferServices() = {};
        server.dropRoutes();
        closeWindow();
    }

    void allowTodo() {
        // Changing the server's information is not enough: the controller keeps its own copy, and
        // the flows look at that one until it is refreshed.
        server.serverInfo().insert("microsoft_todo_client_id", "cliente-de-prueba");
        ASSERT_FALSE(awaitTask(controller->refreshServerInfo()).error);
        ASSERT_TRUE(controller->serverInfo() && controller->serverInfo()->microsoftTodoClientId);
    }
    OverlayHost* overlays() { return OverlayHost::of(window.get()); }
    // The content of the topmost overlay, or null when none is open. The widget may go away as
    // soon as events run, so callers ask again instead of keeping it.
    QWidget* top() { return overlays()->top() ? overlays()->top()->content() : nullptr; }
    bool awaitDialog(const QString& text) {
        // A part of the dialog's text is enough here, unlike awaitSaid, which wants the whole
        // snackbar sentence to be equal.
        return waitUntil([&] { return top() && textsOf(top()).contains(text); });
    }
    bool awaitNoDialog() {
        return waitUntil([&] { return overlays()->depth() == 0; });
    }
    bool awaitSaid(const QString& text) {
        return waitUntil([&] { return snackbarText(keys::snackbar()) == text; });
    }
    QString said() { return snackbarText(keys::snackbar()); }
    // A visible button of the top entry by its key or its label.
    QAbstractButton* button(const QString& keyOrLabel) {
        // Looking at the top entry alone keeps a button with the same label on the page beneath
        // from being pressed by mistake.
        if (!top()) return nullptr;
        for (auto* b : top()->findChildren<QAbstractButton*>())
            if (b->isVisible() && (b->objectName() == keyOrLabel || b->text() == keyOrLabel)) return b;
        return nullptr;
    }
    void pressIn(QAbstractButton* b) {
        // With a missing button this records a fatal failure and returns before the click, but the
        // test itself goes on to its next line.
        ASSERT_TRUE(b);
        click(b);
        flushEvents();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and so fully written, when `f` goes out of scope on return; callers
        // hand the path to a flow after that.
        f.write(bytes);
        return path;
    }
    int taskCount() { return int(controller->plainTasks().size()); }
    void addTodoLists() {
        // One default list with a single open task and one list without tasks: enough to cover the
        // inbox, an ordinary list and the empty case in one import.
        todo.addList({{"id", "l1"}, {"displayName", "Tareas"}, {"wellknownListName", "defaultList"}},
                     {{{"title", "Regar las plantas"}, {"status", "notStarted"}}});
        todo.addList({{"id", "l2"}, {"displayName", "Vacía"}});
    }

    FakeClock clock;
    FakeFileDialogs dialogs;
    FakeFileLauncher launcher;
    std::unique_ptr<Files> files;
    TodoFakeServer todo;
    QList<QUrl> opened;
    // While true, the importer's waits between polls do not end by themselves, which keeps the
    // code dialog on screen as long as a test needs it.
    bool holdPolls = false;
    int pollsWaiting = 0;
};

}  // namespace

TEST_F(DataTransferTest, ExportSavesTheServersBytesUnderTheLocalDate) {
    const QString target = dir.path(u"copia.csv"_s);
    dialogs.answer = std::optional<QString>(target);
    exportFlow(root);
    ASSERT_TRUE(awaitDialog(u"Exportar tus tareas"_s));
    // The cast relies on the choices being KitListTile widgets; button() hands them out as their
    // base class.
    EXPECT_EQ(static_cast<KitListTile*>(button(keys::exportChoice(u"csv")))->subtitle(),
              u"Se puede volver a importar aquí o abrir en Excel"_s);
    pressIn(button(keys::exportChoice(u"csv")));
    // The snackbar names the path chosen in the dialog, not the suggested name, and comes after
    // the write, so the file can be read from here on.
    ASSERT_TRUE(awaitSaid(u"Guardado en "_s + target));
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].suggestedName, u"verdanel-2026-03-05.csv"_s);
    EXPECT_EQ(server.requests(u"/export"_s).last().queryValue(u"format"_s), u"csv"_s);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("Título,Lista"));

    // JSON, and a save dialog closed without a path: nothing is said.
    snackbarText(keys::snackbar());
    dialogs.answer = std::optional<QString>();
    // The number of export requests so far is also the index of the next one, which is how the
    // JSON request is picked out below.
    const int before = int(server.requests(u"/export"_s).size());
    exportFlow(root);
    ASSERT_TRUE(awaitDialog(u"Exportar tus tareas"_s));
    pressIn(button(keys::exportChoice(u"json")));
    ASSERT_TRUE(waitUntil([&] { return dialogs.calls.size() == 2; }));
    EXPECT_EQ(dialogs.calls[1].suggestedName, u"verdanel-2026-03-05.json"_s);
    // JSON is the server's default: the request carries no format parameter, whereas CSV asks for
    // it by name.
    EXPECT_FALSE(server.requests(u"/export"_s).at(before).queryValue(u"format"_s).has_value());
    flushEvents();
    EXPECT_EQ(overlays()->depth(), 0);
}

TEST_F(DataTransferTest, ExportFailuresAreSaid) {
    // The server's refusal, in its own words.
    server.route("GET", "/export", [](const ServerRequest&, const QString&) {
        return ServerResponse::error(503, u"busy"_s, u"El servidor está ocupado."_s);
    });
    exportFlow(root);
    ASSERT_TRUE(awaitDialog(u"Exportar tus tareas"_s));
    pressIn(button(keys::exportChoice(u"json")));
    EXPECT_TRUE(awaitSaid(u"El servidor está ocupado."_s));
    // The refusal comes before the save dialog, so the user is not asked for a place for a file
    // that does not exist.
    EXPECT_TRUE(dialogs.calls.isEmpty());

    // A file that cannot be written says why.
    server.dropRoutes();
    // The folder no-existe is never created, so opening the target for writing fails although the
    // download went well.
    dialogs.answer = std::optional<QString>(dir.path(u"no-existe/copia.json"_s));
    exportFlow(root);
    ASSERT_TRUE(awaitDialog(u"Exportar tus tareas"_s));
    pressIn(button(keys::exportChoice(u"json")));
    EXPECT_TRUE(waitUntil([&] { return said().startsWith(u"No se pudo guardar el archivo"_s); })) << said().toStdString();

    // A dismissed chooser asks nothing of the server.
    const int before = int(server.requests(u"/export"_s).size());
    exportFlow(root);
    ASSERT_TRUE(awaitDialog(u"Exportar tus tareas"_s));
    QTest::keyClick(top(), Qt::Key_Escape);
    ASSERT_TRUE(awaitNoDialog());
    flushEvents();
    // Had the chooser's closing counted as a choice, the number of requests would have grown by
    // now.
    EXPECT_EQ(server.requests(u"/export"_s).size(), before);
}

TEST_F(DataTransferTest, ChooserOffersToDoOnlyWithTheServersClientId) {
    showImportChooser(root);
    ASSERT_TRUE(awaitDialog(u"Importar"_s));
    QAbstractButton* ms = button(keys::importChoice(u"todo"));
    ASSERT_TRUE(ms);
    // The entry stays visible but disabled and explains itself in the subtitle, because only the
    // server's administrator can supply the client id.
    EXPECT_FALSE(ms->isEnabled());
    EXPECT_EQ(static_cast<KitListTile*>(ms)->subtitle(), u"Debe activarlo quien administra el servidor"_s);
    closeRoute(top());
    ASSERT_TRUE(awaitNoDialog());

    allowTodo();
    // A new chooser is opened because the first was built from the server information of before
    // the refresh.
    showImportChooser(root);
    ASSERT_TRUE(awaitDialog(u"Importar"_s));
    EXPECT_TRUE(button(keys::importChoice(u"todo"))->isEnabled());
    EXPECT_TRUE(static_cast<KitListTile*>(button(keys::importChoice(u"todo")))->subtitle().isEmpty());
    // "Archivo CSV" opens the picker for CSV and text files.
    dialogs.answer = std::optional<QString>();
    pressIn(button(keys::importChoice(u"csv")));
    ASSERT_TRUE(waitUntil([&] { return dialogs.calls.size() == 1; }));
    EXPECT_EQ(dialogs.calls[0].label, u"CSV"_s);
    EXPECT_EQ(dialogs.calls[0].extensions, (QStringList{u"csv"_s, u"txt"_s}));
}

TEST_F(DataTransferTest, CsvImportConfirmsThenWritesEverythingOnce) {
    // A BOM, a malformed byte, the default list and a name that looks like markup.
    const QByteArray csv = "\xEF\xBB\xBFT\xC3\xADtulo;Lista;Fecha;Etiquetas\n"
                           "Pan \xFF integral;Tareas;5/3/2026;compra\n"
                           "Leer <b>&</b>;<b>Casa</b>;;\n";
    // The task in «Tareas» is meant for the inbox, while <b>Casa</b> is to become a list of that
    // literal name. Semicolons as separators and the day-first date 5/3/2026 have to be recognised
    // as well.
    dialogs.answer = std::optional<QString>(writeFile(u"mis tareas.csv"_s, csv));
    importCsvFlow(root);
    ASSERT_TRUE(awaitDialog(u"Importar de «mis tareas.csv»"_s));
    const QString message = u"Se crearán 2 tareas en 2 listas:\n• Bandeja (de «Tareas») (1)\n• <b>Casa</b> (1)"_s + kNote;
    EXPECT_TRUE(textsOf(top()).contains(message)) << textsOf(top()).toStdString();
    // With automatic text format a label would render <b>Casa</b> as bold text and lose the tags,
    // so the dialog's labels must be set to plain text.
    for (QLabel* l : top()->findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);
    // Nothing may be in the outbox while the user is still being asked.
    EXPECT_EQ(store->pendingCount(), 0);

    pressIn(button(u"Importar"_s));
    ASSERT_TRUE(awaitSaid(u"2 tareas importadas"_s));
    const QList<PendingOp> ops = store->pendingOps(100, 0);
    QStringList titles;
    for (const PendingOp& op : ops)
        if (op.entity == u"task") titles << op.fields.value("title").toString();
    // The outbox keeps the order of the file, and a row twice in it would show as a third title,
    // so this also proves that the import ran once.
    EXPECT_EQ(titles, (QStringList{u"Pan "_s + QChar(0xFFFD) + u" integral"_s, u"Leer <b>&</b>"_s}));
    const QList<Task> tasks = controller->plainTasks();
    ASSERT_EQ(tasks.size(), 2);
    for (const Task& t : tasks) {
        if (t.title.startsWith(u"Pan"_s)) {
            EXPECT_EQ(t.listId, inbox);
            // 5/3/2026 is read as 5 March, not 3 May.
            EXPECT_EQ(t.dueDate, QDate(2026, 3, 5));
            EXPECT_EQ(t.labels, QStringList{u"compra"_s});
        } else {
            EXPECT_EQ(controller->listById(t.listId)->name, u"<b>Casa</b>"_s);
        }
    }
}

TEST_F(DataTransferTest, CsvImportStopsWithoutTasksOnRefusalOrOnAFailedWrite) {
    // Only a header: said at once, without a dialog.
    dialogs.answer = std::optional<QString>(writeFile(u"vacio.csv"_s, "Título,Lista\n"));
    importCsvFlow(root);
    ASSERT_TRUE(awaitSaid(u"No hay tareas que importar."_s));
    EXPECT_EQ(overlays()->depth(), 0);

    // Above 5 MB: refused before it is read, in the picker's words.
    dialogs.answer = std::optional<QString>(writeFile(u"grande.csv"_s, QByteArray(5 * 1024 * 1024 + 1, 'a')));
    // The file has 5 x 1024 x 1024 + 1 = 5242881 bytes, one more than the limit, so the test also
    // pins down where the limit lies.
    importCsvFlow(root);
    EXPECT_TRUE(awaitSaid(u"El archivo es demasiado grande (máximo 5.0 MB)."_s)) << said().toStdString();

    // Cancelled confirmation: nothing written.
    dialogs.answer = std::optional<QString>(writeFile(u"una.csv"_s, "Título\nUna\n"));
    importCsvFlow(root);
    ASSERT_TRUE(awaitDialog(u"Se crearán 1 tareas en 1 lista:"_s));
    pressIn(button(u"Cancelar"_s));
    ASSERT_TRUE(awaitNoDialog());
    EXPECT_EQ(store->pendingCount(), 0);

    // A store that fails part-way: the controller's one message says nothing was saved, and neither
    // task nor outbox row is left.
    dialogs.answer = std::optional<QString>(writeFile(u"dos.csv"_s, "Título,Lista\nUna,Uno\nDos,Dos\n"));
    importCsvFlow(root);
    ASSERT_TRUE(awaitDialog(u"Se crearán 2 tareas en 2 listas:"_s));
    // Counted before the import because the lists Uno and Dos are created by it too and have to
    // vanish together with the tasks.
    const int listsBefore = int(controller->lists().size());
    // The trigger lets Una through and aborts at Dos, so the failure comes when part of the import
    // is already written. A temporary trigger belongs to its connection, hence it is created
    // through the store's own database.
    store->database().execScript("CREATE TEMP TRIGGER roto BEFORE INSERT ON tasks "
                                 "WHEN NEW.title = 'Dos' BEGIN SELECT RAISE(ABORT, 'roto'); END;");
    // The spy is connected before the click so that a message sent during it is not missed.
    QSignalSpy messages(controller.get(), &AppController::messages);
    pressIn(button(u"Importar"_s));
    ASSERT_TRUE(waitUntil([&] { return messages.size() > 0; }));
    flushEvents();
    // Events were flushed after the first message, so a second one for the same failure would have
    // been counted here.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), u"No se guardó el cambio."_s);
    EXPECT_FALSE(said().contains(u"importadas"_s)) << said().toStdString();
    EXPECT_EQ(store->pendingCount(), 0);
    EXPECT_EQ(taskCount(), 0);
    EXPECT_EQ(controller->lists().size(), listsBefore);
}

TEST_F(DataTransferTest, ALargeImportShowsItsProgressInTheConfirmationUntilItEnds) {
    // 1,500 tasks, each named as the parent of a step further down: 3,000 tasks in several steps.
    QByteArray csv = "Título,Lista,Tarea principal\n";
    for (int i = 0; i < 1500; ++i) csv += u"Regar #casa %1 🌱,Jardín,\n"_s.arg(i).toUtf8();
    // arg() replaces each occurrence of %1 in the text, so one call numbers both the step and the
    // parent it names: step 7 belongs to parent 7.
    for (int i = 0; i < 1500; ++i) csv += u"Paso <b>&</b> %1,Jardín,Regar #casa %1 🌱\n"_s.arg(i).toUtf8();
    // Counts rows in the database instead of asking the controller, so a sample taken between two
    // steps shows what is really stored.
    const auto stored = [&] { return int(store->database().scalar(u"SELECT COUNT(*) FROM tasks"_s)->toInteger()); };
    // One look at the confirmation while the import runs. An empty text or a bar of -1 means that
    // the progress was not showing at that moment.
    struct Seen {
        QString text;
        int tasks;
        double bar;
        bool enabled;
        bool fits;  // the dialog as tall as what it shows
    };

    // Runs the whole import and takes a sample each time waitUntil checks its condition, for as
    // long as the confirmation is on top. `ended` decides when the run is over, so the same code
    // serves success and failure.
    const auto importAndWatch = [&](const std::function<bool()>& ended, QList<Seen>& seen) {
        dialogs.answer = std::optional<QString>(writeFile(u"grande.csv"_s, csv));
        importCsvFlow(root);
        ASSERT_TRUE(awaitDialog(u"Se crearán 3000 tareas en 1 lista:"_s));
        // The dialog is deleted while the loop is still looking at it. The guarded pointer turns
        // null then, and the sampling stops instead of touching a dead widget.
        const QPointer<QWidget> confirmation = top();
        EXPECT_EQ(confirmation->objectName(), keys::importConfirm());
        click(button(u"Importar"_s));
        bool escaped = false;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (confirmation && top() == confirmation) {
                    const auto* text = confirmation->findChild<QLabel*>(keys::importProgressText());
                    const auto* bar = confirmation->findChild<KitLinearProgress*>(keys::importProgress());
                    QAbstractButton* ok = nullptr;
                    for (auto* b : confirmation->findChildren<QAbstractButton*>())
                        if (b->text() == u"Importar"_s) ok = b;
                    // The row count is read together with the label and the bar in one pass
                    // without events in between, so the three must agree with each other.
                    seen.append({text && text->isVisible() ? text->text() : QString(), stored(),
                                 bar && bar->isVisible() ? bar->value().value_or(-1) : -1, ok && ok->isEnabled(),
                                 confirmation->height() >= confirmation->sizeHint().height()});
                    // Esc while it works closes nothing.
                    if (!escaped && seen.back().tasks > 0) {
                        // Sent once, and not before some rows are stored, so the key certainly
                        // arrives in the middle of the work.
                        escaped = true;
                        QTest::keyClick(confirmation, Qt::Key_Escape);
                    }
                }
                return ended();
            },
            60000))
            << said().toStdString();
        EXPECT_TRUE(awaitNoDialog());
    };

    QList<Seen> seen;
    importAndWatch([&] { return said() == u"3000 tareas importadas"_s; }, seen);
    ASSERT_EQ(stored(), 3000);
    // While it worked, the confirmation showed how far it had got, with its buttons off.
    int between = 0;
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.enabled);
        // Samples from before the first step and after the last are skipped, since the progress
        // need not be showing then. The disabled button is checked for those as well.
        if (s.tasks <= 0 || s.tasks >= 3000) continue;
        ++between;
        EXPECT_EQ(s.text, u"Importando… %1 de 3000 tareas"_s.arg(s.tasks));
        EXPECT_DOUBLE_EQ(s.bar, s.tasks / 3000.0);
        EXPECT_TRUE(s.fits);
    }
    // Two intermediate samples at least show that the window kept handling events during the
    // import; one blocking write would give none.
    EXPECT_GE(between, 2) << "seen " << seen.size() << " times";

    // The same file again over a store that refuses a row of a later step: the steps before it
    // stay, the confirmation closes and the one message says how many made it.
    store->database().execScript("CREATE TEMP TRIGGER roto BEFORE INSERT ON tasks "
                                 "WHEN NEW.title = 'Paso <b>&</b> 1400' BEGIN SELECT RAISE(ABORT, 'roto'); END;");
    QSignalSpy messages(controller.get(), &AppController::messages);
    QList<Seen> again;
    // The first run's 3000 rows are still there and importing does not look for duplicates, so the
    // total is expected to go from 3000 to 5500.
    const int before = stored();
    importAndWatch([&] { return messages.size() > 0; }, again);
    flushEvents();
    ASSERT_EQ(messages.size(), 1);
    // The steps committed before the refused row hold 2500 tasks. The failing step is undone as a
    // whole, including those of its rows that came before the refused one.
    EXPECT_EQ(messages.at(0).at(0).toString(), u"Se importaron 2500 de 3000 tareas; el resto no se guardó."_s);
    EXPECT_EQ(stored(), before + 2500);
}

TEST_F(DataTransferTest, ToDoSignInClosesTheCodeDialogAndReadsEveryList) {
    allowTodo();
    addTodoLists();
    holdPolls = true;
    // One pending answer is queued and the wait after it is held, so the dialog stays open until
    // the test releases the poll.
    todo.tokenAnswers = {TodoFakeServer::tokenError(u"authorization_pending"_s)};
    importTodoFlow(root);
    ASSERT_TRUE(awaitDialog(u"Conectar con Microsoft To Do"_s));
    auto* code = findByKey<QLabel>(top(), keys::todoCode());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), TodoFakeServer::kUserCode);
    // Neither the barrier nor Esc closes it; copying and opening leave it open.
    click(overlays()->barrierOf(overlays()->top()), Qt::LeftButton, QPoint(5, 5));
    QTest::keyClick(top(), Qt::Key_Escape);
    pressIn(button(keys::todoCopy()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TodoFakeServer::kUserCode);
    pressIn(button(keys::todoOpen()));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://microsoft.com/devicelogin"_s)});
    // Checked after all four actions: the same single dialog is still there.
    EXPECT_EQ(overlays()->depth(), 1);
    EXPECT_EQ(top()->objectName(), keys::todoCodeDialog());

    // What the progress dialog says whenever the tasks service is asked.
    QStringList progress;
    // The handler runs as each request arrives, which catches progress texts that are replaced too
    // quickly to be waited for.
    QObject::connect(&todo, &TodoFakeServer::requestArrived, &todo, [&] {
        // The sign-in requests go to the same fake server and are left out, as the progress dialog
        // belongs to the reading that follows.
        if (!todo.requests().last().path.contains(u"/todo/"_s)) return;
        auto* text = findVisibleByKey<QLabel>(keys::todoProgressText());
        // A dash marks a request made while no progress text was visible, so a missing dialog
        // makes the comparison below fail instead of passing unnoticed.
        progress << (text ? text->text() : u"-"_s);
        EXPECT_FALSE(findVisibleByKey(keys::todoCodeDialog()));
    });

    // The user signs in on Microsoft's page: the next poll gets the token.
    holdPolls = false;
    ASSERT_TRUE(awaitDialog(u"Importar de Microsoft To Do"_s));
    EXPECT_TRUE(textsOf(top()).contains(u"Se crearán 1 tareas en 2 listas:\n• Bandeja (de «Tareas») (1)\n• Vacía (0)"_s + kNote));
    // One request for the lists and then one for the tasks of each, in the server's order; the
    // text must be up to date before each request leaves.
    EXPECT_EQ(progress, (QStringList{u"Leyendo tus listas…"_s, u"Leyendo «Tareas»…"_s, u"Leyendo «Vacía»…"_s}));
    EXPECT_FALSE(findVisibleByKey(keys::todoProgress()));
    pressIn(button(u"Importar"_s));
    ASSERT_TRUE(awaitSaid(u"1 tareas importadas de Microsoft To Do"_s));
    ASSERT_EQ(taskCount(), 1);
    EXPECT_EQ(controller->plainTasks().first().listId, inbox);
    // The empty list created nothing.
    for (const TaskList& l : controller->lists()) EXPECT_NE(l.name, u"Vacía"_s);
}

TEST_F(DataTransferTest, ToDoFailuresSayTheImportersWords) {
    allowTodo();
    addTodoLists();

    // Cancelled code dialog: nothing is said and a token arriving later closes nothing.
    holdPolls = true;
    importTodoFlow(root);
    ASSERT_TRUE(awaitDialog(u"Conectar con Microsoft To Do"_s));
    pressIn(button(keys::todoCancel()));
    ASSERT_TRUE(awaitNoDialog());
    // Releasing the poll after the cancellation gives a leftover importer the chance to go on, and
    // the short wait below gives it the time to show something.
    holdPolls = false;
    flushEvents();
    QTest::qWait(50);
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_EQ(said(), QString());

    // The code expires while the dialog is open: closed by itself, the importer's sentence alone.
    todo.deviceAnswer.insert("expires_in", 2);
    todo.tokenAnswers = {TodoFakeServer::tokenError(u"authorization_pending"_s),
                         TodoFakeServer::tokenError(u"authorization_pending"_s),
                         TodoFakeServer::tokenError(u"authorization_pending"_s)};
    importTodoFlow(root);
    ASSERT_TRUE(awaitSaid(u"El código ha caducado. Vuelve a intentarlo."_s)) << said().toStdString();
    EXPECT_TRUE(awaitNoDialog());

    // Microsoft Graph fails while reading: the progress closes and the failure is prefixed.
    todo.deviceAnswer.insert("expires_in", 900);
    // Without a queued answer the fake hands out the token at once, so this run gets through the
    // sign-in and fails later, at Graph.
    todo.tokenAnswers = {};
    todo.intercept = [](const ServerRequest& r) -> std::optional<ServerResponse> {
        // Just the requests for a list's tasks fail; nullopt lets the fake answer the others as
        // usual, so the lists themselves are still read.
        if (r.path.endsWith(u"/tasks"_s)) return ServerResponse::json(500, QJsonObject{});
        return std::nullopt;
    };
    importTodoFlow(root);
    ASSERT_TRUE(awaitSaid(u"No se pudo importar: Microsoft Graph respondió 500."_s)) << said().toStdString();
    EXPECT_TRUE(awaitNoDialog());
    // The failure came before any confirmation, so nothing can have been written.
    EXPECT_EQ(store->pendingCount(), 0);

    // A server without the client id.
    server.serverInfo().remove("microsoft_todo_client_id");
    // The refresh makes the controller forget the id; without it the flow would still start the
    // sign-in.
    ASSERT_FALSE(awaitTask(controller->refreshServerInfo()).error);
    importTodoFlow(root);
    EXPECT_TRUE(awaitSaid(u"Este servidor no tiene configurada la importación de Microsoft To Do."_s));
}

TEST_F(DataTransferTest, ToDoSignInEndsWithItsDialogOrItsPage) {
    allowTodo();
    const QString tokenPath = u"/common/oauth2/v2.0/token"_s;
    // Runs the same sign-in twice and ends it once with the button and once by deleting the page
    // it was started from; the expectations after it are the same for both.
    for (const bool pageGoes : {false, true}) {
        SCOPED_TRACE(pageGoes ? "the page goes" : "Cancelar");
        auto* page = new QWidget(root);
        root->layout()->addWidget(page);
        holdPolls = true;
        todo.tokenAnswers = {TodoFakeServer::tokenError(u"authorization_pending"_s)};
        importTodoFlow(page);
        ASSERT_TRUE(awaitDialog(u"Conectar con Microsoft To Do"_s));
        // Without this the cancellation could come before the first poll, and the test would not
        // show that a wait under way is ended.
        ASSERT_TRUE(waitUntil([&] { return pollsWaiting == 1; }));
        const qsizetype polls = todo.requests(tokenPath).size();
        if (pageGoes) delete page;
        else pressIn(button(keys::todoCancel()));
        // The dialog closes, the importer goes with its flow and ends the wait under way: nothing
        // polls any more, although the poll is still held.
        ASSERT_TRUE(awaitNoDialog());
        // holdPolls is still true, so the count can fall to 0 by the importer's stop alone. The
        // limit of one second fails the test if the wait lingers.
        EXPECT_TRUE(waitUntil([&] { return pollsWaiting == 0; }, 1000));
        QTest::qWait(50);
        // The number of token requests taken before the end must not have grown after a further 50
        // ms.
        EXPECT_EQ(todo.requests(tokenPath).size(), polls);
        EXPECT_EQ(said(), QString());
        // In the other case the page was deleted above and must not be deleted again.
        if (!pageGoes) delete page;
    }
}

TEST_F(DataTransferTest, AFlowWhosePageWentAwaySaysNothing) {
    auto* page = new QWidget(root);
    root->layout()->addWidget(page);
    dialogs.pending.clear();
    importCsvFlow(page);
    // The fake dialog has no answer prepared and keeps the request pending, which leaves the flow
    // suspended in the picker while its page is deleted.
    ASSERT_TRUE(waitUntil([&] { return dialogs.pending.size() == 1; }));
    delete page;
    writeFile(u"una.csv"_s, "Título\nUna\n");
    // The answer names a valid file with one task, so a flow still alive would open the
    // confirmation. Silence therefore means that it ended with its page.
    dialogs.answerPending(dir.path(u"una.csv"_s));
    flushEvents();
    QTest::qWait(20);
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_EQ(said(), QString());
}

TEST_F(DataTransferTest, TheSettingsRowsOpenTheChooserAndTheExport) {
    // Connects the settings rows to the real flows, which is what the app's start-up would
    // otherwise have to do for this page.
    fillDataTransferSlots(settingsSlots());
    auto* settings = new SettingsScreen(nullptr);
    root->layout()->addWidget(settings);
    flushEvents();
    click(findByKey(settings, keys::settingsRow(u"importar")));
    ASSERT_TRUE(waitUntil([&] { return button(keys::importChoice(u"csv")) != nullptr; }));
    closeRoute(top());
    ASSERT_TRUE(awaitNoDialog());
    click(findByKey(settings, keys::settingsRow(u"exportar")));
    ASSERT_TRUE(waitUntil([&] { return button(keys::exportChoice(u"json")) != nullptr; }));
    // The page goes while the download runs: nothing is saved and nothing is said.
    ServerFault slow;
    // The answer starts 300 ms late, which leaves time to delete the page after the request has
    // gone out and before anything comes back.
    slow.kind = ServerFault::Kind::DelayHead;
    slow.path = u"/export"_s;
    slow.delayMs = 300;
    server.addFault(slow);
    pressIn(button(keys::exportChoice(u"json")));
    ASSERT_TRUE(waitUntil([&] { return !server.requests(u"/export"_s).isEmpty(); }));
    delete settings;
    // Longer than the delay of 300 ms, so the answer has had time to arrive before the test looks
    // for a save dialog.
    QTest::qWait(500);
    flushEvents();
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_EQ(said(), QString());
    settingsSlots() = {};
}

// ---- round trip

namespace {

class DataRoundTripTest : public DataTransferTest {
protected:
    // Base constructors run first, so the clock is already set, and SetUp signs in later: the demo
    // tasks are on the server, dated around the fake today, when the first sync reads them.
    DataRoundTripTest() { seedDemoAccount(server, clock.today()); }
};

// What has to survive a round trip. Ids are left out because the import creates new tasks and
// lists in another account.
struct Seen {
    QString title, list;
    std::optional<QDate> due;
    std::optional<QString> time;
    QStringList labels;
    bool done = false;
    bool operator==(const Seen&) const = default;
};

QList<Seen> seenTasks(AppController& c) {
    QList<Seen> out;
    for (const Task& t : c.plainTasks()) {
        const std::optional<TaskList> l = c.listById(t.listId);
        // The inbox gets a fixed mark so that its name does not matter; other lists become
        // emoji|name, which also shows whether the emoji went back to its own field.
        QString list = l ? (l->isInbox ? u"(bandeja)"_s : l->emoji.value_or(QString()) + u"|"_s + l->name) : QString();
        QStringList labels = t.labels;
        // The order of labels carries no meaning here, so it is made the same on both sides before
        // comparing.
        labels.sort();
        out.append({t.title, list, t.dueDate, t.dueTime, labels, t.isCompleted()});
    }
    // Sorting by title lines up the two accounts for a comparison index by index; it needs titles
    // that differ from each other.
    std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.title < b.title; });
    return out;
}

}  // namespace

TEST_F(DataRoundTripTest, ExportedCsvImportsIntoAnEmptyAccountAsTheSameTasks) {
    const QList<Seen> before = seenTasks(*controller);
    ASSERT_EQ(before.size(), 9);

    const QString json = dir.path(u"copia.json"_s), csv = dir.path(u"copia.csv"_s);
    // Both files are written before the logout, while the first account's tasks are still at hand.
    // The paths differ, so each awaitSaid waits for its own export.
    for (const auto& [format, path] : {std::pair{u"json"_s, json}, std::pair{u"csv"_s, csv}}) {
        dialogs.answer = std::optional<QString>(path);
        exportFlow(root);
        ASSERT_TRUE(awaitDialog(u"Exportar tus tareas"_s));
        pressIn(button(keys::exportChoice(format)));
        ASSERT_TRUE(awaitSaid(u"Guardado en "_s + path));
    }
    QFile jsonFile(json);
    ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(jsonFile.readAll()).object().value("tasks").toArray().size(), 9);

    // Bruno's account is new: only its inbox.
    ASSERT_FALSE(awaitTask(controller->logout()).error);
    ASSERT_FALSE(awaitTask(controller->connect(server.url())).error);
    ASSERT_FALSE(awaitTask(controller->login(u"bruno@verdanel.test"_s, TestServer::kPassword)).error);
    // The inbox arrives with the first sync, and the import needs it as the target for tasks
    // without a list of their own, so the test waits for both.
    ASSERT_TRUE(waitUntil([&] { return controller->syncEngine() && !controller->syncEngine()->isSyncing() &&
                                       controller->inbox().has_value(); }));
    controller->onPause();
    // Starting from zero means that the tasks compared below can come from nowhere but the file.
    ASSERT_EQ(taskCount(), 0);

    dialogs.answer = std::optional<QString>(csv);
    importCsvFlow(root);
    ASSERT_TRUE(awaitDialog(u"Importar de «copia.csv»"_s));
    pressIn(button(u"Importar"_s));
    ASSERT_TRUE(awaitSaid(u"9 tareas importadas"_s));
    const QList<Seen> after = seenTasks(*controller);
    // A fatal check, because the loop reads `before` at the indices of `after`.
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        // Field by field instead of with the struct's own comparison, so that a failure names the
        // field and the task concerned.
        EXPECT_EQ(after[i].title, before[i].title);
        EXPECT_EQ(after[i].list, before[i].list) << before[i].title.toStdString();
        EXPECT_EQ(after[i].due, before[i].due) << before[i].title.toStdString();
        EXPECT_EQ(after[i].time, before[i].time) << before[i].title.toStdString();
        EXPECT_EQ(after[i].labels, before[i].labels) << before[i].title.toStdString();
        EXPECT_EQ(after[i].done, before[i].done) << before[i].title.toStdString();
    }
}
