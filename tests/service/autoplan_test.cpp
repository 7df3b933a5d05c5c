// The plan of the automatic change as a table, and its file round trip.

#include "service/autoplan.h"
#include "service/autostate.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarvelo {
namespace {

// A fixed "now" in milliseconds since the epoch; kMin is one minute in the same unit.
constexpr qint64 kNow = 1'800'000'000'000;
constexpr qint64 kMin = 60'000;

// Same list id, different tags: the tag alone makes these two lists different.
const TAutoList kSea{7, QStringLiteral("sea")};
const TAutoList kCity{7, QStringLiteral("city")};

// A state that holds a list: the list, the position of the next record, the interval in minutes
// and the due time in ms, where 0 means nothing is planned.
TAutoState Kept(TAutoList list, qint64 position, int interval, qint64 next) {
    return {true, std::move(list), position, interval, next};
}

struct ReplanCase {
    const char* name;
    TAutoState kept;
    TAutoConfig config;
    TAutoState expected;
};

void PrintTo(const ReplanCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplanTest : public ::testing::TestWithParam<ReplanCase> {};

TEST_P(ReplanTest, PlansAsTheSettingsAsk) {
    EXPECT_EQ(Replan(GetParam().kept, GetParam().config, kNow), GetParam().expected);
}

// Off keeps the list and position but clears the due time. A new list or tag restarts at position
// 0, due now. Switching on from 0 makes it due now. Same settings keep the due time even when
// past, so the missed change runs once. A new interval counts from now: 10 to 60 gives now + 60
// min. A due time more than one interval ahead, 900 min with 10, is pulled back to now + 10 min.
INSTANTIATE_TEST_SUITE_P(Cases, ReplanTest,
                         ::testing::Values(ReplanCase{"off_keeps_list_and_position",
                                                      Kept(kSea, 4, 10, kNow + 5 * kMin),
                                                      {false, kSea, 10},
                                                      Kept(kSea, 4, 10, 0)},
                                           ReplanCase{"first_start_changes_at_once",
                                                      TAutoState{},
                                                      {true, kSea, 10},
                                                      Kept(kSea, 0, 10, kNow)},
                                           ReplanCase{"other_tag_starts_the_list_again_at_once",
                                                      Kept(kSea, 4, 10, kNow + 5 * kMin),
                                                      {true, kCity, 10},
                                                      Kept(kCity, 0, 10, kNow)},
                                           ReplanCase{"switched_on_changes_at_once",
                                                      Kept(kSea, 4, 10, 0),
                                                      {true, kSea, 10},
                                                      Kept(kSea, 4, 10, kNow)},
                                           ReplanCase{"same_settings_keep_the_due_time",
                                                      Kept(kSea, 4, 10, kNow + 5 * kMin),
                                                      {true, kSea, 10},
                                                      Kept(kSea, 4, 10, kNow + 5 * kMin)},
                                           ReplanCase{"due_time_in_the_past_stays",
                                                      Kept(kSea, 4, 10, kNow - 600 * kMin),
                                                      {true, kSea, 10},
                                                      Kept(kSea, 4, 10, kNow - 600 * kMin)},
                                           ReplanCase{"other_interval_from_now",
                                                      Kept(kSea, 4, 10, kNow + 5 * kMin),
                                                      {true, kSea, 60},
                                                      Kept(kSea, 4, 60, kNow + 60 * kMin)},
                                           ReplanCase{"clock_set_back_caps_the_wait",
                                                      Kept(kSea, 4, 10, kNow + 900 * kMin),
                                                      {true, kSea, 10},
                                                      Kept(kSea, 4, 10, kNow + 10 * kMin)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoPlan, AfterChangeMovesOnOnlyInTheListItDrewFrom) {
    const TAutoState running = Kept(kSea, 4, 10, kNow - kMin);
    // The drawn list is still the kept one, so the position moves to the given 5 and the next
    // change comes one interval, 10 min, from now.
    EXPECT_EQ(AfterChange(running, kSea, 5, kNow), Kept(kSea, 5, 10, kNow + 10 * kMin));
    // The list was switched while the change ran: the new list's plan stands.
    const TAutoState switched = Kept(kCity, 0, 10, kNow);
    // Returned unchanged: a finished change of the old list moves neither the new list's position
    // nor its due time.
    EXPECT_EQ(AfterChange(switched, kSea, 5, kNow + kMin), switched);
    // Switched off meanwhile: nothing planned.
    EXPECT_EQ(AfterChange(Kept(kSea, 4, 10, 0), kSea, 5, kNow), Kept(kSea, 5, 10, 0));
}

TEST(AutoPlan, IntervalIsClampedToTheMenusRange) {
    // Clamped to 3 through 1440 minutes; the int extremes show no overflow in either direction.
    const std::pair<int, int> cases[] = {{0, 3},
                                         {-5, 3},
                                         {3, 3},
                                         {7, 7},
                                         {1440, 1440},
                                         {1441, 1440},
                                         {std::numeric_limits<int>::max(), 1440},
                                         {std::numeric_limits<int>::min(), 3}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(ClampAutoInterval(in), out) << in;
    }
}

class AutoStateTest : public test::TempHomeTest {};

TEST_F(AutoStateTest, RoundTripAndGarbage) {
    const QString file = home_.root() + "kvex_srv.dat";
    // A missing file loads as no list, position 0, the lowest interval 3 and nothing due.
    EXPECT_EQ(LoadAutoState(file), (TAutoState{false, {}, 0, 3, 0}));
    // A negative list id and a tag with non-ASCII letters and a space must survive the file.
    const TAutoState state = Kept({-2, QStringLiteral("海 边")}, 17, 30, kNow);
    ASSERT_TRUE(SaveAutoState(file, state));
    EXPECT_EQ(LoadAutoState(file), state);

    // A non-numeric ListId drops the list, a negative position reads as 0, the interval is clamped
    // to 1440, and a negative due time reads as 0.
    ASSERT_TRUE(test::WriteFile(file, "[AutoChange]\nListId=x\nPosition=-4\nInterval=99999999\n"
                                      "NextChange=-1\n"));
    EXPECT_EQ(LoadAutoState(file), (TAutoState{false, {}, 0, 1440, 0}));
    // An id beyond the 32-bit range is not taken, so no list is loaded even with a valid position.
    ASSERT_TRUE(test::WriteFile(file, "[AutoChange]\nListId=99999999999\nPosition=5\n"));
    EXPECT_FALSE(LoadAutoState(file).hasList);
}

} // namespace
} // namespace zarvelo
