#pragma once

#include <QDate>
#include <QString>

namespace verdanel::test {

class TestServer;

// A small account to look at and try screens with: Ana's inbox with a few tasks, two lists, an
// area holding a project, saved filters, tasks dated around `today` (one in My Day, one
// important) and a habit. Written on the server as changes of another device, so a controller
// signing in pulls it like real data. Returns Ana's user id.
QString seedDemoAccount(TestServer& server, const QDate& today);

}  // namespace verdanel::test
