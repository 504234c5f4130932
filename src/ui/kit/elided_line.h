#pragma once

#include <QString>
#include <QWidget>

#include "ui/kit/tolva_type.h"

namespace verdanel {

// One line of plain text in a style, cut with an ellipsis when it does not fit. Its accessible
// name is the text it shows.
class ElidedLine : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLine(QWidget* parent = nullptr);
    void set(const QString& text, const TextStyle& style);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    TextStyle m_style;
};

}  // namespace verdanel
