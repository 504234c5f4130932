/*
 * Paints portraits of single trees and works on demand and shows them in a widget. A sprite's key
 * names its look; the first request paints it into a run-wide cache, and later ones get the same
 * object. SpriteView holds just a pointer into that cache, plus the source and target rectangles,
 * so it relies on cached images keeping their address. Display size is left out of the keys, since
 * scaling happens at drawing time.
 */
#include "garden/scene/portraits.h"

#include "garden/island/animal_sprites.h"
#include "garden/island/obra_portrait.h"
#include "garden/island/tree_portrait.h"
#include "garden/scene/scene.h"

#include <QPainter>

#include <cmath>
#include <map>

namespace verdanel::diorama {

namespace {

QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// "winter", "spring", ...
QString seasonName(Season s) { return toString(s).section(u'.', 1); }

// Never emptied: images handed out stay valid for the whole run.
std::map<QString, QImage>& treeCache() {
    // Inserting into a std::map doesn't move its existing nodes, so pointers to earlier images
    // survive later insertions; a vector or a QHash would not promise that.
    static std::map<QString, QImage> cache;
    return cache;
}

std::map<QString, ObraSprite::Entry>& obraCache() {
    static std::map<QString, ObraSprite::Entry> cache;
    return cache;
}

}  // namespace

QImage dioramaImage(const island::DioramaArt& art) {
    return pixelsImage(art.pixels(island::DioramaLight::dia), art.width, art.height);
}

void _SpritePainter::paint(QPainter& painter, const QRectF& area) const {
    if (!image || image->isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area, *image, source ? QRectF(*source) : QRectF(image->rect()));
    painter.restore();
}

bool _SpritePainter::shouldRepaint(const _SpritePainter& old) const {
    // Comparing addresses is enough, because the caches hold one image object per look.
    if (image != old.image) return true;
    return source != old.source;
}

QString TreeSprite::key() const {
    return QStringList{species.key, QString::number(level), flag(dormant), seasonName(season), flag(ground)}.join(u'|');
}

const QImage& TreeSprite::image() const {
    auto& cache = treeCache();
    const QString k = key();
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    return cache.emplace(k, dioramaImage(island::paintTreePortrait(species, level, dormant, ground, season))).first->second;
}

int TreeSprite::cached() { return int(treeCache().size()); }

QString ObraSprite::key() const { return QStringList{kind, QString::number(level), seasonName(season)}.join(u'|'); }

const ObraSprite::Entry& ObraSprite::entry() const {
    auto& cache = obraCache();
    const QString k = key();
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    const island::DioramaArt art = island::paintObraPortrait(kind, level, season);
    const std::vector<uint32_t> pixels = art.pixels(island::DioramaLight::dia);
    // An inverted box: the first painted pixel sets all four sides, and right still at -1
    // afterwards means that nothing was painted.
    int left = art.width, top = art.height, right = -1, bottom = -1;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
            if (pixels[size_t(y) * size_t(art.width) + size_t(x)] >> 24) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // The two-point QRect includes both corners: left 3 and right 9 give a width of 7.
    const QRect painted = right < 0 ? QRect(0, 0, art.width, art.height) : QRect(QPoint(left, top), QPoint(right, bottom));
    return cache.emplace(k, Entry{pixelsImage(pixels, art.width, art.height), painted}).first->second;
}

int ObraSprite::cached() { return int(obraCache().size()); }

double ObraSprite::fit(QSize painted, double width, double height, bool animal) {
    double f = std::min(width / painted.width(), height / painted.height());
    // A 40 x 30 part in a 120 x 100 box could grow 3 times; a work is capped at 2, an animal at 4
    // and so gets 3. Below 1 the fraction is kept, as rounding down would give 0.
    f = std::min(f, (animal ? 4 : 2) * width / 120);
    return f >= 1 ? std::floor(f) : f;
}

double ObraSprite::factor() const {
    return fit(entry().painted.size(), width, height, island::animalSprite(kind) != nullptr);
}

QRectF ObraSprite::spriteRect() const {
    const QRect& r = entry().painted;
    const double f = factor();
    const QSizeF inner(r.width() * f, r.height() * f);
    // With 40 x 30 pixels at factor 2 in a 120 x 100 box, the 80 x 60 picture starts at (20, 20).
    return QRectF(QPointF((width - inner.width()) / 2, (height - inner.height()) / 2), inner);
}

SpriteView::SpriteView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void SpriteView::setTree(const TreeSprite& sprite) {
    show(sprite.painter(), sprite.viewSize(), QRectF(QPointF(), sprite.viewSize()));
}

void SpriteView::setObra(const ObraSprite& sprite) { show(sprite.painter(), sprite.viewSize(), sprite.spriteRect()); }

void SpriteView::show(_SpritePainter painter, QSizeF size, QRectF area) {
    // Must be decided before the members are overwritten, as it compares the new picture and area
    // with the old ones.
    const bool repaint = painter.shouldRepaint(m_painter) || area != m_area;
    m_painter = painter;
    m_area = area;
    if (size != m_size) {
        m_size = size;
        // Rounded up so that a fractional size isn't cut off at the right or bottom edge.
        setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    }
    if (repaint) update();
}

void SpriteView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_painter.paint(p, m_area);
}

}  // namespace verdanel::diorama
