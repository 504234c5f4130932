/*
 * Builds a settings card from keyed rows and paints its dividers and its danger button.
 * CardSection stacks a header or gap above a TolvaCard that holds a KeyedColumn, and setRows hands
 * that column the caller's rows with dividers placed between them.
 */
#include "ui/kit/card_section.h"

#include <QEnterEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/tolva_type.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/tolva_card.h"

namespace verdanel {

CardRowDivider::CardRowDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void CardRowDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(QRect(54, 0, width() - 54, 1), TolvaTokens::of(this).border);
}

CardSection::CardSection(const QString& title, QMargins headerPadding, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (title.isEmpty()) v->addSpacing(8);
    else v->addWidget(new SectionHeader(title, headerPadding));
    m_rows = new KeyedColumn;
    m_card = new TolvaCard(m_rows, QMargins(0, 4, 0, 4), 16, false);
    v->addWidget(m_card);
}

void CardSection::setRows(const QList<KeyedColumn::Entry>& entries) {
    QList<KeyedColumn::Entry> all;
    for (int i = 0; i < entries.size(); ++i) {
        // The divider takes its key from the row below it: rows a, b, c become a, b-linea, b,
        // c-linea, c. Row keys must therefore not collide with that suffix. An empty or single-row
        // list gets no divider.
        if (i > 0) all.append({entries[i].key + QStringLiteral("-linea"), [] { return new CardRowDivider; }, {}});
        all.append(entries[i]);
    }
    m_rows->setEntries(all);
}

CardDangerRow::CardDangerRow(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CardDangerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.panelHigh);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
    drawText(p, QRectF(rect()), text(), activeTheme().text.bodyLarge.withWeight(600).withColor(t.danger),
             {Qt::AlignCenter, 1, false});
}

// The highlight is read from underMouse() while painting, so entering and leaving must each ask
// for a repaint.
void CardDangerRow::enterEvent(QEnterEvent* e) {
    update();
    QAbstractButton::enterEvent(e);
}

void CardDangerRow::leaveEvent(QEvent* e) {
    update();
    QAbstractButton::leaveEvent(e);
}

}  // namespace verdanel
