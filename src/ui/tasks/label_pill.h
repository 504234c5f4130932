#pragma once

#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_type.h"

class QTimer;

namespace verdanel {

// One label of a task, "#<label>" in the label's own colour. Rows paint it (paintLabelPill);
// the empty state and the task table use the widget. A tap runs `onTap`; a long press (only
// with a callback) or a right click opens the label menu.

// 12 px, regular, line height 1.2, in labelColor(label, brightness).
TextStyle labelPillStyle(const QString& label, Brightness brightness);
// The text and 2 px on every side.
QSizeF labelPillSize(const QString& label, Brightness brightness);
void paintLabelPill(QPainter& p, const QRectF& rect, const QString& label, Brightness brightness);

// The label menu at `globalPos`: filter (with `onTap`), copy, and remove (with `onRemove`).
// Pills give the pointer's position for a right click and their bottom-left corner for a long press.
void openLabelMenu(QWidget* context, const QString& label, const QPoint& globalPos, std::function<void()> onTap,
                   std::function<void()> onRemove);

class LabelPill : public QWidget {
    Q_OBJECT
public:
    LabelPill(const QString& label, std::function<void()> onTap = {}, std::function<void()> onRemove = {},
              QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void longPress();
    QString m_label;
    std::function<void()> m_onTap, m_onRemove;
    QTimer* m_hold;
    bool m_held = false;
};

}  // namespace verdanel
