// The task detail's view-model as tables: which rows and offers show, their texts, and the
// small rules of labels, assignment and invitations. Local time is Madrid.
#include "ui/tasks/task_detail_model.h"

#include "records/clock.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Feeds hand-built inputs to buildTaskDetailModel and compares the rows, offers, flags and Spanish
// texts that come back with literals, without opening a window. The helpers give a small valid
// starting point, a plain task in a list the user owns, and a test then changes the fields its
// case is about. Relative words such as "hoy" and "Mañana" are measured from kNow, so dates in the
// tests are chosen around it. The last two tests skip the model and call the label and assignment
// functions directly.
const QDateTime kNow = QDateTime(QDate(2025, 3, 5), QTime(10, 0));  // a Wednesday, local
// Both the signed-in user in inputs() and the creator in task(). Footers and assignments show this
// id by its profile name, Ana, while attachment lines say "tú".
const QString kMe = QStringLiteral("me");

// The id matches the listId that task() sets. The role string is what decides editing and inviting
// in the tests below; the inbox flag takes away the assignment offer.
TaskList list(const QString& role, bool inbox = false) {
    TaskList l;
    l.id = QStringLiteral("L");
    l.name = inbox ? QStringLiteral("Semillas") : QStringLiteral("Casa");
    l.role = role;
    l.isInbox = inbox;
    return l;
}

Task task() {
    Task t;
    t.id = QStringLiteral("T");
    t.listId = QStringLiteral("L");
    t.title = QStringLiteral("Regar");
    t.createdBy = kMe;
    // Given in local time and stored as UTC, 7:05 for 8:05 in Madrid in March, so the footer reads
    // 8:05 only if the model converts back.
    t.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 5)).toUTC();
    return t;
}

// Leaving out the list means an owned one; passing std::nullopt means the task's list is not
// known, which makes the page read-only.
TaskDetailInputs inputs(const Task& t, std::optional<TaskList> l = list(QStringLiteral("owner"))) {
    TaskDetailInputs in;
    in.task = t;
    in.list = std::move(l);
    in.userId = kMe;
    in.now = kNow.toUTC();
    // The one profile present by default. Another user id counts as unknown until a test inserts a
    // profile for it.
    in.profiles.insert(kMe, Profile{kMe, QStringLiteral("Ana")});
    return in;
}

QStringList labelsOf(const QList<DetailOffer>& offers) {
    QStringList out;
    for (const DetailOffer& o : offers) out << o.label;
    return out;
}

QStringList rowKeys(const TaskDetailModel& m) {
    QStringList out;
    for (const DetailPropertyRow& r : m.rows) out << r.key;
    return out;
}

// localAt is the moment the reminder fires, also when an offset is given. Neither is derived from
// the other, so a test that passes an offset has to choose a matching moment itself.
Reminder reminder(const QString& id, const QDateTime& localAt, std::optional<int> offset = std::nullopt) {
    Reminder r;
    r.id = id;
    r.remindAt = localAt.toUTC();
    r.offsetMinutes = offset;
    return r;
}

// The role is what assignPlan counts by: owners and editors can be given a task, viewers cannot.
Member member(const QString& id, const QString& name, const QString& role) {
    return Member{Profile{id, name}, role, std::nullopt};
}

}  // namespace

TEST(TaskDetailModel, AddRowOffersFollowTheTask) {
    // Sets each property that takes its own offer away. A reminder can be added again and again,
    // so that offer is the one left.
    Task full = task();
    full.inMyDay = true;
    full.dueDate = QDate(2025, 3, 6);
    full.startDate = QDate(2025, 3, 4);
    full.recurrence = QStringLiteral("FREQ=DAILY;INTERVAL=1");
    full.labels = {QStringLiteral("casa")};
    full.assigneeId = kMe;
    Task dueOnly = task();
    dueOnly.dueDate = QDate(2025, 3, 6);
    // "nadie" has no profile in inputs(), so the assignment is set but cannot be shown by name.
    Task strangerAssigned = task();
    strangerAssigned.assigneeId = QStringLiteral("nadie");

    struct Case {
        const char* name;
        Task task;
        std::optional<TaskList> list;
        std::optional<QString> attaching;
        QString sentence;
    };
    // The sentence joins the offers with commas and puts "o" before the last, with a capital only
    // at the start. A single offer stands alone, as in "Recordatorio". "Repetir" needs a due date
    // and no recurrence yet, which is why dueOnly gains it and loses "fecha".
    const QList<Case> cases = {
        {"new task in a list", task(), list("editor"), std::nullopt,
         "Mi día, fecha, inicio, recordatorio, etiqueta, asignar, archivo o foto"},
        {"everything set while a file job runs", full, list("owner"), QStringLiteral("upload"), "Recordatorio"},
        {"the inbox never offers Asignar", task(), list("owner", true), std::nullopt,
         "Mi día, fecha, inicio, recordatorio, etiqueta, archivo o foto"},
        {"a due date offers Repetir", dueOnly, list("owner"), std::nullopt,
         "Mi día, inicio, recordatorio, repetir, etiqueta, asignar, archivo o foto"},
        {"an attachment being opened hides files and photos", task(), list("owner"), QStringLiteral("A1"),
         "Mi día, fecha, inicio, recordatorio, etiqueta o asignar"},
        {"an assignee without a profile: no row, no offer", strangerAssigned, list("owner"), std::nullopt,
         "Mi día, fecha, inicio, recordatorio, etiqueta, archivo o foto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskDetailInputs in = inputs(c.task, c.list);
        // Holds either the kind of upload in progress or the id of an attachment being opened. Any
        // value withdraws the file and photo offers together, since one file job runs at a time.
        in.attaching = c.attaching;
        const TaskDetailModel m = buildTaskDetailModel(in);
        EXPECT_EQ(m.addSentence, c.sentence);
        EXPECT_TRUE(m.showAddRow);
        // An unset assignee also differs from kMe, so this demands that the row be absent in each
        // case but the one assigned to Ana.
        EXPECT_FALSE(rowKeys(m).contains(QStringLiteral("asignada")) && c.task.assigneeId != kMe);
    }
}

TEST(TaskDetailModel, ReminderRowsAndTheirOffer) {
    Task t = task();
    t.dueDate = QDate(2025, 3, 6);
    TaskDetailInputs in = inputs(t);
    EXPECT_TRUE(labelsOf(buildTaskDetailModel(in).offers).contains(QStringLiteral("Recordatorio")));

    // With kNow at 10:00 on 5 March, the first is two hours past and the other two fall on the
    // next day. The last fires at 8:00, before the 9:00 one, yet is handed in after it.
    in.reminders = {reminder("past", QDateTime(QDate(2025, 3, 5), QTime(8, 0))),
                    reminder("abs", QDateTime(QDate(2025, 3, 6), QTime(9, 0))),
                    reminder("rel", QDateTime(QDate(2025, 3, 6), QTime(8, 0)), 60)};
    const TaskDetailModel m = buildTaskDetailModel(in);
    // The word stays "recordatorio" while the entry says there is already one.
    EXPECT_TRUE(labelsOf(m.offers).contains(QStringLiteral("Otro recordatorio")));
    EXPECT_TRUE(m.addSentence.contains(QStringLiteral("recordatorio")));
    // Picked out by kind because the due date has a row of its own. The order among them is kept,
    // and the checks below show it is the order handed in, not the order of firing.
    QList<DetailPropertyRow> reminders;
    for (const DetailPropertyRow& r : m.rows)
        if (r.kind == DetailPropertyRow::Kind::reminder) reminders << r;
    ASSERT_EQ(reminders.size(), 3);
    EXPECT_EQ(reminders[0].text, QStringLiteral("Recordarme hoy a las 8:00"));
    EXPECT_TRUE(reminders[0].faint);
    EXPECT_EQ(reminders[1].text, QStringLiteral("Recordarme mañana a las 9:00"));
    EXPECT_EQ(reminders[1].detail, QString());
    EXPECT_FALSE(reminders[1].faint);
    // A relative reminder says its distance in the text, 60 minutes becoming "1 h antes", and
    // needs the detail for the actual moment. An absolute one has the moment in its text, so its
    // detail is empty.
    EXPECT_EQ(reminders[2].text, QStringLiteral("Recordarme 1 h antes"));
    EXPECT_EQ(reminders[2].detail, QStringLiteral("Mañana a las 8:00"));
    for (const DetailPropertyRow& r : reminders) EXPECT_TRUE(r.removable);
}

TEST(TaskDetailModel, RowsInOrderWithTheirTexts) {
    Task t = task();
    t.inMyDay = true;
    t.startDate = QDate(2025, 3, 6);
    t.dueDate = QDate(2025, 3, 7);
    t.dueTime = QStringLiteral("18:30");
    t.recurrence = QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE");
    t.labels = {QStringLiteral("casa")};
    t.assigneeId = QStringLiteral("bruno");
    TaskDetailInputs in = inputs(t);
    // Without this profile the assignment row would be left out and the list of keys below would
    // be one short.
    in.profiles.insert(QStringLiteral("bruno"), Profile{QStringLiteral("bruno"), QStringLiteral("Bruno")});
    in.reminders = {reminder("r", QDateTime(QDate(2025, 3, 7), QTime(9, 0)))};
    const TaskDetailModel m = buildTaskDetailModel(in);
    // This order is fixed whatever order the fields were set in. Reminders have a row each, so
    // their key carries the id; labels share one row however many there are.
    EXPECT_EQ(rowKeys(m), (QStringList{"mi-dia", "inicio", "vence", "repetir", "recordatorio-r", "etiquetas", "asignada"}));
    EXPECT_EQ(m.rows[0].text, QStringLiteral("En Mi día"));
    EXPECT_EQ(m.rows[1].text, QStringLiteral("Empieza: Mañana"));
    // INTERVAL=2 with a weekly rule gives "Cada 2 semanas", and BYDAY=MO,WE adds "lun, mié".
    EXPECT_EQ(m.rows[3].text, QStringLiteral("Cada 2 semanas: lun, mié"));
    EXPECT_EQ(m.rows[6].text, QStringLiteral("Asignada a Bruno"));
    EXPECT_TRUE(m.rows[6].tappable);
}

TEST(TaskDetailModel, ViewerSeesEverythingAndChangesNothing) {
    Task t = task();
    t.inMyDay = true;
    t.startDate = QDate(2025, 3, 6);
    t.assigneeId = kMe;
    TaskDetailInputs in = inputs(t, list("viewer"));
    in.reminders = {reminder("r", QDateTime(QDate(2025, 3, 7), QTime(9, 0)))};
    in.attachments = {Attachment{"A", kMe, "plano.pdf", 2048, "application/pdf"}};
    const TaskDetailModel m = buildTaskDetailModel(in);
    EXPECT_FALSE(m.canEdit);
    EXPECT_FALSE(m.showMore);
    EXPECT_FALSE(m.showAddRow);
    EXPECT_TRUE(m.offers.isEmpty());
    EXPECT_FALSE(m.showNewStep);
    EXPECT_EQ(m.notesHint, QStringLiteral("Sin notas"));
    // A viewer cannot move the task, so the crumb's tip just names the list.
    EXPECT_EQ(m.crumbTip, QStringLiteral("Casa"));
    for (const DetailPropertyRow& r : m.rows) {
        SCOPED_TRACE(r.key.toStdString());
        // Reminders are the exception to read-only: a viewer can still remove one, so their rows
        // stay enabled while the others are locked.
        const bool reminderRow = r.kind == DetailPropertyRow::Kind::reminder;
        EXPECT_EQ(r.removable, reminderRow);
        EXPECT_EQ(r.enabled, reminderRow);
        EXPECT_FALSE(r.tappable);
    }
    ASSERT_EQ(m.attachments.size(), 1);
    EXPECT_FALSE(m.attachments[0].removable);
    // Opening a file changes nothing, so it is allowed to a viewer as long as no file job is
    // running.
    EXPECT_TRUE(m.attachments[0].openable);

    // Without the list the page is read-only too, and has no crumb.
    const TaskDetailModel orphan = buildTaskDetailModel(inputs(task(), std::nullopt));
    EXPECT_FALSE(orphan.canEdit);
    EXPECT_FALSE(orphan.showCrumb);
    EXPECT_FALSE(orphan.showAddRow);
}

TEST(TaskDetailModel, StepsParentAndVanishedTask) {
    Task step = task();
    step.parentId = QStringLiteral("P");
    step.parentTitle = QStringLiteral("Huerto");
    const TaskDetailModel stepPage = buildTaskDetailModel(inputs(step));
    EXPECT_EQ(stepPage.parentLink, QStringLiteral("Subtarea de «Huerto»"));
    // Steps go one level deep: the page of a task with a parent has no steps section of its own.
    EXPECT_FALSE(stepPage.showSteps);

    Task a = task(), b = task();
    a.id = "a";
    a.dueDate = QDate(2025, 3, 6);
    a.assigneeId = kMe;
    b.id = "b";
    b.assigneeId = QStringLiteral("desconocida");
    TaskDetailInputs in = inputs(task());
    in.steps = {a, b};
    const TaskDetailModel m = buildTaskDetailModel(in);
    ASSERT_EQ(m.steps.size(), 2);
    // Due day and assignee are joined with a middle dot. An assignee without a profile is dropped,
    // so the second step, which has no date either, ends up with an empty line and no stray dot.
    EXPECT_EQ(m.steps[0].meta, QStringLiteral("Mañana · Ana"));
    EXPECT_EQ(m.steps[1].meta, QString());
    EXPECT_TRUE(m.showNewStep);

    TaskDetailInputs gone = inputs(task());
    // An empty task is how the inputs say that it was deleted while its page was open.
    gone.task.reset();
    EXPECT_FALSE(buildTaskDetailModel(gone).exists);
}

TEST(TaskDetailModel, FooterAndAttachmentLines) {
    struct Case {
        const char* name;
        std::optional<QString> createdBy;
        std::optional<QString> completedBy;
        QString footer;
    };
    // An unknown creator is left out of the sentence, while an unknown completer becomes
    // "alguien". Without a completer there is no second line at all.
    const QList<Case> cases = {
        {"own open task", kMe, std::nullopt, "Creada por Ana el 1 mar 2025, 8:05"},
        {"unknown creator", QStringLiteral("x"), std::nullopt, "Creada el 1 mar 2025, 8:05"},
        {"completed without a completer", kMe, std::nullopt, "Creada por Ana el 1 mar 2025, 8:05"},
        {"completer unknown", kMe, QStringLiteral("x"),
         "Creada por Ana el 1 mar 2025, 8:05\nHecha por alguien el 4 mar 2025, 19:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task t = task();
        t.createdBy = c.createdBy.value_or(QString());
        // Set for every case, so what separates one footer from two lines is completedBy alone.
        t.completedAt = QDateTime(QDate(2025, 3, 4), QTime(19, 0)).toUTC();
        t.completedBy = c.completedBy;
        EXPECT_EQ(buildTaskDetailModel(inputs(t)).footer, c.footer);
    }

    TaskDetailInputs in = inputs(task());
    in.profiles.insert("bruno", Profile{"bruno", "Bruno"});
    // The sizes cover the three units: 512 stays in bytes, 13 * 1024 gives 13 KB, and 2621440
    // bytes divided by 1048576 gives 2.5 MB. The uploaders cover the user, a known profile and an
    // unknown one.
    in.attachments = {Attachment{"1", kMe, "a.jpg", 512, "image/jpeg"},
                      Attachment{"2", "bruno", "b.pdf", 13 * 1024, "application/pdf"},
                      Attachment{"3", "x", "c.zip", 5 * 1024 * 1024 / 2, "application/zip"}};
    in.attaching = QStringLiteral("photo");
    const TaskDetailModel m = buildTaskDetailModel(in);
    ASSERT_EQ(m.attachments.size(), 3);
    EXPECT_EQ(m.attachments[0].detail, QStringLiteral("512 B · tú"));
    EXPECT_EQ(m.attachments[0].glyph, DetailAttachmentRow::Glyph::image);
    EXPECT_EQ(m.attachments[1].detail, QStringLiteral("13 KB · Bruno"));
    EXPECT_EQ(m.attachments[1].glyph, DetailAttachmentRow::Glyph::pdf);
    EXPECT_EQ(m.attachments[2].detail, QStringLiteral("2.5 MB · alguien"));
    EXPECT_EQ(m.attachments[2].glyph, DetailAttachmentRow::Glyph::file);
    // The running photo upload blocks opening the other files until it ends.
    EXPECT_FALSE(m.attachments[0].openable);
    EXPECT_EQ(m.uploadingText, QStringLiteral("Subiendo la foto…"));

    // A photo upload shows the card even without files.
    TaskDetailInputs empty = inputs(task());
    EXPECT_FALSE(buildTaskDetailModel(empty).showAttachments);
    empty.attaching = QStringLiteral("photo");
    EXPECT_TRUE(buildTaskDetailModel(empty).showAttachments);
}

TEST(TaskDetailModel, LabelsTypedAndSuggested) {
    // Blanks at the ends go first, then one leading "#", then capitals. "#Casa " becomes "casa",
    // "##doble" keeps its second "#", and text with nothing left gives no label.
    const QList<std::pair<QString, std::optional<QString>>> typed = {
        {"#Casa ", QStringLiteral("casa")},
        {"  ##doble", QStringLiteral("#doble")},
        {"#", std::nullopt},
        {"   ", std::nullopt},
        {"Dos palabras", QStringLiteral("dos palabras")},
    };
    for (const auto& [text, want] : typed) EXPECT_EQ(typedLabel(text), want) << text.toStdString();

    QStringList inUse;
    for (int i = 0; i < 20; ++i) inUse << QStringLiteral("l%1").arg(i);
    // Labels the task already has are taken out before the limit of 12 is applied: l1, l2 and l4
    // to l13 remain. Cutting first would leave 10.
    const QStringList suggested = labelSuggestions(inUse, {QStringLiteral("l0"), QStringLiteral("l3")});
    EXPECT_EQ(suggested.size(), 12);
    EXPECT_EQ(suggested.first(), QStringLiteral("l1"));
    EXPECT_FALSE(suggested.contains(QStringLiteral("l3")));
    // Removes the first match and leaves a later duplicate where it is.
    EXPECT_EQ(withoutLabel({"a", "b", "a"}, "a"), (QStringList{"b", "a"}));
}

TEST(TaskDetailModel, AssignmentPlan) {
    const Member owner = member("o", "Olga", "owner"), editor = member("e", "Eva", "editor"),
                 editor2 = member("f", "Fran", "editor"), viewer = member("v", "Vera", "viewer");
    struct Case {
        const char* name;
        QList<Member> members;
        QString role;
        AssignPlan::Kind kind;
        int eligible;
        bool canInvite;
    };
    // Two or more eligible members give a chooser. With fewer, an owner is offered an invitation
    // and an editor gets nothing. The empty list counts as zero eligible, which must still lead an
    // owner to the invitation.
    const QList<Case> cases = {
        {"owner alone (no members handed in)", {}, "owner", AssignPlan::Kind::offerInvite, 0, true},
        {"owner and a viewer", {owner, viewer}, "owner", AssignPlan::Kind::offerInvite, 1, true},
        {"an editor among viewers", {owner, editor, viewer}, "editor", AssignPlan::Kind::chooser, 2, false},
        {"an editor alone with viewers", {editor, viewer}, "editor", AssignPlan::Kind::nothing, 1, false},
        {"owner and two editors", {owner, editor, editor2}, "owner", AssignPlan::Kind::chooser, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The role given here is the user's own in the list, and it decides canInvite; the members
        // decide who is eligible.
        const AssignPlan plan = assignPlan(c.members, list(c.role));
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.eligible.size(), c.eligible);
        EXPECT_EQ(plan.canInvite, c.canInvite);
    }
}
