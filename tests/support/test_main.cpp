// gtest main for the non-UI layers: a QCoreApplication, the Madrid time zone, the C locale.
#include <QCoreApplication>
#include <cstdlib>
#include <ctime>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Madrid", 1);
    tzset();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("verdanel-tests"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
