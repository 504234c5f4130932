/*
 * Shows the sidebar: a search and pin header, a scrolling column of cards and sections, and a
 * footer that swaps the profile row for a selection bar. Each refresh reads the controller into
 * one NavInputs, has buildNavModel turn it into sections and rows, and hands keyed entries to the
 * column, whose section and row hosts take the new data through setSection and setRow. Clicks,
 * menus and drops travel the other way, from a host to NavPanel, which calls the controller or the
 * callbacks in m_args. Pick, model, user id and drag flag live in NavPanel and are shared by its
 * hosts. The constructor must create every widget before its first refresh, because refresh fills
 * the column and updates the footer.
 */
#include "ui/shell/nav_panel.h"
#include "ui/kit/keyboard_focus.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/habit_calendar.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/menus.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/tolva_type.h"
#include "ui/shell/editable_avatar.h"
#include "ui/shell/garden_nav_card.h"
#include "ui/shell/nav_menus.h"
#include "ui/shell/nav_widgets.h"
#include "ui/shell/sync_indicator.h"

namespace verdanel {

// One instance serves the whole process and is returned by reference, so a hook assigned through
// it applies to later calls of showNavMenu.
NavMenuHooks& navMenuHooks() {
    static NavMenuHooks hooks;
    return hooks;
}

// A hook, when set, receives the plain entries in place of the real menu and takes over the duty
// to report the choice. The early return matters because chosen has been moved from by then.
void showNavMenu(QWidget* context, QPoint at, const QList<NavMenuEntry>& entries,
                 std::function<void(const QString&)> chosen) {
    if (auto& hook = navMenuHooks().showMenu) {
        hook(context, at, entries, std::move(chosen));
        return;
    }
    showMenuAt(context, at, navMenuItems(entries), std::move(chosen));
}

// The order of the tests decides the kind of item. A divider ignores its other fields; a checked
// or iconless entry becomes an option, with an empty glyph if it has no icon; what is left
// certainly has an icon, so dereferencing it is valid. The three grouping entries have no icon and
// so become options even when unchecked, while "Nuevo proyecto" has one and becomes a plain item.
QList<MenuEntry> navMenuItems(const QList<NavMenuEntry>& entries) {
    QList<MenuEntry> items;
    for (const NavMenuEntry& e : entries) {
        if (e.divider) items << menuDivider();
        else if (e.checked || !e.icon) items << menuOption(e.value, e.icon.value_or(IconGlyph{}), e.label, e.checked);
        else items << menuItem(e.value, *e.icon, e.label);
    }
    return items;
}

namespace {

constexpr IconGlyph kPinFloating{0xE3E2, IconFont::fill};
constexpr IconGlyph kPinPinned{0xE129};
constexpr IconGlyph kGroup{0xE5A3};
constexpr IconGlyph kCreate{0xE3D5};
constexpr IconGlyph kGear{0xE271};
constexpr IconGlyph kHistory{0xE157};
constexpr IconGlyph kHabits{0xE47D};
constexpr IconGlyph kSectionGrip{0xEAE3};

IconGlyph smartIcon(SmartView v) {
    switch (v) {
    case SmartView::myDay: return IconGlyph{0xE473};
    case SmartView::planned: return IconGlyph{0xE7B5};
    case SmartView::important: return IconGlyph{0xE46B};
    case SmartView::assigned: return IconGlyph{0xEAFB};
    case SmartView::all: return IconGlyph{0xEADD};
    }
    // Reached for a value outside the enumerators. With no default case, a compiler can warn when
    // a new SmartView lacks an icon.
    return {};
}

// The leading element of a row as it should look now.
QWidget* rowIcon(const NavRow& row) {
    // The inbox among the top items carries a list and is drawn like a list row, so this test
    // comes before the key lookups. A row of kind list must have its list set, since it is
    // dereferenced here. The widget comes back without a parent, and an unknown key gives null.
    if (row.kind == NavRowKind::list || (row.topKey == QLatin1String("inbox") && row.list))
        return new ListGlyph(*row.list, 22, row.selected);
    if (row.filter) return new FilterGlyph(*row.filter, 22, !row.selected);
    if (row.topKey == QLatin1String("habits")) return new NavIconTile(kHabits, row.selected);
    if (const auto v = smartViewFromName(row.topKey)) return new NavIconTile(smartIcon(*v), row.selected);
    return nullptr;
}

// What identifies the look of a row's icon, so it is rebuilt only when that changes.
QString iconSignature(const NavRow& row) {
    // Joins the values whose change should replace the icon. An unselected inbox with 3 open and 2
    // done tasks starts with "inbox|0" and ends in "3/2"; finishing one task turns that into
    // "2/3", so its glyph is rebuilt. A list's name is left out, so a rename alone updates the
    // label and keeps the icon.
    QString s = row.topKey + QLatin1Char('|') + (row.selected ? u'1' : u'0');
    if (row.list) {
        const TaskList& l = *row.list;
        s += l.id + l.kind + l.emoji.value_or(QString()) + l.status.value_or(QString()) +
             QString::number(l.openCount) + QLatin1Char('/') + QString::number(l.doneCount);
    }
    if (row.filter) s += row.filter->emoji.value_or(QString());
    return s;
}

// NavSectionDrag carries either one of these two type keys or an area's id, and this tells the two
// uses apart.
bool isSectionDragKey(const QString& key) { return key == QLatin1String("projects") || key == QLatin1String("lists"); }

}  // namespace

// ---- one row, a drop target around its item ---------------------------------------------------

class NavRowHost : public ReorderDropTarget {
public:
    // The payload type for reordering is fixed here from the row's kind: NavTopDrag among top
    // items, TaskList among list rows. setRow does not change it, so a host must keep getting rows
    // of the kind it was built with. The two callbacks capture this before the members exist and
    // must not run during construction.
    NavRowHost(NavPanel* panel, const NavRow& row)
        : ReorderDropTarget(
              Qt::Vertical,
              row.kind == NavRowKind::top ? QMetaType::fromType<NavTopDrag>() : QMetaType::fromType<TaskList>(),
              [this](const QVariant& v) { return acceptsOwn(v); },
              [this](const QVariant& v, DropSide side) { dropOwn(v, side); }),
          m_panel(panel), m_row(row) {
        m_item = new NavItem(nullptr);
        m_line = new InsertionLine(m_item, Qt::Vertical, 0, 14);
        setContent(m_line);
        m_item->onTap = [this] { tap(); };
        m_item->onMenu = [this](QPoint at) { menu(at); };
        // Besides its own reorder payload a row can take a task. The exact type comparison shuts
        // out payloads that are merely convertible to Task.
        setCanAcceptOther([this](const QVariant& v) -> std::optional<bool> {
            if (!v.canConvert<Task>() || v.metaType() != QMetaType::fromType<Task>()) return false;
            return acceptsTask(v.value<Task>());
        });
        setOnAcceptOther([this](const QVariant& v) {
            if (v.metaType() != QMetaType::fromType<Task>()) return;
            const Task task = v.value<Task>();
            // Tested again at the drop, because a refresh during the drag may have given this host
            // a different row.
            if (!acceptsTask(task)) return;
            // An inbox is a top item that has a list, so it fails this test and goes to the list
            // branch, where the task is moved into that list.
            if (m_row.kind == NavRowKind::top && !m_row.list) m_panel->dropTaskOnSmart(m_row.topKey, task);
            else if (m_row.list) m_panel->dropTaskOnList(*m_row.list, task);
        });
        // Hover feedback arrives here in two forms: side places the insertion line for a reorder,
        // and other lights up the whole row for a task.
        setBuilder([this](std::optional<DropSide> side, bool other) {
            m_line->setSide(side);
            m_otherHover = other;
            applyState();
        });
        DragController::makeDraggable(m_item, [this]() { return beginDrag(); });
        // Comes last because it needs m_item. m_iconSig is still empty and a signature contains at
        // least the bar and the selection digit, so this first call is sure to install an icon.
        setRow(row);
    }

    // The icon widget is replaced only when its signature differs, while name, label, count, badge
    // and flags are pushed on each call.
    void setRow(const NavRow& row) {
        const QString sig = iconSignature(row);
        m_row = row;
        m_item->setObjectName(row.rowKey());
        if (sig != m_iconSig) {
            m_item->setIconWidget(rowIcon(row));
            m_iconSig = sig;
        }
        applyState();
    }
    const NavRow& row() const { return m_row; }
    NavItem* item() const { return m_item; }

private:
    // Builds the full state from m_row and m_otherHover, so a refresh in mid-drag keeps the hover
    // highlight and a hover change keeps the row's data.
    void applyState() {
        NavItem::State s;
        s.picked = m_row.picked;
        s.label = m_row.label;
        s.selected = m_row.selected;
        s.count = m_row.count;
        s.badge = m_row.badge;
        s.indent = 12;
        s.dropHover = m_otherHover;
        m_item->setState(s);
    }

    // A top item refuses itself and accepts the other top items. For list rows the decision is
    // left to rowTakesList, which needs to know whether each of the two rows belongs to the pick.
    bool acceptsOwn(const QVariant& v) const {
        if (m_row.kind == NavRowKind::top) return v.value<NavTopDrag>().key != m_row.topKey;
        if (!m_row.list) return false;
        const TaskList dragged = v.value<TaskList>();
        return rowTakesList(*m_row.list, m_row.picked, dragged, m_panel->pick().isPicked(dragged.id));
    }

    void dropOwn(const QVariant& v, DropSide side) {
        const NavSide s = side == DropSide::before ? NavSide::before : NavSide::after;
        if (m_row.kind == NavRowKind::top) {
            m_panel->dropTop(v.value<NavTopDrag>().key, m_row.topKey, s);
            return;
        }
        const TaskList dragged = v.value<TaskList>();
        const TaskList own = *m_row.list;
        // Turns a side into the id to land before. With rows a, b, c, dropping a on the lower half
        // of b gives c, and dropping c on the upper half of b gives b itself; below the last row
        // there is no id.
        const std::optional<QString> before = listDropBefore(m_panel->model().rowOrder, dragged.id, own.id, s);
        const bool areaMode = m_panel->model().mode == QLatin1String("area");
        // When grouped by area, landing beside a row also means joining that row's area, or
        // leaving areas if the row has none. In the other modes the area argument is passed but
        // changeArea is false.
        m_panel->dropSpace(dragged, before, areaMode, effectiveArea(own, m_panel->model().areas));
    }

    bool acceptsTask(const Task& task) const {
        // The list is looked at before the key, so an inbox among the top items follows the rule
        // for lists and not the one for smart views.
        if (m_row.list) return listTakesTask(*m_row.list, task);
        if (m_row.kind == NavRowKind::top && smartViewFromName(m_row.topKey))
            return smartTakesTask(m_row.topKey, task, m_panel->m_userId);
        return false;  // habits and saved filters take no tasks
    }

    // List rows go through the panel, where the modifiers may change the pick instead of opening
    // anything. Top items, inboxes included, ignore modifiers and open at once.
    void tap() {
        auto& a = m_panel->m_args;
        if (m_row.kind == NavRowKind::list && m_row.list) {
            m_panel->tapSpace(*m_row.list, m_item->lastModifiers());
            return;
        }
        if (!a.onSelect) return;
        if (m_row.list) a.onSelect(ListViewRef{m_row.list->id});
        else if (m_row.filter) a.onSelect(FilterViewRef{m_row.filter->id});
        else if (m_row.topKey == QLatin1String("habits")) a.onSelect(HabitsViewRef{});
        else if (const auto v = smartViewFromName(m_row.topKey)) a.onSelect(SmartViewRef{*v});
    }

    void menu(QPoint at) {
        // A menu can still be open when the panel is destroyed, so the callback holds a guarded
        // pointer and does nothing once the panel is gone.
        QPointer<NavPanel> panel(m_panel);
        auto open = [panel](const ViewRef& r) {
            if (panel && panel->m_args.onSelect) panel->m_args.onSelect(r);
        };
        if (m_row.kind == NavRowKind::list && m_row.list) {
            m_panel->openListMenu(*m_row.list, at);
        } else if (m_row.list) {
            // The slot may be unset, in which case the click opens no menu.
            if (auto& slot = homeSlots().showSpaceActions) slot(m_panel, *m_row.list, at, open);
        } else if (m_row.filter) {
            const ViewRef ref = FilterViewRef{m_row.filter->id};
            showSmartListMenu(m_panel, *m_row.filter, at, [open, ref] { open(ref); });
        } else if (const auto view = smartViewFromName(m_row.topKey)) {
            const ViewRef ref = SmartViewRef{*view};
            showSmartViewMenu(m_panel, m_row.topKey, at, [open, ref] { open(ref); });
        }
    }

    // Returning no DragStart means there is nothing to drag. Otherwise the source widget is
    // reported to the panel, which fades it until the drag finishes.
    std::optional<DragStart> beginDrag() {
        DragStart start;
        if (m_row.kind == NavRowKind::top) {
            start.payload = QVariant::fromValue(NavTopDrag{m_row.topKey});
            QWidget* icon = nullptr;
            if (m_row.filter) icon = new FilterGlyph(*m_row.filter, 22, false);
            else if (m_row.list) icon = new ListGlyph(*m_row.list, 22, false);
            else icon = rowIcon(m_row);
            start.feedback = navDragFeedback(icon, m_row.label);
            m_panel->dragStarted(m_item, false);
            return start;
        }
        if (!m_row.list) return std::nullopt;
        // The payload is the grabbed list alone even when several are picked; NavPanel::dropSpace
        // later widens it to the whole pick through targetsFor.
        start.payload = QVariant::fromValue(*m_row.list);
        const int picked = int(m_panel->pick().picked.size());
        // With three rows picked, dragging one of them shows "3 listas y proyectos". Dragging a
        // row outside the pick, or the sole picked row, shows just that list's glyph and name.
        if (m_row.picked && picked >= 2)
            start.feedback = navDragFeedback(new TolvaIcon(IconGlyph{0xE467}, 16, TolvaTokens::of(this).accent),
                                             QStringLiteral("%1 listas y proyectos").arg(picked));
        else
            start.feedback = navDragFeedback(new ListGlyph(*m_row.list, 22, false), m_row.list->displayName());
        m_panel->dragStarted(m_item, true);
        return start;
    }

    // Not owned: the hosts sit in the panel's column and use its pick, model and callbacks
    // directly.
    NavPanel* m_panel;
    NavRow m_row;
    NavItem* m_item;
    InsertionLine* m_line;
    QString m_iconSig;
    bool m_otherHover = false;
};

// ---- one section: header, rows, and the drops onto the section itself -----------------------

class NavSectionHost : public QWidget, public DropTarget {
public:
    // Stacks the header, the keyed rows and a 24 px placeholder for an empty area. The section
    // data arrives later through setSection.
    NavSectionHost(NavPanel* panel) : m_panel(panel) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 6, 0, 0);
        box->setSpacing(2);
        m_header = new AreaSectionHeader(this);
        m_header->setPadding({20, 0, 8, 0});
        box->addWidget(m_header);
        m_rows = new KeyedColumn(this);
        box->addWidget(m_rows);
        m_empty = new QWidget(this);
        m_empty->setFixedHeight(24);
        // The placeholder is a plain QWidget whose painting is taken over in eventFilter, which
        // saves a subclass.
        m_empty->installEventFilter(this);
        m_empty->hide();
        box->addWidget(m_empty);
        // The type sections and the areas can be dragged by their header; the smart, no-area and
        // alphabetical sections return nothing and stay put. The closure reads m_section when a
        // drag begins, so it follows later updates.
        DragController::makeDraggable(m_header, [this]() -> std::optional<DragStart> {
            DragStart start;
            if (m_section.kind == NavSectionKind::projects || m_section.kind == NavSectionKind::lists) {
                start.payload = QVariant::fromValue(NavSectionDrag{m_section.key});
                start.feedback = navDragFeedback(new TolvaIcon(kSectionGrip, 16, TolvaTokens::of(this).inkFaint),
                                                 m_section.title);
            } else if (m_section.kind == NavSectionKind::area && m_section.area) {
                start.payload = QVariant::fromValue(NavSectionDrag{m_section.key});
                auto* emoji = new QLabel(m_section.emoji.isEmpty() ? QStringLiteral("🌳") : m_section.emoji);
                emoji->setTextFormat(Qt::PlainText);
                emoji->setFont(TolvaType::emoji(16).font);
                start.feedback = navDragFeedback(emoji, m_section.area->displayName());
            } else {
                return std::nullopt;
            }
            m_panel->dragStarted(m_header, false);
            return start;
        });
    }

    void setSection(const NavSection& s, QWidget* trailing) {
        // A refresh that leaves the section as it was (most rows of most changes) touches nothing.
        if (m_shown && !trailing && s == m_section) return;
        // Marks that real data has arrived. Before that m_section holds defaults, and a first
        // section equal to them would be skipped by the test above.
        m_shown = true;
        // Stored before the rest because applyHover, at the end, takes the title and kind from
        // m_section.
        m_section = s;
        const QString key = s.objectKey();
        setObjectName(key.isEmpty() ? QStringLiteral("tipo-") + s.key : key);
        m_header->setObjectName(keys::navSectionHeader(s.key));
        m_header->setEmoji(s.emoji);
        m_header->setCollapsed(s.collapsed);
        QPointer<NavPanel> panel(m_panel);
        const QString sectionKey = s.key;
        // The key is copied and the panel guarded because this callback outlives the section
        // passed in.
        m_header->setOnToggle([panel, sectionKey] {
            if (panel && panel->m_controller) panel->m_controller->toggleSidebarSection(sectionKey);
        });
        if (s.kind == NavSectionKind::area && s.area) {
            const TaskList area = *s.area;
            m_header->setOnMenu([panel, area](QPoint at) {
                if (!panel) return;
                if (auto& slot = homeSlots().showAreaActions)
                    slot(panel, area, at, [panel](const ViewRef& r) {
                        if (panel && panel->m_args.onSelect) panel->m_args.onSelect(r);
                    });
            });
        } else {
            // A host that had shown an area must drop its old menu callback when it is given
            // another kind of section.
            m_header->setOnMenu({});
        }
        // There are three cases. New controls are installed; a section without group controls gets
        // null, which takes away any it had; a section with group controls and a null trailing
        // already has its buttons, and they are left alone.
        if (trailing || !s.groupControls) m_header->setTrailing(trailing);
        QList<KeyedColumn::Entry> entries;
        for (const NavRow& row : s.rows) {
            KeyedColumn::Entry e;
            e.key = QStringLiteral("destino-") + row.rowKey();
            // The row is captured by value because the section it comes from belongs to the caller
            // and may be gone when the column runs this.
            e.create = [this, row]() -> QWidget* {
                auto* host = new NavRowHost(m_panel, row);
                host->setObjectName(QStringLiteral("destino-") + row.rowKey());
                return host;
            };
            // The cast relies on this column holding nothing but NavRowHost widgets, all made by
            // the create function above.
            e.update = [row](QWidget* w) { static_cast<NavRowHost*>(w)->setRow(row); };
            entries.append(e);
        }
        m_rows->setEntries(entries);
        m_rows->setVisible(!entries.isEmpty());
        // A collapsed section also has no rows, so collapsed is tested separately: the placeholder
        // is meant for an open area that really has nothing in it.
        m_empty->setVisible(s.kind == NavSectionKind::area && !s.collapsed && s.rows.isEmpty());
        applyHover();
    }

    AreaSectionHeader* header() const { return m_header; }
    const NavSection& section() const { return m_section; }

    // A list may land on the no-area section, when grouped by area, or on an area. Sections
    // reorder within their own family: "lists" may drop on "projects" but not on an area, and an
    // area may drop on another area but not on itself.
    bool dragWillAccept(const QVariant& v) override {
        if (v.metaType() == QMetaType::fromType<TaskList>()) {
            const TaskList l = v.value<TaskList>();
            if (m_section.kind == NavSectionKind::noArea && m_panel->model().mode == QLatin1String("area"))
                return noAreaTakesList(l);
            if (m_section.kind == NavSectionKind::area && m_section.area) return areaTakesList(*m_section.area, l);
            return false;
        }
        if (v.metaType() == QMetaType::fromType<NavSectionDrag>()) {
            const QString key = v.value<NavSectionDrag>().key;
            if (key == m_section.key) return false;
            if (m_section.kind == NavSectionKind::projects || m_section.kind == NavSectionKind::lists)
                return isSectionDragKey(key);
            if (m_section.kind == NavSectionKind::area) return !isSectionDragKey(key);
        }
        return false;
    }
    void dragEnter(const QVariant& v, QPointF) override {
        // The payload itself is kept, since its type decides between the list highlight and the
        // reorder bar in applyHover.
        m_hover = v;
        applyHover();
    }
    void dragLeave(const QVariant&) override {
        m_hover.reset();
        applyHover();
    }
    void dragDrop(const QVariant& v, QPointF) override {
        // Hover is cleared before anything can return, so a refused drop does not leave the
        // section highlighted.
        m_hover.reset();
        applyHover();
        if (!dragWillAccept(v)) return;
        AppController* c = m_panel->m_controller;
        if (!c) return;
        if (v.metaType() == QMetaType::fromType<TaskList>()) {
            const TaskList l = v.value<TaskList>();
            // An area section's key is the area's id. For the no-area section the value is empty,
            // which dropSpace passes on as a request to leave the area.
            const std::optional<QString> area =
                m_section.kind == NavSectionKind::area ? std::optional(m_section.key) : std::nullopt;
            m_panel->dropSpace(l, std::nullopt, true, area);
        } else {
            const QString key = v.value<NavSectionDrag>().key;
            // Areas are lists themselves, so the dragged area is placed before this one with the
            // same call that orders lists. The two type sections have their own stored order.
            if (m_section.kind == NavSectionKind::area) c->moveListBefore(key, m_section.key);
            else c->reorderSidebarType(key, m_section.key);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_bar) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvaTokens::of(this).accent);
        // The bar covers y 2 to 4, inside the 6 px top margin, so it does not touch the header. In
        // a section 240 wide it runs from x 16 to 224.
        p.drawRoundedRect(QRectF(16, 2, width() - 32, 2), 2, 2);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_empty && e->type() == QEvent::Paint) {
            QPainter p(m_empty);
            const TolvaTokens t = TolvaTokens::of(this);
            // The text starts 40 px in and stops 8 px short of the right edge: in a placeholder
            // 240 wide it has 192 px, from 40 to 232. Returning true afterwards keeps the widget's
            // own paint handler from running.
            drawNavText(p, QRectF(40, 0, m_empty->width() - 48, m_empty->height()),
                        m_listHover ? QStringLiteral("Soltar aquí") : QStringLiteral("Vacía · suelta aquí"), 12, 400,
                        m_listHover ? t.accent : t.inkFaint);
            return true;
        }
        return QWidget::eventFilter(o, e);
    }

private:
    // Derives all hover looks from m_hover and m_section. The title is set again on each call, so
    // the temporary "Soltar para sacar del área" goes away when the list leaves.
    void applyHover() {
        const bool list = m_hover && m_hover->metaType() == QMetaType::fromType<TaskList>();
        m_listHover = list;
        m_bar = m_hover && m_hover->metaType() == QMetaType::fromType<NavSectionDrag>();
        m_header->setHighlight(list);
        QString title = m_section.title;
        if (list && m_section.kind == NavSectionKind::noArea) title = QStringLiteral("Soltar para sacar del área");
        m_header->setTitle(title);
        m_empty->update();
        update();
    }

    NavPanel* m_panel;
    NavSection m_section;
    bool m_shown = false;
    AreaSectionHeader* m_header;
    KeyedColumn* m_rows;
    QWidget* m_empty;
    std::optional<QVariant> m_hover;
    bool m_listHover = false;
    bool m_bar = false;
};

// ---- the scrolling column: a secondary click on its free space opens the creation menu -------

namespace {

class NavColumnArea : public QWidget {
public:
    std::function<void(QPoint)> onSecondary;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton && onSecondary) onSecondary(e->globalPosition().toPoint());
    }
    // QWidget ignores a press by default, and an ignored press goes to the parent together with
    // its release. Accepting it here is what makes mouseReleaseEvent arrive.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

class ProfileRow : public QWidget {
public:
    std::function<void()> onTap;
    ProfileRow() {
        // Makes Qt repaint the row when the pointer enters or leaves, which paintEvent needs
        // because it draws the background from underMouse.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        // Gives the keyboard the same action as a click; onTap is read when it fires, so it may be
        // assigned after construction.
        KeyboardFocus::makeStop(this, [this] {
            if (onTap) onTap();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!underMouse()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvaTokens::of(this).panelHigh);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release must fall inside the row, so pressing and then sliding off cancels the
        // click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap) onTap();
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

// The display name next to the avatar, painted so it elides.
class ElidedName : public QWidget {
public:
    QString text;
    ElidedName() {
        // Clicks on the name pass through to the profile row beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(20);
    }
    QSize sizeHint() const override {
        // Rounds the text width up and adds 2 px so that fractional widths do not cause eliding:
        // an advance of 57.3 gives 58 + 2 = 60.
        return {int(std::ceil(QFontMetricsF(makeFont({kFigtreeFamily}, 12, 400)).horizontalAdvance(text))) + 2, 20};
    }
    // A minimum width of zero lets the layout squeeze a long name, and the painting then elides
    // it.
    QSize minimumSizeHint() const override { return {0, 20}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawNavText(p, QRectF(rect()), text, 12, 400, TolvaTokens::of(this).inkMuted);
    }
};

}  // namespace

// ---- NavPanel -------------------------------------------------------------------------------

NavPanel::NavPanel(const NavigationPanelArgs& args, QWidget* parent) : QWidget(parent), m_args(args) {
    // Callbacks in m_args are tested when they fire, so an unset one makes its control do nothing.
    setObjectName(keys::navPanel());
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 12, 0, 8);
    box->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    header->setSpacing(6);
    m_search = new NavSearchField(this);
    m_search->setObjectName(keys::navSearch());
    connect(m_search, &QAbstractButton::clicked, this, [this] {
        if (m_args.onPalette) m_args.onPalette();
    });
    m_pin = new NavIconAction(args.floating ? kPinFloating : kPinPinned,
                              args.floating ? QStringLiteral("Fijar menú (Ctrl+\\)") : QStringLiteral("Ocultar menú (Ctrl+\\)"),
                              18, this);
    m_pin->setObjectName(keys::navPin());
    connect(m_pin, &QAbstractButton::clicked, this, [this] {
        if (m_args.onTogglePin) m_args.onTogglePin();
    });
    header->addWidget(m_search, 1);
    header->addWidget(m_pin);
    box->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* area = new NavColumnArea;
    area->setAutoFillBackground(false);
    area->onSecondary = [this](QPoint at) { openCreateMenu(at); };
    auto* areaBox = new QVBoxLayout(area);
    areaBox->setContentsMargins(0, 0, 0, 12);
    m_column = new KeyedColumn(area);
    areaBox->addWidget(m_column);
    // Keeps the column at the top and leaves the spare height to the area itself, which is where a
    // secondary click opens the creation menu.
    areaBox->addStretch();
    m_scroll->setWidget(area);
    area->setAutoFillBackground(false);  // setWidget turns it on: the panel's own colour shows through
    box->addWidget(m_scroll, 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(12, 0, 12, 0);
    auto* profile = new ProfileRow;
    profile->setParent(this);
    profile->setObjectName(keys::navProfile());
    profile->onTap = [this] {
        if (m_args.onSettings) m_args.onSettings();
    };
    m_profile = profile;
    auto* row = new QHBoxLayout(profile);
    // The editable avatar's square keeps 2 px around the circle: the circle stays 8 from the edge.
    row->setContentsMargins(6, 0, 10, 0);
    row->setSpacing(0);
    auto* avatar = new EditableAvatar(12, true, profile);
    avatar->setObjectName(keys::navProfileAvatar());
    row->addWidget(avatar);
    row->addSpacing(5);
    auto* name = new ElidedName;
    name->setParent(profile);
    m_profileName = name;
    row->addWidget(name, 1);
    row->addSpacing(2);
    row->addWidget(new SyncIndicator(profile));
    row->addStretch();
    auto* gear = new TolvaIcon(kGear, 16, std::nullopt, QStringLiteral("Ajustes"), profile);
    gear->setToolTip(QStringLiteral("Ajustes"));
    gear->setObjectName(QStringLiteral("perfil-ajustes"));
    row->addWidget(gear);
    footer->addWidget(profile);
    m_selection = new SelectionBar(this);
    m_selection->setObjectName(keys::navSelectionBar());
    m_selection->onClear = [this] { clearPicked(); };
    m_selection->onActions = [this](QPoint at) { openBulkMenu(at); };
    m_selection->hide();
    footer->addWidget(m_selection);
    box->addLayout(footer);

    // Undoes dragStarted whether the drag ended in a drop or was cancelled. Setting a null effect
    // removes and deletes the fade. A new refresh is needed just for list drags, because the model
    // is built with the dragging flag.
    connect(&DragController::instance(), &DragController::finished, this, [this](bool) {
        if (m_dragSource) m_dragSource->setGraphicsEffect(nullptr);
        m_dragSource = nullptr;
        if (m_draggingList) {
            m_draggingList = false;
            scheduleRefresh();
        }
    });
    // Installed on the application because Escape must clear the pick wherever the focus is within
    // the window, not just inside this panel.
    qApp->installEventFilter(this);

    m_controller = AppScope::of<AppController>(this, [this] { refresh(); });
    refresh();
}

// Takes back the application-wide filter that the constructor installed.
NavPanel::~NavPanel() { qApp->removeEventFilter(this); }

void NavPanel::setCurrent(const ViewRef& current) {
    if (m_args.current == current) return;
    m_args.current = current;
    scheduleRefresh();
}

// Several requests in one turn of the event loop end in a single rebuild. The delay also lets the
// row or button that asked finish its own handler before the column is changed.
void NavPanel::scheduleRefresh() {
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh may have run in the meantime and cleared the flag, in which case this
        // one has nothing left to do. Using the panel as the timer's context cancels the call if
        // the panel is destroyed.
        if (m_refreshQueued) refresh();
    });
}

void NavPanel::refreshNow() { refresh(); }

NavInputs NavPanel::readInputs(AppController& c) {
    NavInputs in;
    // A side effect of reading: the id is kept for the task drop rules and for assigning, and is
    // empty when there is no user.
    m_userId = c.user() ? c.user()->id : QString();
    in.lists = c.lists();
    in.filters = c.filters();
    in.groupMode = c.sidebarGroupMode();
    in.topOrder = c.sidebarTopOrder();
    in.typeOrder = c.sidebarTypeOrder();
    in.collapsed = c.sidebarCollapsed();
    const QStringList hidden = c.hiddenViews();
    in.hiddenViews = QSet<QString>(hidden.begin(), hidden.end());
    in.smartCounts = c.smartCounts();
    QStringList filterIds;
    for (const SavedFilter& f : in.filters) filterIds << f.id;
    // Every badge in one pass over the tasks.
    in.filterCounts = c.filterCounts(filterIds);
    // Due habits are counted for the habit game day derived from the controller's clock, not
    // simply for the calendar date.
    in.habitsDue = habitsDueOn(c.habits(), habitGameDay(dates::Now(c.clock())),
                               [&c](const QString& id, const QString& key) { return c.habitLogFor(id, key); });
    in.current = m_args.current;
    in.picked = m_pick.picked;
    in.draggingList = m_draggingList;
    return in;
}

void NavPanel::refresh() {
    // Cleared before the work, so a request made while refreshing queues another pass instead of
    // being lost.
    m_refreshQueued = false;
    AppController* c = m_controller;
    // With no controller or store the last model and its widgets stay as they are.
    if (!c || !c->store()) return;
    m_model = buildNavModel(readInputs(*c));
    // Ids no longer shown leave the pick; the picked flags follow.
    const int before = int(m_pick.picked.size());
    m_pick.keepOnly(m_model.rowOrder);
    // keepOnly can only remove ids, so comparing sizes is enough to notice a change. If b of a, b,
    // c has vanished, the size falls from 3 to 2 and the model is rebuilt with the pick a, c.
    if (int(m_pick.picked.size()) != before) {
        NavInputs again = readInputs(*c);
        m_model = buildNavModel(again);
    }

    QList<KeyedColumn::Entry> entries;
    {
        KeyedColumn::Entry e;
        e.key = QStringLiteral("marco-jardin");
        e.create = [this]() -> QWidget* {
            auto* frame = new QWidget(m_column);  // parented first, so the card finds its scope
            auto* l = new QVBoxLayout(frame);
            l->setContentsMargins(12, 4, 12, 0);
            auto* card = new GardenNavCard(168, frame);
            card->setObjectName(keys::navGarden());
            card->setMenuHook([](QWidget* ctx, QPoint at, std::function<void(const QString&)> chosen) {
                showNavMenu(ctx, at,
                            {NavMenuEntry{QStringLiteral("rename"), QStringLiteral("Renombrar isla"), IconGlyph{0xE3B5}}},
                            std::move(chosen));
            });
            connect(card, &QAbstractButton::clicked, this, [this] {
                if (m_args.onSelect) m_args.onSelect(GardenViewRef{});
            });
            l->addWidget(card);
            return frame;
        };
        // Selection is set in update and not in create, so an existing card follows a change of
        // m_args.current.
        e.update = [this](QWidget* w) {
            if (auto* card = w->findChild<GardenNavCard*>())
                card->setSelected(m_args.current.kind() == ViewRef::Kind::garden);
        };
        entries.append(e);
    }
    {
        KeyedColumn::Entry e;
        e.key = QStringLiteral("marco-historico");
        e.spacingBefore = 8;
        e.create = [this]() -> QWidget* {
            auto* frame = new QWidget(m_column);
            auto* l = new QVBoxLayout(frame);
            l->setContentsMargins(12, 0, 12, 4);
            auto* card = new PillarCard(QStringLiteral("Resumen, historial y logros (Ctrl+4)"), kHistory,
                                        QStringLiteral("Evolución"), QStringLiteral("Resumen, historial y logros"), frame);
            card->setObjectName(keys::navHistory());
            connect(card, &QAbstractButton::clicked, this, [this] {
                if (m_args.onSelect) m_args.onSelect(HistoryViewRef{});
            });
            l->addWidget(card);
            return frame;
        };
        e.update = [this](QWidget* w) {
            if (auto* card = w->findChild<PillarCard*>())
                card->setSelected(m_args.current.kind() == ViewRef::Kind::history);
        };
        entries.append(e);
    }
    for (const NavSection& s : m_model.sections) {
        KeyedColumn::Entry e;
        // The two type sections have no object key of their own, so they get one such as
        // "tipo-projects". NavSectionHost::setSection forms its object name by the same rule.
        e.key = s.objectKey().isEmpty() ? QStringLiteral("tipo-") + s.key : s.objectKey();
        e.spacingBefore = 4;
        e.create = [this]() -> QWidget* { return new NavSectionHost(this); };
        // The section is copied into the closure so that it does not depend on the loop variable.
        e.update = [this, s](QWidget* w) {
            auto* host = static_cast<NavSectionHost*>(w);
            QWidget* trailing = nullptr;
            // The buttons are built once per header: if the group button is already there,
            // trailing stays null and setSection keeps what it finds. When another section becomes
            // the first, its header has none yet and gets a new pair.
            if (s.groupControls && !host->header()->findChild<NavIconAction*>(keys::navGroupMenu())) {
                trailing = new QWidget;
                auto* row = new QHBoxLayout(trailing);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(0);
                auto* group = new NavIconAction(kGroup, QStringLiteral("Agrupar"), 16, trailing);
                group->setObjectName(keys::navGroupMenu());
                connect(group, &QAbstractButton::clicked, this,
                        [this, group] { openGroupMenu(group->mapToGlobal(group->rect().bottomLeft())); });
                auto* create = new NavIconAction(kCreate, QStringLiteral("Crear…"), 18, trailing);
                create->setObjectName(keys::navCreate());
                connect(create, &QAbstractButton::clicked, this, [this] {
                    if (m_args.onNewMore) m_args.onNewMore();
                });
                row->addWidget(group);
                row->addWidget(create);
                trailing->setFixedSize(56, 28);
            }
            host->setSection(s, trailing);
        };
        entries.append(e);
    }
    // The entries set the order from top to bottom: garden card, history card, then the model's
    // sections.
    m_column->setEntries(entries);
    updateFooter();
}

// The selection bar and the profile row take turns in the footer. One picked row still shows the
// profile; from two on the bar replaces it.
void NavPanel::updateFooter() {
    const bool bar = m_pick.picked.size() >= 2;
    m_selection->setCount(int(m_pick.picked.size()));
    m_selection->setVisible(bar);
    m_profile->setVisible(!bar);
    AppController* c = m_controller;
    if (!c || !c->user()) return;
    auto* name = static_cast<ElidedName*>(m_profileName);
    if (name->text != c->user()->displayName) {
        name->text = c->user()->displayName;
        // The preferred width depends on the text, so the layout has to be told before the
        // repaint.
        name->updateGeometry();
        name->update();
    }
    // The result is used without a null test: it relies on the constructor having given the avatar
    // this name inside the profile row.
    m_profile->findChild<EditableAvatar*>(keys::navProfileAvatar())->setProfile(c->user()->profile());
}

void NavPanel::tapSpace(const TaskList& list, Qt::KeyboardModifiers modifiers) {
    // The Meta modifier counts as Ctrl, so either one toggles a row in the pick.
    const bool toggle = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = modifiers & Qt::ShiftModifier;
    // The namespace is spelled out because the member of the same name hides the free function.
    // The call updates m_pick and returns a view just when the click should open one.
    const auto open = verdanel::tapSpace(m_pick, list.id, toggle, shift, m_model.rowOrder, m_args.current);
    // Requested even if no view opens, since the click may have changed the pick alone.
    scheduleRefresh();
    if (open && m_args.onSelect) m_args.onSelect(*open);
}

void NavPanel::clearPicked() {
    if (m_pick.picked.isEmpty()) return;
    m_pick.clear();
    scheduleRefresh();
}

// The widget stays at 40 % opacity until the finished signal. For a list the flag is raised too,
// and the queued refresh passes it to the model as draggingList.
void NavPanel::dragStarted(QWidget* source, bool isList) {
    m_dragSource = source;
    auto* fade = new QGraphicsOpacityEffect(source);
    fade->setOpacity(0.4);
    source->setGraphicsEffect(fade);
    if (isList) {
        m_draggingList = true;
        scheduleRefresh();
    }
}

// The targets and the whole plan are worked out before the first write, so changes caused by one
// step cannot alter which lists the next ones act on. The steps run in the plan's order, and the
// pick is cleared last, after it has been used to find the targets.
void NavPanel::dropSpace(const TaskList& list, const std::optional<QString>& before, bool changeArea,
                         const std::optional<QString>& areaId) {
    AppController* c = m_controller;
    if (!c) return;
    // The drop's and the menus' own reads below: a failure is told once and nothing happens.
    QList<TaskList> targets;
    // If the reads fail, the method leaves before any write and the pick stays as it was.
    if (!c->guardReads([&] {
            targets = targetsFor(list, m_pick, m_model.rowOrder, [c](const QString& id) { return c->listById(id); });
        }))
        return;
    const SpaceDropPlan plan = planSpaceDrop(targets, before, changeArea, areaId, m_model.areas);
    for (const SpaceDropStep& step : plan.steps) {
        if (step.kind == SpaceDropStep::Kind::setGroup) c->setListGroup(step.listId, step.value);
        else c->moveListBefore(step.listId, step.value);
    }
    if (!plan.notice.isEmpty()) notifyDrop(plan.notice);
    if (plan.clearPick) clearPicked();
}

void NavPanel::dropTop(const QString& dragged, const QString& own, NavSide side) {
    AppController* c = m_controller;
    if (!c) return;
    // The stored order is read afresh at the drop. With myDay, planned, inbox, dropping myDay
    // after planned asks for a place before inbox; dropping it after inbox passes the empty key,
    // meaning the end.
    c->reorderSidebarTop(dragged, reorderTopBefore(c->sidebarTopOrder(), dragged, own, side));
}

void NavPanel::dropTaskOnSmart(const QString& key, const Task& task) {
    AppController* c = m_controller;
    const auto view = smartViewFromName(key);
    if (!c || !view) return;
    switch (*view) {
    case SmartView::myDay: c->addToMyDay(task.id); break;
    // Just the date moves to today; the task keeps the time it had.
    case SmartView::planned: c->setDue(task.id, c->clock().today(), task.dueTime); break;
    case SmartView::important: c->toggleImportant(task); break;
    case SmartView::assigned: c->assign(task.id, m_userId); break;
    // Nothing is changed for this view, so it leaves before the notice is shown.
    case SmartView::all: return;
    }
    notifyDrop(smartDropNotice(key));
}

void NavPanel::dropTaskOnList(const TaskList& list, const Task& task) {
    AppController* c = m_controller;
    if (!c) return;
    c->moveTask(task, list.id);
    notifyDrop(QStringLiteral("Movida a «%1»").arg(list.displayName()));
}

void NavPanel::notifyDrop(const QString& text) {
    SnackbarHost* host = SnackbarHost::of(this);
    // The earlier message is dismissed first, so after two quick drops the notice on screen is
    // that of the second.
    host->dismiss();
    SnackbarRequest request;
    request.text = text;
    request.durationMs = 2000;
    host->show(request);
}

void NavPanel::openGroupMenu(QPoint at) {
    const std::optional<QString> checked = m_model.checkedMode;
    auto entry = [&](const QString& value, const QString& label) {
        NavMenuEntry e{value, label};
        // When the stored mode is unknown, checked is empty and compares unequal to each value, so
        // no entry gets a mark.
        e.checked = checked == value;
        return e;
    };
    QPointer<NavPanel> self(this);
    showNavMenu(this, at,
         {entry(QStringLiteral("type"), QStringLiteral("Por tipo")), entry(QStringLiteral("area"), QStringLiteral("Por área")),
          entry(QStringLiteral("alpha"), QStringLiteral("Por título (A–Z)"))},
         [self](const QString& value) {
             // An empty choice leaves the grouping unchanged, and the guarded pointer covers a
             // panel destroyed while the menu was open.
             if (self && self->m_controller && !value.isEmpty()) self->m_controller->setSidebarGroupMode(value);
         });
}

void NavPanel::openCreateMenu(QPoint at) {
    QPointer<NavPanel> self(this);
    NavMenuEntry divider;
    divider.divider = true;
    showNavMenu(this, at,
         {NavMenuEntry{QStringLiteral("project"), QStringLiteral("Nuevo proyecto"), IconGlyph{0xEBAF}},
          NavMenuEntry{QStringLiteral("list"), QStringLiteral("Nueva lista"), IconGlyph{0xE2F3}},
          NavMenuEntry{QStringLiteral("area"), QStringLiteral("Nueva área"), IconGlyph{0xE467}}, divider,
          NavMenuEntry{QStringLiteral("filter"), QStringLiteral("Nueva lista inteligente"), IconGlyph{0xE267}}},
         [self](const QString& value) {
             // The value goes to onCreate unchanged, so the strings in the entries above are the
             // names its receiver has to understand.
             if (self && !value.isEmpty() && self->m_args.onCreate) self->m_args.onCreate(value);
         });
}

// The number of targets picks the menu. A secondary click on one of three picked rows opens the
// bulk menu for all three, while a click on a row outside the pick gives one target and opens that
// list's own menu.
void NavPanel::openListMenu(const TaskList& list, QPoint at) {
    AppController* c = m_controller;
    if (!c) return;
    QList<TaskList> targets;
    if (!c->guardReads([&] {
            targets = targetsFor(list, m_pick, m_model.rowOrder, [c](const QString& id) { return c->listById(id); });
        }))
        return;
    QPointer<NavPanel> self(this);
    if (targets.size() < 2) {
        if (auto& slot = homeSlots().showSpaceActions)
            slot(this, list, at, [self](const ViewRef& r) {
                if (self && self->m_args.onSelect) self->m_args.onSelect(r);
            });
        return;
    }
    if (auto& slot = homeSlots().showSpacesBulkActions) slot(this, targets, at, [self] {
            // The bulk menu gets this callback to end the multi-selection; the single menu above
            // gets one that opens a view instead.
            if (self) self->clearPicked();
        });
}

void NavPanel::openBulkMenu(QPoint at) {
    AppController* c = m_controller;
    if (!c) return;
    QList<TaskList> targets;
    const bool read = c->guardReads([&] {
        // Walks the rows and not the pick, so the targets come in display order: c picked before
        // a, in rows a, b, c, still gives a, c. No clicked row exists here to start from, and ids
        // without a list are skipped.
        for (const QString& id : m_model.rowOrder)
            if (m_pick.isPicked(id))
                if (const auto l = c->listById(id)) targets.append(*l);
    });
    // A failed read opens no menu and leaves the pick in place.
    if (!read) return;
    QPointer<NavPanel> self(this);
    if (auto& slot = homeSlots().showSpacesBulkActions) slot(this, targets, at, [self] {
            if (self) self->clearPicked();
        });
}

// Escape belongs to the pick only while there is one, the panel is visible and nothing is open
// above it.
bool NavPanel::escapeMayClear() const {
    if (m_pick.picked.isEmpty() || !isVisible()) return false;
    // Closing a menu or a dialog comes first.
    if (QApplication::activePopupWidget()) return false;
    // An open overlay in this window has the first claim on Escape; the pick can be cleared by the
    // next press.
    if (auto* host = window()->findChild<OverlayHost*>(); host && host->depth() > 0) return false;
    return true;
}

bool NavPanel::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the events of the whole application, so the cheap tests of type and key come
    // before the search for overlays in escapeMayClear.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        escapeMayClear()) {
        // Only keys aimed at this panel's window.
        auto* w = qobject_cast<QWidget*>(watched);
        // Qt also offers the key to the native window object, which is not a widget: the cast
        // gives null there and the event goes on to the focused widget. Returning true below
        // consumes the key, so nothing else reacts to the same press.
        if (w && w->window() == window()) {
            clearPicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace verdanel
