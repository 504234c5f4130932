/*
 * Checks the photo file name built from a given date and time, or from a clock's local time.
 */
#include <gtest/gtest.h>

#include "services/photo_capture.h"

using namespace verdanel;

TEST(PhotoName, LocalDateAndTimeWithPaddedFields) {
    EXPECT_EQ(photoFileName(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3))), QStringLiteral("Foto 2025-03-05 09.07.03.jpg"));
    // The year alone goes unpadded: 987 keeps its three digits.
    EXPECT_EQ(photoFileName(QDateTime(QDate(987, 11, 30), QTime(23, 59, 59))), QStringLiteral("Foto 987-11-30 23.59.59.jpg"));
    FakeClock clock;
    clock.setLocal(QDate(2025, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(photoFileName(clock), QStringLiteral("Foto 2025-03-05 09.07.03.jpg"));
}
