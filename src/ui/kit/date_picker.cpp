/*
 * Opens a card with a month calendar on the overlay host and hands the picked day back through a
 * callback. The start date is first forced into the allowed range, then the card is built around a
 * calendar that holds the selection and the shown page. The calendar's signals drive the two texts
 * and the paging arrows, so the card keeps no copy of either date. Each day cell is painted from a
 * look worked out by a function that touches no widget. Accepting closes the route with the
 * selected date, while cancelling closes it without a value.
 */
#include "ui/kit/date_picker.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <algorithm>

#include "core/dates.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// An invalid `initial` becomes `today`, and an invalid bound is skipped. With `first` on 15 March,
// an initial 10 March becomes 15 March. The upper bound is applied second, so it wins if the two
// bounds cross.
QDate clampPickerDate(const QDate& initial, const QDate& first, const QDate& last, const QDate& today) {
    QDate d = initial.isValid() ? initial : today;
    if (first.isValid() && d < first) d = first;
    if (last.isValid() && d > last) d = last;
    return d;
}

// Both bounds are inclusive and an invalid one leaves that side open. A selected today gets no
// ring, so a cell shows either the disc or the ring. `inMonth` compares the year too, because a
// January page can show days of the previous December.
DatePickerCellLook datePickerCellLook(const QDate& date, int shownYear, int shownMonth, const QDate& selected,
                                      const QDate& today, const QDate& first, const QDate& last) {
    DatePickerCellLook look;
    look.inMonth = date.year() == shownYear && date.month() == shownMonth;
    look.enabled = (!first.isValid() || date >= first) && (!last.isValid() || date <= last);
    look.selected = date == selected;
    look.todayRing = date == today && !look.selected;
    return look;
}

namespace {

constexpr IconGlyph kPrevious{0xE139};  // caret left
constexpr IconGlyph kNext{0xE13B};      // caret right

// The grid's days, drawn by the kit: the chosen day filled in the accent, today ringed in it
// (only on its own date: the toolkit's frame of its current cell would mark the same day number
// in every other month), days of the neighbouring months faint.
class KitCalendar : public QCalendarWidget {
public:
    explicit KitCalendar(const QDate& today) : m_today(today) {}

protected:
    // Draws the whole cell without calling the base class, so what the toolkit would paint for the
    // day number and selection never appears.
    void paintCell(QPainter* p, const QRect& rect, QDate date) const override {
        const TolvaTokens& t = activeTheme().tokens;
        const DatePickerCellLook look = datePickerCellLook(date, yearShown(), monthShown(), selectedDate(), m_today,
                                                           minimumDate(), maximumDate());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The shorter side sets the diameter, with 2 px left free at each end. In a cell 35 px
        // high at y 0, d is 31 and QRect::center() gives the whole number 17; the added half pixel
        // moves that to the true middle 17.5, so the disc runs from 2 to 33.
        const double d = std::min(rect.width(), rect.height()) - 4.0;
        const QRectF disc(rect.center().x() - d / 2 + 0.5, rect.center().y() - d / 2 + 0.5, d, d);
        QColor ink = look.inMonth ? t.ink : t.inkFaint;
        if (look.selected) {
            p->setPen(Qt::NoPen);
            p->setBrush(t.accent);
            p->drawEllipse(disc);
            ink = t.onAccent;
        } else if (look.todayRing) {
            p->setPen(QPen(t.accent, 1.5));
            p->setBrush(Qt::NoBrush);
            // A 1.5 wide pen reaches 0.75 to either side of its path, so the 1 px inset keeps the
            // ring within the area a filled disc would take.
            p->drawEllipse(disc.adjusted(1, 1, -1, -1));
            // Today seen from a neighbouring month's page keeps its ring but also its faint
            // number.
            if (look.inMonth) ink = t.accent;
        }
        // Comes after every choice of ink, so it fades whichever colour was picked. Only the
        // number fades, not the disc or the ring.
        if (!look.enabled) ink.setAlphaF(0.38);
        p->setPen(ink);
        p->setFont(font());
        p->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        p->restore();
    }

private:
    // Fixed when the card is built: a picker left open past midnight goes on ringing the same day.
    QDate m_today;
};

// The calendar's own header (the toolkit's one would speak the system's language): the month
// and year between two arrows, and a row of weekday initials over the grid, Monday first.
class DatePickerCard : public DialogSurface {
public:
    // Expects `initial` to be inside the range already. The labels start empty and are filled at
    // the end, once the calendar they read from exists.
    DatePickerCard(const QDate& initial, const DatePickerOptions& options) : DialogSurface(Shape::dialog) {
        setObjectName(keys::datePicker());
        setPreferredWidth(340);
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        QVBoxLayout* col = column();
        col->setContentsMargins(20, 20, 20, 16 + bandDepth());
        col->setSpacing(0);
        if (!options.helpText.isEmpty()) {
            col->addWidget(plainLabel(options.helpText, th.text.labelLarge.withColor(t.inkMuted)));
            col->addSpacing(6);
        }
        m_chosen = plainLabel({}, th.text.titleLarge);
        col->addWidget(m_chosen);
        col->addSpacing(12);

        auto* nav = new QHBoxLayout;
        nav->setSpacing(4);
        m_month = plainLabel({}, th.text.titleSmall);
        m_month->setObjectName(keys::datePickerMonth());
        nav->addWidget(m_month, 1);
        m_prev = arrow(kPrevious, keys::datePickerPrevious(), QStringLiteral("Mes anterior"));
        m_next = arrow(kNext, keys::datePickerNext(), QStringLiteral("Mes siguiente"));
        nav->addWidget(m_prev);
        nav->addWidget(m_next);
        col->addLayout(nav);
        col->addSpacing(6);

        auto* weekdays = new QHBoxLayout;
        weekdays->setSpacing(0);
        // Day 1 is Monday, which must agree with the calendar's first day of week below. Equal
        // stretch and no spacing give seven equal columns to match those of the grid.
        for (int d = 1; d <= 7; ++d) {
            auto* l = plainLabel(dates::weekdayAbbr(d).left(1).toUpper(), th.text.labelMedium.withColor(t.inkFaint));
            l->setAlignment(Qt::AlignCenter);
            l->setWordWrap(false);
            weekdays->addWidget(l, 1);
        }
        col->addLayout(weekdays);
        col->addSpacing(2);

        m_calendar = new KitCalendar(options.today.isValid() ? options.today : QDate::currentDate());
        m_calendar->setObjectName(keys::datePickerCalendar());
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setNavigationBarVisible(false);
        m_calendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
        // Week numbers would take a column of their own and push the days out from under their
        // initials.
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setGridVisible(false);
        m_calendar->setFont(th.text.bodyMedium.font);
        // The range is set before the selection, so the start date is never held against the
        // calendar's default limits.
        if (options.first.isValid()) m_calendar->setMinimumDate(options.first);
        if (options.last.isValid()) m_calendar->setMaximumDate(options.last);
        m_calendar->setSelectedDate(initial);
        m_calendar->setCurrentPage(initial.year(), initial.month());
        m_calendar->setMinimumHeight(220);
        // Weekends read like weekdays; the selection and today come from the theme.
        QTextCharFormat plain;
        plain.setForeground(t.ink);
        m_calendar->setWeekdayTextFormat(Qt::Saturday, plain);
        m_calendar->setWeekdayTextFormat(Qt::Sunday, plain);
        QPalette pal = m_calendar->palette();
        pal.setColor(QPalette::Base, t.card);
        pal.setColor(QPalette::AlternateBase, t.card);
        pal.setColor(QPalette::Text, t.ink);
        // The chosen day is the kit's disc (paintCell): no square behind it.
        pal.setColor(QPalette::Highlight, t.card);
        pal.setColor(QPalette::HighlightedText, t.onAccent);
        m_calendar->setPalette(pal);
        col->addWidget(m_calendar);
        col->addSpacing(16);

        const DialogActions actions = dialogActions(QStringLiteral("Aceptar"), keys::datePickerCancel(), keys::datePickerOk());
        auto* cancel = actions.cancel;
        auto* ok = actions.accept;
        col->addLayout(actions.row);

        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { answer(); });
        // Emitted on a double click or Enter on a day, which accepts at once; a single click only
        // moves the selection.
        QObject::connect(m_calendar, &QCalendarWidget::activated, this, [this] { answer(); });
        QObject::connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { showChosen(); });
        QObject::connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this] { showMonth(); });
        // Paging leaves the selection alone, so the title can name a day in March while the grid
        // shows May, and accepting then still returns the March day.
        QObject::connect(m_prev, &QAbstractButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
        QObject::connect(m_next, &QAbstractButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
        // The connections were made after the initial date was set, so no signal has filled the
        // texts or set the arrows yet.
        showChosen();
        showMonth();
    }

    QCalendarWidget* calendar() const { return m_calendar; }

private:
    KitButton* arrow(const IconGlyph& glyph, const QString& key, const QString& tip) {
        auto* b = new KitButton(ButtonVariant::icon);
        b->setObjectName(key);
        b->setGlyph(glyph);
        b->setProperty(kIconSizeProperty, 18.0);
        b->setToolTip(plainToolTip(tip));
        b->setAccessibleName(tip);
        // A mouse click on an arrow does not take the focus, so the arrow keys go on moving
        // through the days after paging.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    }

    void answer() { closeRoute(this, m_calendar->selectedDate()); }

    void showChosen() { m_chosen->setText(dates::capitalize(dates::longDay(m_calendar->selectedDate()))); }

    // An arrow is enabled only if the month it leads to has an allowed day. With a minimum of 10
    // March, the March page has 1 March > 10 March false, so going back is off; the April page
    // allows it. With a maximum of 31 March, 1 April is past it and going forward is off.
    void showMonth() {
        const int y = m_calendar->yearShown();
        const int m = m_calendar->monthShown();
        m_month->setText(dates::capitalize(dates::monthName(m)) + QLatin1Char(' ') + QString::number(y));
        const QDate firstOfMonth(y, m, 1);
        m_prev->setEnabled(firstOfMonth > m_calendar->minimumDate());
        m_next->setEnabled(firstOfMonth.addMonths(1) <= m_calendar->maximumDate());
    }

    // These pointers have no initial value and are set in the constructor, so `showChosen` and
    // `showMonth` must not run before the calendar and the labels exist.
    QLabel* m_chosen;
    QLabel* m_month;
    KitButton* m_prev;
    KitButton* m_next;
    QCalendarWidget* m_calendar;
};

}  // namespace

// `start` uses the same fallback for today as the card, so an invalid `initial` opens on the
// ringed day if the range allows it.
Route* showDatePicker(QWidget* context, const QDate& initial, std::function<void(std::optional<QDate>)> done,
                      const DatePickerOptions& options) {
    const QDate start = clampPickerDate(initial, options.first, options.last,
                                        options.today.isValid() ? options.today : QDate::currentDate());
    auto* card = new DatePickerCard(start, options);
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    // The keyboard starts in the day grid, so a day can be chosen without tabbing past the arrows.
    o.initialFocus = card->calendar();
    return OverlayHost::of(context)->push(card, o, resultAs<QDate>(std::move(done)));
}

}  // namespace verdanel
