/*
 * Draws square pixel-art badges for achievements, in colour when unlocked, grey and faded when
 * locked. A picture is a grid of letters from one table, and a palette made for that picture from
 * the theme's tokens says which colour a letter stands for. paintAchievementBadge joins the two at
 * a whole-number scale inside a tile. AchievementBadge is a fixed-size widget around that
 * function; it holds the definition and the unlocked state and asks for the tokens anew on each
 * paint.
 */
#include "ui/progress/achievement_badge.h"

#include "ui/kit/glyphs.h"
#include "ui/kit/resource_icon.h"

#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace verdanel {

namespace {

using A = AchievementArt;

PixelBitmap bitmap(std::initializer_list<const char*> rows) {
    PixelBitmap b;
    for (const char* r : rows) b.rows.append(QString::fromLatin1(r));
    return b;
}

// Built on first use and kept, so references into it stay valid. achievementBitmap indexes the
// table with the enum's integer value, so the entries must stay in the enum's order. A letter
// drawn here gets its colour from the same picture's case in achievementColors; '.' has no entry
// in any palette.
const std::array<PixelBitmap, 14>& bitmaps() {
    static const std::array<PixelBitmap, 14> table{
        // brote
        bitmap({"............", "..ggg..ggg..", ".ghhgg.ghhg.", ".gghhggghgg.", "...gggggg...", ".....gg.....",
                ".....gg.....", ".....gg.....", "...oooooo...", "..oddddddo..", ".oddddddddo.", "............"}),
        // llama
        bitmap({".....o......", "....oao.....", "....oaao....", "...oaabao...", "..oaabbao...", "..oabbbbao..",
                ".oabbwwbbao.", ".oabwwwwbao.", ".oabbwwbbao.", "..oaabbaao..", "...oooooo...", "............"}),
        // escudo
        bitmap({"............", ".oooooooooo.", ".obbbbbbbbo.", ".obaaaaaaao.", ".obaaaaawao.", ".obwaaawaao.",
                ".obwwawwaao.", "..obwwwaao..", "..obawaaao..", "...obaaao...", "....obao....", ".....oo....."}),
        // semilla
        bitmap({"............", "............", "......gg....", ".....ghg....", ".....gg.....", ".....g......",
                "....oooo....", "...oaaabo...", "..oaaaabbo..", "..oaaaaabo..", "...oaaaao...", "....oooo...."}),
        // cesta
        bitmap({"............", "....oooo....", "...o....o...", "..orr.grro..", ".orrwrrrrro.", "oooooooooooo",
                "oaabaabaabao", ".oaabaabaao.", ".obbbbbbbbo.", ".oaabaabaao.", "..oaabaabo..", "...oooooo..."}),
        // estaciones
        bitmap({"....oooo....", "..ooggyyoo..", ".oggggyyyyo.", ".ohgggyyyyo.", "ohggggyyyyyo", "ogggggyyyyyo",
                "orrrrrssssso", "orrrrrssssso", ".orrrrsssso.", ".orrrrsssso.", "..oorrssoo..", "....oooo...."}),
        // maceta
        bitmap({"...gg..gg...", "..ghg..ghg..", "...gg.gg....", ".....gg.....", "...gg.g.....", "..ghg.g.....",
                "...ggg......", ".oooooooooo.", ".oaaaaaabao.", "..oaaaaabo..", "..oaaaaabo..", "...oooooo..."}),
        // lista
        bitmap({".oooooooooo.", ".owwwwwwwwo.", ".oggwkkkkwo.", ".oggwwwwwwo.", ".owwwwwwwwo.", ".oggwkkkkwo.",
                ".oggwwwwwwo.", ".owwwwwwwwo.", ".oggwkkkwwo.", ".oggwwwwwwo.", ".owwwwwwwwo.", ".oooooooooo."}),
        // sello
        bitmap({"....oooo....", "..oossssoo..", ".osssssssso.", ".ossssssswo.", "ossssssswwso", "oswsssswwsso",
                "osswsswwssso", "ossswwwsssso", ".ossswsssso.", ".osssssssso.", "..oossssoo..", "....oooo...."}),
        // botella
        bitmap({".....oo.....", ".....kk.....", ".....oo.....", "....oaao....", "...oabbao...", "...oawwao...",
                "...oawwao...", "...oawwao...", "...oabbao...", "...oaaaao...", "...oaaaao...", "....oooo...."}),
        // martillo
        bitmap({"............", "..oooooooo..", "..owmmmmmo..", "..ommmmmmo..", "..oooddooo..", ".....dd.....",
                ".....dd.....", ".....dd.....", ".....dd.....", ".....dd.....", ".....dd.....", ".....oo....."}),
        // casa
        bitmap({".....oo.....", "....orro....", "...orrrro...", "..orrrrrro..", ".orrrrrrrro.", "oooooooooooo",
                ".owwwwwwwwo.", ".owbbwwkkwo.", ".owbbwwkkwo.", ".owwwwwkkwo.", ".owwwwwkkwo.", ".oooooooooo."}),
        // velero
        bitmap({".....o......", ".....ow.....", ".....oww....", ".....owww...", "....wowwww..", "...wwowwwww.",
                ".....o......", "oooooooooooo", ".obbbbbbbbo.", "..obbbbbbo..", "ssssssssssss", "stststststst"}),
        // isla
        bitmap({"......o.....", "......off...", "......off...", "......o.....", "....gggg....", "...gggggg...",
                "..yyyyyyyy..", ".yyyyyyyyyy.", "ssssssssssss", "stststststst", "ssssssssssss", "............"}),
    };
    return table;
}

QColor tone(const QColor& c, double l, std::optional<double> s = std::nullopt) { return resourceTone(c, l, s); }

}  // namespace

// A value outside the table is clamped to the first or last picture instead of reading past the
// end.
const PixelBitmap& achievementBitmap(AchievementArt art) {
    return bitmaps()[std::clamp(int(art), 0, int(bitmaps().size()) - 1)];
}

// A letter has meaning only within one picture: 'b' is t.warn for llama but t.info for casa. New
// letters in a drawing therefore need an entry in its case here as well. The colours are derived
// from t, so other tokens recolour the picture.
PixelPalette achievementColors(AchievementArt art, const TolvaTokens& t) {
    switch (art) {
    case A::brote:
        return {{'g', t.accent}, {'h', tone(t.accent, 0.62)}, {'o', tone(t.warn, 0.25, 0.4)},
                {'d', tone(t.warn, 0.38, 0.45)}};
    case A::llama:
        // From the rim inwards the drawing goes 'o', 'a', 'b', 'w': two danger tones outside, two
        // warn tones inside.
        return {{'o', tone(t.danger, 0.3)}, {'a', t.danger}, {'b', t.warn}, {'w', tone(t.warn, 0.82)}};
    case A::escudo:
        return {{'o', tone(t.info, 0.24)}, {'a', t.info}, {'b', tone(t.info, 0.66)}, {'w', tone(t.info, 0.97, 0.3)}};
    case A::semilla:
        return {{'o', tone(t.warn, 0.25, 0.45)}, {'a', tone(t.warn, 0.45)}, {'b', tone(t.warn, 0.68)},
                {'g', t.accent}, {'h', tone(t.accent, 0.62)}};
    case A::cesta:
        return {{'o', tone(t.warn, 0.22, 0.45)}, {'a', tone(t.warn, 0.45)}, {'b', tone(t.warn, 0.66)},
                {'r', t.danger}, {'w', tone(t.danger, 0.8)}, {'g', t.accent}};
    case A::estaciones:
        // Each quarter of the disc has its own token: accent top left, warn top right, danger
        // bottom left, info bottom right. 'h' is only a highlight within the accent quarter.
        return {{'o', t.ink}, {'g', t.accent}, {'h', tone(t.accent, 0.66)}, {'y', t.warn}, {'r', t.danger}, {'s', t.info}};
    case A::maceta:
        return {{'g', t.accent}, {'h', tone(t.accent, 0.62)}, {'o', tone(t.danger, 0.28)}, {'a', tone(t.danger, 0.5)},
                {'b', tone(t.danger, 0.7)}};
    case A::lista:
        return {{'o', tone(t.warn, 0.3, 0.3)}, {'w', tone(t.warn, 0.93, 0.5)}, {'g', t.accent},
                {'k', tone(t.warn, 0.7, 0.2)}};
    case A::sello:
        return {{'o', tone(t.info, 0.24)}, {'s', t.info}, {'w', tone(t.info, 0.97, 0.3)}};
    case A::botella:
        return {{'o', tone(t.accent, 0.22)}, {'a', tone(t.accent, 0.62)}, {'b', tone(t.accent, 0.8)},
                {'w', tone(t.warn, 0.9)}, {'k', tone(t.warn, 0.35, 0.45)}};
    case A::martillo:
        // 'o', 'm' and 'w' share one base colour and the same 0.1, and differ only in the second
        // argument: 0.2, 0.6 and 0.9.
        return {{'o', tone(t.info, 0.2, 0.1)}, {'m', tone(t.info, 0.6, 0.1)}, {'w', tone(t.info, 0.9, 0.1)},
                {'d', tone(t.warn, 0.38, 0.45)}};
    case A::casa:
        return {{'o', tone(t.danger, 0.22, 0.3)}, {'r', t.danger}, {'w', tone(t.warn, 0.88)}, {'b', t.info},
                {'k', tone(t.warn, 0.35, 0.45)}};
    case A::velero:
        return {{'o', t.ink}, {'w', tone(t.warn, 0.96, 0.2)}, {'b', t.danger}, {'s', t.info}, {'t', tone(t.info, 0.75)}};
    case A::isla:
        return {{'o', t.ink}, {'f', t.danger}, {'g', t.accent}, {'y', tone(t.warn, 0.75)}, {'s', t.info},
                {'t', tone(t.info, 0.75)}};
    }
    // Reached by a value with no case above. It gets no colours, although achievementBitmap still
    // returns a clamped picture for it.
    return {};
}

// Only 3 and 2 are tested; any other number, 0 or 4 as well as 1, gets the last colour.
QColor tierColor(int tier, const TolvaTokens& t) {
    if (tier == 3) return t.warn;
    if (tier == 2) return tone(t.info, 0.62, 0.12);
    return tone(t.danger, 0.5, 0.45);
}

// Whole pixels per cell, so the cells stay equal in size. The 12 taken off leaves room around a
// picture 12 cells wide: 48 gives 3, a picture of 36 pixels, and 30 gives 1. The clamp lifts sizes
// below 24 to 1 and holds everything from 108 up at 8.
int achievementBadgeScale(double size) { return std::clamp(int(std::floor((size - 12) / 12)), 1, 8); }

void paintAchievementBadge(QPainter& p, QPointF topLeft, double size, const AchievementDef& def, bool unlocked,
                           const TolvaTokens& tokens) {
    const int side = int(std::lround(size));
    // The inner box below is side - 2 wide and side - 3 high, so at 3 or less there is no room
    // left for a picture.
    if (side <= 3) return;
    const QRect box(topLeft.toPoint(), QSize(side, side));
    const QColor tier = tierColor(def.tier, tokens);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (unlocked) {
        // The tier's alpha goes into the blend weight, so the colour itself is passed opaque: full
        // alpha gives 0.12, half alpha 0.06.
        paintPixelTile(p, box, lerpColor(tokens.card, QColor(tier.red(), tier.green(), tier.blue()), 0.12 * tier.alphaF()),
                       tier);
    } else {
        paintPixelTile(p, box, tokens.panel, tokens.borderStrong);
    }

    // The picture, centred in the tile's inner box as the tile centres its child.
    const PixelBitmap& art = achievementBitmap(def.art);
    const int scale = achievementBadgeScale(size);
    PixelPalette colours = achievementColors(def.art, tokens);
    if (!unlocked)
        for (QColor& c : colours) c = luminanceGrey(c);  // by luminance, alpha kept
    const QSize picture(art.width() * scale, art.height() * scale);
    const QRect inner = box.adjusted(1, 1, -1, -2);
    // For side 48 at (0, 0) and a 36 pixel picture, inner is 46 by 45, so x = 1 + 10 / 2 = 6 and y
    // = 1 + 9 / 2 = 5; the integer division drops the half pixel.
    const QPoint at(inner.x() + (inner.width() - picture.width()) / 2,
                    inner.y() + (inner.height() - picture.height()) / 2);
    // The scale does not go below 1, so on a small tile the picture can be larger than inner and
    // its offsets negative; the clip then cuts off what sticks out. Intersecting keeps a clip the
    // caller has set.
    p.setClipRect(inner, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    if (unlocked) {
        // The runs are placed from the picture's own corner, so the origin moves there until the
        // restore below.
        p.translate(at);
        for (const PixelRect& r : pixelRuns(art, colours, scale)) p.fillRect(r.rect, r.color);
    } else {
        // Faded as one picture, so touching runs do not darken where they meet.
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // Sized in device pixels, 36 at a ratio of 1.5 becoming 54, so the picture stays sharp on
        // a scaled screen. With the ratio set on the image, the runs are filled in the same
        // logical units as in the unlocked branch.
        QImage layer((QSizeF(picture) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        // A new QImage has undefined pixels, and the runs need not cover all of them.
        layer.fill(Qt::transparent);
        {
            // The enclosing block ends this painter before the image is drawn below.
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing, false);
            for (const PixelRect& r : pixelRuns(art, colours, scale)) lp.fillRect(r.rect, r.color);
        }
        // Multiplying keeps a fade the caller has already set: 0.5 becomes 0.35.
        p.setOpacity(p.opacity() * 0.7);
        p.drawImage(at, layer);
    }
    p.restore();
}

AchievementBadge::AchievementBadge(AchievementDef def, bool unlocked, double size, QWidget* parent)
    : QWidget(parent), m_def(std::move(def)), m_unlocked(unlocked), m_size(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Rounded the same way as in sizeHint and paintAchievementBadge, so the tile fills the widget
    // exactly. m_size keeps the fraction, which the scale is computed from.
    const int side = int(std::lround(size));
    setFixedSize(side, side);
}

void AchievementBadge::set(const AchievementDef& def, bool unlocked) {
    // Painting reads only art and tier from the definition; code is compared as well, so that
    // m_def follows a switch to another achievement that looks the same.
    if (def.code == m_def.code && def.art == m_def.art && def.tier == m_def.tier && unlocked == m_unlocked) return;
    m_def = def;
    m_unlocked = unlocked;
    update();
}

QSize AchievementBadge::sizeHint() const {
    const int side = int(std::lround(m_size));
    return {side, side};
}

void AchievementBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintAchievementBadge(p, QPointF(0, 0), m_size, m_def, m_unlocked, TolvaTokens::of(this));
}

void AchievementBadge::changeEvent(QEvent* e) {
    // The tokens are looked up while painting, so scheduling a repaint is enough and nothing
    // stored has to be refreshed.
    if (e->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(e);
}

}  // namespace verdanel
