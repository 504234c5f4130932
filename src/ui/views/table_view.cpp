/*
 * Shows a page's tasks as a table and turns clicks in it into edits. refresh() gathers the tasks
 * with the lists, profiles, subtasks and members they refer to, lets TableModel compute rows and
 * columns from them, hands the rows to the body through setModel() and ends in relayout(), which
 * needs the body's new height. Header, body and footer keep no task data: they read the view's
 * model and column boxes while painting and hit testing. The body paints task rows itself and
 * describes their clickable parts as keyed regions, which clicks, tooltips and lookups by key
 * share; group headers and the empty state are child widgets on top. Edits go to the
 * AppController, and a later notice of the page rebuilds the table when followPage() finds its
 * inputs changed.
 */
#include "ui/views/table_view.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "core/grouping.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/avatars.h"
#include "ui/kit/controls.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/marks.h"
#include "ui/kit/menus.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/label_pill.h"
#include "ui/tasks/quick_add_composer.h"
#include "ui/tasks/task_actions.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_menu.h"

using namespace Qt::StringLiterals;

namespace verdanel {

namespace {

constexpr IconGlyph kTableIcon{0xE477};
constexpr IconGlyph kStar{0xE46B};
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};
constexpr IconGlyph kCaret{0xE13B};       // caret right, turned down while unfolded
constexpr IconGlyph kArrowUp{0xE08F};
constexpr IconGlyph kArrowDown{0xE03F};
constexpr IconGlyph kChecklist{0xEADD};
constexpr IconGlyph kBubble{0xE169};
constexpr IconGlyph kClear{0xE4F7};
constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kCalendar{0xE10B};
constexpr IconGlyph kTrash{0xE4A7};
constexpr IconGlyph kPerson{0xE4C3};
constexpr IconGlyph kAssign{0xE4D3};      // person with a plus
constexpr IconGlyph kDot{0xE18A, IconFont::fill};
constexpr IconGlyph kBoard{0xEB55};
constexpr IconGlyph kRemove{0xE4F7};

constexpr int kHeaderHeight = 40;
constexpr int kFooterHeight = 40;
// contentHeight() returns this instead of the sum of the rows when the model is empty, and
// placeChildren() centres the empty state within it.
constexpr int kEmptyHeight = 220;

// Falls back to light while there is no ThemeManager instance, so labels and hashtags can still be
// measured and painted.
Brightness brightness() {
    return ThemeManager::instance() ? ThemeManager::instance()->brightness() : Brightness::light;
}

TextStyle textStyle(double size, int weight, const QColor& color, bool tabular = false) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, size, weight);
    s.color = color;
    s.tabularFigures = tabular;
    return s;
}

// Shared by widthOf() and the drawText() calls for cells: a width measured under other options
// could differ from what is drawn, and pills and clear buttons are placed from these widths.
const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};

double widthOf(const QString& text, const TextStyle& s) { return measureText(text, s, -1, kOneLine).width(); }

// These names go into the keys of the header's sort regions, not onto the screen, so changing one
// changes the key by which regionRect() finds that column.
QString sortName(TableSort s) {
    switch (s) {
    case TableSort::title: return u"tarea"_s;
    case TableSort::bucket: return u"fase"_s;
    case TableSort::startDate: return u"inicio"_s;
    case TableSort::dueDate: return u"vencimiento"_s;
    case TableSort::important: return u"importante"_s;
    default: return u"manual"_s;
    }
}

// The (background, strong) pair of a board column; index -1 is the done state.
std::pair<QColor, QColor> phaseTone(int index, const TolvaTokens& t) {
    if (index < 0) return {t.accentSoft, t.accent};
    if (index == 0) return {t.panel, t.inkFaint};
    switch (index % 4) {
    case 1: return {t.infoSoft, t.info};
    case 2: return {t.pinkSoft, t.pink};
    case 3: return {t.warnSoft, t.warn};
    default: return {t.infoSoft, t.info};
    }
}

// The title's runs with their hashtags, laid on one line from `x`, cut with an ellipsis at `right`.
struct TitleRun {
    QString text;
    QFont font;
    QColor color;
    QRectF rect;
    // Set for hashtag runs; rowRegions() makes a clickable region of a run just when this has a
    // value.
    std::optional<QString> tag;
};

// rowRegions() and paintRow() both call this with the same area, so the hit rectangle of a hashtag
// is the rectangle it is painted in. The result is empty when `right` is not beyond `x`.
QList<TitleRun> layTitle(const TableRow& r, double x, double right, double midY, const TolvaTokens& t) {
    const bool done = r.task.isCompleted();
    QFont base = makeFont({kFigtreeFamily}, r.isSubtask ? 13 : 14, 400);
    base.setStrikeOut(done);
    const QColor ink = done ? t.inkFaint : t.ink;
    // Only what the cell can show is measured; a title cut there ends in "…".
    const qsizetype showable = showableLength(r.task.title, right - x, 1);
    const bool capped = showable < r.task.title.size();
    const QString title = capped ? r.task.title.left(showable) : r.task.title;
    // Plain titles skip the hashtag search and become one run of weight 0, which keeps the base
    // font's weight below.
    const QList<TextRun> runs = title.contains(u'#') ? hashtagSpansOf(title, brightness(), done, false)
                                                     : QList<TextRun>{TextRun{title, 0}};
    QList<TitleRun> out;
    for (const TextRun& run : runs) {
        if (x >= right) break;
        QFont f = base;
        if (run.weight) f.setWeight(QFont::Weight(run.weight));
        const QFontMetricsF fm(f);
        QString text = run.text;
        double w = fm.horizontalAdvance(text);
        bool cut = false;
        // A capped title has already lost its tail, so its last run needs an ellipsis even if it
        // fits: with 100 px left and a 96 px run, the run is shortened until the "…" fits as well.
        // The address comparison finds the last run because `runs` is const and back() does not
        // detach it.
        if (capped && &run == &runs.back() && x + w <= right) {
            text.truncate(prefixFittingEllipsis(text, fm, right - x));
            text += QChar(0x2026);
            w = fm.horizontalAdvance(text);
            cut = true;
        } else if (x + w > right) {
            text = fm.elidedText(text, Qt::ElideRight, right - x);
            // In a very narrow gap elidedText() may return nothing; the ellipsis then still tells
            // that the title goes on.
            if (text.isEmpty()) text = QString(QChar(0x2026));
            w = fm.horizontalAdvance(text);
            cut = true;
        }
        const double h = fm.height();
        out.append({text, f, run.color.value_or(ink), QRectF(x, midY - h / 2, w, h), run.tag});
        x += w;
        // Nothing may follow an ellipsis, even if a narrower later run would fit in the rest.
        if (cut) break;
    }
    return out;
}

// The counters after a top-level title: subtasks done/all, comments.
struct Counter {
    IconGlyph icon;
    QString text;
};
// Subtask rows get no counters, so their titles may run closer to the end of the cell. A counter
// of zero is left out.
QList<Counter> countersOf(const TableRow& r) {
    QList<Counter> out;
    if (r.isSubtask) return out;
    if (r.task.subtaskCount > 0)
        out.append({kChecklist, QString::number(r.task.subtaskDone) + u'/' + QString::number(r.task.subtaskCount)});
    if (r.task.commentCount > 0) out.append({kBubble, QString::number(r.task.commentCount)});
    return out;
}
constexpr double kCounterIcon = 14;
double countersWidth(const QList<Counter>& cs, const TextStyle& s) {
    double w = 0;
    // Has to add up the same steps as the painting loop: icon 14, gap 3, text, gap 10. With texts
    // of 18 and 7 px that is 45 + 34 = 79. The last gap counts too, as space before the cell's
    // end.
    for (const Counter& c : cs) w += kCounterIcon + 3 + widthOf(c.text, s) + 10;
    return w;
}

// Where the check, caret and title of a row go.
struct TaskArea {
    // `caret` stays a null rectangle for subtasks, which cannot be unfolded.
    QRect caret, check;
    double titleX = 0, titleRight = 0, countersX = 0;
};

}  // namespace

// ---- TaskTableView ------------------------------------------------------------------------------

TaskTableView::TaskTableView(TaskListPage* page, QWidget* parent) : QWidget(parent), m_page(page) {
    setObjectName(keys::tableView());
    m_hscroll = new QScrollArea(this);
    m_hscroll->setFrameShape(QFrame::NoFrame);
    m_hscroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hscroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // relayout() sets the size of the holder itself; a resizable widget would be stretched to the
    // viewport and the table could not become wider than the view.
    m_hscroll->setWidgetResizable(false);
    m_holder = new QWidget;
    setSeeThroughWidget(m_hscroll, m_holder);
    // Scrolling sideways keeps the footer and the group rows on the visible part.
    connect(m_hscroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_footer) placeFooter(m_footer->y(), m_footer->height());
        if (m_body) m_body->placeChildren();
    });

    // The card: `card` with a `border` outline, its contents clipped to it.
    class Card : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const TolvaTokens t = TolvaTokens::of(this);
            QPainterPath path;
            // Moved in by half a pixel so the 1 px pen lies on whole pixels along the edge instead
            // of being spread over two.
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
            p.fillPath(path, t.card);
            p.setPen(QPen(t.border, 1));
            p.drawPath(path);
        }
    };
    m_card = new Card(m_holder);
    m_header = new TableHeaderRow(this);
    m_header->setParent(m_card);
    // setParent() leaves a widget hidden, so it needs an explicit show() after being moved into
    // the card. The same goes for the footer below.
    m_header->show();
    m_vscroll = new QScrollArea(m_card);
    m_vscroll->setFrameShape(QFrame::NoFrame);
    m_vscroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_vscroll->setWidgetResizable(false);
    m_vscroll->viewport()->setAutoFillBackground(false);
    m_body = new TableBody(this);
    m_vscroll->setWidget(m_body);
    // Has to come after setWidget(), which turns the widget's automatic background fill on.
    m_body->setAutoFillBackground(false);  // the card shows through between the painted rows
    m_footer = new TableFooter(this);
    m_footer->setParent(m_card);
    m_footer->show();

    if (m_page) connect(m_page, &TaskListPage::refreshed, this, &TaskTableView::followPage);
    // The change is just counted here. The number is part of inputsSignature(), so the page's next
    // refreshed signal sees a difference and rebuilds the rows once, however many changes came
    // before it.
    if (AppController* c = controller(); c && c->store())
        connect(c->store(), &LocalStore::changed, this, [this] { ++m_storeChanges; });
    // Comes last because refresh() uses the header, body, footer and both scroll areas made above.
    refresh();
}

// The table's own sorting and folding are left out, since the methods that change them call
// refresh() themselves. Whatever else refresh() starts to read from outside needs a place in this
// string, or a change in it will not rebuild the rows.
QString TaskTableView::inputsSignature() const {
    // What the rows are made of besides the table's own state: the stored data (by its change
    // notices), the page's view filter, search, grouping and window class, the open task and the day.
    AppController* c = controller();
    if (!m_page || !c) return {};
    const TaskListPageModel& pm = m_page->model();
    const QJsonObject filter = c->viewFilter(m_page->ref()).toJson();
    // The four page flags stand side by side as digits: "1101" is wide, editable, no clearing of
    // done tasks, composer allowed. Today's date is included so that a notice after midnight
    // renews the date texts and highlights.
    return QString::number(m_storeChanges) + u'|' + m_page->searchText() + u'|' +
           QString::fromUtf8(QJsonDocument(filter).toJson(QJsonDocument::Compact)) + u'|' + pm.groupMode + u'|' +
           QString::number(pm.wide) + QString::number(pm.canEdit) + QString::number(pm.canClearDone) +
           QString::number(pm.composerAllowed) + u'|' + m_page->openTaskId().value_or(QString()) + u'|' +
           c->clock().today().toString(Qt::ISODate) + u'|' + QString::number(pm.viewTasks.size());
}

void TaskTableView::followPage() {
    // The page refreshes on every notice of the controller (sync state, theme...): the rows are
    // rebuilt only when something they are made of may have changed.
    if (inputsSignature() == m_signature) return;
    refresh();
}

AppController* TaskTableView::controller() const { return m_page ? m_page->controller() : nullptr; }

// Returns null for a column that is not shown in the current layout, which callers use to skip its
// cell. The pointer leads into m_boxes and must not be kept past the next relayout().
const TableModel::Box* TaskTableView::box(TableColumn column) const {
    for (const TableModel::Box& b : m_boxes)
        if (b.column == column) return &b;
    return nullptr;
}

// Full rebuild: collect inputs, compute the model, update the composer, hand the rows to the body,
// lay out. Without a page or controller it still runs, with inputs that hold little more than the
// table's state.
void TaskTableView::refresh() {
    ++m_refreshCount;
    // Stored on each refresh, also those caused by sorting or folding, so that a page notice with
    // unchanged inputs does not rebuild the same rows again.
    m_signature = inputsSignature();
    TableInputs in;
    in.state = m_state;
    AppController* c = controller();
    if (m_page && c) {
        const TaskListPageModel& pm = m_page->model();
        in.tasks = pm.viewTasks;
        in.list = pm.list;
        in.canEdit = pm.canEdit;
        in.wide = pm.wide;
        in.selectedTaskId = m_page->openTaskId();
        in.userId = c->user() ? c->user()->id : QString();
        in.now = dates::Now(c->clock());
        // Each list, profile and member list once per refresh, however many rows share it.
        if (in.list) in.lists.insert(in.list->id, SharedList(*in.list));
        bool anyAssigned = false;
        for (const Task& t : std::as_const(in.tasks)) {
            // The result is stored even if it holds no list, so that an unknown id is looked up
            // once; readers of this map test the value before using it.
            if (!in.lists.contains(t.listId)) in.lists.insert(t.listId, SharedList(c->listById(t.listId)));
            if (t.assigneeId) {
                anyAssigned = true;
                if (!in.profiles.contains(*t.assigneeId))
                    if (std::optional<Profile> p = c->profile(*t.assigneeId)) in.profiles.insert(*t.assigneeId, *p);
            }
            // Subtasks are fetched for unfolded tasks alone; a folded parent needs no more than
            // the counts it carries itself.
            if (t.subtaskCount > 0 && m_state.expanded.contains(t.id) && !in.subtasks.contains(t.id))
                in.subtasks.insert(t.id, c->subtasks(t.id));
        }
        // The members only where the assignee column shows, once per list.
        const bool assigneeColumn = in.wide && ((in.list && in.list->memberCount > 1) || anyAssigned);
        if (assigneeColumn)
            for (auto it = in.lists.cbegin(); it != in.lists.cend(); ++it)
                if (it.value()) in.members.insert(it.key(), c->members(it.key()));
        // A second pass is needed because the subtasks were fetched during the loop above, and
        // their assignees may not appear on any top-level task.
        for (const QList<Task>& subs : std::as_const(in.subtasks))
            for (const Task& s : subs)
                if (s.assigneeId && !in.profiles.contains(*s.assigneeId))
                    if (std::optional<Profile> p = c->profile(*s.assigneeId)) in.profiles.insert(*s.assigneeId, *p);
        // The page's grouping of the open rows.
        if (pm.groupMode != u"none") {
            const QString mode = pm.groupMode;
            // A page without a list, or a list without board columns, is grouped by these two
            // default columns.
            const QStringList columns =
                in.list && !in.list->boardColumns().isEmpty() ? in.list->boardColumns()
                                                              : QStringList{u"Por hacer"_s, u"En curso"_s};
            const QHash<QString, SharedList> lists = in.lists;
            const QHash<QString, Profile> profiles = in.profiles;
            const dates::Now now = in.now;
            // The lists, profiles and time are captured as copies: the function is stored in `in`
            // itself, so references back into it would tie the function to that one object.
            in.grouper = [mode, columns, lists, profiles, now](const QList<Task>& tasks) {
                const auto listName = [&lists](const QString& id) {
                    const SharedList l = lists.value(id);
                    return l ? l->displayName() : QString();
                };
                const auto personName = [&profiles](const QString& id) {
                    const auto it = profiles.constFind(id);
                    // Reached when the profile of an assignee could not be found while gathering;
                    // the group then gets this general name instead of an empty title.
                    return it == profiles.constEnd() ? u"Alguien"_s : it->displayName;
                };
                return groupTasks(tasks, mode, columns, listName, personName, now);
            };
        }
    }
    // Kept beside the model because showAssigneeMenu() needs the members later, when `in` is gone.
    m_members = in.members;
    m_model = TableModel::compute(in);

    // The composer row, when the page allows adding here.
    const bool composerWanted = m_page && m_page->model().composerAllowed && taskListSlots().composerRow;
    if (composerWanted && !m_composer) {
        m_composer = new QuickAddComposer(m_page->ref(), ComposerRowStyle::tableRow(), m_card);
        m_composer->installEventFilter(this);  // its chips change its height
        m_composer->show();
    }
    if (m_composer) {
        if (m_page) m_composer->setRef(m_page->ref());
        // Has to precede relayout(), which reserves height for the composer according to this
        // visibility.
        m_composer->setVisible(composerWanted);
    }
    // The order matters: setModel() computes the row offsets whose last entry relayout() reads as
    // the height of the body.
    m_body->setModel();
    relayout();
    m_header->update();
    m_footer->update();
}

// Maps the horizontal viewport's two edges into `w` and clamps them to its width. With a 600 px
// viewport scrolled by 100 and a 900 px card at margin 16, the span is 84 to 684. The result never
// has its right end before its left.
std::pair<int, int> TaskTableView::visibleSpan(const QWidget* w) const {
    const QWidget* viewport = m_hscroll->viewport();
    const int left = w->mapFrom(viewport, QPoint(0, 0)).x();
    const int right = w->mapFrom(viewport, QPoint(viewport->width(), 0)).x();
    const int l = std::clamp(left, 0, w->width()), r = std::clamp(right, 0, w->width());
    return {l, std::max(l, r)};
}

void TaskTableView::placeFooter(int top, int height) {
    // Over the visible part of the card (less its 1 px outline), so its link stays in view.
    const int inner = std::max(0, m_tableWidth - 2);
    const auto [left, right] = visibleSpan(m_card);
    // Keeps the footer off the card's outline at both ends. With a table width of 900 and a span
    // of 84 to 684, x is 84 and r is min(899, 684), so the footer is 600 wide.
    const int x = std::max(1, left), r = std::min(1 + inner, right);
    m_footer->setGeometry(x, top, std::max(0, r - x), height);
}

// The button is requested from the slot once, even if the slot returns null, and reused from then
// on. Until a done header takes it, it hangs hidden under the view. Returns null when the page
// does not allow clearing, whether or not the button exists.
QWidget* TaskTableView::doneTrailing() {
    if (!m_doneTrailingMade && m_page && taskListSlots().clearDoneButton) {
        m_doneTrailingMade = true;
        m_doneTrailing = taskListSlots().clearDoneButton(m_page);
        if (m_doneTrailing) {
            m_doneTrailing->setParent(this);
            m_doneTrailing->hide();
        }
    }
    return m_page && m_page->model().canClearDone ? m_doneTrailing.data() : nullptr;
}

// Has to run before a done row is deleted: a widget deletes its children with it, and the button
// would go too, while doneTrailing() does not make a second one.
void TaskTableView::parkDoneTrailing() {
    // Kept by the view while no done header holds it.
    if (m_doneTrailing && m_doneTrailing->parent() != this) {
        m_doneTrailing->hide();
        m_doneTrailing->setParent(this);
    }
}

void TaskTableView::resizeEvent(QResizeEvent*) { relayout(); }

bool TaskTableView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_composer && e->type() == QEvent::LayoutRequest) {
        // Activating the layout first brings its size hint up to date; relayout() takes the
        // composer's height from that hint.
        if (QLayout* l = m_composer->layout()) l->activate();
        relayout();
    }
    return QWidget::eventFilter(watched, e);
}

// Sets all geometry from the model, the body's height and the view's size. The card is as tall as
// its contents until it reaches the cap; beyond that the body scrolls while header, composer and
// footer stay in place.
void TaskTableView::relayout() {
    const int margin = m_model.margin;
    m_tableWidth = m_model.tableWidth(width());
    const int inner = std::max(0, m_tableWidth - 2);
    // isVisibleTo() asks whether the composer would show within the card, so its height also
    // counts while the view itself is not on screen yet, as in the constructor.
    const int composerH =
        m_composer && m_composer->isVisibleTo(m_card) && m_composer->layout() ? m_composer->layout()->sizeHint().height() : 0;
    const int footerH = m_model.showFooter ? kFooterHeight : 0;
    const int bodyH = m_body->contentHeight();
    const int natural = 2 + kHeaderHeight + composerH + bodyH + footerH;
    // The horizontal bar appears when the table and both margins exceed the view, and its height
    // must then come off the card's, or it would cover the card's lower edge.
    const int barH = m_tableWidth + 2 * margin > width() ? m_hscroll->horizontalScrollBar()->sizeHint().height() : 0;
    // Leaves 32 px free below a card at full height. In a view 600 high without a bar the cap is
    // 568, so contents of 782 give a card of 568 and a scrolling body.
    const int cap = std::max(0, height() - 32 - barH);
    const int cardH = std::min(natural, cap);
    // While the body scrolls, its bar takes the right edge: the columns of the header and the rows
    // are laid out in what is left, so they stay aligned.
    const int barW = natural > cardH ? m_vscroll->verticalScrollBar()->sizeHint().width() : 0;
    // Computed after the bar's width is known and before any child is placed or painted, since
    // header and rows both take their columns from m_boxes.
    m_boxes = m_model.layout(std::max(0, inner - barW));

    m_hscroll->setGeometry(rect());
    m_holder->resize(m_tableWidth + 2 * margin, cardH);
    m_card->setGeometry(margin, 0, m_tableWidth, cardH);
    // Starts at 1 to leave the card's outline free; the children are 2 px narrower than the card
    // for the same reason.
    int y = 1;
    m_header->setGeometry(1, y, inner, kHeaderHeight);
    y += kHeaderHeight;
    if (composerH) {
        m_composer->setGeometry(1, y, inner, composerH);
        y += composerH;
    }
    // The extra 1 is the bottom outline. When nothing scrolls this equals the body's height: with
    // a body of 300 and a footer, the card is 382 and 382 - 1 - 40 - 41 = 300.
    const int viewH = std::max(0, cardH - 1 - footerH - y);
    m_vscroll->setGeometry(1, y, inner, viewH);
    m_body->resize(std::max(0, inner - barW), bodyH);
    m_footer->setVisible(m_model.showFooter);
    // Comes after the scroll area, holder and card have their geometry, because the footer's place
    // follows from the visible span of the card.
    placeFooter(y + viewH, footerH);
    // Round the card's clip: the children are inside its outline.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(m_card->rect()), 12, 12);
    m_card->setMask(QRegion(clip.toFillPolygon().toPolygon()));
}

void TaskTableView::toggleSort(TableSort column) {
    tableToggleSort(m_state, column);
    refresh();
}

void TaskTableView::clearSort() {
    // The direction flag keeps its value; the header draws an arrow just for the active column, so
    // with manual order none shows.
    m_state.sort = TableSort::manual;
    refresh();
}

void TaskTableView::toggleGroup(const QString& key) {
    tableToggleGroup(m_state, key);
    refresh();
}

void TaskTableView::toggleDone() {
    m_state.showDone = !m_state.showDone;
    refresh();
}

void TaskTableView::toggleExpanded(const QString& taskId) {
    // remove() tells whether the id was in the set: if so the row is now folded, otherwise it is
    // inserted and thereby unfolded.
    if (!m_state.expanded.remove(taskId)) m_state.expanded.insert(taskId);
    refresh();
}

void TaskTableView::openTask(const QString& taskId) {
    if (m_page && m_page->args().onOpenTask) m_page->args().onOpenTask(taskId);
}

void TaskTableView::tapLabel(const QString& label) {
    if (AppController* c = controller(); c && m_page) c->filterByLabel(m_page->ref(), label);
}

// Opens the date picker for one of the task's two dates. Id and due time are copied for the
// callback, which may run after the rows, or the view itself, have been replaced.
void TaskTableView::pickDate(const Task& task, bool isStart) {
    AppController* c = controller();
    if (!c) return;
    const std::optional<QDate>& stored = isStart ? task.startDate : task.dueDate;
    DatePickerOptions options;
    options.first = QDate(2020, 1, 1);
    options.last = QDate(2035, 1, 1);
    options.helpText = isStart ? u"Fecha de inicio"_s : u"Fecha de vencimiento"_s;
    options.today = c->clock().today();
    // A missing or invalid stored date opens the picker on the controller's today, the same day
    // that is passed as options.today.
    const QDate initial = stored && stored->isValid() ? *stored : options.today;
    QPointer<TaskTableView> self(this);
    const QString id = task.id;
    const std::optional<QString> time = task.dueTime;
    showDatePicker(this, initial, [self, id, isStart, time](std::optional<QDate> picked) {
        // No date picked means nothing is written; removing a date goes through the clear button
        // instead.
        if (!self || !picked) return;
        AppController* c = self->controller();
        if (!c) return;
        // Written even when it is the stored date; the due time stays with the new date.
        if (isStart) c->setStartDate(id, *picked);
        else c->setDue(id, *picked, time);
    }, options);
}

// The menu values are column positions, not names. The callback keeps its own copy of the columns,
// so a position still means the column the user saw even if the model was rebuilt while the menu
// was open.
void TaskTableView::showPhaseMenu(const Task& task, const QPoint& globalPos) {
    const TolvaTokens t = TolvaTokens::of(this);
    const QStringList columns = m_model.columns;
    const QString current = tablePhaseLabel(task, columns);
    QList<MenuEntry> entries;
    for (int i = 0; i < columns.size(); ++i) {
        MenuEntry e = menuItem(QString::number(i), kDot, columns[i]);
        e.row.iconColor = phaseTone(i, t).second;
        // The index test keeps the mark on one entry when two columns share a name. A completed
        // task, or one whose bucket is no longer among the columns, gets no mark.
        e.row.checked = !task.isCompleted() && columns[i] == current && tablePhaseIndex(task, columns) == i &&
                        (!task.bucket || columns.contains(*task.bucket));
        entries.append(e);
    }
    QPointer<TaskTableView> self(this);
    const Task target = task;
    showMenuAt(this, globalPos, entries, [self, target, columns](const QString& value) {
        if (!self) return;
        AppController* c = self->controller();
        const int i = value.toInt();
        if (!c || i < 0 || i >= columns.size()) return;
        // The first column is stored as no bucket at all: picking entry 0 sends nullopt, entry 2
        // sends the name of the third column.
        c->moveToColumn(target, i == 0 ? std::nullopt : std::optional<QString>(columns[i]));
    });
}

// Lists the members gathered by the last refresh(). For a list without an entry there the menu
// holds at most the option to remove the assignment.
void TaskTableView::showAssigneeMenu(const Task& task, const QPoint& globalPos) {
    AppController* c = controller();
    if (!c) return;
    const QString me = c->user() ? c->user()->id : QString();
    QList<MenuEntry> entries;
    for (const Member& m : m_members.value(task.listId)) {
        QString label = m.profile.displayName;
        if (m.profile.id == me) label += u" (tú)"_s;
        // The prefix keeps user ids apart from the plain value "quitar" used for the removal
        // entry.
        MenuEntry e = menuItem(u"usuario:"_s + m.profile.id, kPerson, label);
        e.row.checked = task.assigneeId && *task.assigneeId == m.profile.id;
        entries.append(e);
    }
    if (task.assigneeId) {
        entries.append(menuDivider());
        entries.append(menuItem(u"quitar"_s, kRemove, u"Quitar asignación"_s, TolvaTokens::of(this).danger));
    }
    QPointer<TaskTableView> self(this);
    const QString id = task.id;
    showMenuAt(this, globalPos, entries, [self, id](const QString& value) {
        if (!self) return;
        AppController* c = self->controller();
        if (!c) return;
        // Removal sends an empty assignee. For a person the prefix "usuario:", 8 characters long,
        // is cut off, so "usuario:ab12" assigns "ab12"; changing the prefix means changing that 8
        // too.
        if (value == u"quitar") c->assign(id, std::nullopt);
        else if (value.startsWith(u"usuario:")) c->assign(id, value.mid(8));
    });
}

// The callbacks hold a guarded pointer to the view, because the menu may outlive it.
void TaskTableView::showGroupMenu(const QString& key, bool collapsed, const QPoint& globalPos) {
    QPointer<TaskTableView> self(this);
    GroupHeaderMenuCallbacks more;
    more.onCollapseAll = [self] {
        if (!self) return;
        // Adds the groups of the model as it is when the entry is chosen, not as it was when the
        // menu opened. Keys already in the set are unaffected.
        for (const QString& k : self->m_model.groupKeys) self->m_state.collapsedGroups.insert(k);
        self->refresh();
    };
    more.onExpandAll = [self] {
        if (!self) return;
        // Empties the whole set, including keys of groups that are not in the table at the moment.
        self->m_state.collapsedGroups.clear();
        self->refresh();
    };
    showGroupHeaderMenu(this, globalPos, collapsed, [self, key] { if (self) self->toggleGroup(key); }, more);
}

// ---- TableHeaderRow -----------------------------------------------------------------------------

TableHeaderRow::TableHeaderRow(TaskTableView* view) : m_view(view) {
    setObjectName(keys::tableHeader());
    // Without tracking, move events would arrive just while a button is held, and the cursor could
    // not change over sortable columns.
    setMouseTracking(true);
}

// One region for each sortable column, over the header's full height. Headers and boxes belong
// together by position: the i-th box is the place of the i-th header, so both lists must keep the
// same order.
QList<TableRegion> TableHeaderRow::regions() const {
    QList<TableRegion> out;
    const QList<TableColumnSpec>& headers = m_view->model().headers;
    const QList<TableModel::Box>& boxes = m_view->boxes();
    for (int i = 0; i < headers.size() && i < boxes.size(); ++i) {
        const TableColumnSpec& h = headers[i];
        if (!h.sort) continue;
        // Icon headers carry a tooltip because they show no text; the others already paint their
        // name.
        out.append({keys::tableSortHeader(sortName(*h.sort)), QRect(boxes[i].x, 0, boxes[i].width, height()),
                    h.icon ? h.tooltip : QString()});
    }
    return out;
}

QRect TableHeaderRow::regionRect(const QString& key) const {
    for (const TableRegion& r : regions())
        if (r.key == key) return r.rect;
    return {};
}

void TableHeaderRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    p.fillRect(rect(), t.panel);
    p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
    const TableModel& m = m_view->model();
    const QList<TableModel::Box>& boxes = m_view->boxes();
    for (int i = 0; i < m.headers.size() && i < boxes.size(); ++i) {
        const TableColumnSpec& h = m.headers[i];
        const TableModel::Box& b = boxes[i];
        if (h.column == TableColumn::lead || h.column == TableColumn::trash) continue;
        // The comparison needs a sort to be present, so columns without one are drawn in the faint
        // colour and without an arrow.
        const bool active = h.sort && *h.sort == m.state.sort;
        const QColor color = active ? t.accent : t.inkFaint;
        const IconGlyph arrow = m.state.ascending ? kArrowUp : kArrowDown;
        if (h.icon) {
            const IconGlyph icon = h.column == TableColumn::importance ? kStarFilled : kBoard;
            // The icon and its arrow are centred together: 16 + 2 + 12 = 30, so in a 40 px column
            // they start 5 px in, and the arrow follows at 18 px from there.
            const double w = active ? 16 + 2 + 12 : 16;
            const double x = b.x + (b.width - w) / 2;
            TolvaIcons::paint(p, QRectF(x, 0, 16, height()), icon, 15, color);
            if (active) TolvaIcons::paint(p, QRectF(x + 18, 0, 12, height()), arrow, 12, t.accent);
            continue;
        }
        const TextStyle s = textStyle(11, 700, color).withColor(color);
        // Letter spacing is set before measuring, since it widens the text and the arrow is placed
        // right behind the measured width.
        TextStyle spaced = s;
        spaced.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        const int pad = h.column == TableColumn::task ? 0 : 8;
        // An active column gives up 18 px for its arrow. With width 100 and pad 8 the text may
        // take 70; a 40 px header puts the arrow at 8 + 40 + 4 = 52 from the column's left edge.
        const double room = b.width - pad - (active ? 18 : 0) - 4;
        const double w = std::min(room, widthOf(h.header, spaced));
        drawText(p, QRectF(b.x + pad, 0, std::max(0.0, room), height()), h.header, spaced, kOneLine);
        if (active) TolvaIcons::paint(p, QRectF(b.x + pad + w + 4, 0, 12, height()), arrow, 12, t.accent);
    }
}

// Sorts on release of the left button, wherever the press began. The new order comes back through
// refresh(), which also repaints this row.
void TableHeaderRow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const TableModel& m = m_view->model();
    const QList<TableModel::Box>& boxes = m_view->boxes();
    for (int i = 0; i < m.headers.size() && i < boxes.size(); ++i) {
        const TableModel::Box& b = boxes[i];
        // The right edge is excluded, so a click on the border of two adjoining columns belongs to
        // the right one alone.
        if (m.headers[i].sort && e->position().x() >= b.x && e->position().x() < b.x + b.width) {
            m_view->toggleSort(*m.headers[i].sort);
            return;
        }
    }
}

bool TableHeaderRow::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        for (const TableRegion& r : regions())
            if (r.rect.contains(help->pos()) && !r.tooltip.isEmpty()) {
                QToolTip::showText(help->globalPos(), plainToolTip(r.tooltip), this, r.rect);
                return true;
            }
        // Takes down a tip that still shows from another column; ignoring the event then lets a
        // parent widget offer its own.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    if (e->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(e);
        // The move is handled here but still passed on to QWidget::event() at the end.
        bool over = false;
        for (const TableRegion& r : regions()) over = over || r.rect.contains(me->position().toPoint());
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::event(e);
}

// ---- TableFooter --------------------------------------------------------------------------------

TableFooter::TableFooter(TaskTableView* view) : m_view(view) { setObjectName(keys::tableFooter()); }

QString TableFooter::text() const { return m_view->model().footer; }

// Right-aligned with a 16 px margin, and null while there is no sort to clear, which disables both
// painting and clicking. With a footer 500 wide and a text of 150 the link starts at 334.
QRect TableFooter::linkRect() const {
    if (!m_view->model().showClearSort) return {};
    // Size and weight must match those used for the link in paintEvent(), or the text would not
    // fit its rectangle. The colour has no effect on the width.
    const TextStyle s = textStyle(12, 600, Qt::black);
    const int w = int(std::ceil(widthOf(u"Quitar el orden por columna"_s, s)));
    return QRect(width() - 16 - w, 0, w, height());
}

QRect TableFooter::regionRect(const QString& key) const {
    if (key == keys::tableClearSort()) return linkRect();
    if (key == keys::tableFooter()) return rect();
    return {};
}

void TableFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    p.fillRect(rect(), t.panel);
    p.fillRect(QRect(0, 0, width(), 1), t.border);
    const QRect link = linkRect();
    // Keeps the summary 12 px away from the link: a link starting at 334 lets the text run from 16
    // to 322 before it is cut.
    const int right = link.isEmpty() ? width() - 16 : link.left() - 12;
    drawText(p, QRectF(16, 0, std::max(0, right - 16), height()), m_view->model().footer,
             textStyle(12, 500, t.inkFaint, true), kOneLine);
    if (!link.isEmpty()) drawText(p, link, u"Quitar el orden por columna"_s, textStyle(12, 600, t.accent), kOneLine);
}

void TableFooter::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && linkRect().contains(e->position().toPoint())) m_view->clearSort();
}

// ---- TableBody ----------------------------------------------------------------------------------

TableBody::TableBody(TaskTableView* view) : m_view(view) {
    setObjectName(keys::tableBody());
    setMouseTracking(true);
}

int TableBody::contentHeight() const {
    if (m_view->model().empty) return kEmptyHeight;
    // The last entry of m_tops is the bottom of the last row, and thus the height of all rows
    // together.
    return m_tops.empty() ? 0 : m_tops.back();
}

// Gives a null rectangle for an index outside the rows, so callers may pass -1. The height is the
// distance to the next offset, which is why m_tops has one entry more than there are rows.
QRect TableBody::rowRect(int index) const {
    if (index < 0 || index + 1 >= int(m_tops.size())) return {};
    return QRect(0, m_tops[size_t(index)], width(), m_tops[size_t(index) + 1] - m_tops[size_t(index)]);
}

int TableBody::rowAt(int y) const {
    if (m_tops.size() < 2 || y < 0 || y >= m_tops.back()) return -1;
    // Finds the first offset beyond y; the row is the one before it. With offsets 0, 36, 84, 132,
    // y = 36 finds 84 at position 2 and gives row 1, and y = 132 has already returned -1.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return int(it - m_tops.begin()) - 1;
}

// The caret's present angle; 0 for a task whose caret has no entry.
double TableBody::caretTurn(const QString& taskId) const { return m_carets.value(taskId, 0); }

// Turns the row heights into running offsets: heights 36, 48, 48 become 0, 36, 84, 132. rowAt(),
// rowRect() and painting rely on them, so this has to run after each new model and before the next
// event reaches the body.
void TableBody::setModel() {
    const QList<TableRow>& rows = m_view->model().rows;
    m_tops.assign(size_t(rows.size()) + 1, 0);
    m_rowOf.clear();
    m_rowOf.reserve(rows.size());
    int y = 0;
    for (int i = 0; i < rows.size(); ++i) {
        m_tops[size_t(i)] = y;
        y += rows[i].height;
        // Lets regionRect() get from a task id to its row; group and done rows have no entry.
        if (rows[i].kind == TableRow::Kind::task) m_rowOf.insert(rows[i].task.id, i);
    }
    m_tops.back() = y;
    // The hover is a row position, not a task. It stays where it is while that position exists,
    // though another task may now be there.
    if (m_hover >= rows.size()) m_hover = -1;
    // The carets of tasks that left; a row that comes back shows its caret at rest.
    m_carets.retain([this](const QString& id) { return m_rowOf.contains(id); });
    syncGroupRows();
    update();
}

// Brings the header widgets in line with the model's group and done rows: reuses those with an
// unchanged signature, replaces the others and deletes those whose row is gone. Needs the offsets
// that setModel() has just computed.
void TableBody::syncGroupRows() {
    const TableModel& m = m_view->model();
    // The empty state.
    if (m.empty && !m_empty) {
        EmptyStateSpec spec;
        spec.icon = kTableIcon;
        spec.title = u"No hay tareas"_s;
        spec.message = u"Escribe arriba para añadir la primera."_s;
        m_empty = new EmptyState(spec, nullptr, this);
        m_empty->setObjectName(keys::tableEmpty());
    }
    // Made once and then kept; a filled table merely hides it.
    if (m_empty) m_empty->setVisible(m.empty);
    placeChildren();

    // Group and done rows: the kit's header on a `panel` row, reused while title, count and look stay.
    class GroupRow : public QWidget {
    public:
        // Title, count, muted look and the presence of the trailing button. The collapsed state is
        // left out on purpose of reuse: a fold alone keeps the widget and reaches it through
        // setCollapsed().
        QString signature;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            const TolvaTokens t = TolvaTokens::of(this);
            p.fillRect(rect(), t.panel);
            p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
        }
    };
    QSet<QString> seen;
    // The done row is filed under a control character, while the groups are filed under their own
    // keys.
    const QString doneKey = u"\x1f"_s;
    const std::pair<int, int> span = m_view->visibleSpan(this);  // the group rows' part of the width
    for (int i = 0; i < m.rows.size(); ++i) {
        const TableRow& r = m.rows[i];
        if (r.kind == TableRow::Kind::task) continue;
        const bool done = r.kind == TableRow::Kind::done;
        const QString key = done ? doneKey : r.groupKey;
        seen.insert(key);
        QWidget* trailing = done ? m_view->doneTrailing() : nullptr;
        const QString signature = r.title + u'|' + QString::number(r.count) + u'|' + QString::number(r.muted) +
                                  u'|' + QString::number(trailing != nullptr);
        // The cast is sound because the map is filled in one place, below, with GroupRow objects.
        // A missing key or an already deleted widget gives null, and the row is made anew.
        auto* row = static_cast<GroupRow*>(m_groupRows.value(key).data());
        if (row && row->signature != signature) {
            // The trailing button belongs to the old row and would be deleted with it. Parking it
            // keeps the pointer in `trailing` valid for the header made below.
            if (done) m_view->parkDoneTrailing();
            delete row;
            row = nullptr;
        }
        if (!row) {
            row = new GroupRow;
            row->setParent(this);
            // Lets eventFilter() notice the pointer entering this widget; the body gets no move
            // events from there, so the last task row would stay highlighted.
            row->installEventFilter(this);
            row->signature = signature;
            row->setObjectName(keys::tableGroup(r.title));
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* h = new TaskGroupHeader(r.title, r.count, r.collapsed, trailing, r.muted, QMargins(12, 4, 12, 4));
            if (trailing) trailing->show();
            layout->addWidget(h);
            QPointer<TaskTableView> view(m_view);
            const QString groupKey = r.groupKey;
            if (done) {
                h->setOnTap([view] { if (view) view->toggleDone(); });
            } else {
                h->setOnTap([view, groupKey] { if (view) view->toggleGroup(groupKey); });
                h->setOnContextMenu([view, groupKey](QPoint at) {
                    // Asks for the state when the menu opens: the row outlives folds, so a
                    // captured value would become outdated.
                    if (view) view->showGroupMenu(groupKey, view->state().collapsedGroups.contains(groupKey), at);
                });
            }
            m_groupRows.insert(key, row);
            row->show();
        }
        // Runs for new and reused rows alike, as does the geometry below: a reused row may have
        // moved when rows above it came, went or changed height.
        if (auto* h = row->findChild<TaskGroupHeader*>()) h->setCollapsed(r.collapsed);
        row->setGeometry(span.first, m_tops[size_t(i)], span.second - span.first, r.height);
    }
    for (auto it = m_groupRows.begin(); it != m_groupRows.end();) {
        // Also drops entries whose widget was deleted elsewhere; deleting a null pointer does
        // nothing. erase() returns the next entry, so the iterator is advanced in the other branch
        // only.
        if (!seen.contains(it.key()) || !it.value()) {
            if (it.key() == doneKey) m_view->parkDoneTrailing();
            delete it.value().data();
            it = m_groupRows.erase(it);
        } else {
            ++it;
        }
    }
}

void TableBody::resizeEvent(QResizeEvent*) { placeChildren(); }

bool TableBody::eventFilter(QObject* watched, QEvent* e) {
    // The pointer over a group row is over no task row.
    if (e->type() == QEvent::Enter) setHover(-1);
    return QWidget::eventFilter(watched, e);
}

// Fits the group rows to the visible part of the width after a resize or sideways scroll, leaving
// their vertical place as syncGroupRows() set it. The empty state is centred on the whole body
// instead.
void TableBody::placeChildren() {
    const auto [left, right] = m_view->visibleSpan(this);
    for (auto it = m_groupRows.cbegin(); it != m_groupRows.cend(); ++it)
        if (QWidget* w = it.value()) w->setGeometry(left, w->y(), right - left, w->height());
    if (m_empty && m_empty->isVisibleTo(this)) {
        const QSize hint = m_empty->sizeHint();
        m_empty->setGeometry((width() - hint.width()) / 2, (kEmptyHeight - hint.height()) / 2, hint.width(),
                             hint.height());
    }
}

namespace {

// Shared by rowRegions() and paintRow(), so that clicks hit what is painted. With the lead column
// at 0, a task has its caret at 10, check at 34 and title at 62; a subtask is indented by 24, with
// check at 58 and title at 86.
TaskArea taskAreaOf(const TableRow& r, const TableModel::Box* lead, const TableModel::Box* task, int top, int h,
                    const TextStyle& counterStyle) {
    TaskArea a;
    const int mid = top + h / 2;
    const int x0 = lead ? lead->x : 0;
    const int indent = r.isSubtask ? 24 : 0;
    if (!r.isSubtask) a.caret = QRect(x0 + 10, mid - 11, 22, 22);
    a.check = QRect(x0 + 34 + indent, mid - 12, 24, 24);
    a.titleX = x0 + 62 + indent;
    const int end = task ? task->x + task->width : a.titleX;
    const double cw = countersWidth(countersOf(r), counterStyle);
    // Counters are set against the cell's end and the title gets what is left. With the end at 500
    // and 79 px of counters they start at 413 and the title stops at 407; without counters it may
    // run to 486.
    a.countersX = end - 8 - cw;
    // In a narrow cell the counters may reach back past the title's start; the room is then zero,
    // and layTitle() lays no runs.
    a.titleRight = std::max(a.titleX, a.countersX - 6);
    return a;
}

}  // namespace

// Lists the clickable parts of a task row from back to front: the whole row first, small targets
// after the cells that contain them. Presses and tooltips search from the end, so the order
// decides which part wins. Positions have to agree with paintRow().
QList<TableRegion> TableBody::rowRegions(int index) const {
    QList<TableRegion> out;
    const TableModel& m = m_view->model();
    if (index < 0 || index >= m.rows.size()) return out;
    const TableRow& r = m.rows[index];
    if (r.kind != TableRow::Kind::task) return out;
    const QRect row = rowRect(index);
    const int top = row.top(), h = row.height(), mid = top + h / 2;
    // Some parts exist on the hovered row alone, such as the clear buttons and the trash, and
    // regionRect() cannot find them on other rows.
    const bool hover = index == m_hover;
    const QString& id = r.task.id;
    const TolvaTokens t = TolvaTokens::of(this);
    out.append({keys::tableRow(id), row, {}});

    const TextStyle counterStyle = textStyle(12, 500, t.inkFaint, true);
    const TaskArea a = taskAreaOf(r, m_view->box(TableColumn::lead), m_view->box(TableColumn::task), top, h,
                                  counterStyle);
    if (r.hasFold) out.append({keys::tableFold(id), a.caret, {}});
    out.append({keys::tableCheck(id), a.check,
                r.task.isCompleted() ? u"Marcar como pendiente"_s : u"Marcar como hecha"_s});
    for (const TitleRun& run : layTitle(r, a.titleX, a.titleRight, mid, t))
        if (run.tag) out.append({keys::tableHashtag(id, *run.tag), run.rect.toAlignedRect(), {}});

    if (const TableModel::Box* b = m_view->box(TableColumn::phase); b && !r.isSubtask)
        out.append({keys::tablePhase(id), QRect(b->x, top, b->width, h), u"Cambiar fase"_s});

    const auto dateRegions = [&](bool isStart) {
        const TableModel::Box* b = m_view->box(isStart ? TableColumn::start : TableColumn::due);
        if (!b) return;
        const QRect cell(b->x, top, b->width, h);
        // Added even when the date is empty or the row cannot be edited; activate() decides
        // whether a click does anything.
        out.append({keys::tableDate(isStart, id), cell, {}});
        const QString& text = isStart ? r.startText : r.dueText;
        if (!text.isEmpty() && hover && r.canEdit) {
            const bool pill = !isStart && r.dueHighlight != DateHighlight::none;
            const TextStyle s = textStyle(12, pill ? 600 : 500, t.inkMuted, true);
            // Follows the widths in dateCell(): a highlighted due date has 16 px of pill padding,
            // and 26 px stay reserved for the button. In a 120 px column a 50 px text makes a 66
            // px pill, so the button starts at 8 + 66 + 2 = 76. Being added after the cell, it
            // wins over it.
            const double textW = std::min<double>(widthOf(text, s) + (pill ? 16 : 0), b->width - 8 - 26);
            const QRect clear(int(b->x + 8 + textW + 2), mid - 11, 22, 22);
            out.append({keys::tableClearDate(isStart, id), clear, isStart ? u"Quitar el inicio"_s : u"Quitar la fecha"_s});
        }
    };
    dateRegions(true);
    dateRegions(false);

    if (const TableModel::Box* b = m_view->box(TableColumn::importance)) {
        // A set star is listed for readers as well. An unset one needs an editor and the pointer,
        // except in the narrow table, where it shows without hovering.
        const bool shown = r.task.isImportant || (r.canEdit && (hover || !m.wide));
        if (shown)
            out.append({keys::tableImportant(id), QRect(b->x + (b->width - 32) / 2, mid - 16, 32, 32),
                        r.task.isImportant ? u"Quitar importancia"_s : u"Marcar como importante"_s});
    }
    if (const TableModel::Box* b = m_view->box(TableColumn::assignee); b && r.canAssign)
        out.append({keys::tableAssignee(id), QRect(b->x, top, b->width, h), u"Asignar"_s});
    if (const TableModel::Box* b = m_view->box(TableColumn::labels)) {
        double x = b->x + 8;
        const double right = b->x + b->width - 4;
        for (const QString& label : r.shownLabels) {
            const QSizeF size = labelPillSize(label, brightness());
            if (x >= right) break;
            // The last pill is shortened to the cell's end, which is where paintRow() clips it, so
            // no click lands on a part that is not visible.
            const QRectF pill(x, mid - size.height() / 2, std::min(size.width(), right - x), size.height());
            out.append({keys::tableLabel(id, label), pill.toAlignedRect(), {}});
            x += size.width() + 4;
        }
    }
    if (const TableModel::Box* b = m_view->box(TableColumn::trash); b && hover && r.canEdit)
        out.append({keys::tableTrash(id), QRect(b->x + (b->width - 28) / 2, mid - 14, 28, 28),
                    u"Eliminar (se puede deshacer)"_s});
    return out;
}

// Returns a null rectangle if no row holds the key at present.
QRect TableBody::regionRect(const QString& key) const {
    // The key is "<part>-<task id>" or "<part>-<task id>-<label>", and ids hold hyphens too:
    // try every stretch between hyphens (or up to the end) as the row's id.
    QList<int> cuts;
    for (int i = int(key.indexOf(u'-')); i >= 0; i = int(key.indexOf(u'-', i + 1))) cuts << i;
    for (int a : cuts) {
        // In "x-a1-b2" the hyphens are at 1 and 4 and the end is 7, so after the first hyphen both
        // "a1" and "a1-b2" are tried as ids.
        QList<int> ends = cuts;
        ends << int(key.size());
        for (int b : ends) {
            if (b <= a + 1) continue;
            const auto it = m_rowOf.constFind(key.mid(a + 1, b - a - 1));
            if (it == m_rowOf.constEnd()) continue;
            // A stretch may be some other task's id by chance; comparing the full key settles it,
            // and on a mismatch the search goes on.
            for (const TableRegion& r : rowRegions(*it))
                if (r.key == key) return r.rect;
        }
    }
    return {};
}

void TableBody::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // rowAt() gives -1 outside the rows, which becomes 0 here so that the offsets are not read
    // before their start.
    const int first = std::max(0, rowAt(e->rect().top()));
    const int count = int(m_view->model().rows.size());
    // bottom() is the last line inside the rectangle, hence the + 1: an area of 84 lines from 0
    // ends at 83, and a row starting at 84 is not painted. Group and done rows are widgets and
    // paint themselves.
    for (int i = first; i < count && m_tops[size_t(i)] < e->rect().bottom() + 1; ++i)
        if (m_view->model().rows[i].kind == TableRow::Kind::task) paintRow(p, i);
}

// Paints background, border and then one cell after another, skipping columns without a box. Sizes
// and conditions repeat those of rowRegions(); change both together, or clicks will miss what is
// shown.
void TableBody::paintRow(QPainter& p, int index) const {
    const TableModel& m = m_view->model();
    const TableRow& r = m.rows[index];
    const TolvaTokens t = TolvaTokens::of(this);
    const QRect row = rowRect(index);
    const int top = row.top(), h = row.height(), mid = top + h / 2;
    const bool hover = index == m_hover;
    const bool done = r.task.isCompleted();

    // Background and bottom border.
    if (r.selected) p.fillRect(row, t.selection);
    else if (hover) p.fillRect(row, t.panelHigh);
    else if (r.isSubtask) {
        QColor c = t.panel;
        c.setAlphaF(c.alphaF() * 0.45);
        p.fillRect(row, c);
    }
    p.fillRect(QRect(0, row.bottom(), width(), 1), t.border);

    // Task area: caret, check, title, counters.
    const TextStyle counterStyle = textStyle(12, 500, t.inkFaint, true);
    const TaskArea a = taskAreaOf(r, m_view->box(TableColumn::lead), m_view->box(TableColumn::task), top, h,
                                  counterStyle);
    if (r.hasFold) {
        p.save();
        // Moves the origin to the middle of the caret, so that the rotation turns the glyph in
        // place.
        p.translate(a.caret.center() + QPointF(0.5, 0.5));
        // Aims at a quarter turn for an unfolded row and at 0 for a folded one; caretTurn() reads
        // the same value.
        p.rotate(m_carets.follow(r.task.id, r.expanded ? 90 : 0, 120));
        TolvaIcons::paint(p, QRectF(-8, -8, 16, 16), kCaret, 14, t.inkMuted);
        p.restore();
    }
    paintTaskCheck(p, QRectF(a.check.center().x() - 7.5, mid - 7.5, 16, 16), done ? 1 : 0,
                   {t.control, t.accent, t.onAccent, QColor::fromRgba(0xFFB4D67F)});
    for (const TitleRun& run : layTitle(r, a.titleX, a.titleRight, mid, t)) {
        p.setFont(run.font);
        p.setPen(run.color);
        p.drawText(run.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, run.text);
    }
    double cx = a.countersX;
    for (const Counter& c : countersOf(r)) {
        TolvaIcons::paint(p, QRectF(cx, mid - kCounterIcon / 2, kCounterIcon, kCounterIcon), c.icon, kCounterIcon,
                          t.inkFaint);
        // Advances by the same amounts that countersWidth() added up, so the last counter ends 10
        // px before the reserved space does.
        cx += kCounterIcon + 3;
        const double w = widthOf(c.text, counterStyle);
        drawText(p, QRectF(cx, top, w + 1, h), c.text, counterStyle, kOneLine);
        cx += w + 10;
    }

    // Phase.
    if (const TableModel::Box* b = m_view->box(TableColumn::phase); b && !r.isSubtask) {
        const auto [soft, strong] = phaseTone(r.phaseIndex, t);
        if (m.wide) {
            const TextStyle s = textStyle(12, 500, done ? t.accent : t.inkMuted);
            // Left padding 8, dot 8, gap 6, label, right padding 10. A 50 px label makes a pill of
            // 82, with the dot centred at 12 and the text starting at 22. A long label is limited
            // to leave 8 px on either side of the cell.
            const double w = std::min<double>(8 + 8 + 6 + widthOf(r.phaseLabel, s) + 10, b->width - 16);
            const QRectF pill(b->x + 8, mid - 12, w, 24);
            p.setPen(Qt::NoPen);
            p.setBrush(soft);
            p.drawRoundedRect(pill, 12, 12);
            p.setBrush(strong);
            p.drawEllipse(QPointF(pill.left() + 12, mid), 4, 4);
            drawText(p, QRectF(pill.left() + 22, top, std::max(0.0, pill.width() - 30), h), r.phaseLabel, s, kOneLine);
        } else {
            // The narrow table has no room for the label: the phase is told by colour alone, a dot
            // on a soft disc.
            const QPointF c(b->x + b->width / 2.0, mid);
            p.setPen(Qt::NoPen);
            p.setBrush(soft);
            p.drawEllipse(c, 12, 12);
            p.setBrush(strong);
            p.drawEllipse(c, 4, 4);
        }
    }

    // Dates.
    const auto dateCell = [&](bool isStart) {
        const TableModel::Box* b = m_view->box(isStart ? TableColumn::start : TableColumn::due);
        if (!b) return;
        const QString& text = isStart ? r.startText : r.dueText;
        // On a hovered editable row 26 px are kept for the clear button, so a long date gets
        // shorter there instead of running under it.
        const double left = b->x + 8, room = b->width - 8 - (hover && r.canEdit ? 26 : 0);
        if (!text.isEmpty()) {
            const DateHighlight hl = isStart ? DateHighlight::none : r.dueHighlight;
            if (hl != DateHighlight::none) {
                const QColor fg = hl == DateHighlight::overdue ? t.danger : t.accent;
                const QColor bg = hl == DateHighlight::overdue ? t.dangerSoft : t.accentSoft;
                const TextStyle s = textStyle(12, 600, fg, true);
                // The pill has 8 px of padding on each side; the clear button is painted 2 px
                // behind it, where rowRegions() expects it.
                const double w = std::min<double>(widthOf(text, s) + 16, room);
                p.setPen(Qt::NoPen);
                p.setBrush(bg);
                p.drawRoundedRect(QRectF(left, mid - 11, w, 22), 11, 11);
                drawText(p, QRectF(left + 8, top, std::max(0.0, w - 16), h), text, s, kOneLine);
                if (hover && r.canEdit) TolvaIcons::paint(p, QRectF(left + w + 2, mid - 11, 22, 22), kClear, 14, t.inkFaint);
            } else {
                const TextStyle s = textStyle(12, 500, done ? t.inkFaint : t.inkMuted, true);
                const double w = std::min(widthOf(text, s), room);
                drawText(p, QRectF(left, top, room, h), text, s, kOneLine);
                if (hover && r.canEdit) TolvaIcons::paint(p, QRectF(left + w + 2, mid - 11, 22, 22), kClear, 14, t.inkFaint);
            }
        } else if (hover && r.canEdit) {
            // An empty date on a hovered row invites adding one. This is tested before the narrow
            // table's faint calendar below, so a hovered row shows the plus there too.
            TolvaIcons::paint(p, QRectF(left, mid - 7, 14, 14), kPlus, 13, t.inkFaint);
            drawText(p, QRectF(left + 18, top, b->width - 26, h), isStart ? u"Inicio"_s : u"Fecha"_s,
                     textStyle(12, 500, t.inkFaint), kOneLine);
        } else if (!m.wide && r.canEdit) {
            QColor faint = t.inkFaint;
            faint.setAlphaF(0.6);
            TolvaIcons::paint(p, QRectF(left, mid - 7, 14, 14), kCalendar, 14, faint);
        }
    };
    dateCell(true);
    dateCell(false);

    // Importance.
    if (const TableModel::Box* b = m_view->box(TableColumn::importance)) {
        const QRectF star(b->x + (b->width - 32) / 2.0, mid - 16, 32, 32);
        if (r.task.isImportant) {
            TolvaIcons::paint(p, star, kStarFilled, 18, t.warn);
        } else if (r.canEdit && (hover || !m.wide)) {
            QColor c = t.inkFaint;
            // Without the pointer an unset star is toned down; that happens in the narrow table,
            // where editors see it on all task rows.
            if (!hover) c.setAlphaF(0.55);
            TolvaIcons::paint(p, star, kStar, 18, c);
        }
    }

    // Assignee.
    if (const TableModel::Box* b = m_view->box(TableColumn::assignee)) {
        if (r.assignee) {
            paintAvatar(p, QRectF(b->x + 8, mid - 11, 22, 22), *r.assignee, std::nullopt, t);
            drawText(p, QRectF(b->x + 36, top, b->width - 44, h), r.assignee->displayName, textStyle(12, 500, t.inkMuted),
                     kOneLine);
        } else if (hover && r.canAssign) {
            // The hint needs the pointer, but the cell is clickable for anyone who may assign,
            // with or without it.
            TolvaIcons::paint(p, QRectF(b->x + 8, mid - 8, 16, 16), kAssign, 15, t.inkFaint);
            drawText(p, QRectF(b->x + 30, top, b->width - 38, h), u"Asignar"_s, textStyle(12, 500, t.inkFaint), kOneLine);
        }
    }

    // Labels: the first three pills, clipped to the cell.
    if (const TableModel::Box* b = m_view->box(TableColumn::labels)) {
        p.save();
        // Ends 4 px before the cell does, the same limit rowRegions() uses for the pills. The
        // surrounding save and restore keep the clip from affecting the trash icon.
        p.setClipRect(QRect(b->x, top, b->width - 4, h));
        double x = b->x + 8;
        for (const QString& label : r.shownLabels) {
            const QSizeF size = labelPillSize(label, brightness());
            paintLabelPill(p, QRectF(QPointF(x, mid - size.height() / 2), size), label, brightness());
            x += size.width() + 4;
        }
        p.restore();
    }

    // Trash.
    if (const TableModel::Box* b = m_view->box(TableColumn::trash); b && hover && r.canEdit)
        TolvaIcons::paint(p, QRectF(b->x + (b->width - 28) / 2.0, mid - 14, 28, 28), kTrash, 16, t.inkFaint);
}

void TableBody::setHover(int row) {
    if (row == m_hover) return;
    // Taken before m_hover changes, so that the row losing the highlight is repainted as well as
    // the one gaining it. For -1 the rectangle is null and nothing is updated.
    const QRect old = rowRect(m_hover);
    m_hover = row;
    if (!old.isEmpty()) update(old);
    if (const QRect now = rowRect(m_hover); !now.isEmpty()) update(now);
    bool pointer = false;
    // Group and done rows can be under the pointer's height too, but they get no hand cursor from
    // here.
    if (m_hover >= 0) pointer = m_view->model().rows[m_hover].kind == TableRow::Kind::task;
    setCursor(pointer ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TableBody::mouseMoveEvent(QMouseEvent* e) { setHover(rowAt(int(e->position().y()))); }

void TableBody::leaveEvent(QEvent*) { setHover(-1); }

// Remembers which part was pressed; the action itself waits for the release. The right button
// opens its menu at once and leaves no pressed part behind.
void TableBody::mousePressEvent(QMouseEvent* e) {
    m_pressKey.clear();
    m_pressRow = -1;
    if (e->button() == Qt::RightButton) {
        secondaryTap(e->position().toPoint(), e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const int index = rowAt(int(e->position().y()));
    // Needed before the regions are listed: without a preceding move event the hover parts of this
    // row would not be among them.
    setHover(index);
    const QList<TableRegion> regions = rowRegions(index);
    // From the end, so that the foremost part under the pointer is taken; the whole row comes
    // first in the list and matches last.
    for (auto it = regions.crbegin(); it != regions.crend(); ++it)
        if (it->rect.contains(e->position().toPoint())) {
            m_pressKey = it->key;
            m_pressRow = index;
            break;
        }
}

// Acts when the foremost part under the pointer is the one that was pressed, so dragging off it
// cancels the click. Keys contain the task's id: if the rows were rebuilt in between and the
// position holds another task, nothing happens.
void TableBody::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_pressKey.isEmpty()) return;
    const QString key = m_pressKey;
    const int index = m_pressRow;
    // Cleared before acting, because the action may rebuild the rows or open a menu.
    m_pressKey.clear();
    const QList<TableRegion> regions = rowRegions(index);
    for (auto it = regions.crbegin(); it != regions.crend(); ++it)
        if (it->rect.contains(e->position().toPoint())) {
            if (it->key == key) activate(key, index);
            return;
        }
}

// Matches the key against each part of the row and carries out its action. Parts are listed for
// readers as well, so the right to edit or assign is checked here; a click on such a cell without
// that right does nothing and does not open the task.
void TableBody::activate(const QString& key, int index) {
    // A copy, because actions such as unfolding replace the model while `task` and `id` are still
    // in use.
    const TableRow r = m_view->model().rows.value(index);
    if (r.kind != TableRow::Kind::task) return;
    const Task& task = r.task;
    const QString& id = task.id;
    AppController* c = m_view->controller();
    const QRect cell = [&] {
        for (const TableRegion& reg : rowRegions(index))
            if (reg.key == key) return reg.rect;
        return QRect();
    }();
    // bottomLeft() is still inside the cell, so one more line puts the menus directly under it.
    const QPoint below = mapToGlobal(cell.bottomLeft() + QPoint(0, 1));
    if (key == keys::tableRow(id)) {
        m_view->openTask(id);
    } else if (key == keys::tableFold(id)) {
        m_view->toggleExpanded(id);
    } else if (key == keys::tableCheck(id)) {
        if (r.canEdit && c) c->setCompleted(task, !task.isCompleted());
    } else if (key.startsWith(keys::tableHashtag(id, {}))) {
        // A key built with an empty tag is the common beginning of this row's hashtag keys; what
        // follows it is the tag itself. Label keys are taken apart in the same way below.
        m_view->tapLabel(key.mid(keys::tableHashtag(id, {}).size()));
    } else if (key == keys::tablePhase(id)) {
        if (r.canEdit) m_view->showPhaseMenu(task, below);
    } else if (key == keys::tableClearDate(true, id)) {
        if (r.canEdit && c) c->setStartDate(id, std::nullopt);
    } else if (key == keys::tableClearDate(false, id)) {
        if (r.canEdit && c) c->setDue(id, std::nullopt);
    } else if (key == keys::tableDate(true, id) || key == keys::tableDate(false, id)) {
        if (r.canEdit) m_view->pickDate(task, key == keys::tableDate(true, id));
    } else if (key == keys::tableImportant(id)) {
        if (r.canEdit && c) c->toggleImportant(task);
    } else if (key == keys::tableAssignee(id)) {
        if (r.canAssign) m_view->showAssigneeMenu(task, below);
    } else if (key.startsWith(keys::tableLabel(id, {}))) {
        m_view->tapLabel(key.mid(keys::tableLabel(id, {}).size()));
    } else if (key == keys::tableTrash(id)) {
        if (r.canEdit) deleteTaskWithUndo(this, task);
    }
}

// Right click on a task row: over a label pill it opens the label's menu, elsewhere the task's.
// Group and done rows are left out, as groups have a menu of their own.
void TableBody::secondaryTap(const QPoint& pos, const QPoint& globalPos) {
    const int index = rowAt(pos.y());
    const TableRow r = m_view->model().rows.value(index);
    if (index < 0 || r.kind != TableRow::Kind::task) return;
    // A label pill has its own menu: filter, copy and, for an editor, remove.
    const QString labelPrefix = keys::tableLabel(r.task.id, {});
    for (const TableRegion& reg : rowRegions(index)) {
        if (!reg.key.startsWith(labelPrefix) || !reg.rect.contains(pos)) continue;
        const QString label = reg.key.mid(labelPrefix.size());
        QPointer<TaskTableView> view(m_view);
        std::function<void()> onRemove;
        if (r.canEdit) {
            const QString id = r.task.id;
            QStringList rest = r.task.labels;
            // The label is removed by writing back the remaining ones, as they were when the menu
            // opened.
            rest.removeAll(label);
            onRemove = [view, id, rest] {
                if (view && view->controller()) view->controller()->setLabels(id, rest);
            };
        }
        openLabelMenu(this, label, globalPos, [view, label] { if (view) view->tapLabel(label); }, onRemove);
        return;
    }
    QPointer<TaskTableView> view(m_view);
    const QString id = r.task.id;
    showTaskContextMenu(this, r.task, globalPos, [view, id] { if (view) view->openTask(id); });
}

bool TableBody::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QList<TableRegion> regions = rowRegions(rowAt(help->pos().y()));
        // Parts without a tooltip are passed over, so a tip from a part further back can still
        // show.
        for (auto it = regions.crbegin(); it != regions.crend(); ++it)
            if (it->rect.contains(help->pos()) && !it->tooltip.isEmpty()) {
                QToolTip::showText(help->globalPos(), plainToolTip(it->tooltip), this, it->rect);
                return true;
            }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

// ---- the slot -----------------------------------------------------------------------------------

void fillTableViewSlot(TaskListSlots& table) {
    // A body already registered for this mode stays in place, so calling this again changes
    // nothing.
    if (!table.modeBodies.value(u"table"_s))
        table.modeBodies.insert(u"table"_s, [](TaskListPage* page) -> QWidget* { return new TaskTableView(page); });
}

}  // namespace verdanel
