/*
 * Builds the scrolling project list once and then refills it from each model it is given. Clicks
 * never change the panel directly: a chip or a menu computes a whole new GardenFilter and hands it
 * to onFilter, and the change shows when the owner calls setModel() again. The last filter is kept
 * so that the menus can start from it. The separate filter editor works the other way round,
 * holding its own current value in shared state, redrawing itself on each edit and passing the
 * value on at once.
 */
#include "ui/garden/projects_panel.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <memory>

#include "ui/garden/project_card.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/shadows.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/menus.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

constexpr IconGlyph kFilterGlyph{0xE267};
constexpr IconGlyph kGroupGlyph{0xE5A3};
constexpr IconGlyph kSortGlyph{0xE099};

// The centred 36 x 4 drag handle of the sheet.
class DragHandle : public QWidget {
public:
    // Only draws the grip and shows the resize cursor; the dragging is left to whoever takes this
    // widget from ProjectsPanel::handle().
    explicit DragHandle(QWidget* parent) : QWidget(parent) {
        setFixedHeight(16);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Centred both ways: in a width of 400 the bar starts at x 182, and 6 px stay free above
        // and below it in the 16 px height.
        path.addRoundedRect(QRectF((width() - 36) / 2.0, 6, 36, 4), 2, 2);
        p.fillPath(path, TolvaTokens::of(this).borderStrong);
    }
};

// A section's title and its count.
class SectionRow : public QWidget {
public:
    explicit SectionRow(QWidget* parent = nullptr) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 12, 8, 4);
        row->setSpacing(8);
        m_title = new ElidedLine(this);
        // The stretch gives the title all the spare width, which keeps the count at the right
        // edge.
        row->addWidget(m_title, 1);
        m_count = new TabularCount(0, std::nullopt, this);
        row->addWidget(m_count);
    }
    // Reads the theme on each call, so a row that is reused takes the current colours the next
    // time the model is set.
    void set(const QString& title, int count) {
        const TolvaTokens t = TolvaTokens::of(this);
        m_title->set(title, activeTheme().text.labelMedium.withColor(t.inkMuted).withWeight(QFont::DemiBold));
        m_count->setCount(count);
    }

private:
    ElidedLine* m_title;
    TabularCount* m_count;
};

QLabel* countLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // The count is shown literally, never parsed as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(keys::gardenPanelCount());
    return label;
}

}  // namespace

// ---- tool

GardenTool::GardenTool(IconGlyph glyph, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph) {
    setFixedSize(32, 26);
    setCursor(Qt::PointingHandCursor);
}

// Stores what paintEvent() draws and asks for a repaint. A badge of 0 means none. The accessible
// name takes the raw tooltip text, since the tool has no visible label.
void GardenTool::set(bool highlighted, int badge, const QString& tooltip) {
    m_highlighted = highlighted;
    m_badge = badge;
    setToolTip(plainToolTip(tooltip));
    setAccessibleName(tooltip);
    update();
}

void GardenTool::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, t.accentSoft);
    }
    TolvaIcons::paint(p, QRectF(rect()), m_glyph, 16, m_highlighted ? t.accent : t.inkFaint);
    if (m_badge > 0) {
        // A 13 px circle in the top right corner: with the tool 32 wide it starts at x 18 and ends
        // 1 px before the edge. It is drawn after the glyph, so it covers the part it overlaps.
        const QRectF badge(width() - 14, 1, 13, 13);
        QPainterPath dot;
        dot.addEllipse(badge);
        p.fillPath(dot, t.accent);
        TextStyle style = TolvaType::figure(t.onAccent, 9, true);
        drawText(p, badge, QString::number(m_badge), style, {Qt::AlignCenter, 1, false});
    }
}

// ---- panel

ProjectsPanel::ProjectsPanel(bool handle, ProjectsPanelCallbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)) {
    setObjectName(keys::gardenPanel());
    // One scrolling list: the handle, the header, the chips and the cards all scroll together.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width, so long titles have to elide and cards have to fit;
    // with the horizontal bar off there is no way to scroll sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards stand on the panel's own surface.
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->setAutoFillBackground(false);
    // The viewport is a widget of its own and needs the same treatment, or it could fill its
    // background over the panel.
    m_scroll->viewport()->setPalette(clear);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The cards keep their own height; the room left over stays below them.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(holder);
    // With a handle the top margin is 0, because the handle's own 16 px already make the gap.
    stack->setContentsMargins(12, handle ? 0 : 12, 12, 8);
    stack->setSpacing(6);
    if (handle) {
        m_handle = new DragHandle(holder);
        stack->addWidget(m_handle);
    }
    const TolvaTokens t = TolvaTokens::of(this);
    auto* header = new QWidget(holder);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(8);
    auto* title = new ElidedLine(header);
    title->set(QStringLiteral("Proyectos"), activeTheme().text.titleMedium.withColor(t.ink));
    row->addWidget(title, 0);
    m_count = countLabel(header);
    // The title takes no stretch and the count takes all of it, so the count stays next to the
    // title while the tools are pushed to the right edge.
    row->addWidget(m_count, 1);
    auto* bar = new QWidget(header);
    bar->setObjectName(keys::gardenOrganiser());
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    m_filterTool = new GardenTool(kFilterGlyph, bar);
    m_filterTool->setObjectName(keys::gardenFilterTool());
    m_groupTool = new GardenTool(kGroupGlyph, bar);
    m_groupTool->setObjectName(keys::gardenGroupTool());
    m_sortTool = new GardenTool(kSortGlyph, bar);
    m_sortTool->setObjectName(keys::gardenSortTool());
    tools->addWidget(m_filterTool);
    tools->addWidget(m_groupTool);
    tools->addWidget(m_sortTool);
    row->addWidget(bar);
    stack->addWidget(header);

    m_chips = new QWidget(holder);
    // The layout installs itself on m_chips, which owns it; setModel() gets it back through
    // layout() to refill it.
    new FlowLayout(m_chips, 6, 6);
    stack->addWidget(m_chips);

    m_list = new KeyedColumn(holder);
    stack->addWidget(m_list);
    stack->addStretch(1);
    // The scroll area takes ownership of the holder, which was created without a parent for this
    // reason.
    m_scroll->setWidget(holder);
    column->addWidget(m_scroll, 1);

    // The callback is looked up at the click and may be empty. The tool itself is passed as the
    // anchor for the editor to open under.
    connect(m_filterTool, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onEditFilter) m_callbacks.onEditFilter(m_filterTool);
    });
    connect(m_groupTool, &QAbstractButton::clicked, this, &ProjectsPanel::openGroupMenu);
    connect(m_sortTool, &QAbstractButton::clicked, this, &ProjectsPanel::openSortMenu);
}

// Brings the whole panel in line with the model: count, tools, chips, then the cards. It may be
// called as often as needed; chips are rebuilt each time, while cards and section headers go
// through keyed entries that can be updated in place.
void ProjectsPanel::setModel(const GardenScreenModel& model, const GardenFilter& filter) {
    // The group and sort menus read this copy for their check mark and as the base of the filter
    // they send.
    m_filter = filter;
    const TolvaTokens t = TolvaTokens::of(this);
    const int visible = int(model.visible.size()), total = int(model.projects.size());
    m_count->setText(gardenPanelCount(filter, visible, total));
    QFont figures = TolvaType::figure(t.inkFaint, 12).font;
    m_count->setFont(figures);
    QPalette pal = m_count->palette();
    pal.setColor(QPalette::WindowText, t.inkFaint);
    m_count->setPalette(pal);

    // The highlight and the badge come from the same count, so three chosen values give a lit tool
    // with a 3, and none gives a plain tool without a badge.
    m_filterTool->set(filter.count() > 0, filter.count(), QStringLiteral("Filtrar"));
    m_groupTool->set(filter.group != GardenGroup::none, 0, gardenGroupTooltip(filter.group));
    // Sorting is never highlighted; the current order is told by the tooltip alone.
    m_sortTool->set(false, 0, gardenSortTooltip(filter.sort));

    // The chips of the chosen values, rebuilt whole (they hold nothing typed).
    QLayout* flow = m_chips->layout();
    // Deleting a layout item does not delete its widget, so both are deleted here. Taking index 0
    // until nothing comes back empties the layout without skipping items.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<GardenFilterChip> chips = gardenFilterChips(filter, model.areasById);
    for (int i = 0; i < chips.size(); ++i) {
        auto* chip = new KitChip(chips[i].label, true, glyph::kClose, m_chips);
        chip->setShortcut(QKeySequence());  // user names as written
        chip->setObjectName(keys::gardenChip(i));
        // Each chip carries the complete filter that remains once its value is removed, copied
        // because the chip list is gone by the time of the click.
        const GardenFilter without = chips[i].without;
        connect(chip, &QAbstractButton::clicked, this, [this, without] {
            if (m_callbacks.onFilter) m_callbacks.onFilter(without);
        });
        flow->addWidget(chip);
    }
    // The clearing button comes last in the flow and exists only next to at least one chip.
    if (!chips.isEmpty()) {
        auto* clear = dialogButton(ButtonVariant::text, QStringLiteral("Quitar filtros"), m_chips);
        clear->setObjectName(keys::gardenClearFilters());
        const GardenFilter cleared = filter.cleared();
        connect(clear, &QAbstractButton::clicked, this, [this, cleared] {
            if (m_callbacks.onFilter) m_callbacks.onFilter(cleared);
        });
        flow->addWidget(clear);
    }
    m_chips->setVisible(!chips.isEmpty());

    // Each entry is a stable key, a function that builds the widget and one that updates it. The
    // functions run from the column, so they capture their data by value.
    QList<KeyedColumn::Entry> entries;
    // The message depends on the visible projects alone, so it also appears when the garden has no
    // projects at all. It has no updater because its text is fixed.
    if (model.visible.isEmpty()) {
        entries.append({keys::gardenNoMatch(),
                        [] {
                            auto* label = plainLabel(QStringLiteral("Ningún proyecto cumple estos filtros."),
                                                     activeTheme().text.bodyMedium.withColor(
                                                         activeTheme().tokens.inkMuted));
                            label->setContentsMargins(8, 16, 8, 16);
                            return label;
                        },
                        {}});
    }
    // Holds the header keys already given out, not the bare titles.
    QSet<QString> titles;
    for (const GardenSection& section : model.sections) {
        if (section.title) {
            const QString title = *section.title;
            const int count = int(section.projects.size());
            // Two areas may share a name: the second header gets a key of its own.
            QString key = keys::gardenGroup(title);
            // With three sections called \"Casa\" the first keeps the plain key, the second gets
            // \"#2\" and the third \"#3\". Testing the finished key also avoids a clash with a
            // title that itself ends in such a suffix.
            for (int n = 2; titles.contains(key); ++n) key = keys::gardenGroup(title) + QStringLiteral("#%1").arg(n);
            titles.insert(key);
            // The builder makes a bare row; its title and count come only from the updater.
            entries.append({key, [key] {
                                auto* row = new SectionRow;
                                row->setObjectName(key);
                                return row;
                            },
                            [title, count](QWidget* w) { static_cast<SectionRow*>(w)->set(title, count); }});
        }
        for (const TaskList& project : section.projects) {
            const std::optional<TaskList> area = model.areaOf(project);
            // The cards keep these callbacks, so they hold the panel weakly and do nothing once it
            // is gone. They read m_callbacks when called, and an unset callback is skipped.
            QPointer<ProjectsPanel> self(this);
            ProjectCardCallbacks callbacks;
            callbacks.onHover = [self](const std::optional<TaskList>& p) {
                if (self && self->m_callbacks.onHover) self->m_callbacks.onHover(p);
            };
            // The project is captured as a copy. The updater below gives the card fresh callbacks
            // together with the fresh project, so the two stay in step.
            callbacks.onOpen = [self, project] {
                if (self && self->m_callbacks.onOpen) self->m_callbacks.onOpen(project);
            };
            callbacks.onHarvest = [self, project] {
                if (self && self->m_callbacks.onHarvest) self->m_callbacks.onHarvest(project);
            };
            callbacks.onKpi = [self, project] {
                if (self && self->m_callbacks.onKpi) self->m_callbacks.onKpi(project);
            };
            callbacks.onMenu = [self, project](QPoint at) {
                if (self && self->m_callbacks.onMenu) self->m_callbacks.onMenu(project, at);
            };
            // Cards take their time from the model, so they all measure against the same moment.
            const QDateTime now = model.now;
            // Keyed by the project's id, so a renamed project or one that changes section keeps
            // its key.
            entries.append({keys::projectCard(project.id),
                            [project, area, callbacks, now] { return new ProjectCard(project, area, callbacks, now); },
                            [project, area, callbacks, now](QWidget* w) {
                                static_cast<ProjectCard*>(w)->setProject(project, area, callbacks, now);
                            }});
        }
    }
    m_list->setEntries(entries);
}

// Offers the groupings as menu values made from the enum's number, which the answer turns back
// into the enum: a grouping numbered 2 travels as \"2\".
void ProjectsPanel::openGroupMenu() {
    QList<MenuEntry> entries;
    for (GardenGroup g : kGardenGroups) {
        MenuEntry e = menuItem(QString::number(int(g)), kGroupGlyph, gardenGroupLabel(g));
        e.row.checked = g == m_filter.group;
        entries.append(e);
    }
    QPointer<ProjectsPanel> self(this);
    // Opens at the lower left corner of the tool. The answer may come after the panel is gone,
    // hence the weak pointer.
    showMenuAt(this, m_groupTool->mapToGlobal(QPoint(0, m_groupTool->height())), entries, [self](const QString& v) {
        if (!self || !self->m_callbacks.onFilter) return;
        // Starts from the filter held when the answer comes, not when the menu opened, so a change
        // made in between is kept. Only the grouping is replaced.
        GardenFilter f = self->m_filter;
        f.group = GardenGroup(v.toInt());
        self->m_callbacks.onFilter(f);
    });
}

// Works like openGroupMenu(), replacing only the order. The enum's number is again the menu value,
// so both loops and conversions must stay in line.
void ProjectsPanel::openSortMenu() {
    QList<MenuEntry> entries;
    for (GardenSort s : kGardenSorts) {
        MenuEntry e = menuItem(QString::number(int(s)), kSortGlyph, gardenSortLabel(s));
        e.row.checked = s == m_filter.sort;
        entries.append(e);
    }
    QPointer<ProjectsPanel> self(this);
    showMenuAt(this, m_sortTool->mapToGlobal(QPoint(0, m_sortTool->height())), entries, [self](const QString& v) {
        if (!self || !self->m_callbacks.onFilter) return;
        GardenFilter f = self->m_filter;
        f.sort = GardenSort(v.toInt());
        self->m_callbacks.onFilter(f);
    });
}

// ---- filter editor

namespace {

// The chips of the editor, rebuilt from the filter on every change.
class GardenFilterBody : public QWidget {
public:
    // Leaves the body empty; setFilter() has to be called once before it shows any chips.
    GardenFilterBody(GardenFilterChoices choices, std::function<void(const GardenFilter&)> onChanged)
        : m_choices(std::move(choices)), m_onChanged(std::move(onChanged)) {
        setObjectName(keys::gardenFilterEditor());
        new QVBoxLayout(this);
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->setSpacing(6);
    }

    // Empties the layout and builds every section again, which lets each chip hold its own
    // precomputed next filter instead of reading shared state.
    void setFilter(const GardenFilter& filter) {
        while (QLayoutItem* item = layout()->takeAt(0)) {
            // Deleted later, not at once, because this often runs inside the click of a chip in
            // the old holder. Destroying that chip now would also destroy the handler that owns
            // the filter being passed by reference, while it is still in use.
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const TolvaTokens t = activeTheme().tokens;
        auto* column = static_cast<QVBoxLayout*>(layout());
        // Adds a title with a holder below it and returns the holder's flow for the chips.
        auto section = [&](const QString& title) {
            column->addWidget(plainLabel(title, activeTheme().text.labelMedium.withColor(t.inkMuted)));
            auto* holder = new QWidget;
            auto* flow = new FlowLayout(holder, 6, 6);
            column->addWidget(holder);
            return flow;
        };
        auto chip = [&](FlowLayout* flow, const QString& sectionKey, const QString& valueKey, const QString& label,
                        bool selected, GardenFilter next) {
            auto* c = new KitChip(label, selected);
            // Qt buttons turn an ampersand in their text into an Alt shortcut; species and area
            // names should not create one.
            c->setShortcut(QKeySequence());
            c->setObjectName(keys::gardenFilterChoice(sectionKey, valueKey));
            // Copied so that the handler depends on neither the body nor its members.
            auto onChanged = m_onChanged;
            connect(c, &QAbstractButton::clicked, c, [onChanged, next] { onChanged(next); });
            flow->addWidget(c);
        };
        FlowLayout* stages = section(QStringLiteral("Estado"));
        for (ProjectStatus s : kProjectStatuses) {
            // Each chip replaces one dimension and keeps the others, so a click on a stage leaves
            // the chosen species, areas and seasons alone.
            GardenFilter next = filter;
            next.statuses = toggled(filter.statuses, s);
            chip(stages, QStringLiteral("estado"), projectStatusValue(s), projectStatusLabel(s), filter.statuses.contains(s), next);
        }
        if (!m_choices.species.isEmpty()) {
            FlowLayout* species = section(QStringLiteral("Especie"));
            for (const TreeSpecies& s : m_choices.species) {
                GardenFilter next = filter;
                next.species = toggled(filter.species, s.key);
                chip(species, QStringLiteral("especie"), s.key, s.name, filter.species.contains(s.key), next);
            }
        }
        // The section also appears without any areas when some choice for projects lacking one
        // exists; then it holds just \"Sin área\".
        if (!m_choices.areas.isEmpty() || m_choices.hasNoArea) {
            FlowLayout* areas = section(QStringLiteral("Área"));
            for (const TaskList& a : m_choices.areas) {
                GardenFilter next = filter;
                next.areas = toggled(filter.areas, a.id);
                chip(areas, QStringLiteral("area"), a.id, a.name, filter.areas.contains(a.id), next);
            }
            if (m_choices.hasNoArea) {
                GardenFilter next = filter;
                // The choice without an area shares the set of area ids, as a default QString.
                // \"ninguna\" serves only for the chip's object name.
                next.areas = toggled(filter.areas, QString());
                chip(areas, QStringLiteral("area"), QStringLiteral("ninguna"), QStringLiteral("Sin área"), filter.areas.contains(QString()),
                     next);
            }
        }
        FlowLayout* seasons = section(QStringLiteral("Plantado en"));
        for (Season s : {Season::winter, Season::spring, Season::summer, Season::autumn}) {
            GardenFilter next = filter;
            next.seasons = toggled(filter.seasons, s);
            chip(seasons, QStringLiteral("estacion"), QString::number(int(s)), seasonLabel(s), filter.seasons.contains(s), next);
        }
    }

private:
    GardenFilterChoices m_choices;
    std::function<void(const GardenFilter&)> m_onChanged;
};

}  // namespace

// Wires one shared value to a body, a clearing button and `apply`. The panel's builders and
// handlers outlive this call, so they share the state through pointers. The widgets hold `set`,
// `set` holds the editor, and the editor refers to the widgets only weakly, so no ownership ring
// keeps them alive.
Route* editGardenFilter(QWidget* anchor, const QList<TaskList>& projects, const QList<TaskList>& areas, bool south,
                        const GardenFilter& current, std::function<void(const GardenFilter&)> apply) {
    // The editor's value: every edit replaces it, refreshes the body and goes to the garden.
    struct Editor {
        GardenFilter value;
        QPointer<GardenFilterBody> body;
        QPointer<QWidget> clear;
    };
    auto editor = std::make_shared<Editor>();
    editor->value = current;
    auto set = std::make_shared<std::function<void(const GardenFilter&)>>();
    *set = [editor, apply](const GardenFilter& f) {
        // Stored first, so the clearing button later starts from the newest value.
        editor->value = f;
        // The body and the button may not exist yet or may be gone; the value still reaches
        // `apply`.
        if (editor->body) editor->body->setFilter(f);
        if (editor->clear) editor->clear->setVisible(f.count() > 0);
        if (apply) apply(f);
    };
    // Worked out once from all the projects, not the filtered ones, so choices do not disappear
    // while the user narrows the garden.
    const GardenFilterChoices choices = gardenFilterChoices(projects, areas, south);
    // The panel is at most 420 wide and leaves 24 px of the window: a window of 360 gives 336. The
    // fallback of 444 gives exactly 420.
    const int screenWidth = anchor->window() ? anchor->window()->width() : 444;
    return showAnchoredPanel(
        anchor,
        [editor, set, choices](QWidget*) -> QWidget* {
            auto* body = new GardenFilterBody(choices, [set](const GardenFilter& f) { (*set)(f); });
            // Registered before the first fill, so that any later edit finds the body to refresh.
            editor->body = body;
            body->setFilter(editor->value);
            return body;
        },
        [editor, set](QWidget*) -> QList<QWidget*> {
            auto* clear = dialogButton(ButtonVariant::text, QStringLiteral("Quitar filtros"));
            clear->setObjectName(keys::gardenFilterClear());
            clear->setVisible(editor->value.count() > 0);
            editor->clear = clear;
            QObject::connect(clear, &QAbstractButton::clicked, clear,
                             [editor, set] { (*set)(editor->value.cleared()); });
            auto* done = dialogButton(ButtonVariant::filled, QStringLiteral("Listo"));
            done->setObjectName(keys::gardenFilterDone());
            // Only closes the panel; there is nothing left to apply.
            QObject::connect(done, &QAbstractButton::clicked, done, [done] { closeRoute(done); });
            return {clear, done};
        },
        QStringLiteral("Filtrar el jardín"), std::min(420, screenWidth - 24));
}

}  // namespace verdanel
