// The project banner: what it shows for a project's fields and role, the goal numbers, the goal
// dialog and the harvest, with a signed-in controller for what is stored.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/tasks/project_banner.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Builds an unsaved project with the given task counts. The role stays at its default, which the
// view treats as the owner's, so tests of other roles must set it.
TaskList project(int open, int done) {
    TaskList l;
    l.id = QStringLiteral("p");
    l.name = QStringLiteral("Huerto");
    l.kind = QStringLiteral("project");
    l.openCount = open;
    l.doneCount = done;
    return l;
}

// Keys in the order shown, so that one comparison checks both which chips there are and their
// sequence.
QStringList chipKeys(const ProjectBannerView& v) {
    QStringList out;
    for (const BannerChipView& c : v.chips) out << c.key;
    return out;
}

QStringList addValues(const ProjectBannerView& v) {
    QStringList out;
    for (const BannerAddEntry& e : v.addEntries) out << e.value;
    return out;
}

// The "now" for all view tests. Its year matters: dates in 2025 are written without a year, others
// with it.
const QDateTime kNow(QDate(2025, 3, 1), QTime(10, 0));

}  // namespace

TEST(ProjectBannerView, ProgressDetailAndStage) {
    TaskList empty = project(0, 0);
    ProjectBannerView v = projectBannerView(empty, std::nullopt, false, false, kNow);
    EXPECT_EQ(v.percent, 0);
    EXPECT_EQ(v.detail, QStringLiteral("Aún sin tareas"));

    // Without a goal the tasks are the measure: 3 done out of 1 + 3 gives 75. The empty project
    // above has 0 of 0 and must give 0 rather than divide by zero.
    v = projectBannerView(project(1, 3), std::nullopt, false, false, kNow);
    EXPECT_EQ(v.percent, 75);
    EXPECT_EQ(v.detail, QStringLiteral("3 de 4 tareas"));

    TaskList books = project(5, 0);
    // A goal takes over from the tasks: 0 of 5 tasks would be 0 %, but 3 of 12 gives 25. The
    // spaces around the unit are dropped before it is joined to the numbers.
    books.kpiTarget = 12;
    books.kpiCurrent = 3;
    books.kpiUnit = QStringLiteral(" libros ");
    v = projectBannerView(books, std::nullopt, false, false, kNow);
    EXPECT_EQ(v.percent, 25);
    EXPECT_EQ(v.detail, QStringLiteral("3/12 libros"));
    ASSERT_EQ(chipKeys(v).last(), keys::projectGoal());
    EXPECT_EQ(v.chips.last().label, QStringLiteral("3/12 libros"));
    EXPECT_TRUE(v.chips.last().steps);

    TaskList odd = project(0, 0);
    // A status the program does not know falls back to the first stage instead of leaving the
    // label blank.
    odd.status = QStringLiteral("brotando");
    EXPECT_EQ(projectBannerView(odd, std::nullopt, false, false, kNow).stageLabel, QStringLiteral("Semilla"));

    // Copied from the project with a goal, so the missing chips can only come from the kind.
    TaskList vision = books;
    vision.kind = QStringLiteral("vision");
    v = projectBannerView(vision, std::nullopt, false, false, kNow);
    EXPECT_FALSE(v.project);
    EXPECT_TRUE(v.chips.isEmpty());

    // 0.125 is exact in binary, so this is a true half: 12.5 becomes 13, where rounding to even
    // would give 12. The next case rounds down, so 99.4 % does not pass for finished.
    EXPECT_EQ(progressPercent(0.125), 13);  // halves away from zero
    EXPECT_EQ(progressPercent(0.994), 99);
}

TEST(ProjectBannerView, RolesDecideChipsAddEntriesAndHarvest) {
    // All four tasks done in the growing stage: together with a role that may edit, this is what
    // offers the harvest.
    TaskList ready = project(0, 4);
    ready.status = QStringLiteral("growing");
    ready.role = QStringLiteral("editor");
    ProjectBannerView v = projectBannerView(ready, std::nullopt, false, false, kNow);
    EXPECT_TRUE(v.harvest);
    EXPECT_TRUE(v.chips.first().caret);
    EXPECT_EQ(addValues(v), (QStringList{"start", "target", "kpi"}));  // "Área" only for the owner

    // Still finished and growing like the editor's project, so the role alone takes the harvest
    // away. The goal and start date are set to give the loop below more chips to check, among them
    // the goal chip, which for an editor would have steps.
    TaskList viewer = ready;
    viewer.role = QStringLiteral("viewer");
    viewer.kpiTarget = 10;
    viewer.startDate = QDate(2025, 3, 3);
    v = projectBannerView(viewer, std::nullopt, false, false, kNow);
    EXPECT_FALSE(v.harvest);
    EXPECT_TRUE(v.addEntries.isEmpty());
    for (const BannerChipView& c : v.chips) {
        EXPECT_FALSE(c.tappable) << c.key.toStdString();
        EXPECT_FALSE(c.caret);
        EXPECT_FALSE(c.steps);
    }
    EXPECT_FALSE(v.notes);  // nothing to read and nothing to write

    // The owner of a project whose area cannot be read: no area chip, "Área" to add.
    TaskList lost = project(1, 0);
    // The group id is set but no area is passed in. The view goes by the area it is given, so the
    // project counts as having none and the owner may choose one.
    lost.groupId = QStringLiteral("gone");
    v = projectBannerView(lost, std::nullopt, false, false, kNow);
    EXPECT_FALSE(chipKeys(v).contains(keys::projectArea()));
    EXPECT_EQ(addValues(v).first(), QStringLiteral("area"));

    // Everything set: no add entries, so no plus button.
    TaskList full = lost;
    full.startDate = QDate(2025, 3, 3);
    full.targetDate = QDate(2025, 4, 20);
    full.kpiTarget = 5;
    TaskList area;
    area.id = QStringLiteral("gone");
    area.name = QStringLiteral("Casa");
    area.kind = QStringLiteral("group");
    v = projectBannerView(full, area, false, false, kNow);
    EXPECT_TRUE(v.addEntries.isEmpty());
    // The chips have a fixed order: stage, area, start, target date, goal.
    EXPECT_EQ(chipKeys(v), (QStringList{keys::projectStage(), keys::projectArea(), keys::projectStart(),
                                        keys::projectTarget(), keys::projectGoal()}));

    // Folded only while collapsible and not unfolded; the range in this year's short dates.
    v = projectBannerView(full, area, true, false, kNow);
    EXPECT_TRUE(v.folded);
    EXPECT_EQ(v.dateRange, QStringLiteral("3 mar → 20 abr"));
    v = projectBannerView(full, area, true, true, kNow);
    EXPECT_FALSE(v.folded);
    EXPECT_TRUE(v.foldButton);
    // With only one end set there is no arrow, and 2026 is written out because it differs from the
    // year of now.
    EXPECT_EQ(projectDateRange(std::nullopt, QDate(2026, 1, 5), kNow), QStringLiteral("5 ene 2026"));
}

TEST(ProjectBannerView, GoalNumbersAreFiniteDecimalsOnly) {
    struct Case {
        QString text;
        // Empty where the text must be refused, which the table writes as {}.
        std::optional<double> value;
    };
    // Accepted are digits with at most one comma or point, which may stand first or last, and
    // spaces around the whole. Signs, exponents, inner spaces and a second separator are refused.
    // "1e3" is in the table beside "1e999" because an exponent is refused even when the number
    // would be finite.
    const Case cases[] = {
        {"3", 3.0},     {"1,5", 1.5},    {" 2.25 ", 2.25}, {"12.", 12.0},   {",5", 0.5},
        {"", {}},       {"inf", {}},     {"nan", {}},      {"1e999", {}},   {"1e3", {}},
        {"-2", {}},     {"+2", {}},      {"1,5,2", {}},    {"1 000", {}},   {"0x10", {}},
        {"١٢", {}},  // digits of another script
    };
    for (const Case& c : cases) EXPECT_EQ(parseGoalNumber(c.text), c.value) << c.text.toStdString();

    // The target decides whether there is anything to save: blank or zero in any spelling gives
    // nothing.
    EXPECT_FALSE(kpiToSave("3", "", "").has_value());
    EXPECT_FALSE(kpiToSave("3", "0", "").has_value());
    EXPECT_FALSE(kpiToSave("3", "0,0", "").has_value());
    // The current value is treated more gently than the target: unreadable text counts as 0 and
    // the goal is still saved.
    const std::optional<KpiSave> s = kpiToSave("abc", "3", "  km ");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->current, 0.0);
    EXPECT_EQ(s->target, 3.0);
    EXPECT_EQ(s->unit, QStringLiteral("km"));
}

namespace {

// Adds to the signed-in controller a shown window and a real project created through it, so the
// dialog and banner tests can compare what the screen did with what was stored.
class BannerTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        layout = new QVBoxLayout(window.get());
        window->resize(1000, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        flushEvents();
        projectId = ctl->createProject(QStringLiteral("Leer más"), std::nullopt);
        flushEvents();
    }
    void TearDown() override {
        window.reset();
        flushEvents();
    }
    // Reads the project again on every call, so a check after a click sees the new state and not
    // an earlier copy. If the id is not found, the result is a default TaskList.
    TaskList stored() { return ctl->listById(projectId).value_or(TaskList{}); }
    // Goes through the dialog as a user would: open, fill both fields, press save. The flush after
    // opening lets the dialog settle before its fields are looked up, and the last one lets the
    // save reach the rest of the window.
    void saveGoal(const QString& current, const QString& target) {
        editProjectKpi(window.get(), stored());
        flushEvents();
        findByKey<QLineEdit>(window.get(), keys::kpiCurrent())->setText(current);
        findByKey<QLineEdit>(window.get(), keys::kpiTarget())->setText(target);
        click(findByKey(window.get(), keys::kpiSave()));
        flushEvents();
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    QString projectId;
};

}  // namespace

TEST_F(BannerTest, GoalDialogStoresOnlyAPositiveTarget) {
    saveGoal(QStringLiteral("3"), QString());
    EXPECT_FALSE(stored().kpiTarget.has_value());
    saveGoal(QStringLiteral("3"), QStringLiteral("0"));
    EXPECT_FALSE(stored().kpiTarget.has_value());
    // The comma is read as a decimal sign, while the label writes a point and leaves the whole
    // number 3 without decimals.
    saveGoal(QStringLiteral("1,5"), QStringLiteral("3"));
    EXPECT_EQ(stored().kpiCurrent, 1.5);
    EXPECT_EQ(stored().kpiTarget, 3.0);
    EXPECT_EQ(stored().progressLabel(), QStringLiteral("1.5/3"));

    // "Usar tareas" clears the goal.
    editProjectKpi(window.get(), stored());
    flushEvents();
    click(findByKey(window.get(), keys::kpiUseTasks()));
    // Read straight after the click with no flush between: the goal is already cleared when the
    // click returns.
    EXPECT_FALSE(stored().kpiTarget.has_value());
}

TEST_F(BannerTest, BannerFollowsTheStoreStepsAndHarvests) {
    auto* banner = new ProjectVisionBanner(projectId, 24, false);
    layout->addWidget(banner);
    flushEvents();
    EXPECT_EQ(findByKey<QLabel>(window.get(), keys::projectPercent())->text(), QStringLiteral("0 %"));
    EXPECT_NE(findByKey(window.get(), keys::notebook(projectId)), nullptr);

    // Current 119, target 12. The ceiling is 10 × 12 = 120, so the first plus reaches it and the
    // second must change nothing.
    ctl->setProjectKpi(projectId, QStringLiteral("libros"), 119, 12);
    flushEvents();
    click(findByKey(window.get(), keys::projectGoalPlus()));
    flushEvents();
    click(findByKey(window.get(), keys::projectGoalPlus()));
    flushEvents();
    EXPECT_EQ(stored().kpiCurrent, 120.0);  // ten times the target at most

    // The project has no tasks, so the goal alone makes it ready, and growing is the stage from
    // which it can be harvested. The percentage stops at 100 although 120 of 12 is ten times the
    // goal.
    ctl->setProjectStatus(projectId, ProjectStatus::growing);
    flushEvents();
    EXPECT_EQ(findByKey<QLabel>(window.get(), keys::projectPercent())->text(), QStringLiteral("100 %"));
    click(findByKey(window.get(), keys::projectHarvest()));
    flushEvents();
    EXPECT_EQ(stored().stage(), ProjectStatus::harvested);
    EXPECT_EQ(findByKey(window.get(), keys::projectHarvest()), nullptr);

    banner->setCollapsible(true);
    flushEvents();
    // Folding swaps one form for the other: the full banner's key must be gone, not just hidden
    // beneath the compact one.
    EXPECT_NE(findByKey(window.get(), keys::projectBannerCompact()), nullptr);
    EXPECT_EQ(findByKey(window.get(), keys::projectBanner()), nullptr);
}

// Folded once it was shown unfolded with its notes (the chart or calendar going narrow), the banner
// is as tall as one built folded: the gap above the hidden notes goes with them, and comes back
// when it unfolds.
TEST_F(BannerTest, FoldedAfterItsNotesShowedTheBannerIsAsTallAsOneBuiltFolded) {
    ctl->setListNotes(projectId, QStringLiteral("Objetivo: 12 libros & <b>uno</b> en inglés 📚 #casa"));
    flushEvents();
    // The last argument is the collapsible state at birth, so the second banner has never been
    // unfolded and serves as the measure for the first.
    auto* unfolded = new ProjectVisionBanner(projectId, 16, false);
    auto* folded = new ProjectVisionBanner(projectId, 16, true);
    layout->addWidget(unfolded);
    layout->addWidget(folded);
    // The stretch takes the spare height, so each banner gets the height it asks for and the two
    // can be compared.
    layout->addStretch(1);
    flushEvents();
    const int unfoldedHeight = unfolded->height();
    // Without this the later equality would prove nothing, since the heights could have matched
    // from the start.
    ASSERT_GT(unfoldedHeight, folded->height());

    unfolded->setCollapsible(true);
    flushEvents();
    EXPECT_EQ(unfolded->height(), folded->height());
    // The hint is compared as well as the height, because it is what the layout works from: a
    // leftover gap would show there too.
    EXPECT_EQ(unfolded->sizeHint().height(), folded->sizeHint().height());
    unfolded->setCollapsible(false);
    flushEvents();
    // The round trip must give back the exact first height, gap included.
    EXPECT_EQ(unfolded->height(), unfoldedHeight);
}
