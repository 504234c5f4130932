/*
 * Builds a small entry card, places it near an anchor on a transparent layer as large as the
 * window, and pushes that layer onto the overlay host as a route. The layer positions the card
 * whenever it is resized, and the card's text field gets the initial focus. Enter in the field
 * either hands the text to the caller and leaves the card open, or closes the route when the text
 * is blank. One opacity transition in the layer drives both the card's pop-in effect and the
 * strength of the shadow painted around it.
 */
#include "ui/kit/quick_add_popover.h"

#include <QAction>
#include <QGraphicsEffect>
#include <QPointer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/transition.h"

namespace verdanel {

// An anchor at (990, 780) in a 1000 x 800 area asks for (974, 790) and is pulled back to (676,
// 630). In an area 300 wide the right limit would be -24; the inner max raises it to 12, because
// std::clamp needs its lower bound not to exceed its upper one.
QPoint quickAddPopoverPosition(QPoint anchor, QSize area) {
    const int left = std::clamp(anchor.x() - 16, 12, std::max(12, area.width() - kQuickAddPopoverWidth - 12));
    const int top = std::clamp(anchor.y() + 10, 12, std::max(12, area.height() - 170));
    return {left, top};
}

namespace {

// One line of text in a style, elided with "…" when it does not fit.
class ElidedText : public QWidget {
public:
    ElidedText(const QString& text, TextStyle style, Qt::Alignment align)
        : m_text(text), m_style(std::move(style)), m_align(align) {
        // Ignoring the width hint lets the layout make the widget narrower than its text, which is
        // when the eliding applies.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAccessibleName(text);
    }
    void setText(const QString& text) {
        m_text = text;
        setAccessibleName(text);
        // The size hint depends on the text, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    // toSize rounds to the nearest pixel, so a width of 40.4 would become 40 and elide a text that
    // should fit; the extra pixel prevents that.
    QSize sizeHint() const override { return measureText(m_text, m_style, -1, {m_align, 1, false}).toSize() + QSize(1, 1); }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawText(p, rect(), m_text, m_style, {m_align | Qt::AlignVCenter, 1, false});
    }

private:
    QString m_text;
    TextStyle m_style;
    Qt::Alignment m_align;
};

QFont uiFont(int px, int weight) {
    QFont f = activeTheme().font;
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

class QuickAddCard : public QWidget {
public:
    QuickAddCard(const QString& title, const QString& hint, std::function<void(const QString&)> onAdd)
        : m_onAdd(std::move(onAdd)) {
        setObjectName(keys::quickAddPopover());
        setAttribute(Qt::WA_StyledBackground, false);
        const TolvaTokens& t = activeTheme().tokens;
        // Widgets below are created without a parent: adding them to this layout, directly or
        // through a nested row, makes the card their owner.
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(16, 12, 8, 12);
        col->setSpacing(0);

        auto* header = new QHBoxLayout;
        header->setSpacing(4);
        header->addWidget(new ElidedText(title, TextStyle{uiFont(14, 700), t.inkMuted}, Qt::AlignLeft), 1);
        auto* close = new KitButton(ButtonVariant::icon);
        close->setObjectName(keys::quickAddPopoverClose());
        close->setGlyph(glyph::kClose);
        close->setProperty(kIconSizeProperty, 18.0);
        QPalette cp = close->palette();
        cp.setColor(QPalette::WindowText, t.inkFaint);
        close->setPalette(cp);
        close->setToolTip(plainToolTip(QStringLiteral("Cerrar (Esc)")));
        close->setAccessibleName(QStringLiteral("Cerrar"));
        // Reachable with Tab, but a click does not take the focus from the field.
        close->setFocusPolicy(Qt::TabFocus);
        // Neither the card nor the stage keeps its route; closeRoute gets the widget itself.
        connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        header->addWidget(close);
        col->addLayout(header);

        m_field = new QLineEdit;
        m_field->setObjectName(keys::quickAddPopoverField());
        m_field->setPlaceholderText(hint);
        m_field->setFont(uiFont(14, 400));
        m_field->setMinimumHeight(32);
        QPalette fp = m_field->palette();
        fp.setColor(QPalette::Text, t.ink);
        m_field->setPalette(fp);
        m_field->addAction(TolvaIcons::icon(IconGlyph{0xE3D5}, t.accent), QLineEdit::LeadingPosition);
        connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
        auto* fieldRow = new QHBoxLayout;
        // These 8 and the card's own right margin of 8 match the 16 on the left. The header has no
        // such margin, so the close button sits nearer the edge.
        fieldRow->setContentsMargins(0, 0, 8, 0);
        fieldRow->addWidget(m_field);
        col->addLayout(fieldRow);
        col->addSpacing(8);

        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(0, 0, 8, 0);
        footer->setSpacing(0);
        m_check = new TolvaIcon(IconGlyph{0xE183}, 14, t.accent);
        footer->addWidget(m_check);
        footer->addSpacing(4);
        m_count = new ElidedText({}, TextStyle{uiFont(12, 600), t.accent}, Qt::AlignLeft);
        m_count->setObjectName(keys::quickAddPopoverCount());
        // Unlike the other texts, the count takes the width of its content, and the hint after it
        // gets the rest of the row.
        m_count->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        footer->addWidget(m_count);
        // A widget rather than layout spacing, so that the gap can be hidden together with the
        // count.
        m_countGap = new QWidget;
        m_countGap->setFixedWidth(8);
        footer->addWidget(m_countGap);
        footer->addWidget(new ElidedText(QStringLiteral("Intro añade otra · Esc cierra"),
                                         TextStyle{uiFont(12, 400), t.inkFaint}, Qt::AlignRight), 1);
        col->addLayout(footer);
        // Nothing has been added yet, so this hides the check mark, the count and the gap.
        showCount();
    }

    QLineEdit* field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        paintOutlinedBox(p, QRectF(rect()), 16, t.card, t.border);
    }

private:
    // The text is trimmed before the test, so a field of spaces closes the card just as an empty
    // one does. Otherwise the title is handed over first, then the field is emptied and the count
    // raised. A missing callback still clears and counts.
    void submit() {
        const QString title = m_field->text().trimmed();
        if (title.isEmpty()) {
            closeRoute(this);
            return;
        }
        if (m_onAdd) m_onAdd(title);
        m_field->clear();
        ++m_added;
        showCount();
        // Typing can go on at once, even if the callback moved the focus elsewhere.
        m_field->setFocus(Qt::OtherFocusReason);
    }

    void showCount() {
        const bool any = m_added > 0;
        m_check->setVisible(any);
        m_count->setVisible(any);
        m_countGap->setVisible(any);
        // The singular is used for exactly 1. At 0 the text is set too, but its label is hidden.
        m_count->setText(m_added == 1 ? QStringLiteral("1 añadida") : QStringLiteral("%1 añadidas").arg(m_added));
    }

    std::function<void(const QString&)> m_onAdd;
    QLineEdit* m_field;
    TolvaIcon* m_check;
    ElidedText* m_count;
    QWidget* m_countGap;
    int m_added = 0;
};

// Fades the card in while scaling it from 0.96 to 1 about its top-left corner.
class PopInEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setProgress(double t) {
        m_t = t;
        update();
    }

protected:
    // Draws a pixmap of the card instead of the card itself. Halfway, at 0.5, it has half the
    // opacity and a scale of 0.98. The scale does not exceed 1 for a progress up to 1, so the
    // picture stays within the effect's default bounds.
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(painter->opacity() * m_t);
        const double scale = 0.96 + 0.04 * m_t;
        painter->scale(scale, scale);
        painter->drawPixmap(offset, pm);
        painter->restore();
    }

private:
    double m_t = 0;
};

// The whole window under the card: transparent, a click on it closes the popover.
class QuickAddStage : public QWidget {
public:
    QuickAddStage(QuickAddCard* card, QPoint anchor) : m_card(card), m_anchor(anchor) {
        setAccessibleName(QStringLiteral("Cerrar"));
        card->setParent(this);
        // With no animation time the opacity stays at its initial 1 and no effect is installed:
        // card and shadow appear complete at once.
        if (TolvaMotion::ofMs(120) <= 0) return;
        m_opacity.jumpTo(0.0);
        m_fade = new PopInEffect(card);  // at 0 until the first frame
        // The card takes ownership of the effect, so the stage only watches it through a QPointer.
        card->setGraphicsEffect(m_fade);
        m_opacity.animateTo(1.0, 120);
    }

protected:
    // Runs again on each window resize, so the card is pushed back inside when the window shrinks.
    // The anchor is in the host's coordinates, which are also the stage's because the stage fills
    // the host.
    void resizeEvent(QResizeEvent*) override {
        const QPoint at = quickAddPopoverPosition(m_anchor, size());
        // heightForWidth is negative when the layout's height does not depend on its width; the
        // size hint is used then.
        const int h = m_card->heightForWidth(kQuickAddPopoverWidth) > 0 ? m_card->heightForWidth(kQuickAddPopoverWidth)
                                                                          : m_card->sizeHint().height();
        m_card->setGeometry(at.x(), at.y(), kQuickAddPopoverWidth, h);
    }
    // The card does not handle presses on its own blank areas, so they travel up to the stage.
    // Without the geometry test they would close the popover.
    void mousePressEvent(QMouseEvent* e) override {
        if (!m_card->geometry().contains(e->position().toPoint())) closeRoute(this);
    }
    // The shadow is painted here because the card cannot paint outside its own rectangle. Its
    // radius of 16 repeats the card's corner radius. The alpha follows the transition: the
    // fallback's 60 is 30 at half opacity.
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QColor shade = t.raised.isEmpty() ? QColor(0, 0, 0, 60) : t.raised.last().color;
        shade.setAlphaF(float(shade.alphaF() * m_opacity.value()));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintShadows(p, m_card->geometry(), 16, {{QPointF(0, 6), 12, shade}});
    }

private:
    QuickAddCard* m_card;
    QPoint m_anchor;
    QPointer<PopInEffect> m_fade;
    // Declared after the effect pointer, which its callback reads. The callback passes each value
    // to the effect and repaints the shadow. Once the transition stops it disables the effect, so
    // the card is painted directly again instead of through a pixmap.
    Transition<double> m_opacity{1.0, [this] {
        if (m_fade) {
            m_fade->setProgress(m_opacity.value());
            if (!m_opacity.running()) m_fade->setEnabled(false);
        }
        update();
    }};
};

}  // namespace

// The context must have an overlay host, since the host is used at once to convert the anchor. The
// stage becomes the card's parent before it is pushed. The route's result is ignored, so `done`
// cannot tell how the popover was closed.
Route* showQuickAddPopover(QWidget* context, QPoint globalAnchor, std::function<void(const QString&)> onAdd,
                           const QString& title, const QString& hint, std::function<void()> done) {
    OverlayHost* host = OverlayHost::of(context);
    auto* card = new QuickAddCard(title, hint, std::move(onAdd));
    auto* stage = new QuickAddStage(card, host->mapFromGlobal(globalAnchor));
    OverlayOptions o;
    o.barrier = Qt::transparent;
    o.placement = OverlayPlacement::fill;
    o.initialFocus = card->field();
    return host->push(stage, o, [done = std::move(done)](RouteResult) {
        if (done) done();
    });
}

}  // namespace verdanel
