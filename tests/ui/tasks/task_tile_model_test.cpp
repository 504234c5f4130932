// The task row's view-model and layout, without widgets: dates, meta items, buttons, look.
#include "ui/kit/keys.h"
#include "ui/tasks/task_tile_layout.h"
#include "ui/tasks/task_tile_model.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Tuesday 15 July 2025, 10:00 local time.
const QDateTime kNow(QDate(2025, 7, 15), QTime(10, 0));

// Fixes the clock at kNow, so that labels such as "Hoy" and "Ayer" come out the same whatever day
// the tests run.
TileNow now() { return TileNow::at(dates::Now(kNow)); }

// The smallest task a row can show: no dates, labels or counts, so each meta item in a test comes
// from what that test sets. The list id "l1" is matched by the inbox built further down.
Task plain(const QString& title = QStringLiteral("Regar")) {
    Task t;
    t.id = QStringLiteral("t1");
    t.listId = QStringLiteral("l1");
    t.title = title;
    return t;
}

// An editable row with the other inputs at their defaults. The layout tests lean on the default
// being a wide row, while tests about width set it themselves.
TaskTileInputs inputsOf(const Task& t) {
    TaskTileInputs in;
    in.task = t;
    in.canEdit = true;
    return in;
}

// Finds the first item of the kind, or nullptr. The pointer goes into the model's own list, so the
// model has to outlive it, and with several labels it gives the first one.
const MetaItem* itemOf(const TaskTileModel& m, MetaKind kind) {
    for (const MetaItem& i : m.meta)
        if (i.kind == kind) return &i;
    return nullptr;
}

std::optional<QDate> day(int d) { return QDate(2025, 7, d); }

}  // namespace

// Runs each date case through the whole model and checks the one date item it yields: text, icon,
// colours, weight and key together, since all of them follow from whether the task is overdue, due
// today or neither.
TEST(TaskTileModel, DateRules) {
    struct Case {
        const char* name;
        std::optional<QDate> start, due;
        std::optional<QString> time;
        bool done;
        bool repeats;
        QString label;
        IconGlyph icon;
        // A pointer to a member of the theme tokens, not a colour, so roles can be compared
        // without any theme; null means the item has no chip.
        ColorRole chip;
        ColorRole colour;
    };
    const ColorRole none = nullptr;
    // All cases are seen from Tuesday 15 July at 10:00. Due that day at 09:00 is an hour late, so
    // the label says "Vencida" and names just the time; due on the 14th it also says "Ayer". The
    // same 14th on a completed task is not overdue and loses the chip. Start and due on the 20th
    // collapse into a single date, whereas the 1st and the 10th give a range, which is overdue by
    // its due date.
    const Case cases[] = {
        {"due 09:00 seen at 10:00", {}, day(15), QStringLiteral("09:00"), false, false, QStringLiteral("Vencida · 09:00"),
         glyph::kWarning, &TolvaTokens::dangerSoft, &TolvaTokens::danger},
        {"due today, later", {}, day(15), QStringLiteral("18:30"), false, false, QStringLiteral("Hoy, 18:30"),
         glyph::kCalendar, &TolvaTokens::accentSoft, &TolvaTokens::accent},
        {"start only", day(16), {}, {}, false, false, QStringLiteral("Desde Mañana"), glyph::kCalendar, none,
         &TolvaTokens::inkFaint},
        {"equal dates", day(20), day(20), {}, false, false, QStringLiteral("dom, 20 jul"), glyph::kCalendar, none,
         &TolvaTokens::inkFaint},
        {"overdue range", day(1), day(10), {}, false, false, QStringLiteral("mar, 1 jul → jue, 10 jul"),
         glyph::kWarning, &TolvaTokens::dangerSoft, &TolvaTokens::danger},
        {"done yesterday", {}, day(14), {}, true, false, QStringLiteral("Ayer"), glyph::kCalendar, none,
         &TolvaTokens::inkFaint},
        {"repeating", {}, day(18), {}, false, true, QStringLiteral("vie, 18 jul"), glyph::kPlannedCalendar, none,
         &TolvaTokens::inkFaint},
        {"overdue a day", {}, day(14), QStringLiteral("10:00"), false, false, QStringLiteral("Vencida · Ayer, 10:00"),
         glyph::kWarning, &TolvaTokens::dangerSoft, &TolvaTokens::danger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task t = plain();
        t.startDate = c.start;
        t.dueDate = c.due;
        t.dueTime = c.time;
        if (c.done) t.completedAt = kNow.addSecs(-60);
        // With a date present, repetition changes the date item's icon and leaves its text alone;
        // without one it gets an item of its own, as the next test shows.
        if (c.repeats) t.recurrence = QStringLiteral("FREQ=WEEKLY");
        const TaskTileModel m = buildTaskTileModel(inputsOf(t), now());
        const MetaItem* d = itemOf(m, MetaKind::date);
        // Fatal, because the checks below dereference the item.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->text, c.label);
        EXPECT_EQ(d->icon, c.icon);
        EXPECT_EQ(d->chip, c.chip);
        EXPECT_EQ(d->color, c.colour);
        // The chip decides both values: with one the text is semibold and carries the key tests
        // find it by, without one the weight is 400 and the key is empty.
        EXPECT_EQ(d->weight, c.chip ? 600 : 400);
        EXPECT_EQ(d->key, c.chip ? keys::taskDateChip() : QString());
    }
}

TEST(TaskTileModel, RepeatOnlyShowsTheLoneIcon) {
    Task t = plain();
    t.recurrence = QStringLiteral("FREQ=DAILY");
    const TaskTileModel m = buildTaskTileModel(inputsOf(t), now());
    // Also proves that a repetition without dates adds no date item next to the icon.
    ASSERT_EQ(m.meta.size(), 1);
    EXPECT_EQ(m.meta[0].kind, MetaKind::repeat);
    EXPECT_EQ(m.meta[0].icon, glyph::kRepeat);
    EXPECT_TRUE(m.meta[0].text.isEmpty());
    EXPECT_EQ(m.meta[0].color, &TolvaTokens::inkFaint);
}

TEST(TaskTileModel, PillsLeaveOutTheTitlesHashtagsAndItemsKeepTheirOrder) {
    Task t = plain(QStringLiteral("Comprar #café y #pan"));
    // The title already shows #café and #pan, so those two get no pill; "casa" is not in the title
    // and "Pan" differs in case, so both stay.
    t.labels = {QStringLiteral("café"), QStringLiteral("casa"), QStringLiteral("pan"), QStringLiteral("Pan")};
    t.inMyDay = true;
    t.subtaskCount = 3;
    t.subtaskDone = 1;
    t.commentCount = 2;
    t.attachmentCount = 4;
    const TaskTileModel m = buildTaskTileModel(inputsOf(t), now());
    // Collected in the order of the model, so the comparison below fixes the sequence on the row
    // as well as which items exist.
    QList<MetaKind> kinds;
    QStringList pills;
    for (const MetaItem& i : m.meta) {
        kinds << i.kind;
        if (i.kind == MetaKind::label) pills << i.text;
    }
    // Exact comparison: "Pan" is not the title's "pan".
    EXPECT_EQ(pills, (QStringList{QStringLiteral("casa"), QStringLiteral("Pan")}));
    EXPECT_EQ(kinds, (QList<MetaKind>{MetaKind::myDay, MetaKind::steps, MetaKind::comments, MetaKind::attachments,
                                      MetaKind::label, MetaKind::label}));
    // Done over total: 1 of 3 steps.
    EXPECT_EQ(itemOf(m, MetaKind::steps)->text, QStringLiteral("1/3"));
    EXPECT_EQ(itemOf(m, MetaKind::comments)->text, QStringLiteral("2"));
    // Four attachments still give an icon without a number, unlike comments, which show their
    // count.
    EXPECT_TRUE(itemOf(m, MetaKind::attachments)->text.isEmpty());
    EXPECT_EQ(itemOf(m, MetaKind::myDay)->tooltip, QStringLiteral("En Mi día"));
}

// With the list shown, the row names where the task lives: the known list if there is one,
// otherwise the name stored on the task. The My Day item is left out even though the task is in My
// Day.
TEST(TaskTileModel, ShowListNamesTheListAndParentAndDropsTheSun) {
    Task t = plain();
    t.inMyDay = true;
    t.listName = QStringLiteral("Semillas");
    t.parentTitle = QStringLiteral("Huerto");
    t.parentId = QStringLiteral("p");
    TaskTileInputs in = inputsOf(t);
    in.showList = true;
    TaskList inbox;
    inbox.id = QStringLiteral("l1");
    inbox.name = QStringLiteral("Semillas");
    // This flag, not the name, turns the label into "Bandeja": list and task are both called
    // "Semillas" here.
    inbox.isInbox = true;
    in.list = inbox;
    TaskTileModel m = buildTaskTileModel(in, now());
    EXPECT_EQ(itemOf(m, MetaKind::myDay), nullptr);
    ASSERT_NE(itemOf(m, MetaKind::list), nullptr);
    EXPECT_EQ(itemOf(m, MetaKind::list)->text, QStringLiteral("Bandeja"));
    EXPECT_TRUE(itemOf(m, MetaKind::list)->glyph.has_value());
    EXPECT_EQ(itemOf(m, MetaKind::parent)->text, QStringLiteral("↳ Huerto"));
    // Not known locally: the stored name, without a glyph.
    in.list.reset();
    // Rebuilt from the same task, so the change of text and the lost glyph come from the missing
    // list alone.
    m = buildTaskTileModel(in, now());
    EXPECT_EQ(itemOf(m, MetaKind::list)->text, QStringLiteral("Semillas"));
    EXPECT_FALSE(itemOf(m, MetaKind::list)->glyph.has_value());
}

// Checks which buttons a row reserves room for, which it shows and which respond, for combinations
// of width, hover, rights, card form and importance.
TEST(TaskTileModel, ButtonsByRightsWidthHoverAndCompact) {
    struct Case {
        bool wide, hover, canEdit, compact, important;
        bool myDay;
        // Three outcomes: drawn, an empty place of the same kind kept for it, or nothing at all.
        StarSlot star;
        // A slot and a shown trash are separate: the slot holds the room while the row is not
        // hovered, so showing the trash moves nothing. A floating trash has no slot.
        bool trashSlot, trashShown, floating, checkEnabled;
    };
    // The first two rows are one wide editable row without and with hover: the trash slot is there
    // in both, the star goes from spacer to star, and the My Day button and the trash appear.
    // Narrow rows have no trash slot and no spacer. Hover or importance brings the star even to a
    // viewer, who gets neither trash nor checkbox. A compact card swaps the slot for a floating
    // trash while hovered.
    const Case cases[] = {
        // wide hover edit compact important | myDay star trashSlot trashShown floating check
        {true, false, true, false, false, false, StarSlot::spacer, true, false, false, true},
        {true, true, true, false, false, true, StarSlot::star, true, true, false, true},
        {true, false, true, false, true, false, StarSlot::star, true, false, false, true},
        {false, false, true, false, false, false, StarSlot::none, false, false, false, true},
        {false, true, true, false, false, false, StarSlot::star, false, false, false, true},
        {true, true, false, false, false, false, StarSlot::star, false, false, false, false},
        {true, false, false, false, true, false, StarSlot::star, false, false, false, false},
        {true, true, true, true, false, false, StarSlot::star, false, false, true, true},
        {true, false, true, true, false, false, StarSlot::spacer, false, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The cases have no names, so a failure is traced by its zero-based row in the table.
        SCOPED_TRACE(n++);
        Task t = plain();
        t.isImportant = c.important;
        TaskTileInputs in = inputsOf(t);
        in.wide = c.wide;
        in.hover = c.hover;
        in.canEdit = c.canEdit;
        in.compact = c.compact;
        const TaskTileModel m = buildTaskTileModel(in, now());
        EXPECT_EQ(m.myDayButton, c.myDay);
        EXPECT_EQ(m.star, c.star);
        // Follows the rights alone, so a viewer's visible star does not respond.
        EXPECT_EQ(m.starEnabled, c.canEdit);
        EXPECT_EQ(m.trashSlot, c.trashSlot);
        EXPECT_EQ(m.trashShown, c.trashShown);
        EXPECT_EQ(m.floatingTrash, c.floating);
        EXPECT_EQ(m.checkEnabled, c.checkEnabled);
        // Swiping takes a narrow, editable row that is not a board card; any one of the three
        // conditions failing turns it off.
        EXPECT_EQ(m.swipe, !c.wide && c.canEdit && !c.compact);
    }
}

// Starts from a parent row that does unfold, then changes one thing at a time, its parent or its
// compact form, and expects the steps to stay folded.
TEST(TaskTileModel, StepsAndBoardCardsNeverUnfold) {
    Task parent = plain();
    parent.subtaskCount = 2;
    parent.subtaskDone = 1;
    TaskTileInputs in = inputsOf(parent);
    in.expanded = true;
    Task step = plain(QStringLiteral("Paso"));
    step.id = QStringLiteral("s1");
    in.steps = {step};
    TaskTileModel m = buildTaskTileModel(in, now());
    EXPECT_TRUE(m.showSteps);
    EXPECT_TRUE(m.stepsBlock);
    EXPECT_TRUE(itemOf(m, MetaKind::steps)->tappable);
    EXPECT_EQ(itemOf(m, MetaKind::steps)->icon, glyph::kCaretDown);

    // A copy that keeps expanded set and the step in place, so it is the parent id alone that
    // stops the unfolding.
    TaskTileInputs child = in;
    child.task.parentId = QStringLiteral("p");
    TaskTileInputs card = in;
    card.compact = true;
    for (const TaskTileInputs& other : {child, card}) {
        const TaskTileModel o = buildTaskTileModel(other, now());
        EXPECT_FALSE(o.showSteps);
        EXPECT_FALSE(o.stepsBlock);
        EXPECT_FALSE(itemOf(o, MetaKind::steps)->tappable);
        EXPECT_EQ(itemOf(o, MetaKind::steps)->icon, glyph::kChecklist);
        // The progress stays readable when the steps cannot unfold; just the caret and the tap go.
        EXPECT_EQ(itemOf(o, MetaKind::steps)->text, QStringLiteral("1/2"));
    }
    EXPECT_EQ(buildTaskTileModel(card, now()).titleSize, 14);

    // Without steps the block shows only while the composer is open.
    TaskTileInputs none = inputsOf(plain());
    none.expanded = true;
    // Expanded alone is not enough: with no steps and no composer there would be nothing inside
    // the block.
    EXPECT_FALSE(buildTaskTileModel(none, now()).stepsBlock);
    none.adding = true;
    const TaskTileModel open = buildTaskTileModel(none, now());
    EXPECT_TRUE(open.stepsBlock);
    EXPECT_TRUE(open.composer);
}

// Applies the states one on top of another to fix which wins, then checks the grouped look, where
// the row draws no background or border of its own.
TEST(TaskTileModel, LookOfSelectionHoverAndGroupedRows) {
    TaskTileInputs in = inputsOf(plain());
    TaskTileModel m = buildTaskTileModel(in, now());
    EXPECT_EQ(m.background, &TolvaTokens::card);
    EXPECT_EQ(m.border, &TolvaTokens::border);
    in.hover = true;
    m = buildTaskTileModel(in, now());
    EXPECT_EQ(m.background, &TolvaTokens::panelHigh);
    EXPECT_EQ(m.border, &TolvaTokens::borderStrong);
    // Hover is still on, so this shows that selection takes precedence over it.
    in.selected = true;
    m = buildTaskTileModel(in, now());
    EXPECT_EQ(m.background, &TolvaTokens::selection);
    EXPECT_EQ(m.border, &TolvaTokens::accent);
    EXPECT_DOUBLE_EQ(m.borderAlpha, 0.45);

    TaskTileInputs g = inputsOf(plain());
    g.grouped = true;
    // The first row of a group rounds its top and has a divider; the last rounds its bottom and
    // has none. A row that is both is not covered here.
    g.isFirst = true;
    m = buildTaskTileModel(g, now());
    EXPECT_DOUBLE_EQ(m.backgroundAlpha, 0);
    EXPECT_EQ(m.border, nullptr);
    EXPECT_TRUE(m.roundTop);
    EXPECT_FALSE(m.roundBottom);
    EXPECT_TRUE(m.divider);
    EXPECT_FALSE(m.outerSpacing);
    g.isFirst = false;
    g.isLast = true;
    m = buildTaskTileModel(g, now());
    EXPECT_FALSE(m.roundTop);
    EXPECT_TRUE(m.roundBottom);
    EXPECT_FALSE(m.divider);
}

TEST(TaskTileModel, DoneTitleIsFaintStruckAndSwipeTextsFollowTheState) {
    Task t = plain();
    t.completedAt = kNow;
    t.inMyDay = true;
    TaskTileInputs in = inputsOf(t);
    // Narrow, because swiping exists in narrow rows only.
    in.wide = false;
    const TaskTileModel m = buildTaskTileModel(in, now());
    EXPECT_EQ(m.titleColor, &TolvaTokens::inkFaint);
    EXPECT_TRUE(m.struck);
    EXPECT_EQ(m.titleLines, 3);
    EXPECT_EQ(m.checkTooltip, QStringLiteral("Marcar como pendiente"));
    EXPECT_EQ(m.swipeLeftText, QStringLiteral("Pendiente"));
    // Each text names what the swipe would do now: the task is done and in My Day, so left reopens
    // it and right takes it out.
    EXPECT_EQ(m.swipeRightText, QStringLiteral("Quitar de Mi día"));
}

// Follows the model into rectangles found by key: what the model leaves out must have an empty
// rectangle, and what it shows must have one inside the row.
TEST(TaskTileLayout, RegionsFollowTheModel) {
    Task t = plain(QStringLiteral("Llamar a #casa"));
    t.dueDate = QDate(2025, 7, 15);
    t.labels = {QStringLiteral("casa"), QStringLiteral("café")};
    TaskTileInputs in = inputsOf(t);
    TileLayout l = layoutTaskTile(buildTaskTileModel(in, now()), 900, Brightness::light);
    EXPECT_FALSE(l.regionRect(keys::taskCheck()).isEmpty());
    EXPECT_FALSE(l.regionRect(keys::taskDateChip()).isEmpty());
    EXPECT_FALSE(l.regionRect(keys::labelPill(u"café")).isEmpty());
    // The title carries #casa, so its region is the hashtag within the title and there is no pill
    // for it.
    EXPECT_TRUE(l.regionRect(keys::labelPill(u"casa")).isEmpty());
    EXPECT_FALSE(l.regionRect(keys::titleHashtag(u"casa")).isEmpty());
    // The room for the trash is reserved, but without hover it has no region and so cannot be
    // clicked.
    EXPECT_TRUE(l.regionRect(keys::taskTrash(t.id)).isEmpty());
    // A wide single-line row: 44 of check, 2 above and below, 4 of spacing outside.
    EXPECT_DOUBLE_EQ(l.height, 56);
    in.hover = true;
    l = layoutTaskTile(buildTaskTileModel(in, now()), 900, Brightness::light);
    const QRectF trash = l.regionRect(keys::taskTrash(t.id));
    ASSERT_FALSE(trash.isEmpty());
    EXPECT_DOUBLE_EQ(trash.right(), 900 - 8);
    EXPECT_FALSE(l.regionRect(keys::taskMyDay()).isEmpty());
    EXPECT_FALSE(l.regionRect(keys::taskStar()).isEmpty());
    // Everything stays inside the row.
    for (const TileRegion& r : l.regions) EXPECT_TRUE(QRectF(0, 0, 900, l.height).contains(r.rect)) << r.key.toStdString();
}

TEST(TaskTileLayout, ABoardCardsTrashNeverCoversItsStar) {
    // A hovered board card, important, with a title of one, two and three lines.
    for (const char* title : {"Regar", "Trasplantar las lechugas del bancal norte antes de que apriete el calor",
                              "Revisar el riego automático del huerto urbano y cambiar los goteros que pierden agua "
                              "por los nuevos que llegaron el martes"}) {
        Task t = plain(QString::fromUtf8(title));
        t.isImportant = true;
        TaskTileInputs in = inputsOf(t);
        // Compact and hovered together give the floating trash, which has no reserved slot and
        // could therefore land on the star.
        in.compact = true;
        in.hover = true;
        const TileLayout l = layoutTaskTile(buildTaskTileModel(in, now()), 272, Brightness::light);
        const QRectF trash = l.regionRect(keys::taskTrash(t.id)), star = l.regionRect(keys::taskStar());
        ASSERT_FALSE(trash.isEmpty()) << title;
        ASSERT_FALSE(star.isEmpty()) << title;
        EXPECT_FALSE(trash.intersects(star)) << title;
        EXPECT_TRUE(l.card.contains(trash)) << title;
        // On the star's line, as a list row's trash is.
        EXPECT_DOUBLE_EQ(trash.center().y(), star.center().y()) << title;
    }
}

TEST(TaskTileLayout, TitlesWrapAtWordsAndCutAWordLongerThanTheirLine) {
    // A narrow board card: the long words and the long tag never break in the middle.
    for (const char* title : {"Trasplantar", "Revisar #automatizaciones-del-huerto-urbano mañana",
                              "Contraseña: supercalifragilisticoespialidoso123 del router"}) {
        // The layout has to stay in a variable, as the text layout read below belongs to it.
        const TileLayout l = layoutTaskTile(buildTaskTileModel([&] {
            TaskTileInputs in = inputsOf(plain(QString::fromUtf8(title)));
            in.compact = true;
            return in;
        }(), now()), 150, Brightness::light);
        const QTextLayout& laid = *l.title.layout;
        // Taken from the layout and not from the title: a word cut to fit changes the text, and
        // the line offsets below count in what was laid out.
        const QString shown = laid.text();
        for (int i = 0; i < laid.lineCount(); ++i) {
            const QTextLine line = laid.lineAt(i);
            // Every line starts a word, and holds within the title's box.
            if (line.textStart() > 0) EXPECT_TRUE(shown.at(line.textStart() - 1).isSpace()) << title << " line " << i;
            // Half a pixel of tolerance for fractional text widths.
            EXPECT_LE(line.naturalTextWidth(), line.width() + 0.5) << title << " line " << i;
        }
    }
}
