// A project on the board: two new columns, a card dragged across to one of them (pushed to the
// server), then the calendar, the table and the Gantt views show the same tasks.
#include "journey.h"

#include "ui/kit/drag_controller.h"
#include "ui/views/board_column.h"

using namespace verdanel;
using namespace verdanel::test;

using ProjectViewsJourney = Journey;

namespace {

QStringList cardIds(const QString& column) {
    QStringList out;
    if (auto* c = findVisibleByKey<BoardColumn>(keys::boardColumn(column)))
        for (const Task& t : c->model().items) out << t.id;
    return out;
}

// Whether `host` paints the part `part` now.
bool shows(QWidget* host, const QString& part) { return host && !regionRect(host, part).isEmpty(); }

}  // namespace

TEST_F(ProjectViewsJourney, ColumnsAddedACardDraggedAcrossAndTheSameTasksInEveryView) {
    seedDemoAccount(server, clock.today());
    launch(app);
    signInAsAna();
    ASSERT_TRUE(settled());
    QString project;
    for (const TaskList& l : app.controller->projects())
        if (l.name == QStringLiteral("Huerto urbano")) project = l.id;
    ASSERT_FALSE(project.isEmpty());
    const QList<Task> tasks = app.controller->tasksFor(ListViewRef{project});
    ASSERT_EQ(tasks.size(), 2);
    QString seeds, planters;
    for (const Task& t : tasks) (t.dueDate ? seeds : planters) = t.id;

    openFromSidebar(keys::navListRow(project));
    auto chooseView = [&](const QString& mode) {
        click(waitFor(keys::viewMenu()));
        ASSERT_TRUE(pickMenuValue(mode)) << mode.toStdString() << ' ' << openMenuValues().join(u',').toStdString();
        ASSERT_TRUE(waitUntil([&] { return app.controller->viewMode(ListViewRef{project}) == mode; }));
    };

    // The board, two more columns.
    chooseView(QStringLiteral("board"));
    ASSERT_TRUE(waitFor(keys::boardNewColumn()));
    click(waitFor(keys::boardNewColumn()));
    auto* field = qobject_cast<QLineEdit*>(waitFor(keys::quickAddPopoverField()));
    ASSERT_TRUE(field);
    for (const QString& name : {QStringLiteral("Revisar"), QStringLiteral("Regar & <b>abonar</b>")}) {
        typeText(field, name);
        QTest::keyClick(field, Qt::Key_Return);
        flushEvents();
    }
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !findVisibleByKey(keys::quickAddPopover()); }));
    const QStringList columns{QStringLiteral("Por hacer"), QStringLiteral("En curso"), QStringLiteral("Revisar"),
                              QStringLiteral("Regar & <b>abonar</b>")};
    EXPECT_EQ(app.controller->listById(project)->columns, columns);
    ASSERT_TRUE(waitFor(keys::boardColumn(u"Regar & <b>abonar</b>")));
    EXPECT_EQ(cardIds(QStringLiteral("Por hacer")).size(), 2);

    // A card dragged from the first column onto the new empty one.
    auto* card = waitFor(keys::taskRow(seeds));
    QWidget* target = waitFor(keys::boardEmpty(u"Revisar"));
    ASSERT_TRUE(card && target);
    QWidget* window = app.view.get();
    const QPoint from = card->mapTo(window, QPoint(card->width() / 2, card->height() / 6));
    QWidget* under = window->childAt(from);
    ASSERT_TRUE(under);
    QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window, from));
    QTest::mouseMove(under, under->mapFrom(window, from + QPoint(24, 0)));
    flushEvents();
    ASSERT_TRUE(DragController::instance().isActive());
    const QPoint to = target->mapTo(window, target->rect().center());
    QTest::mouseMove(window, to);
    flushEvents();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    flushEvents();
    ASSERT_TRUE(waitUntil([&] { return app.controller->task(seeds)->bucket == QStringLiteral("Revisar"); }));
    EXPECT_TRUE(waitUntil([&] { return cardIds(QStringLiteral("Revisar")) == QStringList{seeds}; }));
    EXPECT_EQ(cardIds(QStringLiteral("Por hacer")), QStringList{planters});
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.row(me(), QStringLiteral("tasks"), seeds).value(QStringLiteral("bucket")).toString(),
              QStringLiteral("Revisar"));
    QStringList held;
    for (const QJsonValue& v : server.row(me(), QStringLiteral("lists"), project).value(QStringLiteral("columns")).toArray())
        held << v.toString();
    EXPECT_EQ(held, columns);

    // The calendar: the dated task on its day (the undated one has no day).
    chooseView(QStringLiteral("calendar"));
    const QDate due = *app.controller->task(seeds)->dueDate;
    if (!waitFor(keys::calDay(due), 2000)) click(waitFor(keys::calNext()));
    QWidget* day = waitFor(keys::calDay(due));
    ASSERT_TRUE(day);
    EXPECT_TRUE(waitUntil([&] { return shows(day, keys::calChip(seeds)); }));

    // The table: a row for each task.
    chooseView(QStringLiteral("table"));
    QWidget* body = waitFor(keys::tableBody());
    ASSERT_TRUE(body);
    EXPECT_TRUE(waitUntil([&] { return shows(body, keys::tableRow(seeds)) && shows(body, keys::tableRow(planters)); }));

    // The Gantt chart: the dated task has its row and its mark on the timeline, the undated one
    // waits in the tray.
    chooseView(QStringLiteral("gantt"));
    QWidget* chart = waitFor(keys::ganttChart());
    QWidget* labels = waitFor(keys::ganttLabels());
    ASSERT_TRUE(chart && labels);
    EXPECT_TRUE(waitUntil([&] { return shows(labels, keys::ganttRow(seeds)); }));
    EXPECT_TRUE(shows(chart, keys::ganttBar(seeds)) || shows(chart, keys::ganttMilestone(seeds)));
    EXPECT_TRUE(waitUntil([&] { return shows(labels, keys::ganttRow(planters)) || findVisibleByKey(keys::ganttChip(planters)); }));
}
