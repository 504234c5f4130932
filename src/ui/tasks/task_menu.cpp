/*
 * Offers the actions on a task: its context menu, and the move and delete dialogs, which also take
 * several tasks at once. The menu's entries are computed from the task, the user's rights and
 * three dates; the key of the chosen entry then comes back to one handler, which calls the
 * controller or opens one of the dialogs. Rights are read from the store before anything is shown.
 * Menus and dialogs answer through callbacks, so these keep copies of the tasks and hold the
 * controller, and the menu's widget, by `QPointer`, testing them before use.
 */
#include "ui/tasks/task_menu.h"
#include "ui/kit/keyboard_focus.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>

#include "core/dates.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

namespace {

constexpr IconGlyph kCheckCircle{0xE183};

// The user's role on the task's list decides whether the menu may change it; a list missing
// from the store counts as read-only.
bool isEditable(AppController* controller, const Task& task) {
    if (!controller) return false;
    const std::optional<TaskList> list = controller->listById(task.listId);
    return list && list->canEdit();
}

// One target of the move dialog: the list's glyph in a 28 px box, its name, and a check on the
// list the tasks already share.
class MoveTargetRow : public QAbstractButton {
public:
    // The button's text is not painted, since `paintEvent` draws only the highlight; the name on
    // screen is the label added below.
    MoveTargetRow(const TaskList& list, bool current) {
        setObjectName(keys::moveTarget(list.id));
        setCursor(Qt::PointingHandCursor);
        setText(list.displayName());
        setAccessibleName(list.displayName());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 0, 24, 0);
        row->setSpacing(12);
        auto* glyphBox = new QWidget;
        glyphBox->setFixedSize(28, 28);
        auto* glyphLayout = new QHBoxLayout(glyphBox);
        glyphLayout->setContentsMargins(0, 0, 0, 0);
        glyphLayout->addWidget(new ListGlyph(list, 20, false), 0, Qt::AlignCenter);
        row->addWidget(glyphBox);
        const Theme& th = activeTheme();
        QLabel* name = plainLabel(list.displayName(), th.text.bodyLarge.withColor(th.tokens.ink));
        name->setWordWrap(false);
        row->addWidget(name, 1);
        if (current) {
            auto* check = new TolvaIcon(kCheckCircle, 20.0, th.tokens.accent);
            check->setObjectName(keys::moveTargetCheck());
            row->addWidget(check);
        }
        // Clicks and hover have to reach the button and not the glyph or the label above it.
        // `findChildren` sees only the children that exist already, so this must stay after the
        // last `addWidget`.
        for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Makes Qt repaint the row when the pointer enters or leaves, which `paintEvent` relies on
        // to show and remove the highlight.
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return QSize(320, 48); }

protected:
    void paintEvent(QPaintEvent*) override {
        // An idle row paints no background, so the dialog's surface shows through.
        if (!underMouse() && !KeyboardFocus::shows(this)) return;
        QPainter p(this);
        p.fillRect(rect(), activeTheme().hoverColor);
    }
};

}  // namespace

// `dayOfWeek` runs from 1 (Monday) to 7 (Sunday), so the last date is the first Monday after
// today. On a Wednesday 8 - 3 adds 5 days; on a Monday 8 - 1 adds 7, which gives next week's
// Monday and not today; on a Sunday 8 - 7 adds 1, the same day as tomorrow.
TaskMenuDates taskMenuDates(const QDate& today) {
    // Calendar arithmetic: on the eve of a clock change "now + 24 h" lands on the wrong day.
    return TaskMenuDates{today, today.addDays(1), today.addDays(8 - today.dayOfWeek())};
}

// Has no side effects and reads no clock or store: all it needs comes in as arguments. The keys
// given here are the strings that the handler in `showTaskContextMenu` compares, so a key must
// change in both places. On a read-only list just "open" and "copy" remain.
QList<MenuEntry> taskMenuEntries(const Task& task, bool editable, const TaskMenuDates& dates, bool canAddSubtask,
                                 const QColor& danger) {
    // False for a task without a due date, so such a task is offered all three dates, while a task
    // already due on one of them is not offered that one.
    const auto dueIs = [&](const QDate& day) { return task.dueDate && *task.dueDate == day; };
    QList<MenuEntry> out{menuItem(QStringLiteral("open"), IconGlyph{0xE5DF}, QStringLiteral("Abrir"))};
    if (editable) {
        // Both wordings share one key; the handler works out the direction from the task's own
        // state. The same holds for "myday", while "important" is a plain toggle.
        out << (task.isCompleted()
                    ? menuItem(QStringLiteral("complete"), IconGlyph{0xE18B}, QStringLiteral("Marcar como pendiente"))
                    : menuItem(QStringLiteral("complete"), IconGlyph{0xE185}, QStringLiteral("Marcar como hecha")));
        out << menuItem(QStringLiteral("myday"), IconGlyph{0xE473},
                        task.inMyDay ? QStringLiteral("Quitar de Mi día") : QStringLiteral("Añadir a Mi día"));
        out << (task.isImportant ? menuItem(QStringLiteral("important"), IconGlyph{0xE46A, IconFont::fill},
                                            QStringLiteral("Quitar importancia"))
                                 : menuItem(QStringLiteral("important"), IconGlyph{0xE46B},
                                            QStringLiteral("Marcar como importante")));
        out << menuDivider();
        // One level of nesting: a subtask gets no subtasks of its own. `canAddSubtask` tells
        // whether the caller supplied an action for it, so the entry never appears without effect.
        if (!task.isSubtask() && canAddSubtask)
            out << menuItem(QStringLiteral("add_subtask"), IconGlyph{0xE047}, QStringLiteral("Añadir subtarea"));
        if (!dueIs(dates.today)) out << menuItem(QStringLiteral("today"), IconGlyph{0xE7B3}, QStringLiteral("Vence hoy"));
        // On a Sunday tomorrow is also the next Monday, so this entry and the next one are then
        // both present or both absent.
        if (!dueIs(dates.tomorrow))
            out << menuItem(QStringLiteral("tomorrow"), IconGlyph{0xE10B}, QStringLiteral("Vence mañana"));
        if (!dueIs(dates.nextMonday))
            out << menuItem(QStringLiteral("next_week"), IconGlyph{0xE6A7}, QStringLiteral("Vence el lunes que viene"));
        if (task.dueDate) out << menuItem(QStringLiteral("no_date"), IconGlyph{0xE10D}, QStringLiteral("Quitar la fecha"));
        // Skipping needs an occurrence that is still open. Turning the task into a habit, below,
        // needs just the recurrence, so a completed repeating task can still be converted, but a
        // subtask cannot.
        if (task.recurrence && !task.isCompleted())
            out << menuItem(QStringLiteral("skip"), IconGlyph{0xE5A7}, QStringLiteral("Saltar esta vez"));
        if (!task.isSubtask() && task.recurrence)
            out << menuItem(QStringLiteral("to_habit"), IconGlyph{0xE7B5}, QStringLiteral("Convertir en hábito"));
        out << menuItem(QStringLiteral("move"), IconGlyph{0xE077}, QStringLiteral("Mover a…"));
    }
    out << menuItem(QStringLiteral("copy"), IconGlyph{0xE1CB}, QStringLiteral("Copiar el título"));
    if (editable)
        out << menuDivider() << menuItem(QStringLiteral("delete"), IconGlyph{0xE4A7}, QStringLiteral("Eliminar"), danger);
    return out;
}

// Reads the rights, fixes the dates, builds the entries and opens the menu, in that order. The
// handler works on the copy of the task taken here, so its choices match what the menu showed even
// if the task changes while the menu is open.
void showTaskContextMenu(QWidget* context, const Task& task, const QPoint& globalPos, std::function<void()> onOpen,
                         std::function<void()> onAddSubtask) {
    auto* controller = AppScope::read<AppController>(context);
    bool editable = false;
    // The menu's own read: a failure is told once and no menu opens.
    if (controller && !controller->guardReads([&] { editable = isEditable(controller, task); })) return;
    // Worked out once, before the menu opens, from the controller's clock.
    const Clock& clock = controller ? controller->clock() : Clock::real();
    // The handler captures these same dates, so a menu left open past midnight still sets the day
    // it offered.
    const TaskMenuDates dates = taskMenuDates(clock.today());
    // `onAddSubtask` has to be tested here, before it is moved into the handler below.
    const QList<MenuEntry> entries =
        taskMenuEntries(task, editable, dates, bool(onAddSubtask), TolvaTokens::of(context).danger);

    QPointer<QWidget> ctx(context);
    QPointer<AppController> c(controller);
    showMenuAt(context, globalPos, entries,
               [ctx, c, task, dates, onOpen = std::move(onOpen),
                onAddSubtask = std::move(onAddSubtask)](const QString& value) {
                   // The row may have been rebuilt away while the menu was open.
                   if (!ctx) return;
                   // The entries in this first chain are handled without the pointer `c`; those
                   // after it call the controller directly. The controller is therefore tested
                   // between the two chains, and "open" or "copy" still work without one.
                   if (value == QLatin1String("open")) {
                       if (onOpen) onOpen();
                   } else if (value == QLatin1String("copy")) {
                       QGuiApplication::clipboard()->setText(task.title);
                   } else if (value == QLatin1String("add_subtask")) {
                       if (onAddSubtask) onAddSubtask();
                   } else if (value == QLatin1String("move")) {
                       moveTasksTo(ctx, {task});
                   } else if (value == QLatin1String("delete")) {
                       deleteTasksConfirmed(ctx, {task});
                   }
                   if (!c) return;
                   if (value == QLatin1String("complete")) {
                       // The new state is the opposite of the one the menu showed, not of the one
                       // in the store now.
                       c->setCompleted(task, !task.isCompleted());
                   } else if (value == QLatin1String("myday")) {
                       if (task.inMyDay) c->removeFromMyDay(task.id);
                       else c->addToMyDay(task.id);
                   } else if (value == QLatin1String("important")) {
                       c->toggleImportant(task);
                   } else if (value == QLatin1String("today")) {
                       // The task's time of day goes along with each new date, so moving the day
                       // keeps the hour. Removing the date passes no time.
                       c->setDue(task.id, dates.today, task.dueTime);
                   } else if (value == QLatin1String("tomorrow")) {
                       c->setDue(task.id, dates.tomorrow, task.dueTime);
                   } else if (value == QLatin1String("next_week")) {
                       c->setDue(task.id, dates.nextMonday, task.dueTime);
                   } else if (value == QLatin1String("no_date")) {
                       c->setDue(task.id, std::nullopt);
                   } else if (value == QLatin1String("skip")) {
                       // The last occurrence of a series has no next date: the controller ends
                       // the series and says so itself.
                       const std::optional<QString> next = c->skipOccurrence(task);
                       // No next date, or one that cannot be parsed, means no message here. `ctx`
                       // is tested again because the controller call has run since the first test,
                       // and the snackbar needs a living widget to find its host.
                       const std::optional<QDate> day = next ? parseIsoDate(*next) : std::nullopt;
                       if (day && ctx) {
                           SnackbarRequest note;
                           note.text = QStringLiteral("Saltada: ahora toca el ") + dates::shortDate(*day, dates::Now(c->clock()));
                           SnackbarHost::of(ctx)->show(std::move(note));
                       }
                   } else if (value == QLatin1String("to_habit")) {
                       c->convertTaskToHabit(task);
                   }
               });
}

// Asks for a target list and moves the tasks there. `done`, which may be empty, gets true once a
// list was chosen and the moves were requested; it gets false when there is no user or no task,
// when the lists cannot be read, or when the dialog closes without a choice.
void moveTasksTo(QWidget* context, const QList<Task>& tasks, std::function<void(bool)> done) {
    auto* controller = AppScope::read<AppController>(context);
    const auto answer = [done](bool v) {
        if (done) done(v);
    };
    if (!controller || !controller->user() || tasks.isEmpty()) {
        answer(false);
        return;
    }
    // A set, so that several tasks of one list count as a single source: tasks from lists A, A
    // give one entry, and tasks from A, B give two.
    QSet<QString> sources;
    for (const Task& t : tasks) sources.insert(t.listId);
    QList<TaskList> targets;
    const bool read = controller->guardReads([&] {
        // Only lists that the user can edit are offered as targets, and areas are left out.
        for (const TaskList& list : controller->store()->lists(controller->user()->id))
            if (list.canEdit() && !list.isArea()) targets << list;
    });
    // After a failed read `targets` may be incomplete, so the dialog is not shown at all.
    if (!read) {
        answer(false);
        return;
    }
    // A check mark makes sense only when all the tasks share one list. With two or more sources no
    // row is marked.
    const std::optional<QString> current =
        sources.size() == 1 ? std::optional<QString>(*sources.begin()) : std::nullopt;
    const QString title = tasks.size() == 1 ? QStringLiteral("Mover a")
                                            : QStringLiteral("Mover %1 tareas a").arg(tasks.size());
    QPointer<AppController> c(controller);
    showChoices(
        context,
        [targets, current](QWidget*) {
            QList<QWidget*> out;
            for (const TaskList& list : targets) {
                auto* row = new MoveTargetRow(list, current && *current == list.id);
                // The click comes long after this loop has ended, so the lambda needs its own copy
                // of the id. `closeRoute` hands that id to the result callback below as the
                // dialog's answer.
                const QString id = list.id;
                QObject::connect(row, &QAbstractButton::clicked, row, [row, id] { closeRoute(row, QVariant(id)); });
                out << row;
            }
            return out;
        },
        [c, tasks, answer](RouteResult result) {
            if (!result || !c) {
                answer(false);
                return;
            }
            const QString listId = result->toString();
            // Tasks already in the chosen list keep their place (a subtask stays under its parent).
            for (const Task& t : tasks)
                if (t.listId != listId) c->moveTask(t, listId);
            // Also true when the tasks were all in the chosen list already: the answer tells that
            // a choice was made, not that something moved.
            answer(true);
        },
        ChoicesOptions{title});
}

void moveTaskTo(QWidget* context, const Task& task, std::function<void(bool)> done) {
    moveTasksTo(context, {task}, std::move(done));
}

// Deletes after a confirmation. `done` gets true only after the delete calls have been made;
// cancelling, skipping an occurrence or having nothing to delete gives false. A single open
// repeating task gets a dialog with three choices, and other cases get a plain confirmation.
void deleteTasksConfirmed(QWidget* context, const QList<Task>& tasks, std::function<void(bool)> done) {
    auto* controller = AppScope::read<AppController>(context);
    const auto answer = [done](bool v) {
        if (done) done(v);
    };
    // Tasks on missing or read-only lists drop out before the user is asked. Of five tasks with
    // two on read-only lists, the dialog speaks of three and deletes three.
    QList<Task> editable;
    if (controller && controller->user()) {
        const QString userId = controller->user()->id;
        controller->guardReads([&] {
            for (const Task& t : tasks) {
                const std::optional<TaskList> list = controller->store()->list(t.listId, userId);
                if (list && list->canEdit()) editable << t;
            }
        });
    }
    if (editable.isEmpty()) {
        answer(false);
        return;
    }
    QPointer<AppController> c(controller);
    const Task first = editable.first();
    // The size tested is that of the filtered list, so a larger selection with one editable task
    // can also end up here. A completed repeating task has no open occurrence to skip and takes
    // the plain confirmation below.
    if (editable.size() == 1 && first.recurrence && !first.isCompleted()) {
        const Theme& th = activeTheme();
        QLabel* message = plainLabel(
            QStringLiteral("«%1»: ¿saltar solo esta vez o eliminar la serie? Las repeticiones ya hechas se quedan en "
                           "el Histórico.")
                .arg(first.title),
            th.text.bodyMedium.withColor(th.tokens.inkMuted));
        auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
        auto* skip = dialogButton(ButtonVariant::text, QStringLiteral("Saltar esta vez"));
        skip->setObjectName(keys::deleteSkip());
        auto* series = dialogButton(ButtonVariant::destructive, QStringLiteral("Eliminar la serie"));
        series->setObjectName(keys::deleteSeries());
        DialogSurface* dialog = alertDialog(QStringLiteral("Esta tarea se repite"), message, {cancel, skip, series});
        // Cancel closes the dialog without a value, which the callback below sees as an empty
        // choice. The other two buttons send "skip" or "delete", the strings it compares.
        QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
        QObject::connect(skip, &QAbstractButton::clicked, dialog,
                         [dialog] { closeRoute(dialog, QVariant(QStringLiteral("skip"))); });
        QObject::connect(series, &QAbstractButton::clicked, dialog,
                         [dialog] { closeRoute(dialog, QVariant(QStringLiteral("delete"))); });
        OverlayOptions o;
        o.barrier = TolvaTokens::of(context).scrim;
        OverlayHost::of(context)->push(dialog, o, [c, first, answer](RouteResult r) {
            // Closing without a button and pressing Cancel both end as an empty string, so one
            // test covers them.
            const QString choice = r ? r->toString() : QString();
            if (!c || choice.isEmpty()) {
                answer(false);
                return;
            }
            if (choice == QLatin1String("skip")) {
                c->skipOccurrence(first);
                answer(false);  // nothing was deleted: a selection that asked stays
                return;
            }
            c->deleteTask(first.id);
            answer(true);
        });
        return;
    }
    // The wording follows the number of tasks that will really be deleted, not the number the
    // caller passed in.
    const bool one = editable.size() == 1;
    const QString title = one ? QStringLiteral("Eliminar tarea") : QStringLiteral("Eliminar %1 tareas").arg(editable.size());
    const QString message = one ? QStringLiteral("«%1» se eliminará para todas las personas de la lista.").arg(first.title)
                                : QStringLiteral("Se eliminarán para todas las personas de sus listas.");
    // The callback keeps its own copy of the filtered tasks, so it deletes the ones the dialog
    // announced even if the selection changes while the dialog is open.
    confirm(
        context, QStringLiteral("Eliminar"), title,
        [c, editable, answer](bool yes) {
            if (!yes || !c) {
                answer(false);
                return;
            }
            for (const Task& t : editable) c->deleteTask(t.id);
            answer(true);
        },
        ConfirmOptions{message, true});
}

}  // namespace verdanel
