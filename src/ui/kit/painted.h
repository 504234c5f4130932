#pragma once

#include <QPainter>
#include <QWidget>
#include <functional>

namespace verdanel {

// A fixed-size widget that paints with a function, antialiased: small marks drawn straight from
// the kit's helpers (a ring, a dot, a tile) without a class of their own.
class Painted : public QWidget {
public:
    Painted(QSize size, std::function<void(QPainter&, const QRect&)> paint, QWidget* parent = nullptr)
        : QWidget(parent), m_paint(std::move(paint)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

}  // namespace verdanel
