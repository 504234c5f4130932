/*
 * Offers the choice of view, filter, grouping and sorting in two forms: a bar with a switcher and
 * tool cells, and a single button that opens a bottom sheet. Both take the same inputs through
 * setInputs and derive what to show with displayView, so they follow one set of rules. A pick does
 * not alter the stored inputs: it runs the matching callback, and the controls show the new value
 * once setInputs is called again. Callbacks may be empty and are tested before they are run.
 */
#include "ui/tasks/display_controls.h"
#include "ui/kit/keyboard_focus.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/menus.h"
#include "ui/kit/theme.h"

namespace verdanel {

namespace {

// Several glyphs serve more than one purpose: the calendar stands for the calendar view and for
// grouping or sorting by due date, so changing one constant can alter several menus.
constexpr IconGlyph kListIcon{0xE2F3};
constexpr IconGlyph kTableIcon{0xE477};
constexpr IconGlyph kBoardIcon{0xEB55};
constexpr IconGlyph kGanttIcon{0xE153};
constexpr IconGlyph kCalendarIcon{0xE109};
constexpr IconGlyph kFilterIcon{0xE267};
constexpr IconGlyph kRowsIcon{0xE5A3};
constexpr IconGlyph kSortIcon{0xE099};
constexpr IconGlyph kStarIcon{0xE46B};
constexpr IconGlyph kTagIcon{0xE479};
constexpr IconGlyph kPersonIcon{0xE4C3};
constexpr IconGlyph kGripIcon{0xEAE3};
constexpr IconGlyph kTitleIcon{0xE6EF};
constexpr IconGlyph kRecentIcon{0xE1A1};
constexpr IconGlyph kCaretIcon{0xE137};

// The first matching choice wins. A value that is not among the choices comes back as it is, so a
// tooltip built from it still has some text.
QString labelOf(const QList<DisplayChoice>& choices, const QString& value) {
    for (const DisplayChoice& c : choices)
        if (c.value == value) return c.label;
    return value;
}

// The menu's top left corner in screen coordinates, 4 pixels under the widget: for a button 26
// high that is y = 30 in its own coordinates.
QPoint belowLeft(const QWidget* w) { return w->mapToGlobal(QPoint(0, w->height() + 4)); }

// The view switcher's face: the mode's icon, its label and a caret, 26 high.
class SwitcherButton : public QAbstractButton {
public:
    SwitcherButton() {
        setObjectName(keys::viewMenu());
        setFixedHeight(26);
        setCursor(Qt::PointingHandCursor);
        // Reached with Tab only, so a click on the switcher does not take the focus from where the
        // user was working.
        setFocusPolicy(Qt::TabFocus);
        setToolTip(plainToolTip(QStringLiteral("Cambiar de vista")));
        setAccessibleName(QStringLiteral("Cambiar de vista"));
    }
    // The width depends on the label, so a new mode needs a new layout pass as well as a repaint.
    void setMode(const QString& mode) {
        m_mode = mode;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(style().font);
        // Left margin, icon, gap, label, gap, caret and right margin: a label 60 wide gives 54 +
        // 60 = 114. The offsets in paintEvent repeat these numbers, so change both together.
        return {int(8 + 16 + 6 + fm.horizontalAdvance(viewModeLabel(m_mode)) + 4 + 14 + 6), 26};
    }

protected:
    // Hides QWidget::style() inside this class: a call to style() here gives the text style, not
    // the QStyle.
    TextStyle style() const { return activeTheme().text.labelLarge.withSize(14).withWeight(600); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        if (underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(path, t.panelHigh);
        }
        TolvaIcons::paint(p, QRectF(8, 5, 16, 16), viewModeIcon(m_mode), 16, t.inkMuted);
        // 8 + 16 + 6, the end of the icon plus its gap. The caret is placed from the measured
        // label width, so it follows the text and not the right edge.
        const double textLeft = 30;
        const QSizeF ts = measureText(viewModeLabel(m_mode), style(), -1, {Qt::AlignLeft, 1, false});
        drawText(p, QRectF(textLeft, 0, ts.width() + 1, height()), viewModeLabel(m_mode), style().withColor(t.ink),
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        TolvaIcons::paint(p, QRectF(textLeft + ts.width() + 4, 6, 14, 14), kCaretIcon, 14, t.inkFaint);
    }
    // The hover background is chosen in paintEvent from underMouse(), so entering and leaving must
    // each ask for a repaint.
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        update();
    }

private:
    QString m_mode;
};

// A choice or action chip of the narrow sheet: icon and label, selected on `accentSoft`.
class SheetChip : public QAbstractButton {
public:
    // The selection is fixed at construction because the sheet is built anew each time it opens. A
    // selected chip gets the accent icon too; accentIcon alone colours just the icon, which the
    // filter chip uses to show a filter in force without looking selected.
    SheetChip(const QString& key, const IconGlyph& icon, const QString& label, bool selected, bool accentIcon)
        : m_icon(icon), m_label(label), m_selected(selected), m_accentIcon(accentIcon || selected) {
        setObjectName(key);
        setAccessibleName(label);
        // The chip does not toggle itself: the picked value goes to a callback and the sheet
        // closes.
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(34);
    }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override {
        const QSizeF ts = measureText(m_label, style(), -1, {Qt::AlignLeft, 1, false});
        // The label starts at 12 + 16 + 8 = 36. A label 50 wide gives a chip of 100, and
        // paintEvent then leaves it 100 - 40 = 60, so rounding down here does not cut the text.
        return {int(12 + 16 + 8 + ts.width() + 14), 34};
    }

protected:
    TextStyle style() const { return activeTheme().text.labelLarge.withSize(14).withWeight(500); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        QPainterPath path;
        // The half pixel inset centres the 1 pixel border on pixel centres, which keeps it sharp
        // under antialiasing and inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, m_selected ? t.accentSoft : t.card);
        p.setPen(QPen(m_selected ? t.accent : t.border, 1));
        p.drawPath(path);
        TolvaIcons::paint(p, QRectF(12, 9, 16, 16), m_icon, 16, m_accentIcon ? t.accent : t.inkMuted);
        drawText(p, QRectF(36, 0, width() - 40, height()), m_label, style().withColor(t.ink),
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }

private:
    IconGlyph m_icon;
    QString m_label;
    bool m_selected;
    bool m_accentIcon;
};

}  // namespace

// ---- Tools ------------------------------------------------------------------------------------

ToolCell::ToolCell(const QString& key, const IconGlyph& icon, QWidget* parent) : QAbstractButton(parent), m_icon(icon) {
    setObjectName(key);
    setFixedSize(32, 26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// The tip doubles as the accessible name. The filter's tip carries its count, which a screen
// reader could not get from the painted badge. A badge of 0 or less is not drawn.
void ToolCell::set(bool active, int badge, const QString& tip) {
    m_active = active;
    m_badge = badge;
    setToolTip(plainToolTip(tip));
    setAccessibleName(tip);
    update();
}

void ToolCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    // The active background takes precedence, so hovering over an active cell changes nothing.
    if (m_active) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, t.accentSoft);
    } else if (underMouse()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, t.panelHigh);
    }
    const QRectF iconBox = QRectF(rect()).adjusted(8, 5, -8, -5);
    TolvaIcons::paint(p, QRectF(rect()), m_icon, 16, m_active ? t.accent : t.inkFaint);
    if (m_badge > 0) {
        const QString text = QString::number(m_badge);
        QFont f = activeTheme().font;
        f.setPixelSize(9);
        f.setWeight(QFont::Bold);
        const QFontMetricsF fm(f);
        // At least as wide as it is high, so a single digit sits in a circle; a longer number
        // widens it to the text plus 6.
        const double w = std::max(12.0, fm.horizontalAdvance(text) + 6);
        // In the 32 by 26 cell the icon box is centred on (16, 13), which puts c at (23, 8). A
        // badge of the minimum width then covers x 20 to 32 and y 2 to 14, the upper right corner
        // of the icon.
        const QPointF c = iconBox.center() + QPointF(7, -5);
        const QRectF badge(c.x() - w / 2 + 3, c.y() - 6, w, 12);
        QPainterPath path;
        path.addRoundedRect(badge, 6, 6);
        p.fillPath(path, t.accent);
        p.setFont(f);
        p.setPen(t.onAccent);
        p.drawText(badge, Qt::AlignCenter, text);
    }
}

void ToolCell::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    update();
}

void ToolCell::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    update();
}

ToolSegment::ToolSegment(QWidget* parent) : QWidget(parent) {
    setFixedHeight(30);
    m_row = new QHBoxLayout(this);
    // The margins of 2 around cells 26 high add up to the fixed height of 30, leaving a rim of the
    // panel colour visible around them.
    m_row->setContentsMargins(2, 2, 2, 2);
    m_row->setSpacing(0);
}

void ToolSegment::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, TolvaTokens::of(this).panel);
}

// An unknown mode is shown by its raw value, while viewModeIcon gives it the list icon. A new mode
// needs an entry in both.
QString viewModeLabel(const QString& mode) {
    if (mode == u"list") return QStringLiteral("Lista");
    if (mode == u"table") return QStringLiteral("Tabla");
    if (mode == u"board") return QStringLiteral("Tablero");
    if (mode == u"gantt") return QStringLiteral("Gantt");
    if (mode == u"calendar") return QStringLiteral("Calendario");
    return mode;
}

IconGlyph viewModeIcon(const QString& mode) {
    if (mode == u"table") return kTableIcon;
    if (mode == u"board") return kBoardIcon;
    if (mode == u"gantt") return kGanttIcon;
    if (mode == u"calendar") return kCalendarIcon;
    return kListIcon;
}

// "none" and unknown values share the rows icon, which is also the one on the bar's group tool.
IconGlyph groupModeIcon(const QString& mode) {
    if (mode == u"due") return kCalendarIcon;
    if (mode == u"important") return kStarIcon;
    if (mode == u"list") return kListIcon;
    if (mode == u"bucket") return kBoardIcon;
    if (mode == u"label") return kTagIcon;
    if (mode == u"assignee") return kPersonIcon;
    return kRowsIcon;
}

// "manual" has no test of its own and reaches the grip icon through the fallback, as an unknown
// value does.
IconGlyph sortModeIcon(const QString& mode) {
    if (mode == u"due") return kCalendarIcon;
    if (mode == u"important") return kStarIcon;
    if (mode == u"title") return kTitleIcon;
    if (mode == u"created") return kRecentIcon;
    return kGripIcon;
}

// The one list of sort values for both the bar's menu and the sheet, in display order. A value
// added here also needs its icon in sortModeIcon and its short form in sortShort. The manual
// entry's label is supplied by the caller.
QList<DisplayChoice> displaySortChoices(const QString& manualLabel) {
    return {{QStringLiteral("manual"), manualLabel},
            {QStringLiteral("due"), QStringLiteral("Fecha de vencimiento")},
            {QStringLiteral("important"), QStringLiteral("Importancia")},
            {QStringLiteral("title"), QStringLiteral("Título (A–Z)")},
            {QStringLiteral("created"), QStringLiteral("Más recientes primero")}};
}

// Short forms for the tooltip, which displayView puts in lower case after "Ordenadas por ": "due"
// gives "Ordenadas por vencimiento".
QString sortShort(const QString& sort, const QString& manualLabel) {
    if (sort == u"manual") return manualLabel;
    if (sort == u"due") return QStringLiteral("Vencimiento");
    if (sort == u"important") return QStringLiteral("Importancia");
    if (sort == u"title") return QStringLiteral("Título");
    if (sort == u"created") return QStringLiteral("Recientes");
    return sort;
}

// Removes the leading "Por " (4 characters) so the tooltip does not repeat it: "Por fecha" becomes
// "fecha". The rest keeps its case; only a label without that prefix is put in lower case.
QString groupShort(const QString& label) {
    if (label.startsWith(QLatin1String("Por "))) return label.mid(4);
    return label.toLower();
}

// Works only from its inputs and touches no widget, so the bar and the narrow button get equal
// answers for equal inputs.
DisplayView displayView(const DisplayInputs& in) {
    DisplayView v;
    // With a single mode there is nothing to switch to, so the switcher and the "Vista" section
    // are left out.
    v.switcher = in.modes.size() >= 2;
    v.filterActive = in.filterCount > 0;
    v.filterBadge = in.filterCount > 0 ? in.filterCount : 0;
    v.filterTip = v.filterActive ? QStringLiteral("Filtrar (%1)").arg(in.filterCount) : QStringLiteral("Filtrar");
    v.groupTool = !in.groups.isEmpty();
    v.groupActive = in.group != u"none";
    v.groupTip = v.groupActive ? QStringLiteral("Agrupadas por ") + groupShort(labelOf(in.groups, in.group))
                               : QStringLiteral("Agrupar");
    v.sortTool = in.showSort;
    v.sortActive = in.sort != u"manual";
    v.sortTip = v.sortActive ? QStringLiteral("Ordenadas por ") + sortShort(in.sort, in.manualLabel).toLower()
                             : QStringLiteral("Ordenar");
    // The dot stands for anything changed from the defaults. Sorting and grouping count only when
    // their tool is offered, so it does not point to a setting the sheet would not show. The
    // filter part reads hasFilter, not the count.
    v.menuDot = in.hasFilter || (in.showSort && in.sort != u"manual") || (v.groupTool && in.group != u"none");
    // The same order in which the sheet lays out its sections; the filter is the one section
    // without a condition.
    if (v.switcher) v.sections << QStringLiteral("Vista");
    v.sections << QStringLiteral("Filtrar");
    if (v.groupTool) v.sections << QStringLiteral("Agrupar");
    if (v.sortTool) v.sections << QStringLiteral("Ordenar");
    return v;
}

// ---- The bar ----------------------------------------------------------------------------------

DisplayBar::DisplayBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_switcher = new SwitcherButton;
    row->addWidget(m_switcher);
    // A widget and not layout spacing, so that setInputs can hide the gap together with the
    // switcher and leave no indent before the tools.
    m_gap = new QWidget;
    m_gap->setFixedWidth(8);
    row->addWidget(m_gap);
    auto* segment = new ToolSegment;
    m_segment = segment;
    QHBoxLayout* tools = segment->row();
    m_filter = new ToolCell(keys::filterTool(), kFilterIcon);
    m_group = new ToolCell(keys::groupTool(), kRowsIcon);
    m_sort = new ToolCell(keys::sortTool(), kSortIcon);
    tools->addWidget(m_filter);
    tools->addWidget(m_group);
    tools->addWidget(m_sort);
    row->addWidget(m_segment);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_switcher, &QAbstractButton::clicked, this, [this] { openModeMenu(); });
    // The filter has no menu here: its handler receives the cell, which it can use as an anchor.
    // m_in is read at the click, so the latest handler runs.
    connect(m_filter, &QAbstractButton::clicked, this, [this] {
        if (m_in.onFilter) m_in.onFilter(m_filter);
    });
    connect(m_group, &QAbstractButton::clicked, this, [this] { openGroupMenu(); });
    connect(m_sort, &QAbstractButton::clicked, this, [this] { openSortMenu(); });
}

void DisplayBar::setInputs(const DisplayInputs& inputs) {
    m_in = inputs;
    m_view = displayView(inputs);
    // The casts are unchecked and rely on the constructor having put exactly these types in the
    // members.
    static_cast<SwitcherButton*>(m_switcher)->setMode(inputs.mode);
    m_switcher->setVisible(m_view.switcher);
    m_gap->setVisible(m_view.switcher);
    static_cast<ToolCell*>(m_filter)->set(m_view.filterActive, m_view.filterBadge, m_view.filterTip);
    static_cast<ToolCell*>(m_group)->set(m_view.groupActive, 0, m_view.groupTip);
    m_group->setVisible(m_view.groupTool);
    static_cast<ToolCell*>(m_sort)->set(m_view.sortActive, 0, m_view.sortTip);
    m_sort->setVisible(m_view.sortTool);
}

void DisplayBar::openModeMenu() {
    QList<MenuEntry> entries;
    for (const QString& mode : m_in.modes)
        entries << menuOption(mode, viewModeIcon(mode), viewModeLabel(mode), mode == m_in.mode);
    // The callback runs after this method has returned, when the bar may already be gone; the
    // guarded pointer then turns the pick into a no-op. If the inputs changed meanwhile, the
    // handler is the current one, though the entries are those of the opening.
    QPointer<DisplayBar> self(this);
    QMenu* menu = showMenuAt(this, belowLeft(m_switcher), entries, [self](const QString& value) {
        if (self && self->m_in.onMode) self->m_in.onMode(value);
    });
    // The names are set after the menu is built, with each action's data as the mode. showMenuAt
    // may return null, so the result is tested first.
    if (menu)
        for (QAction* a : menu->actions()) a->setObjectName(keys::viewMode(a->data().toString()));
}

void DisplayBar::openGroupMenu() {
    QList<MenuEntry> entries;
    for (const DisplayChoice& c : m_in.groups)
        entries << menuOption(c.value, groupModeIcon(c.value), c.label, c.value == m_in.group);
    QPointer<DisplayBar> self(this);
    showMenuAt(this, belowLeft(m_group), entries, [self](const QString& value) {
        if (self && self->m_in.onGroup) self->m_in.onGroup(value);
    });
}

void DisplayBar::openSortMenu() {
    QList<MenuEntry> entries;
    // Built from the shared list with the caller's manual label, so this menu and the sheet offer
    // the same sort values.
    for (const DisplayChoice& c : displaySortChoices(m_in.manualLabel))
        entries << menuOption(c.value, sortModeIcon(c.value), c.label, c.value == m_in.sort);
    QPointer<DisplayBar> self(this);
    showMenuAt(this, belowLeft(m_sort), entries, [self](const QString& value) {
        if (self && self->m_in.onSort) self->m_in.onSort(value);
    });
}

// ---- The narrow menu ---------------------------------------------------------------------------

DisplayMenuButton::DisplayMenuButton(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::displayMenu());
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(QStringLiteral("Vista, filtro, grupos y orden")));
    setAccessibleName(QStringLiteral("Vista, filtro, grupos y orden"));
    // A plain QWidget has no click or key activation of its own: this makes it a keyboard stop
    // that runs open(), and mouseReleaseEvent does the same for the mouse.
    KeyboardFocus::makeStop(this, [this] { open(); });
}

void DisplayMenuButton::setInputs(const DisplayInputs& inputs) {
    m_in = inputs;
    m_view = displayView(inputs);
    update();
}

void DisplayMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    TolvaIcons::paint(p, QRectF(10, 10, 20, 20), viewModeIcon(m_in.mode), 20, t.inkMuted);
    if (m_view.menuDot) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        // The dot covers x 27 to 33 and y 8 to 14, over the upper right corner of the icon, which
        // occupies 10 to 30 both ways.
        p.drawEllipse(QRectF(27, 8, 6, 6));
    }
}

void DisplayMenuButton::mouseReleaseEvent(QMouseEvent* e) {
    // A left press dragged off the button and released outside opens nothing, which lets the user
    // back out as with an ordinary button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) open();
}

void DisplayMenuButton::open() {
    // The sheet shows the values of the moment it opens and closes on every pick.
    const DisplayInputs in = m_in;
    // Copied along with the inputs so the lambdas below hold no pointer to this button; its later
    // changes or removal do not affect an open sheet.
    const DisplayView view = m_view;
    showBottomSheet(this, [in, view](QWidget*) -> QWidget* {
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        auto* content = new QWidget;
        content->setObjectName(keys::displaySheet());
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(20, 8, 20, 16);
        col->setSpacing(8);
        // Adds a heading and an empty wrapping row to the column and returns the row for the
        // chips. It captures local variables by reference, so it may be used only while the sheet
        // is being built.
        const auto section = [&](const QString& title) {
            col->addSpacing(4);
            col->addWidget(plainLabel(title, th.text.labelMedium.withColor(t.inkFaint)));
            auto* box = new QWidget;
            auto* flow = new FlowLayout(box, 8, 8);
            flow->setContentsMargins(0, 0, 0, 0);
            col->addWidget(box);
            return flow;
        };
        // Returns a click handler with its own copies of the callback and the value, since it runs
        // long after this builder has ended. The sheet closes even when the callback is empty.
        const auto pick = [content](std::function<void(const QString&)> cb, const QString& value) {
            return [content, cb, value] {
                if (cb) cb(value);
                closeRoute(content);
            };
        };
        if (view.switcher) {
            FlowLayout* flow = section(QStringLiteral("Vista"));
            for (const QString& mode : in.modes) {
                auto* chip = new SheetChip(keys::displayChip(u"vista", mode), viewModeIcon(mode), viewModeLabel(mode),
                                           mode == in.mode, false);
                // With content as the context object, the connection ends when the sheet's content
                // is destroyed, so the handler cannot run with a dangling pointer.
                QObject::connect(chip, &QAbstractButton::clicked, content, pick(in.onMode, mode));
                flow->addWidget(chip);
            }
        }
        {
            FlowLayout* flow = section(QStringLiteral("Filtrar"));
            auto* chip = new SheetChip(keys::filterMobile(), kFilterIcon,
                                       in.hasFilter ? QStringLiteral("Cambiar el filtro")
                                                    : QStringLiteral("Filtrar por fecha, etiqueta, persona…"),
                                       false, in.hasFilter);
            // The callback is copied into the click handler so that it does not depend on the
            // builder's data.
            const auto onFilter = in.onFilter;
            QObject::connect(chip, &QAbstractButton::clicked, content, [content, onFilter] {
                // The reverse of pick: the sheet is closed before the filter handler runs, so
                // whatever that opens does not compete with it. The handler gets nullptr because
                // there is no tool cell to anchor to, and so must accept a null anchor.
                closeRoute(content);
                if (onFilter) onFilter(nullptr);
            });
            flow->addWidget(chip);
        }
        if (view.groupTool) {
            FlowLayout* flow = section(QStringLiteral("Agrupar"));
            for (const DisplayChoice& c : in.groups) {
                auto* chip = new SheetChip(keys::displayChip(u"agrupar", c.value), groupModeIcon(c.value), c.label,
                                           c.value == in.group, false);
                QObject::connect(chip, &QAbstractButton::clicked, content, pick(in.onGroup, c.value));
                flow->addWidget(chip);
            }
        }
        if (view.sortTool) {
            FlowLayout* flow = section(QStringLiteral("Ordenar"));
            for (const DisplayChoice& c : displaySortChoices(in.manualLabel)) {
                auto* chip = new SheetChip(keys::displayChip(u"ordenar", c.value), sortModeIcon(c.value), c.label,
                                           c.value == in.sort, false);
                QObject::connect(chip, &QAbstractButton::clicked, content, pick(in.onSort, c.value));
                flow->addWidget(chip);
            }
        }
        return content;
    });
}

}  // namespace verdanel
