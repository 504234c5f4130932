/*
 * Decides whether a dragged task may land beside another, paints the card under the pointer and
 * the line at the landing edge, and hands the drop to the controller. While a drag hovers,
 * taskDropZoneFor settles acceptance through taskZoneAccepts and turns the pointer's height in the
 * box into a side; taskDropLineRect turns that side into a box, which TaskDropLine keeps and
 * paints. On the drop, placeDroppedTask applies the same acceptance rule again to freshly read
 * records, so the hover's answer alone moves nothing.
 */
#include "ui/tasks/task_drag.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "state/app_controller.h"
#include "ui/kit/keys.h"
#include "ui/kit/shadows.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/task_actions.h"

namespace verdanel {

namespace {

constexpr double kLineHeight = 7, kLineInset = 8, kLineOverhang = 1.5, kRingPen = 2, kBar = 2.5;

constexpr IconGlyph kTaskGlyph{0xE185};
constexpr IconGlyph kStepGlyph{0xE047};

// The feedback card: `card` with the raised set's last shadow colour at elevation 8, radius 10,
// a 1.5 px accent outline, 12 / 8 padding, a 16 px icon, 8 px and the title.
class DragFeedbackCard : public QWidget {
public:
    static constexpr double kMaxWidth = 260, kRadius = 10, kPadX = 12, kPadY = 8, kIcon = 16, kGap = 8;
    // Room kept right and below for the shadow (the card's top-left sits at the pointer).
    static constexpr int kShadowRoom = 12;

    // The size is settled once, from the title measured with the font and options that painting
    // uses. A title 100 wide gives 12 + 16 + 8 + 100 + 12 = 148, and the widget adds 12 for the
    // shadow; one 300 wide would need 348 and is held at 260.
    DragFeedbackCard(const QString& title, bool subtask) : m_title(title), m_subtask(subtask) {
        setObjectName(keys::taskDragFeedback());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setProperty("text", title);
        const QSizeF text = measureText(title, titleStyle(QColor()), -1, kOneLine);
        const double w = std::min(kMaxWidth, kPadX + kIcon + kGap + std::ceil(text.width()) + kPadX);
        m_card = QSizeF(w, kPadY + std::max(kIcon, std::ceil(text.height())) + kPadY);
        resize(int(std::ceil(m_card.width())) + kShadowRoom, int(std::ceil(m_card.height())) + kShadowRoom);
    }
    QSizeF cardSize() const { return m_card; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card(QPointF(0, 0), m_card);
        if (!t.raised.isEmpty()) paintShadows(p, card, kRadius, {TolvaShadow{QPointF(0, 4), 10, t.raised.last().color}});
        QPainterPath shape;
        shape.addRoundedRect(card, kRadius, kRadius);
        p.fillPath(shape, t.card);
        p.setPen(QPen(t.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        // Moved in by half the 1.5 pen so the stroke ends at the card's edge; the radius shrinks
        // by as much to keep the corners concentric.
        p.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), kRadius - 0.75, kRadius - 0.75);
        const QRectF icon(kPadX, (card.height() - kIcon) / 2, kIcon, kIcon);
        TolvaIcons::paint(p, icon, m_subtask ? kStepGlyph : kTaskGlyph, kIcon, t.accent);
        const double x = icon.right() + kGap;
        // The 148 wide card leaves 148 - 12 - 36 = 100 here, exactly the rounded-up text width, so
        // the extra 1 is slack against rounding.
        drawText(p, QRectF(x, 0, std::max(0.0, card.width() - kPadX - x) + 1, card.height()), m_title,
                 titleStyle(t.ink), kOneLine);
    }

private:
    static inline const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};
    static TextStyle titleStyle(const QColor& color) {
        TextStyle s;
        s.font = makeFont({kFigtreeFamily}, 14, 600);
        s.color = color;
        return s;
    }

    QString m_title;
    bool m_subtask;
    QSizeF m_card;
};

}  // namespace

bool taskZoneAccepts(const Task& dragged, const Task& zoneTask, bool canReorder) {
    if (dragged.id == zoneTask.id) return false;
    if (zoneTask.parentId && *zoneTask.parentId == dragged.id) return false;
    if (!canReorder) return false;
    // Two empty parents compare equal, which makes any two top-level tasks siblings; a step never
    // matches a top-level task.
    return dragged.parentId == zoneTask.parentId;
}

std::optional<DropSide> taskDropZoneFor(const Task& dragged, const Task& zoneTask, bool canReorder,
                                        const QRectF& box, QPointF pos) {
    if (dragged.id == zoneTask.id) return std::nullopt;
    if (zoneTask.parentId && *zoneTask.parentId == dragged.id) return std::nullopt;
    if (box.isEmpty()) return std::nullopt;
    if (!taskZoneAccepts(dragged, zoneTask, canReorder)) return std::nullopt;
    return dropSideAt(pos.y() - box.top(), box.height());
}

// For a child from 100 to 140, the line spans 98.5 to 105.5 before it and 134.5 to 141.5 after it.
QRectF taskDropLineRect(const QRectF& child, DropSide side) {
    const double top = side == DropSide::before ? child.top() - kLineOverhang
                                                : child.bottom() + kLineOverhang - kLineHeight;
    return {child.left() + kLineInset, top, std::max(0.0, child.width() - 2 * kLineInset), kLineHeight};
}

void paintTaskDropLine(QPainter& p, const QRectF& line, const TolvaTokens& tokens) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = line.center().y();
    const QRectF bar(line.left() + kLineHeight, mid - kBar / 2, std::max(0.0, line.width() - kLineHeight), kBar);
    if (bar.width() > 0) p.fillRect(bar, tokens.accent);
    const QRectF ring(line.left(), line.top(), kLineHeight, kLineHeight);
    p.setPen(QPen(tokens.accent, kRingPen));
    p.setBrush(tokens.card);
    p.drawEllipse(ring.adjusted(kRingPen / 2, kRingPen / 2, -kRingPen / 2, -kRingPen / 2));
    p.restore();
}

QWidget* taskDragFeedback(const QString& title, bool subtask) { return new DragFeedbackCard(title, subtask); }

bool placeDroppedTask(AppController* controller, const Task& dragged, const Task& target, bool after) {
    if (!controller) return false;
    // The records the drag carried may be stale: what counts is the store now. (Read for the drop
    // itself: a failure is told once and nothing moves.)
    std::optional<Task> moved, at;
    if (!controller->guardReads([&] {
            moved = controller->task(dragged.id);
            at = controller->task(target.id);
        }))
        return false;
    if (!moved || !at) return false;
    if (editableTasks(controller, {*moved, *at}).size() != 2) return false;
    // The reorder flag is true because the edit right was just checked on both records; what
    // remains to test is that they are distinct and still siblings.
    if (!taskZoneAccepts(*moved, *at, true)) return false;
    return controller->placeTask(*moved, *at, after);
}

TaskDropLine::TaskDropLine(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::taskDropLine());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TaskDropLine::place(const QRectF& line) {
    m_line = line;
    // Rounds outward to whole pixels, so a line starting at 98.5 gets a widget starting at 98 and
    // is not clipped.
    setGeometry(line.toAlignedRect());
    raise();
    show();
    update();
}

void TaskDropLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Back to the widget's own coordinates with the fraction kept: 98.5 - 98 paints at 0.5.
    paintTaskDropLine(p, m_line.translated(-geometry().topLeft()), TolvaTokens::of(this));
}

}  // namespace verdanel
