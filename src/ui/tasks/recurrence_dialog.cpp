/*
 * Builds the card that edits a repeat rule and pushes it as an overlay whose answer reaches the
 * caller's callback. A RecurrenceDraft inside the card holds the state: click handlers, the unit
 * menu and the date picker change the draft and then call sync(), which brings the widgets back in
 * line with it. The widgets therefore only display and report clicks, and a new control needs both
 * a handler that writes the draft and a line in sync(). Saving closes the route with a
 * RecurrenceChoice made from the draft, while cancelling closes it with no value.
 */
#include "ui/tasks/recurrence_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/dates.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/menus.h"
#include "ui/kit/tolva_icons.h"
#include "ui/tasks/task_repeat.h"

// The choice travels inside a QVariant from closeRoute() to the callback. The macro specialises a
// global Qt template, so it has to stand outside the verdanel namespace and ahead of the first
// fromValue().
Q_DECLARE_METATYPE(verdanel::RecurrenceChoice)

namespace verdanel {

namespace {

constexpr IconGlyph kMinus{0xE32B};
constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kCaretDown{0xE137};
constexpr IconGlyph kCalendar{0xE10B};
constexpr IconGlyph kRepeat{0xE037};

// A section title: small bold capitals in the faint colour, spaced 0.3.
QLabel* sectionTitle(const QString& text) {
    const Theme& th = activeTheme();
    TextStyle s = th.text.labelSmall.withSize(11).withWeight(700).withColor(th.tokens.inkFaint);
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    auto* l = plainLabel(text, s);
    // The columns these titles go into have zero spacing, so the gap above and below a section
    // comes from these margins alone.
    l->setContentsMargins(0, 14, 0, 6);
    return l;
}

// One single choice: a round mark and its text, with an optional line under it.
class ChoiceMark : public QAbstractButton {
public:
    ChoiceMark(const QString& text, const QString& subtitle = {}) : m_subtitle(subtitle) {
        setText(text);
        // A checkable button flips itself on a click, so pressing a mark that is already on would
        // turn it off. The card's sync() runs after the click and sets it again from the draft.
        setCheckable(true);
        // The "ends" marks and the "counts from" marks share one parent widget. Automatic
        // exclusion would treat them as a single group, and picking a start would clear the chosen
        // end.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Measures at 380, the fixed width of the scrolling column, with 40 taken off for the ring and
    // the margins around the text. A text 20 high gives 20 + 20 = 40; a subtitle 16 high adds 2 +
    // 16, making 58. Short texts still get 36.
    QSize sizeHint() const override {
        const Theme& th = activeTheme();
        const int w = 380;
        int h = 20 + int(measureText(text(), th.text.bodyMedium, w - 40).height());
        if (!m_subtitle.isEmpty()) h += 2 + int(measureText(m_subtitle, th.text.bodySmall, w - 40).height());
        return {w, std::max(36, h)};
    }
    // The same sum as sizeHint() for the width really given: a narrower mark wraps its text onto
    // more lines and must grow. Change both together.
    int heightForWidth(int w) const override {
        const Theme& th = activeTheme();
        int h = 20 + int(measureText(text(), th.text.bodyMedium, w - 40).height());
        if (!m_subtitle.isEmpty()) h += 2 + int(measureText(m_subtitle, th.text.bodySmall, w - 40).height());
        return std::max(36, h);
    }
    // The size policy doesn't carry the height-for-width flag, so without this override the layout
    // would not ask heightForWidth().
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.panel);
            p.drawRoundedRect(rect(), 8, 8);
        }
        // The ring covers 8 to 24 across and 11 to 27 down, fixed to the top so that it stays
        // beside the first line when the text wraps.
        const QRectF ring(8, 11, 16, 16);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(isChecked() ? t.accent : t.borderStrong, 1.6));
        p.drawEllipse(ring);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.accent);
            p.drawEllipse(ring.adjusted(4, 4, -4, -4));
        }
        // Text starts at 34 and stops 6 before the right edge. Together they are the 40 that
        // sizeHint() and heightForWidth() subtract; if they differed, the text could wrap into
        // more lines than the height allows for.
        const double x = 34;
        const QSizeF first = measureText(text(), th.text.bodyMedium, width() - x - 6);
        drawText(p, QRectF(x, 9, width() - x - 6, first.height()), text(), th.text.bodyMedium.withColor(t.ink));
        if (!m_subtitle.isEmpty())
            drawText(p, QRectF(x, 11 + first.height(), width() - x - 6, height()), m_subtitle,
                     th.text.bodySmall.withColor(t.inkMuted));
    }
    // The background depends on underMouse(), which is read while painting, so entering and
    // leaving have to ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString m_subtitle;
};

// A weekday toggle: its letter in a circle, filled in the accent colour while on.
class DayToggle : public QAbstractButton {
public:
    // The click flips the button first and then the card's handler changes the draft; sync() sets
    // the checked state from the draft, whose set of days has the last word.
    explicit DayToggle(const QString& letter) {
        setText(letter);
        setCheckable(true);
        setFixedSize(38, 38);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Two pixels in on each side, so the 38 square holds a circle 34 wide and the outline
        // isn't cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.accent);
        } else {
            p.setPen(QPen(t.border, 1));
            p.setBrush(underMouse() ? t.panel : t.card);
        }
        p.drawEllipse(r);
        p.setPen(isChecked() ? t.onAccent : t.ink);
        p.setFont(th.text.labelLarge.withWeight(600).font);
        p.drawText(r, Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// A number between "Menos" and "Más".
class Stepper : public QWidget {
public:
    // Holds no number of its own: a press only calls `step` with -1 or +1, and the owner must
    // change its value and then call set() to show it. `keyBase` names the value label, the other
    // two keys the buttons.
    Stepper(const QString& keyBase, const QString& lessKey, const QString& moreKey, const QString& tip,
            std::function<void(int)> step) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        m_less = button(kMinus, lessKey, QStringLiteral("Menos"), [step] { step(-1); });
        m_more = button(kPlus, moreKey, QStringLiteral("Más"), [step] { step(1); });
        const Theme& th = activeTheme();
        m_value = plainLabel({}, th.text.titleMedium.withWeight(600).withColor(th.tokens.ink));
        m_value->setObjectName(keyBase);
        m_value->setWordWrap(false);
        m_value->setAlignment(Qt::AlignCenter);
        // Keeps the plus button from moving when a short number gains a digit, as from 9 to 10.
        m_value->setMinimumWidth(40);
        m_value->setToolTip(plainToolTip(tip));
        row->addWidget(m_less);
        row->addWidget(m_value);
        row->addWidget(m_more);
    }
    // Shows the value and closes the ends of the range 1 to `maximum`: at 1 the minus button is
    // disabled, at `maximum` the plus button. It doesn't clamp, so the value has to arrive in
    // range.
    void set(int value, int maximum) {
        m_value->setText(QString::number(value));
        m_less->setEnabled(value > 1);
        m_more->setEnabled(value < maximum);
    }

private:
    KitButton* button(const IconGlyph& glyph, const QString& key, const QString& tip, std::function<void()> onClick) {
        auto* b = new KitButton(ButtonVariant::icon);
        b->setObjectName(key);
        b->setGlyph(glyph);
        b->setProperty(kIconSizeProperty, 16.0);
        b->setToolTip(plainToolTip(tip));
        b->setAccessibleName(tip);
        // Holding the button down keeps emitting clicked. When a step reaches a limit, set()
        // disables the button and that also ends the repetition.
        b->setAutoRepeat(true);
        QObject::connect(b, &QAbstractButton::clicked, b, std::move(onClick));
        return b;
    }
    KitButton* m_less;
    KitButton* m_more;
    QLabel* m_value;
};

// The preview of the rule on the panel colour.
class PreviewBox : public QWidget {
public:
    PreviewBox() {
        setObjectName(keys::repeatPreview());
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(14, 12, 14, 12);
        col->setSpacing(4);
        title = plainLabel({}, activeTheme().text.bodyMedium);
        title->setObjectName(QStringLiteral("titulo"));
        detail = plainLabel({}, activeTheme().text.bodySmall);
        detail->setObjectName(QStringLiteral("detalle"));
        col->addWidget(title);
        col->addWidget(detail);
    }
    // Public because the card's sync() writes their text, colour and visibility directly; the box
    // itself only paints the background.
    QLabel* title;
    QLabel* detail;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(activeTheme().tokens.panel);
        p.drawRoundedRect(rect(), 12, 12);
    }
};

// Restyles a label that already exists, as the preview changes between its normal and its error
// look. Unchanged text isn't set again, which spares a new layout; the colour goes through
// WindowText, the role QLabel draws its text with.
void setStyled(QLabel* label, const QString& text, const TextStyle& style) {
    if (label->text() != text) label->setText(text);
    label->setFont(style.font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    label->setPalette(pal);
}

// Spanish weekday initials from Monday to Sunday. Days are numbered from 1, so day d is at index d
// - 1: day 3 shows "X".
const char* const kLetters[] = {"L", "M", "X", "J", "V", "S", "D"};

// Builds all its sections once and afterwards only shows or hides them, so widget pointers stay
// valid for the card's life and changing the unit doesn't rebuild anything.
class RecurrenceCard : public DialogSurface {
public:
    // The draft is made in the initialiser list because the body below already reads its month
    // labels and what it offers.
    RecurrenceCard(const Recurrence& start, const QString& recurFrom, const QDate& anchor, const QDateTime& now)
        : DialogSurface(Shape::dialog), m_draft(RecurrenceDraft::start(start, recurFrom, anchor)), m_now(now) {
        setObjectName(keys::repeatDialog());
        // The content is 380 wide and the column adds a margin of 24 on each side, hence 48. The
        // scroll area's fixed width and the overlay's size use the same numbers.
        setPreferredWidth(380 + 48);
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        QVBoxLayout* outer = column();
        outer->setContentsMargins(24, 22, 24, 16 + bandDepth());
        outer->setSpacing(0);
        outer->addWidget(plainLabel(QStringLiteral("Repetir"), th.text.titleLarge.withColor(t.ink)));
        outer->addSpacing(8);

        // Only the middle scrolls. The title and the action row are added to the outer column, so
        // they stay in view when the window is too low for the whole content.
        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* body = new QWidget;
        // The card shows through the scrolling column.
        for (QWidget* w : {static_cast<QWidget*>(m_scroll), m_scroll->viewport(), body}) {
            w->setAutoFillBackground(false);
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, Qt::transparent);
            pal.setColor(QPalette::Base, Qt::transparent);
            w->setPalette(pal);
        }
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);

        // Every how many units.
        auto* every = new QHBoxLayout;
        every->setSpacing(8);
        every->addWidget(plainLabel(QStringLiteral("Cada"), th.text.bodyLarge.withColor(t.ink)));
        m_interval = new Stepper(keys::repeatInterval(), keys::repeatIntervalLess(), keys::repeatIntervalMore(),
                                 QStringLiteral("Cada cuánto"), [this](int d) {
                                     // `d` is -1 or +1. With an interval of 2, "Menos" asks for 1,
                                     // and sync() then shows 1 and disables that button.
                                     m_draft.setInterval(m_draft.interval + d);
                                     sync();
                                 });
        every->addWidget(m_interval);
        m_unit = new KitButton(ButtonVariant::outlined);
        m_unit->setObjectName(keys::repeatUnit());
        m_unit->setGlyph(kCaretDown);
        QObject::connect(m_unit, &QAbstractButton::clicked, this, [this] { chooseUnit(); });
        every->addWidget(m_unit);
        every->addStretch(1);
        col->addLayout(every);

        // Weekly: which days.
        m_daysSection = new QWidget;
        auto* daysCol = new QVBoxLayout(m_daysSection);
        daysCol->setContentsMargins(0, 0, 0, 0);
        daysCol->setSpacing(0);
        daysCol->addWidget(sectionTitle(QStringLiteral("QUÉ DÍAS")));
        auto* daysRow = new QHBoxLayout;
        daysRow->setSpacing(4);
        for (int d = 1; d <= 7; ++d) {
            auto* toggle = new DayToggle(QString::fromLatin1(kLetters[d - 1]));
            toggle->setObjectName(keys::repeatDay(d));
            toggle->setToolTip(plainToolTip(dates::weekdayName(d)));
            // `d` is captured by value, so each toggle keeps its own day number after the loop has
            // moved on.
            QObject::connect(toggle, &QAbstractButton::clicked, this, [this, d] {
                m_draft.toggleDay(d);
                sync();
            });
            // Appended in day order: sync() relies on index i being day i + 1.
            m_days << toggle;
            daysRow->addWidget(toggle);
        }
        daysRow->addStretch(1);
        daysCol->addLayout(daysRow);
        col->addWidget(m_daysSection);

        // Monthly: which day of the month.
        m_monthSection = new QWidget;
        auto* monthCol = new QVBoxLayout(m_monthSection);
        monthCol->setContentsMargins(0, 0, 0, 0);
        monthCol->setSpacing(0);
        monthCol->addWidget(sectionTitle(QStringLiteral("QUÉ DÍA DEL MES")));
        // The three month labels are read from the draft only here; sync() doesn't refresh them. A
        // change that lets the draft's labels vary while the dialog is open must also update these
        // marks.
        m_monthDay = mark(monthCol, m_draft.monthDayLabel(), {}, keys::repeatMonthDay(), [this] { m_draft.monthMode = QStringLiteral("day"); });
        m_position = mark(monthCol, m_draft.positionLabel(), {}, keys::repeatPosition(), [this] { m_draft.monthMode = QStringLiteral("pos"); });
        m_last = mark(monthCol, m_draft.lastLabel(), {}, keys::repeatLast(), [this] { m_draft.monthMode = QStringLiteral("last"); });
        // Whether these two marks are offered is settled once, at opening. sync() shows or hides
        // the section around them, which leaves their own visibility alone.
        m_position->setVisible(m_draft.offersPosition());
        m_last->setVisible(m_draft.offersLast());
        col->addWidget(m_monthSection);

        // When it ends.
        col->addWidget(sectionTitle(QStringLiteral("TERMINA")));
        m_never = mark(col, QStringLiteral("Nunca"), {}, keys::repeatNever(), [this] { m_draft.end = QStringLiteral("never"); });
        m_countMark = mark(col, QStringLiteral("Tras varias veces"), {}, keys::repeatCount(),
                           [this] { m_draft.end = QStringLiteral("count"); });
        m_countRow = new QWidget;
        auto* countRow = new QHBoxLayout(m_countRow);
        // The indent of 30 puts the row to the right of the ring, which ends at 24, so it reads as
        // belonging to the mark above. The date row uses the same one.
        countRow->setContentsMargins(30, 0, 0, 4);
        countRow->setSpacing(8);
        m_count = new Stepper(keys::repeatCountValue(), keys::repeatCountLess(), keys::repeatCountMore(),
                              QStringLiteral("Veces, contando la próxima"), [this](int d) {
                                  m_draft.setCount(m_draft.count + d);
                                  sync();
                              });
        countRow->addWidget(m_count);
        m_countSuffix = plainLabel({}, th.text.bodyMedium.withColor(t.inkMuted));
        countRow->addWidget(m_countSuffix, 1);
        col->addWidget(m_countRow);
        m_untilMark = mark(col, QStringLiteral("Un día"), {}, keys::repeatUntil(), [this] { m_draft.end = QStringLiteral("until"); });
        m_untilRow = new QWidget;
        auto* untilRow = new QHBoxLayout(m_untilRow);
        untilRow->setContentsMargins(30, 0, 0, 4);
        m_untilButton = new KitButton(ButtonVariant::tonal);
        m_untilButton->setObjectName(keys::repeatUntilDate());
        m_untilButton->setGlyph(kCalendar);
        QObject::connect(m_untilButton, &QAbstractButton::clicked, this, [this] { pickUntil(); });
        untilRow->addWidget(m_untilButton);
        untilRow->addStretch(1);
        col->addWidget(m_untilRow);

        // What it counts from.
        col->addWidget(sectionTitle(QStringLiteral("CONTAR DESDE")));
        m_fromDue = mark(col, QStringLiteral("La fecha prevista"),
                         QStringLiteral("Va por calendario aunque te retrases. Pagar el alquiler."),
                         keys::repeatFrom(u"due"), [this] { m_draft.from = QStringLiteral("due"); });
        m_fromDone = mark(col, QStringLiteral("El día que la hago"),
                          QStringLiteral("La siguiente cuenta desde que la terminas. Regar las plantas."),
                          keys::repeatFrom(u"completion"), [this] { m_draft.from = QStringLiteral("completion"); });

        col->addSpacing(14);
        m_preview = new PreviewBox;
        col->addWidget(m_preview);
        col->addStretch(1);
        // Called once the body has its layout, as QScrollArea requires, and it takes ownership of
        // the body. It also turns the body's autoFillBackground on again, so the transparent
        // palette set earlier is what lets the card show through.
        m_scroll->setWidget(body);
        m_scroll->setFixedWidth(380);
        outer->addWidget(m_scroll, 1);
        outer->addSpacing(14);

        const DialogActions actions = dialogActions(QStringLiteral("Guardar"), keys::repeatCancel(), keys::repeatSave());
        auto* cancel = actions.cancel;
        m_save = actions.accept;
        outer->addLayout(actions.row);
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        QObject::connect(m_save, &QAbstractButton::clicked, this, [this] {
            // The button is disabled while the draft is invalid; this check also keeps rule() from
            // being answered for such a draft if the click arrives some other way. The QVariant
            // must hold a RecurrenceChoice, the type showRecurrenceDialog() asks resultAs for.
            if (m_draft.valid())
                closeRoute(this, QVariant::fromValue(RecurrenceChoice{m_draft.rule(), m_draft.from}));
        });
        // Has to come last, since it uses nearly all the widget pointers assigned above. It also
        // gives their first text to the unit button, the count's suffix, the date button and the
        // preview.
        sync();
    }

    // The whole content's height with the title and the actions; the window bounds it.
    int naturalHeight() const {
        // Takes the scroll area's own hint out of the layout's and puts the full body in its
        // place. If the layout asks for 500, of which 300 is the scroll area, and the body needs
        // 620, the result is 820.
        return layout()->sizeHint().height() - m_scroll->sizeHint().height() + m_scroll->widget()->sizeHint().height();
    }

private:
    // Adds a mark whose `choose` writes just one field of the draft. Exclusion comes from that
    // field: choosing replaces its value and sync() then unchecks the marks that no longer match.
    ChoiceMark* mark(QVBoxLayout* col, const QString& text, const QString& subtitle, const QString& key,
                     std::function<void()> choose) {
        auto* m = new ChoiceMark(text, subtitle);
        m->setObjectName(key);
        QObject::connect(m, &QAbstractButton::clicked, this, [this, choose = std::move(choose)] {
            choose();
            sync();
        });
        col->addWidget(m);
        return m;
    }

    void chooseUnit() {
        QList<MenuEntry> entries;
        const Freq all[] = {Freq::Daily, Freq::Weekly, Freq::Monthly, Freq::Yearly};
        // The entry's value is the unit's number as text, which the callback turns back into a
        // Freq, so the two conversions must stay a pair. The last argument tells which entry is
        // the current unit.
        for (const Freq f : all)
            entries << menuOption(QString::number(int(f)), kRepeat, m_draft.unitLabel(f), f == m_draft.freq);
        // The menu answers later, when the card may already be destroyed; the QPointer is then
        // null and the answer is dropped.
        QPointer<RecurrenceCard> self(this);
        showMenuAt(this, m_unit->mapToGlobal(QPoint(0, m_unit->height())), entries, [self](const QString& value) {
            if (!self) return;
            // Only the unit changes. The chosen weekdays and month mode stay in the draft, so
            // going back to an earlier unit finds them as they were.
            self->m_draft.freq = Freq(value.toInt());
            self->sync();
        });
    }

    void pickUntil() {
        DatePickerOptions o;
        // The end can't be picked before the anchor date. The upper limit is 1 January twenty
        // years on: an anchor of 15 June 2025 allows days up to 1 January 2045.
        o.first = m_draft.anchor.date;
        o.last = QDate(m_draft.anchor.date.year() + 20, 1, 1);
        o.today = m_now.toLocalTime().date();
        QPointer<RecurrenceCard> self(this);
        showDatePicker(
            this, m_draft.until,
            [self](std::optional<QDate> day) {
                // An answer without a day leaves the earlier date in place.
                if (!self || !day) return;
                self->m_draft.until = *day;
                self->sync();
            },
            o);
    }

    // Copies the draft to the widgets and never the other way. setChecked() doesn't emit clicked,
    // the signal the handlers listen to, so calling this from a handler can't start a loop. It can
    // run at any time after construction.
    void sync() {
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        const RecurrenceDraft& d = m_draft;
        m_interval->set(d.interval, RecurrenceDraft::kMaxInterval);
        m_unit->setText(d.unitLabel(d.freq));
        m_daysSection->setVisible(d.freq == Freq::Weekly);
        for (int i = 0; i < 7; ++i) m_days[i]->setChecked(d.days.contains(i + 1));
        m_monthSection->setVisible(d.freq == Freq::Monthly);
        // Each mark compares the same field with its own word, so at most one in a group is on; a
        // value that matches none leaves the group empty.
        m_monthDay->setChecked(d.monthMode == QLatin1String("day"));
        m_position->setChecked(d.monthMode == QLatin1String("pos"));
        m_last->setChecked(d.monthMode == QLatin1String("last"));
        m_never->setChecked(d.end == QLatin1String("never"));
        m_countMark->setChecked(d.end == QLatin1String("count"));
        m_untilMark->setChecked(d.end == QLatin1String("until"));
        m_countRow->setVisible(d.end == QLatin1String("count"));
        m_count->set(d.count, RecurrenceDraft::kMaxCount);
        m_countSuffix->setText(d.countSuffix());
        m_untilRow->setVisible(d.end == QLatin1String("until"));
        m_untilButton->setText(QStringLiteral("Hasta el ") + dates::longDay(d.until));
        m_fromDue->setChecked(d.from == QLatin1String("due"));
        m_fromDone->setChecked(d.from == QLatin1String("completion"));
        // One answer drives both signs of an unusable rule: the preview title turns to the danger
        // colour and the save button is disabled.
        const bool valid = d.valid();
        setStyled(m_preview->title, d.previewTitle(m_now),
                  valid ? th.text.bodyMedium.withWeight(600).withColor(t.ink) : th.text.bodyMedium.withColor(t.danger));
        const QString detail = d.previewDetail(m_now);
        setStyled(m_preview->detail, detail, th.text.bodySmall.withColor(t.inkMuted));
        // Hiding an empty detail also removes the spacing the box would keep for it.
        m_preview->detail->setVisible(!detail.isEmpty());
        m_save->setEnabled(valid);
        for (QWidget* w : findChildren<ChoiceMark*>()) w->update();
    }

    RecurrenceDraft m_draft;
    // Set at opening and not refreshed, so the preview and the picker's "today" agree however long
    // the dialog stays open.
    QDateTime m_now;
    QScrollArea* m_scroll;
    Stepper* m_interval;
    KitButton* m_unit;
    QWidget* m_daysSection;
    QList<DayToggle*> m_days;
    QWidget* m_monthSection;
    ChoiceMark* m_monthDay;
    ChoiceMark* m_position;
    ChoiceMark* m_last;
    ChoiceMark* m_never;
    ChoiceMark* m_countMark;
    QWidget* m_countRow;
    Stepper* m_count;
    QLabel* m_countSuffix;
    ChoiceMark* m_untilMark;
    QWidget* m_untilRow;
    KitButton* m_untilButton;
    ChoiceMark* m_fromDue;
    ChoiceMark* m_fromDone;
    PreviewBox* m_preview;
    KitButton* m_save;
};

}  // namespace

Route* showRecurrenceDialog(QWidget* context, const Recurrence& start, const QString& recurFrom, const QDate& anchor,
                            const QDateTime& now, std::function<void(std::optional<RecurrenceChoice>)> done) {
    auto* card = new RecurrenceCard(start, recurFrom, anchor, now);
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    // The size callback can outlive the card, so it holds a weak pointer and falls back to a
    // height of 480 once the card is gone.
    QPointer<RecurrenceCard> sized(card);
    o.size = [sized](QSize window) {
        const int h = sized ? sized->naturalHeight() : 480;
        // Leaves at least 16 free at each side and 32 above and below. A window of 400 by 700 with
        // a natural height of 900 gives 368 by 636, and the middle of the card scrolls.
        return QSize(std::min(380 + 48, window.width() - 32), std::min(h, window.height() - 64));
    };
    o.followContent = true;
    return OverlayHost::of(context)->push(card, o, resultAs<RecurrenceChoice>(std::move(done)));
}

}  // namespace verdanel
