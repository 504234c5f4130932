/*
 * Turns one set of inputs into what the task page shows, without reading a clock or a controller:
 * the time comes from the inputs, so equal inputs give equal texts. buildTaskDetailModel settles
 * first whether the task exists and may be edited, and the property rows, offers, attachments and
 * conversation follow from that. Rows and offers mostly complement each other: a property that is
 * set gets a row, and one that is missing gets an offer. The remaining functions prepare the
 * answers of the label dialog and the assignment chooser.
 */
#include "ui/tasks/task_detail_model.h"

#include "core/dates.h"
#include "core/recurrence.h"
#include "records/clock.h"
#include "ui/tasks/task_dates.h"
#include "ui/tasks/task_repeat.h"

namespace verdanel {

namespace {

using Kind = DetailPropertyRow::Kind;

// Gives an empty name both for no id and for an id without a profile. Callers that must tell a
// missing person from an empty name ask knownProfile first.
QString profileName(const TaskDetailInputs& in, const std::optional<QString>& userId) {
    if (!userId) return {};
    const auto it = in.profiles.constFind(*userId);
    return it == in.profiles.constEnd() ? QString() : it->displayName;
}

bool knownProfile(const TaskDetailInputs& in, const std::optional<QString>& userId) {
    return userId && in.profiles.contains(*userId);
}

// The order of the blocks is the order of the rows on the card. Without the right to edit, the
// rows still appear, but most are disabled and cannot be removed, so a viewer sees the same facts.
QList<DetailPropertyRow> propertyRows(const TaskDetailInputs& in, const Task& t, bool canEdit) {
    QList<DetailPropertyRow> rows;
    if (t.inMyDay) {
        DetailPropertyRow r{Kind::myDay, QStringLiteral("mi-dia"), QStringLiteral("En Mi día")};
        r.removable = canEdit;
        r.enabled = canEdit;
        r.removeTip = QStringLiteral("Quitar de Mi día");
        rows << r;
    }
    if (t.startDate) {
        DetailPropertyRow r{Kind::start, QStringLiteral("inicio"),
                            QStringLiteral("Empieza: ") + dates::dueLabel(isoDate(*t.startDate), std::nullopt, in.now)};
        r.removable = canEdit;
        r.tappable = canEdit;
        r.enabled = canEdit;
        r.removeTip = QStringLiteral("Quitar fecha de inicio");
        rows << r;
    }
    if (t.dueDate) {
        // Text and overdue mark come from one call with one time, so the wording and the danger
        // colour cannot contradict each other.
        const DueTitle title = dueTileTitle(t, in.now);
        DetailPropertyRow r{Kind::due, QStringLiteral("vence"), title.text};
        r.danger = title.overdue;
        r.removable = canEdit;
        r.tappable = canEdit;
        r.enabled = canEdit;
        r.removeTip = QStringLiteral("Quitar fecha");
        rows << r;
    }
    if (t.recurrence) {
        // The tile decides on its own about skipping and removing, because both depend on more
        // than the right to edit. Its lines become one detail text with line breaks.
        const RepeatTileModel tile = repeatTile(t, canEdit, in.series, in.now);
        DetailPropertyRow r{Kind::repeat, QStringLiteral("repetir"), tile.title, tile.lines.join(QLatin1Char('\n'))};
        r.accent = tile.hasRule;
        r.skippable = tile.showSkip;
        r.removable = tile.showRemove;
        r.tappable = canEdit;
        r.enabled = canEdit;
        r.removeTip = QStringLiteral("No repetir");
        rows << r;
    }
    for (const Reminder& reminder : in.reminders) {
        // A reminder can be removed whatever the role: reminders are the user's own.
        DetailPropertyRow r{Kind::reminder, QStringLiteral("recordatorio-") + reminder.id,
                            reminderRowText(reminder, in.now), reminderRowDetail(reminder, in.now)};
        // A reminder is faint only once its moment lies strictly in the past. The validity test
        // keeps one without a usable moment from being compared and drawn as passed.
        r.faint = reminder.remindAt.isValid() && reminder.remindAt < in.now;
        r.removable = true;
        r.removeTip = QStringLiteral("Quitar recordatorio");
        r.reminderId = reminder.id;
        rows << r;
    }
    // All labels share this one row, which carries no text of its own.
    if (!t.labels.isEmpty()) {
        DetailPropertyRow r{Kind::labels, QStringLiteral("etiquetas")};
        r.enabled = true;  // its chips decide for themselves
        rows << r;
    }
    if (knownProfile(in, t.assigneeId)) {
        DetailPropertyRow r{Kind::assignee, QStringLiteral("asignada"),
                            QStringLiteral("Asignada a ") + profileName(in, t.assigneeId)};
        r.removable = canEdit;
        r.tappable = canEdit && in.list.has_value();
        r.enabled = canEdit;
        r.removeTip = QStringLiteral("Quitar asignación");
        rows << r;
    }
    return rows;
}

// Lists what can still be added, in the order used by both the menu and the sentence. The caller
// asks only when the user may edit, so the right is not tested again.
QList<DetailOffer> offers(const TaskDetailInputs& in, const Task& t) {
    QList<DetailOffer> out;
    if (!t.inMyDay) out << DetailOffer{QStringLiteral("myday"), QStringLiteral("Mi día"), QStringLiteral("Mi día")};
    if (!t.dueDate) out << DetailOffer{QStringLiteral("due"), QStringLiteral("Fecha"), QStringLiteral("fecha")};
    if (!t.startDate) out << DetailOffer{QStringLiteral("start"), QStringLiteral("Inicio"), QStringLiteral("inicio")};
    // This offer is unconditional because a task can have several reminders; only its label
    // changes. The list is therefore never empty.
    out << DetailOffer{QStringLiteral("reminder"),
                       in.reminders.isEmpty() ? QStringLiteral("Recordatorio") : QStringLiteral("Otro recordatorio"),
                       QStringLiteral("recordatorio")};
    // Repeating is offered only once there is a due date, and only while no rule is stored, even
    // one that cannot be read.
    if (t.dueDate && !t.recurrence)
        out << DetailOffer{QStringLiteral("repeat"), QStringLiteral("Repetir"), QStringLiteral("repetir")};
    if (t.labels.isEmpty())
        out << DetailOffer{QStringLiteral("label"), QStringLiteral("Etiqueta"), QStringLiteral("etiqueta")};
    // An assignee whose profile is unknown shows no row, and is still no reason to offer another.
    if (!t.assigneeId && in.list && !in.list->isInbox)
        out << DetailOffer{QStringLiteral("assign"), QStringLiteral("Asignar"), QStringLiteral("asignar")};
    // New files wait while any attachment job runs, including the opening of an existing one.
    if (!in.attaching) {
        out << DetailOffer{QStringLiteral("file"), QStringLiteral("Archivo"), QStringLiteral("archivo")};
        out << DetailOffer{QStringLiteral("photo"), QStringLiteral("Foto"), QStringLiteral("foto")};
    }
    return out;
}

// Builds one line about the creation and, for a finished task, a second about the completion.
// Unknown parts are left out of the first line, so with neither a known creator nor a valid time
// it is just "Creada".
QString footerOf(const TaskDetailInputs& in, const Task& t) {
    QString created = QStringLiteral("Creada");
    if (knownProfile(in, t.createdBy)) created += QStringLiteral(" por ") + profileName(in, t.createdBy);
    if (t.createdAt.isValid()) created += QStringLiteral(" el ") + dates::shortDateTime(t.createdAt);
    // The second line needs both the moment and the person's id. An id whose profile is unknown is
    // enough, and becomes "alguien".
    if (!t.completedAt || !t.completedBy) return created;
    const QString who = knownProfile(in, t.completedBy) ? profileName(in, t.completedBy) : QStringLiteral("alguien");
    return created + QLatin1Char('\n') + QStringLiteral("Hecha por ") + who + QStringLiteral(" el ") +
           dates::shortDateTime(*t.completedAt);
}

}  // namespace

QString offerSentence(const QStringList& words) {
    if (words.isEmpty()) return {};
    if (words.size() == 1) return dates::capitalize(words.first());
    // Commas join all words but the last, which follows " o ". From "Mi día", "fecha" and
    // "inicio", the first two give "Mi día, fecha" and the whole becomes "Mi día, fecha o inicio".
    return dates::capitalize(words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" o ") +
                             words.last());
}

QString reminderRowText(const Reminder& reminder, const QDateTime& now) {
    // An offset takes precedence over the moment, so a relative reminder is named by its distance.
    // An offset of zero still counts, because the test asks whether a value is present.
    const QString label = reminder.offsetMinutes ? dates::offsetLabel(*reminder.offsetMinutes)
                                                 : dates::reminderLabel(reminder.remindAt, now);
    return QStringLiteral("Recordarme ") + label.toLower();
}

QString reminderRowDetail(const Reminder& reminder, const QDateTime& now) {
    // A fixed reminder already names its moment in the first line, so a second line would only
    // repeat it.
    if (!reminder.offsetMinutes || !reminder.remindAt.isValid()) return {};
    return dates::reminderLabel(reminder.remindAt, now);
}

std::optional<QString> typedLabel(const QString& typed) {
    QString text = typed.trimmed();
    // Trimming comes first so that the sign is found behind leading spaces: "  #Casa " becomes
    // "casa". Only one sign is dropped, so "##a" gives "#a", and "#" alone gives no label.
    if (text.startsWith(QLatin1Char('#'))) text.remove(0, 1);
    text = text.toLower();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QStringList labelSuggestions(const QStringList& inUse, const QStringList& taskLabels) {
    QStringList out;
    for (const QString& label : inUse) {
        if (taskLabels.contains(label)) continue;
        out << label;
        // The limit counts labels that were kept, not those looked at. With 20 in use and the
        // first two already on the task, the third to the fourteenth are offered.
        if (out.size() == 12) break;
    }
    return out;
}

// Works on its own copy, so the caller's list stays as it was. A label that is not there leaves
// the copy unchanged.
QStringList withoutLabel(QStringList labels, const QString& label) {
    labels.removeOne(label);
    return labels;
}

AssignPlan assignPlan(const QList<Member>& members, const TaskList& list) {
    AssignPlan plan;
    for (const Member& m : members)
        if (m.role != QLatin1String("viewer")) plan.eligible << m;
    plan.canInvite = list.isOwner();
    // A choice needs at least two people who are not viewers. For an owner with one viewer,
    // `eligible` holds one member and the plan is to offer an invitation; in the same list,
    // someone who is not the owner gets `nothing`.
    if (plan.eligible.size() > 1) plan.kind = AssignPlan::Kind::chooser;
    else if (list.isOwner()) plan.kind = AssignPlan::Kind::offerInvite;
    return plan;
}

TaskDetailModel buildTaskDetailModel(const TaskDetailInputs& in) {
    TaskDetailModel m;
    // Without a task the default model is returned, whose `exists` is false, and no other field
    // needs reading.
    if (!in.task) return m;
    const Task& t = *in.task;
    m.exists = true;
    // A user who is not a member of the list has no list here, so the page becomes read-only
    // instead of failing.
    m.canEdit = in.list && in.list->canEdit();
    // The link needs the title as well as the id, since a parent without a title would leave the
    // quotation marks empty.
    if (t.parentId && t.parentTitle)
        m.parentLink = QStringLiteral("Subtarea de «") + *t.parentTitle + QStringLiteral("»");
    if (in.list) {
        m.showCrumb = true;
        m.crumbName = in.list->displayName();
        m.crumbTip = m.canEdit ? QStringLiteral("Mover a otra lista") : m.crumbName;
    }
    m.showMore = m.canEdit;

    m.title = t.title;
    m.completed = t.isCompleted();
    m.important = t.isImportant;
    m.checkTip = m.completed ? QStringLiteral("Marcar como pendiente") : QStringLiteral("Marcar como hecha");
    m.starTip = m.important ? QStringLiteral("Quitar importancia") : QStringLiteral("Marcar como importante");

    // Steps belong to top-level tasks only, so a subtask shows neither a list of steps nor the
    // field for a new one.
    m.showSteps = !t.isSubtask();
    if (m.showSteps) {
        for (const Task& step : in.steps) {
            QStringList meta;
            if (step.dueDate) meta << dates::dueLabel(isoDate(*step.dueDate), step.dueTime, in.now);
            if (knownProfile(in, step.assigneeId)) meta << profileName(in, step.assigneeId);
            m.steps << DetailStepRow{step, meta.join(QStringLiteral(" · "))};
        }
        m.showNewStep = m.canEdit;
    }

    m.rows = propertyRows(in, t, m.canEdit);
    // For a reader the offers, the sentence and the add row keep their empty defaults.
    if (m.canEdit) {
        m.offers = offers(in, t);
        QStringList words;
        for (const DetailOffer& o : m.offers) words << o.word;
        m.addSentence = offerSentence(words);
        m.showAddRow = !m.offers.isEmpty();
    }
    m.notesHint = m.canEdit ? QStringLiteral("Añadir notas") : QStringLiteral("Sin notas");

    // `attaching` holds either one of these two words or the id of an attachment being opened.
    // Only the words mean that something new is on its way, and they keep the attachments visible
    // even when the first file is still being sent.
    const bool uploading = in.attaching && (*in.attaching == QLatin1String("upload") ||
                                            *in.attaching == QLatin1String("photo"));
    m.showAttachments = !in.attachments.isEmpty() || uploading;
    for (const Attachment& a : in.attachments) {
        DetailAttachmentRow row;
        row.id = a.id;
        row.name = a.name;
        // The user's own id is tested first, so "tú" appears even if their profile is not among
        // the known ones.
        const QString who = a.userId == in.userId ? QStringLiteral("tú")
                            : knownProfile(in, a.userId) ? profileName(in, a.userId)
                                                         : QStringLiteral("alguien");
        row.detail = a.sizeLabel() + QStringLiteral(" · ") + who;
        row.glyph = a.mime.startsWith(QLatin1String("image/")) ? DetailAttachmentRow::Glyph::image
                    : a.mime == QLatin1String("application/pdf") ? DetailAttachmentRow::Glyph::pdf
                                                                 : DetailAttachmentRow::Glyph::file;
        row.busy = in.attaching && *in.attaching == a.id;
        row.removable = m.canEdit;
        // One running job blocks the opening of every attachment, while `busy` marks just the one
        // whose id matches.
        row.openable = !in.attaching;
        m.attachments << row;
    }
    if (uploading)
        m.uploadingText = *in.attaching == QLatin1String("photo") ? QStringLiteral("Subiendo la foto…")
                                                                  : QStringLiteral("Subiendo el archivo…");

    // The count and the loaded comments can disagree, so the larger wins. A count of 3 with
    // nothing loaded gives 3, and a count of 0 with two loaded gives 2.
    const int commentCount = std::max(in.commentCount, int(in.comments.size()));
    m.showComments = commentCount > 0;
    // Existing comments keep the composer in place even when the list has fewer than two members
    // left.
    m.showComposer = in.members.size() >= 2 || commentCount > 0;
    m.comments = commentRows(in.comments, in.userId, in.me, in.profiles, in.list && in.list->isOwner(), in.now);
    m.history = in.history;
    m.footer = footerOf(in, t);
    return m;
}

}  // namespace verdanel
