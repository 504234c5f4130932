/*
 * Draws a task's label as small coloured text and, in widget form, turns mouse input into a tap or
 * the label menu. Measuring and painting go through the same style, so a box sized here fits the
 * text drawn into it. In the widget, a left press starts a single-shot timer: if it runs out
 * first, the menu opens and m_held tells the release to do nothing; if the release comes first, it
 * stops the timer and taps.
 */
#include "ui/tasks/label_pill.h"

#include "ui/kit/controls.h"
#include "ui/kit/keys.h"
#include "ui/kit/menus.h"
#include "ui/kit/theme.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

namespace verdanel {

namespace {

Brightness currentBrightness() {
    // Light is the fallback while no ThemeManager exists.
    return ThemeManager::instance() ? ThemeManager::instance()->brightness() : Brightness::light;
}

}  // namespace

TextStyle labelPillStyle(const QString& label, Brightness brightness) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, 12, 400);
    s.lineHeight = 1.2;
    s.color = labelColor(label, brightness);
    return s;
}

QSizeF labelPillSize(const QString& label, Brightness brightness) {
    // The "#" and the style must match paintLabelPill, which takes the same 2 px off each side:
    // text of 30 x 14 gives a pill of 34 x 18.
    const QSizeF text = measureText(QStringLiteral("#") + label, labelPillStyle(label, brightness), -1, {Qt::AlignLeft, 1, false});
    return {text.width() + 4, text.height() + 4};
}

void paintLabelPill(QPainter& p, const QRectF& rect, const QString& label, Brightness brightness) {
    drawText(p, rect.adjusted(2, 2, -2, -2), QStringLiteral("#") + label, labelPillStyle(label, brightness),
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

void openLabelMenu(QWidget* context, const QString& label, const QPoint& globalPos, std::function<void()> onTap,
                   std::function<void()> onRemove) {
    showLabelMenu(context, label, globalPos, std::move(onTap), std::move(onRemove));
}

LabelPill::LabelPill(const QString& label, std::function<void()> onTap, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_label(label), m_onTap(std::move(onTap)), m_onRemove(std::move(onRemove)) {
    setObjectName(keys::labelPill(label));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip({});
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(m_hold, &QTimer::timeout, this, [this] { longPress(); });
    if (m_onTap) setCursor(Qt::PointingHandCursor);
}

QSize LabelPill::sizeHint() const {
    const QSizeF s = labelPillSize(m_label, currentBrightness());
    // Rounded up, since cutting 33.2 to 33 would clip the last letter.
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void LabelPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintLabelPill(p, rect(), m_label, currentBrightness());
}

void LabelPill::mousePressEvent(QMouseEvent* e) {
    m_held = false;
    if (e->button() == Qt::RightButton) {
        e->accept();
        openLabelMenu(this, m_label, e->globalPosition().toPoint(), m_onTap, m_onRemove);
        return;
    }
    if (e->button() == Qt::LeftButton) {
        e->accept();
        if (m_onTap || m_onRemove) m_hold->start();
        return;
    }
    QWidget::mousePressEvent(e);
}

void LabelPill::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    e->accept();
    m_hold->stop();
    // A press that already opened the menu must not tap as well, and sliding off the pill before
    // letting go cancels the tap.
    if (m_held || !rect().contains(e->position().toPoint())) return;
    if (m_onTap) {
        // The callback may destroy this pill and m_onTap with it, so a local copy is what runs.
        std::function<void()> onTap = m_onTap;
        onTap();
    }
}

void LabelPill::longPress() {
    m_held = true;
    openLabelMenu(this, m_label, mapToGlobal(rect().bottomLeft()), m_onTap, m_onRemove);
}

void LabelPill::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(e);
}

}  // namespace verdanel
