/*
 * Checks how account data is read from database rows, JSON and invite links, and what takes the
 * place of values that are missing or of the wrong type. Each test feeds a record's static reader,
 * fromRow, fromJson or parse, and looks at the resulting fields. The records fall back to defaults
 * where they can, whereas an invite link is either understood or gives no value at all.
 */
#include "records/account.h"
#include "records/json_read.h"
#include "records/pending_invite.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace Qt::Literals::StringLiterals;

TEST(ProfileRecord, Initials) {
    // The first letters of the first two words are taken, in capitals, so "ana maría lópez" gives
    // AM and drops the third word. Runs of blanks, tabs and newlines separate words like a single
    // space; a name without words gives "?".
    const QList<std::pair<QString, QString>> cases{
        {u"   "_s, u"?"_s},           {u""_s, u"?"_s},          {u"  ana "_s, u"A"_s},
        {u"ana maría lópez"_s, u"AM"_s}, {u"ana\t \nbelén"_s, u"AB"_s}, {u"élodie"_s, u"É"_s},
    };
    for (const auto& [name, initials] : cases) {
        Profile p;
        p.displayName = name;
        EXPECT_EQ(p.initials(), initials) << name.toStdString();
    }
}

TEST(ProfileRecord, FromRowAndMember) {
    // A null column and an absent one are both covered: kind is null and falls back to "human",
    // while the avatar column is missing and leaves the optional empty.
    const Profile p = Profile::fromRow(MapRow{{u"id"_s, u"u1"_s}, {u"display_name"_s, u"Ana"_s}, {u"kind"_s, QVariant()}});
    EXPECT_EQ(p.kind, u"human"_s);
    EXPECT_FALSE(p.avatarUrl.has_value());

    const Member m = Member::fromRow(MapRow{{u"id"_s, u"u2"_s}, {u"display_name"_s, QVariant()},
                                            {u"kind"_s, u"agent"_s}, {u"role"_s, u"viewer"_s},
                                            {u"via_group"_s, u"g1"_s}});
    // The null display_name of the row is replaced by a placeholder name, so a member is never
    // shown without one.
    EXPECT_EQ(m.profile.displayName, u"Usuario"_s);
    EXPECT_TRUE(m.profile.isAgent());
    EXPECT_EQ(m.role, u"viewer"_s);
    EXPECT_EQ(m.viaGroup, u"g1"_s);
}

TEST(CurrentUserRecord, FromJsonDefaultsAndStrictAdminFlag) {
    const CurrentUser u = CurrentUser::fromJson(json::parseObject(u"{\"id\":\"u1\",\"display_name\":\"Ana\"}"_s));
    EXPECT_EQ(u.timezone, u"Europe/Madrid"_s);
    EXPECT_FALSE(u.email.has_value());
    EXPECT_FALSE(u.isAdmin);
    // Only the JSON literal true grants the flag. The number 1 and the string "true" must not, so
    // a loosely typed answer cannot turn a user into an administrator.
    for (const char* admin : {"1", "\"true\"", "null"}) {
        const auto o = json::parseObject(u"{\"id\":\"u1\",\"is_admin\":%1}"_s.arg(QLatin1String(admin)));
        EXPECT_FALSE(CurrentUser::fromJson(o).isAdmin) << admin;
    }
    EXPECT_TRUE(CurrentUser::fromJson(json::parseObject(u"{\"is_admin\":true}"_s)).isAdmin);
    // A wrongly typed name reads as empty instead of failing.
    EXPECT_EQ(CurrentUser::fromJson(json::parseObject(u"{\"display_name\":5}"_s)).displayName, QString());
}

TEST(CurrentUserRecord, JsonRoundTripAndProfile) {
    CurrentUser u;
    u.id = u"u1"_s;
    u.displayName = u"Ana"_s;
    u.avatarUrl = u"https://x/a.png"_s;
    u.isAdmin = true;
    u.timezone = u"America/Lima"_s;
    const QJsonObject json = u.toJson();
    // QJsonObject returns its keys sorted, hence the alphabetical order here. The email key is
    // present although it was never set.
    EXPECT_EQ(json.keys(), (QStringList{u"avatar_url"_s, u"display_name"_s, u"email"_s, u"id"_s, u"is_admin"_s,
                                         u"timezone"_s}));
    // An unset optional is written as null instead of being left out.
    EXPECT_TRUE(json.value("email"_L1).isNull());
    const CurrentUser back = CurrentUser::fromJson(json);
    // Comparing the JSON again covers each field that toJson writes, without listing them here.
    EXPECT_EQ(back.toJson(), json);

    const Profile p = u.profile();
    EXPECT_EQ(p.id, u"u1"_s);
    EXPECT_EQ(p.avatarUrl, u"https://x/a.png"_s);
    EXPECT_EQ(p.kind, u"human"_s);
}

TEST(ServerInfoRecord, EmptyObjectGivesDefaults) {
    // The address comes from the argument, not from the object, so it is known even when the
    // answer says nothing.
    const ServerInfo s = ServerInfo::fromJson(u"https://v.example"_s, QJsonObject());
    EXPECT_EQ(s.server, u"https://v.example"_s);
    EXPECT_EQ(s.name, u"Verdanel"_s);
    EXPECT_EQ(s.version, u"?"_s);
    EXPECT_EQ(s.signupMode, u"invite"_s);
    EXPECT_EQ(s.maxAttachmentMb, 25);
    EXPECT_EQ(s.protocol, 1);
    EXPECT_TRUE(s.providers.isEmpty());
    EXPECT_FALSE(s.needsSetup);
    EXPECT_FALSE(s.appRelease.has_value());
    EXPECT_EQ(s.buildLabel(), u"v?"_s);
}

TEST(ServerInfoRecord, ReadsFieldsLeniently) {
    const ServerInfo s = ServerInfo::fromJson(u"https://v.example"_s, json::parseObject(uR"({
        "name": "Casa", "version": "1.4.2", "signup_mode": "open", "needs_setup": 1,
        "max_attachment_mb": 50.9, "protocol": 6, "commit": "0123456789abcdef0123456789abcdef01234567",
        "microsoft_todo_client_id": "abc", "built_at": "x",
        "providers": [{"id": "gh", "name": "GitHub"}, {"id": 3, "name": "X"}, "suelto", {"id": "g", "name": "Google"}],
        "app_release": {"version": "2.0", "build": 31.5, "windows_url": "https://d/x.exe", "android_url": "y"}
    })"_s));
    EXPECT_EQ(s.name, u"Casa"_s);
    EXPECT_EQ(s.signupMode, u"open"_s);
    EXPECT_FALSE(s.needsSetup);  // only the literal true
    // Fractions are cut off, not rounded: 50.9 becomes 50, and the build 31.5 below becomes 31.
    EXPECT_EQ(s.maxAttachmentMb, 50);
    EXPECT_EQ(s.protocol, 6);
    // Four entries go in and two stay: the one with a numeric id and the bare string are dropped,
    // and the others keep their order, which puts Google at index 1.
    ASSERT_EQ(s.providers.size(), 2);
    EXPECT_EQ(s.providers[0].id, u"gh"_s);
    EXPECT_EQ(s.providers[1].name, u"Google"_s);
    ASSERT_TRUE(s.appRelease.has_value());
    EXPECT_EQ(s.appRelease->version, u"2.0"_s);
    EXPECT_EQ(s.appRelease->build, 31);
    EXPECT_EQ(s.appRelease->windowsUrl, u"https://d/x.exe"_s);
    // The label shortens the 40-character commit to its first 7 characters.
    EXPECT_EQ(s.buildLabel(), u"v1.4.2 · 0123456"_s);

    // Wrong types read as defaults instead of failing the whole description.
    const ServerInfo bad = ServerInfo::fromJson(u"s"_s, json::parseObject(
        uR"({"name": 5, "providers": {"id": "x"}, "protocol": "6", "app_release": "2.0", "version": ""})"_s));
    EXPECT_EQ(bad.name, u"Verdanel"_s);
    EXPECT_TRUE(bad.providers.isEmpty());
    // A number inside a string does not count as a number, so "6" gives the default 1.
    EXPECT_EQ(bad.protocol, 1);
    EXPECT_FALSE(bad.appRelease.has_value());
    // An empty version is a valid string and is kept, unlike a missing one, which reads as "?".
    // The label is then empty too, without a lone "v".
    EXPECT_EQ(bad.buildLabel(), QString());
}

TEST(PendingInviteParse, AcceptsBothLinkForms) {
    struct Case {
        QString link;
        QString server;
        QString token;
    };
    // In the app form the parameters may come in either order and are percent-decoded. In the web
    // form the trailing "/i/" and token are cut off and the path before them stays with the
    // server, so "/base/i/abc" gives "/base" and "abc". The token is decoded after the path is
    // split, which is how "a%2Fb" becomes "a/b". Surrounding blanks and the case of the scheme do
    // not matter.
    const QList<Case> cases{
        {u"verdanel://join?server=https%3A%2F%2Fv.example%3A8443&token=abc"_s, u"https://v.example:8443"_s, u"abc"_s},
        {u"  verdanel://join?token=t%20x&server=http://localhost:8080  "_s, u"http://localhost:8080"_s, u"t x"_s},
        {u"VERDANEL://join?server=https://v.example/base&token=abc"_s, u"https://v.example/base"_s, u"abc"_s},
        {u"https://v.example/i/abc"_s, u"https://v.example"_s, u"abc"_s},
        {u"https://v.example/base/i/abc"_s, u"https://v.example/base"_s, u"abc"_s},
        {u"http://user@10.0.0.2:8080/i/a%2Fb?x=1#f"_s, u"http://user@10.0.0.2:8080?x=1#f"_s, u"a/b"_s},
        {u"HTTPS://v.example/i/"_s, u"https://v.example"_s, u""_s},
    };
    for (const auto& c : cases) {
        const auto invite = PendingInvite::parse(c.link);
        // Has to be an ASSERT: the next lines dereference the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(invite.has_value()) << c.link.toStdString();
        EXPECT_EQ(invite->server, c.server) << c.link.toStdString();
        EXPECT_EQ(invite->token, c.token) << c.link.toStdString();
    }
}

TEST(PendingInviteParse, RejectsOtherLinks) {
    // The app form needs the action "join", a token that is not empty, and a server with an http
    // or https scheme. The web form needs a host and the segment "i" right before the token, so
    // "/abc" and "/x/abc" are ordinary addresses.
    const QStringList rejected{
        u""_s,
        u"no es un enlace"_s,
        u"verdanel://join?server=https://v.example&token="_s,
        u"verdanel://join?token=abc"_s,
        u"verdanel://join?server=&token=abc"_s,
        u"verdanel://join?server=ftp://v.example&token=abc"_s,
        u"verdanel://join?server=javascript:alert(1)&token=abc"_s,
        u"verdanel://join?server=v.example&token=abc"_s,
        u"verdanel://open?server=https://v.example&token=abc"_s,
        u"https://v.example/abc"_s,
        u"https://v.example/x/abc"_s,
        u"ftp://v.example/i/abc"_s,
        u"file:///i/abc"_s,
        u"http:///i/abc"_s,
    };
    for (const auto& link : rejected) EXPECT_FALSE(PendingInvite::parse(link).has_value()) << link.toStdString();
}
