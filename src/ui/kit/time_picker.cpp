/*
 * Builds a modal card for picking an hour and a minute and pushes it on the overlay host of the
 * caller's window. Two wrapping spin boxes hold the state; the arrow buttons and typed digits
 * change them, and nothing is reported until the card closes. The accept button and Enter both go
 * through answer(), which reads the boxes and closes the route with a time, while the cancel
 * button closes it with no value.
 */
#include "ui/kit/time_picker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

namespace {

// A bare code point selects the duotone font. Neither glyph is in the layered table of the icon
// code, so secondaryOf() finds no second layer for them.
constexpr IconGlyph kUp{0xE13D};    // caret up
constexpr IconGlyph kDown{0xE137};  // caret down

// Two digits always ("09"), wrapping from the last value to the first.
class TwoDigitSpin : public QSpinBox {
public:
    // The value is clamped to 0..maximum. With wrapping on, stepping up from 23 gives 0 and
    // stepping down from 0 gives 23; the other box is not touched.
    TwoDigitSpin(int maximum, int value) {
        setRange(0, maximum);
        setWrapping(true);
        setValue(value);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setAlignment(Qt::AlignCenter);
        setFrame(false);
    }

protected:
    // Pads to width 2 in base 10 with zeros, so 9 shows as "09" and 23 stays "23".
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

class TimePickerCard : public DialogSurface {
public:
    TimePickerCard(const QTime& initial, const TimePickerOptions& options) : DialogSurface(Shape::dialog) {
        setObjectName(keys::timePicker());
        setPreferredWidth(280);
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        QVBoxLayout* col = column();
        col->setContentsMargins(20, 20, 20, 16 + bandDepth());
        col->setSpacing(0);
        if (!options.helpText.isEmpty()) {
            col->addWidget(plainLabel(options.helpText, th.text.labelLarge.withColor(t.inkMuted)));
            col->addSpacing(12);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
        // Both boxes must exist before spinColumn() runs, because the arrow handlers capture the
        // pointer by value.
        m_hour = field(23, initial.hour(), keys::timePickerHour(), QStringLiteral("Hora"));
        m_minute = field(59, initial.minute(), keys::timePickerMinute(), QStringLiteral("Minutos"));
        row->addLayout(spinColumn(m_hour, keys::timePickerHour()));
        auto* colon = plainLabel(QStringLiteral(":"), th.text.headlineMedium.withColor(t.inkMuted));
        colon->setWordWrap(false);
        row->addWidget(colon, 0, Qt::AlignVCenter);
        row->addLayout(spinColumn(m_minute, keys::timePickerMinute()));
        row->addStretch(1);
        col->addLayout(row);
        col->addSpacing(16);

        const DialogActions actions = dialogActions(QStringLiteral("Aceptar"), keys::timePickerCancel(), keys::timePickerOk());
        auto* cancel = actions.cancel;
        auto* ok = actions.accept;
        col->addLayout(actions.row);
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { answer(); });
    }

    QSpinBox* hour() const { return m_hour; }

protected:
    // A spin box ignores Enter after interpreting its text, so the key travels up to the card and
    // is answered here. Other keys keep the base dialog's handling.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            answer();
            return;
        }
        DialogSurface::keyPressEvent(e);
    }

private:
    QSpinBox* field(int maximum, int value, const QString& key, const QString& name) {
        const Theme& th = activeTheme();
        auto* spin = new TwoDigitSpin(maximum, value);
        spin->setObjectName(key);
        spin->setAccessibleName(name);
        QFont f = th.text.headlineMedium.font;
        f.setPixelSize(36);
        f.setWeight(QFont::DemiBold);
        spin->setFont(f);
        spin->setFixedSize(76, 56);
        // Changes a copy of the box's palette, so roles other than Base and Text stay as they
        // were.
        QPalette pal = spin->palette();
        pal.setColor(QPalette::Base, th.tokens.panel);
        pal.setColor(QPalette::Text, th.tokens.ink);
        spin->setPalette(pal);
        spin->setAutoFillBackground(true);
        return spin;
    }

    QVBoxLayout* spinColumn(QSpinBox* spin, const QString& key) {
        auto* c = new QVBoxLayout;
        c->setSpacing(4);
        c->addWidget(arrow(kUp, key + QStringLiteral("-mas"), QStringLiteral("Más"), [spin] { spin->stepUp(); }), 0,
                     Qt::AlignHCenter);
        c->addWidget(spin, 0, Qt::AlignHCenter);
        c->addWidget(arrow(kDown, key + QStringLiteral("-menos"), QStringLiteral("Menos"), [spin] { spin->stepDown(); }),
                     0, Qt::AlignHCenter);
        return c;
    }

    // The click handler is tied to the card as its context object. Auto-repeat emits clicked again
    // while the button is held, so the value keeps stepping. Focus comes by Tab alone: a mouse
    // click on an arrow leaves the focus where it was.
    KitButton* arrow(const IconGlyph& glyph, const QString& key, const QString& tip, std::function<void()> step) {
        auto* b = new KitButton(ButtonVariant::icon);
        b->setObjectName(key);
        b->setGlyph(glyph);
        b->setProperty(kIconSizeProperty, 18.0);
        b->setToolTip(plainToolTip(tip));
        b->setAccessibleName(tip);
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoRepeat(true);
        QObject::connect(b, &QAbstractButton::clicked, this, std::move(step));
        return b;
    }

    // Text still being edited is settled first; an emptied box falls back to its previous value.
    // The ranges 0..23 and 0..59 guarantee a valid QTime, with seconds at zero.
    void answer() {
        m_hour->interpretText();
        m_minute->interpretText();
        closeRoute(this, QTime(m_hour->value(), m_minute->value()));
    }

    QSpinBox* m_hour;
    QSpinBox* m_minute;
};

}  // namespace

// Midnight is a valid QTime and is kept; only an invalid one, such as a default-constructed QTime,
// becomes 09:00. Seconds in the initial time are dropped: 14:30:45 accepted unchanged answers
// 14:30.
Route* showTimePicker(QWidget* context, const QTime& initial, std::function<void(std::optional<QTime>)> done,
                      const TimePickerOptions& options) {
    auto* card = new TimePickerCard(initial.isValid() ? initial : QTime(9, 0), options);
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.initialFocus = card->hour();
    return OverlayHost::of(context)->push(card, o, resultAs<QTime>(std::move(done)));
}

}  // namespace verdanel
