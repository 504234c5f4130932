#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>

#include "support/ui_driver.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/keys.h"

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
    for (const Case& c : cases)
        EXPECT_EQ(clampPickerDate(c.initial, c.first, c.last, today), c.expected) << c.initial.toString().toStdString();
}

namespace {

struct Picker {
    QWidget window;
    std::optional<QDate> answer;
    int answers = 0;
    explicit Picker(const QDate& initial) {
        window.resize(900, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        flushEvents();
        DatePickerOptions o;
        o.first = QDate(2020, 1, 1);
        o.last = QDate(2035, 1, 1);
        o.helpText = QStringLiteral("Fecha objetivo");
        showDatePicker(&window, initial, [this](std::optional<QDate> d) {
            answer = d;
            ++answers;
        }, o);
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
    EXPECT_EQ(cal->selectedDate(), QDate(2035, 1, 1));
    EXPECT_EQ(findByKey<QLabel>(&p.window, keys::datePickerMonth())->text(), QStringLiteral("Enero 2035"));
    // The last month of the range cannot go further.
    EXPECT_FALSE(findByKey<QAbstractButton>(&p.window, keys::datePickerNext())->isEnabled());
    click(findByKey(&p.window, keys::datePickerPrevious()));
    EXPECT_EQ(findByKey<QLabel>(&p.window, keys::datePickerMonth())->text(), QStringLiteral("Diciembre 2034"));

    cal->setSelectedDate(QDate(2034, 12, 24));
    click(findByKey(&p.window, keys::datePickerOk()));
    EXPECT_EQ(p.answers, 1);
    EXPECT_EQ(p.answer, QDate(2034, 12, 24));
}

TEST(DatePicker, CancelAnswersNothing) {
    Picker p(QDate(2026, 3, 3));
    click(findByKey(&p.window, keys::datePickerCancel()));
    EXPECT_EQ(p.answers, 1);
    EXPECT_FALSE(p.answer.has_value());
}
