#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "records/account.h"
#include "records/activity.h"
#include "records/task_list.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// The rules of a space's settings page and of sharing it, without widgets: which rows show for
// the user's role, the space's kind and the inbox, the texts they carry, the member menu, the
// agents that can still be added and the invitation's days and texts.

namespace listglyph {
constexpr IconGlyph kEdit{0xE3B5};
constexpr IconGlyph kArea{0xE467};
constexpr IconGlyph kToList{0xE2F3};
constexpr IconGlyph kToProject{0xEBAF};
constexpr IconGlyph kOutOfArea{0xE32D};
constexpr IconGlyph kAddToArea{0xE3D5};
constexpr IconGlyph kMore{0xE1FF};
constexpr IconGlyph kInvite{0xE4D1};
constexpr IconGlyph kAgent{0xE763};
constexpr IconGlyph kViewOnly{0xE221};
constexpr IconGlyph kRemove{0xE4CF};
constexpr IconGlyph kCopy{0xE1CB};
constexpr IconGlyph kShare{0xE40B};
}  // namespace listglyph

// "Propietario", "Puede editar", else "Solo lectura".
QString roleLabel(const QString& role);

// What the page reads on each refresh.
struct ListSettingsInputs {
    std::optional<TaskList> space;      // none: deleted, or the user left it
    QList<Member> members;              // owners first, then by name
    QList<Activity> activity;           // at most 6, newest first
    bool shellsOff = false;             // the "shells_off" row is present
    QList<TaskList> spaces;             // the user's spaces, in the store's order
    QString me;                         // the signed-in user's id
    std::optional<Profile> myProfile;   // the signed-in user's own profile
    bool busy = false;
    QDateTime now;
    std::function<std::optional<Profile>(const QString& userId)> storedProfile;
    std::function<QString(const Activity&)> describe;
};

struct MemberRow {
    Member member;
    QString title;     // name, " (tú)" for the user
    QString subtitle;  // role label, agent form, inherited area
    bool manageable = false;  // the owner may open the member menu
};

struct AreaSpaceRow {
    TaskList space;
    QString title;
    QString subtitle;  // a project's stage
    bool removable = false;  // "Sacar del área": the user owns that space
};

struct ActivityRow {
    QString id;
    Profile actor;
    QString sentence;
    QString ago;
};

struct ListSettingsModel {
    bool missing = true;
    QString title;  // "Área", "Proyecto" or "Lista"

    // Header tile.
    QString name;
    QString headerSubtitle;  // "Compartida contigo" when the user is not the owner
    bool headerEditable = false;
    QString editTip;  // "Renombrar" or "Nombre e icono"

    bool showArea = false;
    QString areaLabel;  // "Ninguna", the area's name, or "—"

    bool showKind = false;
    bool isProject = false;
    QString kindTitle, kindSubtitle;
    IconGlyph kindGlyph;

    bool showShells = false;
    bool shellsOn = false;
    QString shellsSubtitle;

    bool isArea = false;
    QList<AreaSpaceRow> areaSpaces;
    bool canAddToArea = false;
    bool notesEditable = false;
    QString notes;

    QList<MemberRow> members;
    bool showInviteTiles = false;
    bool inviteEnabled = false;

    QList<ActivityRow> activity;

    bool showDestroy = false;
    bool destroyDeletes = false;  // the owner deletes; anyone else leaves
    QString destroyLabel;
    QString destroyTitle, destroyMessage, destroyButton;

    static ListSettingsModel of(const ListSettingsInputs& in);
};

// One choice of the member menu.
struct MemberChoice {
    QString value;  // "editor", "viewer" or "remove"
    QString label;
    IconGlyph glyph;
    bool danger = false;
    bool operator==(const MemberChoice&) const = default;
};
QList<MemberChoice> memberChoices(const QString& role);
// The removal's question.
QString removeMemberTitle(const Member& member);
QString removeMemberMessage(const TaskList& space);

// The agents not yet members, in the server's order.
QList<Profile> availableAgents(const QList<Profile>& agents, const QList<Member>& members);
inline const QString kNoAgents =
    QStringLiteral("No hay agentes disponibles. Créalos en Ajustes → Administración.");

// The spaces that may join an area: owned, neither areas nor the inbox, not already in it.
QList<TaskList> areaCandidates(const QString& areaId, const QList<TaskList>& spaces);

// ---- invitations

// Days an invitation is shown to last: whole days from `now` to `expiresAt`, plus one, and never
// less than 1 (a past or skewed time still reads 1); 7 when the time does not parse.
int invitationDays(const QString& expiresAt, const QDateTime& now);
QString invitationTitle(const TaskList& space);
QString invitationExpiry(int days);
// Plain http links do not open in some browsers: the dialog warns about them.
bool invitationNeedsWarning(const QString& url);
inline const QString kInvitationIntro = QStringLiteral(
    "Envía este enlace (por WhatsApp, por ejemplo) o enseña el código QR. Al abrirlo podrá instalar la app y "
    "unirse a la lista.");
inline const QString kInvitationWarning = QStringLiteral(
    "Este servidor no usa HTTPS y algunos navegadores, como Edge, no abren el enlace. Si le falla, que lo pegue "
    "en la app con «Tengo un enlace de invitación».");
// What "Compartir" hands over: "Te invito a mi lista «<name>» en Verdanel: <url>".
QString invitationShareText(const TaskList& space, const QString& url);
QString invitationShareSubject(const TaskList& space);

// The fixed sentences of failures that are not the server's.
inline const QString kInviteFailed = QStringLiteral("No se pudo crear la invitación. Inténtalo de nuevo.");
inline const QString kMembersFailed = QStringLiteral("No se pudo cambiar a las personas de la lista.");
inline const QString kLeaveListFailed = QStringLiteral("No se pudo salir de la lista. Inténtalo de nuevo.");

}  // namespace verdanel
