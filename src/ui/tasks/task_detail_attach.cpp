// What is attached to a task on its detail page: labels, the assignee (with the invitation
// offered when nobody else could take the task) and files and photos.
#include "ui/tasks/task_detail.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "data/wire/api_exception.h"
#include "services/files.h"
#include "state/app_controller.h"
#include "ui/kit/avatars.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/photo_capture_dialog.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/spaces/list_settings.h"
#include "ui/tasks/task_detail_widgets.h"

namespace verdanel {

namespace {

// Shown as it is when there is no file service or a job throws something that is not a
// std::exception. For other failures it goes to errorText together with the exception.
const QString kAttachFailed = QStringLiteral("No se pudo adjuntar. Inténtalo de nuevo.");
// The chooser's value for the invitation: user ids never start with ':'.
const QString kInviteChoice = QStringLiteral(":invitar");
// 64 bits wide so that the limit in bytes cannot overflow: 2048 MB is already 2147483648, one more
// than a 32-bit int holds.
constexpr qint64 kMegabyte = 1024 * 1024;

// The label dialog: a field with "#" before it, the suggestions as chips, "Cancelar" and
// "Añadir". It closes with the typed label made plain (see typedLabel), a suggestion unchanged,
// or nothing.
Route* askLabel(QWidget* context, const QStringList& suggestions, std::function<void(std::optional<QString>)> done) {
    const Theme& th = activeTheme();
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    fieldRow->addWidget(plainLabel(QStringLiteral("#"), th.text.bodyLarge.withColor(th.tokens.inkMuted)));
    auto* field = new QLineEdit;
    field->setObjectName(keys::askLabelField());
    field->setPlaceholderText(QStringLiteral("casa, urgente, recados…"));
    fieldRow->addWidget(field, 1);
    col->addLayout(fieldRow);
    DialogSurface* dialog = nullptr;
    // With no suggestions the dialog has no chip row at all, so the column spacing leaves no empty
    // gap under the field.
    if (!suggestions.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        for (const QString& s : suggestions) {
            auto* chip = new KitChip(QStringLiteral("#") + s);
            chip->setObjectName(keys::askLabelSuggestion(s));
            chip->setCheckable(false);
            // The value is the bare suggestion: the "#" is put on the chip's text and is not part
            // of the label. A click on "#casa" closes with "casa" at once, whatever the field
            // holds.
            QObject::connect(chip, &QAbstractButton::clicked, chip, [chip, s] { closeRoute(chip, s); });
            flow->addWidget(chip);
        }
        col->addWidget(chips);
    }
    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    auto* add = dialogButton(ButtonVariant::filled, QStringLiteral("Añadir"));
    add->setObjectName(keys::askLabelAdd());
    dialog = alertDialog(QStringLiteral("Añadir etiqueta"), content, {cancel, add});
    dialog->setPreferredWidth(340);
    // Shared by the button and the Enter key. When typedLabel finds no label in the text, the
    // dialog still closes, with an empty QVariant that the handler below turns into nothing, just
    // as for "Cancelar".
    const auto submit = [dialog, field] {
        const std::optional<QString> label = typedLabel(field->text());
        closeRoute(dialog, label ? QVariant(*label) : QVariant());
    };
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(add, &QAbstractButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.initialFocus = field;
    // Cancelling, a dismissal without a value and an empty string all reach `done` as nullopt, so
    // callers have one case to test. `done` is moved into the handler because it runs after this
    // function has returned.
    return OverlayHost::of(context)->push(dialog, o, [done = std::move(done)](RouteResult r) {
        if (!done) return;
        if (r && r->canConvert<QString>() && !r->toString().isEmpty()) done(r->toString());
        else done(std::nullopt);
    });
}

// One person of the assignment chooser: avatar, name (" (yo)" for the user) and a check on the
// current assignee.
class AssigneeChoice : public DetailRow {
public:
    // `name` comes apart from the profile because the caller may have added " (yo)" to it. The
    // avatar and label cover most of the row, so the mouse has to pass through the labels for a
    // click on the text to count as a click on the row.
    AssigneeChoice(const Profile& profile, const QString& name, bool current) {
        const Theme& th = activeTheme();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 8, 24, 8);
        row->setSpacing(12);
        row->addWidget(new UserAvatar(profile, 14));
        QLabel* label = plainLabel(name, th.text.bodyLarge.withColor(th.tokens.ink));
        label->setWordWrap(false);
        row->addWidget(label, 1);
        if (current) row->addWidget(new TolvaIcon(IconGlyph{0xE184, IconFont::fill}, 20.0, th.tokens.accent));
        passMouseThroughLabels();
    }
};

// The row for inviting someone, put after the people when the plan allows it. Drawn in the accent
// color to tell it from a person; choosing it closes with kInviteChoice instead of a user id.
class InviteChoice : public DetailRow {
public:
    InviteChoice() {
        const Theme& th = activeTheme();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 10, 24, 10);
        row->setSpacing(12);
        row->addWidget(new TolvaIcon(IconGlyph{0xE4D1}, 20.0, th.tokens.accent));
        QLabel* label = plainLabel(QStringLiteral("Invitar a alguien…"), th.text.bodyLarge.withColor(th.tokens.accent));
        label->setWordWrap(false);
        row->addWidget(label, 1);
        passMouseThroughLabels();
    }
};

// The jobs of attachRun, as coroutines of their own: everything they use is theirs by value.
QCoro::Task<> uploadJob(QPointer<AppController> app, QString taskId, QString name, QByteArray bytes) {
    // With the controller gone the job ends without an error, so attachRun has no failure to
    // report.
    if (!app) co_return;
    co_await app->uploadAttachment(taskId, name, bytes);
}

// Downloads the whole attachment into memory and then hands it to the file service. The service is
// looked up first, so that its absence fails before any download; the exception ends in attachRun,
// which tells the user. The `files` pointer is kept across the download, so the service has to
// outlive it.
QCoro::Task<> openJob(QPointer<AppController> app, QString attachmentId, QString name) {
    if (!app) co_return;
    Files* files = taskDetailServices().files;
    if (!files) throw std::runtime_error("no files service");
    const QByteArray bytes = co_await app->downloadAttachment(attachmentId);
    co_await files->open(name, bytes);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Labels

void TaskDetailPage::addLabel() {
    if (!m_app || !m_model.canEdit) return;
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t) return;
    const QStringList suggestions = labelSuggestions(m_app->labelsInUse(), t->labels);
    QPointer<TaskDetailPage> self(this);
    askLabel(this, suggestions, [self](std::optional<QString> label) {
        if (!label || !self || !self->m_app) return;
        // Added to the labels the task has now, which may have changed while the dialog was open.
        const std::optional<Task> now = self->liveTask(self->m_taskId);
        if (!now) return;
        // setLabels gets the complete list, not just the addition: a task with "casa" and the new
        // label "urgente" is written as "casa", "urgente".
        self->m_app->setLabels(now->id, now->labels + QStringList{*label});
    });
}

// Works from the labels the task has now, not from those on screen, because the whole list is
// written back: a stale one would undo changes made elsewhere.
void TaskDetailPage::removeLabel(const QString& label) {
    if (!m_app || !m_model.canEdit) return;
    if (const std::optional<Task> t = liveTask(m_taskId)) m_app->setLabels(t->id, withoutLabel(t->labels, label));
}

// ---------------------------------------------------------------------------------------------
// Assignee and invitation

void TaskDetailPage::assign() {
    // Asks assignPlan what can be offered: a chooser of people, an invitation when nobody else is
    // there, or, for any other kind, nothing happens.
    if (!m_app || !m_model.canEdit) return;
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t) return;
    const std::optional<TaskList> list = m_app->listById(t->listId);
    if (!list) return;
    // Members are asked for when the list has at least two; for a list of one, assignPlan gets an
    // empty list.
    const QList<Member> members = list->memberCount >= 2 ? m_app->members(list->id) : QList<Member>();
    const AssignPlan plan = assignPlan(members, *list);
    QPointer<TaskDetailPage> self(this);
    // A copy, since the callbacks below run after this function has returned and its locals are
    // gone.
    const TaskList target = *list;
    if (plan.kind == AssignPlan::Kind::chooser) {
        // With no user the id is empty, and the rows carry no " (yo)" for a person with a real id.
        const QString me = m_app->user() ? m_app->user()->id : QString();
        const std::optional<QString> current = t->assigneeId;
        showChoices(
            this,
            [plan, me, current](QWidget*) {
                QList<QWidget*> rows;
                for (const Member& m : plan.eligible) {
                    const QString name = m.profile.displayName + (m.profile.id == me ? QStringLiteral(" (yo)") : QString());
                    auto* row = new AssigneeChoice(m.profile, name, current && *current == m.profile.id);
                    row->setObjectName(keys::assignTo(m.profile.id));
                    const QString id = m.profile.id;
                    QObject::connect(row, &QAbstractButton::clicked, row, [row, id] { closeRoute(row, id); });
                    rows << row;
                }
                if (plan.canInvite) {
                    auto* invite = new InviteChoice;
                    invite->setObjectName(keys::assignInvite());
                    QObject::connect(invite, &QAbstractButton::clicked, invite,
                                     [invite] { closeRoute(invite, kInviteChoice); });
                    rows << invite;
                }
                return rows;
            },
            [self, target](RouteResult r) {
                // The invitation marker is tested first, since otherwise it would be assigned as
                // if it were a user id. Closing without a choice leaves the assignee as it was.
                if (!r || !self || !self->m_app) return;
                const QString value = r->toString();
                if (value == kInviteChoice) self->inviteToList(target);
                else if (!value.isEmpty()) self->m_app->assign(self->m_taskId, value);
            },
            ChoicesOptions{QStringLiteral("Asignar a")});
    } else if (plan.kind == AssignPlan::Kind::offerInvite) {
        ConfirmOptions options;
        options.message = QStringLiteral("En «") + list->displayName() +
                          QStringLiteral("» solo estás tú. Invita a alguien a la lista y podrás asignarle tareas.");
        confirm(
            this, QStringLiteral("Invitar"), QStringLiteral("Asignar a alguien"),
            [self, target](bool ok) {
                if (ok && self) self->inviteToList(target);
            },
            options);
    }
}

// The qualification is needed: inside the class the plain name finds this method and hides the
// free function.
void TaskDetailPage::inviteToList(const TaskList& list) { verdanel::inviteToList(this, list); }

// ---------------------------------------------------------------------------------------------
// Files and photos

QCoro::Task<> TaskDetailPage::attachFile() {
    // The page can be destroyed while the picker is open, so after the await everything goes
    // through `self` and no member is touched directly.
    Files* files = taskDetailServices().files;
    QPointer<TaskDetailPage> self(this);
    if (!m_app || m_attaching) co_return;
    if (!files) {
        say(kAttachFailed);
        co_return;
    }
    // The server's maximum is checked against the file's size before anything is read.
    const int maxMb = m_app->serverInfo() ? m_app->serverInfo()->maxAttachmentMb : 25;
    std::optional<PickedFile> picked;
    try {
        // The limit is passed in bytes: 25 MB becomes 25 * 1048576 = 26214400.
        picked = co_await files->pick({}, {}, qint64(maxMb) * kMegabyte);
    } catch (const FileTooLarge&) {
        // Caught apart from other failures so that the message can name the limit, in the same
        // megabytes that were passed to the picker.
        if (self) self->say(QStringLiteral("El archivo supera el máximo de %1 MB.").arg(maxMb));
        co_return;
    } catch (const std::exception& e) {
        if (self) self->say(errorText(e, kAttachFailed));
        co_return;
    }
    // A cancelled picker ends here, before the busy marker is set, so there is nothing to undo.
    if (!self || !picked) co_return;
    self->uploadPicked(QStringLiteral("upload"), picked->name, picked->bytes);
}

// Uses the injected function if there is one, else the kit's dialog over the cameras. Having
// neither is thrown as an error, so that it reaches the user the same way as a camera that cannot
// be opened.
void TaskDetailPage::takePhoto() {
    if (!m_app || m_attaching) return;
    const TaskDetailServices& services = taskDetailServices();
    QPointer<TaskDetailPage> self(this);
    // Runs when the photo dialog ends, by which time the page may be gone; closing without a photo
    // does nothing.
    auto done = [self](std::optional<CapturedPhoto> photo) {
        if (!self || !photo) return;
        self->uploadPicked(QStringLiteral("photo"), photo->name, photo->bytes);
    };
    try {
        if (services.takePhoto) {
            services.takePhoto(this, done);
        } else if (services.cameras) {
            PhotoCaptureDialog::take(this, *services.cameras, done, m_app->clock());
        } else {
            throw std::runtime_error("no camera service");
        }
    } catch (const std::exception& e) {
        say(errorText(e, phototext::openFailed));
    }
}

void TaskDetailPage::uploadPicked(const QString& marker, const QString& name, const QByteArray& bytes) {
    QPointer<AppController> app = m_app;
    const QString taskId = m_taskId;
    // The job captures the controller and copies, not the page, so an upload goes on after the
    // page is closed. The lambda just calls uploadJob, whose parameters live in its own coroutine
    // frame.
    attachRun(marker, [app, taskId, name, bytes] { return uploadJob(app, taskId, name, bytes); });
}

// Does not ask for canEdit, since opening changes nothing in the task. The marker is the
// attachment's id, which tells this job from "upload" and "photo".
void TaskDetailPage::openAttachment(const QString& id, const QString& name) {
    if (m_attaching) return;
    QPointer<AppController> app = m_app;
    attachRun(id, [app, id, name] { return openJob(app, id, name); });
}

void TaskDetailPage::removeAttachment(const QString& id, const QString& name) {
    if (!m_model.canEdit) return;
    QPointer<TaskDetailPage> self(this);
    ConfirmOptions options;
    options.message = QStringLiteral("Se borra para toda la lista.");
    options.destructive = true;
    // The id is captured by value: the reference parameter may be dead by the time the user
    // answers.
    confirm(
        this, QStringLiteral("Quitar"), QStringLiteral("Quitar «") + name + QStringLiteral("»"),
        [self, id](bool ok) {
            if (ok && self && self->m_app) self->m_app->deleteAttachment(id);
        },
        options);
}

// Sets the marker, runs the job, reports a failure and clears the marker. Callers check
// m_attaching first, because a second job would overwrite the marker of the first. The parameters
// are taken by value so that they survive the suspension.
QCoro::Task<> TaskDetailPage::attachRun(QString marker, std::function<QCoro::Task<>()> job) {
    QPointer<TaskDetailPage> self(this);
    m_attaching = marker;
    // Before the await, so that the page shows the job as running from the start.
    refresh();
    // Kept in a local so that the handlers touch no member: whether the page still exists is
    // checked once, after them.
    std::optional<QString> failure;
    try {
        co_await job();
    } catch (const std::exception& e) {
        failure = errorText(e, kAttachFailed);
    } catch (...) {
        qDebug() << "error: unknown";
        failure = kAttachFailed;
    }
    // A page that went away meanwhile says nothing; the controller still stored an upload.
    if (!self) co_return;
    if (failure) self->say(*failure);
    // Cleared before the refresh, because the marker is one of the inputs the model is computed
    // from; the other way round the page would still look busy.
    self->m_attaching.reset();
    self->refresh();
}

}  // namespace verdanel
