// A task whose title or notes hold a megabyte (words, or one endless word, as a pasted page or a
// row of symbols pulled from a shared list) shows in every view about as quickly as one with a
// short title: the list, board, calendar, Gantt and table of its project, the search, the command
// palette and the task's detail. Each view is timed with a short task and then with the long one
// in the same run, so the machine's speed cancels out; what the long text may add is a wide bound
// (a text laid out whole costs seconds to minutes, and one endless word never ends at all, so the
// old behaviour fails by the bound or by the test's time limit).
#include "state/app_controller.h"
#include "support/ui_driver.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/signed_in_page_test.h"
#include "ui/shell/palette_dialog.h"
#include "ui/tasks/task_detail.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_parts.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/board_view.h"
#include "ui/views/calendar_view.h"
#include "ui/views/gantt_view.h"
#include "ui/views/table_view.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr double kSlowdown = 10;  // every unit of work runs several times slower under the sanitizers
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kSlowdown = 10;
#else
constexpr double kSlowdown = 1;
#endif
#else
constexpr double kSlowdown = 1;
#endif
// What a long text may add to a view's time, in milliseconds.
constexpr double kLeeway = 100 * kSlowdown;

constexpr qsizetype kMegabyte = 1 << 20;

// About a megabyte of `piece` repeated.
QString repeatedTo(const QString& piece) {
    QString out;
    out.reserve(kMegabyte + piece.size());
    while (out.size() < kMegabyte) out += piece;
    return out;
}

struct LongCase {
    const char* name;
    bool inNotes;  // the megabyte is in the notes (the title is short)
    bool oneWord;
};

class LongTextsTest : public SignedInPageTest, public ::testing::WithParamInterface<LongCase> {
protected:
    LongTextsTest() {
        signIn(&clock);
        taskListSlots() = {};
        fillTaskListParts();
        fillBoardViewSlot(taskListSlots());
        fillCalendarViewSlot(taskListSlots());
        fillGanttViewSlot(taskListSlots());
        fillTableViewSlot(taskListSlots());
        openWindow(QSize(1400, 820));
    }
    ~LongTextsTest() override { closeWindow(); }

    // A project holding one task with a start and a due date in the shown week and month.
    QString addProjectTask(const QString& project, const QString& title, const QString& notes, QString& list) {
        list = controller->createProject(project, std::nullopt);
        const std::optional<QString> id = controller->addTask(ListViewRef{list}, QStringLiteral("Tarea"));
        EXPECT_TRUE(id.has_value());
        const QDate today = clock.today();
        controller->setTaskDates(*id, today.addDays(2), today);
        controller->updateTask(*id, QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("notes"), notes}});
        flushEvents();
        return *id;
    }

    // Milliseconds from making `show`'s widget to its first whole picture.
    double timed(const std::function<QWidget*()>& show) {
        QElapsedTimer t;
        t.start();
        QWidget* shown = show();
        flushEvents();
        const QImage picture = grab(shown);
        EXPECT_FALSE(picture.isNull());
        return double(t.nsecsElapsed()) / 1e6;
    }
    double listPage(const ViewRef& ref, const QString& mode, const QString& search = {}) {
        if (!mode.isEmpty()) controller->setViewMode(ref, mode);
        TaskPageArgs args;
        args.ref = ref;
        args.onOpenTask = [](const QString&) {};
        args.onOpenView = [](const ViewRef&) {};
        TaskListPage* page = nullptr;
        const double ms = timed([&] {
            page = new TaskListPage(args, root);
            root->layout()->addWidget(page);
            page->show();
            if (!search.isEmpty()) page->setSearchText(search);
            return page;
        });
        delete page;
        flushEvents();
        return ms;
    }
    double detail(const QString& id) {
        TaskDetailPage* page = nullptr;
        const double ms = timed([&] {
            page = new TaskDetailPage(id, true, [] {}, [](const QString&) {}, root);
            root->layout()->addWidget(page);
            page->show();
            return page;
        });
        delete page;
        flushEvents();
        return ms;
    }
    double palette(const QString& query) {
        const double ms = timed([&] {
            showCommandPalette(root, [](std::optional<CommandResult>) {});
            flushEvents();
            auto* field = findVisibleByKey<QLineEdit>(keys::paletteSearch());
            EXPECT_NE(field, nullptr);
            if (field) field->setText(query);
            return window.get();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        flushEvents();
        return ms;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC)};
};

TEST_P(LongTextsTest, EveryViewShowsAMegabyteAboutAsQuicklyAsAShortTitle) {
    const LongCase c = GetParam();
    const QString word = QStringLiteral("https://ejemplo.es/?q=ñandú🌱&<b>") +
                         repeatedTo(QStringLiteral("%E2%9C%93ñ🌱&<b>#x|-_"));
    const QString words = repeatedTo(QStringLiteral("Podar los rosales ñandú #huerto 🌱 & <b>negrita</b> "));
    const QString huge = c.oneWord ? word : words;
    QString shortList, longList;
    const QString shortId =
        addProjectTask(QStringLiteral("Corto"), QStringLiteral("Regar las tomateras #casa"), {}, shortList);
    const QString longId =
        c.inNotes ? addProjectTask(QStringLiteral("Largo"), QStringLiteral("Podar los rosales"), huge, longList)
                  : addProjectTask(QStringLiteral("Largo"), huge, {}, longList);
    const std::optional<Task> stored = controller->task(longId);
    ASSERT_TRUE(stored);
    ASSERT_EQ(c.inNotes ? stored->notes : stored->title, huge);
    const QString longQuery = c.inNotes || !c.oneWord ? QStringLiteral("rosales") : QStringLiteral("ejemplo");

    struct View {
        const char* name;
        std::function<double(bool long_)> show;
    };
    const QList<View> views = {
        {"lista", [&](bool l) { return listPage(ListViewRef{l ? longList : shortList}, QStringLiteral("list")); }},
        {"tablero", [&](bool l) { return listPage(ListViewRef{l ? longList : shortList}, QStringLiteral("board")); }},
        {"calendario",
         [&](bool l) { return listPage(ListViewRef{l ? longList : shortList}, QStringLiteral("calendar")); }},
        {"gantt", [&](bool l) { return listPage(ListViewRef{l ? longList : shortList}, QStringLiteral("gantt")); }},
        {"tabla", [&](bool l) { return listPage(ListViewRef{l ? longList : shortList}, QStringLiteral("table")); }},
        {"búsqueda",
         [&](bool l) { return listPage(SearchViewRef{}, {}, l ? longQuery : QStringLiteral("tomateras")); }},
        {"paleta", [&](bool l) { return palette(l ? longQuery : QStringLiteral("tomateras")); }},
        {"detalle", [&](bool l) { return detail(l ? longId : shortId); }},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        v.show(false);  // the first showing of a view pays for what every later one reuses
        const double shortMs = v.show(false);
        const double longMs = v.show(true);
        std::printf("%-12s corto %7.1f ms  largo %7.1f ms\n", v.name, shortMs, longMs);
        EXPECT_LT(longMs, shortMs + kLeeway) << v.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Megabyte, LongTextsTest,
                         ::testing::Values(LongCase{"TitleOfWords", false, false}, LongCase{"TitleOfOneWord", false, true},
                                           LongCase{"NotesOfWords", true, false}, LongCase{"NotesOfOneWord", true, true}),
                         [](const ::testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

}  // namespace
