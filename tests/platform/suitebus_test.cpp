#include "platform/suitebus.h"

#include "suite/suiteprotocol.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace zarvelo::platform {
namespace {

using namespace std::chrono_literals;

const QString kCaption = QStringLiteral("Zarvelo");
const QString kTools = QStringLiteral("TFrm_ZIR_Tools");

struct Received {
    quint32 msg;
    qint64 w;
    qint64 l;
    bool posted;
    bool operator==(const Received&) const = default;
};

class SuiteBusTest : public test::TempHomeTest {
protected:
    QString log() const { return home_.root() + QStringLiteral("fake.log"); }

    std::unique_ptr<SuiteWindowRegistration> registerLocal(const QString& cls,
                                                           const QString& caption = kCaption) {
        return TheSuiteBus().registerWindow(
            cls, caption,
            [this](quint32 m, qint64 w, qint64 l, bool posted) {
                received_.push_back({m, w, l, posted});
                loop_.quit();
            },
            [this] { ++restores_; });
    }

    std::vector<Received> received_;
    int restores_ = 0;
    QEventLoop loop_;
};

TEST_F(SuiteBusTest, LocalWindowIsFoundByClassAndCaption) {
    auto reg = registerLocal(kTools);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->busName(), QStringLiteral("org.zarvelo.Suite.TFrm_ZIR_Tools.Zarvelo"));
    EXPECT_TRUE(TheSuiteBus().windowExists(kTools, kCaption));
    EXPECT_FALSE(TheSuiteBus().windowExists(kTools, QStringLiteral("zarvelo")));
    EXPECT_FALSE(TheSuiteBus().windowExists(QStringLiteral("TFrm_ZIR_List"), kCaption));
    // Seen by other programs too.
    EXPECT_GT(test::SuiteWindowOwnerPid(kTools), 0);
    // A second window of the same class and caption is refused.
    EXPECT_EQ(registerLocal(kTools), nullptr);
    reg.reset();
    EXPECT_TRUE(test::WaitForSuiteWindowGone(kTools));
    EXPECT_FALSE(TheSuiteBus().windowExists(kTools, kCaption));
    EXPECT_NE(registerLocal(kTools), nullptr);
}

TEST_F(SuiteBusTest, LocalSendIsNestedAndPostIsQueued) {
    auto reg = registerLocal(kTools);
    ASSERT_NE(reg, nullptr);
    EXPECT_TRUE(TheSuiteBus().sendMessage(kTools, kCaption, 33268, 7, 0));
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0], (Received{33268, 7, 0, false}));

    EXPECT_TRUE(TheSuiteBus().postMessage(kTools, kCaption, 33368, 1, 2));
    EXPECT_EQ(received_.size(), 1u); // not yet: it waits for the event loop
    QTimer::singleShot(10000, &loop_, &QEventLoop::quit);
    loop_.exec();
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[1], (Received{33368, 1, 2, true}));

    EXPECT_TRUE(TheSuiteBus().restoreWindow(kTools, kCaption));
    EXPECT_EQ(restores_, 1);
}

TEST_F(SuiteBusTest, MissingWindowGetsNothing) {
    EXPECT_FALSE(TheSuiteBus().sendMessage(kTools, kCaption, 33268, 1, 0));
    EXPECT_FALSE(TheSuiteBus().postMessage(kTools, kCaption, 33268, 1, 0));
    EXPECT_FALSE(TheSuiteBus().restoreWindow(kTools, kCaption));
}

TEST_F(SuiteBusTest, OtherProgramReceivesSentPostedAndRestore) {
    test::FakeSuiteWindow fake({kTools, kCaption, log(), {}});
    ASSERT_TRUE(fake.start());
    EXPECT_TRUE(TheSuiteBus().windowExists(kTools, kCaption));

    EXPECT_TRUE(TheSuiteBus().sendMessage(kTools, kCaption, 33270, -1, 0));
    // Sent means handled before the call returns.
    EXPECT_EQ(fake.lines(), QStringList{QStringLiteral("33270 -1 0 sent")});

    EXPECT_TRUE(TheSuiteBus().postMessage(kTools, kCaption, 33368, 0, 0));
    EXPECT_TRUE(TheSuiteBus().restoreWindow(kTools, kCaption));
    EXPECT_EQ(fake.lines(),
              (QStringList{QStringLiteral("33270 -1 0 sent"), QStringLiteral("33368 0 0 posted"),
                           QStringLiteral("restore")}));
}

TEST_F(SuiteBusTest, CaptionMustMatchExactly) {
    test::FakeSuiteWindow fake({kTools, QStringLiteral("Zarvelo 2"), log(), {}});
    ASSERT_TRUE(fake.start());
    EXPECT_FALSE(TheSuiteBus().windowExists(kTools, kCaption));
    EXPECT_FALSE(TheSuiteBus().sendMessage(kTools, kCaption, 33268, 1, 0));
    EXPECT_TRUE(TheSuiteBus().sendMessage(kTools, QStringLiteral("Zarvelo 2"), 33268, 2, 0));
    EXPECT_EQ(fake.lines(), QStringList{QStringLiteral("33268 2 0 sent")});
}

TEST_F(SuiteBusTest, HungReceiverDoesNotHoldTheSenderForever) {
    test::FakeSuiteWindow fake({kTools, kCaption, log(), {}});
    ASSERT_TRUE(fake.start());
    SuiteBus& bus = TheSuiteBus();
    EXPECT_EQ(bus.sendTimeout(), 60000ms);
    bus.setSendTimeout(300ms);
    ::kill(pid_t(fake.pid()), SIGSTOP);
    const bool sent = bus.sendMessage(kTools, kCaption, 33268, 1, 0);
    ::kill(pid_t(fake.pid()), SIGCONT);
    bus.setSendTimeout(60000ms);
    EXPECT_FALSE(sent);
}

TEST_F(SuiteBusTest, FakeEndsOnlyOnTheCloseGuardPair) {
    test::FakeSuiteWindow fake({kTools, kCaption, log(), {}});
    ASSERT_TRUE(fake.start());
    const auto close = [&](qint64 w, qint64 l) {
        return TheSuiteBus().postMessage(kTools, kCaption, suite::MSG_CLOSE_APP, w, l);
    };
    EXPECT_TRUE(close(suite::CloseGuardW, suite::CloseGuardL + 1));
    // A sent message after the posted one is handled after it.
    EXPECT_TRUE(TheSuiteBus().sendMessage(kTools, kCaption, 33268, 0, 0));
    EXPECT_TRUE(fake.running());
    EXPECT_TRUE(close(suite::CloseGuardW, suite::CloseGuardL));
    EXPECT_TRUE(fake.waitForExit());
    EXPECT_TRUE(test::WaitForSuiteWindowGone(kTools));
}

} // namespace
} // namespace zarvelo::platform
