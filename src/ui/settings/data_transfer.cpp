/*
 * Moves the user's tasks out to a JSON or CSV file, and in from a CSV file or Microsoft To Do,
 * with coroutines that wait in turn on dialogs, file pickers and the network. Both imports end in
 * the same two steps: confirmImport shows what would be created and answers once, then runImport
 * applies the lists and reports into that same dialog through a shared ImportDialog. The To Do
 * flow puts a sign-in and a reading step before them. The page can vanish during any wait, so the
 * flows hold it in a QPointer and test it again before they show anything more.
 */
#include "ui/settings/data_transfer.h"

#include "core/csv_import.h"
#include "data/wire/api_exception.h"
#include "platform/desktop.h"
#include "services/files.h"
#include "state/app_controller.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialog_answer.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/overlay_host.h"
#include "ui/settings/remote_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// These code points lie in Unicode's private use area, so what they draw depends entirely on the
// font behind IconGlyph.
constexpr char32_t kJson = 0xE861, kSheet = 0xE477, kTodo = 0xE1AD, kCopy = 0xE1CB, kOpen = 0xE5DF;
// 5 MiB, or 5,242,880 bytes. The picker gets it as its limit, because the chosen file arrives
// whole in memory as one byte array.
constexpr qint64 kMaxCsvBytes = 5 * 1024 * 1024;

// Fallback texts for failures that bring no wording of their own; an ApiException or a FileError
// is shown with its own message instead.
const QString kExportFailed = u"No se pudo exportar. Inténtalo de nuevo."_s;
const QString kCsvFailed = u"No se pudo importar el archivo. Inténtalo de nuevo."_s;
const QString kTodoFailed = u"No se pudo importar de Microsoft To Do. Inténtalo de nuevo."_s;

// Takes the QPointer itself, so a flow or a catch block can call it after a wait without testing
// the page first. The text is dropped when the page is gone.
void say(const QPointer<QWidget>& context, const QString& text) {
    if (context) sayOn(context, text);
}

// A click closes the surrounding route with `value` as its result. The flows compare that string,
// so a value changed here has to change in the code that reads the answer too.
KitListTile* choice(const QString& key, const QString& title, const QString& subtitle, char32_t glyph,
                    const QString& value) {
    auto* row = new KitListTile(title, subtitle, IconGlyph{glyph});
    row->setObjectName(key);
    QObject::connect(row, &QAbstractButton::clicked, row, [row, value] { closeRoute(row, value); });
    return row;
}

// exportFlow tests the answer only against "csv" and exports JSON for any other value, so a third
// format needs a branch there as well as a row here.
Route* showExportChoices(QWidget* context, RouteDone done) {
    return showChoices(
        context,
        [](QWidget*) {
            return QList<QWidget*>{choice(keys::exportChoice(u"json"), u"JSON (copia completa)"_s,
                                          u"Todo: listas, tareas, etiquetas, repeticiones…"_s, kJson, u"json"_s),
                                   choice(keys::exportChoice(u"csv"), u"CSV (hoja de cálculo)"_s,
                                          u"Se puede volver a importar aquí o abrir en Excel"_s, kSheet, u"csv"_s)};
        },
        std::move(done), ChoicesOptions{u"Exportar tus tareas"_s});
}

// A missing controller, server info not there yet, an unset id and an empty id all give nullopt,
// so callers have one test for "To Do is off". The returned id is never empty.
std::optional<QString> todoClientId(const AppController* app) {
    if (!app || !app->serverInfo()) return std::nullopt;
    const std::optional<QString>& id = app->serverInfo()->microsoftTodoClientId;
    if (!id || id->isEmpty()) return std::nullopt;
    return id;
}

Route* showImportChoices(QWidget* context, bool todo, RouteDone done) {
    return showChoices(
        context,
        [todo](QWidget*) {
            KitListTile* ms = choice(keys::importChoice(u"todo"), u"Microsoft To Do"_s,
                                     todo ? QString() : u"Debe activarlo quien administra el servidor"_s, kTodo,
                                     u"todo"_s);
            ms->setEnabled(todo);
            return QList<QWidget*>{ms, choice(keys::importChoice(u"csv"), u"Archivo CSV"_s, {}, kSheet, u"csv"_s)};
        },
        std::move(done), ChoicesOptions{u"Importar"_s});
}

// The confirmation of an import. "Importar" leaves it open: its buttons go off and it shows how far
// the import has got, and neither Esc nor a click outside closes it; it closes when the flow lets
// it go (or once the import has ended).
struct ImportDialog {
    // Guarded pointers, because the widgets belong to the dialog and may be destroyed while a flow
    // still holds this struct.
    QPointer<Route> route;
    QPointer<QLabel> status;
    QPointer<KitLinearProgress> bar;
    QList<QPointer<QWidget>> buttons;

    ImportDialog() = default;
    ImportDialog(const ImportDialog&) = delete;
    ImportDialog& operator=(const ImportDialog&) = delete;
    // Closing here covers the ways out of a flow that never reach close(), such as an early
    // co_return or an exception. It is also why copying is deleted: a copy going out of scope
    // would close a dialog still in use.
    ~ImportDialog() { close(); }

    // Can be called at any time: without a route it does nothing. The bar takes a fraction, so 30
    // of 120 sets 0.25, and a total of 0 sets 0.0 instead of dividing by zero.
    void working(int done, int total) const {
        if (!route) return;
        for (const QPointer<QWidget>& b : buttons)
            if (b) b->setEnabled(false);
        if (bar) {
            bar->setValue(total > 0 ? double(done) / double(total) : 0.0);
            bar->show();
        }
        if (status) {
            status->setText(u"Importando… %1 de %2 tareas"_s.arg(done).arg(total));
            status->show();
        }
    }
    void close() {
        // A route can be closed while its object still exists, hence the second test. Clearing the
        // pointer afterwards turns later calls of working() and close() into no-ops, including the
        // one from the destructor.
        if (route && !route->isClosed()) route->close();
        route = nullptr;
    }
};

// Fills `out` with the dialog's parts so that the caller can drive the progress later, and passes
// exactly one answer to `done`: true from "Importar", false when the route ends without it.
Route* showImportConfirmation(QWidget* context, const QString& title, const QString& message, int total,
                              const std::shared_ptr<ImportDialog>& out, std::function<void(bool)> done) {
    const Theme& th = activeTheme();
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(plainLabel(message, th.text.bodyMedium.withColor(th.tokens.inkMuted)));
    auto* bar = new KitLinearProgress(0.0);
    bar->setObjectName(keys::importProgress());
    bar->hide();
    v->addWidget(bar);
    QLabel* status = plainLabel(QString(), th.text.bodyMedium.withColor(th.tokens.ink));
    status->setObjectName(keys::importProgressText());
    status->hide();
    v->addWidget(status);

    auto* cancel = dialogButton(ButtonVariant::text, u"Cancelar"_s);
    auto* ok = dialogButton(ButtonVariant::filled, u"Importar"_s);
    DialogSurface* dialog = alertDialog(title, content, {cancel, ok});
    dialog->setObjectName(keys::importConfirm());
    out->status = status;
    out->bar = bar;
    out->buttons = {cancel, ok};
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, false); });
    // A shared answer: the first of "Importar" and the route's end answers, once.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto give = [answer](bool yes) {
        // The function is moved out before it is called, so a second call finds it empty. After
        // "Importar" has answered true, the route's later closing calls give(false), which then
        // does nothing.
        if (const auto f = std::exchange(*answer, {})) f(yes);
    };
    QPointer<QWidget> host(context);
    // Weak, because the button's handler lives as long as the dialog. A strong reference would
    // keep the ImportDialog alive from inside the dialog that its destructor is meant to close.
    const std::weak_ptr<ImportDialog> shown = out;
    QObject::connect(ok, &QAbstractButton::clicked, dialog, [host, give, total, shown] {
        const auto dialog = shown.lock();
        if (!dialog || !dialog->route || !host) return;
        // The dialog is locked and shows 0 of `total` before the answer goes out, so whatever the
        // waiting flow does next, "Importar" cannot be clicked twice and Esc no longer closes it.
        OverlayHost::of(host)->setDismissible(dialog->route, false);
        dialog->working(0, total);
        give(true);
    });
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.followContent = true;  // it grows by the progress once the import starts
    // Whatever ends the route arrives here, "Cancelar" included. The result itself is ignored,
    // since an end without "Importar" can only mean no.
    Route* route = OverlayHost::of(context)->push(dialog, o, [give](RouteResult) { give(false); });
    out->route = route;
    return route;
}

// "Se crearán …": asks before anything is created; says so and answers false when there is nothing.
// Confirmed, the dialog stays open in `dialog` for the import's progress.
QCoro::Task<bool> confirmImport(QPointer<QWidget> context, QList<ImportedList> lists, QString source,
                                std::shared_ptr<ImportDialog> dialog) {
    if (!context) co_return false;
    const int total = importTotal(lists);
    // The sum is 0 both for no lists at all and for lists that are all empty, so neither gets a
    // confirmation.
    if (total == 0) {
        say(context, u"No hay tareas que importar."_s);
        co_return false;
    }
    const QString title = u"Importar de "_s + source;
    const QString message = importMessage(lists);
    // Capturing by reference holds because the parameters and locals stay in the coroutine's frame
    // while it is suspended on `answer`.
    Answer<bool> answer([&](std::function<void(bool)> done) {
        showImportConfirmation(context, title, message, total, dialog, std::move(done));
    });
    const bool yes = co_await answer;
    // The page may have gone while the question was open, and a yes without a page counts as no.
    co_return yes && context;
}

// Runs a confirmed import with its progress in the confirmation, which closes at the end. Nothing
// when the import did not end: the controller has said why (a refused write), or the account went.
QCoro::Task<std::optional<int>> runImport(QPointer<AppController> app, QList<ImportedList> lists,
                                          std::shared_ptr<ImportDialog> dialog) {
    if (!app) co_return std::nullopt;
    const int total = importTotal(lists);
    // The callback holds a share of the dialog's state, so a late report still finds the struct,
    // and working() ignores it once the route is gone.
    const std::function<void(int, int)> progress = [dialog](int done, int all) { dialog->working(done, all); };
    const int created = co_await app->applyImportInSteps(lists, progress);
    // Closed before the count is judged, so a partial import takes the dialog away as well. An
    // exception from the await skips this line and leaves the closing to ImportDialog's
    // destructor.
    dialog->close();
    // With 120 tasks confirmed and 80 created, the caller gets nullopt and shows no success
    // message.
    if (created < total) co_return std::nullopt;
    co_return created;
}

QStringList csvExtensions() { return {u"csv"_s, u"txt"_s}; }

// ---- To Do

// The sign-in while the code dialog may be open: the token's outcome closes the dialog only while
// `waiting` is set, so a token arriving after "Cancelar" closes nothing.
struct TodoSignIn {
    bool waiting = false;
    QPointer<Route> dialog;
    // When watchToken has finished, either `token` or `failure` is set. Until then both are empty,
    // which is the state a cancelled dialog usually leaves.
    std::optional<QString> token;
    std::exception_ptr failure;
};

// The flow starts this without awaiting it, running beside the code dialog. The task and the state
// are therefore taken by value, to live in this coroutine's frame, and a failure is stored because
// no caller is there to catch it.
QCoro::Task<> watchToken(QCoro::Task<QString> pending, std::shared_ptr<TodoSignIn> state) {
    try {
        state->token = co_await std::move(pending);
    } catch (...) {
        state->failure = std::current_exception();
    }
    // The outcome is stored before the dialog closes, since closing it wakes the flow, which reads
    // `token` or `failure` straight away.
    if (state->waiting && state->dialog) state->dialog->close(state->token ? u"ok"_s : u"error"_s);
}

Route* showCodeDialog(QWidget* context, const std::shared_ptr<MsTodoImporter>& importer, const QString& code,
                      const QString& page, RouteDone done) {
    const Theme& th = activeTheme();
    auto* content = new QWidget;
    content->setFixedWidth(420);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(plainLabel(u"1. Abre la página de Microsoft e inicia sesión con tu cuenta.\n2. Escribe este código:"_s,
                            th.text.bodyMedium.withColor(th.tokens.ink)));
    QLabel* shown = plainLabel(code, th.text.headlineMedium.withColor(th.tokens.ink));
    shown->setObjectName(keys::todoCode());
    shown->setAlignment(Qt::AlignHCenter);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(shown);
    v->addWidget(plainLabel(u"Solo se pide permiso de lectura. Esta ventana se cerrará sola al terminar."_s,
                            th.text.bodySmall.withColor(th.tokens.inkMuted)));
    v->addWidget(new KitLinearProgress);

    auto* cancel = dialogButton(ButtonVariant::text, u"Cancelar"_s);
    cancel->setObjectName(keys::todoCancel());
    auto* copy = dialogButton(ButtonVariant::text, u"Copiar código"_s);
    copy->setObjectName(keys::todoCopy());
    copy->setGlyph(IconGlyph{kCopy});
    auto* open = dialogButton(ButtonVariant::filled, u"Abrir Microsoft"_s);
    open->setObjectName(keys::todoOpen());
    open->setGlyph(IconGlyph{kOpen});
    DialogSurface* dialog = alertDialog(u"Conectar con Microsoft To Do"_s, content, {cancel, copy, open});
    dialog->setObjectName(keys::todoCodeDialog());
    // The content's fixed 420 plus 24 on each side makes 468.
    dialog->setPreferredWidth(420 + 48);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, u"cancel"_s); });
    QObject::connect(copy, &QAbstractButton::clicked, dialog, [code] { QGuiApplication::clipboard()->setText(code); });
    // The dialog does not keep the importer alive: the flow ends the polling by dropping it. A
    // click on the open button after that finds nothing to lock and does nothing.
    std::weak_ptr<MsTodoImporter> weak = importer;
    QObject::connect(open, &QAbstractButton::clicked, dialog, [weak, page] {
        if (const auto imp = weak.lock()) imp->openVerificationPage(page);
    });
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    // Esc or a click outside must not end the sign-in by accident. "Cancelar", the token's outcome
    // and the end of the page are the ways out.
    o.dismissible = false;
    return OverlayHost::of(context)->push(dialog, o, std::move(done));
}

// The reading's progress: a spinner and "Leyendo tus listas…", then the list being read.
Route* showTodoProgress(QWidget* context, QPointer<QLabel>& text) {
    const Theme& th = activeTheme();
    auto* dialog = new DialogSurface;
    dialog->setObjectName(keys::todoProgress());
    QVBoxLayout* col = dialog->column();
    col->setContentsMargins(24, 24, 24, 24 + dialog->bandDepth());
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new SmallSpinner(20));
    QLabel* label = plainLabel(u"Leyendo tus listas…"_s, th.text.bodyMedium.withColor(th.tokens.ink));
    label->setObjectName(keys::todoProgressText());
    row->addWidget(label, 1);
    col->addLayout(row);
    dialog->setPreferredWidth(320);
    // Handed back as a guarded pointer, so the reading can go on reporting list names after the
    // dialog has gone.
    text = label;
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.dismissible = false;
    // No completion handler: the dialog has no buttons and nobody waits for an answer, so the flow
    // has to close the route itself, on failure too.
    return OverlayHost::of(context)->push(dialog, o, {});
}

}  // namespace

// One instance shared by all the flows, built on first use and returned by reference so it can be
// filled. `files` has to be set before an export or a CSV import starts; those flows throw inside
// their own try block when it is null and end with a message.
DataTransferServices& dataTransferServices() {
    static DataTransferServices services;
    return services;
}

// ---- texts

QString exportFileName(const QDateTime& local, bool csv) {
    // Only the date goes into the name, so two exports of the same kind on one day propose the
    // same name.
    return u"verdanel-"_s + local.date().toString(Qt::ISODate) + (csv ? u".csv"_s : u".json"_s);
}

// The one place where the total is worked out: the message, the progress and the check for a
// complete import all use it, so they agree. Lists with 12 and 3 give 15, and no lists give 0.
int importTotal(const QList<ImportedList>& lists) {
    int total = 0;
    for (const ImportedList& list : lists) total += list.count();
    return total;
}

// A list "Casa" with 3 and a default list "Tasks" with 2 give "Se crearán 5 tareas en 2 listas:",
// then "• Casa (3)" and "• Bandeja (de «Tasks») (2)". A list without tasks still counts as a list
// and gets its line.
QString importMessage(const QList<ImportedList>& lists) {
    const qsizetype l = lists.size();
    QString out = u"Se crearán %1 tareas en %2 %3:\n"_s.arg(importTotal(lists)).arg(l).arg(l == 1 ? u"lista"_s
                                                                                                 : u"listas"_s);
    QStringList lines;
    for (const ImportedList& list : lists) {
        const QString name = list.isDefault ? u"Bandeja (de «"_s + list.name + u"»)"_s : list.name;
        // Names are joined by concatenation and not through arg(), so a list called "%1" appears
        // exactly as it is written.
        lines << u"• "_s + name + u" ("_s + QString::number(list.count()) + u")"_s;
    }
    out += lines.join(u'\n');
    out += u"\n\nSi ya tienes una lista con el mismo nombre, se añadirán a ella. El emoji del principio del nombre "
           u"pasa a ser el de la lista."_s;
    return out;
}

QString decodeImportText(const QByteArray& bytes) {
    // QString::fromUtf8 replaces every malformed sequence with U+FFFD instead of failing.
    return QString::fromUtf8(bytes);
}

// ---- flows

QCoro::Task<> exportFlow(QWidget* page) {
    // Taken before the first suspension. From here on only the guarded pointer is used, because
    // the raw parameter may dangle after any co_await.
    QPointer<QWidget> context(page);
    try {
        Answer<RouteResult> choice([&](RouteDone done) { showExportChoices(context, std::move(done)); });
        const RouteResult picked = co_await choice;
        // An empty result means the choices were closed without a pick, which ends the flow
        // silently.
        if (!picked || !context) co_return;
        const bool csv = picked->toString() == u"csv";
        QPointer<AppController> app = controllerOf(context);
        Files* files = dataTransferServices().files;
        // Thrown rather than returned so that a missing service reaches the handlers below and the
        // user gets a message.
        if (!app || !files) throw std::runtime_error("no controller or files");
        const QByteArray bytes = co_await app->exportData(csv);
        // The export may take a while, and the file name needs the controller's clock, so both
        // pointers are tested again.
        if (!context || !app) co_return;
        const QString name = exportFileName(app->clock().nowLocal(), csv);
        const std::optional<QString> path = co_await files->saveOrShare(name, bytes);
        // Without a path nothing is said.
        if (path) say(context, u"Guardado en "_s + *path);
    } catch (const ApiException& e) {
        say(context, e.message());
    } catch (const FileError& e) {
        say(context, e.message());
    } catch (const std::exception& e) {
        say(context, errorText(e, kExportFailed));
    } catch (...) {
        say(context, kExportFailed);
    }
}

void showImportChooser(QWidget* page) {
    QPointer<QWidget> context(page);
    if (!context) return;
    // Read once, when the chooser opens. importTodoFlow looks the client id up again, so a change
    // in between is still noticed.
    const bool todo = todoClientId(controllerOf(context)).has_value();
    showImportChoices(context, todo, [context](RouteResult r) {
        // The flows are started and not awaited: this callback returns at their first suspension
        // and they run on by themselves, which is why they must handle their own failures.
        if (!r || !context) return;
        if (r->toString() == u"todo") importTodoFlow(context);
        else if (r->toString() == u"csv") importCsvFlow(context);
    });
}

QCoro::Task<> importCsvFlow(QWidget* page) {
    QPointer<QWidget> context(page);
    try {
        Files* files = dataTransferServices().files;
        if (!files) throw std::runtime_error("no files");
        const QStringList extensions = csvExtensions();
        const QString label = u"CSV"_s;
        const std::optional<PickedFile> picked = co_await files->pick(extensions, label, kMaxCsvBytes);
        if (!picked || !context) co_return;
        QPointer<AppController> app = controllerOf(context);
        if (!app) co_return;
        const QList<ImportedList> lists = importCsv(decodeImportText(picked->bytes), app->clock());
        const QString source = u"«"_s + picked->name + u"»"_s;
        // Created before the question and passed to both steps, so the window that asked also
        // shows the progress. Each early return below drops the last shares of it and so closes
        // the dialog.
        const auto dialog = std::make_shared<ImportDialog>();
        const bool yes = co_await confirmImport(context, lists, source, dialog);
        if (!yes || !context || !app) co_return;
        const std::optional<int> created = co_await runImport(app, lists, dialog);
        // No count means the import did not finish; saying nothing here avoids a second message on
        // top of the controller's.
        if (!created || !context) co_return;
        say(context, u"%1 tareas importadas"_s.arg(*created));
    } catch (const ApiException& e) {
        say(context, e.message());
    } catch (const FileError& e) {
        say(context, e.message());
    } catch (...) {
        qDebug("import: the CSV import failed");
        say(context, kCsvFailed);
    }
}

QCoro::Task<> importTodoFlow(QWidget* page) {
    QPointer<QWidget> context(page);
    QPointer<AppController> app = context ? controllerOf(context) : nullptr;
    const std::optional<QString> clientId = todoClientId(app);
    if (!clientId) {
        say(context, u"Este servidor no tiene configurada la importación de Microsoft To Do."_s);
        co_return;
    }
    // A copy, so the default opener set below stays in this flow and leaves the shared services as
    // they were.
    MsTodoSettings settings = dataTransferServices().todo;
    if (!settings.openUrl)
        settings.openUrl = [](const QUrl& url) {
            static DesktopUrlOpener desktop;
            return desktop.open(url);
        };
    // Dropped when the flow ends, which ends a polling still under way at once.
    const auto importer = std::make_shared<MsTodoImporter>(*clientId, settings);
    const auto signIn = std::make_shared<TodoSignIn>();
    // Declared outside the try block so that the handlers can still close the dialog when the
    // reading fails.
    QPointer<Route> progress;
    try {
        MsTodoSignIn started = co_await importer->start();
        if (!context) {
            importer->cancel();
            co_return;
        }
        signIn->waiting = true;
        // Two things now run side by side: a token or a failure closes the dialog with "ok" or
        // "error", while "Cancelar" closes it with "cancel". The flow waits only for the dialog
        // and reads from its value which came first.
        watchToken(std::move(started.token), signIn);
        const QString code = started.userCode, verification = started.verificationUri;
        Answer<RouteResult> codeDialog([&](RouteDone done) {
            signIn->dialog = showCodeDialog(context, importer, code, verification, std::move(done));
        });
        // A page that goes away takes its sign-in along: the dialog closes as cancelled, on the
        // next turn (the page may be going with its whole window), and the flow ends.
        if (Route* dialog = signIn->dialog)
            QObject::connect(context, &QObject::destroyed, dialog, [dialog] {
                QTimer::singleShot(0, dialog, [dialog] { dialog->close(u"cancel"_s); });
            });
        const RouteResult closed = co_await codeDialog;
        signIn->waiting = false;
        // A route that ends without a value gives an empty string, which is handled below like a
        // cancellation.
        const QString value = closed ? closed->toString() : QString();
        // Only "ok" with a stored token goes on. Every other outcome stops the importer, and only
        // "error" gets a message, since someone who cancelled knows it already.
        if (value != u"ok" || !signIn->token) {
            importer->cancel();
            // A failed sign-in is said in the importer's own words, without a prefix.
            if (value == u"error" && context) say(context, errorText(signIn->failure, kTodoFailed));
            co_return;
        }

        QPointer<QLabel> reading;
        if (context) progress = showTodoProgress(context, reading);
        // Named, not a temporary of the awaited call: g++ 12 may destroy such temporaries twice.
        const std::function<void(const QString&)> onList = [reading](const QString& name) {
            if (reading) reading->setText(u"Leyendo «"_s + name + u"»…"_s);
        };
        const QString token = *signIn->token;
        const QList<ImportedList> lists = co_await importer->fetch(token, onList);
        // Closed before the confirmation opens, so the two dialogs never lie on top of each other,
        // and before the page test, so it goes even when the flow stops there.
        if (progress) progress->close();
        if (!context) co_return;
        const QString source = u"Microsoft To Do"_s;
        const auto dialog = std::make_shared<ImportDialog>();
        const bool yes = co_await confirmImport(context, lists, source, dialog);
        if (!yes || !context || !app) co_return;
        const std::optional<int> created = co_await runImport(app, lists, dialog);
        if (!created || !context) co_return;
        say(context, u"%1 tareas importadas de Microsoft To Do"_s.arg(*created));
    } catch (const ApiException& e) {
        if (progress) progress->close();
        say(context, u"No se pudo importar: "_s + e.message());
    } catch (...) {
        if (progress) progress->close();
        qDebug("import: the To Do import failed");
        say(context, kTodoFailed);
    }
}

// Slots that are already set stay untouched, so a replacement put in earlier wins. The export's
// task is dropped on purpose: the coroutine keeps running without its handle.
void fillDataTransferSlots(SettingsSlots& table) {
    if (!table.importChooser) table.importChooser = [](QWidget* context) { showImportChooser(context); };
    if (!table.exportFlow) table.exportFlow = [](QWidget* context) { exportFlow(context); };
}

}  // namespace verdanel
