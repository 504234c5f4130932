/*
 * Shows short messages at the bottom of a window, one at a time, with an optional action button
 * and a close button. SnackbarHost::of finds or creates the window's host; show closes the current
 * Snackbar, builds and places the new one, and starts the timer. The action, the close button, the
 * timeout and a replacement all end in closeCurrent, which reports the reason to the request's
 * callback. A Snackbar only measures, lays out and paints itself, while the host holds the
 * callbacks and follows the window's resizes.
 */
#include "ui/kit/snackbar_host.h"
#include "ui/kit/keyboard_focus.h"

#include <QEnterEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/canto_border.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

// kEdge is the strip kept free below the face for the raised edge, so heights add it and layout
// inside the face subtracts it.
constexpr int kPadH = 16, kPadV = 14, kGap = 8, kEdge = 3;

TextStyle snackText(const QColor& color, int weight = 600) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, 14, weight);
    s.color = color;
    s.lineHeight = 1.3;
    return s;
}

}  // namespace

SnackbarButton::SnackbarButton(const QString& label, std::optional<IconGlyph> glyph, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_glyph(glyph) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
}

QSize SnackbarButton::sizeHint() const {
    // A glyph button is a fixed square; its label is not drawn and serves as the accessible name.
    if (m_glyph) return {32, 32};
    const QSizeF t = measureText(m_label, snackText(Qt::white, 700), -1, {Qt::AlignLeft, 1, false});
    return {int(std::ceil(t.width())) + 24, 36};
}

void SnackbarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    if (m_hovered || isDown()) {
        QColor over = t.onInverse;
        over.setAlphaF(isDown() ? 0.16 : 0.1);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(shape, over);
    }
    if (KeyboardFocus::shows(this)) RoundedRectBorder{8, {2, t.focus}}.paint(p, rect());
    if (m_glyph) {
        QColor c = t.onInverse;
        c.setAlphaF(0.7);
        TolvaIcons::paint(p, rect(), *m_glyph, 18, c);
    } else {
        drawText(p, rect(), m_label, snackText(t.onInverse, 700), {Qt::AlignCenter, 1, false});
    }
}

void SnackbarButton::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void SnackbarButton::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

Snackbar::Snackbar(const SnackbarRequest& request, QWidget* parent) : QWidget(parent), m_text(request.text), m_key(request.key) {
    setObjectName(keys::snackbar());
    setAccessibleName(request.text);
    // Without a label there is no action button and m_action stays null, so the layout code tests
    // it; m_close is always there.
    if (!request.actionLabel.isEmpty()) {
        m_action = new SnackbarButton(request.actionLabel, std::nullopt, this);
        m_action->setObjectName(keys::snackbarAction());
    }
    m_close = new SnackbarButton(QStringLiteral("Cerrar"), glyph::kClose, this);
    m_close->setObjectName(keys::snackbarClose());
    m_close->setToolTip(QStringLiteral("Cerrar"));
}

// The place of the text, left of the buttons, with height 0 for the caller to fill in. At width
// 440 without an action: 440 - 16 + 8 - 32 = 400 is where the buttons begin, and 400 - 8 - 16 =
// 376 is left for the text. It must reserve the same button widths and gaps as resizeEvent uses.
QRectF Snackbar::textRect(const QSize& size) const {
    double right = size.width() - kPadH + 8;  // the buttons carry their own inner padding
    right -= m_close->sizeHint().width();
    if (m_action) right -= m_action->sizeHint().width() + 4;
    return QRectF(kPadH, kPadV, std::max(40.0, right - kGap - kPadH), 0);
}

int Snackbar::heightForWidth(int w) const {
    const QRectF tr = textRect(QSize(w, 0));
    const QSizeF t = measureText(m_text, snackText(Qt::white), tr.width(), {Qt::AlignLeft, 0, true});
    // The face is at least 48 high: text 18 high needs 18 + 28 = 46, so the result is 48 + 3 = 51,
    // while text 40 high gives 68 + 3 = 71.
    return int(std::ceil(std::max(t.height() + 2 * kPadV, 48.0))) + kEdge;
}

QSize Snackbar::sizeHint() const { return {SnackbarHost::kWidth, heightForWidth(SnackbarHost::kWidth)}; }

void Snackbar::resizeEvent(QResizeEvent*) {
    // The buttons are centred on the face without its edge: at height 51 the face is 48, and the
    // 32-high close button sits at y = 8. They are placed from the right, close button first.
    const int faceH = height() - kEdge;
    int x = width() - kPadH + 8;
    const QSize cs = m_close->sizeHint();
    x -= cs.width();
    m_close->setGeometry(x, (faceH - cs.height()) / 2, cs.width(), cs.height());
    if (m_action) {
        const QSize as = m_action->sizeHint();
        x -= as.width() + 4;
        m_action->setGeometry(x, (faceH - as.height()) / 2, as.width(), as.height());
    }
}

void Snackbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const QRectF face(0, 0, width(), height() - kEdge);
    CantoBorder canto{10, {}, t.inverseEdge, kEdge};
    // The border goes first, so the face's fill covers whatever part of it falls inside the face.
    canto.paint(p, face);
    QPainterPath shape;
    shape.addRoundedRect(face, 10, 10);
    p.fillPath(shape, t.inverseBg);
    QRectF tr = textRect(size());
    tr.setHeight(face.height() - 2 * kPadV);
    drawText(p, tr, m_text, snackText(t.onInverse), {Qt::AlignLeft | Qt::AlignVCenter, 0, true});
}

SnackbarHost* SnackbarHost::of(const QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    // The host is a direct child of its window, which is how later calls find it again and why it
    // is destroyed with the window.
    for (QObject* child : window->children())
        if (auto* host = qobject_cast<SnackbarHost*>(child)) return host;
    return new SnackbarHost(window);
}

SnackbarHost::SnackbarHost(QWidget* window) : QObject(window), m_window(window), m_timer(makeQtOneShotTimer()) {
    window->installEventFilter(this);
}

void SnackbarHost::setTimers(const OneShotTimerFactory& timers) {
    // Cancelling drops a running timeout, and none is started on the new timer, so set the timers
    // before showing a snackbar. An empty factory brings back the Qt timer.
    m_timer->cancel();
    m_timer = timers ? timers() : makeQtOneShotTimer();
}

void SnackbarHost::show(SnackbarRequest request) {
    // The old snackbar's onClosed runs here, before the new one exists.
    closeCurrent(SnackbarCloseReason::replaced);
    if (!m_window) return;
    auto* bar = new Snackbar(request, m_window);
    m_current = bar;
    m_onClosed = std::move(request.onClosed);
    m_onAction = std::move(request.onAction);
    if (bar->actionButton())
        connect(bar->actionButton(), &QAbstractButton::clicked, this, [this, bar] {
            // A closed bar lives on until its deferred deletion, so a late signal from it must not
            // close its successor.
            if (m_current != bar) return;
            // The action is copied out because closeCurrent empties m_onAction.
            std::function<void()> action = m_onAction;
            closeCurrent(SnackbarCloseReason::action);
            if (action) action();  // after closing, so an action may show the next snackbar
        });
    connect(bar->closeButton(), &QAbstractButton::clicked, this, [this, bar] {
        if (m_current == bar) closeCurrent(SnackbarCloseReason::dismissed);
    });
    place();
    bar->show();
    // Above the page, under any open dialog.
    bar->raise();
    for (QObject* child : m_window->children())
        if (auto* overlay = qobject_cast<OverlayHost*>(child); overlay && overlay->isVisible()) overlay->raise();
    m_timer->start(std::max(0, request.durationMs), [this, bar] {
        if (m_current == bar) closeCurrent(SnackbarCloseReason::timeout);
    });
}

// The members are cleared before the callback runs, so each snackbar reports once and the callback
// finds no current snackbar. Without a current one this does nothing.
void SnackbarHost::closeCurrent(SnackbarCloseReason reason) {
    if (!m_current) return;
    m_timer->cancel();
    Snackbar* bar = m_current;
    m_current = nullptr;
    bar->hide();
    // Deletion is deferred because this may run inside the clicked signal of one of the bar's own
    // buttons.
    bar->deleteLater();
    auto onClosed = std::move(m_onClosed);
    m_onClosed = {};
    m_onAction = {};
    if (onClosed) onClosed(reason);
}

void SnackbarHost::place() {
    if (!m_current || !m_window) return;
    const int w = kWidth;  // whatever the window width
    const int h = m_current->heightForWidth(w);
    // In a window of 1000 by 700, a bar 51 high lands at x = 280 and y = 700 - 51 - 16 = 633.
    m_current->setGeometry((m_window->width() - w) / 2, m_window->height() - h - 16, w, h);
}

bool SnackbarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) place();
    // The event is only observed; the window still handles its own resize.
    return false;
}

}  // namespace verdanel
