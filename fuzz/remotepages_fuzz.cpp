// The server's configuration pages and skin description under outside
// bytes: a key is answered by the first page that has it; numbers read as
// ParseSetInt reads them, and ParseSetInt reads back every number written in
// decimal or hexadecimal; every skin file the description lists stays a
// single file in the skin folder, and no more than the cap are listed.
//
// Input: one byte of choices, then up to three pages (channel, partner,
// general) separated by 0x02; the general page doubles as the skin
// description.

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "platform/inifile.h"
#include "platform/inisnapshot.h"
#include "remote/setpages.h"
#include "remote/srvskin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace zarvelo;

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

QString WritePage(const QString& name, const QByteArray& bytes) {
    const QString path = Dir().filePath(name);
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
    return path;
}

void CheckNumberTexts(qint64 n) {
    FUZZ_CHECK(ParseSetInt(QString::number(n)) == n);
    if (n >= 0) {
        FUZZ_CHECK(ParseSetInt(QStringLiteral("0x") + QString::number(n, 16)) == n);
        FUZZ_CHECK(ParseSetInt(QStringLiteral("0X") + QString::number(n, 16).toUpper()) == n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    CheckNumberTexts(qint64(in.number(8)));

    // Pages: the ones present, in the order they are asked.
    TSetPages pages;
    std::vector<QString> used;
    const QByteArray channel = in.piece('\x02');
    const QByteArray oem = in.piece('\x02');
    const QByteArray general = in.rest();
    if ((choices & 1) != 0) {
        pages.channel = WritePage(QStringLiteral("channel.html"), channel);
        used.push_back(pages.channel);
    }
    if ((choices & 2) != 0) {
        pages.oem = WritePage(QStringLiteral("oem.html"), oem);
        used.push_back(pages.oem);
    }
    pages.general = WritePage(QStringLiteral("general.html"), general);
    used.push_back(pages.general);

    const TSetPageReader reader(pages);
    std::vector<platform::IniSnapshot> snapshots;
    for (const QString& p : used) {
        snapshots.emplace_back(p);
    }
    int asked = 0;
    for (const QString& page : used) {
        const platform::IniFile file(page);
        const QStringList sections = file.sections().mid(0, 16);
        for (const QString& section : sections) {
            for (const QString& key : file.keys(section).mid(0, 16)) {
                if (++asked > 64) {
                    break;
                }
                std::optional<QString> expected;
                for (const platform::IniSnapshot& snapshot : snapshots) {
                    if ((expected = snapshot.value(section, key))) {
                        break;
                    }
                }
                const auto value = reader.value(section, key);
                FUZZ_CHECK(value == expected);
                FUZZ_CHECK(value.has_value());
                const auto number = ParseSetInt(*value);
                FUZZ_CHECK(reader.readInt(section, key, -7) == number.value_or(-7));
                FUZZ_CHECK(reader.readBool(section, key, true) == (!number || *number != 0));
                FUZZ_CHECK(reader.readString(section, key, QString()) == *value);
            }
        }
    }

    // The skin description.
    const QString skinDir = Dir().filePath(QStringLiteral("srv_skin")) + QLatin1Char('/');
    const TSkinList skin = ReadSkinDescription(pages.general);
    FUZZ_CHECK(skin.files.size() <= size_t(kMaxSkinSections));
    for (const TSkinFile& file : skin.files) {
        FUZZ_CHECK(!file.url.isEmpty());
        FUZZ_CHECK(IsSkinFileName(file.name));
        const QFileInfo local(QDir::cleanPath(skinDir + file.name + QStringLiteral(".pg")));
        FUZZ_CHECK(local.absolutePath() + QLatin1Char('/') == skinDir);
        FUZZ_CHECK(local.fileName() == file.name + QStringLiteral(".pg"));
    }
    return 0;
}
