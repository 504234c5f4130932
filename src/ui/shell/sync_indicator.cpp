/*
 * Turns the sync engine's state into a small tappable glyph that is hidden unless sync is offline
 * or failed. refresh() reads the engine through the controller, syncIndicatorView() maps what it
 * read to a view, and painting, tooltip and visibility follow that stored view. A tap asks the
 * engine to sync again.
 */
#include "ui/shell/sync_indicator.h"

#include <QPainter>

#include "data/sync_engine.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"

namespace verdanel {

SyncIndicatorView syncIndicatorView(std::optional<SyncStatus> status, const std::optional<QString>& message,
                                    int pending) {
    SyncIndicatorView v;
    // An empty status equals neither value, so it ends in the default, hidden view, like any
    // status not tested here. Offline with 3 pending changes names the 3; with 0 the text is just
    // "Sin conexión".
    if (status == SyncStatus::offline) {
        v.shown = true;
        v.icon = IconGlyph{0xE1B7};
        v.text = pending > 0 ? QStringLiteral("Sin conexión · %1 cambios se enviarán al volver").arg(pending)
                             : QStringLiteral("Sin conexión");
    } else if (status == SyncStatus::error) {
        v.shown = true;
        v.danger = true;
        v.icon = IconGlyph{0xE4E3};
        const QString said = message && !message->isEmpty() ? *message : QStringLiteral("Error al sincronizar");
        v.text = said + QStringLiteral(" · toca para reintentar");
    }
    return v;
}

SyncIndicator::SyncIndicator(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(keys::syncIndicator());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(24, 24);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Looked up at each tap instead of being kept, because the controller or its engine may be
        // absent by then.
        auto* c = AppScope::read<AppController>(this);
        if (!c || !c->syncEngine() || !m_view.shown) return;
        c->syncEngine()->sync();
    });
    AppScope::of(this, [this] { refresh(); });
    // Sets the first view and visibility right away, without waiting for the callback given to the
    // scope.
    refresh();
}

void SyncIndicator::refresh() {
    auto* c = AppScope::read<AppController>(this);
    SyncEngine* engine = c ? c->syncEngine() : nullptr;
    m_view = engine ? syncIndicatorView(engine->status(), engine->message(), engine->pending())
                    : syncIndicatorView(std::nullopt, std::nullopt, 0);
    setToolTip(m_view.shown ? plainToolTip(m_view.text) : QString());
    setAccessibleName(m_view.text);
    setVisible(m_view.shown);
    update();
}

void SyncIndicator::paintEvent(QPaintEvent*) {
    if (!m_view.shown) return;
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.panelHigh);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    TolvaIcons::paint(p, QRectF(rect()), m_view.icon, 16, m_view.danger ? t.danger : t.warn);
}

}  // namespace verdanel
