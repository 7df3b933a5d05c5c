#pragma once

// A table of drives for the storage tests: roots, types, free space and
// whether the write test succeeds. Records every write test it is asked for.

#include "platform/drives.h"

#include <QStringList>

namespace zarvelo::test {

struct FakeDrive {
    QString root;
    platform::DriveType type = platform::DriveType::Fixed;
    qint64 freeMB = 0;    // -1: the query fails
    bool writable = true; // the write test succeeds
    bool exists = true;   // the root folder exists
};

class FakeDriveList final : public platform::DriveList {
public:
    FakeDriveList(QList<FakeDrive> drives, QString system, QString cacheHome = {})
        : drives_(std::move(drives)), system_(std::move(system)), cacheHome_(std::move(cacheHome)) {
    }

    QList<platform::DriveEntry> drives() const override {
        QList<platform::DriveEntry> out;
        for (const FakeDrive& d : drives_) {
            out.append({d.root, d.type, d.root});
        }
        return out;
    }
    QString systemDrive() const override { return system_; }
    QString systemCacheHome() const override { return cacheHome_; }
    qint64 freeBytes(const QString& root) const override {
        const FakeDrive* d = find(root);
        return d == nullptr || d->freeMB < 0 ? -1 : d->freeMB * 1024 * 1024 + 5;
    }
    bool folderExists(const QString& path) const override {
        const FakeDrive* d = find(path);
        return d != nullptr && d->exists;
    }
    bool createAndRemoveFolder(const QString& path) const override {
        writeTests.append(path);
        for (const FakeDrive& d : drives_) {
            if (path.startsWith(d.root)) {
                return d.writable;
            }
        }
        return false;
    }

    mutable QStringList writeTests;

private:
    const FakeDrive* find(const QString& root) const {
        for (const FakeDrive& d : drives_) {
            if (d.root == root) {
                return &d;
            }
        }
        return nullptr;
    }

    QList<FakeDrive> drives_;
    QString system_;
    QString cacheHome_;
};

} // namespace zarvelo::test
