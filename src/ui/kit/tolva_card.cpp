#include "ui/kit/tolva_card.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "ui/kit/canto_border.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/shadows.h"

namespace verdanel {

namespace {

// Draws the card's border above the content, so content clipped with a hard mask still
// shows a smooth rim.
class CardRim : public QWidget {
public:
    CardRim(TolvaCard* card) : QWidget(card), m_card(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        RoundedRectBorder{m_card->radius(), {1, TolvaTokens::of(this).border}}.paint(p, rect());
    }

private:
    TolvaCard* m_card;
};

// The part of the closed polygon `poly` on one side of the row `y` (above it when `above`), the
// cut closed along that row; nullopt when an edge that crosses the row is not vertical (its
// crossing would not fall on a whole pixel).
std::optional<QPolygon> cutAtRow(const QPolygon& poly, int y, bool above) {
    const auto inside = [&](const QPoint& p) { return above ? p.y() <= y : p.y() >= y; };
    QPolygon out;
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPoint& p = poly[i];
        const QPoint& q = poly[(i + 1) % n];
        if (inside(p)) out << p;
        if (inside(p) != inside(q) && p.y() != y && q.y() != y) {
            if (p.x() != q.x()) return std::nullopt;
            out << QPoint(p.x(), y);
        }
    }
    return out;
}

}  // namespace

QRegion roundedRectRegion(const QSize& size, double radius) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    const QPolygon poly = shape.toFillPolygon().toPolygon();
    // Scan-converting the polygon costs a step per row. Between the corners its only edges are
    // the two straight sides, whose rows span the whole width: only the corners' bands are
    // converted, each from the polygon cut below (or above) it, so the rows keep the edges they
    // had and a tall card costs what a short one does.
    const int band = int(std::ceil(radius)) + 2;
    const int top = band, bottom = size.height() - band;
    if (bottom - top < 2) return QRegion(poly);
    const std::optional<QPolygon> upper = cutAtRow(poly, top, true);
    const std::optional<QPolygon> lower = cutAtRow(poly, bottom, false);
    if (!upper || !lower) return QRegion(poly);
    return QRegion(*upper) | QRegion(0, top, size.width(), bottom - top) | QRegion(*lower);
}

TolvaCard::TolvaCard(QWidget* content, std::optional<QMargins> padding, double radius, bool raised, QWidget* parent)
    : QWidget(parent), m_padding(padding), m_radius(radius), m_raised(raised) {
    markRoundedSurface(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    m_rim = new CardRim(this);
    relayout();
    setContent(content);
    updateEffect();
}

void TolvaCard::setContent(QWidget* content) {
    if (m_content == content) return;
    if (m_content) {
        m_content->removeEventFilter(this);
        layout()->removeWidget(m_content);
    }
    m_content = content;
    m_maskKey = {};
    if (m_content) {
        layout()->addWidget(m_content);
        m_content->installEventFilter(this);
    }
    m_rim->raise();
    relayout();
}

void TolvaCard::setPadding(std::optional<QMargins> padding) {
    m_padding = padding;
    relayout();
}

void TolvaCard::setRadius(double radius) {
    m_radius = radius;
    updateEffect();
    relayout();
    update();
}

void TolvaCard::setRaised(bool raised) {
    m_raised = raised;
    updateEffect();
}

void TolvaCard::updateEffect() {
    if (m_raised) setGraphicsEffect(new ShadowListEffect(TolvaTokens::of(this).raised, m_radius));
    else setGraphicsEffect(nullptr);
}

void TolvaCard::relayout() {
    layout()->setContentsMargins(m_padding.value_or(QMargins()));
    m_rim->setGeometry(rect());
    m_rim->raise();
    if (!m_content) return;
    // One change of place comes here up to three times (the content's move and resize, the
    // card's resize), and the clip depends only on the card's size, the content's place and the
    // radius: it is made again only when one of them changed.
    const MaskKey key{m_content, size(), m_content->geometry(), m_radius};
    if (key == m_maskKey) return;
    m_maskKey = key;
    // Clip the content to the card's rounded shape (within the content's own coordinates).
    const QRect cr = m_content->geometry();
    const QRegion region = roundedRectRegion(size(), m_radius).translated(-cr.topLeft()) &
                           QRegion(QRect(QPoint(0, 0), cr.size()));
    if (region == QRegion(QRect(QPoint(0, 0), cr.size())) || cr.isEmpty()) m_content->clearMask();
    else m_content->setMask(region);
}

void TolvaCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(shape, TolvaTokens::of(this).card);
}

void TolvaCard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void TolvaCard::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange && m_raised) updateEffect();  // the theme changed
    QWidget::changeEvent(e);
}

bool TolvaCard::eventFilter(QObject* o, QEvent* e) {
    if (o == m_content && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) relayout();
    return QWidget::eventFilter(o, e);
}

}  // namespace verdanel
