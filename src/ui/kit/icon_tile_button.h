#pragma once

#include <QAbstractButton>
#include <optional>

#include "ui/kit/tolva_icons.h"

namespace verdanel {

// A square tile that opens an icon chooser: `panel` with a 1 px outline, corners rounded 10,
// showing the chosen emoji, else a glyph. The button's objectName is its key.
class IconTileButton : public QAbstractButton {
    Q_OBJECT
public:
    IconTileButton(int side, QWidget* parent = nullptr);
    // An emoji at `size` (its tile at 0.68 of it), or nothing.
    void setEmoji(const QString& emoji, int size);
    // A glyph at `size` in `color` (inkMuted when none), shown while there is no emoji.
    void setGlyph(IconGlyph glyph, int size, std::optional<QColor> color = std::nullopt);
    // The outline in `control` instead of `border`.
    void setControlOutline(bool control) { m_controlOutline = control; update(); }
    QString emoji() const { return m_emoji; }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    int m_side;
    QString m_emoji;
    int m_emojiSize = 24;
    IconGlyph m_glyph;
    int m_glyphSize = 20;
    std::optional<QColor> m_color;
    bool m_controlOutline = false;
};

}  // namespace verdanel
