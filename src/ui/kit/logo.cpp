/*
 * Parses an SVG resource once, in the constructor, with a renderer owned as a child, and scales it
 * into a fixed square at each paint, drawing nothing when the parse failed.
 */
#include "ui/kit/logo.h"

#include <QPainter>
#include <QSvgRenderer>

namespace verdanel {

TolvaLogo::TolvaLogo(int size, QWidget* parent)
    : QWidget(parent), m_size(size), m_renderer(new QSvgRenderer(kResource, this)) {
    m_renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Verdanel"));
    setAttribute(Qt::WA_TranslucentBackground);
}

bool TolvaLogo::isLoaded() const { return m_renderer->isValid(); }

void TolvaLogo::paintEvent(QPaintEvent*) {
    if (!m_renderer->isValid()) return;
    QPainter p(this);
    p.setClipRect(rect());
    m_renderer->render(&p, QRectF(rect()));
}

}  // namespace verdanel
