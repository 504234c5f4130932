/*
 * Builds the habits page's toolbar and the bottom sheet that replaces its menus on narrow windows.
 * Neither keeps a choice of its own: a tap goes to the page (view mode, filters) or to the app
 * controller (grouping, order), and the controls are marked again when refresh() runs. The
 * toolbar's refresh() picks between the menu cells and the options button and passes the call on
 * to an open sheet, which also listens to the page's refreshed signal. Menu and chip callbacks
 * hold the page through a QPointer and do nothing once it is gone.
 */
#include "ui/habits/habits_toolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "state/app_controller.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habits_page.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/menus.h"
#include "ui/kit/theme.h"
#include "ui/kit/width_forms.h"
#include "ui/tasks/display_controls.h"

namespace verdanel {

namespace {

constexpr IconGlyph kListIcon{0xE2F3};
constexpr IconGlyph kGridIcon{0xE465};
constexpr IconGlyph kFilterIcon{0xE267};
constexpr IconGlyph kGroupIcon{0xE5A3};
constexpr IconGlyph kSortIcon{0xE099};
constexpr IconGlyph kOptionsIcon{0xE435};
constexpr IconGlyph kChevronIcon{0xE13B};

// Gives the word that goes into a mode segment's key. A value that is not the grid's falls to
// "list", so the key names one of the two modes whatever comes in.
QString modeName(const QVariant& value) {
    return HabitsViewMode(value.toInt()) == HabitsViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

// The sheet's "Momentos del día" row: the clock, the title and a chevron.
class MomentsRow : public QAbstractButton {
public:
    explicit MomentsRow(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(keys::habitsSheetMoments());
        setAccessibleName(QStringLiteral("Momentos del día"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
    }

protected:
    // The row is 48 px high, so a 20 px icon at y 14 is centred: (48 - 20) / 2 = 14. The text box
    // keeps 32 px free on both sides: in a row 320 px wide the text may take 32 to 288, and the
    // chevron starts at 300.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        TolvaIcons::paint(p, QRectF(0, 14, 20, 20), glyph::kClock, 20, t.inkMuted);
        drawText(p, QRectF(32, 0, width() - 64, height()), QStringLiteral("Momentos del día"),
                 activeTheme().text.bodyLarge.withColor(t.ink), TextOptions{Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        TolvaIcons::paint(p, QRectF(width() - 20, 14, 20, 20), kChevronIcon, 18, t.inkFaint);
    }
};

// The sheet's scrolling column: as tall as its content, so the sheet takes the content's height
// until the window clamps it, and then it scrolls.
class SheetScroll : public QScrollArea {
public:
    explicit SheetScroll(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The viewport would otherwise fill itself with the palette's colour and cover the sheet's
        // face.
        viewport()->setAutoFillBackground(false);
    }
    // Until setWidget() has run there is no column to ask, so this and the two overrides below
    // fall back to the scroll area's own hint or to no height for width.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return widget() ? widget()->heightForWidth(w) : -1; }
};

QWidget* sheetLabel(const QString& text) {
    const Theme& th = activeTheme();
    return plainLabel(text, TolvaType::label(th.tokens.inkFaint));
}

}  // namespace

// ---- Toolbar ------------------------------------------------------------------------------------

HabitsToolbar::HabitsToolbar(HabitsPage* page) : QWidget(page), m_page(page) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The segments carry the enum's values as ints; both callbacks get them back in a QVariant and
    // turn them into the enum again.
    m_modes = new ViewModeSegments(
        {{int(HabitsViewMode::list), kListIcon, QStringLiteral("Lista")},
         {int(HabitsViewMode::grid), kGridIcon, QStringLiteral("Cuadrícula")}},
        int(page->state().viewMode), [](const QVariant& v) { return keys::habitsMode(modeName(v)); }, this);
    m_modes->setObjectName(keys::habitsModeSwitch());
    m_modes->setOnChanged([this](const QVariant& v) { m_page->setViewMode(HabitsViewMode(v.toInt())); });
    row->addWidget(m_modes);

    auto* tools = new ToolSegment(this);
    // Kept as a plain QWidget because refresh() only shows or hides the group as a whole.
    m_tools = tools;
    m_filter = new ToolCell(keys::filterTool(), kFilterIcon, tools);
    m_group = new ToolCell(keys::groupTool(), kGroupIcon, tools);
    m_sort = new ToolCell(keys::sortTool(), kSortIcon, tools);
    tools->row()->addWidget(m_filter);
    tools->row()->addWidget(m_group);
    tools->row()->addWidget(m_sort);
    row->addWidget(tools);
    connect(m_filter, &QAbstractButton::clicked, this, [this] { openFilterMenu(); });
    connect(m_group, &QAbstractButton::clicked, this, [this] { openGroupMenu(); });
    connect(m_sort, &QAbstractButton::clicked, this, [this] { openSortMenu(); });

    // Both forms are made here and share the row. Neither is hidden until the first refresh() has
    // read the model.
    m_options = new HabitsOptionsButton(this);
    row->addWidget(m_options);
    connect(m_options, &QAbstractButton::clicked, this, [this] { _openMobileOptionsSheet(); });
    // Fixed both ways holds the toolbar to its hint, which follows the controls that refresh()
    // leaves visible.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Copies the page's current model to the controls, so the page has to bring its model up to date
// before calling this.
void HabitsToolbar::refresh() {
    const HabitsPageModel& m = m_page->model();
    const HabitsToolbarView& v = m.toolbar;
    m_modes->setSelected(int(m_page->state().viewMode));
    // One of the two forms shows at a time. Hiding the tools hides their cells too, whatever
    // groupTool says about the group cell below.
    m_tools->setVisible(m.wide);
    m_options->setVisible(!m.wide);
    m_filter->set(v.filterActive, v.filterBadge, v.filterTip);
    // Grouping and order are single choices, so they pass 0 where the filter passes its badge.
    m_group->set(v.groupActive, 0, v.groupTip);
    m_group->setVisible(v.groupTool);
    m_sort->set(v.sortActive, 0, v.sortTip);
    // The constructor puts a HabitsOptionsButton into m_options, which is what this unchecked cast
    // relies on.
    static_cast<HabitsOptionsButton*>(m_options)->setDot(v.optionsDot);
    // m_sheet turns null when the sheet is destroyed, and casting a null pointer gives null, so a
    // closed sheet is skipped.
    if (auto* sheet = qobject_cast<HabitsOptionsSheet*>(m_sheet.data())) sheet->refresh();
}

// Shows the entries 4 px below the anchor's lower edge and hands the picked value to `chosen`.
// Each action that carries a value is then named after it; an action without one gets no name
// here.
void HabitsToolbar::openMenu(QWidget* anchor, const QList<MenuEntry>& entries,
                             std::function<void(const QString&)> chosen) {
    QMenu* menu = showMenuAt(this, anchor->mapToGlobal(QPoint(0, anchor->height() + 4)), entries, std::move(chosen));
    if (!menu) return;
    for (QAction* a : menu->actions())
        if (!a->data().toString().isEmpty()) a->setObjectName(keys::habitsMenuOption(a->data().toString()));
}

void HabitsToolbar::openFilterMenu() {
    // Built afresh each time, so it lists the moments and areas there are now.
    const HabitsData& d = m_page->data();
    QPointer<HabitsPage> page(m_page);
    // The filter is part of the page's state, so the choice goes to the page and not to the
    // controller.
    openMenu(m_filter, filterItems(m_page->state().filters, d.moments, d.areas), [page](const QString& value) {
        if (page) page->onFilter(value);
    });
}

void HabitsToolbar::openGroupMenu() {
    QPointer<HabitsPage> page(m_page);
    openMenu(m_group, habitGroupItems(m_page->data().groupMode), [page](const QString& value) {
        if (!page) return;
        // One entry of this menu is an action: kHabitMomentsChoice opens the moments dialog and
        // must not be stored as a group mode. The other values go to the controller as they are.
        if (value == kHabitMomentsChoice) page->openMomentsDialog();
        else if (AppController* c = page->controller()) c->setHabitGroupMode(value);
    });
}

void HabitsToolbar::openSortMenu() {
    QPointer<HabitsPage> page(m_page);
    // The choice is only stored here; the toolbar shows it with its next refresh().
    openMenu(m_sort, habitSortItems(m_page->data().sortMode), [page](const QString& value) {
        if (!page) return;
        if (AppController* c = page->controller()) c->setHabitSortMode(value);
    });
}

void HabitsToolbar::_openMobileOptionsSheet() {
    // While a sheet is open another tap does nothing.
    if (m_sheet) return;
    QPointer<HabitsToolbar> self(this);
    HabitsPage* page = m_page;
    Route* route = showBottomSheet(this, [self, page](QWidget*) -> QWidget* {
        auto* sheet = new HabitsOptionsSheet(page);
        // The sheet is noted from inside the builder, where it is made; refresh() and
        // optionsSheet() reach it through this pointer.
        if (self) self->m_sheet = sheet;
        return sheet;
    });
    // A wide window's toolbar has the same filter, grouping and order as its own menus, in force
    // already: the sheet has nothing to hand over and closes.
    closeOnWide(route, window());
}

// ---- Options button -----------------------------------------------------------------------------

HabitsOptionsButton::HabitsOptionsButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(keys::habitsMobileOptions());
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(QStringLiteral("Opciones")));
    setAccessibleName(QStringLiteral("Opciones"));
}

void HabitsOptionsButton::setDot(bool dot) {
    // refresh() calls this every time, so an unchanged dot is left without a repaint.
    if (dot == m_dot) return;
    m_dot = dot;
    update();
}

void HabitsOptionsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    TolvaIcons::paint(p, QRectF(8, 8, 20, 20), kOptionsIcon, 20, m_dot ? t.accent : t.inkMuted);
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        // The dot spans x 25 to 31 and y 6 to 12: it laps over the upper right corner of the icon,
        // which spans 8 to 28, and stays inside the 36 px button.
        p.drawEllipse(QRectF(25, 6, 6, 6));
    }
}

// ---- Options sheet ------------------------------------------------------------------------------

HabitsOptionsSheet::HabitsOptionsSheet(HabitsPage* page) : m_page(page) {
    setObjectName(keys::habitsOptionsSheet());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new SheetScroll(this);
    outer->addWidget(scroll);
    // The column starts without a parent; scroll->setWidget() takes it over further down, once it
    // has been filled.
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(8);
    const auto chips = [](QWidget* host) {
        auto* flow = new FlowLayout(host, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        return flow;
    };
    QPointer<HabitsPage> guard(page);

    col->addWidget(sheetLabel(QStringLiteral("TIPO")));
    auto* kinds = new QWidget(column);
    FlowLayout* kindFlow = chips(kinds);
    // refresh() marks these chips by position against its own list of the same values, so a change
    // of order or content has to be made in both.
    const QList<std::pair<QString, QString>> kindValues{{QString(), QStringLiteral("Todos")},
                                                        {QStringLiteral("positive"), QStringLiteral("Cultivar")},
                                                        {QStringLiteral("negative"), QStringLiteral("Dejar")}};
    for (const auto& [value, label] : kindValues) {
        auto* chip = new DioramaChip(label, false, [guard, value] {
            // A filter choice travels as one string: "Cultivar" sends "kind:positive".
            if (guard) guard->onFilter(QStringLiteral("kind:") + value);
        });
        chip->setObjectName(keys::habitsSheetChip(u"tipo", value.isEmpty() ? QStringLiteral("todos") : value));
        kindFlow->addWidget(chip);
        m_kindChips << chip;
    }
    col->addWidget(kinds);

    m_groupSection = new QWidget(column);
    auto* groupCol = new QVBoxLayout(m_groupSection);
    groupCol->setContentsMargins(0, 4, 0, 0);
    groupCol->setSpacing(8);
    groupCol->addWidget(sheetLabel(QStringLiteral("AGRUPAR")));
    // A wrap of chips for a stored preference; a chip writes its value through `store`.
    const auto choiceChips = [&](QWidget* host, QStringView section, const QList<HabitChoice>& table,
                                 void (AppController::*store)(const QString&), QList<DioramaChip*>& out) {
        FlowLayout* flow = chips(host);
        for (const HabitChoice& c : table) {
            // Copied into the callback, which lives as long as the chip and so must not depend on
            // the table it came from.
            const QString value = c.value;
            auto* chip = new DioramaChip(c.label, false, [guard, value, store] {
                // The controller is asked for at the tap, not when the chip is made, and without
                // one the tap does nothing. `store` points to a member function, which lets
                // grouping and order share this code.
                if (guard && guard->controller()) (guard->controller()->*store)(value);
            });
            chip->setObjectName(keys::habitsSheetChip(section, value));
            flow->addWidget(chip);
            out << chip;
        }
    };
    auto* groups = new QWidget(m_groupSection);
    // The chips land in m_groupChips in the table's order, which refresh() counts on; the same
    // goes for m_sortChips below.
    choiceChips(groups, u"agrupar", habitGroupChoices(), &AppController::setHabitGroupMode, m_groupChips);
    groupCol->addWidget(groups);
    col->addWidget(m_groupSection);

    col->addSpacing(4);
    col->addWidget(sheetLabel(QStringLiteral("ORDENAR")));
    auto* sorts = new QWidget(column);
    choiceChips(sorts, u"ordenar", habitSortChoices(), &AppController::setHabitSortMode, m_sortChips);
    col->addWidget(sorts);

    auto* divider = new QWidget(column);
    divider->setFixedHeight(1);
    // A plain QWidget paints its Window colour only with auto-fill on, so both this and the
    // palette are needed for the line to show.
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, activeTheme().tokens.border);
    divider->setPalette(pal);
    col->addSpacing(4);
    col->addWidget(divider);
    auto* moments = new MomentsRow(column);
    connect(moments, &QAbstractButton::clicked, this, [this, guard] {
        // The sheet is closed first so that the moments dialog does not open over it.
        closeRoute(this);
        if (guard) guard->openMomentsDialog();
    });
    col->addWidget(moments);

    m_clear = dialogButton(ButtonVariant::text, QStringLiteral("Quitar filtros"), column);
    m_clear->setObjectName(keys::habitsSheetClear());
    connect(m_clear, &QAbstractButton::clicked, this, [guard] {
        if (guard) guard->onFilter(QStringLiteral("clear"));
    });
    col->addWidget(m_clear, 0, Qt::AlignLeft);

    scroll->setWidget(column);
    column->setAutoFillBackground(false);  // setWidget turned it on: the sheet's face shows through
    // With `this` as the receiver the connection ends with the sheet. The direct call after it
    // sets the first marks, as the chips are all made unselected.
    connect(page, &HabitsPage::refreshed, this, &HabitsOptionsSheet::refresh);
    refresh();
}

void HabitsOptionsSheet::refresh() {
    if (!m_page) return;
    const HabitsPageState& s = m_page->state();
    const HabitsData& d = m_page->data();
    const QString kind = s.filters.kind.value_or(QString());
    const QStringList kindValues{QString(), QStringLiteral("positive"), QStringLiteral("negative")};
    for (int i = 0; i < m_kindChips.size(); ++i) m_kindChips[i]->setSelected(kindValues[i] == kind);
    // Chip i was made from choice i, so the position is enough to find its value. A mode that is
    // not in the table leaves the whole section unmarked.
    for (int i = 0; i < m_groupChips.size(); ++i)
        m_groupChips[i]->setSelected(habitGroupChoices()[i].value == d.groupMode);
    for (int i = 0; i < m_sortChips.size(); ++i)
        m_sortChips[i]->setSelected(habitSortChoices()[i].value == d.sortMode);
    // Grouping applies to the list alone, so in grid mode the section goes together with its
    // label.
    m_groupSection->setVisible(s.viewMode == HabitsViewMode::list);
    m_clear->setVisible(s.filters._filterCount() > 0);
    // The sheet follows its content's new height.
    if (auto* scroll = findChild<QScrollArea*>()) scroll->updateGeometry();
}

}  // namespace verdanel
