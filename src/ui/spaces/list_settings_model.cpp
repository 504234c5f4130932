/*
 * Turns a snapshot of a space, its members and its activity into the flags, rows and texts that
 * the settings page shows. ListSettingsModel::of does this in one pass: it derives ownership, edit
 * rights and kind from the space first, and the later sections build on them. It changes nothing
 * and keeps no state, so a change shows only when the model is built again from new inputs. The
 * remaining functions stand alone and supply the member menu, the lists of agents and spaces that
 * can be added, and the invitation's wording and days.
 */
#include "ui/spaces/list_settings_model.h"

#include <QSet>

#include "records/clock.h"
#include "core/dates.h"
#include "ui/spaces/space_actions_model.h"

namespace verdanel {

namespace {

QString quoted(const QString& name) { return QStringLiteral("«") + name + QStringLiteral("»"); }

// Returns a copy of the first space with that id, or none when the id is not among the user's
// spaces, which callers must expect for areas.
std::optional<TaskList> spaceOf(const QList<TaskList>& spaces, const QString& id) {
    for (const TaskList& s : spaces)
        if (s.id == id) return s;
    return std::nullopt;
}

// Joins up to three parts. An agent that may edit and comes through the area Casa reads "Agente ·
// puede editar · por el área «Casa»"; a person with the same role and no area reads just "Puede
// editar".
QString memberSubtitle(const Member& m, const QList<TaskList>& spaces) {
    const QString role = roleLabel(m.role);
    QString out = m.profile.isAgent() ? QStringLiteral("Agente · ") + role.toLower() : role;
    if (m.viaGroup) {
        const std::optional<TaskList> area = spaceOf(spaces, *m.viaGroup);
        out += QStringLiteral(" · por el área ") + quoted(area ? area->name : QString());
    }
    return out;
}

}  // namespace

QString roleLabel(const QString& role) {
    if (role == QLatin1String("owner")) return QStringLiteral("Propietario");
    if (role == QLatin1String("editor")) return QStringLiteral("Puede editar");
    // An unknown role reads as the most limited one, so the label does not promise rights that may
    // not exist.
    return QStringLiteral("Solo lectura");
}

ListSettingsModel ListSettingsModel::of(const ListSettingsInputs& in) {
    ListSettingsModel m;
    // The defaults stand for a space that is gone: `missing` stays true and every show flag false.
    if (!in.space) return m;
    const TaskList& s = *in.space;
    m.missing = false;
    const bool owner = s.isOwner();
    const bool canEdit = s.canEdit();
    m.isArea = s.isArea();
    m.isProject = s.isProject();
    m.title = m.isArea ? QStringLiteral("Área") : m.isProject ? QStringLiteral("Proyecto") : QStringLiteral("Lista");

    m.name = s.displayName();
    if (!owner) m.headerSubtitle = QStringLiteral("Compartida contigo");
    // Editing rights are enough here, ownership is not needed; the inbox keeps its name even for
    // its owner.
    m.headerEditable = canEdit && !s.isInbox;
    if (m.headerEditable) m.editTip = m.isProject ? QStringLiteral("Renombrar") : QStringLiteral("Nombre e icono");

    // Moving a space into an area and converting its kind are both for the owner alone, and
    // neither applies to the inbox or to an area.
    const bool ownedPlace = owner && !s.isInbox && !m.isArea;
    m.showArea = ownedPlace;
    if (m.showArea) {
        if (!s.groupId) m.areaLabel = QStringLiteral("Ninguna");
        else if (const std::optional<TaskList> area = spaceOf(in.spaces, *s.groupId)) m.areaLabel = area->name;
        else m.areaLabel = QStringLiteral("—");
    }
    m.showKind = ownedPlace;
    // The texts describe the result of the conversion, not the present kind: a project is offered
    // the change to a list, anything else the change to a project. They are filled even when
    // `showKind` is false.
    if (m.isProject) {
        m.kindGlyph = listglyph::kToList;
        m.kindTitle = QStringLiteral("Convertir en lista");
        m.kindSubtitle = QStringLiteral("Conserva las tareas; deja de crecer en el Jardín");
    } else {
        m.kindGlyph = listglyph::kToProject;
        m.kindTitle = QStringLiteral("Convertir en proyecto");
        m.kindSubtitle = QStringLiteral("Crece como un árbol en el Jardín, con progreso y cuaderno");
    }

    m.showShells = !in.shellsOff && canEdit && !m.isProject && !m.isArea;
    // The stored flag is negative and the switch positive: `noShells` true means the switch is
    // off.
    m.shellsOn = !s.noShells;
    m.shellsSubtitle = s.noShells ? QStringLiteral("Completar sus tareas no da conchas a nadie")
                                  : QStringLiteral("Apágalo si marcas muchas cosas de golpe, como en la compra");

    if (m.isArea) {
        for (const TaskList& child : in.spaces) {
            // `groupId` is optional; a space without an area compares as different from any id and
            // is skipped here.
            if (child.groupId != s.id) continue;
            AreaSpaceRow row;
            row.space = child;
            row.title = child.displayName();
            if (child.isProject()) row.subtitle = projectStatusLabel(child.stage());
            // Taking a space out depends on owning that space, while adding to the area below
            // depends on edit rights over the area.
            row.removable = child.isOwner();
            m.areaSpaces << row;
        }
        m.canAddToArea = canEdit;
        m.notes = s.notes;
        m.notesEditable = canEdit;
    }

    for (const Member& member : in.members) {
        MemberRow row;
        row.member = member;
        row.title = member.profile.displayName;
        if (member.profile.id == in.me) row.title += QStringLiteral(" (tú)");
        row.subtitle = memberSubtitle(member, in.spaces);
        // Owners have no menu, not even for another owner. Neither do members who come through an
        // area, since their membership is not held by this space: an editor added directly is
        // manageable, the same editor inherited from an area is not.
        row.manageable = owner && member.role != QLatin1String("owner") && !member.viaGroup;
        m.members << row;
    }
    m.showInviteTiles = owner;
    // While an action runs the tiles stay visible and are only disabled, so the page does not
    // jump.
    m.inviteEnabled = owner && !in.busy;

    for (const Activity& a : in.activity) {
        ActivityRow row;
        row.id = a.id;
        std::optional<Profile> actor;
        if (a.actorId == in.me && in.myProfile) actor = in.myProfile;
        else if (in.storedProfile) actor = in.storedProfile(a.actorId);
        if (!actor) {
            actor = Profile{};
            actor->id = a.actorId;
            actor->displayName = QStringLiteral("?");
        }
        row.actor = *actor;
        row.sentence = in.describe ? in.describe(a) : QString();
        row.ago = dates::agoLabel(a.at, in.now.isValid() ? dates::Now(in.now) : dates::Now());
        m.activity << row;
    }

    // The inbox can be neither deleted nor left. The texts below are filled regardless, so the
    // page has to check this flag.
    m.showDestroy = !s.isInbox;
    m.destroyDeletes = owner;
    if (owner) {
        m.destroyLabel = m.isArea ? QStringLiteral("Eliminar área")
                         : m.isProject ? QStringLiteral("Eliminar proyecto")
                                       : QStringLiteral("Eliminar lista");
        m.destroyTitle = deleteSpaceTitle(s);
        m.destroyMessage = deleteSpaceMessage(s);
        m.destroyButton = QStringLiteral("Eliminar");
    } else {
        m.destroyLabel = QStringLiteral("Salir");
        m.destroyTitle = leaveSpaceTitle(s);
        m.destroyMessage = QStringLiteral("Dejarás de ver esta lista. Para volver necesitarás otra invitación.");
        m.destroyButton = QStringLiteral("Salir");
    }
    return m;
}

// Leaves out the role the member already has: an editor gets "viewer" and "remove", a viewer
// "editor" and "remove". Any other role gets all three, with removal last.
QList<MemberChoice> memberChoices(const QString& role) {
    QList<MemberChoice> out;
    if (role != QLatin1String("editor"))
        out << MemberChoice{QStringLiteral("editor"), QStringLiteral("Permitir editar"), listglyph::kEdit, false};
    if (role != QLatin1String("viewer"))
        out << MemberChoice{QStringLiteral("viewer"), QStringLiteral("Solo lectura"), listglyph::kViewOnly, false};
    out << MemberChoice{QStringLiteral("remove"), QStringLiteral("Quitar de la lista"), listglyph::kRemove, true};
    return out;
}

QString removeMemberTitle(const Member& member) { return QStringLiteral("Quitar a ") + member.profile.displayName; }

QString removeMemberMessage(const TaskList& space) {
    return QStringLiteral("Dejará de ver ") + quoted(space.name) +
           QStringLiteral(" y sus tareas asignadas quedarán sin asignar.");
}

// Compares by profile id. The set spares a walk through the members for each agent, and going
// through `agents` in turn keeps their order.
QList<Profile> availableAgents(const QList<Profile>& agents, const QList<Member>& members) {
    QSet<QString> present;
    for (const Member& m : members) present.insert(m.profile.id);
    QList<Profile> out;
    for (const Profile& a : agents)
        if (!present.contains(a.id)) out << a;
    return out;
}

QList<TaskList> areaCandidates(const QString& areaId, const QList<TaskList>& spaces) {
    QList<TaskList> out;
    for (const TaskList& s : spaces)
        if (s.isOwner() && !s.isArea() && !s.isInbox && s.groupId != areaId) out << s;
    return out;
}

int invitationDays(const QString& expiresAt, const QDateTime& now) {
    const std::optional<QDateTime> at = parseIsoInstant(expiresAt);
    if (!at) return 7;
    // With 6 days and 23 hours left, 601200 / 86400 gives 6 and the result is 7; exactly 7 days
    // gives 8. One hour past gives 0 and so 1; three days past gives -3, then -2, which is raised
    // to 1.
    const qint64 whole = now.secsTo(*at) / 86400;  // truncated toward zero
    return int(std::max<qint64>(whole + 1, 1));
}

QString invitationTitle(const TaskList& space) { return QStringLiteral("Invitar a ") + quoted(space.displayName()); }

QString invitationExpiry(int days) { return QStringLiteral("Caduca en %1 días.").arg(days); }

bool invitationNeedsWarning(const QString& url) { return url.startsWith(QLatin1String("http://")); }

QString invitationShareText(const TaskList& space, const QString& url) {
    return QStringLiteral("Te invito a mi lista ") + quoted(space.name) + QStringLiteral(" en Verdanel: ") + url;
}

QString invitationShareSubject(const TaskList& space) { return QStringLiteral("Invitación a ") + space.name; }

}  // namespace verdanel
