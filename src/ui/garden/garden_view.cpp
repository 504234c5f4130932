/*
 * Turns the controller's state and the view's own (filter, selected tree, hovered project, page
 * size) into one GardenScreenModel and lays out the garden page from it. Data runs one way:
 * refresh() reads the controller into m_inputs, rebuildModel() adds the view's own state and
 * computes m_model, and apply() pushes the model into the widgets and ends in place(), which sets
 * geometry and stacking. A handler that changes view state therefore sets the member first, then
 * rebuilds, then applies; hovering updates the island alone. Callbacks given to other widgets hold
 * a QPointer to the view, so they can tell whether it still exists.
 */
#include "ui/garden/garden_view.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "records/clock.h"
#include "state/app_controller.h"
#include "state/garden_readers.h"
#include "ui/garden/garden_header.h"
#include "ui/garden/island_panel.h"
#include "ui/garden/project_composer.h"
#include "ui/garden/project_tree_tile.h"
#include "ui/garden/projects_panel.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"
#include "ui/shell/garden_nav_card.h"

namespace verdanel {

namespace {

constexpr IconGlyph kPlantGlyph{0xE3D5};

bool isDark(const QWidget* w) { return TolvaTokens::of(w) == TolvaTokens::dark(); }


}  // namespace

// ---- island

GardenIslandSlot::GardenIslandSlot(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::gardenIsland());
    m_view = new DioramaGarden(this);
}

void GardenIslandSlot::setInputs(const GardenSceneInputs& inputs) {
    if (auto* c = AppScope::read<AppController>(this)) m_view->setClock(&c->clock());
    // The island's taps go to the screen; works and animals answer only while shells are on.
    QPointer<GardenView> view(qobject_cast<GardenView*>(parentWidget()));
    // The slot has to be a direct child of the GardenView: with another parent the cast gives null
    // and the island gets an empty set of callbacks.
    DioramaCallbacks cb;
    if (view) {
        cb.onTapPlant = [view](const GardenPlant& plant) {
            if (view) view->tapPlant(plant.id);
        };
        cb.onTapBottle = [view](int index) {
            if (view) view->tapBottle(index);
        };
        // The callbacks are built again on every call because this one depends on the model's
        // shellsOn. apply() runs after rebuildModel(), so tapObraEnabled() already answers for the
        // new state.
        if (view->tapObraEnabled())
            cb.onTapObra = [view](const QString& kind) {
                if (view) view->tapObra(kind);
            };
        cb.onHoverLabel = [view](const QString& key) { return view ? view->hoverLabel(key) : std::nullopt; };
    }
    m_view->setCallbacks(std::move(cb));
    m_view->setInputs(inputs);
}

void GardenIslandSlot::resizeEvent(QResizeEvent*) { m_view->setGeometry(rect()); }

// ---- header, card, sheet and invitation

// The narrow page's panel: a sheet over the island, dragged by its handle between 14 % and 92 %
// of the page's height, resting at 38 %.
class GardenSheet : public GlassPanel {
public:
    explicit GardenSheet(QWidget* parent) : GlassPanel(parent, true) { setObjectName(keys::gardenSheet()); }

    double fraction() const { return m_fraction; }
    // Clamps first and moves the sheet at once. It needs a parent, whose rect is taken as the
    // page.
    void setFraction(double f) {
        m_fraction = std::clamp(f, kGardenSheetMin, kGardenSheetMax);
        placeIn(parentWidget()->rect());
    }
    // The bottom edge stays on the page's bottom: at 800 high and a fraction of 0.38 the sheet is
    // 304 high and starts at 496. Only the fraction is stored, so a resized page keeps the
    // proportion.
    void placeIn(const QRect& page) {
        const int h = int(std::lround(page.height() * m_fraction));
        setGeometry(0, page.height() - h, page.width(), h);
    }
    // The sheet filters the handle's events itself, so the handle needs no knowledge of dragging.
    // Without a handle the sheet just cannot be dragged.
    void watch(QWidget* handle) {
        if (handle) handle->installEventFilter(this);
    }

protected:
    // A drag lasts from press to release, and m_dragFrom holds a value only in between, so a move
    // without a press falls through to the base class. Positions are global because the handle
    // travels with the sheet, and local ones would shift under a resting pointer.
    bool eventFilter(QObject* o, QEvent* e) override {
        // At least 1, because the drag distance is divided by it.
        const int H = std::max(1, parentWidget()->height());
        if (e->type() == QEvent::MouseButtonPress) {
            m_dragFrom = static_cast<QMouseEvent*>(e)->globalPosition().y();
            m_startFraction = m_fraction;
            return true;
        }
        if (e->type() == QEvent::MouseMove && m_dragFrom) {
            const double dy = static_cast<QMouseEvent*>(e)->globalPosition().y() - *m_dragFrom;
            // Screen y grows downwards, so dragging up by 80 on a page 800 high adds 0.1. The
            // distance counts from the press, not from the last move, so overshooting a limit and
            // coming back keeps the handle in step with the pointer.
            setFraction(m_startFraction - dy / H);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease && m_dragFrom) {
            m_dragFrom.reset();
            // Snap to the nearest of the bottom, the resting height and the top.
            double best = kGardenSheetRest;
            // With stops at 0.14, 0.38 and 0.92, letting go at 0.60 returns to 0.38 (0.22 away
            // against 0.32), while 0.70 goes up to 0.92. The strict comparison makes the resting
            // height win a tie.
            for (double s : {kGardenSheetMin, kGardenSheetRest, kGardenSheetMax})
                if (std::abs(s - m_fraction) < std::abs(best - m_fraction)) best = s;
            setFraction(best);
            return true;
        }
        return GlassPanel::eventFilter(o, e);
    }

private:
    double m_fraction = kGardenSheetRest;
    std::optional<double> m_dragFrom;
    double m_startFraction = kGardenSheetRest;
};

namespace {

QWidget* emptyGarden(QWidget* parent, std::function<void()> onPlant) {
    auto* glass = new GlassPanel(parent);
    glass->setObjectName(keys::gardenEmpty());
    const TolvaTokens t = TolvaTokens::of(parent);
    auto* column = glass->column();
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto* title = plainLabel(QStringLiteral("Tu jardín está listo para plantar"),
                             TolvaType::titleStyle(t.ink, 16, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(4);
    auto* line = plainLabel(QStringLiteral("Cada proyecto crece a medida que haces sus tareas."),
                            activeTheme().text.bodySmall.withColor(t.inkMuted).withSize(12));
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addSpacing(12);
    auto* button = dialogButton(ButtonVariant::filled, QStringLiteral("Plantar el primero"));
    button->setGlyph(kPlantGlyph);
    button->setObjectName(keys::gardenEmptyPlant());
    // The glass is the connection's context, so the connection ends when apply() deletes the
    // invitation.
    QObject::connect(button, &QAbstractButton::clicked, glass, onPlant);
    column->addWidget(button, 0, Qt::AlignHCenter);
    return glass;
}

}  // namespace

// ---- the screen

GardenFilter& GardenView::filter() {
    // One value is shared by all garden views. Each copies it in rebuildModel(), so a change shows
    // in a view only after that view's own rebuild.
    static GardenFilter value;
    return value;
}

GardenView::GardenView(const SectionPageArgs& args, QWidget* parent) : QWidget(parent), m_args(args) {
    setObjectName(keys::gardenView());
    // The island, header and card must exist before refresh() below, since apply() and place() use
    // them without a null check. The panel, its sheet or glass and the invitation are made on
    // demand.
    m_island = new GardenIslandSlot(this);
    QPointer<GardenView> self(this);
    GardenHeader::Args header;
    header.leading = args.leading;
    header.onRename = [self] {
        if (self) renameIsland(self);
    };
    header.onIsland = [self](IslandTab tab) {
        if (self) showIslandPanel(self, tab);
    };
    header.onPlant = [self] {
        if (self) plantProject(self, self->m_args.onOpenView);
    };
    header.onSearch = args.onSearch;
    m_headerRow = new GardenHeader(header, this);
    // The same widget under two types: m_header is only moved and raised, while m_headerRow takes
    // the content.
    m_header = m_headerRow;
    // The first callback opens the selected list and the second drops the selection. Both read
    // m_selectedId when they run, so the card can be reused for another tree without new
    // callbacks.
    m_card = new GardenPlantCard(
        [self] {
            if (self && self->m_selectedId) self->open(*self->m_selectedId);
        },
        [self] {
            if (!self) return;
            self->m_selectedId.reset();
            self->rebuildModel();
            self->apply();
        },
        this);
    m_card->hide();
    // The tree chosen on the same page in the other shell.
    if (const QString carried = args.carried.toString(); !carried.isEmpty()) m_selectedId = carried;
    AppScope::of(this, [this] { refresh(); });
    // Built at its host's size, the place the home screen gives it, so that the panel is made
    // once in the form it shows in, not first for a default size and again at the first resize.
    if (parent) resize(parent->size());
    // Comes after the size and the carried selection are set, so the first model already has both.
    refresh();
}

void GardenView::setFilter(const GardenFilter& f) {
    filter() = f;
    rebuildModel();
    apply();
}

void GardenView::editFilter(QWidget* anchor) {
    QPointer<GardenView> self(this);
    // If the view is gone by the time a filter is chosen, the choice still goes into the shared
    // value, and the next garden view starts with it.
    editGardenFilter(anchor, m_model.projects, m_model.areas, m_inputs.south, filter(), [self](const GardenFilter& f) {
        if (self)
            self->setFilter(f);
        else
            filter() = f;
    });
}

void GardenView::refresh() {
    auto* c = AppScope::read<AppController>(this);
    // Starts from defaults, so nothing of an earlier user lingers. The selection and hover survive
    // because they live in members, which rebuildModel() copies in again.
    GardenScreenInputs in;
    if (c && c->user()) {
        // The lists come first because the island and the bottle rows are derived from them.
        in.lists = c->lists();
        in.south = gardenSouth(*c);
        in.ambience = gardenAmbience(*c);
        in.daylight = c->daylight();
        in.motionAlways = c->islandMotionAlways();
        in.shellsOn = c->shellsEnabled();
        in.isla = gardenIsland(*c, in.lists);
        in.now = c->clock().nowUtc();
        // Only the rows the bottles come from, at the same instant.
        if (in.shellsOn) in.gardenTasks = gardenBottleTasks(*c, in.lists, in.now);
        in.userId = c->user()->id;
    } else {
        // Signed out for a moment: the controller's time all the same.
        const Clock& clock = c ? c->clock() : Clock::real();
        // The lists, the island and the user id keep their defaults here. With no controller at
        // all, the real clock is used.
        in.ambience = GardenAmbience::now(QStringLiteral("Europe/Madrid"), clock);
        in.now = clock.nowUtc();
    }
    m_inputs = in;
    m_islandName = c ? c->islandName() : QString();
    rebuildModel();
    apply();
}

// Computes only and touches no widget. The caller has to follow it with apply(), or with the
// island's setInputs() when just the scene changed.
void GardenView::rebuildModel() {
    m_inputs.filter = filter();
    m_inputs.selectedId = m_selectedId;
    m_inputs.hoverId = m_hoverId;
    m_inputs.width = width();
    m_inputs.height = height();
    m_inputs.hasLeading = GardenHeader::leadingShown(m_args.leading);
    m_model = buildGardenScreen(m_inputs);
}

void GardenView::ensurePanel(bool sheet) {
    const bool haveSheet = m_sheet != nullptr;
    // A panel already in the wanted form is kept, so ordinary updates reuse its widgets. Only a
    // change between sheet and side panel goes on to rebuild.
    if (m_panel && haveSheet == sheet) return;
    // The panel is a child of whichever surface holds it and is deleted along with it, so its own
    // pointer is only cleared. One of the two is null here, and deleting null does nothing.
    delete m_glass;
    delete m_sheet;
    m_glass = nullptr;
    m_sheet = nullptr;
    m_panel = nullptr;
    QPointer<GardenView> self(this);
    ProjectsPanelCallbacks cb;
    cb.onFilter = [self](const GardenFilter& f) {
        if (self) self->setFilter(f);
    };
    cb.onEditFilter = [self](QWidget* anchor) {
        if (self) self->editFilter(anchor);
    };
    cb.onHover = [self](const std::optional<TaskList>& p) {
        if (self) self->setHover(p);
    };
    cb.onOpen = [self](const TaskList& p) {
        if (self) self->open(p.id);
    };
    // This and the KPI step only tell the controller. The lists in m_inputs change when refresh()
    // next reads them.
    cb.onHarvest = [self](const TaskList& p) {
        if (auto* c = self ? AppScope::read<AppController>(self) : nullptr)
            c->setProjectStatus(p.id, ProjectStatus::harvested);
    };
    cb.onKpi = [self](const TaskList& p) {
        if (auto* c = self ? AppScope::read<AppController>(self) : nullptr) c->stepProjectKpi(p, 1);
    };
    cb.onMenu = [self](const TaskList& p, QPoint at) {
        // Does nothing while the home screen's showSpaceActions slot is unfilled.
        if (self && homeSlots().showSpaceActions) homeSlots().showSpaceActions(self, p, at, self->m_args.onOpenView);
    };
    if (sheet) {
        m_sheet = new GardenSheet(this);
        m_panel = new ProjectsPanel(true, cb, m_sheet);
        m_sheet->column()->addWidget(m_panel);
        m_sheet->watch(m_panel->handle());
        // Needed because a child created under a parent that is already visible stays hidden until
        // it is shown explicitly.
        m_sheet->show();
    } else {
        auto* glass = new GlassPanel(this);
        m_glass = glass;
        m_panel = new ProjectsPanel(false, cb, glass);
        glass->column()->addWidget(m_panel);
        glass->show();
    }
}

// With projects the invitation is deleted, without them the panel is, so the two never stand side
// by side. It ends in place() because widgets made here have no geometry yet.
void GardenView::apply() {
    const GardenScreenModel& m = m_model;
    m_island->setInputs(m.scene);
    m_headerRow->set(m_islandName, m.summary, m.wide, m.discovered, GardenScore::of(m_inputs.isla, m.shellsOn));
    if (m.selected) {
        m_card->set(*m.selected, m_inputs.south);
        m_card->show();
    } else {
        m_card->hide();
    }
    if (m.hasProjects) {
        delete m_empty;
        m_empty = nullptr;
        // The panel takes its form (a sheet or beside the island) and its cards from the page's
        // size: none are made for a page not laid out yet, which its first resize would replace.
        if (!size().isEmpty()) {
            ensurePanel(m.sheet);
            m_panel->setModel(m, filter());
        }
    } else {
        delete m_glass;
        delete m_sheet;
        m_glass = nullptr;
        m_sheet = nullptr;
        m_panel = nullptr;
        if (!m_empty) {
            QPointer<GardenView> self(this);
            m_empty = emptyGarden(this, [self] {
                if (self) plantProject(self, self->m_args.onOpenView);
            });
            m_empty->show();
        }
    }
    place();
}

// Stacking follows the order of the calls: the island goes to the bottom, then header, card, panel
// surface and invitation are raised in turn. A sheet dragged high enough thus covers the header
// and the card.
void GardenView::place() {
    const GardenScreenModel& m = m_model;
    const int W = width(), H = height();
    m_island->setGeometry(rect());
    m_island->lower();
    // Held at 0 for a page narrower than its two margins.
    const int headerWidth = std::max(0, W - m.header.left - m.header.right);
    m_header->setGeometry(m.header.left, m.header.top, headerWidth, m_headerRow->heightForWidth(headerWidth));
    m_header->raise();
    if (m.card && m_card->isVisible()) {
        // On a wide page the card has a fixed width and hangs from the bottom; on a narrow one it
        // spans the page between its margins and hangs from the top. With margins of 12 on a page
        // 400 wide it gets 376.
        const int w = m.wide ? m.card->width : W - m.card->left - m.card->right;
        const int fit = m_card->heightForWidth(w);
        // heightForWidth() gives -1 for a widget whose height does not depend on its width, and
        // then the size hint decides.
        const int h = fit > 0 ? fit : m_card->sizeHint().height();
        if (m.wide)
            m_card->setGeometry(m.card->left, H - m.card->bottom - h, w, h);
        else
            m_card->setGeometry(m.card->left, m.card->top, w, h);
        m_card->raise();
    }
    // Anchored to the right edge: on a page 1200 wide, a right margin of 16 and a width of 360 put
    // the left edge at 824.
    if (m_glass && m.sidePanel)
        m_glass->setGeometry(W - m.sidePanel->right - m.sidePanel->width, m.sidePanel->top, m.sidePanel->width,
                             H - m.sidePanel->top - m.sidePanel->bottom);
    if (m_sheet) m_sheet->placeIn(rect());
    if (m_glass) m_glass->raise();
    if (m_sheet) m_sheet->raise();
    if (m_empty && m.empty) {
        const int w = W - m.empty->left - m.empty->right;
        const int h = m_empty->heightForWidth(w) > 0 ? m_empty->heightForWidth(w) : m_empty->sizeHint().height();
        m_empty->setGeometry(m.empty->left, H - m.empty->bottom - h, w, h);
        m_empty->raise();
    }
}

// Placing alone would not be enough: width and height feed the model, and a resize can switch
// between sheet and side panel, which only apply() carries out.
void GardenView::resizeEvent(QResizeEvent*) {
    rebuildModel();
    apply();
}

void GardenView::open(const QString& id) {
    if (m_args.onOpenView) m_args.onOpenView(ViewRef(ListViewRef{id}));
}

void GardenView::setHover(const std::optional<TaskList>& project) {
    m_hoverId = project ? std::optional<QString>(project->id) : std::nullopt;
    rebuildModel();
    // Only the island gets the new scene. Skipping apply() spares the panel under the pointer from
    // being given its model again on every hover.
    m_island->setInputs(m_model.scene);
}

void GardenView::tapPlant(const QString& id) {
    const GardenTap tap = gardenTapPlant(m_selectedId, id);
    if (tap.open) {
        // Opening leaves the selection as it was, so there is nothing to rebuild.
        open(*tap.open);
        return;
    }
    m_selectedId = tap.select;
    rebuildModel();
    apply();
}

void GardenView::tapBottle(int index) {
    // The index is looked up in the current model; one that has no task behind it is ignored.
    const std::optional<Task> task = gardenBottleTask(m_model, index);
    if (!task) return;
    if (auto* c = AppScope::read<AppController>(this)) c->openTask(*task);
}

void GardenView::tapObra(const QString& kind) {
    // Checked again here, although the callback is only set while shells are on, because this
    // method is public.
    if (m_model.shellsOn) showIslandPanel(this, IslandTab::mercado, kind);
}

std::optional<QString> GardenView::hoverLabel(const QString& key) const {
    // Read now, not at the last refresh: the island asks again while the pointer rests.
    auto* c = AppScope::read<AppController>(this);
    return gardenHoverLabel(key, m_model, m_inputs.isla, c ? std::optional(c->clock().nowUtc()) : std::nullopt);
}

// 0 means that there is no sheet: a wide page, or a garden without projects.
double GardenView::sheetFraction() const { return m_sheet ? m_sheet->fraction() : 0; }

void fillGardenSlots(HomeSlots& table) {
    // Only empty slots are filled, so an entry set earlier wins and a second call changes nothing.
    if (!table.gardenView)
        table.gardenView = [](const SectionPageArgs& args, QWidget* parent) -> QWidget* {
            return new GardenView(args, parent);
        };
    if (!table.gardenScoreRow)
        table.gardenScoreRow = [](QWidget* parent) -> QWidget* { return new GardenScoreRow({}, true, parent); };
    if (!table.plantProject)
        table.plantProject = [](QWidget* context, std::function<void(const ViewRef&)> onOpen) {
            plantProject(context, std::move(onOpen));
        };
}

}  // namespace verdanel
