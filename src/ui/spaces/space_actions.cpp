/*
 * Turns menus, choosers and confirmations for lists, projects and areas into controller calls.
 * _showSpaceMenu presents the entries as a popup or a dialog and answers one value string, and the
 * handler that asked for it branches on that string to write at once or to open a further dialog.
 * Handlers outlive the call that made them, so they hold a QPointer to the widget and ids, and
 * read the space again through fresh() before they act on it. The bulk menu filters its selection
 * into groups first and repeats the rights check per space. fillSpaceSlots hooks these functions
 * into home's table, which must happen before home can call them.
 */
#include "ui/spaces/space_actions.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "data/wire/api_exception.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/menus.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"
#include "ui/shell/home_slots.h"
#include "ui/spaces/area_composer.h"
#include "ui/spaces/list_settings.h"
#include "ui/spaces/tile_text.h"

namespace verdanel {

namespace {

constexpr double kIcon = 20;

// One choice of a space dialog: a leading part in a 28-wide box, the title (and a subtitle),
// a check mark in the accent colour for the value in force. A tap closes the dialog with `value`.
class SpaceTile : public QAbstractButton {
public:
    // A null `leading` still gets its empty 28-wide box, so titles stay aligned across tiles. The
    // button's own text is set but not drawn, because paintEvent paints only the highlight;
    // TileText shows the title.
    SpaceTile(QWidget* leading, const QString& title, const QString& subtitle, std::optional<QColor> color,
              bool checked, const QString& value, const QString& key) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setText(title);
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const Theme& th = activeTheme();
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(24, 8, 24, 8);
        h->setSpacing(12);
        auto* box = new QWidget;
        box->setFixedSize(28, 28);
        // Lets clicks on the leading part fall through to the button; a label or icon inside the
        // box could otherwise take the press.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (leading) {
            auto* l = new QHBoxLayout(box);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(leading, 0, Qt::AlignCenter);
        }
        h->addWidget(box);
        h->addWidget(new TileText(title, subtitle, color), 1);
        if (checked) h->addWidget(new TolvaIcon(spaceglyph::kCheck, kIcon, th.tokens.accent));
        setMinimumHeight(44);
        // `value` is captured by copy and becomes the route's result, which the chooser's handler
        // reads back with toString(). The tile therefore does not know what its choice means.
        connect(this, &QAbstractButton::clicked, this, [this, value] { closeRoute(this, value); });
    }

protected:
    // Draws only the rounded highlight under the child widgets, and nothing at all while the tile
    // is neither hovered nor pressed. The highlight is inset by 8 on both sides: on a tile 300
    // wide it is 284 wide.
    void paintEvent(QPaintEvent*) override {
        if (!underMouse() && !isDown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvaTokens::of(this).panelHigh);
        p.drawRoundedRect(QRectF(rect()).adjusted(8, 0, -8, 0), 10, 10);
    }
    // The highlight depends on underMouse(), so entering and leaving each ask for a repaint;
    // without that a highlight could stay behind on a tile the mouse has left.
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }
};

QWidget* iconPart(const IconGlyph& icon, const QColor& color) { return new TolvaIcon(icon, kIcon, color); }

QWidget* listPart(const TaskList& list) { return new ListGlyph(list, int(kIcon)); }

// Accepts null, so a cleared QPointer can be passed straight in and gives a null controller.
AppController* controllerOf(const QWidget* context) { return context ? AppScope::read<AppController>(context) : nullptr; }

// The space as it is now; none when it is gone or the screen went away. Read by the handlers of
// menus and choosers: a failed read is told once and reads as none.
std::optional<TaskList> fresh(const QPointer<QWidget>& guard, const QString& id) {
    // The QPointer is null once the widget is destroyed. A value returned from here proves that
    // both the widget and its controller were found, which is why callers use controllerOf(guard)
    // without a null check right after a successful read. Keep that order when adding a handler.
    AppController* c = guard ? controllerOf(guard) : nullptr;
    std::optional<TaskList> now;
    // `now` is assigned inside the guarded call, so a read that throws leaves it empty, the same
    // answer as for a missing space.
    if (c) c->guardReads([&] { now = c->listById(id); });
    return now;
}

void snack(QWidget* context, const QString& text) {
    // Empty text shows nothing, so callers can pass on unchangedNotice() directly even when it has
    // nothing to report.
    if (!context || text.isEmpty()) return;
    SnackbarRequest r;
    r.text = text;
    SnackbarHost::of(context)->show(r);
}

// The four stages, the current one checked (none when `current` is empty).
void chooseStatus(QWidget* context, const QString& title, std::optional<ProjectStatus> current,
                  std::function<void(std::optional<ProjectStatus>)> done) {
    showChoices(
        context,
        [current](QWidget*) {
            QList<QWidget*> tiles;
            for (ProjectStatus s : kProjectStatuses) {
                auto* emoji = new QLabel(projectStatusEmoji(s));
                emoji->setTextFormat(Qt::PlainText);
                emoji->setFont(TolvaType::emoji(kIcon).font);
                const QString value = projectStatusValue(s);
                // `current` is an optional, and comparing an empty one with a stage is false, so
                // no tile gets the check mark then.
                tiles << new SpaceTile(emoji, projectStatusLabel(s), projectStatusDescription(s), std::nullopt,
                                       current == s, value, keys::projectStatusChoice(value));
            }
            return tiles;
        },
        [done](RouteResult r) {
            // Dismissal is passed on as an empty stage rather than swallowed, because the bulk
            // caller has to run its own `done` in that case too.
            if (!r) return done(std::nullopt);
            // The route carries only a string, so the value written by projectStatusValue for the
            // tile is turned back into a stage here.
            done(projectStatusFromValue(r->toString()));
        },
        ChoicesOptions{title, true});
}

void openListSettings(QWidget* context, const QString& listId) {
    if (!homeSlots().listSettingsPage) {
        openNotBuilt(context, QStringLiteral("Compartir y ajustes"));
        return;
    }
    openPage(context, [listId](QWidget* pageContext) -> QWidget* {
        auto& slot = homeSlots().listSettingsPage;
        // The slot is looked up again when the page is built, not captured from the check above,
        // so the builder copes with a table that was emptied in between.
        return slot ? slot(listId, pageContext) : notBuiltPage(QStringLiteral("Compartir y ajustes"));
    });
}

// Takes its arguments by value because the coroutine goes on after the caller has returned;
// references would dangle after the first suspension. The caller does not await it, so a failure
// has to be reported here.
QCoro::Task<> leave(QPointer<QWidget> guard, QString listId) {
    QPointer<AppController> c = controllerOf(guard);
    if (!c) co_return;
    try {
        co_await c->leaveList(listId);
    } catch (const std::exception& e) {
        // The widget may have been destroyed during the await, so the guard is tested again before
        // the message is shown.
        if (guard) snack(guard, errorText(e, kLeaveFailed));
    }
}

void newListInArea(QWidget* context, const TaskList& area, OpenView onOpen) {
    QPointer<QWidget> guard(context);
    const QString areaId = area.id;
    AreaComposerOptions o;
    // The same composer serves lists and areas; this flag makes it ask for a list.
    o.isList = true;
    showAreaComposerDialog(
        context,
        [guard, areaId, onOpen](std::optional<NewListResult> result) {
            // The area is read when the composer closes, not when it opens: it may have been
            // deleted or the user's rights reduced while the name was being typed.
            const std::optional<TaskList> now = fresh(guard, areaId);
            if (!result || !now || !now->canEdit()) return;
            AppController::NewList options;
            // Puts the new list into the area at creation, so no separate move is needed.
            options.groupId = areaId;
            const QString id = controllerOf(guard)->createList(result->name, result->emoji, options);
            // An empty id opens nothing, and `onOpen` itself may be empty, so both are tested
            // before the call.
            if (!id.isEmpty() && onOpen) onOpen(ViewRef(ListViewRef{id}));
        },
        o);
}

void plantInArea(QWidget* context, const TaskList& area, OpenView onOpen) {
    // Tries the flow that accepts an area first, then home's general one, whose signature has no
    // area id, and last the placeholder. `onOpen` is moved only in the branch that runs, so the
    // later branches still find it intact.
    if (auto& slot = spaceSlots().plantProject) slot(context, std::move(onOpen), area.id);
    else if (auto& home = homeSlots().plantProject) home(context, std::move(onOpen));
    else openNotBuilt(context, QStringLiteral("Nuevo proyecto"));
}

}  // namespace

SpaceSlots& spaceSlots() {
    // One table for the whole program, built on first use and returned by reference, so that what
    // a caller assigns is seen by later lookups.
    static SpaceSlots table;
    return table;
}

// ---------------------------------------------------------------------------------------------
// Presenting a menu

void _showSpaceMenu(QWidget* context, const QString& title, const QList<SpaceMenuEntry>& entries, QPoint at,
                    std::function<void(std::optional<QString>)> done) {
    // The callback sits behind a shared pointer because several handlers hold copies of `reply`.
    // Whichever copy fires first empties the shared function, and the others then do nothing, so
    // `done` runs at most once.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    auto reply = [answer](std::optional<QString> value) {
        if (!*answer) return;
        // Moved out before the call, so a `done` that leads back into `reply` finds it already
        // empty, and the callback's captures are released when this call ends.
        auto once = std::move(*answer);
        *answer = nullptr;
        once(std::move(value));
    };
    // Must come before the tokens are read from `context`. The answer is given at once here, so
    // `done` can run before this function returns.
    if (entries.isEmpty() || !context) return reply(std::nullopt);
    const TolvaTokens t = TolvaTokens::of(context);
    // QPoint::isNull() is true only for (0, 0). A popup asked for at exactly that point becomes a
    // dialog, while (0, 1) still pops up.
    if (!at.isNull()) {
        QList<MenuEntry> rows;
        for (const SpaceMenuEntry& e : entries) {
            // A divider belongs to the entry below it, so it is added ahead of that entry's own
            // row.
            if (e.divider) rows << menuDivider();
            MenuEntry row = menuItem(e.value, e.icon, e.label, e.danger ? std::optional<QColor>(t.danger) : std::nullopt);
            row.row.iconSize = kIcon;
            rows << row;
        }
        // Shared by the two connections below: `triggered` sets it, and `destroyed` reads it to
        // tell a choice from a dismissal.
        auto chosen = std::make_shared<bool>(false);
        QMenu* menu = showMenuAt(context, at, rows, [reply, chosen](const QString& value) { reply(value); });
        // With no menu there is no signal to wait for, so the answer must be given here or the
        // caller would wait for ever.
        if (!menu) return reply(std::nullopt);
        // The choice arrives on a later turn; a menu closed without one answers nothing then.
        QObject::connect(menu, &QMenu::triggered, [chosen] { *chosen = true; });
        // Closing with Escape leaves `chosen` false, so the menu's destruction queues an empty
        // answer. After a choice it is true and nothing is queued, leaving the answer to the
        // handler given to showMenuAt. The queued call goes to qApp because the menu is being
        // destroyed and cannot receive it.
        QObject::connect(menu, &QObject::destroyed, [reply, chosen] {
            if (!*chosen)
                QMetaObject::invokeMethod(qApp, [reply] { reply(std::nullopt); }, Qt::QueuedConnection);
        });
        return;
    }
    // The dialog form carries the same entries as tiles. Entries and tokens are captured by value,
    // since the builder and the result handler must not depend on this function's locals.
    showChoices(
        context,
        [entries, t](QWidget*) {
            QList<QWidget*> tiles;
            for (const SpaceMenuEntry& e : entries) {
                if (e.divider) {
                    // A dialog has no separator row, so a plain widget 8 high makes the gap. It is
                    // not a button and cannot be chosen.
                    auto* gap = new QWidget;
                    gap->setFixedHeight(8);
                    tiles << gap;
                }
                const std::optional<QColor> color = e.danger ? std::optional<QColor>(t.danger) : std::nullopt;
                // A danger entry colours both icon and title. For the others the icon falls back
                // to the muted ink and the title gets no colour of its own.
                tiles << new SpaceTile(iconPart(e.icon, color.value_or(t.inkMuted)), e.label, {}, color, false, e.value,
                                       keys::spaceMenuChoice(e.value));
            }
            return tiles;
        },
        [reply](RouteResult r) { reply(r ? std::optional<QString>(r->toString()) : std::nullopt); },
        ChoicesOptions{title, true});
}

// ---------------------------------------------------------------------------------------------
// One list or project

void showSpaceActions(QWidget* context, const TaskList& list, OpenView onOpen, QPoint at, bool showOpen) {
    // Areas are handed over to their own menu, which has no \"open\" entry, so `showOpen` plays no
    // part there.
    if (list.isArea()) return showAreaActions(context, list, std::move(onOpen), at);
    QPointer<QWidget> guard(context);
    const QString id = list.id;
    _showSpaceMenu(context, list.displayName(), spaceMenuEntries(list, showOpen), at,
                   [guard, id, onOpen](std::optional<QString> value) {
                       // The entries were chosen from the list as it was when the menu opened, so
                       // rights are tested again below on this newer copy.
                       const std::optional<TaskList> now = fresh(guard, id);
                       if (!value || !now) return;
                       AppController* c = controllerOf(guard);
                       const QString& v = *value;
                       if (v == QLatin1String("open")) {
                           // Opening only navigates and writes nothing, so it needs no right
                           // beyond the space still being there.
                           if (onOpen) onOpen(ViewRef(ListViewRef{id}));
                       } else if (v == QLatin1String("status")) {
                           if (!now->canEdit()) return;
                           // A second dialog means a second wait. The stage handler reads the
                           // space once more, because `now` is already old by the time a stage is
                           // tapped.
                           chooseStatus(guard, statusTitle(*now), now->stage(),
                                        [guard, id](std::optional<ProjectStatus> s) {
                                            const std::optional<TaskList> later = fresh(guard, id);
                                            if (s && later && later->canEdit())
                                                controllerOf(guard)->setProjectStatus(id, *s);
                                        });
                       } else if (v == QLatin1String("area")) {
                           pickSpaceArea(guard, *now);
                       } else if (v == QLatin1String("to_project") || v == QLatin1String("to_list")) {
                           // Changing the kind is left to the owner, matching the menu, which
                           // offers these two values only to owners. The one branch serves both
                           // directions: \"to_project\" writes \"project\", the other value writes
                           // \"list\".
                           if (now->isOwner())
                               c->setListKind(id, v == QLatin1String("to_project") ? QStringLiteral("project")
                                                                                  : QStringLiteral("list"));
                       } else if (v == QLatin1String("settings")) {
                           openListSettings(guard, id);
                       } else if (v == QLatin1String("merge")) {
                           mergeListFlow(guard, *now, onOpen);
                       } else {
                           // Values shared with the area menu end up here, and one that is unknown
                           // there as well has no effect.
                           _commonAction(guard, *now, v);
                       }
                   });
}

// ---------------------------------------------------------------------------------------------
// An area

void showAreaActions(QWidget* context, const TaskList& area, OpenView onOpen, QPoint at) {
    QPointer<QWidget> guard(context);
    const QString id = area.id;
    // Only the id is captured, not `area`: the reference may be dead by the time the user chooses.
    _showSpaceMenu(context, area.name, areaMenuEntries(area), at, [guard, id, onOpen](std::optional<QString> value) {
        const std::optional<TaskList> now = fresh(guard, id);
        if (!value || !now) return;
        const QString& v = *value;
        if (v == QLatin1String("project")) {
            // Creating inside an area needs the right to edit it. The flows receive the copy just
            // read, not the one the menu was built from.
            if (now->canEdit()) plantInArea(guard, *now, onOpen);
        } else if (v == QLatin1String("list")) {
            if (now->canEdit()) newListInArea(guard, *now, onOpen);
        } else if (v == QLatin1String("settings")) {
            openListSettings(guard, id);
        } else {
            _commonAction(guard, *now, v);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Rename, delete, leave

void _commonAction(QWidget* context, const TaskList& list, const QString& value) {
    QPointer<QWidget> guard(context);
    const QString id = list.id;
    if (value == QLatin1String("edit")) {
        // No rights check here: the dialog opens from the copy given, and the right to edit is
        // tested when it is saved.
        editSpaceNameAndIcon(context, list);
    } else if (value == QLatin1String("delete")) {
        confirm(
            context, QStringLiteral("Eliminar"), deleteSpaceTitle(list),
            [guard, id](bool yes) {
                const std::optional<TaskList> now = fresh(guard, id);
                // Ownership is checked after the confirmation, since it may have changed while the
                // question was on screen. Without the `now` test the controller could be null
                // here.
                if (yes && now && now->isOwner()) controllerOf(guard)->deleteList(id);
            },
            ConfirmOptions{deleteSpaceMessage(list), true});
    } else if (value == QLatin1String("leave")) {
        confirm(
            context, QStringLiteral("Salir"), leaveSpaceTitle(list),
            [guard, id](bool yes) {
                // The read makes sure the widget, controller and space still exist. The task
                // returned by leave() is dropped, as that coroutine reports its own failure.
                if (yes && fresh(guard, id)) leave(guard, id);
            },
            ConfirmOptions{kLeaveMessage, true});
    }
}

void editSpaceNameAndIcon(QWidget* context, const TaskList& list) {
    QPointer<QWidget> guard(context);
    const QString id = list.id;
    // A project is edited through a name prompt alone; lists and areas go to the composer, which
    // also handles the emoji.
    if (list.isProject()) {
        PromptOptions o;
        o.initial = list.name;
        o.label = QStringLiteral("Nombre");
        o.action = QStringLiteral("Guardar");
        promptText(
            context, QStringLiteral("Renombrar proyecto"),
            [guard, id](std::optional<QString> text) {
                const std::optional<TaskList> now = fresh(guard, id);
                // Cancelling, or a name of only blanks such as three spaces, leaves the project as
                // it was.
                if (!text || text->trimmed().isEmpty() || !now || !now->canEdit()) return;
                controllerOf(guard)->updateList(id, *text);
            },
            o);
        return;
    }
    AreaComposerOptions o;
    o.isList = !list.isArea();
    o.initialName = list.name;
    o.initialEmoji = list.emoji;
    showAreaComposerDialog(
        context,
        [guard, id](std::optional<NewListResult> result) {
            const std::optional<TaskList> now = fresh(guard, id);
            if (!result || !now || !now->canEdit()) return;
            // Compared with the space as it is now, so a change made meanwhile is not undone.
            const SpaceRename r = spaceRename(*now, result->name, result->emoji);
            AppController* c = controllerOf(guard);
            // Name and emoji are separate writes, each made only when that part differs. Changing
            // just the emoji sends setListEmoji and no updateList.
            if (r.name) c->updateList(id, *r.name);
            if (r.emoji) c->setListEmoji(id, *r.emoji);
        },
        o);
}

// ---------------------------------------------------------------------------------------------
// Area picker

void pickSpaceArea(QWidget* context, const TaskList& list, std::function<void()> done) {
    pickSpacesArea(context, {list}, std::move(done));
}

// `done` has to run on the early returns too, because callers such as the bulk menu continue from
// it.
void pickSpacesArea(QWidget* context, const QList<TaskList>& lists, std::function<void()> done) {
    AppController* c = controllerOf(context);
    if (!c) {
        if (done) done();
        return;
    }
    QList<TaskList> all;
    // The picker's own read: a failure is told once and no picker opens.
    if (!c->guardReads([&] { all = c->lists(); })) {
        if (done) done();
        return;
    }
    const AreaPicker picker = areaPicker(lists, all);
    QPointer<QWidget> guard(context);
    // Only ids are kept for later. The copies in `lists` serve to build the rows and would be out
    // of date when the choice arrives.
    QStringList ids;
    for (const TaskList& l : lists) ids << l.id;
    // The spaces as they are when the choice is made: gone ones drop out, the rest are re-read.
    auto move = [guard, ids, done](const QString& target) {
        QList<TaskList> now;
        for (const QString& id : ids)
            if (const std::optional<TaskList> l = fresh(guard, id)) now << *l;
        // areaMoves leaves out spaces not owned or already in the target, so those cause no write.
        // The body runs only for ids that fresh() found, so the controller exists. An empty target
        // is sent as no group, which takes the space out of its area.
        for (const QString& id : areaMoves(now, target))
            controllerOf(guard)->setListGroup(id, target.isEmpty() ? std::nullopt : std::optional<QString>(target));
        if (done) done();
    };
    showChoices(
        context,
        [picker](QWidget*) {
            const TolvaTokens t = activeTheme().tokens;
            QList<QWidget*> tiles;
            for (const AreaPickerRow& row : picker.rows) {
                switch (row.kind) {
                case AreaPickerRow::Kind::area:
                    // `row.area` is dereferenced only for this kind, the one for which areaPicker
                    // fills it.
                    tiles << new SpaceTile(listPart(*row.area), row.label, {}, std::nullopt, row.checked, row.value,
                                           keys::spaceAreaChoice(row.value));
                    break;
                case AreaPickerRow::Kind::none:
                    tiles << new SpaceTile(new PropertyIcon(spaceglyph::kNoArea), row.label, {}, std::nullopt,
                                           row.checked, row.value, keys::spaceAreaNone());
                    break;
                case AreaPickerRow::Kind::create:
                    tiles << new SpaceTile(iconPart(spaceglyph::kArea, t.accent), row.label, row.subtitle, t.accent,
                                           false, row.value, keys::spaceAreaNew());
                    break;
                }
            }
            return tiles;
        },
        [guard, move, done](RouteResult r) {
            // Dismissal and a vanished screen end alike: nothing is moved, but `done` still runs.
            if (!r || !guard) {
                if (done) done();
                return;
            }
            const QString value = r->toString();
            // kNewArea is a marker and not an area id, so it must be sorted out before `move`,
            // which would use it as a target.
            if (value != kNewArea) return move(value);
            // Creating comes first and moving second, with the new area's id as the target. `move`
            // calls `done` itself, so it is called here only when no area was made.
            createAreaFlow(guard, [move, done](std::optional<QString> areaId) {
                if (areaId) move(*areaId);
                else if (done) done();
            });
        },
        ChoicesOptions{picker.title, true});
}

// ---------------------------------------------------------------------------------------------
// Merge

void mergeListFlow(QWidget* context, const TaskList& source, OpenView onOpen) {
    AppController* c = controllerOf(context);
    if (!c) return;
    QList<TaskList> all;
    // A failed read ends the flow before any chooser opens.
    if (!c->guardReads([&] { all = c->lists(); })) return;
    const QList<TaskList> candidates = mergeCandidates(source, all);
    QPointer<QWidget> guard(context);
    const QString sourceId = source.id;
    showChoices(
        context,
        [candidates](QWidget*) {
            QList<QWidget*> tiles;
            for (const TaskList& l : candidates)
                tiles << new SpaceTile(listPart(l), l.displayName(), {}, std::nullopt, false, l.id,
                                       keys::mergeChoice(l.id));
            return tiles;
        },
        [guard, sourceId, onOpen](RouteResult r) {
            if (!r) return;
            const QString targetId = r->toString();
            // Both sides are read again, since either may have changed while the chooser was open.
            const std::optional<TaskList> from = fresh(guard, sourceId);
            const std::optional<TaskList> into = fresh(guard, targetId);
            // The two sides need different rights: the source disappears in the merge, so the user
            // must own it, while the target only receives tasks, so editing is enough.
            if (!from || !into || !from->isOwner() || !into->canEdit()) return;
            AppController* c = controllerOf(guard);
            int tasks = 0;
            const bool read = c->guardReads([&] {
                // Counts only top-level tasks whose own list is the source. If the view returned 3
                // tasks and 2 subtasks of that list, the question would say 3. The number is for
                // the text only and does not limit what is merged.
                for (const Task& t : c->tasksFor(ViewRef(ListViewRef{sourceId})))
                    if (t.listId == sourceId && !t.isSubtask()) ++tasks;
            });
            // Without a count the question cannot be worded, so the flow stops instead of showing
            // a wrong number.
            if (!read) return;
            confirm(
                guard, QStringLiteral("Unir"), mergeConfirmTitle(*into),
                [guard, sourceId, targetId, onOpen](bool yes) {
                    const std::optional<TaskList> from = fresh(guard, sourceId);
                    const std::optional<TaskList> into = fresh(guard, targetId);
                    // The same test as before the question, on new copies, because the rights seen
                    // earlier may have changed while it was open.
                    if (!yes || !from || !into || !from->isOwner() || !into->canEdit()) return;
                    controllerOf(guard)->mergeList(sourceId, targetId);
                    // The view moves to the target, as the source's id is no longer useful after
                    // the merge.
                    if (onOpen) onOpen(ViewRef(ListViewRef{targetId}));
                },
                ConfirmOptions{mergeConfirmMessage(tasks, *from, *into), false});
        },
        ChoicesOptions{mergeChooserTitle(source), true});
}

// ---------------------------------------------------------------------------------------------
// A selection

void showSpacesBulkActions(QWidget* context, const QList<TaskList>& lists, QPoint at, std::function<void()> done) {
    QPointer<QWidget> guard(context);
    // Counts against the selection as it was when the menu opened. With 5 spaces chosen for
    // deletion and 3 of them in the owned group, the notice speaks of 2. A space lost later is
    // skipped by the write but is not added to the number.
    auto finish = [guard, lists, done](const QString& action) {
        if (guard) snack(guard, unchangedNotice(unchangedCount(action, lists)));
        if (done) done();
    };
    _showSpaceMenu(context, bulkMenuTitle(lists), bulkMenuEntries(lists), at,
                   [guard, lists, done, finish](std::optional<QString> value) {
                       AppController* c = guard ? controllerOf(guard) : nullptr;
                       if (!value || !c) {
                           if (done) done();
                           return;
                       }
                       const QString action = *value;
                       // Each write re-reads its space: one deleted or no longer the user's is skipped.
                       auto each = [guard](const QList<TaskList>& spaces, auto allowed, auto write) {
                           for (const TaskList& l : spaces)
                               if (const std::optional<TaskList> now = fresh(guard, l.id); now && allowed(*now))
                                   write(*controllerOf(guard), now->id);
                       };
                       // Groups come from the same snapshot as the menu entries, so an action
                       // works on the spaces its label counted. Current rights are then checked
                       // one by one.
                       const SpaceSelection s = spaceSelection(lists);
                       auto owner = [](const TaskList& l) { return l.isOwner(); };
                       if (action == QLatin1String("area")) {
                           pickSpacesArea(guard, s.owned, [finish, action] { finish(action); });
                       } else if (action == QLatin1String("status")) {
                           const QList<TaskList> projects = s.editableProjects;
                           // Passes no current stage, because the selected projects may be at
                           // different ones.
                           chooseStatus(guard, bulkStatusTitle(int(projects.size())), std::nullopt,
                                        [guard, projects, each, finish, done, action](std::optional<ProjectStatus> st) {
                                            // No stage chosen means nothing was tried, so `done`
                                            // runs without the notice about unchanged spaces.
                                            if (!st || !guard) {
                                                if (done) done();
                                                return;
                                            }
                                            // A stage needs only the right to edit, unlike the
                                            // conversions and deletion, which pass `owner`.
                                            each(projects, [](const TaskList& l) { return l.canEdit(); },
                                                 [&](AppController& c, const QString& id) { c.setProjectStatus(id, *st); });
                                            finish(action);
                                        });
                       } else if (action == QLatin1String("to_project") || action == QLatin1String("to_list")) {
                           const bool toProject = action == QLatin1String("to_project");
                           // Each direction takes only the spaces not yet of the wanted kind, so
                           // one that is already a project is not converted again.
                           each(toProject ? s.ownedNonProjects : s.ownedProjects, owner,
                                [&](AppController& c, const QString& id) {
                                    c.setListKind(id, toProject ? QStringLiteral("project") : QStringLiteral("list"));
                                });
                           finish(action);
                       } else if (action == QLatin1String("delete")) {
                           const QList<TaskList> owned = s.owned;
                           confirm(
                               guard, QStringLiteral("Eliminar"), bulkDeleteTitle(s),
                               [guard, owned, each, owner, finish, done, action](bool yes) {
                                   // Refusing deletes nothing and skips the notice, yet the caller
                                   // still hears that the action is over.
                                   if (!yes || !guard) {
                                       if (done) done();
                                       return;
                                   }
                                   each(owned, owner, [](AppController& c, const QString& id) { c.deleteList(id); });
                                   finish(action);
                               },
                               ConfirmOptions{bulkDeleteMessage(s), true});
                       } else if (done) {
                           // An unknown value changes nothing, but the caller is still told, so it
                           // does not wait.
                           done();
                       }
                   });
}

// ---------------------------------------------------------------------------------------------

void fillSpaceSlots() {
    fillListSettingsSlot();
    HomeSlots& home = homeSlots();
    // A slot that already holds something is left alone, so a function put there earlier wins and
    // calling this twice changes nothing. The lambdas adapt the arguments: home passes the point
    // before the open callback, the functions here take it after.
    if (!home.showSpaceActions)
        home.showSpaceActions = [](QWidget* context, const TaskList& list, QPoint at, OpenView open) {
            // The task list page offers no "Abrir" for the list it shows.
            const bool onItsPage = context && context->inherits("verdanel::TaskListPage");
            showSpaceActions(context, list, std::move(open), at, !onItsPage);
        };
    if (!home.showAreaActions)
        home.showAreaActions = [](QWidget* context, const TaskList& area, QPoint at, OpenView open) {
            showAreaActions(context, area, std::move(open), at);
        };
    if (!home.showSpacesBulkActions)
        home.showSpacesBulkActions = [](QWidget* context, const QList<TaskList>& lists, QPoint at,
                                        std::function<void()> done) {
            showSpacesBulkActions(context, lists, at, std::move(done));
        };
    if (!home.pickSpaceArea)
        home.pickSpaceArea = [](QWidget* context, const TaskList& list) { pickSpaceArea(context, list); };
}

}  // namespace verdanel
