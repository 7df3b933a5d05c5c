// Record files under a killed writer: writer processes (record-writer) are
// killed with SIGKILL at random moments, a few hundred times; after each kill
// every file is whole (every line a section, a key or blank, the last line
// ended) and every entry holds the value of the round before the one the
// writer had begun, or of that round. The next writer starts with the
// round that was cut off.

#include "platform/iniparse.h"
#include "platform/inisnapshot.h"
#include "platform/paths.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

namespace zarvelo {
namespace {

constexpr int kKills = 300;

QString Url(long g) {
    return QStringLiteral("http://h/wp/%1.jpg").arg(g);
}
QString Tag(long g) {
    return QStringLiteral("t%1").arg(g);
}
QString Width(long g) {
    return QString::number(g + 1);
}

class RecordKillTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        // The data folder on a memory filesystem where there is one: what a
        // kill can leave behind is the same, and the writers' file syncs
        // cost nothing, so a few hundred rounds take seconds.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
            shm_.emplace(QStringLiteral("/dev/shm/zv-recordkill-XXXXXX"));
            ASSERT_TRUE(shm_->isValid());
            qputenv("XDG_DATA_HOME", QFile::encodeName(shm_->path()));
        }
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
    }

    // Starts a writer at round `first`.
    void Start(QProcess& p, long first, bool once = false) {
        QStringList args{QString::number(first)};
        if (once) {
            args << QStringLiteral("once");
        }
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setReadChannel(QProcess::StandardOutput);
        p.start(QStringLiteral(ZV_RECORD_WRITER), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // Reads the writer's announcements so far; the last round begun.
    void ReadBegun(QProcess& p) {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            ASSERT_TRUE(line.startsWith("begin ")) << line.constData();
            begun_ = line.mid(6).toLong();
        }
    }

    // The file is whole: every line a section, a key or blank, the last ended.
    static void ExpectWhole(const QString& file) {
        const QByteArray bytes = platform::ini::ReadAll(file);
        ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
        const platform::ini::Parsed p = platform::ini::Parse(bytes);
        EXPECT_TRUE(bytes.endsWith('\n')) << file.toStdString();
        for (qsizetype i = 0; i < p.lines.size(); ++i) {
            EXPECT_TRUE(p.lines[i].kind != platform::ini::Line::Other ||
                        p.text[i].trimmed().isEmpty())
                << file.toStdString() << ": " << p.text[i].toStdString();
        }
    }

    // Every entry holds the value of round begun_ - 1 or begun_.
    void ExpectOldOrNew() {
        const long b = begun_;
        const auto oneOf = [b](const std::optional<QString>& v,
                               QString (*of)(long)) -> testing::AssertionResult {
            if (v && (*v == of(b - 1) || *v == of(b))) {
                return testing::AssertionSuccess();
            }
            return testing::AssertionFailure()
                   << "round " << b << " begun, value "
                   << v.value_or(QStringLiteral("(none)")).toStdString();
        };
        for (const QString& file : {FavFile(), HisFile(), ConfigFile()}) {
            ExpectWhole(file);
        }
        for (const QString& file : {FavFile(), HisFile()}) {
            const platform::IniSnapshot ini(file);
            EXPECT_EQ(ini.value(QStringLiteral("1001"), QStringLiteral("id")),
                      QStringLiteral("1001"));
            EXPECT_TRUE(oneOf(ini.value(QStringLiteral("1001"), QStringLiteral("url")), Url)) << b;
            EXPECT_TRUE(oneOf(ini.value(QStringLiteral("1001"), QStringLiteral("tag")), Tag)) << b;
            EXPECT_TRUE(oneOf(ini.value(QStringLiteral("1001"), QStringLiteral("Width")), Width))
                << b;
        }
        // Present after even rounds, erased after odd ones: either state may
        // be there while round b runs. When present, the record is whole
        // enough to be read: it has its id.
        const platform::IniSnapshot fav(FavFile());
        if (fav.sectionExists(QStringLiteral("5000"))) {
            EXPECT_TRUE(b % 2 == 0 || (b - 1) % 2 == 0);
            EXPECT_EQ(fav.value(QStringLiteral("5000"), QStringLiteral("id")),
                      QStringLiteral("5000"));
        }
        const platform::IniSnapshot config(ConfigFile());
        EXPECT_TRUE(oneOf(config.value(QStringLiteral("Main"), QStringLiteral("CurWP")),
                          [](long g) { return QStringLiteral("cur%1").arg(g); }))
            << b;
        const QString padding(512, QLatin1Char('x'));
        const auto tags = config.value(QStringLiteral("AutoList"), QStringLiteral("Tags0"));
        EXPECT_TRUE(tags && (*tags == QStringLiteral("tags%1").arg(b - 1) + padding ||
                             *tags == QStringLiteral("tags%1").arg(b) + padding))
            << b;
    }

    long begun_ = 0;
    std::optional<QTemporaryDir> shm_;
};

TEST_F(RecordKillTest, KilledWritersLeaveWholeFilesWithOldOrNewValues) {
    // Round 0 complete: every entry exists from here on.
    {
        QProcess first;
        Start(first, 0, true);
        ASSERT_TRUE(first.waitForFinished(30000));
        ASSERT_EQ(first.exitCode(), 0);
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
        // The next writer runs the interrupted round again, as a program
        // started anew after a crash writes its values again.
        QProcess writer;
        Start(writer, begun_);
        // Killed in its first or second round, at a random moment of it
        // (the pause is the randomness, not a wait for anything).
        const long target = begun_ + long(rng() % 2);
        while (begun_ < target && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(10000);
            ReadBegun(writer);
        }
        ASSERT_GE(begun_, target) << "the writer stopped: " << writer.exitCode();
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        ReadBegun(writer);
        ExpectOldOrNew();
    }
    // Nothing is left behind but the files, their lock files and at most
    // one unfinished replacement of each, which the next write takes over.
    QStringList allowed;
    for (const char* name : {"Config.dat", "wwpfav.dat", "wwphis.dat"}) {
        allowed << QLatin1String(name) << QLatin1String(name) + QStringLiteral(".lock")
                << QLatin1String(name) + QStringLiteral(".new");
    }
    for (const QString& name : QDir(DataDir()).entryList(QDir::Files | QDir::Hidden)) {
        EXPECT_TRUE(allowed.contains(name)) << name.toStdString();
    }
}

} // namespace
} // namespace zarvelo
