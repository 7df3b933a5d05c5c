/*
 * Reads the skin description and brings the skin folder in line with it in one blocking pass.
 * ReadSkinDescription filters the sections into a list of checked names. DlSrvSkinPass fetches the
 * description and walks that list, downloading stale files while a running byte total stays within
 * the budget. It then removes unlisted files and trims the folder, and the set of kept file names
 * gathered during the walk is what the cleanup compares against.
 */
#include "remote/srvskin.h"

#include "net/http.h"
#include "net/webcache.h"
#include "platform/cachetrim.h"
#include "platform/debuglog.h"
#include "platform/filetimes.h"
#include "platform/inisnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace zarvelo {

namespace {

void SkinLog(const QString& line) {
    platform::DebugLog(QStringLiteral("server skin: ") + line);
}

// A server text fit for a log line: control characters as \xNN.
QString Printable(const QString& text) {
    QString out;
    for (const QChar c : text) {
        out += c.category() == QChar::Other_Control
                   ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                   : QString(c);
    }
    return out;
}

bool NeedsDownload(const QString& url, const QString& local) {
    // A missing local file is always fetched; otherwise a HEAD request decides, and an invalid or
    // absent server time keeps the local copy.
    const std::optional<QDateTime> localTime = platform::FileLastWriteTime(local);
    if (!localTime) {
        return true;
    }
    const QDateTime serverTime = DocumentDateTime(HttpHeadText(url));
    return serverTime.isValid() && *localTime < serverTime;
}

} // namespace

bool IsSkinFileName(const QString& name) {
    // This is a substring test, so "a..b" is refused as well as "..".
    if (name.isEmpty() || name.contains(QLatin1String(".."))) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

TSkinList ReadSkinDescription(const QString& descriptionFile) {
    TSkinList list;
    const platform::IniSnapshot ini(descriptionFile);
    const QString skinUrlKey = QStringLiteral("skin_url");
    int looked = 0;
    for (const QString& section : ini.sections()) {
        const std::optional<QString> url = ini.value(section, skinUrlKey);
        if (!url || url->isEmpty()) {
            continue;
        }
        // looked counts only sections with a non-empty skin_url; with 600 such sections, the last
        // 88 are counted as skipped.
        if (++looked > kMaxSkinSections) {
            ++list.skipped;
            continue;
        }
        // A cid key that is present but empty still wins over filename, and the name then fails
        // the check.
        const QString name =
            ini.value(section, QStringLiteral("cid"))
                .value_or(ini.readString(section, QStringLiteral("filename"), QString()));
        if (!IsSkinFileName(name)) {
            SkinLog(QStringLiteral("section [%1]: name \"%2\" is not a file name; skipped")
                        .arg(Printable(section), Printable(name)));
            ++list.skipped;
            continue;
        }
        list.files.push_back({*url, name});
    }
    if (looked > kMaxSkinSections) {
        SkinLog(QStringLiteral("%1 skin files listed; only the first %2 are looked at")
                    .arg(looked)
                    .arg(kMaxSkinSections));
    }
    return list;
}

TSkinPass DlSrvSkinPass(const QString& descriptionUrl, const QString& skinDir, qint64 budget) {
    TSkinPass pass;
    const QString description = GetCachedFile(descriptionUrl);
    if (description.isEmpty() || !QFileInfo::exists(description)) {
        // Without a description, the pass returns with description false and touches neither the
        // folder nor the trim.
        return pass;
    }
    pass.description = true;
    if (!QDir().mkpath(skinDir)) {
        SkinLog(QStringLiteral("cannot create %1").arg(skinDir));
    }
    const TSkinList list = ReadSkinDescription(description);
    pass.skipped = list.skipped;
    QSet<QString> kept;
    qint64 used = 0;
    bool full = false;
    for (const TSkinFile& file : list.files) {
        // skinDir must end in a separator; kept holds names with the .pg suffix, because those are
        // what the folder entries are matched against.
        const QString local = skinDir + file.name + QStringLiteral(".pg");
        if (full) {
            continue;
        }
        // After a failure no more downloads happen, but files already on disk are still counted
        // and kept.
        if (!pass.failed && NeedsDownload(file.url, local)) {
            if (!HttpGetFile(file.url, local)) {
                SkinLog(QStringLiteral("download of %1 failed; the description is fetched anew")
                            .arg(file.url));
                pass.failed = true;
            } else if (QFileInfo::exists(local)) {
                ++pass.downloaded;
            }
        }
        const QFileInfo info(local);
        if (!info.exists()) {
            continue;
        }
        // The check comes after the download, so the file that crosses the budget may already be
        // fetched; it is left out of kept, and a pass that did not fail removes it below. With a
        // budget of 100 and files of 60 and 50 bytes, the second brings the total to 110 and ends
        // the keeping.
        if (used + info.size() > budget) {
            SkinLog(QStringLiteral("the listed files pass the budget of %1 bytes at %2; "
                                   "the rest are not kept")
                        .arg(budget)
                        .arg(file.name));
            full = true;
            continue;
        }
        used += info.size();
        kept.insert(info.fileName());
        platform::MarkFileUsed(local);
    }
    if (pass.failed) {
        if (!QFile::remove(description)) {
            SkinLog(QStringLiteral("cannot delete %1").arg(description));
        }
    } else {
        // What the description no longer lists (or lists past the budget) goes.
        const QStringList present =
            QDir(skinDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : present) {
            // Any folder entry not in kept is removed, including files without the .pg suffix.
            if (!kept.contains(name) && QFile::remove(skinDir + name)) {
                ++pass.removed;
            }
        }
    }
    // A pass cut short keeps what the folder had; the budget holds all the same.
    platform::CacheTrimScope scope{skinDir, {}, {}};
    // Runs on both paths, so a failed pass, which skipped the cleanup above, still ends with a
    // trim against the same budget.
    pass.removed += platform::TrimCacheFolder(scope, budget, budget).removed;
    return pass;
}

} // namespace zarvelo
