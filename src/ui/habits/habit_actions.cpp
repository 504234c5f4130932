/*
 * Carries out what the user does to a habit's day: marking it, adding an amount, recording a
 * relapse or writing a note. Each action finds the controller through the widget's scope, derives
 * a log key and writes a HabitLogChange or a relapse through it; without a controller nothing is
 * written. The menu offers actions as plain strings, which onHabitAction() sends to the note
 * dialog, the edit slot or markHabitDay(). The dialogs answer later through route callbacks, so
 * these hold the controller weakly.
 */
#include "ui/habits/habit_actions.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/habit_calendar.h"
#include "core/habit_stats.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_picker.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// The upper limit of an amount reached by adding; the target that \"done\" writes is not limited
// by it.
constexpr int kMaxAmount = 9999;
constexpr IconGlyph kDoneIcon{0xE183};
constexpr IconGlyph kSkipIcon{0xE5A7};
constexpr IconGlyph kFailIcon{0xE4F7};
constexpr IconGlyph kRelapseIcon{0xE037};
constexpr IconGlyph kNoteIcon{0xE34D};
constexpr IconGlyph kEditIcon{0xE3B5};
constexpr IconGlyph kMoreIcon{0xE1FF};
constexpr IconGlyph kClockIcon{0xE19B};
constexpr IconGlyph kCalendarIcon{0xE10B};

// Accepts a null context, so callers need only test the result.
AppController* controllerOf(const QWidget* context) {
    return context ? AppScope::read<AppController>(context) : nullptr;
}

// Looks the log up by the same period key that the writing methods use, so the menu shows the
// state its actions will change.
std::optional<HabitLog> periodLog(AppController& c, const Habit& habit, const QDate& day) {
    return c.habitLogFor(habit.id, habitPeriodKey(habit, day));
}

// Marking a habit as done passes this full list, which ticks every step at once.
QStringList stepIds(const Habit& habit) {
    QStringList ids;
    for (const HabitChecklistItem& step : habit.checklist) ids.append(step.id);
    return ids;
}

// A section label of the relapse dialog ("CUÁNDO FUE").
QLabel* dialogLabel(const QString& text) {
    const Theme& th = activeTheme();
    return plainLabel(text, th.text.labelSmall.withColor(th.tokens.inkMuted));
}

QPlainTextEdit* noteField(const QString& key, const QString& hint, const QString& text, int minLines, int maxLines) {
    auto* field = new QPlainTextEdit;
    field->setObjectName(key);
    field->setPlaceholderText(hint);
    field->setPlainText(text);
    // Tab moves to the next control instead of typing a tab, so the dialog's buttons stay
    // reachable from the keyboard.
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    // Sized in lines of the current font plus 16 px: with a line spacing of 20, a field of 2 to 3
    // lines is between 56 and 76 high.
    field->setMinimumHeight(line * minLines + 16);
    field->setMaximumHeight(line * maxLines + 16);
    return field;
}

// The dialog's room on both sides of its content.
int dialogPadding(const DialogSurface* dialog) {
    const QMargins m = dialog->column()->contentsMargins();
    return m.left() + m.right();
}

// A dialog of the content at its own width with "Cancelar" (closing with nothing) and the
// accepting button, which the caller connects.
struct HabitDialog {
    DialogSurface* surface;
    KitButton* accept;
};
HabitDialog habitDialog(const QString& title, QWidget* content, ButtonVariant variant, const QString& acceptLabel,
                        const QString& acceptKey) {
    auto* cancel = dialogButton(ButtonVariant::text, u"Cancelar"_s);
    auto* accept = dialogButton(variant, acceptLabel);
    accept->setObjectName(acceptKey);
    DialogSurface* dialog = alertDialog(title, content, {cancel, accept});
    // Reads the content's width now, so callers must fix that width before calling. The padding is
    // added so that the content itself keeps it.
    dialog->setPreferredWidth(content->width() + dialogPadding(dialog));
    // Closes without a value; the route callbacks take the missing result as \"nothing to do\".
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    return {dialog, accept};
}

// What the relapse dialog lets the user choose; it lives with the routine, not the dialog.
struct RelapseChoice {
    // \"now\" ignores `time` and reads the clock on confirmation; the other two modes use `time`.
    QString mode;  // "now", "earlier", "custom"
    QDateTime time;
};

}  // namespace

// Keeps a relapse out of the future: 18:30 chosen at 18:00 becomes 18:00, and earlier times pass
// unchanged.
QDateTime habitRelapseTime(const QDateTime& chosen, const QDateTime& now) { return chosen > now ? now : chosen; }

// Works as a toggle: giving the status the log already has returns it to pending, any other status
// replaces it. Negative habits accept only \"failed\", and setting that goes through the relapse
// dialog, while taking it back is immediate.
void markHabitDay(QWidget* context, const Habit& habit, const QDate& day, const QString& status) {
    AppController* c = controllerOf(context);
    if (!c) return;
    const QString key = habitPeriodKey(habit, day);
    const std::optional<HabitLog> log = c->habitLogFor(habit.id, key);
    if (habit.isNegative()) {
        if (status != u"failed"_s) return;
        if (log && log->isFailed()) {
            // Gives only the status; the value, steps, note and relapse time are left unset in the
            // change.
            c->setHabitLog(habit, key, {u"pending"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
            return;
        }
        confirmHabitRelapse(context, habit, day);
        return;
    }
    AppController::HabitLogChange change;
    // Undoing a status also resets the amount to 0 and unticks the steps, so the day does not stay
    // half filled.
    if (log && log->status == status) {
        change = {u"pending"_s, 0, QStringList(), std::nullopt, std::nullopt};
    } else if (status == u"done"_s) {
        // Done by hand means complete: a habit with a target of 8 gets a value of 8 and all its
        // steps.
        change = {status, habit.target, stepIds(habit), std::nullopt, std::nullopt};
    } else {
        // Skipped and failed days count no amount; the steps are not part of the change.
        change.status = status;
        change.value = 0;
    }
    c->setHabitLog(habit, key, change);
}

void addHabitAmount(QWidget* context, const Habit& habit, const QDate& day, int delta) {
    AppController* c = controllerOf(context);
    if (!c) return;
    const QString key = habitPeriodKey(habit, day);
    const std::optional<HabitLog> log = c->habitLogFor(habit.id, key);
    // Added in 64 bits, because a large delta could overflow an int before the clamp. From 9998,
    // adding 5 gives 9999; from 1, taking 3 gives 0.
    const qint64 sum = qint64(log ? log->value : 0) + delta;
    const int value = int(std::clamp<qint64>(sum, 0, kMaxAmount));
    AppController::HabitLogChange change;
    change.value = value;
    // The status follows the amount in both directions: with a target of 8, going from 7 to 8
    // marks it done and going back to 7 makes it pending. A skipped or failed status is replaced
    // too.
    change.status = value >= habit.target ? u"done"_s : u"pending"_s;
    c->setHabitLog(habit, key, change);
}

// Builds the dialog, lets its controls edit one shared choice and records the relapse only in the
// route's callback. `done` receives true only after recording, and false on cancelling or when the
// controller is missing.
void confirmHabitRelapse(QWidget* context, const Habit& habit, const QDate& day, std::function<void(bool)> done) {
    AppController* c = controllerOf(context);
    if (!c) {
        if (done) done(false);
        return;
    }
    const Clock& clock = c->clock();
    const QDateTime now = clock.nowLocal();
    // Compares with the habit calendar's game day, not with the clock's plain date.
    const bool isToday = day == habitGameDay(dates::Now(clock));
    const int best = habitBestStreak(habit, c->habitLogsFor(habit.id), dates::Now(clock));
    // Today opens on \"now\". Any other day opens on the custom mode at 12:00 of that day, a
    // neutral start the user can change.
    auto choice = std::make_shared<RelapseChoice>(
        isToday ? RelapseChoice{u"now"_s, now} : RelapseChoice{u"custom"_s, QDateTime(day, QTime(12, 0))});

    const Theme& th = activeTheme();
    auto* content = new QWidget;
    content->setFixedWidth(400);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The streak is mentioned only when there is one: 1 reads \"1 día\" and 4 reads \"4 días\".
    const QString intro = best < 1
        ? u"El contador volverá a empezar desde este momento, conservando tu historial."_s
        : u"Tu historial y tu mejor racha de %1 %2 se conservan."_s.arg(best).arg(best == 1 ? u"día"_s : u"días"_s);
    column->addWidget(plainLabel(intro, th.text.bodyMedium.withColor(th.tokens.inkMuted)));
    column->addSpacing(8);
    column->addWidget(dialogLabel(u"CUÁNDO FUE"_s));

    auto* timeButton = new KitButton(ButtonVariant::outlined);
    timeButton->setObjectName(keys::relapseTime());
    auto* dateButton = new KitButton(ButtonVariant::outlined);
    dateButton->setObjectName(keys::relapseDate());
    dateButton->setGlyph(kCalendarIcon);
    auto* customTime = new KitButton(ButtonVariant::outlined);
    // Shares its object name with timeButton. show() makes at most one of the two visible, since
    // their modes exclude each other.
    customTime->setObjectName(keys::relapseTime());
    auto* customRow = new QWidget;
    auto* customLayout = new QHBoxLayout(customRow);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->setSpacing(8);
    dateButton->setSizePolicy(QSizePolicy::Expanding, dateButton->sizePolicy().verticalPolicy());
    customLayout->addWidget(dateButton, 1);
    customLayout->addWidget(customTime);

    // Shows the mode's controls with the chosen time.
    auto show = [choice, timeButton, customRow, dateButton, customTime] {
        // The dialog's texts are Spanish, so the month name must not follow the system's language.
        const QLocale es(QLocale::Spanish, QLocale::Spain);
        const QString hhmm = choice->time.toString(u"HH:mm"_s);
        timeButton->setVisible(choice->mode == u"earlier"_s);
        timeButton->setGlyph(kClockIcon);
        timeButton->setText(u"Hoy a las "_s + hhmm);
        customRow->setVisible(choice->mode == u"custom"_s);
        dateButton->setText(es.toString(choice->time.date(), u"d MMM yyyy"_s));
        customTime->setText(hhmm);
    };
    const Clock* clockPtr = &clock;
    // The switch's callback needs the switch itself, which does not exist while the callback is
    // being written; the pointer is filled right after construction.
    auto switchRef = std::make_shared<QPointer<DioramaSwitch>>();
    std::weak_ptr<RelapseChoice> weak = choice;
    auto* modes = new DioramaSwitch(
        {DioramaItem{std::nullopt, keys::relapseMode(u"ahora"), u"Ahora"_s, u"now"_s},
         DioramaItem{std::nullopt, keys::relapseMode(u"antes"), u"Hoy antes"_s, u"earlier"_s},
         DioramaItem{std::nullopt, keys::relapseMode(u"otro"), u"Otro día"_s, u"custom"_s}},
        choice->mode,
        [weak, switchRef, show, clockPtr](const QVariant& v) {
            auto ch = weak.lock();
            if (!ch) return;
            // Going to \"now\" or \"custom\" leaves the time alone, so the custom controls start
            // from the last time held.
            ch->mode = v.toString();
            // "Hoy antes" starts an hour before the moment it is chosen, every time.
            if (ch->mode == u"earlier"_s) ch->time = clockPtr->nowLocal().addSecs(-3600);
            if (*switchRef) (*switchRef)->setValue(v);
            show();
        },
        true);
    *switchRef = modes;
    column->addWidget(modes);
    column->addWidget(timeButton);
    column->addWidget(customRow);
    column->addSpacing(8);
    column->addWidget(dialogLabel(u"QUÉ LO PROVOCÓ (OPCIONAL)"_s));
    QPlainTextEdit* note =
        noteField(keys::relapseNote(), u"Ej. Estrés al acabar el trabajo, cena fuera…"_s, {}, 2, 3);
    column->addWidget(note);
    // Brings the controls in line with the initial mode before the dialog is shown.
    show();

    const auto [dialog, ok] = habitDialog(u"Registrar recaída · "_s + habit.name, content, ButtonVariant::destructive,
                                          u"Registrar recaída"_s, keys::relapseConfirm());
    // The only place that closes the dialog with true, which is what the callback takes as
    // confirmation.
    QObject::connect(ok, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, true); });
    // Serves both time buttons, as they edit the same choice.
    const auto pickTime = [dialog, choice, show] {
        TimePickerOptions o;
        showTimePicker(dialog, choice->time.time(), [dialog = QPointer<DialogSurface>(dialog), choice, show](std::optional<QTime> t) {
            if (!dialog || !t) return;
            // Replaces the time of day and keeps the date; the seconds become 0. The picker may
            // answer after the dialog is gone, which the weak pointer catches.
            choice->time.setTime(QTime(t->hour(), t->minute()));
            show();
        }, o);
    };
    QObject::connect(timeButton, &QAbstractButton::clicked, dialog, pickTime);
    QObject::connect(customTime, &QAbstractButton::clicked, dialog, pickTime);
    QObject::connect(dateButton, &QAbstractButton::clicked, dialog, [dialog, choice, show, clockPtr] {
        const QDateTime current = clockPtr->nowLocal();
        DatePickerOptions o;
        o.first = QDate(2015, 1, 1);
        o.last = current.date();
        o.today = current.date();
        // The start date must lie within the picker's range, so a time in the future opens on
        // today.
        const QDate initial = choice->time > current ? current.date() : choice->time.date();
        showDatePicker(dialog, initial, [dialog = QPointer<DialogSurface>(dialog), choice, show](std::optional<QDate> d) {
            if (!dialog || !d) return;
            // Keeps the time of day, so choosing today with 23:00 at noon gives a future moment;
            // confirmation brings it back to the present.
            choice->time.setDate(*d);
            show();
        }, o);
    });

    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.followContent = true;
    QPointer<AppController> controller(c);
    QPointer<QWidget> opener(context);
    // A copy of the note kept up to date while typing, so that the route's callback needs no
    // access to the field, which belongs to the closing dialog.
    auto noteText = std::make_shared<QString>();
    QObject::connect(note, &QPlainTextEdit::textChanged, note, [note, noteText] { *noteText = note->toPlainText(); });
    OverlayHost::of(context)->push(
        dialog, o, [controller, opener, habit, choice, noteText, done](RouteResult result) {
            // A cancel brings no value and so counts as not confirmed; a controller that has gone
            // ends the same way.
            const bool confirmed = result && result->toBool();
            if (!confirmed || !controller) {
                if (done) done(false);
                return;
            }
            AppController& ctl = *controller;
            // Read again because the dialog may have been open for a while: opened at 18:00 and
            // confirmed at 18:05 in mode \"now\", it records 18:05.
            const QDateTime now = ctl.clock().nowLocal();
            const QDateTime at = habitRelapseTime(choice->mode == u"now"_s ? now : choice->time, now);
            // The key comes from the chosen moment, not from `day`: a dialog opened for Tuesday
            // and moved to Monday changes Monday's log.
            const QString key = habitDayKey(habitGameDay(at));
            // Must be read before recording, since it is what \"Deshacer\" restores.
            const std::optional<HabitLog> before = ctl.habitLogFor(habit.id, key);
            ctl.recordHabitRelapse(habit, at, noteText->trimmed());
            // The relapse is recorded even when the opening widget is gone; only the message with
            // its undo is dropped.
            if (opener) {
                SnackbarRequest request;
                request.text = u"Recaída registrada en «"_s + habit.name + u"»"_s;
                request.actionLabel = u"Deshacer"_s;
                request.onAction = [controller, habit, key, before] {
                    if (!controller) return;
                    AppController::HabitLogChange undo;
                    // Without an earlier log the day returns to pending, 0 and an empty note.
                    undo.status = before ? before->status : u"pending"_s;
                    undo.value = before ? before->value : 0;
                    undo.note = before ? before->note : QString();
                    // A day that was failed already gets its own relapse time back.
                    if (before && before->isFailed() && before->relapsedAt) undo.relapsedAt = *before->relapsedAt;
                    controller->setHabitLog(habit, key, undo);
                };
                SnackbarHost::of(opener)->show(request);
            }
            if (done) done(true);
        });
}

// Edits the note of the day's period. `done` runs once the dialog closes, saved or not, and
// straight away when there is no controller.
void editHabitNote(QWidget* context, const Habit& habit, const QDate& day, std::function<void()> done) {
    AppController* c = controllerOf(context);
    if (!c) {
        if (done) done();
        return;
    }
    const QString key = habitPeriodKey(habit, day);
    const std::optional<HabitLog> log = c->habitLogFor(habit.id, key);
    QPlainTextEdit* field = noteField(keys::habitNoteField(), u"Cómo fue, qué notaste…"_s, log ? log->note : QString(), 2, 5);
    auto* content = new QWidget;
    content->setFixedWidth(360);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(field);
    const auto [dialog, save] = habitDialog(u"Nota · "_s + habit.name, content, ButtonVariant::filled, u"Guardar"_s,
                                            keys::habitNoteSave());
    // The text is read at the click, while the field still exists, and travels as the route's
    // result.
    QObject::connect(save, &QAbstractButton::clicked, dialog,
                     [dialog, field] { closeRoute(dialog, field->toPlainText()); });
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.initialFocus = field;
    QPointer<AppController> controller(c);
    OverlayHost::of(context)->push(dialog, o, [controller, habit, key, done](RouteResult result) {
        // Cancelling gives no result and changes nothing, whereas saving an empty text is a result
        // and clears the note.
        if (controller && result && result->canConvert<QString>()) {
            // Only the note is set, so saving it does not mark the day.
            AppController::HabitLogChange change;
            change.note = result->toString().trimmed();
            controller->setHabitLog(habit, key, change);
        }
        if (done) done();
    });
}

// Builds the menu from the log's state. The row of the active status turns into its removal but
// keeps its value, because markHabitDay() takes a repeated status as undoing it.
QList<MenuEntry> habitActionItems(const QWidget* context, const Habit& habit, const std::optional<HabitLog>& log) {
    const TolvaTokens t = TolvaTokens::of(context);
    // Without a log no status matches, so every row offers to set its status.
    const QString status = log ? log->status : QString();
    const bool hasNote = log && !log->note.isEmpty();
    auto item = [&](const QString& value, IconGlyph icon, const QString& label, std::optional<QColor> color, bool on,
                    const QString& hint = {}) {
        MenuEntry e = menuItem(value, icon, label);
        e.row.hint = hint;
        e.row.iconSize = 20;
        // A given colour wins over the state: the failed row is always in the danger colour, while
        // the others turn from muted to accent when active.
        e.row.iconColor = color ? *color : (on ? t.accent : t.inkMuted);
        return e;
    };
    const MenuEntry note = item(u"note"_s, kNoteIcon, hasNote ? u"Editar nota…"_s : u"Añadir nota…"_s, {}, false);
    const MenuEntry edit = item(u"edit"_s, kEditIcon, u"Editar hábito"_s, {}, false);
    // A negative habit can only relapse, so done and skipped are not offered.
    if (habit.isNegative()) {
        const bool failed = status == u"failed"_s;
        return {item(u"failed"_s, kRelapseIcon, failed ? u"Quitar recaída de este día"_s : u"Registrar recaída…"_s,
                     t.danger, failed),
                note, menuDivider(), edit};
    }
    const bool done = status == u"done"_s;
    const bool skipped = status == u"skipped"_s;
    const bool failed = status == u"failed"_s;
    // The last argument is only the hint shown in the row; no shortcut is bound here.
    return {item(u"done"_s, kDoneIcon, done ? u"Quitar hecho"_s : u"Hecho"_s, {}, done, u"Alt+D"_s),
            item(u"skipped"_s, kSkipIcon, skipped ? u"Quitar salto"_s : u"Saltar"_s, {}, skipped, u"Alt+S"_s),
            item(u"failed"_s, kFailIcon, failed ? u"Quitar fallo"_s : u"Fallado"_s, t.danger, failed, u"Alt+F"_s),
            menuDivider(),
            note,
            edit};
}

QMenu* showHabitActionsAt(QWidget* context, const Habit& habit, const QDate& day, const QPoint& globalPos) {
    AppController* c = controllerOf(context);
    if (!c) return nullptr;
    QPointer<QWidget> guard(context);
    // The state is read when the menu opens, but the action looks the log up again, so it acts on
    // the day as it is then. If the context is gone, the choice is dropped.
    QMenu* menu = showMenuAt(context, globalPos, habitActionItems(context, habit, periodLog(*c, habit, day)),
                             [guard, habit, day](const QString& value) {
                                 if (guard) onHabitAction(guard, habit, day, value);
                             });
    if (menu)
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) a->setObjectName(keys::habitAction(a->data().toString()));
    return menu;
}

void onHabitAction(QWidget* context, const Habit& habit, const QDate& day, const QString& action) {
    if (action == u"note"_s) {
        editHabitNote(context, habit, day);
    } else if (action == u"edit"_s) {
        // An empty slot makes the edit action do nothing.
        if (const auto& slot = habitsPageSlots().editHabit) slot(context, habit);
    } else {
        // Everything else is taken as a status, so the menu's values must match the log's status
        // strings.
        markHabitDay(context, habit, day, action);
    }
}

HabitActionsButton::HabitActionsButton(const Habit& habit, const QDate& day, QWidget* parent)
    : KitButton(ButtonVariant::icon, {}, parent) {
    setGlyph(kMoreIcon);
    setToolTip(plainToolTip(u"Acciones"_s));
    setAccessibleName(u"Acciones"_s);
    set(habit, day);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Uses the habit and day held at the click, so a reused button acts on what it shows now.
        // The menu belongs to m_context when there is one, else to the button, and opens below it.
        showHabitActionsAt(m_context ? m_context.data() : this, m_habit, m_day, mapToGlobal(QPoint(0, height())));
    });
}

// Lets one button be reused for another habit or day; the object name moves with the habit.
void HabitActionsButton::set(const Habit& habit, const QDate& day) {
    m_habit = habit;
    m_day = day;
    setObjectName(keys::habitActions(habit.id));
}

void fillHabitActionSlots(HabitsPageSlots& table) {
    // Fills the slot only when it is empty, so a handler installed earlier stays.
    if (!table.markHabitDay) table.markHabitDay = markHabitDay;
}

}  // namespace verdanel
