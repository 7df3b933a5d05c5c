#include "platform/drives.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zarvelo::platform {
namespace {

// A mountinfo text with one line per kind of filesystem the drive list must
// tell apart.
const QByteArray kMountInfo = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                              "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                              "29 28 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
                              "30 28 8:2 / /data\\040disk rw - xfs /dev/sda2 rw\n"
                              "31 28 0:40 / /mnt/share rw - cifs //server/share rw\n"
                              "32 28 0:41 / /mnt/nfs rw - nfs4 server:/export rw\n"
                              "33 28 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
                              "34 28 0:42 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                              "35 28 8:2 /sub /bound rw - xfs /dev/sda2 rw\n"
                              "36 28 0:43 / /home rw shared:1 master:2 - btrfs /dev/nvme0n1p3 rw\n"
                              "37 28 0:44 / /mnt/ssh rw - fuse.sshfs me@host: rw\n"
                              "garbage line\n";

TEST(DriveList, MountInfoKinds) {
    const auto removable = [](const QString& device) { return device == QLatin1String("8:17"); };
    const QList<DriveEntry> drives = ParseMountInfo(kMountInfo, removable);
    struct Expected {
        const char* root;
        DriveType type;
    };
    const Expected expected[] = {
        {"/proc/", DriveType::Other},          {"/", DriveType::Fixed},
        {"/media/usb/", DriveType::Removable}, {"/data disk/", DriveType::Fixed},
        {"/mnt/share/", DriveType::Network},   {"/mnt/nfs/", DriveType::Network},
        {"/media/cd/", DriveType::Optical},    {"/run/user/1000/", DriveType::Other},
        {"/home/", DriveType::Fixed},          {"/mnt/ssh/", DriveType::Network},
    };
    ASSERT_EQ(drives.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].root, QString::fromUtf8(expected[i].root)) << i;
        EXPECT_EQ(drives[i].type, expected[i].type) << expected[i].root;
    }
}

TEST(DriveList, ThisMachine) {
    const auto list = CreateSystemDriveList();
    const QList<DriveEntry> drives = list->drives();
    ASSERT_FALSE(drives.isEmpty());
    for (const DriveEntry& d : drives) {
        EXPECT_TRUE(d.root.endsWith(QLatin1Char('/'))) << d.root.toStdString();
    }
    const QString system = list->systemDrive();
    EXPECT_TRUE(QDir::isAbsolutePath(system));
    EXPECT_TRUE(system.endsWith(QLatin1Char('/')));
    EXPECT_GE(list->freeBytes(system), 0);
    EXPECT_EQ(list->freeBytes(QStringLiteral("/no/such/folder")), -1);
}

} // namespace
} // namespace zarvelo::platform
