#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/kit/transition.h"

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;

namespace verdanel {

// --- Labels and hashtags -----------------------------------------------------------------------

// The colour of a label or hashtag (tag as stored: lower case, without "#"): a 31-bit rolling
// hash of its UTF-16 units picks one of eight colours of the brightness's palette.
QColor labelColor(const QString& tag, Brightness brightness);
// The eight label colours of a brightness, in the order the hash picks them.
std::array<QColor, 8> labelPalette(Brightness brightness);

// One styled run of a text.
struct TextRun {
    QString text;
    int start = 0;                // position of the run in the source text (UTF-16 units)
    std::optional<QString> tag;   // the lower-cased tag of a hashtag run
    int weight = 0;               // 0: the inherited weight
    std::optional<QColor> color;  // none: the inherited colour
    bool clickable = false;       // a tag run that reacts to clicks
    bool operator==(const TextRun&) const = default;
};

// The runs of `text` with its hashtags highlighted: plain runs between the tags, each tag as
// written (with "#") in weight 600 and, unless muted, its label colour. A text without tags is
// one plain run.
QList<TextRun> hashtagSpansOf(const QString& text, Brightness brightness, bool muted = false, bool clickable = false);

// A text and its runs with every word wider than `width` cut to fit with "…": rich text wraps at
// word boundaries only, like the kit's plain text, and never breaks a word across lines. A word is
// measured in `font` at the weight of the run it starts in; the runs follow the cut text.
struct RunText {
    QString text;
    QList<TextRun> runs;
};
RunText elideLongWords(const QString& text, const QList<TextRun>& runs, const QFont& font, double width);

// Text in one style whose hashtags are coloured (and clickable with an `onTag` callback, which
// gets the lower-cased tag). Plain text, elided with "…" after `maxLines` lines (0: no limit).
// Puts `widget` in the scroll area on a see-through viewport: what lies behind shows through.
// (QScrollArea::setWidget turns the widget's background filling on; this turns it off after.)
void setSeeThroughWidget(QScrollArea* area, QWidget* widget);

class HashtagText : public QWidget {
    Q_OBJECT
public:
    explicit HashtagText(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextStyle(std::optional<TextStyle> style);
    void setMaxLines(int lines);
    void setMuted(bool muted);
    void setOnTag(std::function<void(const QString&)> onTag);

    const QList<TextRun>& runs() const { return m_runs; }
    // How many tag runs currently react to clicks.
    int tagTargetCount() const;
    // The tag under `pos` (widget coordinates), if that run reacts to clicks.
    std::optional<QString> tagAt(const QPointF& pos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    struct Laid;
    void rebuild();
    TextStyle effectiveStyle() const;
    Laid layoutFor(double width) const;

    QString m_text;
    std::optional<TextStyle> m_style;
    int m_maxLines = 0;
    bool m_muted = false;
    std::function<void(const QString&)> m_onTag;
    QList<TextRun> m_runs;
};

// --- Fields ------------------------------------------------------------------------------------

// The password field of the sign-in and password forms: obscured with "•" until the eye button
// shows it. With `isNew` it says "Mínimo 8 caracteres" under the field.
class PasswordField : public QWidget {
    Q_OBJECT
public:
    PasswordField(const QString& label, bool isNew = false, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    bool isObscured() const { return m_obscured; }
    void setObscured(bool obscured);
    // The eye button's action (its tooltip says what a press does).
    QAction* toggleAction() const { return m_toggle; }
    // "newPassword" for a password being chosen, else "password".
    QString autofillHint() const { return m_isNew ? QStringLiteral("newPassword") : QStringLiteral("password"); }
    void setOnSubmitted(std::function<void(const QString&)> onSubmitted) { m_onSubmitted = std::move(onSubmitted); }

private:
    QLineEdit* m_edit;
    QAction* m_toggle;
    bool m_isNew;
    bool m_obscured = true;
    std::function<void(const QString&)> m_onSubmitted;
};

// --- Blocks ------------------------------------------------------------------------------------

// The empty-state block of lists: a tile (key "losa-vacio") with the icon or the emoji, the
// title, an optional message and an optional action, centred, at most 340 wide.
struct EmptyStateSpec {
    QString emoji;
    QString title;
    QString message;                 // none when empty
    std::optional<IconGlyph> icon;   // shown instead of the emoji
    std::optional<QColor> color;     // of the icon; default `accent`
};
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(const EmptyStateSpec& spec, QWidget* action = nullptr, QWidget* parent = nullptr);
    // Whether the box is too short for the whole state: the picture and most of the room around
    // the texts are left out, so that the texts and the action never overlap.
    bool isTight() const { return m_tight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QWidget* m_picture = nullptr;  // the tile and the space under it
    bool m_tight = false;
};

// Rebuilds its child with `builder(context, hovered)` when the pointer enters and leaves.
class HoverBuilder : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* context, bool hovered)>;
    explicit HoverBuilder(Builder builder, QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }
    QWidget* child() const { return m_child; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void rebuild();
    Builder m_builder;
    QPointer<QWidget> m_child;
    bool m_hovered = false;
};

// An indeterminate circular progress indicator, stroke 2.5, in a `size` square.
class SmallSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SmallSpinner(int size = 20, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int m_size;
    int m_phase = 30;  // a quarter turn in: a still spinner (reduced motion) shows a long arc
    QTimer* m_timer;
};

// --- Task group header ---------------------------------------------------------------------

// The button of a task group header (key "grupo-<title>"): chevron, title and count.
class GroupHeaderButton : public QAbstractButton {
    Q_OBJECT
public:
    GroupHeaderButton(const QString& title, int count, bool collapsed, bool muted, QWidget* parent = nullptr);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    // The chevron's turn in quarter turns: 1 expanded (pointing down), 0 collapsed.
    double chevronTurn() const { return m_turn.value(); }
    void setOnContextMenu(std::function<void(QPoint)> handler) { m_onContextMenu = std::move(handler); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_title;
    int m_count;
    bool m_collapsed;
    bool m_muted;
    bool m_hovered = false;
    Transition<double> m_turn;
    std::function<void(QPoint)> m_onContextMenu;
};

// A row: the header button, then flexible space and an optional trailing control. Without a
// context-menu handler, right clicks go on to the row's parents.
class TaskGroupHeader : public QWidget {
    Q_OBJECT
public:
    TaskGroupHeader(const QString& title, int count, bool collapsed, QWidget* trailing = nullptr,
                    bool muted = false, QMargins padding = {}, QWidget* parent = nullptr);
    GroupHeaderButton* button() const { return m_button; }
    void setCollapsed(bool collapsed) { m_button->setCollapsed(collapsed); }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void setOnContextMenu(std::function<void(QPoint)> handler) { m_button->setOnContextMenu(std::move(handler)); }

private:
    GroupHeaderButton* m_button;
    std::function<void()> m_onTap;
};

// --- View mode segments ------------------------------------------------------------------------

struct ViewModeSegment {
    QVariant value;
    IconGlyph glyph;
    QString label;
};

// A row of icon segments in a `panel` box; the selected one on `card` with a `border` outline.
// Pressing an unselected segment calls `onChanged` with its value; the caller then selects it.
class ViewModeSegments : public QWidget {
    Q_OBJECT
public:
    ViewModeSegments(QList<ViewModeSegment> segments, QVariant selected,
                     std::function<QString(const QVariant&)> keyOf, QWidget* parent = nullptr);
    void setSelected(const QVariant& value);
    QVariant selected() const { return m_selected; }
    void setOnChanged(std::function<void(const QVariant&)> onChanged) { m_onChanged = std::move(onChanged); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<ViewModeSegment> m_segments;
    QList<QAbstractButton*> m_buttons;
    QVariant m_selected;
    std::function<void(const QVariant&)> m_onChanged;
};

}  // namespace verdanel
