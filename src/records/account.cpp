/*
 * Builds the account and server records from database rows and JSON replies, and derives the short
 * texts shown for them. The factories fill a default-constructed record field by field, so missing
 * input ends in a fallback and not in an error raised here. A member's person comes from the same
 * row reader as a stand-alone profile, and the signed-in user can be reduced to a profile too.
 */
#include "records/account.h"

#include "records/json_read.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

Profile Profile::fromRow(const Row& row) {
    Profile p;
    p.id = row.text("id"_L1);
    p.displayName = row.text("display_name"_L1);
    p.avatarUrl = row.optText("avatar_url"_L1);
    p.kind = row.text("kind"_L1, u"human"_s);
    return p;
}

// Splits on runs of whitespace, so repeated blanks produce no empty words. "blue river team" gives
// "BR", "blue" gives "B", and a name of blanks gives "?".
QString Profile::initials() const {
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList words = displayName.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) return u"?"_s;
    if (words.size() == 1) return words[0].left(1).toUpper();
    return (words[0].left(1) + words[1].left(1)).toUpper();
}

CurrentUser CurrentUser::fromJson(const QJsonObject& json) {
    CurrentUser u;
    u.id = json::string(json, "id"_L1);
    u.displayName = json::string(json, "display_name"_L1);
    u.email = json::optString(json, "email"_L1);
    u.avatarUrl = json::optString(json, "avatar_url"_L1);
    u.isAdmin = json::isTrue(json.value("is_admin"_L1));
    u.timezone = json::string(json, "timezone"_L1, u"Europe/Madrid"_s);
    return u;
}

// The keys must stay the same as those fromJson reads, or a saved session would lose fields when
// it is loaded again.
QJsonObject CurrentUser::toJson() const {
    const auto orNull = [](const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
    return QJsonObject{{u"id"_s, id},
                       {u"display_name"_s, displayName},
                       {u"email"_s, orNull(email)},
                       {u"avatar_url"_s, orNull(avatarUrl)},
                       {u"is_admin"_s, isAdmin},
                       {u"timezone"_s, timezone}};
}

// The signed-in user has no kind of its own, so the profile is marked as human.
Profile CurrentUser::profile() const { return Profile{id, displayName, avatarUrl, u"human"_s}; }

Member Member::fromRow(const Row& row) {
    Member m;
    m.profile = Profile::fromRow(row);
    // Tests for null and not for emptiness: a name stored as an empty text stays empty, and its
    // initials are then "?".
    if (row.isNull("display_name"_L1)) m.profile.displayName = u"Usuario"_s;
    m.role = row.text("role"_L1);
    m.viaGroup = row.optText("via_group"_L1);
    return m;
}

AppReleaseInfo AppReleaseInfo::fromJson(const QJsonObject& json) {
    AppReleaseInfo a;
    a.version = json::string(json, "version"_L1);
    a.build = json::integer(json, "build"_L1);
    a.windowsUrl = json::optString(json, "windows_url"_L1);
    return a;
}

ServerInfo ServerInfo::fromJson(const QString& server, const QJsonObject& json) {
    ServerInfo s;
    s.server = server;
    // The fallback is the value the new record already holds, so the defaults live only in the
    // struct's initialisers. A reply without max_attachment_mb keeps 25.
    s.name = json::string(json, "name"_L1, s.name);
    s.version = json::string(json, "version"_L1, s.version);
    s.signupMode = json::string(json, "signup_mode"_L1, s.signupMode);
    for (const auto& e : json::array(json, "providers"_L1)) {
        const QJsonObject p = e.toObject();
        const auto id = json::optString(p, "id"_L1);
        const auto name = json::optString(p, "name"_L1);
        // Both texts are required: an entry with an id but no name is left out, and the rest keep
        // the server's order.
        if (e.isObject() && id && name) s.providers.append(SignInProvider{*id, *name});
    }
    s.needsSetup = json::isTrue(json.value("needs_setup"_L1));
    s.maxAttachmentMb = json::integer(json, "max_attachment_mb"_L1, s.maxAttachmentMb);
    s.microsoftTodoClientId = json::optString(json, "microsoft_todo_client_id"_L1);
    // Without this check a missing release would become a record with default fields; instead
    // appRelease stays absent.
    if (json.value("app_release"_L1).isObject())
        s.appRelease = AppReleaseInfo::fromJson(json.value("app_release"_L1).toObject());
    s.commit = json::optString(json, "commit"_L1);
    s.protocol = json::integer(json, "protocol"_L1, s.protocol);
    return s;
}

// Joining a list puts the separator only between parts that exist. With the default version and no
// commit the label is "v?".
QString ServerInfo::buildLabel() const {
    QStringList parts;
    if (!version.isEmpty()) parts << u"v"_s + version;
    if (commit) parts << commit->left(7);
    return parts.join(u" · "_s);
}

}  // namespace verdanel
