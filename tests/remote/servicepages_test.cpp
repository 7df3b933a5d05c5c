// Asking the background service for its pages, with the fake service on the
// session bus: posted at once to a running service, after the start of a
// stopped one, and given up when no window appears in time.

#include "remote/servicepages.h"
#include "suite/suiteprotocol.h"
#include "tests/support/fakesuitewindow.h"
#include "tests/support/testenv.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace zarvelo {
namespace {

using namespace std::chrono_literals;

class ServicePagesTest : public test::TempHomeTest {
protected:
    void TearDown() override { test::EndSuiteWindowOwner(QStringLiteral("TFrm_ZIR_Srv")); }

    // Runs the request and waits for its outcome without blocking the loop.
    std::optional<TServicePageOutcome> run(bool feedback, TServicePageOptions options) {
        std::optional<TServicePageOutcome> outcome;
        auto done = [&outcome](TServicePageOutcome o) { outcome = o; };
        if (feedback) {
            SendOpenFeedback(std::move(options), done);
        } else {
            SendOpenSet({}, std::move(options), done);
        }
        (void)QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 20000);
        return outcome;
    }

    QString log_ = home_.root() + QStringLiteral("service.log");
};

TEST_F(ServicePagesTest, PostedToTheRunningService) {
    test::FakeSuiteWindow::Options options;
    options.logFile = log_;
    test::FakeSuiteWindow service(options);
    ASSERT_TRUE(service.start());
    EXPECT_EQ(run(false, {}), TServicePageOutcome::Posted);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.lines().isEmpty(); }, 20000));
    EXPECT_EQ(service.lines(), QStringList{QStringLiteral("33368 0 0 posted")});
}

TEST_F(ServicePagesTest, StartsAMissingServiceAndPostsWhenItsWindowAppears) {
    const QString folder = home_.root() + QStringLiteral("app/");
    ASSERT_TRUE(test::InstallFakeService(folder));
    qputenv("ZV_FAKE_SUITE_LOG", log_.toLocal8Bit());
    TServicePageOptions options;
    options.program = folder + QStringLiteral("kvex_srv");
    options.bound = 20s; // a slow machine under a sanitizer
    EXPECT_EQ(run(true, options), TServicePageOutcome::Posted);
    qunsetenv("ZV_FAKE_SUITE_LOG");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::ReadLogLines(log_).isEmpty(); }, 20000));
    EXPECT_EQ(test::ReadLogLines(log_), QStringList{QStringLiteral("33369 0 0 posted")});
}

TEST_F(ServicePagesTest, GivesUpWhenNoWindowAppears) {
    TServicePageOptions options;
    options.program = QStringLiteral("/bin/true");
    options.bound = 300ms;
    EXPECT_EQ(run(false, options), TServicePageOutcome::GaveUp);

    options.program = home_.root() + QStringLiteral("no-such-program");
    EXPECT_EQ(run(false, options), TServicePageOutcome::NotStarted);
}

} // namespace
} // namespace zarvelo
