/*
 * Exercises the date picker at three levels: the clamping of its starting date, the rules for how
 * one day cell looks, and the live dialog driven by clicks. The first two are plain function calls
 * that take today's date as an argument, so the clock has no part in them. The dialog tests go
 * through a helper that opens the picker over its own window and stores what the callback
 * delivers. They then find controls by key, click them and compare the stored answer and the
 * number of calls.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QTableView>

#include "support/ui_driver.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"

using namespace verdanel;
using test::click;
using test::findByKey;
using test::flushEvents;

TEST(DatePicker, InitialDateIsClampedIntoTheRange) {
    const QDate first(2020, 1, 1), last(2035, 1, 1), today(2026, 12, 17);
    struct Case {
        QDate initial, first, last, expected;
    };
    const Case cases[] = {
        {QDate(2019, 5, 3), first, last, first},           // before the range
        {QDate(2040, 1, 1), first, last, last},            // after it
        {QDate(2027, 3, 3), first, last, QDate(2027, 3, 3)},  // inside
        {QDate(), first, last, today},                     // none: today
        {QDate(), QDate(2030, 1, 1), last, QDate(2030, 1, 1)},  // today itself outside
        {QDate(1900, 1, 1), QDate(), QDate(), QDate(1900, 1, 1)},  // open range
    };
    // With no initial date, today stands in and is then clamped like any other date: 17 December
    // 2026 against a range starting on 1 January 2030 gives 1 January 2030. Null bounds leave the
    // range open, so 1900 passes unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(clampPickerDate(c.initial, c.first, c.last, today), c.expected) << c.initial.toString().toStdString();
}

namespace {

struct Picker {
    QWidget window;
    std::optional<QDate> answer;
    // Counted apart from the answer because a cancelled picker and one that has not answered both
    // leave it empty.
    int answers = 0;
    explicit Picker(const QDate& initial, const QDate& today = {}) {
        window.resize(900, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        flushEvents();
        DatePickerOptions o;
        o.first = QDate(2020, 1, 1);
        o.last = QDate(2035, 1, 1);
        o.helpText = QStringLiteral("Fecha objetivo");
        o.today = today;
        // The callback writes through this, so the Picker has to stay alive until the dialog has
        // answered.
        showDatePicker(&window, initial, [this](std::optional<QDate> d) {
            answer = d;
            ++answers;
        }, o);
        flushEvents();
    }
    // A picker left open answers once the window goes, a turn later: closed here instead, while
    // what its answer writes to still stands.
    ~Picker() {
        OverlayHost* host = OverlayHost::of(&window);
        while (host->depth() > 0) host->top()->close();
        flushEvents();
    }
    QCalendarWidget* calendar() { return findByKey<QCalendarWidget>(&window, keys::datePickerCalendar()); }
};

}  // namespace

TEST(DatePicker, ShowsSpanishMonthsMondayFirstAndAnswersTheChosenDay) {
    Picker p(QDate(2040, 6, 1));
    QCalendarWidget* cal = p.calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->firstDayOfWeek(), Qt::Monday);
    // 2040 lies past the range, so the picker opens on its last day, and both the month title and
    // the disabled next button follow from that.
    EXPECT_EQ(cal->selectedDate(), QDate(2035, 1, 1));
    EXPECT_EQ(findByKey<QLabel>(&p.window, keys::datePickerMonth())->text(), QStringLiteral("Enero 2035"));
    // The last month of the range cannot go further.
    EXPECT_FALSE(findByKey<QAbstractButton>(&p.window, keys::datePickerNext())->isEnabled());
    click(findByKey(&p.window, keys::datePickerPrevious()));
    EXPECT_EQ(findByKey<QLabel>(&p.window, keys::datePickerMonth())->text(), QStringLiteral("Diciembre 2034"));

    cal->setSelectedDate(QDate(2034, 12, 24));
    click(findByKey(&p.window, keys::datePickerOk()));
    // Still one call: setting the date in the calendar does not answer by itself, OK does.
    EXPECT_EQ(p.answers, 1);
    EXPECT_EQ(p.answer, QDate(2034, 12, 24));
}

TEST(DatePicker, CancelAnswersNothing) {
    Picker p(QDate(2026, 3, 3));
    click(findByKey(&p.window, keys::datePickerCancel()));
    EXPECT_EQ(p.answers, 1);
    EXPECT_FALSE(p.answer.has_value());
}

TEST(DatePicker, TodayIsRingedOnItsOwnDateOnly) {
    const QDate today(2026, 12, 17), first(2020, 1, 1), last(2035, 1, 1);
    const auto look = [&](QDate d, int month, QDate selected) {
        // Derives the year shown from the cell's date. 28 December 2026 seen from month 1 is a
        // leading cell of January 2027, since 1 < 12 adds a year.
        return datePickerCellLook(d, d.year() + (month < d.month() ? 1 : 0), month, selected, today, first, last);
    };
    EXPECT_TRUE(look(today, 12, QDate(2026, 12, 20)).todayRing);
    EXPECT_FALSE(look(today, 12, today).todayRing) << "the chosen day is filled, not ringed";
    EXPECT_TRUE(look(today, 12, today).selected);
    EXPECT_FALSE(look(QDate(2027, 1, 17), 1, today).todayRing) << "the same day number in another month";
    EXPECT_FALSE(look(QDate(2027, 1, 17), 1, today).selected);
    EXPECT_FALSE(look(QDate(2026, 12, 28), 1, today).inMonth);
    EXPECT_FALSE(datePickerCellLook(QDate(2019, 12, 31), 2020, 1, today, today, first, last).enabled);
}

TEST(DatePicker, AnotherMonthMarksNoCellWithTheChosenDaysNumber) {
    // The chosen day and today are both 17 December, so January's 17 is the cell that would be
    // marked if only day numbers were compared.
    Picker p(QDate(2026, 12, 17), QDate(2026, 12, 17));
    click(findByKey(&p.window, keys::datePickerNext()));
    QCalendarWidget* cal = p.calendar();
    ASSERT_EQ(cal->monthShown(), 1);
    auto* view = cal->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    // The cells of 17 and 18 January, drawn alike but for their numbers: their left edges match.
    QRect cell17, cell18;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QModelIndex i = view->model()->index(r, c);
            const QString text = i.data().toString();
            if (r > 1 && text == QLatin1String("17")) cell17 = view->visualRect(i);
            if (r > 1 && text == QLatin1String("18")) cell18 = view->visualRect(i);
        }
    ASSERT_FALSE(cell17.isEmpty());
    ASSERT_FALSE(cell18.isEmpty());
    // visualRect() gives viewport coordinates, so they index this image directly as long as the
    // device pixel ratio is 1.
    const QImage grid = view->viewport()->grab().toImage();
    for (int dy = -cell17.height() / 2 + 1; dy < cell17.height() / 2; dy += 3) {
        // 17 January 2027 is a Sunday, so with Monday first it ends one row and the 18th starts
        // the next; each point is therefore measured from its own cell's centre. The points lie
        // two pixels inside the left edge and step down it by three.
        const QPoint a(cell17.left() + 2, cell17.center().y() + dy), b(cell18.left() + 2, cell18.center().y() + dy);
        EXPECT_EQ(grid.pixel(a), grid.pixel(b)) << dy;
    }
}
