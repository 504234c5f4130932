/*
 * Turns a task and what its caller resolved for it into a plain TaskTileModel, a value that a row
 * can compare and paint without reading the task again. The clock is read once into a TileNow, and
 * every date test and label works from that reading. buildTaskTileModel first settles the derived
 * flags, such as overdue and whether steps show, because the later sections for title, meta line,
 * buttons, steps, look and gestures choose from them. stepsShown and dateMetaLabel also stand
 * alone, so a caller can ask the same questions and get the same answers as the model. Apart from
 * a small per-thread cache of title tags, nothing is kept between calls.
 */
#include "ui/tasks/task_tile_model.h"

#include "core/hashtags.h"
#include "records/clock.h"
#include "ui/kit/keys.h"

namespace verdanel {

namespace {

// The tags of a title. A row is modelled again at every refresh and resize, and a long title (a
// pasted page) holds thousands of tags: the tags of the last long title are kept.
QStringList tagsOfTitle(const QString& title) {
    // Titles under 1000 UTF-16 units are parsed each time and bypass the cache, so short rows
    // modelled in between do not push out the one long title it holds.
    if (title.size() < 1000) return titleHashtags(title);
    thread_local QString lastTitle;
    thread_local QStringList lastTags;
    // Both statics start empty and change together. They are thread-local, so no lock is needed.
    // An empty title cannot match the initial state by accident, as it has already returned above.
    if (title != lastTitle) {
        lastTags = titleHashtags(title);
        lastTitle = title;
    }
    return lastTags;
}

// An invalid date counts as no date, so the labels below need only one test for both.
std::optional<QString> isoOf(const std::optional<QDate>& d) {
    if (!d || !d->isValid()) return std::nullopt;
    return isoDate(*d);
}

// Due before today, or today at a time earlier than the current minute.
bool isOverdueTask(const Task& t, const TileNow& now) {
    // A completed task is not overdue, however old its date.
    if (t.isCompleted() || !t.dueDate || !t.dueDate->isValid()) return false;
    const QString due = isoDate(*t.dueDate);
    // ISO dates are zero-padded with the year first, so comparing text compares days: "2024-05-09"
    // sorts before "2024-05-10".
    if (due < now.today) return true;
    // The time test is strict: a task due at 09:30 is still on time at 09:30 and overdue at 09:31.
    // Without a time it stays on time for the whole day.
    return due == now.today && t.dueTime && !t.dueTime->isEmpty() && *t.dueTime < now.time;
}

// Also true for a task whose time has already passed today, so callers test overdue first.
bool isDueToday(const Task& t, const QString& today) {
    return !t.isCompleted() && t.dueDate && isoDate(*t.dueDate) == today;
}

QString countText(int done, int all) { return QStringLiteral("%1/%2").arg(done).arg(all); }

}  // namespace

// Day, minute and the Now kept for labels come from a single local reading, so they cannot fall on
// different sides of midnight.
TileNow TileNow::at(dates::Now now) {
    const QDateTime local = now.local();
    return {isoDate(local.date()), local.time().toString(QStringLiteral("HH:mm")), dates::Now(local)};
}

// A task without subtasks can still unfold while its first step is being added, but `expanded` is
// required in both cases. Board cards and subtasks do not unfold.
bool stepsShown(const TaskTileInputs& in) {
    const bool inlinePossible = !in.compact && !in.task.isSubtask();
    return inlinePossible && (in.task.subtaskCount > 0 || in.adding) && in.expanded;
}

QString dateMetaLabel(const Task& task, bool overdue, const dates::Now& now) {
    const std::optional<QString> start = isoOf(task.startDate);
    const std::optional<QString> due = isoOf(task.dueDate);
    // A real range wins over the overdue text: an overdue task that ran from the 3rd to the 5th
    // still shows both days, and only its colour tells it is late. Equal dates fall through and
    // read as a single due date.
    if (start && due && *start != *due)
        return dates::dueLabel(*start, std::nullopt, now) + QStringLiteral(" → ") + dates::dueLabel(*due, task.dueTime, now);
    if (overdue && due) return dates::overdueLabel(*due, task.dueTime, now);
    if (!due && start) return QStringLiteral("Desde ") + dates::dueLabel(*start, std::nullopt, now);
    if (due) return dates::dueLabel(*due, task.dueTime, now);
    return {};
}

// The model's defaults stand wherever a section below sets nothing, so a new field needs a default
// that suits a row it does not concern.
TaskTileModel buildTaskTileModel(const TaskTileInputs& in, const TileNow& now) {
    const Task& t = in.task;
    TaskTileModel m;
    m.id = t.id;
    m.wide = in.wide;
    m.compact = in.compact;
    const QString& today = now.today;

    m.overdue = isOverdueTask(t, now);
    m.dueToday = isDueToday(t, today);
    m.inlinePossible = !in.compact && !t.isSubtask();
    m.showSteps = stepsShown(in);
    m.singleLine = in.wide && !in.compact;
    // A null member pointer means no special colour. Overdue is tested first because a task due at
    // 09:00 today satisfies both conditions at 10:00.
    const ColorRole dateColour =
        m.overdue ? &TolvaTokens::danger : (m.dueToday ? &TolvaTokens::accent : ColorRole(nullptr));

    // Title.
    m.title = t.title;
    m.done = t.isCompleted();
    m.titleSize = in.compact ? 14 : 16;
    m.titleColor = m.done ? &TolvaTokens::inkFaint : &TolvaTokens::ink;
    m.struck = m.done;
    m.titleLines = m.singleLine ? 2 : 3;

    // Meta line.
    if (t.dueDate || t.startDate) {
        MetaItem d;
        d.kind = MetaKind::date;
        d.text = dateMetaLabel(t, m.overdue, now.now);
        d.icon = m.overdue ? glyph::kWarning : (t.recurrence ? glyph::kPlannedCalendar : glyph::kCalendar);
        // Colour, weight, chip and region key go together, so an ordinary date has no key and
        // therefore no named region of its own.
        if (dateColour) {
            d.color = dateColour;
            d.weight = 600;
            d.chip = m.overdue ? &TolvaTokens::dangerSoft : &TolvaTokens::accentSoft;
            d.key = keys::taskDateChip();
        }
        m.meta.append(d);
    } else if (t.recurrence) {
        // Reached only without dates; a dated recurring task shows its recurrence through the
        // calendar icon above.
        MetaItem r;
        r.kind = MetaKind::repeat;
        r.icon = glyph::kRepeat;
        m.meta.append(r);
    }
    // The task's own listName decides whether the item exists. The shared list, when known, only
    // improves it with a glyph and a display name.
    if (in.showList && t.listName && !t.listName->isEmpty()) {
        MetaItem l;
        l.kind = MetaKind::list;
        if (in.list) {
            l.glyph = listGlyphChoice(*in.list, false);
            l.text = in.list->displayName();
        } else {
            l.text = *t.listName;
        }
        m.meta.append(l);
    }
    if (in.showList && t.parentTitle && !t.parentTitle->isEmpty()) {
        MetaItem p;
        p.kind = MetaKind::parent;
        p.text = QStringLiteral("↳ ") + *t.parentTitle;
        m.meta.append(p);
    }
    if (t.inMyDay && !in.showList) {
        MetaItem s;
        s.kind = MetaKind::myDay;
        s.icon = glyph::kSun;
        s.color = &TolvaTokens::warn;
        s.tooltip = QStringLiteral("En Mi día");
        m.meta.append(s);
    }
    if (t.subtaskCount > 0) {
        MetaItem s;
        s.kind = MetaKind::steps;
        s.text = countText(t.subtaskDone, t.subtaskCount);
        // Only a row that can unfold gets the caret and the tappable chip. A board card or a
        // subtask shows the same count with a plain icon.
        if (m.inlinePossible) {
            s.icon = m.showSteps ? glyph::kCaretDown : glyph::kCaretSide;
            s.iconSize = 16;
            s.color = &TolvaTokens::inkMuted;
            s.weight = 600;
            s.tappable = true;
            s.key = keys::taskStepsChip();
        } else {
            s.icon = glyph::kChecklist;
        }
        m.meta.append(s);
    }
    if (t.commentCount > 0) {
        MetaItem c;
        c.kind = MetaKind::comments;
        c.icon = glyph::kBubble;
        c.text = QString::number(t.commentCount);
        m.meta.append(c);
    }
    if (t.attachmentCount > 0) {
        MetaItem a;
        a.kind = MetaKind::attachments;
        a.icon = glyph::kPaperclip;
        m.meta.append(a);
    }
    const QStringList inTitle = tagsOfTitle(t.title);
    for (const QString& label : t.labels) {
        // A label already written as a hashtag in the title would show twice. The match is exact,
        // so a difference in case keeps the pill.
        if (inTitle.contains(label)) continue;
        MetaItem p;
        p.kind = MetaKind::label;
        p.text = label;
        p.key = keys::labelPill(label);
        m.meta.append(p);
    }

    // Check.
    m.checkEnabled = in.canEdit;
    m.checkTooltip = m.done ? QStringLiteral("Marcar como pendiente") : QStringLiteral("Marcar como hecha");

    // Trailing buttons.
    m.inMyDay = t.inMyDay;
    m.myDayButton = in.wide && in.hover && in.canEdit && !in.compact;
    m.myDayColor = t.inMyDay ? &TolvaTokens::warn : &TolvaTokens::inkFaint;
    m.myDayTooltip = t.inMyDay ? QStringLiteral("Quitar de Mi día") : QStringLiteral("Añadir a Mi día");
    if (in.assignee) {
        // Just these four fields are copied, so a change elsewhere in the profile leaves the model
        // equal to the previous one.
        m.avatar = AvatarFace{in.assignee->id, in.assignee->displayName, in.assignee->avatarUrl, in.assignee->kind};
        m.avatarTooltip = QStringLiteral("Asignada a ") + in.assignee->displayName;
    }
    m.important = t.isImportant;
    // On a wide row the spacer holds the star's place until the pointer arrives, so the
    // neighbouring parts need not shift. A narrow row gives the room back.
    m.star = (t.isImportant || in.hover) ? StarSlot::star : (in.wide ? StarSlot::spacer : StarSlot::none);
    m.starEnabled = in.canEdit;
    m.starTooltip = t.isImportant ? QStringLiteral("Quitar importancia") : QStringLiteral("Marcar como importante");
    // The slot does not depend on hover, only the button in it does. A compact card has no slot
    // and uses the floating button instead.
    m.trashSlot = in.wide && in.canEdit && !in.compact;
    m.trashShown = m.trashSlot && in.hover;
    m.floatingTrash = in.wide && in.compact && in.canEdit && in.hover;

    // Inline steps.
    if (m.showSteps) {
        for (const Task& s : in.steps) {
            StepItem item;
            item.id = s.id;
            item.title = s.title;
            item.done = s.isCompleted();
            item.selected = in.selectedIds.contains(s.id);
            if (s.dueDate) {
                const bool overdue = isOverdueTask(s, now);
                const bool dueToday = isDueToday(s, today);
                item.dueText = overdue ? dates::overdueLabel(isoDate(*s.dueDate), s.dueTime, now.now)
                                       : dates::dueLabel(isoDate(*s.dueDate), s.dueTime, now.now);
                item.dueColor = overdue ? &TolvaTokens::danger
                                        : (dueToday ? &TolvaTokens::accent : &TolvaTokens::inkFaint);
                item.dueWeight = overdue || dueToday ? 600 : 400;
            }
            m.steps.append(item);
        }
        // The field and the link that opens it exclude each other. A narrow row shows the link
        // without hover, and the block also stands with no steps while one is being added.
        m.composer = in.adding && in.canEdit;
        m.addStepLink = !m.composer && in.canEdit && (in.hover || !in.wide);
        m.stepsBlock = !m.steps.isEmpty() || in.adding;
    }

    // Look.
    const bool selected = in.isOpen || in.selected;
    if (selected) m.background = &TolvaTokens::selection;
    else if (in.hover) m.background = &TolvaTokens::panelHigh;
    else {
        m.background = &TolvaTokens::card;
        m.backgroundAlpha = in.grouped ? 0 : 1;
    }
    // A grouped row leaves fill and border to the card around it while at rest; hover and
    // selection still paint at full alpha.
    if (in.grouped) {
        m.border = nullptr;
        m.borderAlpha = 0;
    } else if (selected) {
        m.border = &TolvaTokens::accent;
        m.borderAlpha = 0.45;
    } else {
        m.border = in.hover ? &TolvaTokens::borderStrong : &TolvaTokens::border;
    }
    // In a group of three, the first rounds its top, the last its bottom, and the first two carry
    // dividers. A row that is both first and last rounds both ends and has none.
    m.roundTop = !in.grouped || in.isFirst;
    m.roundBottom = !in.grouped || in.isLast;
    m.divider = in.grouped && !in.isLast;
    m.outerSpacing = !in.grouped;

    // Gestures.
    m.swipe = !in.wide && in.selectionEmpty && in.canEdit && !in.compact;
    m.inMyDayForSwipe = t.inMyDay;
    m.swipeRightText = t.inMyDay ? QStringLiteral("Quitar de Mi día") : QStringLiteral("Mi día");
    m.swipeLeftText = m.done ? QStringLiteral("Pendiente") : QStringLiteral("Hecha");
    m.dragSource = in.wide && in.canEdit && !in.compact;
    return m;
}

}  // namespace verdanel
