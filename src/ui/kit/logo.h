#pragma once

#include <QWidget>

class QSvgRenderer;

namespace verdanel {

// The application's logo, drawn as a vector picture from the bundled SVG, fitted into a
// `size` x `size` box keeping its proportions. An empty box holds the place when the picture
// cannot be loaded.
class TolvaLogo : public QWidget {
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral(":/verdanel/marca/icono.svg");

    explicit TolvaLogo(int size, QWidget* parent = nullptr);
    bool isLoaded() const;
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_size;
    QSvgRenderer* m_renderer;
};

}  // namespace verdanel
