#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/tolva_icons.h"

class QHBoxLayout;
class QTimer;

namespace verdanel {

// The theme's forms of the standard pieces screens assemble pages from, so that no screen
// draws its own: fields in error, dividers, list tiles, segmented buttons, chips, linear
// progress, the app bar, the navigation bar, the floating action button, and the page
// transition of the navigator.

// --- Fields ------------------------------------------------------------------------------------

// Marks a field (line edit or multi-line edit) as in error: its outline turns `danger`,
// 1.5 px, 2 px while focused. The kit style reads the mark.
void setFieldError(QWidget* field, bool error);
bool hasFieldError(const QWidget* field);

// --- Divider -----------------------------------------------------------------------------------

// A 1 px line in `border`, taking 1 px of space.
class KitDivider : public QWidget {
    Q_OBJECT
public:
    explicit KitDivider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Qt::Orientation m_orientation;
};

// --- List tile ---------------------------------------------------------------------------------

// A row: optional leading icon (`inkMuted`, at least 28 wide), title in the body style at 14,
// optional subtitle in the small body style, optional trailing widget. At least 44 high,
// padding 16 at the sides, 12 between leading and title, corner radius 10 for the hover and
// pressed highlight.
class KitListTile : public QAbstractButton {
    Q_OBJECT
public:
    KitListTile(const QString& title, const QString& subtitle = {}, std::optional<IconGlyph> leading = std::nullopt,
                QWidget* trailing = nullptr, QWidget* parent = nullptr);
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QRectF textRect() const;
    QString m_subtitle;
    std::optional<IconGlyph> m_leading;
    QPointer<QWidget> m_trailing;
    bool m_hovered = false;
};

// --- Switch ------------------------------------------------------------------------------------

// An on/off switch, 40 x 24: a rounded track in `accent` when on (`border` when off) with a
// `card` knob at the on or off end. A press toggles it (`toggled`); the owner may set it back.
class KitSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitSwitch(bool on = false, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// --- Segmented button --------------------------------------------------------------------------

struct KitSegment {
    QVariant value;
    QString label;
    std::optional<IconGlyph> icon;
    QString key;  // objectName of the segment when not empty
};

// Compact segments in one outlined box (1 px `border`, radius 10): the selected one on `card`
// in `ink`, the others on `panel` in `inkMuted`. A press on an unselected segment calls
// `onChanged`; the owner then selects it.
class KitSegmentedButton : public QWidget {
    Q_OBJECT
public:
    KitSegmentedButton(QList<KitSegment> segments, QVariant selected,
                       std::function<void(const QVariant&)> onChanged, QWidget* parent = nullptr);
    void setSelected(const QVariant& value);
    QVariant selected() const { return m_selected; }
    QList<QAbstractButton*> segmentButtons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<KitSegment> m_segments;
    QList<QAbstractButton*> m_buttons;
    QVariant m_selected;
    std::function<void(const QVariant&)> m_onChanged;
};

// --- Chip --------------------------------------------------------------------------------------

// A filter chip: `panel` (selected `accentSoft`), 1 px `border`, radius 6, label 12 weight 600
// in `ink`. Checkable: a press toggles it (`toggled`).
class KitChip : public QAbstractButton {
    Q_OBJECT
public:
    KitChip(const QString& label, bool selected = false, std::optional<IconGlyph> icon = std::nullopt,
            QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    std::optional<IconGlyph> m_icon;
    bool m_hovered = false;
};

// --- Linear progress ---------------------------------------------------------------------------

// A 4 px bar in `accent` on a `border` track: determinate with a value (0..1, clamped), or
// indeterminate without one (a moving segment; still under reduced motion).
class KitLinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit KitLinearProgress(std::optional<double> value = std::nullopt, QWidget* parent = nullptr);
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    bool isAnimating() const;
    // The painted bar (x range within the width) at the current phase.
    QRectF barRect() const;
    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void syncTimer();
    std::optional<double> m_value;
    double m_phase = 0.35;  // where a still indeterminate bar sits
    QTimer* m_timer;
};

// --- App bar -----------------------------------------------------------------------------------

// A transparent bar, 56 high: optional leading control, the title in the title-large style,
// then actions (icon buttons of 24 in `inkMuted`).
class KitAppBar : public QWidget {
    Q_OBJECT
public:
    explicit KitAppBar(const QString& title, QWidget* leading = nullptr, QWidget* parent = nullptr);
    // An icon action at the trailing end; returns its button.
    QAbstractButton* addAction(const IconGlyph& icon, const QString& tooltip, std::function<void()> onTap,
                               const QString& key = {});
    void addWidget(QWidget* widget);
    QString title() const { return m_title; }

private:
    QString m_title;
    QHBoxLayout* m_row;
};

// --- Navigation bar ----------------------------------------------------------------------------

struct KitDestination {
    IconGlyph icon;
    QString label;
    QString key;
    double iconSize = 24;
};

// The bottom navigation of narrow windows: 64 high on `card`; each destination shows its icon
// (`iconSize`, 24 by default) and its label (12) always; the selected one sits on an `accentSoft` indicator, in `accent`
// weight 700, the others in `inkMuted` weight 600.
class KitNavigationBar : public QWidget {
    Q_OBJECT
public:
    KitNavigationBar(QList<KitDestination> destinations, int selected, std::function<void(int)> onSelected,
                     QWidget* parent = nullptr);
    void setSelected(int index);
    int selected() const { return m_selected; }
    QList<QAbstractButton*> destinationButtons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<KitDestination> m_destinations;
    QList<QAbstractButton*> m_buttons;
    int m_selected;
    std::function<void(int)> m_onSelected;
};

// --- Floating action button --------------------------------------------------------------------

// 56 square (wider with a label) on `accent` with an `onAccent` icon, a canto band in
// `accentEdge` 3 px deep, radius 16, no outline; flat in every state.
class KitFab : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitFab(const IconGlyph& icon, const QString& label = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconGlyph m_icon;
};

// --- Page transitions --------------------------------------------------------------------------

// The navigator's page transition (fade forwards): the incoming page fades in while moving a
// quarter of the width towards its place, the outgoing one fades out moving away; `back`
// plays it the other way. Both pages are pictures on a mouse-transparent layer over `host`
// for the duration (300 ms through TolvaMotion; nothing at all under reduced motion).
// Returns the transition's layer, or null when nothing plays.
QWidget* playPageTransition(QWidget* host, const QPixmap& from, const QPixmap& to, bool back);

}  // namespace verdanel
