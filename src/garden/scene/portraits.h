#pragma once

// Single trees and works outside the island: small pixel-art portraits, painted once per look in
// the day light and kept for the whole run.

#include "core/seasons.h"
#include "garden/island/diorama_art.h"
#include "garden/model/tree_species.h"

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace verdanel::diorama {

// The picture of a portrait art in the ungraded day light.
QImage dioramaImage(const island::DioramaArt& art);

// Draws a cached image, or a part of it, stretched over an area with nearest-neighbour sampling.
struct _SpritePainter {
    const QImage* image = nullptr;
    std::optional<QRect> source;

    void paint(QPainter& painter, const QRectF& area) const;
    // A different image object, or else a different source rectangle.
    bool shouldRepaint(const _SpritePainter& old) const;
};

// A tree of a species at a portrait level (-1 seed .. 5 complete), `size` logical pixels wide.
struct TreeSprite {
    TreeSpecies species;
    int level = 0;
    bool dormant = false;
    double size = 64;
    Season season = Season::spring;
    bool ground = false;

    QString key() const;
    // The cached picture of this look, painted on first use.
    const QImage& image() const;
    // size wide, 72/64 of it high: the 8:9 shape of the portrait.
    QSizeF viewSize() const { return {size, 72 * size / 64}; }
    _SpritePainter painter() const { return {&image(), std::nullopt}; }

    // How many looks have been painted in this run.
    static int cached();
};

// A work or an animal kind at a level, shown whole-pixel enlarged inside a box.
struct ObraSprite {
    QString kind;
    int level = 0;
    double width = 120;
    double height = 100;
    Season season = Season::spring;

    struct Entry {
        QImage image;   // the whole portrait art
        QRect painted;  // the part that holds any pixel; the whole art when none does
    };

    QString key() const;
    const Entry& entry() const;
    // The enlargement of the painted part: a whole number when it is at least 1.
    double factor() const;
    // The enlargement of a painted part of `painted` art pixels in a box, capped at 2 (4 for an
    // animal) times the box's share of the 120-pixel portrait width.
    static double fit(QSize painted, double width, double height, bool animal);
    QSizeF viewSize() const { return {width, height}; }
    // Where the painted part goes, centred in the view.
    QRectF spriteRect() const;
    _SpritePainter painter() const { return {&entry().image, entry().painted}; }

    static int cached();
};

// A view showing one portrait; it repaints only when the portrait's picture changes.
class SpriteView : public QWidget {
public:
    explicit SpriteView(QWidget* parent = nullptr);
    void setTree(const TreeSprite& sprite);
    void setObra(const ObraSprite& sprite);
    QSize sizeHint() const override { return m_size.toSize(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void show(_SpritePainter painter, QSizeF size, QRectF area);

    _SpritePainter m_painter;
    QSizeF m_size;
    QRectF m_area;
};

}  // namespace verdanel::diorama
