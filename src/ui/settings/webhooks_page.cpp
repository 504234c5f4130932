// The webhooks page and its dialog, and the calendar link flow.
#include "ui/settings/server_pages.h"

#include "core/dates.h"
#include "core/iso8601.h"
#include "data/local_store.h"
#include "records/row.h"
#include "data/wire/api_exception.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/menus.h"
#include "ui/kit/overlay_host.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Lets the user list, create, test and delete webhooks, and create or remove a calendar link. Each
// action is a coroutine that takes guarded pointers by value, awaits the controller, turns a
// failed request into Spanish text and touches widgets only if they still exist after the wait.
// The webhooks page gives a RemoteList its loader, card builder and add button, and the `reload`
// callback it receives travels through menus and dialogs so that a change can refresh the list.
// Dialogs do no network work after closing by themselves: they close with a result, and the
// callback given to the overlay host decides what follows.
constexpr char32_t kWebhook = 0xECAF, kMenu = 0xE1FF, kPlus = 0xE3D5;
constexpr char32_t kSend = 0xE398, kTrash = 0xE4A6;
// Counted in UTF-16 units, as QString does; the ellipsis added after a cut comes on top of it.
constexpr int kErrorLimit = 60;

// Throws when the page is gone or has no controller, so callers need no null branch of their own.
// The flows call it inside their try blocks, where the exception takes the same path as a failed
// request.
AppController& appOf(const QPointer<QWidget>& context) {
    AppController* app = context ? controllerOf(context) : nullptr;
    if (!app) throw std::runtime_error("no controller");
    return *app;
}

// A JSON value's text; none for null or absent.
QString valueText(const QJsonValue& v) { return v.isNull() || v.isUndefined() ? QString() : jsonText(v); }

// Sends a test delivery and says how it went. `context` and `id` are held by value because the
// coroutine outlives the click that started it. An ApiException only replaces the text and still
// reaches the reload at the end, while any other failure is told and ends the flow without
// reloading.
QCoro::Task<> testFlow(QPointer<QWidget> context, QString id, std::function<void()> reload) {
    QString said;
    try {
        const QJsonObject reply = co_await appOf(context).testWebhook(id);
        // A reply only means that the test was carried out; the receiver may still have refused
        // it. With status 500 the message is the "rechazado" form, not an error of this flow.
        said = u"Prueba enviada: "_s + deliveryLabel(reply.value(u"status"_s), reply.value(u"error"_s));
    } catch (const ApiException& e) {
        said = e.message();
    } catch (...) {
        if (context) sayOn(context, errorText(std::current_exception(), u"No se pudo enviar la prueba."_s));
        co_return;
    }
    if (context) sayOn(context, said);
    if (reload) reload();
}

// Deletes without asking, so the caller must have confirmed first. The list reloads only on
// success; after a failure the card stays as it was.
QCoro::Task<> deleteFlow(QPointer<QWidget> context, QString id, std::function<void()> reload) {
    try {
        co_await appOf(context).deleteWebhook(id);
    } catch (...) {
        // The text is built inside the handler because std::current_exception() refers to this
        // failure only while it is being handled.
        const QString said = errorText(std::current_exception(), u"No se pudo eliminar el webhook."_s);
        if (context) sayOn(context, said);
        co_return;
    }
    if (reload) reload();
}

// Builds one row from the hook's JSON. Without a usable id the row is still shown but gets no
// menu, since both menu actions need the id to name the webhook to the controller.
QWidget* webhookCard(QWidget* page, const QJsonObject& hook, std::function<void()> reload) {
    const std::optional<QString> id = textOf(hook, u"id"_s);
    QPointer<QWidget> p(page);
    // Gives nullopt when the page, the controller or the list can't be found, and webhookSubtitle
    // then uses its own fallback text.
    const auto listLabel = [p](const QString& listId) -> std::optional<QString> {
        AppController* app = p ? controllerOf(p) : nullptr;
        if (!app) return std::nullopt;
        const std::optional<TaskList> list = app->listById(listId);
        if (!list) return std::nullopt;
        return list->labelWithEmoji();
    };
    QWidget* trailing = nullptr;
    if (id) {
        QWidget* button = cardIconButton(kMenu, u"Opciones del webhook"_s, keys::webhookMenu(*id), {});
        // The menu opens under the button.
        QPointer<QWidget> anchor(button);
        // The cast relies on cardIconButton returning a button behind its QWidget pointer; the
        // clicked signal is not reachable otherwise. The button is also the connection's context,
        // so the captured copies of `id` and `reload` go away with it.
        QObject::connect(static_cast<QAbstractButton*>(button), &QAbstractButton::clicked, button,
                         [p, anchor, id = *id, reload] {
                             if (!p || !anchor) return;
                             showMenuAt(anchor, anchor->mapToGlobal(QPoint(0, anchor->height())),
                                        {menuItem(u"probar"_s, IconGlyph{kSend}, u"Enviar una prueba"_s),
                                         menuItem(u"eliminar"_s, IconGlyph{kTrash}, u"Eliminar"_s)},
                                        [p, id, reload](const QString& value) {
                                            // The page is checked again at every step, as the menu
                                            // and the confirmation both answer later and the page
                                            // may have closed in between.
                                            if (!p) return;
                                            // The values compared here must match those given to
                                            // menuItem above. The returned task is dropped: a
                                            // QCoro task starts at once and runs on without its
                                            // handle, so nobody awaits it and the flow itself has
                                            // to report a failed request.
                                            if (value == u"probar") testFlow(p, id, reload);
                                            else if (value == u"eliminar")
                                                confirm(
                                                    p, u"Eliminar"_s, u"Eliminar webhook"_s,
                                                    [p, id, reload](bool yes) {
                                                        if (yes && p) deleteFlow(p, id, reload);
                                                    },
                                                    {{}, true});
                                        });
                         });
        trailing = button;
    }
    auto* tile = new KitListTile(hook.value(u"url"_s).toString(), webhookSubtitle(hook, listLabel), IconGlyph{kWebhook},
                                 trailing);
    return remoteCard(tile, keys::webhook(id.value_or(QString())));
}

// The dialog's body: URL, list and events; it follows the controller for the lists.
class NewWebhookBody : public QWidget {
public:
    // `parent` must be a widget from which the tokens can be read, since they are looked up here
    // and not later. The fields are created in display order, and all of them exist before the
    // first fillLists(), which reads the combo box.
    explicit NewWebhookBody(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedWidth(440);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(8);
        v->addWidget(fieldCaption(u"URL que recibirá los avisos"_s));
        url = new QLineEdit;
        url->setObjectName(keys::webhookUrl());
        url->setPlaceholderText(u"https://…"_s);
        url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        v->addWidget(url);
        error = plainLabel({}, TolvaType::figure(TolvaTokens::of(parent).danger, 12));
        error->setObjectName(keys::webhookError());
        error->hide();
        v->addWidget(error);
        v->addSpacing(4);
        v->addWidget(fieldCaption(u"Lista"_s));
        list = new QComboBox;
        list->setObjectName(keys::webhookList());
        v->addWidget(list);
        v->addSpacing(4);
        v->addWidget(fieldCaption(u"Sucesos (ninguno marcado = todos)"_s));
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 8, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const WebhookEvent& e : webhookEvents()) {
            auto* chip = new KitChip(e.label);
            chip->setObjectName(keys::webhookEvent(e.key));
            const QString key = e.key;
            QObject::connect(chip, &QAbstractButton::toggled, this, [this, key](bool on) {
                // Removing before appending keeps each key at most once and puts a ticked key
                // last: ticking A, then B, then unticking and ticking A again leaves B, A. An
                // empty list stands for all events, as the caption says.
                events.removeAll(key);
                if (on) events.append(key);
            });
            flow->addWidget(chip);
        }
        v->addWidget(chips);
        // Registered after the combo box exists because the callback refills it. The direct call
        // that follows does the first fill.
        AppScope::of(this, [this] { fillLists(); });
        fillLists();
    }

    // The entry for all lists is added without data, so its QVariant is invalid and gives nullopt.
    // An empty combo box gives the same, which makes this callable before the first fill.
    std::optional<QString> listId() const {
        const QVariant v = list->currentData();
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    }
    // A text shows the message and marks the URL field; nullopt hides the message and removes the
    // mark.
    void showError(const std::optional<QString>& text) {
        error->setText(text.value_or(QString()));
        error->setVisible(text.has_value());
        setFieldError(url, text.has_value());
    }

    // Public because the create flow and the dialog builder use them directly. The widgets belong
    // to the body through its layout, so they must be reached only while the body is alive.
    QLineEdit* url;
    QLabel* error;
    QComboBox* list;
    QStringList events;  // in the order they were ticked

private:
    // "Todas mis listas", then the user's lists that are not areas, keeping the choice by id.
    void fillLists() {
        // Read before clear(), which would lose it.
        const std::optional<QString> chosen = listId();
        AppController* app = controllerOf(this);
        QList<TaskList> lists;
        // Read as the dialog is built and on notices: a failure is told once and leaves
        // "Todas mis listas" alone.
        if (app && app->store() && app->user()) app->guardReads([&] { lists = app->store()->lists(app->user()->id); });
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // passing changes from being signalled.
        QSignalBlocker block(list);
        list->clear();
        list->addItem(u"Todas mis listas"_s);
        for (const TaskList& l : lists)
            if (!l.isGroup() && !l.isVision()) list->addItem(l.labelWithEmoji(), l.id);
        // With a, b and c listed after the first entry and b chosen, the index is 2. If b has
        // since disappeared, findData gives -1 and the choice falls back to the first entry; with
        // nothing chosen it is 0 directly.
        const int at = chosen ? list->findData(*chosen) : 0;
        list->setCurrentIndex(at < 0 ? 0 : at);
    }
};

// Runs while the dialog stays open. A failure is shown under the URL field so that the user can
// correct it and try again; success closes the dialog with the server's reply as its result.
QCoro::Task<> createWebhookFlow(QPointer<NewWebhookBody> body, QPointer<QWidget> dialog) {
    if (!body) co_return;
    // The input is copied before the wait, because the dialog can be closed and the body destroyed
    // while the request is running.
    const QString url = body->url->text();
    const QStringList events = body->events;
    const std::optional<QString> listId = body->listId();
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        reply = co_await appOf(body.data()).createWebhook(url, events, listId);
    } catch (...) {
        failure = errorText(std::current_exception(), u"No se pudo crear el webhook."_s);
    }
    // Both pointers are needed from here on. If the user closed the dialog meanwhile, the outcome
    // is dropped, whether it was a reply or a failure.
    if (!body || !dialog) co_return;
    if (failure) {
        body->showError(*failure);
        co_return;
    }
    // The reply travels as a QVariant holding a QJsonObject, the type that the callback in
    // showNewWebhookDialog tests for.
    closeRoute(dialog, QVariant(reply));
}

// Asks for the status first, since it decides both the text and the buttons, then shows the
// dialog. The coroutine ends once the dialog is pushed; removing or creating the link starts from
// the dialog's result.
QCoro::Task<> calendarFeedFlow(QPointer<QWidget> context) {
    QJsonObject status;
    try {
        status = co_await appOf(context).calendarFeedStatus();
    } catch (...) {
        const QString said = errorText(std::current_exception(), u"No se pudo consultar el enlace de calendario."_s);
        if (context) sayOn(context, said);
        co_return;
    }
    if (!context) co_return;
    const QJsonValue enabledValue = status.value(u"enabled"_s);
    // Only a JSON true counts as an existing link. A missing field, null or the number 1 leads to
    // the offer to create one.
    const bool enabled = enabledValue.isBool() && enabledValue.toBool();
    auto* text = plainLabel(
        enabled ? u"Ya tienes un enlace de calendario. Por seguridad no se puede volver a mostrar: si lo necesitas otra "
                  u"vez, crea uno nuevo (el anterior dejará de funcionar)."_s
                : u"Crea un enlace privado y añádelo en Google Calendar («Otros calendarios → Desde URL»), Outlook "
                  u"(«Agregar calendario → Suscribirse desde la web») o el calendario del móvil. Verás las tareas con "
                  u"fecha; se actualiza solo cada cierto tiempo y es de solo lectura."_s,
        TolvaType::figure(TolvaTokens::of(context).inkMuted, 14));
    text->setFixedWidth(420);
    text->setWordWrap(true);
    QList<QWidget*> actions;
    KitButton* remove = nullptr;
    if (enabled) {
        remove = dialogButton(ButtonVariant::text, u"Quitar enlace"_s);
        remove->setObjectName(keys::calendarFeedDelete());
        actions << remove;
    }
    auto* close = dialogButton(ButtonVariant::text, u"Cerrar"_s);
    close->setObjectName(keys::calendarFeedClose());
    auto* create = dialogButton(ButtonVariant::filled, enabled ? u"Crear uno nuevo"_s : u"Crear enlace"_s);
    create->setObjectName(keys::calendarFeedCreate());
    actions << close << create;
    DialogSurface* dialog = alertDialog(u"Ver tus tareas en tu calendario"_s, text, actions);
    dialog->setPreferredWidth(420 + 48);
    dialog->setObjectName(keys::calendarFeedDialog());
    // The strings "delete" and "create" are the contract with the result callback below, and
    // closing without a value means that nothing is to be done.
    if (remove) QObject::connect(remove, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, u"delete"_s); });
    QObject::connect(close, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(create, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, u"create"_s); });
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    OverlayHost::of(context)->push(dialog, o, [context](RouteResult r) {
        // Covers the close button, which passes no value, and a page that vanished while the
        // dialog was open.
        if (!r || !context) return;
        const QString what = r->toString();
        if (what == u"delete") {
            // The context is a parameter and not a capture: parameters are copied into the
            // coroutine's frame, whereas captures live in the lambda object, which is destroyed at
            // the end of this statement while the coroutine may still be waiting.
            [](QPointer<QWidget> ctx) -> QCoro::Task<> {
                QString said = u"Enlace de calendario quitado"_s;
                try {
                    co_await appOf(ctx).deleteCalendarFeed();
                } catch (...) {
                    said = errorText(std::current_exception(), u"No se pudo quitar el enlace de calendario."_s);
                }
                if (ctx) sayOn(ctx, said);
            }(context);
        } else if (what == u"create") {
            // Takes its context as a parameter for the same reason as the removal above. The new
            // link arrives only in this reply and goes straight to showSecret, as the status
            // request offers no way to show it again.
            [](QPointer<QWidget> ctx) -> QCoro::Task<> {
                QString link;
                try {
                    link = co_await appOf(ctx).createCalendarFeed();
                } catch (...) {
                    const QString said =
                        errorText(std::current_exception(), u"No se pudo crear el enlace de calendario."_s);
                    if (ctx) sayOn(ctx, said);
                    co_return;
                }
                if (ctx)
                    showSecret(ctx,
                               u"Cópialo y pégalo en tu calendario. Quien lo tenga verá tus tareas con fecha: no lo "
                               u"compartas."_s,
                               link, u"Enlace de tu calendario"_s);
            }(context);
        }
    });
}

}  // namespace

// Single source for the event names: the dialog makes one chip per entry in this order, and
// webhookSubtitle looks labels up here. The keys are what is sent when creating a webhook and what
// comes back in its `events`, so changing one breaks that match, while labels can change freely.
// The table is built on first use and lives until the program ends, so the reference stays valid.
const QList<WebhookEvent>& webhookEvents() {
    static const QList<WebhookEvent> table{
        {u"task_created"_s, u"Tarea creada"_s},       {u"task_completed"_s, u"Hecha"_s},
        {u"task_reopened"_s, u"Reabierta"_s},         {u"task_assigned"_s, u"Asignada"_s},
        {u"task_moved_in"_s, u"Movida a la lista"_s}, {u"task_deleted"_s, u"Eliminada"_s},
        {u"comment_added"_s, u"Comentario"_s},        {u"attachment_added"_s, u"Archivo adjunto"_s},
        {u"member_joined"_s, u"Alguien se une"_s},
    };
    return table;
}

// A numeric status means that the receiver answered: 200 to 299 counts as delivered, so 204 is
// "entregado" and 300 or 404 is "rechazado". Any other type, null included, means that there was
// no answer, and the error text is added if there is one.
QString deliveryLabel(const QJsonValue& status, const QJsonValue& error) {
    if (status.isDouble()) {
        const double s = status.toDouble();
        const QString number = valueText(status);
        return (s >= 200 && s < 300 ? u"entregado ("_s : u"rechazado ("_s) + number + u")"_s;
    }
    QString text = valueText(error);
    if (text.isEmpty()) return u"sin respuesta"_s;
    if (text.size() > kErrorLimit) {
        int cut = kErrorLimit;
        // Keeps the cut from splitting a surrogate pair. If an emoji occupies units 59 and 60,
        // counting from zero, the text is cut to 59 units and the emoji is dropped whole; a text
        // of exactly 60 units is never cut.
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text = text.left(cut) + u"…"_s;
    }
    return u"sin respuesta: "_s + text;
}

// Joins the list, the events and, if there was one, the last delivery. A hook without `list_id` or
// `last_at` and with the single event task_created reads "Todas tus listas · Tarea creada".
// `listLabel` may be an empty function.
QString webhookSubtitle(const QJsonObject& hook,
                        const std::function<std::optional<QString>(const QString& listId)>& listLabel) {
    QStringList parts;
    const QJsonValue listId = hook.value(u"list_id"_s);
    std::optional<QString> list;
    if (listId.isString() && listLabel) list = listLabel(listId.toString());
    parts << list.value_or(u"Todas tus listas"_s);

    QStringList events;
    for (const QJsonValue& key : hook.value(u"events"_s).toArray()) {
        const QString k = valueText(key);
        // A key that the table doesn't know is shown as it came, so an event added on the server
        // still appears.
        QString label = k;
        for (const WebhookEvent& e : webhookEvents())
            if (e.key == k) label = e.label;
        events << label;
    }
    // A missing or non-array `events` reads as an empty array and is therefore described as all
    // events, the same meaning that an empty choice has in the dialog.
    parts << (events.isEmpty() ? u"todos los sucesos"_s : events.join(u", "_s));

    const QJsonValue lastAt = hook.value(u"last_at"_s);
    // Without a `last_at` string there is no delivery to describe, and the part is left out. A
    // date that can't be parsed is shown raw.
    if (lastAt.isString()) {
        const std::optional<QDateTime> at = readIso8601(lastAt.toString());
        parts << deliveryLabel(hook.value(u"last_status"_s), hook.value(u"last_error"_s)) + u" "_s +
                     (at ? dates::shortDateTime(*at) : lastAt.toString());
    }
    return parts.join(u" · "_s);
}

// `done` gets the creation reply, or nullopt when the dialog ends without one. It may be empty.
Route* showNewWebhookDialog(QWidget* context, std::function<void(std::optional<QJsonObject>)> done) {
    auto* body = new NewWebhookBody(context);
    // The parent was needed only during construction, for the lookups made there; setWidget below
    // gives the body to the scroll area.
    body->setParent(nullptr);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(body);
    scroll->setFixedWidth(440);
    // The layout is brought up to date before it is measured, since the body has not been shown
    // yet. Its height depends on the width because the chips wrap: 380 would be used as it is, 520
    // is limited to 420 and scrolls.
    body->layout()->activate();
    scroll->setFixedHeight(std::min(body->layout()->totalHeightForWidth(440), 420));
    auto* cancel = dialogButton(ButtonVariant::text, u"Cancelar"_s);
    cancel->setObjectName(keys::webhookCancel());
    auto* create = dialogButton(ButtonVariant::filled, u"Crear"_s);
    create->setObjectName(keys::webhookCreate());
    DialogSurface* dialog = alertDialog(u"Nuevo webhook"_s, scroll, {cancel, create});
    dialog->setPreferredWidth(440 + 48);
    QPointer<NewWebhookBody> bodyRef(body);
    QPointer<QWidget> dialogRef(dialog);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(create, &QAbstractButton::clicked, dialog, [bodyRef, dialogRef] {
        // Guarded pointers are passed on because the flow goes on after this click and has to
        // notice if the dialog is closed.
        if (bodyRef) createWebhookFlow(bodyRef, dialogRef);
    });
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.initialFocus = body->url;
    return OverlayHost::of(context)->push(dialog, o, [done = std::move(done)](RouteResult r) {
        if (!done) return;
        if (r && r->canConvert<QJsonObject>()) done(r->value<QJsonObject>());
        else done(std::nullopt);
    });
}

// The loader throws if the page has no controller. Cards and button are built with the list's own
// `reload`, which they keep for their later actions.
RemoteList* webhooksPage(QWidget* context) {
    return new RemoteList(
        context, u"Webhooks"_s,
        [](QWidget* page) -> QCoro::Task<QList<QJsonObject>> { return appOf(page).listWebhooks(); },
        [](QWidget* page, const QJsonObject& hook, std::function<void()> reload) -> QWidget* {
            return webhookCard(page, hook, std::move(reload));
        },
        [](QWidget* page, std::function<void()> reload) -> QWidget* {
            QPointer<QWidget> p(page);
            auto* fab = new KitFab(IconGlyph{kPlus}, u"Nuevo webhook"_s);
            QObject::connect(fab, &QAbstractButton::clicked, fab, [p, reload] {
                if (!p) return;
                showNewWebhookDialog(p, [p, reload](std::optional<QJsonObject> reply) {
                    // Cancelling gives nullopt and ends here, with neither a secret nor a reload.
                    // After a creation, `reload` is handed to showSecret instead of being called
                    // at once.
                    if (!reply || !p) return;
                    showSecret(p,
                               u"Este es el secreto para comprobar la firma (cabecera X-Tolva-Signature: sha256=HMAC "
                               u"del cuerpo). Cópialo ahora: no se volverá a mostrar."_s,
                               reply->value(u"secret"_s).toString(), u"Webhook creado"_s, reload);
                });
            });
            return fab;
        },
        u"Sin webhooks. Sirven para que otro servicio (por ejemplo, Tordo o n8n) se entere al momento de los "
        u"cambios."_s);
}

// Returns as soon as the flow first waits. With a null context the flow ends silently, as appOf
// throws and there is no page on which to say so.
void showCalendarFeed(QWidget* context) { calendarFeedFlow(QPointer<QWidget>(context)); }

}  // namespace verdanel
