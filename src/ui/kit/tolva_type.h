#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QFontMetricsF;
class QPainter;

namespace verdanel {

// Family names of the bundled text fonts.
inline const QString kFigtreeFamily = QStringLiteral("Figtree");
inline const QString kPixelFamily = QStringLiteral("Pixelify Sans");

// A text style: font (family, pixel size, weight, letter spacing), colour (invalid: the
// caller's), line height as a multiple of the size (none: the font's own), tabular figures.
struct TextStyle {
    QFont font;
    QColor color;
    std::optional<double> lineHeight;
    bool tabularFigures = false;

    double size() const { return font.pixelSize(); }
    double letterSpacing() const { return font.letterSpacing(); }
    int weight() const { return font.weight(); }
    TextStyle withColor(const QColor& c) const;
    TextStyle withSize(double px) const;
    TextStyle withWeight(int weight) const;
};

// The kit's text-style factories. Sizes are logical pixels.
struct TolvaType {
    // -0.6 from 28 up, -0.4 from 24, -0.3 from 20, -0.1 from 16, else 0.
    static double titleSpacing(double size);

    static TextStyle titleStyle(const QColor& color, double size, std::optional<int> weight = {});
    static TextStyle label(const QColor& color, bool strong = false);
    // Family inherited from `base` (the theme's text font when not given).
    static TextStyle figure(const QColor& color, double size, bool strong = false,
                            std::optional<QFont> base = {});
    static TextStyle pixel(const QColor& color, double size, bool strong = false);
    static TextStyle emoji(double size);
};

QFont makeFont(const QStringList& families, double pixelSize, int weight);

// Text drawn on QTextLayout with the style's line height and letter spacing, elided on its
// last allowed line. Tabular figures give every digit the width of the widest digit. The style's
// colour is drawn through followTheme: a style kept from an earlier theme writes in the present
// one's ink.
struct TextOptions {
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    int maxLines = 0;  // 0: as many as fit the text
    bool wrap = true;
};

// How much of `text` `lines` lines of `width` pixels can ever show: its whole length, or a shorter
// start past which nothing can fit. No character is drawn narrower than a pixel, so a line holds
// at most as many units as it has pixels (and a few more); a width below 0 stands for one line
// wider than any screen, and `lines` 0 for no limit (the whole text). Laying out or measuring only
// that start keeps a title of a megabyte (a pasted page, one endless word) as quick to show as a
// short one; a text cut there is shown with "…" after what fits. The cut never splits a character
// from its marks.
qsizetype showableLength(const QString& text, double width, int lines);
// The longest start of `text` (in units, never half a character) that fits `width` in `fm` with
// "…" after it; found by bisection, so a long text costs a few measurements of what can show.
qsizetype prefixFittingEllipsis(const QString& text, const QFontMetricsF& fm, double width);

QSizeF measureText(const QString& text, const TextStyle& style, double maxWidth = -1,
                   const TextOptions& options = {});
void drawText(QPainter& painter, const QRectF& rect, const QString& text, const TextStyle& style,
              const TextOptions& options = {});

}  // namespace verdanel
