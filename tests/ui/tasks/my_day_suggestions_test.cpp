// The My Day suggestions (button, panel, rows) and the no-shells hint, with a signed-in controller.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/tasks/my_day_suggestions.h"
#include "ui/tasks/no_shells_hint.h"

#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Gives each test a shown 1000 by 700 window tied to the signed-in controller. The clock stands at
// 10:00 on 15 July 2025, so every "yesterday" or "coming days" below is counted from that date:
// the 14th is overdue and the 16th is still ahead.
class SuggestionsTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        layout = new QVBoxLayout(window.get());
        window->resize(1000, 700);
        window->show();
        // Qt hands out keyboard focus only inside the active window, so the window is activated
        // before any widget is added.
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    void TearDown() override {
        // The window goes first, taking its child widgets with it, and the flush then runs
        // whatever events that left posted, so none reaches the next test.
        window.reset();
        flushEvents();
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window, so it dangles once TearDown has reset it.
    QVBoxLayout* layout = nullptr;
};

}  // namespace

TEST_F(SuggestionsTest, GroupsOrderByDateThenTitleAndPlusEmptiesThePanel) {
    seedTask(QStringLiteral("Roble"), inbox, {{"due_date", "2025-07-14"}});
    seedTask(QStringLiteral("abeto"), inbox, {{"due_date", "2025-07-14"}, {"is_important", true}});
    seedTask(QStringLiteral("Pino"), inbox, {{"due_date", "2025-07-16"}});
    flushEvents();

    const SuggestionsView v = suggestionsView(ctl->myDaySuggestionGroups(), clock);
    ASSERT_EQ(v.sections.size(), 2);
    EXPECT_EQ(v.count, 3);
    EXPECT_EQ(v.tooltip, QStringLiteral("Sugerencias para hoy (3)"));
    EXPECT_EQ(v.sections[0].header, QStringLiteral("VENCIDAS · 2"));
    EXPECT_TRUE(v.sections[0].danger);
    // Roble was seeded first, and a plain character comparison would also put "R" before "a";
    // abeto leading shows that neither decides the order within one date.
    EXPECT_EQ(v.sections[0].rows[0].title, QStringLiteral("abeto"));
    EXPECT_EQ(v.sections[0].rows[1].title, QStringLiteral("Roble"));
    EXPECT_TRUE(v.sections[0].rows[0].important);
    EXPECT_TRUE(v.sections[0].rows[0].overdue);
    // The second line joins the due day, told relative to the clock (the 14th seen from the 15th
    // is "Ayer"), with the name of the task's list.
    EXPECT_EQ(v.sections[0].rows[0].second, QStringLiteral("Ayer · Entrada"));
    EXPECT_EQ(v.sections[1].header, QStringLiteral("PRÓXIMOS DÍAS · 1"));
    EXPECT_FALSE(v.sections[1].rows[0].overdue);

    auto* button = new MyDaySuggestionsButton([](const QString&) {});
    layout->addWidget(button);
    flushEvents();
    EXPECT_EQ(button->count(), 3);

    QStringList opened;
    showMyDaySuggestions(window.get(), [&](const QString& id) { opened << id; });
    flushEvents();
    ASSERT_NE(findByKey(window.get(), keys::suggestionsPanel()), nullptr);
    // The seeded string serves as both id and title, so the same words find the rows. Each plus is
    // looked up anew after a flush, because adding a task changes the rows of the open panel.
    for (const QString& id : {QStringLiteral("abeto"), QStringLiteral("Roble"), QStringLiteral("Pino")}) {
        QWidget* plus = findVisibleByKey(keys::suggestionAdd(id));
        ASSERT_NE(plus, nullptr) << id.toStdString();
        click(plus);
        flushEvents();
    }
    EXPECT_TRUE(task(QStringLiteral("Pino")).inMyDay);
    EXPECT_EQ(OverlayHost::of(window.get())->depth(), 1);  // the panel stays open
    EXPECT_TRUE(findByKey(window.get(), keys::suggestionsEmpty())->isVisible());
    // Nobody calls the button in between: its count falls from 3 to 0 because it follows the
    // controller. At zero the name also loses its "(n)" part.
    EXPECT_EQ(button->count(), 0);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Sugerencias para hoy"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SuggestionsTest, TappingARowClosesThePanelAndOpensTheTask) {
    // Due on the clock's own day, which still counts as a suggestion.
    seedTask(QStringLiteral("Roble"), inbox, {{"due_date", "2025-07-15"}});
    flushEvents();
    QStringList opened;
    showMyDaySuggestions(window.get(), [&](const QString& id) { opened << id; });
    flushEvents();
    // The click lands near the row's corner, on the row itself rather than on its plus, so it
    // opens the task instead of adding it.
    click(findByKey(window.get(), keys::suggestionRow(u"Roble")), Qt::LeftButton, QPoint(10, 10));
    flushEvents();
    EXPECT_EQ(OverlayHost::of(window.get())->depth(), 0);
    EXPECT_EQ(opened, QStringList{"Roble"});
}

TEST_F(SuggestionsTest, BothHintAnswersAreRememberedOnlyTheFirstQueuesNoShells) {
    seedList(QStringLiteral("compra"));
    seedList(QStringLiteral("super"));
    auto* yesHint = new NoShellsHint(QStringLiteral("compra"), 24);
    auto* noHint = new NoShellsHint(QStringLiteral("super"), 24);
    layout->addWidget(yesHint);
    layout->addWidget(noHint);
    flushEvents();
    click(findByKey(yesHint, keys::noShellsYes()));
    const PendingOp op = onlyOp();
    EXPECT_EQ(op.entity, QStringLiteral("list"));
    EXPECT_EQ(op.id, QStringLiteral("compra"));
    EXPECT_EQ(op.fields.value("no_shells"), QJsonValue(true));
    // Emptied between the two answers, so that the check after "No" speaks of the second hint
    // alone.
    clearOutbox();
    click(findByKey(noHint, keys::noShellsNo()));
    EXPECT_TRUE(ops().isEmpty());
    // The mark is kept per list id and is the same for both answers: it records that the hint was
    // answered, not what was said.
    EXPECT_EQ(store->meta(QStringLiteral("conchas_sugerencia_compra")), QStringLiteral("vista"));
    EXPECT_EQ(store->meta(QStringLiteral("conchas_sugerencia_super")), QStringLiteral("vista"));
}
