/*
 * Builds the editor of the day's moments, shown as a page, a dialog or a sheet around one shared
 * _MomentsContent. Its refresh reads the moments from the AppController and pushes them into the
 * day bar, the rows and the notices. Edits go the other way: a row or button asks the functions of
 * habit_moments for a list of writes, and _MomentsContent::write applies it. Rows address each
 * other by index into m_moments, the list taken at the last refresh, so the bar, the rows and that
 * list must be updated together.
 */
#include "ui/habits/habit_moments_dialog.h"

#include "core/dates.h"
#include "state/app_controller.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/emoji_picker.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/menus.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_picker.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

#include <QEvent>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr IconGlyph kWarning{0xE4E3};
constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kTrash{0xE4A7};
constexpr IconGlyph kMenu{0xE1FF};  // three dots
// The width and height are upper bounds; the size callback in showHabitMomentsDialog shrinks both
// to fit the window, and the height to fit the content.
constexpr int kDialogWidth = 560;
constexpr int kDialogHeight = 680;

// Looked up on each call, so code that paints through it uses the theme in force at that time.
const TolvaTokens& tokens() { return activeTheme().tokens; }

TextStyle small(const QColor& color, int weight = 400) {
    return activeTheme().text.bodySmall.withSize(12).withColor(color).withWeight(weight);
}

// A rounded box in `fill` with an optional outline, behind its children.
class Box : public QWidget {
public:
    // The fill is a function rather than a colour because it is asked again at every paint; a
    // repaint is enough to show a new theme's colour.
    Box(std::function<QColor()> fill, bool outlined, double radius, QWidget* parent = nullptr)
        : QWidget(parent), m_fill(std::move(fill)), m_outlined(outlined), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the centre of the 1 px outline on pixel centres, so the line
        // stays crisp and inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        p.fillPath(path, m_fill());
        if (m_outlined) {
            p.setPen(QPen(tokens().border, 1));
            p.drawPath(path);
        }
    }

private:
    std::function<QColor()> m_fill;
    bool m_outlined;
    double m_radius;
};

// A one-pixel line in `border`.
QWidget* divider(QWidget* parent = nullptr) {
    auto* line = new Box([] { return tokens().border; }, false, 0, parent);
    line->setFixedHeight(1);
    return line;
}

// A small painted button with a rounded hover ground.
class HoverButton : public QAbstractButton {
public:
    explicit HoverButton(QWidget* parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    // Draws the button's content. It runs after the hover ground is filled, so the face lies on
    // top; a subclass does not paint the ground itself.
    virtual void paintFace(QPainter& p) = 0;
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 6, 6);
            p.fillPath(path, activeTheme().hoverColor);
        }
        paintFace(p);
    }
    // The ground depends on underMouse(), so entering and leaving must both ask for a repaint or
    // the highlight would lag behind the pointer.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// A compact glyph button in one colour.
class GlyphButton : public HoverButton {
public:
    GlyphButton(IconGlyph glyph, std::function<QColor()> color, QWidget* parent = nullptr)
        : HoverButton(parent), m_glyph(glyph), m_color(std::move(color)) {
        setFixedSize(30, 32);
    }

protected:
    void paintFace(QPainter& p) override { TolvaIcons::paint(p, QRectF(rect()), m_glyph, 18, m_color()); }

private:
    IconGlyph m_glyph;
    std::function<QColor()> m_color;
};

// A time of the row's box: HH:MM in strong tabular figures, opening the time picker.
class TimeButton : public HoverButton {
public:
    explicit TimeButton(QWidget* parent) : HoverButton(parent) { setFixedHeight(28); }
    // The text is kept in the base button, where paintFace reads it back. The width is measured
    // again on each call, so the box fits the new figures.
    void setTime(const QString& text) {
        setText(text);
        setAccessibleName(text);
        const TextStyle style = TolvaType::figure(tokens().ink, 12, true);
        // Uses the same style as paintFace; a change to one must be made to the other. Rounding up
        // before the 12 px of padding keeps a fractional width from clipping the last digit.
        setFixedWidth(int(std::ceil(measureText(text, style, -1, {Qt::AlignLeft, 1, false}).width())) + 12);
        update();
    }

protected:
    void paintFace(QPainter& p) override {
        drawText(p, QRectF(rect()), text(), TolvaType::figure(tokens().ink, 12, true), {Qt::AlignCenter, 1, false});
    }
};

// The icon tile of a row: the moment's glyph on its soft colour.
class IconTile : public QAbstractButton {
public:
    explicit IconTile(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
        setToolTip(u"Cambiar emoji"_s);
        setAccessibleName(u"Cambiar emoji"_s);
    }
    // The index is kept along with the moment because momentColor takes both, so a tile must be
    // set again when its row changes place.
    void set(const HabitMoment& moment, int index) {
        m_moment = moment;
        m_index = index;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = tokens();
        const MomentColors colors = momentColor(t, m_moment, m_index);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, colors.soft);
        paintMomentGlyph(p, QRectF(rect()), m_moment.icon, 20, colors.strong, t);
    }

private:
    HabitMoment m_moment;
    int m_index = 0;
};

// The add row: a plus and "Añadir momento", or the limit, faint and inert.
class AddRow : public QAbstractButton {
public:
    explicit AddRow(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(keys::momentNew());
        setFixedHeight(50);
        setCursor(Qt::PointingHandCursor);
    }
    // Disabling the button is what stops the click from reaching _addMoment. The accessible name
    // is set after m_full, since text() depends on it.
    void setFull(bool full) {
        m_full = full;
        setEnabled(!full);
        setCursor(full ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setAccessibleName(text());
        update();
    }
    // Hides QAbstractButton::text(), which is not virtual: a call through a base pointer does not
    // get this wording. The 8 is written out and has to agree with kMaxHabitMoments.
    QString text() const { return m_full ? u"Como mucho 8 momentos"_s : u"Añadir momento"_s; }
    QSize sizeHint() const override { return {240, 50}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = tokens();
        if (!m_full && underMouse()) p.fillRect(rect(), activeTheme().hoverColor);
        const QColor color = m_full ? t.inkFaint : t.accent;
        TolvaIcons::paint(p, QRectF(12, 0, 34, height()), kPlus, 18, color);
        drawText(p, QRectF(58, 0, width() - 70, height()), text(),
                 activeTheme().text.bodyMedium.withSize(14).withWeight(600).withColor(color),
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    bool m_full = false;
};

// A scroll area as tall as its content at the width it is given (the dialog or sheet bounds it).
class FittingScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        QWidget* w = widget();
        if (!w) return 0;
        // Wrapped text makes the height depend on the width, so the content is asked for its
        // height at this width when it can tell. The 2 px extra are matched in
        // _MomentsContent::naturalHeight.
        return (w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height()) + 2;
    }
    // No real width is known at this point, so the hint assumes 400 px; heightForWidth gives the
    // answer for the true one.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), heightForWidth(400)}; }
};

// Takes 0 to 1439: 870 gives 14:30, while 1440 would give hour 24, which QTime treats as invalid.
QTime timeOf(int minutes) { return QTime(minutes / 60, minutes % 60); }

// Colours taken from the tokens when built follow a change of theme.
void recolour(QWidget* w, QPalette::ColorRole role, const QColor& color) {
    QPalette p = w->palette();
    // refresh calls this each time, so an unchanged colour returns early and spares the widget a
    // palette change and its repaint.
    if (p.color(role) == color) return;
    p.setColor(role, color);
    w->setPalette(p);
}

}  // namespace

// ---- day bar ------------------------------------------------------------------------------------

_DayBar::_DayBar(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::momentsDayBar());
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

// nowFraction is the share of the day gone by, from 0 at midnight: noon is 0.5. The moments are
// kept as a list because each block refers to its moment by index.
void _DayBar::setMoments(const QList<HabitMoment>& moments, double nowFraction) {
    m_moments = moments;
    m_now = nowFraction;
    update();
}

// The 56 px of height hold 20 px for the hour labels, the 32 px bar and 4 px below it, which
// leaves room for the marker's 2 px overhang.
QRectF _DayBar::barRect() const { return QRectF(0, 20, width(), 32); }

// Turns the moments into rectangles in widget coordinates. Painting and tooltips both call it, so
// the pointer meets the same blocks that are drawn; a moment past midnight yields two with one
// index.
QList<_DayBar::Block> _DayBar::blocks() const {
    const QRectF bar = barRect();
    const double w = bar.width();
    QList<Block> out;
    for (const DayBarRange& r : dayBarRanges(m_moments)) {
        // On a bar 720 px wide, 360 to 840 starts at 180 + 1 = 181 and is 240 - 2 = 238 wide. It
        // ends at 419, and a moment starting at 840 begins at 421, so neighbours stay 2 px apart.
        const double left = std::clamp(r.start / 1440.0 * w + 1, 0.0, w);
        // Short ranges would turn negative once the gap is taken off, so the width stops at 0. The
        // upper limit w - left cannot be negative, because left was already held within w.
        const double width = std::clamp((r.end - r.start) / 1440.0 * w - 2, 0.0, w - left);
        out << Block{QRectF(bar.left() + left, bar.top() + 2, width, bar.height() - 4), r.index};
    }
    return out;
}

void _DayBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens& t = tokens();
    const double w = width();
    // The hour labels.
    const TextStyle label = TolvaType::figure(t.inkFaint, 12, true);
    const QStringList texts{u"00:00"_s, u"06:00"_s, u"12:00"_s, u"18:00"_s, u"24:00"_s};
    for (int i = 0; i < texts.size(); ++i) {
        const double x = w * i / 4.0;
        const double tw = measureText(texts[i], label, -1, {Qt::AlignLeft, 1, false}).width() + 1;
        // Labels are centred on their quarter of the bar, but the first and last are pulled
        // inwards, as half of each would otherwise fall outside the widget.
        double left = x - tw / 2;
        if (i == 0) left = 0;
        if (i == 4) left = w - tw;
        drawText(p, QRectF(left, 0, tw, 16), texts[i], label, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
    // The bar and its blocks.
    const QRectF bar = barRect();
    QPainterPath ground;
    ground.addRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(ground, t.panel);
    p.setPen(QPen(t.border, 1));
    p.drawPath(ground);
    for (const Block& b : blocks()) {
        // Drops blocks with no width, such as the second half of a moment that ends exactly at
        // midnight.
        if (b.rect.width() <= 0) continue;
        const HabitMoment& m = m_moments[b.index];
        const MomentColors colors = momentColor(t, m, b.index);
        QPainterPath path;
        path.addRoundedRect(b.rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(path, colors.soft);
        QColor outline = colors.strong;
        outline.setAlphaF(0.45);
        p.setPen(QPen(outline, 1));
        p.drawPath(path);
        // A glyph of 16 px needs some air around it, so blocks narrower than 26 px show their
        // colour alone; the tooltip still names them.
        if (b.rect.width() >= 26) paintMomentGlyph(p, b.rect, m.icon, 16, colors.strong, t);
    }
    // Now.
    const double x = std::clamp(m_now * w - 1, 0.0, std::max(0.0, w - 2));
    QPainterPath marker;
    marker.addRoundedRect(QRectF(x, bar.top() - 2, 2, bar.height() + 4), 1, 1);
    p.fillPath(marker, t.info);
}

bool _DayBar::event(QEvent* e) {
    // The blocks are painted, not child widgets, so the tooltip has to be found by testing the
    // pointer against each rectangle.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        for (const Block& b : blocks()) {
            if (b.rect.contains(help->pos())) {
                const HabitMoment& m = m_moments[b.index];
                // Passing the block's rectangle makes Qt hide the tip once the pointer leaves that
                // block, so the next block can show its own.
                QToolTip::showText(help->globalPos(), plainToolTip(m.name + u" · "_s + m.range()), this,
                                   b.rect.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

// ---- row ----------------------------------------------------------------------------------------

void _MomentRow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A narrow row leaves the name too little room beside the chip: the chip goes under it.
    const auto direction = width() < 440 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Set only on a real change, so ordinary resizing does not disturb the layout. At 439 px the
    // chip goes under the name, at 440 it sits beside it.
    if (m_nameLine->direction() != direction) m_nameLine->setDirection(direction);
}

_MomentRow::_MomentRow(_MomentsContent* content, QWidget* parent) : QWidget(parent), m_content(content) {
    auto* h = new QHBoxLayout(this);
    // 1 px more at the bottom for the divider under the row.
    h->setContentsMargins(12, 8, 12, 9);
    h->setSpacing(0);

    m_icon = new IconTile(this);
    connect(m_icon, &QAbstractButton::clicked, this, &_MomentRow::pickIcon);
    h->addWidget(m_icon);
    h->addSpacing(12);

    m_name = new QLineEdit(this);
    m_name->setFrame(false);
    m_name->setMaxLength(40);
    m_name->setMinimumWidth(24);
    QFont f = activeTheme().text.bodyMedium.font;
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    m_name->setFont(f);
    m_name->setProperty("kitBare", true);
    m_name->setTextMargins(0, 0, 0, 0);
    m_name->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = m_name->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, tokens().ink);
    m_name->setPalette(pal);
    // Lets eventFilter see the field lose focus, which is how a rename is saved without pressing
    // Enter.
    m_name->installEventFilter(this);
    connect(m_name, &QLineEdit::returnPressed, this, [this] { _save(m_name->text()); });

    auto* nameBox = new QWidget(this);
    // A plain QBoxLayout instead of a QHBoxLayout member, because resizeEvent flips its direction
    // between a line and a column.
    m_nameLine = new QBoxLayout(QBoxLayout::LeftToRight, nameBox);
    m_nameLine->setContentsMargins(0, 0, 0, 0);
    m_nameLine->setSpacing(4);
    m_name->setParent(nameBox);
    m_nameLine->addWidget(m_name, 1);
    auto* nowText = plainLabel(u"Ahora"_s, small(tokens().info, 600));
    nowText->setWordWrap(false);
    m_now = new PixelChip(tokens().infoSoft, nowText, nameBox);
    m_nameLine->addWidget(m_now, 0, Qt::AlignLeft | Qt::AlignVCenter);
    h->addWidget(nameBox, 1);
    h->addSpacing(8);

    auto* times = new Box([] { return tokens().panel; }, true, 6, this);
    auto* th = new QHBoxLayout(times);
    th->setContentsMargins(2, 2, 6, 2);
    th->setSpacing(0);
    auto timeButton = [&](bool start) {
        auto* b = new TimeButton(times);
        // The row and the start flag are captured by value because the click comes long after this
        // constructor, and the local variables that timeButton refers to, are gone.
        connect(b, &QAbstractButton::clicked, this, [this, start] { pickTime(start); });
        return b;
    };
    m_from = timeButton(true);
    th->addWidget(m_from);
    auto* dash = plainLabel(u"–"_s, small(tokens().inkFaint), times);
    th->addWidget(dash);
    m_to = timeButton(false);
    th->addWidget(m_to);
    m_nextDay = plainLabel(u"+1d"_s, small(tokens().inkFaint), times);
    m_nextDay->setToolTip(u"Acaba al día siguiente"_s);
    th->addWidget(m_nextDay);
    h->addWidget(times);
    h->addSpacing(4);

    m_reorder = new GlyphButton(kMenu, [] { return tokens().inkMuted; }, this);
    m_reorder->setToolTip(u"Reordenar"_s);
    m_reorder->setAccessibleName(u"Reordenar"_s);
    connect(m_reorder, &QAbstractButton::clicked, this, &_MomentRow::openReorder);
    h->addWidget(m_reorder);

    m_delete = new GlyphButton(kTrash, [] { return tokens().danger; }, this);
    m_delete->setToolTip(u"Borrar momento"_s);
    m_delete->setAccessibleName(u"Borrar momento"_s);
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        // m_moment is read when the button is clicked, so the row deletes the moment it was last
        // given by set().
        if (m_content) m_content->remove(m_moment);
    });
    h->addWidget(m_delete);
}

// Brings the row up to date with a moment and its place in the list; refresh reaches it through
// the entry's update function. It can run while the user is typing, so the name field is handled
// apart from the rest.
void _MomentRow::set(const HabitMoment& moment, int index, int count, bool isNow) {
    const QString id = moment.id;
    setObjectName(keys::momentRow(id));
    m_icon->setObjectName(keys::momentIcon(id));
    m_name->setObjectName(keys::momentName(id));
    m_now->setObjectName(keys::momentNow(id));
    m_from->setObjectName(keys::momentFrom(id));
    m_to->setObjectName(keys::momentTo(id));
    m_nextDay->setObjectName(keys::momentNextDay(id));
    m_reorder->setObjectName(keys::momentReorder(id));
    m_delete->setObjectName(keys::momentDelete(id));

    // The field follows a rename made elsewhere, and otherwise keeps what is typed.
    const QString text = m_known ? followMomentName(m_moment.name, moment.name, m_name->text()) : moment.name;
    // setText would move the cursor and clear the undo history, so it is skipped when the text is
    // already right.
    if (text != m_name->text()) {
        m_name->setText(text);
        // setText leaves the cursor at the end, which would scroll a long name; going back to 0
        // shows its beginning.
        m_name->setCursorPosition(0);
    }
    m_known = true;
    recolour(m_name, QPalette::Text, tokens().ink);
    recolour(m_nextDay, QPalette::WindowText, tokens().inkFaint);
    // Must come after followMomentName above: it compares the old name in m_moment with the new
    // one, and would never notice a rename if this ran first.
    m_moment = moment;
    m_index = index;
    m_count = count;
    static_cast<IconTile*>(m_icon)->set(moment, index);
    m_now->setVisible(isNow);
    static_cast<TimeButton*>(m_from)->setTime(momentClock(moment.start));
    static_cast<TimeButton*>(m_to)->setTime(momentClock(moment.end));
    m_from->setToolTip(u"Empieza a las"_s);
    m_to->setToolTip(u"Acaba a las"_s);
    // The same test by which dayBarRanges splits a moment in two, so "+1d" appears for 22:00 to
    // 06:00 and also when start and end are equal.
    m_nextDay->setVisible(moment.start >= moment.end);
    // A lone moment has nowhere to go, so its reorder button disappears instead of opening an
    // empty menu.
    m_reorder->setVisible(!momentMoveChoices(index, count).isEmpty());
}

// The common way out for edits of the row; an absent argument keeps the stored value. The field's
// text goes along whenever no name is given, so picking an icon or a time also saves a name typed
// but not yet stored.
void _MomentRow::_save(const std::optional<QString>& name, const std::optional<QString>& icon,
                       std::optional<int> start, std::optional<int> end) {
    if (m_content) m_content->write({rowSaveWrite(m_moment, m_name->text(), name, icon, start, end)});
}

void _MomentRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The line starts at 48 px, just past the icon tile, which ends at 12 + 34 = 46.
    p.fillRect(QRect(48, height() - 1, width() - 48, 1), tokens().border);
}

bool _MomentRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_name && event->type() == QEvent::FocusOut) {
        // Leaving the field unchanged writes nothing. A blank field does differ from the name and
        // reaches _save, where rowSaveWrite puts the stored name back in the write.
        if (m_name->text().trimmed() != m_moment.name) _save(std::nullopt);
    }
    // The event is observed, not consumed: the line edit still needs its own focus handling.
    return QWidget::eventFilter(watched, event);
}

void _MomentRow::pickIcon() {
    // An icon that isHabitEmoji does not accept is passed as no current choice.
    const std::optional<QString> current = isHabitEmoji(m_moment.icon) ? std::optional(m_moment.icon) : std::nullopt;
    // The answer may come after the row has been destroyed; the QPointer then reads null and the
    // callback does nothing. The time picker and the reorder menu are guarded in the same way.
    QPointer<_MomentRow> self(this);
    pickEmoji(
        this, current,
        [self](std::optional<QString> emoji) {
            // An absent or empty answer leaves the icon as it was.
            if (self && emoji && !emoji->isEmpty()) self->_save(std::nullopt, *emoji);
        },
        momentEmojiSuggestions());
}

void _MomentRow::pickTime(bool start) {
    const int minutes = start ? m_moment.start : m_moment.end;
    TimePickerOptions o;
    o.helpText = start ? u"Empieza a las"_s : u"Acaba a las"_s;
    QPointer<_MomentRow> self(this);
    showTimePicker(
        this, timeOf(minutes),
        [self, start](std::optional<QTime> time) {
            if (!self || !time) return;
            // Back to minutes of the day: 14:30 becomes 870.
            const int chosen = time->hour() * 60 + time->minute();
            // The position of the argument decides which time is replaced. No comparison is made
            // with the other time: an end before the start is accepted and means the next day.
            if (start) self->_save(std::nullopt, std::nullopt, chosen);
            else self->_save(std::nullopt, std::nullopt, std::nullopt, chosen);
        },
        o);
}

void _MomentRow::openReorder() {
    QList<MenuEntry> entries;
    // Built from the same choices that decide whether the button is visible, so the first row gets
    // no "up" and the last no "down".
    for (const QString& choice : momentMoveChoices(m_index, m_count)) {
        if (choice == u"up") entries << menuItem(choice, IconGlyph{0xE13F}, u"Subir"_s);
        else entries << menuItem(choice, IconGlyph{0xE137}, u"Bajar"_s);
    }
    QPointer<_MomentRow> self(this);
    showMenuAt(this, m_reorder->mapToGlobal(QPoint(0, m_reorder->height())), entries, [self](const QString& value) {
        if (!self || !self->m_content) return;
        // m_index is read when the entry is chosen, not when the menu opens. If the target lies
        // outside the list, moveMomentWrites returns no writes.
        const int to = value == u"up" ? self->m_index - 1 : self->m_index + 1;
        self->m_content->move(self->m_index, to);
    });
}

// ---- content ------------------------------------------------------------------------------------

_MomentsContent::_MomentsContent(bool asDialog, QWidget* parent) : QWidget(parent), m_asDialog(asDialog) {
    setObjectName(keys::momentsEditor());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const TolvaTokens& t = tokens();

    // Only the dialog form gets this title bar and the footer below. On the page both are left
    // out, since HabitMomentsPage draws its own header.
    if (asDialog) {
        m_top = new QWidget(this);
        auto* topCol = new QVBoxLayout(m_top);
        topCol->setContentsMargins(0, 0, 0, 0);
        topCol->setSpacing(0);
        auto* titleBar = new QHBoxLayout;
        titleBar->setContentsMargins(24, 16, 12, 12);
        titleBar->addWidget(plainLabel(u"Momentos del día"_s, TolvaType::titleStyle(t.ink, 20)), 1);
        auto* close = new KitButton(ButtonVariant::icon, {}, this);
        close->setObjectName(keys::momentsClose());
        close->setGlyph(glyph::kClose);
        close->setToolTip(u"Cerrar"_s);
        close->setAccessibleName(u"Cerrar"_s);
        connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        titleBar->addWidget(close, 0, Qt::AlignTop);
        topCol->addLayout(titleBar);
        topCol->addWidget(divider(m_top));
        outer->addWidget(m_top);
    }

    // The dialog takes its height from its content, so its scroll area has to report that height;
    // the page simply fills the room it has.
    m_scroll = asDialog ? new FittingScroll(this) : new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list shows the surface it sits on.
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setPalette(clear);
    list->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(24, 12, 24, 24);
    col->setSpacing(0);
    m_intro = plainLabel(u"Ordenan tus hábitos a lo largo del día. Los demás valen a cualquier hora."_s,
                         activeTheme().text.bodyMedium.withSize(14).withColor(t.inkMuted));
    col->addWidget(m_intro);
    col->addSpacing(16);
    m_bar = new _DayBar(list);
    col->addWidget(m_bar);

    // The 8 px gap above the notice belongs to this outer widget, so hiding it removes the gap as
    // well. The undo and restore rows further down are wrapped for the same reason.
    m_overlap = new QWidget(list);
    auto* ov = new QVBoxLayout(m_overlap);
    ov->setContentsMargins(0, 8, 0, 0);
    auto* overlapBox = new Box([] { return tokens().warnSoft; }, false, 6, m_overlap);
    overlapBox->setObjectName(keys::momentsOverlap());
    auto* oh = new QHBoxLayout(overlapBox);
    oh->setContentsMargins(10, 4, 4, 4);
    oh->setSpacing(8);
    oh->addWidget(new TolvaIcon(kWarning, 18, t.warn), 0, Qt::AlignVCenter);
    m_overlapText = plainLabel({}, small(t.ink), overlapBox);
    oh->addWidget(m_overlapText, 1);
    auto* fix = dialogButton(ButtonVariant::text, u"Ajustar"_s, overlapBox);
    fix->setObjectName(keys::momentsFixOverlap());
    connect(fix, &QAbstractButton::clicked, this, &_MomentsContent::_fixOverlap);
    oh->addWidget(fix, 0, Qt::AlignVCenter);
    ov->addWidget(overlapBox);
    col->addWidget(m_overlap);

    col->addSpacing(16);
    auto* cardBody = new QWidget;
    auto* cardCol = new QVBoxLayout(cardBody);
    cardCol->setContentsMargins(0, 0, 0, 0);
    cardCol->setSpacing(0);
    m_rows = new KeyedColumn(cardBody);
    cardCol->addWidget(m_rows);
    m_add = new AddRow(cardBody);
    connect(m_add, &QAbstractButton::clicked, this, &_MomentsContent::_addMoment);
    cardCol->addWidget(m_add);
    col->addWidget(new TolvaCard(cardBody, QMargins(0, 0, 0, 0), 16, false, list));

    m_undo = new QWidget(list);
    auto* uv = new QVBoxLayout(m_undo);
    uv->setContentsMargins(0, 12, 0, 0);
    auto* undoBox = new Box([] { return tokens().panel; }, true, 6, m_undo);
    auto* uh = new QHBoxLayout(undoBox);
    uh->setContentsMargins(12, 4, 4, 4);
    m_undoText = plainLabel({}, small(t.inkMuted), undoBox);
    uh->addWidget(m_undoText, 1);
    auto* undo = dialogButton(ButtonVariant::text, u"Deshacer"_s, undoBox);
    undo->setObjectName(keys::momentsUndo());
    connect(undo, &QAbstractButton::clicked, this, &_MomentsContent::undo);
    uh->addWidget(undo);
    uv->addWidget(undoBox);
    col->addWidget(m_undo);

    m_restore = new QWidget(list);
    auto* rv = new QHBoxLayout(m_restore);
    rv->setContentsMargins(0, 12, 0, 0);
    auto* restore = dialogButton(ButtonVariant::text, u"Restaurar Mañana, Tarde y Noche"_s, m_restore);
    restore->setObjectName(keys::momentsRestore());
    connect(restore, &QAbstractButton::clicked, this, &_MomentsContent::_restoreDefaults);
    rv->addWidget(restore);
    rv->addStretch(1);
    col->addWidget(m_restore);
    // Takes up spare height, so a short list stays at the top instead of spreading out.
    col->addStretch(1);
    // Done once the layout is in place, as QScrollArea expects; the scroll area owns the list from
    // here on.
    m_scroll->setWidget(list);
    outer->addWidget(m_scroll, 1);

    if (asDialog) {
        m_bottom = new QWidget(this);
        auto* bottomCol = new QVBoxLayout(m_bottom);
        bottomCol->setContentsMargins(0, 0, 0, 0);
        bottomCol->setSpacing(0);
        bottomCol->addWidget(divider(m_bottom));
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(24, 12, 24, 16);
        footer->addStretch(1);
        auto* done = dialogButton(ButtonVariant::filled, u"Listo"_s, this);
        done->setObjectName(keys::momentsDone());
        connect(done, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        footer->addWidget(done);
        bottomCol->addLayout(footer);
        outer->addWidget(m_bottom);
    }

    // Has to follow the construction of the widgets, because refresh writes to the labels, the bar
    // and the rows made above. The direct call then fills in the first state.
    m_controller = AppScope::of<AppController>(this, [this] { refresh(); });
    refresh();
}

// The height the whole editor would like at this width, without scrolling: title bar, list and
// footer, where a missing bar counts as 0. showHabitMomentsDialog uses it to size the dialog.
int _MomentsContent::naturalHeight(int width) const {
    QWidget* list = m_scroll->widget();
    const int body = list->hasHeightForWidth() ? list->heightForWidth(width) : list->sizeHint().height();
    const int top = m_top ? m_top->sizeHint().height() : 0;
    const int bottom = m_bottom ? m_bottom->sizeHint().height() : 0;
    return top + body + 2 + bottom;
}

// Rebuilds what is shown from the controller's current state. It keeps no edits of its own apart
// from m_removed, so it can be called again at will after a write.
void _MomentsContent::refresh() {
    if (!m_controller) return;
    const TolvaTokens& t = tokens();
    recolour(m_intro, QPalette::WindowText, t.inkMuted);
    recolour(m_overlapText, QPalette::WindowText, t.ink);
    recolour(m_undoText, QPalette::WindowText, t.inkMuted);
    m_moments = m_controller->habitMoments();
    // One reading of the clock serves both the "Ahora" chip and the bar's marker, so the two
    // cannot disagree around a change of minute.
    const dates::Now now(m_controller->clock());
    const std::optional<HabitMoment> current = currentHabitMoment(m_moments, now);
    const QTime local = now.local().time();
    // Local time as a share of the day: 14:24 is 864 minutes, which gives 0.6.
    m_bar->setMoments(m_moments, (local.hour() * 60 + local.minute()) / 1440.0);

    const std::optional<MomentOverlap> overlap = habitMomentOverlap(m_moments);
    m_overlap->setVisible(overlap.has_value());
    if (overlap) m_overlapText->setText(momentOverlapText(*overlap));

    QList<KeyedColumn::Entry> entries;
    const int count = int(m_moments.size());
    for (int i = 0; i < count; ++i) {
        // A copy, because the update function below captures the moment by value and must not
        // depend on m_moments staying as it is.
        const HabitMoment m = m_moments[i];
        const bool isNow = current && current->id == m.id;
        KeyedColumn::Entry e;
        // The key comes from the moment's id and not from its index, so it stays the same when the
        // moment changes place.
        e.key = keys::momentEntry(m.id);
        // The entry holds the row, so each has its own key.
        e.create = [this] {
            auto* holder = new QWidget;
            auto* v = new QVBoxLayout(holder);
            v->setContentsMargins(0, 0, 0, 0);
            v->addWidget(new _MomentRow(this, holder));
            return holder;
        };
        // The widget handed in is the holder made by create, so the row has to be looked up inside
        // it.
        e.update = [m, i, count, isNow](QWidget* w) { w->findChild<_MomentRow*>()->set(m, i, count, isNow); };
        entries << e;
    }
    m_rows->setEntries(entries);
    static_cast<AddRow*>(m_add)->setFull(count >= kMaxHabitMoments);

    m_undo->setVisible(m_removed.has_value());
    if (m_removed) m_undoText->setText(removedMomentText(*m_removed));
    m_restore->setVisible(!_isDefault(m_moments));
    // Rows and notices come and go, so the surrounding layout is told that the preferred height
    // may have changed.
    updateGeometry();
}

// The gate through which the rows and buttons reach the controller. An empty plan ends here, so
// callers can pass on "nothing to do" without checking.
void _MomentsContent::write(const QList<MomentWrite>& writes) {
    if (m_controller && !writes.isEmpty()) applyMomentWrites(*m_controller, writes);
}

void _MomentsContent::_addMoment() {
    if (!m_controller) return;
    // At the limit the plan is empty and nothing is written, even if the click arrived before the
    // add row was disabled.
    write(addMomentWrites(m_controller->habitMoments()));
}

// Uses m_moments because the indices come from rows filled out of that same list.
void _MomentsContent::move(int from, int to) { write(moveMomentWrites(m_moments, from, to)); }

void _MomentsContent::remove(const HabitMoment& moment) {
    write({MomentWrite::removeOf(moment.id)});
    // A single slot: deleting a second moment replaces the first, so undo brings back the latest
    // one only. The whole moment is kept, so it can return with its id, times and position.
    m_removed = moment;
    refresh();
}

void _MomentsContent::undo() {
    if (!m_removed) return;
    const HabitMoment back = *m_removed;
    // Emptied before the write, so a refresh set off by it already finds nothing to undo and hides
    // the notice.
    m_removed.reset();
    write({MomentWrite::saveOf(back)});
    refresh();
}

void _MomentsContent::_fixOverlap() {
    // One press settles one overlap; if another remains, the next refresh finds it and the notice
    // stays with a new text.
    if (const std::optional<MomentWrite> w = fixOverlapWrite(m_moments)) write({*w});
}

void _MomentsContent::_restoreDefaults() {
    QPointer<_MomentsContent> self(this);
    ConfirmOptions o;
    o.message = u"Se borrarán los momentos que hayas creado y se deshará lo cambiado en Mañana, Tarde y Noche."_s;
    o.destructive = true;
    confirm(
        this, u"Restaurar"_s, u"¿Restaurar los momentos?"_s,
        [self](bool yes) {
            if (!self || !yes || !self->m_controller) return;
            // The list is read on confirmation, so moments added or removed while the question was
            // open are taken into account.
            self->write(restoreMomentWrites(self->m_controller->habitMoments()));
        },
        o);
}

// ---- page, dialog and sheet ---------------------------------------------------------------------

HabitMomentsPage::HabitMomentsPage(QWidget* context, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 24, 4);
    header->setSpacing(8);
    // Without a close button a fixed gap takes its room, so the title does not stick to the edge.
    if (QWidget* close = dialogCloseButton(context ? context : parent)) {
        close->setObjectName(keys::momentsClose());
        header->addWidget(close);
    } else {
        header->addSpacing(12);
    }
    header->addWidget(plainLabel(u"Momentos del día"_s, TolvaType::titleStyle(tokens().ink, 20)), 1);
    col->addLayout(header);
    col->addWidget(new _MomentsContent(false, this), 1);
}

Route* showHabitMomentsDialog(QWidget* context, RouteDone done) {
    OverlayHost* host = OverlayHost::of(context);
    auto* content = new _MomentsContent(true, host);
    DialogOrSheet forms;
    // In the sheet the list stops short of the window's top (the drag handle above it).
    forms.reshape = [](QWidget* core, bool sheet) {
        // In a window 800 px high the limit is 704, and the sheet's content gets 680 after the 24
        // px for the handle. As a dialog the cap is lifted again, which matters when the same
        // content was a sheet before.
        QWidget* window = core->window();
        const int limit = window ? window->height() * 88 / 100 : 600;
        core->setMaximumHeight(sheet ? limit - 24 : QWIDGETSIZE_MAX);
    };
    forms.dialog = [](DialogSurface*, QWidget* core) {
        // The size function outlives this call, so it holds the content weakly and falls back to
        // kDialogHeight when the content is gone.
        QPointer<_MomentsContent> sized(static_cast<_MomentsContent*>(core));
        OverlayOptions o;
        o.size = [sized](QSize win) {
            // A window 1000 px wide gives 560, one of 500 gives 468: at least 32 px of width stay
            // free around the dialog.
            const int w = std::min(kDialogWidth, win.width() - 32);
            const int h = sized ? sized->naturalHeight(w) + 3 : kDialogHeight;
            // The smallest of three wins: the content's height, 680, and the window's height less
            // 64. A 700 px window therefore allows 636, and a longer list scrolls.
            return QSize(w, std::min({h, kDialogHeight, win.height() - 64}));
        };
        o.followContent = true;
        return o;
    };
    return showDialogOrSheet(context, content, forms, std::move(done));
}

void fillHabitMomentsSlots(HabitsPageSlots& table) {
    // An entry that is already set is kept, so a caller can put its own function in the table
    // first.
    if (!table.showHabitMomentsDialog) table.showHabitMomentsDialog = [](QWidget* context) { showHabitMomentsDialog(context); };
}

}  // namespace verdanel
