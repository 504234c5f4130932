#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace verdanel {

// A tile's title (one line, cut with an ellipsis) over its optional subtitle, painted in their
// own colours whatever palette the dialog or card gives its children. Clicks go to the tile.
class TileText : public QWidget {
    Q_OBJECT
public:
    TileText(QString title, QString subtitle, std::optional<QColor> color, double titleSize = 14,
             QWidget* parent = nullptr);
    void set(const QString& title, const QString& subtitle, std::optional<QColor> color);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_title;
    QString m_subtitle;
    std::optional<QColor> m_color;
    double m_titleSize;
};

}  // namespace verdanel
