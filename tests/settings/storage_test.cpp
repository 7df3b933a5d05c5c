/*
 * Checks how the data drive is chosen from a drive list, and how free space and per-drive cache
 * roots are found. ChoiceCase tables run ChooseDataDrive over a fake drive list whose system drive
 * is C, and record which roots received the write-test file. Two tests read free space and cache
 * roots through the fake. One runs the choice against this machine's real drives.
 */
#include "settings/storage.h"
#include "tests/support/fakedrives.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

using platform::DriveType;
using test::FakeDrive;
using test::FakeDriveList;

const QString C = QStringLiteral("/c/");
const QString D = QStringLiteral("/d/");
const QString E = QStringLiteral("/e/");

struct ChoiceCase {
    const char* name;
    QList<FakeDrive> drives; // the system drive is C
    QString expected;
    QStringList writeTests; // drives whose roots get the write test
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class DriveChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DriveChoice, PicksTheDrive) {
    const ChoiceCase& c = GetParam();
    const FakeDriveList drives(c.drives, C);
    EXPECT_EQ(ChooseDataDrive(drives), c.expected);
    QStringList tested;
    // Expected probe paths keep the case's order, so the comparison also checks the order in which
    // drives are tested.
    for (const QString& root : c.writeTests) {
        tested.append(root + QStringLiteral("DERUV_Write_Test"));
    }
    EXPECT_EQ(drives.writeTests, tested);
}

// A drive gets the write test only if it is fixed, its root exists, its free size is known and it
// has more room than the best so far. A tie therefore keeps the first listed. The system drive is
// never tested and is weighed apart from the others: it can lose even with the most room.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveChoice,
    ::testing::Values(
        ChoiceCase{"OnlySystemDrive", {{C, DriveType::Fixed, 8000}}, C, {}},
        ChoiceCase{"SmallDriveLosesToRoomySystemDrive",
                   {{C, DriveType::Fixed, 8000}, {D, DriveType::Fixed, 500}},
                   C,
                   {D}},
        ChoiceCase{"SmallDriveWinsOverTightSystemDrive",
                   {{C, DriveType::Fixed, 3000}, {D, DriveType::Fixed, 500}},
                   D,
                   {D}},
        ChoiceCase{
            "TieKeepsTheFirstListed",
            {{C, DriveType::Fixed, 100}, {D, DriveType::Fixed, 2000}, {E, DriveType::Fixed, 2000}},
            D,
            {D}},
        ChoiceCase{
            "TieKeepsTheFirstListedOtherOrder",
            {{E, DriveType::Fixed, 2000}, {C, DriveType::Fixed, 100}, {D, DriveType::Fixed, 2000}},
            E,
            {E}},
        ChoiceCase{
            "MostFreeWins",
            {{C, DriveType::Fixed, 100}, {D, DriveType::Fixed, 2000}, {E, DriveType::Fixed, 3000}},
            E,
            {D, E}},
        ChoiceCase{"UnwritableNeverChosen",
                   {{C, DriveType::Fixed, 100},
                    {D, DriveType::Fixed, 90000, false},
                    {E, DriveType::Fixed, 2000}},
                   E,
                   {D, E}},
        ChoiceCase{"NoWritableDriveGivesSystemDrive",
                   {{C, DriveType::Fixed, 100}, {D, DriveType::Fixed, 9000, false}},
                   C,
                   {D}},
        ChoiceCase{"OnlyFixedDrivesAreLookedAt",
                   {{C, DriveType::Fixed, 3000},
                    {QStringLiteral("/usb/"), DriveType::Removable, 9000},
                    {QStringLiteral("/net/"), DriveType::Network, 9000},
                    {QStringLiteral("/cd/"), DriveType::Optical, 9000},
                    {QStringLiteral("/tmpfs/"), DriveType::Other, 9000}},
                   C,
                   {}},
        ChoiceCase{"MissingRootAndFailedQuerySkipped",
                   {{C, DriveType::Fixed, 3000},
                    {D, DriveType::Fixed, 9000, true, false},
                    {E, DriveType::Fixed, -1}},
                   C,
                   {}},
        ChoiceCase{"FailedSystemQueryCountsAsZero",
                   {{C, DriveType::Fixed, -1}, {D, DriveType::Fixed, 500}},
                   D,
                   {D}},
        ChoiceCase{"SystemDriveListedLaterIsStillPassedOver",
                   {{D, DriveType::Fixed, 2000}, {C, DriveType::Fixed, 99000}},
                   D,
                   {D}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fake reports 5 bytes over 3 MB, so the MB result of 3 shows the byte count is truncated.
// Unknown, relative or failed roots give -1.
TEST(DriveFree, FreeSpaceOfADrive) {
    const FakeDriveList drives({{D, DriveType::Fixed, 3}, {E, DriveType::Fixed, -1}}, D);
    EXPECT_EQ(GetDriveFreeMB(D, true, drives), 3);
    EXPECT_EQ(GetDriveFreeMB(D, false, drives), 3 * 1024 * 1024 + 5);
    EXPECT_EQ(GetDriveFreeMB(E, true, drives), -1);
    EXPECT_EQ(GetDriveFreeMB(QStringLiteral("/x/"), true, drives), -1);
    EXPECT_EQ(GetDriveFreeMB(QStringLiteral("d/"), true, drives), -1);

    // Without a drive list the real file system is asked.
    EXPECT_GE(GetDriveFreeMB(QStringLiteral("/"), true), 0);
    EXPECT_EQ(GetDriveFreeMB(QStringLiteral("relative"), true), -1);
    EXPECT_EQ(GetDriveFreeMB(QStringLiteral("/no/such/folder"), true), -1);
}

// The system drive's cache root is the cache home plus "/Zarvelo/". Any other drive's is its root
// plus "Zarvelo/".
TEST(DriveFree, CacheRootOnSystemDriveIsTheCacheHome) {
    const FakeDriveList drives({{C, DriveType::Fixed, 1}}, C, QStringLiteral("/home/u/.cache"));
    EXPECT_EQ(CacheRootOnDrive(C, drives), QStringLiteral("/home/u/.cache/Zarvelo/"));
    EXPECT_EQ(CacheRootOnDrive(D, drives), QStringLiteral("/d/Zarvelo/"));
}

// One real run: the chosen drive is the system drive or a fixed drive of this
// machine, and the write test leaves nothing behind.
TEST(DriveFree, ChoiceOnThisMachine) {
    const auto drives = platform::CreateSystemDriveList();
    const QString chosen = ChooseDataDrive(*drives);
    bool listedFixed = false;
    for (const auto& d : drives->drives()) {
        listedFixed = listedFixed || (d.root == chosen && d.type == DriveType::Fixed);
    }
    EXPECT_TRUE(chosen == drives->systemDrive() || listedFixed) << chosen.toStdString();
    EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral("DERUV_Write_Test")));
}

} // namespace
} // namespace zarvelo
