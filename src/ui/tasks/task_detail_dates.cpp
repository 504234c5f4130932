// The task detail's choosers of dates, reminders and repeat rules, and its conversation.
#include <QLabel>

#include "core/dates.h"
#include "state/app_controller.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/time_picker.h"
#include "ui/kit/tolva_icons.h"
#include "ui/tasks/recurrence_dialog.h"
#include "ui/tasks/task_comments.h"
#include "ui/tasks/task_dates.h"
#include "ui/tasks/task_detail.h"
#include "ui/tasks/task_repeat.h"

namespace verdanel {

namespace {

// These glyphs and the two helpers below stay local to this source; the choosers share them so
// that their rows look alike.
constexpr IconGlyph kToday{0xE10B};
constexpr IconGlyph kPickDate{0xE109};
constexpr IconGlyph kClock{0xE19B};
constexpr IconGlyph kBell{0xE0CF};
constexpr IconGlyph kRepeat{0xE037};
constexpr IconGlyph kCheck{0xE183};
constexpr IconGlyph kTune{0xE435};

// A choice's trailing text in the small muted style.
QLabel* trailingText(const QString& text) {
    const Theme& th = activeTheme();
    auto* l = plainLabel(text, th.text.bodySmall.withColor(th.tokens.inkMuted));
    // Wrapping is turned off so that a short text at the row's end stays on one line instead of
    // breaking when the row is narrow.
    l->setWordWrap(false);
    return l;
}

// A chooser row that closes its dialog with `value`.
KitListTile* choiceRow(const QString& key, const QString& label, const QString& subtitle, const IconGlyph& icon,
                       QWidget* trailing, std::function<void(KitListTile*)> onClick) {
    auto* row = new KitListTile(label, subtitle, icon, trailing);
    row->setObjectName(key);
    // The row is also the connection's context, so the handler cannot outlive the row it captures.
    // The handler receives the row because closeRoute needs a widget that stands inside the dialog
    // to be closed.
    QObject::connect(row, &QAbstractButton::clicked, row, [row, onClick = std::move(onClick)] { onClick(row); });
    return row;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Due date

void TaskDetailPage::pickDue() {
    // Every outcome of this chooser travels as one string: the key word "time", a choice's own
    // value, or the ISO text of a day from the picker. The result handler at the end therefore
    // does all the writing, and the row handlers only close routes.
    if (!m_app || !m_model.canEdit) return;
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t) return;
    const QDateTime now = m_app->clock().nowUtc();
    const QDate today = now.toLocalTime().date();
    // The choices are computed once and copied into the dialog's builder, so they do not shift
    // while the dialog is open, even if the clock passes midnight.
    const QList<DueChoice> choices = dueChoices(*t, now);
    const DateRange range = duePickerRange(today);
    // The picker opens on the present due date, or on today for a task that has none.
    const QDate initial = t->dueDate.value_or(today);
    // The dialogs answer later, when the page may already be destroyed. The guarded pointer turns
    // null in that case, and each callback tests it before touching the page.
    QPointer<TaskDetailPage> self(this);
    showChoices(
        this,
        [choices, range, initial, today](QWidget*) {
            QList<QWidget*> rows;
            for (const DueChoice& c : choices) {
                const IconGlyph icon = c.value == QLatin1String("time")   ? kClock
                                       : c.value == QLatin1String("pick") ? kPickDate
                                                                          : kToday;
                rows << choiceRow(keys::dueChoice(c.key), c.label, {}, icon, nullptr, [c, range, initial, today](KitListTile* row) {
                    // Only "pick" needs a second dialog. Any other value closes the chooser at
                    // once and goes to the result handler as it is.
                    if (c.value != QLatin1String("pick")) {
                        closeRoute(row, c.value);
                        return;
                    }
                    // The picker stands over the chooser, which closes with its answer.
                    QPointer<KitListTile> chooser(row);
                    DatePickerOptions o;
                    o.first = range.first;
                    o.last = range.last;
                    o.today = today;
                    o.helpText = QStringLiteral("Fecha de vencimiento");
                    showDatePicker(
                        row, initial,
                        [chooser](std::optional<QDate> day) {
                            // The chooser can vanish while the picker is open, and then there is
                            // no route left to close.
                            if (!chooser) return;
                            // A cancelled picker closes the chooser too, but without a value, so
                            // the result handler stops at its first test and the due date stays
                            // unchanged.
                            if (day) closeRoute(chooser, isoDate(*day));
                            else closeRoute(chooser);
                        },
                        o);
                });
            }
            return rows;
        },
        [self](RouteResult r) {
            if (!r || !self || !self->m_app) return;
            // The task is read again, because it may have been changed or deleted while the dialog
            // was open. Using the copy from the opening would write back an old due time.
            const std::optional<Task> now = self->liveTask(self->m_taskId);
            if (!now) return;
            const QString value = r->toString();
            // "time" leads to the time picker, and any text that parses as a day is stored
            // together with the task's present time, so choosing a new day does not lose the hour.
            // A text that is neither changes nothing.
            if (value == QLatin1String("time")) self->pickDueTime();
            else if (const std::optional<QDate> day = parseIsoDate(value)) self->m_app->setDue(now->id, *day, now->dueTime);
        },
        ChoicesOptions{QStringLiteral("Fecha de vencimiento")});
}

// Asks for the hour of an existing due date. Without a date it returns at once, since setDue takes
// the day and the hour together and there would be no day to pass.
void TaskDetailPage::pickDueTime() {
    if (!m_app) return;
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t || !t->dueDate) return;
    // Nine o'clock is the suggestion when the task has no time yet. It also remains when the
    // stored text cannot be read: "25:00", for example, gives an invalid QTime, and the picker
    // still opens at 9:00.
    QTime initial(9, 0);
    if (t->dueTime) {
        const QTime read = QTime::fromString(*t->dueTime, QStringLiteral("H:m"));
        if (read.isValid()) initial = read;
    }
    QPointer<TaskDetailPage> self(this);
    showTimePicker(
        this, initial,
        [self](std::optional<QTime> time) {
            if (!time || !self || !self->m_app) return;
            const std::optional<Task> now = self->liveTask(self->m_taskId);
            // The date may have been removed while the picker was open. The hour is then dropped,
            // because it would have no day to belong to.
            if (!now || !now->dueDate) return;
            // The day comes from the fresh task, not from the one read at the opening, so a date
            // changed in the meantime survives and only the hour is replaced.
            self->m_app->setDue(now->id, *now->dueDate, dates::hhmm(time->hour(), time->minute()));
        },
        TimePickerOptions{QStringLiteral("Hora")});
}

// ---------------------------------------------------------------------------------------------
// Start date

void TaskDetailPage::pickStart() {
    // The start date has no list of ready choices, so the date picker opens directly and its
    // answer is written without a second step.
    if (!m_app || !m_model.canEdit) return;
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t) return;
    const QDate today = m_app->clock().today();
    // This range depends on no argument, unlike the due date's, which is computed from today.
    const DateRange range = startPickerRange();
    DatePickerOptions o;
    o.first = range.first;
    o.last = range.last;
    o.today = today;
    o.helpText = QStringLiteral("Fecha de inicio");
    QPointer<TaskDetailPage> self(this);
    showDatePicker(
        this, t->startDate.value_or(today),
        [self](std::optional<QDate> day) {
            // A cancelled picker, a destroyed page, a missing controller or a deleted task each
            // end here without a write. The id alone is enough afterwards, as no other field of
            // the task is passed on.
            if (!day || !self || !self->m_app || !self->liveTask(self->m_taskId)) return;
            self->m_app->setStartDate(self->m_taskId, *day);
        },
        o);
}

// ---------------------------------------------------------------------------------------------
// Reminders

void TaskDetailPage::pickReminder() {
    // There is no test of canEdit here, unlike for the dates and the repeat rule: reminders belong
    // to the user, not to the list, so a viewer may set one.
    if (!m_app) return;
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t) return;
    const QDateTime now = m_app->clock().nowUtc();
    const QList<ReminderChoice> choices = reminderChoices(*t, now);
    QPointer<TaskDetailPage> self(this);
    showChoices(
        this,
        [choices, self](QWidget*) {
            QList<QWidget*> rows;
            for (const ReminderChoice& c : choices) {
                // A null pointer tells the row to show nothing at its end; an empty label would
                // still be a widget in the layout.
                QWidget* trailing = c.trailing.isEmpty() ? nullptr : trailingText(c.trailing);
                const IconGlyph icon = c.kind == ReminderChoice::Kind::custom ? kPickDate : kBell;
                rows << choiceRow(keys::reminderChoice(c.key), c.label, c.subtitle, icon, trailing, [c, self](KitListTile* row) {
                    // Ready choices answer with their key, while the custom one answers with a
                    // QDateTime. The type of the result is what tells them apart later.
                    if (c.kind != ReminderChoice::Kind::custom) {
                        closeRoute(row, c.key);
                        return;
                    }
                    // pickDateTime is a method of the page, so the page must still exist, not only
                    // the row that was clicked.
                    if (!self) return;
                    QPointer<KitListTile> chooser(row);
                    // The row is passed as the caller, so both pickers open over the chooser. The
                    // choice's own moment is where they start.
                    self->pickDateTime(row, c.at, [chooser](std::optional<QDateTime> at) {
                        if (!chooser) return;
                        if (at) closeRoute(chooser, *at);
                        else closeRoute(chooser);
                    });
                });
            }
            return rows;
        },
        [self, choices](RouteResult r) {
            if (!r || !self || !self->m_app) return;
            const std::optional<Task> now = self->liveTask(self->m_taskId);
            if (!now) return;
            // This test must come before toString, because a QVariant also converts a QDateTime to
            // text. That text would match no key, and the chosen moment would be lost.
            if (r->typeId() == QMetaType::QDateTime) {
                self->m_app->addReminder(now->id, r->toDateTime());
                return;
            }
            const QString key = r->toString();
            // The key is looked up in the same copy of the choices that built the rows. The loop
            // does not stop at a match, so keys have to be unique, or one click would add several
            // reminders.
            for (const ReminderChoice& c : choices) {
                if (c.key != key) continue;
                // A relative choice passes its offset in minutes with the whole task, and an
                // absolute one passes just a moment with the task's id. The custom kind has no
                // branch, as its answer was handled above.
                if (c.kind == ReminderChoice::Kind::relative) self->m_app->addRelativeReminder(*now, c.offsetMinutes);
                else if (c.kind == ReminderChoice::Kind::absolute) self->m_app->addReminder(now->id, c.at);
            }
        },
        ChoicesOptions{QStringLiteral("Recordarme")});
}

// Asks for a day, then for an hour, and hands the moment in UTC to `done`. Each way out calls
// `done`, with no value when the user cancels, a widget is gone or the moment has passed, because
// the caller waits for that call to close its own dialog.
void TaskDetailPage::pickDateTime(QWidget* caller, const QDateTime& initial,
                                  std::function<void(std::optional<QDateTime>)> done) {
    if (!m_app) {
        done(std::nullopt);
        return;
    }
    const QDateTime now = m_app->clock().nowUtc();
    const DateRange range = reminderPickerRange(now);
    // The pickers work with local days and hours, so the moment is converted first. Near midnight
    // the UTC day can differ from the one the user sees.
    const QDateTime start = initial.toLocalTime();
    DatePickerOptions o;
    o.first = range.first;
    o.last = range.last;
    // The first day of the range also serves as today, so the two cannot disagree.
    o.today = range.first;
    QPointer<QWidget> from(caller);
    QPointer<TaskDetailPage> self(this);
    showDatePicker(
        caller, start.date(),
        [from, self, start, done](std::optional<QDate> day) {
            // The time picker opens over the same caller, so a caller that has disappeared ends
            // the flow just as a cancelled day does.
            if (!day || !from || !self) {
                done(std::nullopt);
                return;
            }
            showTimePicker(
                from, start.time(),
                [from, self, day, done](std::optional<QTime> time) {
                    if (!time || !from || !self || !self->m_app) {
                        done(std::nullopt);
                        return;
                    }
                    const QDateTime at = dates::localDateTime(*day, time->hour(), time->minute());
                    // The clock is read again, since time has passed while the user was choosing.
                    // The moment must be strictly later: 10:00 chosen at 10:00:30 is refused. One
                    // side is local and the other UTC, but QDateTime compares the instants they
                    // stand for.
                    if (at > self->m_app->clock().nowUtc()) {
                        done(at.toUTC());
                        return;
                    }
                    self->say(QStringLiteral("Esa hora ya ha pasado. Elige una hora futura."));
                    // After the message the answer is empty, so the reminder chooser closes as
                    // well and the user starts again from the page.
                    done(std::nullopt);
                },
                TimePickerOptions{QStringLiteral("Hora")});
        },
        o);
}

// ---------------------------------------------------------------------------------------------
// Repeat rules

void TaskDetailPage::pickRepeat() {
    if (!m_app || !m_model.canEdit) return;
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t) return;
    const QDateTime now = m_app->clock().nowUtc();
    // The rules are anchored on the due date, or on the local day when there is none.
    const QDate anchorDate = t->dueDate.value_or(now.toLocalTime().date());
    const RepeatAnchor anchor = repeatAnchor(anchorDate);
    // A stored rule that does not parse counts as no rule, so the chooser still opens.
    const std::optional<Recurrence> current = t->recurrence ? Recurrence::parse(*t->recurrence) : std::nullopt;
    const QList<RepeatChoice> choices = repeatChoices(anchor, current);
    QPointer<TaskDetailPage> self(this);
    showChoices(
        this,
        [choices](QWidget*) {
            QList<QWidget*> rows;
            for (int i = 0; i < choices.size(); ++i) {
                const RepeatChoice& c = choices[i];
                // The tick is made inside the builder, so it exists only for a dialog that is
                // really shown and takes the accent of the theme in force then.
                QWidget* tick = c.current ? new TolvaIcon(kCheck, 20.0, activeTheme().tokens.accent) : nullptr;
                rows << choiceRow(keys::repeatChoice(i), c.label, {}, kRepeat, tick,
                                  [i](KitListTile* row) { closeRoute(row, i); });
            }
            // The answer is an index into the choices, and -1 stands for the custom row, which can
            // never be a real index.
            rows << choiceRow(keys::repeatCustom(), QStringLiteral("Personalizar…"),
                              QStringLiteral("Cada cuánto, qué días, cuándo termina y desde cuándo contar"), kTune,
                              nullptr, [](KitListTile* row) { closeRoute(row, -1); });
            return rows;
        },
        [self, choices, current, anchor, anchorDate, now](RouteResult r) {
            if (!r || !self || !self->m_app) return;
            const std::optional<Task> task = self->liveTask(self->m_taskId);
            if (!task) return;
            const int index = r->toInt();
            // With five choices, 0 to 4 are taken directly, and -1 fails the first half of the
            // test and falls through to the dialog for custom rules.
            if (index >= 0 && index < choices.size()) {
                const std::optional<Recurrence> inUse =
                    task->recurrence ? Recurrence::parse(*task->recurrence) : std::nullopt;
                // carriedRule gets the rule the task has now, not the one read at the opening. The
                // setting of where to count from is passed back unchanged, because a ready choice
                // says nothing about it.
                self->m_app->setRecurrence(*task, carriedRule(choices[index].rule, inUse).format(), task->recurFrom);
                return;
            }
            // This dialog starts from the rule, anchor and time read when the chooser opened, but
            // from the task's present recurFrom.
            showRecurrenceDialog(self, customStart(current, anchor), task->recurFrom, anchorDate, now,
                                 [self](std::optional<RecurrenceChoice> chosen) {
                                     if (!chosen || !self || !self->m_app) return;
                                     // A second dialog has been open since the last read, so the
                                     // task is fetched once more before writing. Here the count's
                                     // starting point comes from the user's answer too.
                                     const std::optional<Task> again = self->liveTask(self->m_taskId);
                                     if (!again) return;
                                     self->m_app->setRecurrence(*again, chosen->rule.format(), chosen->from);
                                 });
        },
        ChoicesOptions{QStringLiteral("Repetir")});
}

void TaskDetailPage::skipOccurrence() {
    if (!m_app || !m_model.canEdit) return;
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t) return;
    // The last occurrence ends the series; the controller says so itself.
    const std::optional<QString> next = m_app->skipOccurrence(*t);
    // Without a next day there is nothing to announce here, so the page stays silent.
    if (!next) return;
    if (const std::optional<QDate> day = parseIsoDate(*next))
        say(QStringLiteral("Saltada: ahora toca el ") + dates::shortDate(*day, m_app->clock()));
}

// ---------------------------------------------------------------------------------------------
// Comments and history

void TaskDetailPage::refreshConversation() {
    // Copies the comment and history parts of m_model into their widgets, so the model has to be
    // rebuilt before this runs. An empty list is passed when comments are not to be shown, which
    // clears rows left from an earlier state.
    m_comments->setRows(m_model.showComments ? m_model.comments : QList<CommentRowModel>());
    // Both tests are needed: the model can report comments by their count while none of them are
    // loaded yet, and an empty block should not take up space.
    m_comments->setVisible(m_model.showComments && !m_model.comments.isEmpty());
    // isVisibleTo asks whether the block would show if the page did. Plain isVisible is false
    // while the page itself is hidden, so a refresh at that moment would drop the gap.
    m_commentsGap->setVisible(m_comments->isVisibleTo(this));
    m_history->setLines(m_model.history);
    m_historyGap->setVisible(!m_model.history.isEmpty());
    m_composer->restyle();
}

// Deletes only after the user confirms. The id is copied into the callback, because the reference
// may no longer be valid when the answer arrives.
void TaskDetailPage::confirmDeleteComment(const QString& commentId) {
    if (!m_app) return;
    QPointer<TaskDetailPage> self(this);
    ConfirmOptions options;
    options.destructive = true;
    confirm(
        this, QStringLiteral("Borrar"), QStringLiteral("Borrar comentario"),
        [self, commentId](bool ok) {
            if (ok && self && self->m_app) self->m_app->deleteComment(commentId);
        },
        options);
}

}  // namespace verdanel
