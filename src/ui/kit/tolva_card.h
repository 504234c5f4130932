#pragma once

#include <QMargins>
#include <QWidget>
#include <optional>

class QRegion;

namespace verdanel {

// The pixels of the rounded rectangle (0, 0, size) with `radius`: the region of its path's fill
// polygon.
QRegion roundedRectRegion(const QSize& size, double radius);

// The card surface most panels sit on: `card` fill, 1 px `border`, rounded corners, and the
// `raised` shadow list when raised. The content is laid out inside `padding` and clipped to
// the rounded shape; the border is drawn again above it so the corners stay smooth.
class TolvaCard : public QWidget {
    Q_OBJECT
public:
    explicit TolvaCard(QWidget* content = nullptr, std::optional<QMargins> padding = std::nullopt,
                       double radius = 16, bool raised = false, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setPadding(std::optional<QMargins> padding);
    void setRadius(double radius);
    void setRaised(bool raised);
    bool raised() const { return m_raised; }
    double radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void relayout();
    void updateEffect();

    // What the content's clip was last made for.
    struct MaskKey {
        const QWidget* content = nullptr;
        QSize card;
        QRect place;
        double radius = 0;
        bool operator==(const MaskKey&) const = default;
    };

    QWidget* m_content = nullptr;
    QWidget* m_rim = nullptr;
    std::optional<QMargins> m_padding;
    double m_radius;
    bool m_raised;
    MaskKey m_maskKey;
};

}  // namespace verdanel
