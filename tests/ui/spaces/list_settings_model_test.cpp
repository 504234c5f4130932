// The rules of a space's settings page and of sharing it: rows by role, kind and inbox, member
// subtitles and who may be managed, the activity's actor, the destroy card, the member menu, the
// agents still to add, and the invitation's days and texts.
#include "ui/spaces/list_settings_model.h"

#include "records/clock.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Checks the rules of the settings page without building a widget or asking a server. A test fills
// a ListSettingsInputs, passes it to ListSettingsModel::of() and compares the resulting rows and
// texts. The model is computed from the inputs at that moment, so a test that changes an input
// calls of() again. The helpers default to a list owned by the user with no area, which lets a
// case state only what differs. Candidates, member choices, agents and invitations come from free
// functions that are called directly.
const QString kMe = QStringLiteral("me");

// `group` holds the id of the area the space lies in, and nullopt means it lies in none.
TaskList space(const QString& id, const QString& name, const QString& kind = QStringLiteral("list"),
               const QString& role = QStringLiteral("owner"), std::optional<QString> group = std::nullopt) {
    TaskList l;
    l.id = id;
    l.name = name;
    l.kind = kind;
    l.role = role;
    l.groupId = std::move(group);
    return l;
}

// `via` is the id of the area through which the person belongs to the space, and nullopt means a
// direct member.
Member member(const QString& id, const QString& name, const QString& role, std::optional<QString> via = std::nullopt,
              const QString& kind = QStringLiteral("human")) {
    Member m;
    m.profile.id = id;
    m.profile.displayName = name;
    m.profile.kind = kind;
    m.role = role;
    m.viaGroup = std::move(via);
    return m;
}

// What a page shows, in one line per part, for comparing whole rows at once.
struct Shown {
    bool missing, headerEditable, area, kind, shells, invite, destroy;
    QString subtitle, destroyLabel;
};

Shown shown(const ListSettingsModel& m) {
    return {m.missing,    m.headerEditable, m.showArea,       m.showKind, m.showShells, m.showInviteTiles,
            m.showDestroy, m.headerSubtitle, m.destroyLabel};
}

ListSettingsInputs inputs(std::optional<TaskList> s) {
    ListSettingsInputs in;
    in.space = std::move(s);
    in.me = kMe;
    // One area, "casa", is always known, so a space that names it as its group can show the area's
    // title.
    in.spaces = {space("casa", "Casa", "group")};
    // The space under test is also part of the full list. With nullopt there is nothing to add and
    // the model reports it missing.
    if (in.space) in.spaces << *in.space;
    // A fixed moment keeps the "hace …" texts the same on every run.
    in.now = QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);
    return in;
}

}  // namespace

// Ownership opens the area, kind and invitation rows, an editor keeps the header and the shells
// switch, and a viewer is left with leaving alone. The inbox is owned, yet it can't be renamed,
// moved, converted or deleted. The kind "vision" is titled as an area, like "group".
TEST(ListSettingsModel, RowsByRoleKindAndInbox) {
    TaskList inbox = space("in", "Semillas");
    inbox.isInbox = true;
    struct Case {
        const char* what;
        std::optional<TaskList> space;
        bool shellsOff;
        bool missing, headerEditable, area, kind, shells, invite, destroy;
        const char* subtitle;
        const char* destroyLabel;
        const char* title;
    } cases[] = {
        {"a deleted id", std::nullopt, false, true, false, false, false, false, false, false, "", "", ""},
        {"an owned list", space("l", "Compra"), false, false, true, true, true, true, true, true, "", "Eliminar lista",
         "Lista"},
        {"an editor", space("l", "Compra", "list", "editor"), false, false, true, false, false, true, false, true,
         "Compartida contigo", "Salir", "Lista"},
        {"a viewer", space("l", "Compra", "list", "viewer"), false, false, false, false, false, false, false, true,
         "Compartida contigo", "Salir", "Lista"},
        {"the inbox", inbox, false, false, false, false, false, true, true, false, "", "", "Lista"},
        {"shells_off", space("l", "Compra"), true, false, true, true, true, false, true, true, "", "Eliminar lista",
         "Lista"},
        {"an owned project", space("p", "Huerto", "project"), false, false, true, true, true, false, true, true, "",
         "Eliminar proyecto", "Proyecto"},
        {"an owned area", space("a", "Casa", "vision"), false, false, true, false, false, false, true, true, "",
         "Eliminar área", "Área"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListSettingsInputs in = inputs(c.space);
        in.shellsOff = c.shellsOff;
        const ListSettingsModel m = ListSettingsModel::of(in);
        EXPECT_EQ(m.missing, c.missing);
        EXPECT_EQ(m.headerEditable, c.headerEditable);
        EXPECT_EQ(m.showArea, c.area);
        EXPECT_EQ(m.showKind, c.kind);
        EXPECT_EQ(m.showShells, c.shells);
        EXPECT_EQ(m.showInviteTiles, c.invite);
        EXPECT_EQ(m.showDestroy, c.destroy);
        EXPECT_EQ(m.headerSubtitle, c.subtitle);
        // Cases without the destroy card leave this column empty, so the label is compared only
        // where the card shows.
        if (c.destroy) EXPECT_EQ(m.destroyLabel, c.destroyLabel);
        EXPECT_EQ(m.title, c.title);
    }
}

TEST(ListSettingsModel, HeaderAreaKindAndShellTexts) {
    // The markup in the name must come back letter for letter in the texts, neither escaped nor
    // removed.
    ListSettingsInputs in = inputs(space("p", "Huerto & <b>riego</b>", "project", "owner", QStringLiteral("casa")));
    ListSettingsModel m = ListSettingsModel::of(in);
    // A project can only be renamed here, while a list also has its icon to edit, as the next
    // block expects.
    EXPECT_EQ(m.editTip, "Renombrar");
    EXPECT_EQ(m.areaLabel, "Casa");
    EXPECT_EQ(m.kindTitle, "Convertir en lista");
    EXPECT_EQ(m.kindSubtitle, "Conserva las tareas; deja de crecer en el Jardín");
    EXPECT_EQ(m.destroyTitle, "Eliminar «Huerto & <b>riego</b>»");
    EXPECT_EQ(m.destroyMessage, "Se borrará con todas sus tareas para todas las personas. No se puede deshacer.");

    in = inputs(space("l", "Compra", "list", "owner", QStringLiteral("gone")));
    in.space->noShells = true;
    m = ListSettingsModel::of(in);
    EXPECT_EQ(m.editTip, "Nombre e icono");
    // The group "gone" matches no known space, so a dash stands for the area. This differs from
    // "Ninguna" below, where the space has no group at all.
    EXPECT_EQ(m.areaLabel, "—");
    EXPECT_EQ(m.kindTitle, "Convertir en proyecto");
    EXPECT_FALSE(m.shellsOn);
    EXPECT_EQ(m.shellsSubtitle, "Completar sus tareas no da conchas a nadie");

    in = inputs(space("l", "Compra"));
    m = ListSettingsModel::of(in);
    EXPECT_EQ(m.areaLabel, "Ninguna");
    EXPECT_TRUE(m.shellsOn);
    EXPECT_EQ(m.shellsSubtitle, "Apágalo si marcas muchas cosas de golpe, como en la compra");

    in = inputs(space("l", "Compra", "list", "viewer"));
    m = ListSettingsModel::of(in);
    // A viewer can't delete the space for everyone, so title, message and button all speak of
    // leaving it.
    EXPECT_EQ(m.destroyTitle, "Salir de «Compra»");
    EXPECT_EQ(m.destroyMessage, "Dejarás de ver esta lista. Para volver necesitarás otra invitación.");
    EXPECT_EQ(m.destroyButton, "Salir");
}

TEST(ListSettingsModel, AnAreaListsItsSpacesAndNotes) {
    // The user only edits this area, which is still enough to add spaces and change the notes.
    ListSettingsInputs in = inputs(space("casa", "Casa", "group", "editor"));
    in.space->notes = QStringLiteral("# Casa");
    TaskList project = space("p", "Huerto", "project", "owner", QStringLiteral("casa"));
    // A status the model does not know, which has to read as the seed status.
    project.status = QStringLiteral("rara");
    // Replaces the list from inputs(), which already holds a "casa" of its own. "x" has no group
    // and must stay out of the rows.
    in.spaces = {*in.space, space("l", "Compra", "list", "viewer", QStringLiteral("casa")), project,
                 space("x", "Fuera")};
    const ListSettingsModel m = ListSettingsModel::of(in);
    ASSERT_EQ(m.areaSpaces.size(), 2);
    EXPECT_EQ(m.areaSpaces[0].title, "Compra");
    // Taking a space out depends on the role in that space and not in the area: "Compra" is only
    // read, the project is owned.
    EXPECT_FALSE(m.areaSpaces[0].removable);
    EXPECT_EQ(m.areaSpaces[1].subtitle, projectStatusLabel(ProjectStatus::seed));
    EXPECT_TRUE(m.areaSpaces[1].removable);
    EXPECT_TRUE(m.canAddToArea);
    EXPECT_TRUE(m.notesEditable);
    EXPECT_EQ(m.notes, "# Casa");
    EXPECT_FALSE(m.showShells);

    // Candidates: owned, not areas, not the inbox, not already in this area.
    TaskList inbox = space("in", "Semillas");
    inbox.isInbox = true;
    // Each entry but two breaks one rule: the inbox, an area, one already in "casa" and one not
    // owned. "p" lies in another area and is still offered.
    const QList<TaskList> all{inbox, space("a2", "Otra", "group"), space("l1", "Mía"),
                              space("l2", "Dentro", "list", "owner", QStringLiteral("casa")),
                              space("l3", "Ajena", "list", "editor"), space("p", "Huerto", "project", "owner", QStringLiteral("a2"))};
    QStringList ids;
    for (const TaskList& l : areaCandidates("casa", all)) ids << l.id;
    EXPECT_EQ(ids, (QStringList{"l1", "p"}));
}

TEST(ListSettingsModel, PeopleSubtitlesAndWhoCanBeManaged) {
    ListSettingsInputs in = inputs(space("l", "Compra"));
    // One person for each kind of row: the user, a direct editor, a direct viewer, one through a
    // known area, one through an unknown area, and an agent.
    in.members = {member(kMe, "Ana", "owner"), member("b", "Bruno", "editor"), member("c", "Cora", "viewer"),
                  member("d", "Dora", "editor", QStringLiteral("casa")),
                  member("e", "Eco", "viewer", QStringLiteral("perdida")),
                  member("t", "Tordo", "editor", std::nullopt, "agent")};
    ListSettingsModel m = ListSettingsModel::of(in);
    QStringList titles, subtitles;
    QList<bool> manageable;
    for (const MemberRow& r : m.members) {
        titles << r.title;
        subtitles << r.subtitle;
        manageable << r.manageable;
    }
    EXPECT_EQ(titles, (QStringList{"Ana (tú)", "Bruno", "Cora", "Dora", "Eco", "Tordo"}));
    // "perdida" is not among the spaces, so the text keeps its form with an empty name between the
    // quotes.
    EXPECT_EQ(subtitles, (QStringList{"Propietario", "Puede editar", "Solo lectura",
                                      "Puede editar · por el área «Casa»", "Solo lectura · por el área «»",
                                      "Agente · puede editar"}));
    // Only direct members other than the user can be managed. Dora and Eco come in through an
    // area, so their rows do not open a menu for this space.
    EXPECT_EQ(manageable, (QList<bool>{false, true, true, false, false, true}));
    EXPECT_TRUE(m.inviteEnabled);

    in.busy = true;
    // The model is built anew, since the one above was computed before `busy` was set.
    EXPECT_FALSE(ListSettingsModel::of(in).inviteEnabled);

    // An editor manages nobody.
    in = inputs(space("l", "Compra", "list", "editor"));
    in.members = {member("b", "Bruno", "owner"), member("c", "Cora", "viewer")};
    m = ListSettingsModel::of(in);
    for (const MemberRow& r : m.members) EXPECT_FALSE(r.manageable) << r.title.toStdString();
}

TEST(ListSettingsModel, ActivityActorIsMeTheStoredProfileOrAnonymous) {
    ListSettingsInputs in = inputs(space("l", "Compra"));
    Profile mine{kMe, QStringLiteral("Ana"), QStringLiteral("https://x/a.png")};
    in.myProfile = mine;
    // Knows only "b". It returns nothing for the user's own id, so the first entry's avatar can
    // come only from myProfile.
    in.storedProfile = [](const QString& id) -> std::optional<Profile> {
        if (id == "b") return Profile{"b", "Bruno <b>"};
        return std::nullopt;
    };
    in.describe = [](const Activity& a) { return QStringLiteral("dijo ") + a.id; };
    auto entry = [&](const QString& id, const QString& actor, int minutesAgo) {
        Activity a;
        a.id = id;
        a.actorId = actor;
        // Times are counted back from in.now, so the ages are exact: 180 minutes gives "hace 3 h".
        a.at = in.now.addSecs(-60 * minutesAgo);
        return a;
    };
    in.activity = {entry("1", kMe, 0), entry("2", "b", 5), entry("3", "zz", 180)};
    const ListSettingsModel m = ListSettingsModel::of(in);
    ASSERT_EQ(m.activity.size(), 3);
    EXPECT_EQ(m.activity[0].actor.avatarUrl, mine.avatarUrl);
    EXPECT_EQ(m.activity[1].actor.displayName, "Bruno <b>");
    // "zz" has no stored profile, and the row still appears with a question mark for the name.
    EXPECT_EQ(m.activity[2].actor.displayName, "?");
    EXPECT_EQ(m.activity[1].sentence, "dijo 2");
    EXPECT_EQ(m.activity[1].ago, "hace 5 min");
    EXPECT_EQ(m.activity[2].ago, "hace 3 h");
}

TEST(ListSettingsModel, MemberMenuAndAgents) {
    // Collects just the labels, in menu order.
    auto values = [](const QString& role) {
        QStringList out;
        for (const MemberChoice& c : memberChoices(role)) out << c.label;
        return out;
    };
    // The role a member already has is not offered again, so two choices remain for either role.
    EXPECT_EQ(values("viewer"), (QStringList{"Permitir editar", "Quitar de la lista"}));
    EXPECT_EQ(values("editor"), (QStringList{"Solo lectura", "Quitar de la lista"}));
    // Removal is the last choice and is marked as dangerous.
    EXPECT_TRUE(memberChoices("viewer").last().danger);

    const TaskList s = space("l", "Compra");
    EXPECT_EQ(removeMemberTitle(member("b", "Bruno", "editor")), "Quitar a Bruno");
    EXPECT_EQ(removeMemberMessage(s), "Dejará de ver «Compra» y sus tareas asignadas quedarán sin asignar.");

    const QList<Profile> agents{{"t", "Tordo"}, {"m", "Mirlo"}, {"g", "Garza"}};
    QStringList left;
    // Tordo is already a member and drops out. The others keep the order in which they were given.
    for (const Profile& p : availableAgents(agents, {member("t", "Tordo", "editor"), member(kMe, "Ana", "owner")}))
        left << p.id;
    EXPECT_EQ(left, (QStringList{"m", "g"}));
    // With the only agent already a member nothing is left to offer.
    EXPECT_TRUE(availableAgents(agents.mid(0, 1), {member("t", "Tordo", "editor")}).isEmpty());
}

// The expected values are the whole days left plus one, and 1 for a time already past: 30 h holds
// one whole day and gives 2, and exactly 7 days gives 8. A text that is no date, or is empty,
// gives 7.
TEST(Invitations, DaysAreAtLeastOne) {
    const QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);
    struct Case {
        const char* what;
        QString expires;
        int days;
    } cases[] = {
        {"30 h", isoUtc(now.addSecs(30 * 3600)), 2},
        {"5 min", isoUtc(now.addSecs(5 * 60)), 1},
        {"6 d 23 h", isoUtc(now.addSecs((6 * 24 + 23) * 3600)), 7},
        {"7 d", isoUtc(now.addDays(7)), 8},
        {"2 h ago", isoUtc(now.addSecs(-2 * 3600)), 1},
        {"3 days ago", isoUtc(now.addDays(-3)), 1},
        {"an offset", QStringLiteral("2025-03-07T11:00:00+02:00"), 2},
        {"unparsable", QStringLiteral("mañana"), 7},
        {"empty", QString(), 7},
    };
    // The case with an offset needs its zone read: 11:00 at +02:00 is 09:00 UTC, 47 hours after
    // `now`, which gives 2. Read as UTC it would be 49 hours and give 3.
    for (const Case& c : cases) EXPECT_EQ(invitationDays(c.expires, now), c.days) << c.what;
}

TEST(Invitations, TextsAndTheWarning) {
    // As with the page's texts, the name goes into title, message and subject unchanged, markup
    // included.
    TaskList s = space("l", "Compra & <b>más</b>");
    EXPECT_EQ(invitationTitle(s), "Invitar a «Compra & <b>más</b>»");
    EXPECT_EQ(invitationExpiry(1), "Caduca en 1 días.");
    EXPECT_EQ(invitationShareText(s, "https://v.example/j/abc"),
              "Te invito a mi lista «Compra & <b>más</b>» en Verdanel: https://v.example/j/abc");
    EXPECT_EQ(invitationShareSubject(s), "Invitación a Compra & <b>más</b>");
    // The link in an invitation may point to a server on a local network without encryption, which
    // is the case the warning is for.
    EXPECT_TRUE(invitationNeedsWarning("http://192.168.1.4:8080/join/abc"));
    EXPECT_FALSE(invitationNeedsWarning("https://v.example/join/abc"));
    EXPECT_FALSE(invitationNeedsWarning("HTTP://v.example"));
    EXPECT_FALSE(invitationNeedsWarning(" http://v.example"));
}
