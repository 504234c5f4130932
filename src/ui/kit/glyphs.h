#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/project_status.h"
#include "records/saved_filter.h"
#include "records/task_list.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/transition.h"


namespace verdanel {

// Small stateless elements: the leading glyphs of lists, saved filters and areas, section
// labels, counts, the key-cap hint, chips and segmented switches. A glyph of size s occupies
// an s + 2 square with its drawing centred, so glyphs of different kinds line up in a column.

namespace glyph {
constexpr IconGlyph kInbox{0xE011};
constexpr IconGlyph kArea{0xE467};  // groups and visions
constexpr IconGlyph kList{0xE2F3};
constexpr IconGlyph kFilter{0xE267};
}  // namespace glyph

// --- What a glyph shows ------------------------------------------------------------------------

enum class GlyphKind { project, inbox, emoji, icon };

struct GlyphChoice {
    GlyphKind kind = GlyphKind::icon;
    ProjectStatus stage = ProjectStatus::seed;  // project
    double progress = 0;                        // project
    QString emoji;                              // emoji
    IconGlyph icon;                             // inbox, icon
    bool active = false;                        // inbox, icon: accent instead of inkMuted
    bool muted = false;                         // emoji: grey and translucent
    bool operator==(const GlyphChoice&) const = default;
};

// A project shows its stage (never its emoji), the inbox its glyph (never its emoji), a list
// with an emoji the emoji, else the area glyph (groups, visions) or the list glyph.
GlyphChoice listGlyphChoice(const TaskList& list, bool active);
// The filter's emoji (grey when muted), else the filter glyph, active unless muted.
GlyphChoice filterGlyphChoice(const SavedFilter& filter, bool muted);

// Paints a choice centred in `rect` for a glyph of `size`.
void paintGlyph(QPainter& p, const QRectF& rect, const GlyphChoice& choice, double size, const TolvaTokens& tokens,
                Brightness brightness);

// A muted emoji's opacity: 0.72 in the dark theme, 0.68 in the light one.
double mutedEmojiOpacity(Brightness brightness);
// Every channel replaced by the luminance 0.2126 r + 0.7152 g + 0.0722 b; alpha kept.
QColor luminanceGrey(const QColor& color);
QImage luminanceGrey(const QImage& image);

// --- Glyph widgets -----------------------------------------------------------------------------

// The base of the glyph widgets: a fixed square of size + 2 that paints one choice.
class GlyphBox : public QWidget {
    Q_OBJECT
public:
    GlyphBox(GlyphChoice choice, int size, QWidget* parent = nullptr);
    const GlyphChoice& choice() const { return m_choice; }
    void setChoice(const GlyphChoice& choice);
    int glyphSize() const { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GlyphChoice m_choice;
    int m_size;
};

class ListGlyph : public GlyphBox {
    Q_OBJECT
public:
    ListGlyph(const TaskList& list, int size, bool active = false, QWidget* parent = nullptr);
};

class FilterGlyph : public GlyphBox {
    Q_OBJECT
public:
    FilterGlyph(const SavedFilter& filter, int size, bool muted = false, QWidget* parent = nullptr);
};

// An icon at 0.8·size in `accent` when active, else `inkMuted`.
class SpaceIconBox : public GlyphBox {
    Q_OBJECT
public:
    SpaceIconBox(IconGlyph icon, int size, bool active = false, QWidget* parent = nullptr);
    void setActive(bool active);
};

// An emoji at 0.68·size in the emoji style, its line box trimmed.
class EmojiTile : public GlyphBox {
    Q_OBJECT
public:
    EmojiTile(const QString& emoji, int size, QWidget* parent = nullptr);
};

// The entries of the navigation panel and the palette: the icon at 17 in a 24 square, `accent`
// when selected, else `inkMuted`.
class NavIconTile : public QWidget {
    Q_OBJECT
public:
    NavIconTile(IconGlyph icon, bool selected = false, QWidget* parent = nullptr);
    void setSelected(bool selected);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconGlyph m_icon;
    bool m_selected;
};

// The leading icon of property rows: 20 in a 28 square, in `color` or `inkMuted`.
class PropertyIcon : public QWidget {
    Q_OBJECT
public:
    PropertyIcon(IconGlyph icon, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconGlyph m_icon;
    std::optional<QColor> m_color;
};

// A section label: the title upper-cased (accents too) in the label style in `inkFaint`,
// filling the row inside `padding`.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& title, QMargins padding = {16, 12, 16, 4}, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QMargins m_padding;
};

// A key-cap hint ("Ctrl K"): pixel type 11 on a `card` box, 0.8 px `borderStrong`, radius 6.
class KbdBadge : public QWidget {
    Q_OBJECT
public:
    explicit KbdBadge(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
};

// A count in tabular figures, 12, in `color` or `inkFaint`.
class TabularCount : public QWidget {
    Q_OBJECT
public:
    explicit TabularCount(int count, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    void setCount(int count);
    QString text() const { return QString::number(m_count); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_count;
    std::optional<QColor> m_color;
};

// --- Switches and chips ------------------------------------------------------------------------

struct DioramaItem {
    std::optional<IconGlyph> icon;
    QString key;  // the item's objectName when not empty
    QString label;
    QVariant value;
};

class DioramaSwitchItem;

// A segmented switch on a `panel` track; the selected item sits on a raised `card` segment
// that slides to a newly selected one (120 ms). Tapping, Space or Enter on an unselected item
// calls `onChanged` with its value (the owner then sets it); the selected item does not react.
// With `expand` the items share the full width equally; otherwise the switch is as wide as
// its items.
class DioramaSwitch : public QWidget {
    Q_OBJECT
public:
    DioramaSwitch(QList<DioramaItem> items, QVariant value, std::function<void(const QVariant&)> onChanged,
                  bool expand = false, QWidget* parent = nullptr);

    void setValue(const QVariant& value);
    QVariant value() const { return m_value; }
    QList<DioramaSwitchItem*> itemWidgets() const { return m_buttons; }
    bool isExpanded() const { return m_expand; }
    // The raised segment's box now (empty when no item is selected).
    QRectF segmentRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class DioramaSwitchItem;
    void activate(DioramaSwitchItem* item);
    int selectedIndex() const;

    QList<DioramaItem> m_items;
    QList<DioramaSwitchItem*> m_buttons;
    QVariant m_value;
    std::function<void(const QVariant&)> m_onChanged;
    bool m_expand;
    QRectF m_from;
    Transition<double> m_slide{1.0, [this] { update(); }};  // 0..1 from m_from to the selected item
};

class DioramaSwitchItem : public QAbstractButton {
    Q_OBJECT
public:
    DioramaSwitchItem(const DioramaItem& item, DioramaSwitch* owner);
    const DioramaItem& item() const { return m_item; }
    bool isSelected() const;
    // The content's natural width (icon, gap, label at the selected weight) plus padding.
    int naturalWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    DioramaItem m_item;
    DioramaSwitch* m_owner;
};

// A selectable pill. Selected: `selection` fill, 1.4 px outline and label in the accent (or
// `color`), a hard shadow of it at 25 %; otherwise `card` with a 1 px `border` outline, an `edge`
// shadow and `inkMuted` content. Reacts to taps only with an `onTap`.
class DioramaChip : public QAbstractButton {
    Q_OBJECT
public:
    DioramaChip(const QString& label, bool selected, std::function<void()> onTap = {},
                std::optional<IconGlyph> icon = std::nullopt, std::optional<QColor> color = std::nullopt,
                QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool m_selected;
    std::function<void()> m_onTap;
    std::optional<IconGlyph> m_icon;
    std::optional<QColor> m_color;
    bool m_hovered = false;
};

}  // namespace verdanel
