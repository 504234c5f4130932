#include "ui/kit/tolva_card.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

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

}  // namespace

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
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    const QRect cr = m_content->geometry();
    const QRegion region = QRegion(shape.toFillPolygon().toPolygon()).translated(-cr.topLeft()) &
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
