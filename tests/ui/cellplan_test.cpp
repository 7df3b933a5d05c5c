// Cell placement of a thumbnail page: the plan made from fetches finishing in
// any order must equal the sequential placement (each record tries the free
// cells in order, one fetch at a time) for every set of failing fetches.
#include "ui/listbox/cellplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zarvelo {
namespace {

using Fails = std::set<std::pair<int, TWPFileKind>>; // (record, kind) that fail

// The sequential placement, written as the page load describes it: an album
// pass over the big cells, then every record over the free cells in order,
// one fetch at a time.
std::vector<TCellAssignment> Sequential(const std::vector<TPlanCell>& cells,
                                        const std::vector<TPlanRecord>& records, bool albumPass,
                                        const Fails& fails) {
    // Entries are appended in placement order. Each one holds the cell index, the record index and
    // the kind that KindForCellWidth gives for the cell's width, which is the same form PlanCells
    // returns, so the two can be compared with ==.
    std::vector<TCellAssignment> out;
    // Starts as a copy of each cell's Loaded flag, so a cell that already shows a picture is never
    // given again. Both passes set a cell's flag when they fill it.
    std::vector<bool> loaded;
    for (const TPlanCell& c : cells) {
        loaded.push_back(c.Loaded);
    }
    // Records shown before the load begins count as placed from the start, so neither pass touches
    // them.
    std::set<int> done;
    for (const TPlanRecord& r : records) {
        if (r.Shown) {
            done.insert(r.Index);
        }
    }
    // Reports whether a record's picture for a cell width arrives. A 205 cell asks for the 205
    // kind and any other width asks for the 422 kind. For example, record 3 tried on a 158 cell
    // succeeds unless (3, wfThumb422) is in fails.
    const auto fetch = [&](int record, int width) {
        const TWPFileKind kind = width == 205 ? wfThumb205 : wfThumb422;
        return fails.count({record, kind}) == 0;
    };
    // Album pass: each present album record that is not yet placed takes the first free cell that
    // is not 205 wide and whose fetch succeeds. If every such fetch fails, the record is left for
    // the second pass.
    if (albumPass) {
        for (const TPlanRecord& r : records) {
            if (!r.Present || !r.Album || done.count(r.Index) != 0) {
                continue;
            }
            for (size_t c = 0; c < cells.size(); ++c) {
                // Only 205 cells are skipped, so on a page of 205 cells this pass places nothing,
                // while on 158 cells an album may take any free cell.
                if (loaded[c] || cells[c].Width == 205) {
                    continue;
                }
                if (fetch(r.Index, cells[c].Width)) {
                    loaded[c] = true;
                    done.insert(r.Index);
                    out.push_back({int(c), r.Index, KindForCellWidth(cells[c].Width)});
                    break;
                }
            }
        }
    }
    // Second pass: records in page order, each tried on the free cells from the first one on.
    for (const TPlanRecord& r : records) {
        if (done.count(r.Index) != 0) {
            continue;
        }
        // A record that is not present ends the whole pass, so later records stay unplaced even if
        // present. In the "missing record" shape, records 0 and 1 are placed and record 3 never
        // is.
        if (!r.Present) {
            break;
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            if (loaded[c]) {
                continue;
            }
            // A failed fetch leaves the cell free for the next record. A record whose every fetch
            // fails gets no cell at all.
            if (fetch(r.Index, cells[c].Width)) {
                loaded[c] = true;
                out.push_back({int(c), r.Index, KindForCellWidth(cells[c].Width)});
                break;
            }
        }
    }
    return out;
}

// How the plan's needed fetches are reordered before the first one is taken as finished.
enum class Order { AsPlanned, Reversed, Shuffled };

// Runs the plan as the page does: all needed fetches start, they finish in
// the given order, the plan is made again after each. Checks on the way that
// a settled placement never changes.
std::vector<TCellAssignment> Parallel(const std::vector<TPlanCell>& cells,
                                      const std::vector<TPlanRecord>& records, bool albumPass,
                                      const Fails& fails, Order order, std::mt19937& rng,
                                      int* rounds) {
    // Outcomes learned so far, per (record, kind). A key that is absent reads as Unknown to the
    // planner.
    std::map<std::pair<int, TWPFileKind>, TFetchOutcome> known;
    const TOutcomeOf outcome = [&known](const TFetchKey& k) {
        const auto it = known.find({k.Record, k.Kind});
        return it == known.end() ? TFetchOutcome::Unknown : it->second;
    };
    std::vector<TCellAssignment> settled;
    *rounds = 0;
    for (;;) {
        // The plan is rebuilt from scratch each round from every outcome known so far.
        const TCellPlan plan = PlanCells(cells, records, albumPass, outcome);
        // The first SettledCount entries of the previous plan must come back unchanged and at the
        // same positions.
        for (size_t i = 0; i < settled.size(); ++i) {
            EXPECT_EQ(plan.Assignments.at(i), settled[i]) << "a settled placement moved";
        }
        // Only the settled prefix is kept for the next round's check.
        settled.assign(plan.Assignments.begin(),
                       plan.Assignments.begin() + std::ptrdiff_t(plan.SettledCount));
        // A final plan must have settled every assignment it returns.
        if (plan.Final()) {
            EXPECT_EQ(plan.SettledCount, plan.Assignments.size());
            return plan.Assignments;
        }
        ++*rounds;
        // When the plan is not final, it must name at least one needed fetch, because front() is
        // read below.
        std::vector<TFetchKey> batch = plan.Needed;
        if (order == Order::Reversed) {
            std::reverse(batch.begin(), batch.end());
        } else if (order == Order::Shuffled) {
            std::shuffle(batch.begin(), batch.end(), rng);
        }
        // Only the first to finish is known before the next plan.
        const TFetchKey& k = batch.front();
        // The outcome is Failed if the key is in the failing set and Ok otherwise. Exactly one
        // outcome becomes known per round.
        known[{k.Record, k.Kind}] =
            fails.count({k.Record, k.Kind}) ? TFetchOutcome::Failed : TFetchOutcome::Ok;
    }
}

// One page layout: its cells, the records offered to them, and whether the album pass runs.
struct PageShape {
    std::string Name;
    std::vector<TPlanCell> Cells;
    std::vector<TPlanRecord> Records;
    bool AlbumPass = true;
};

// Makes cells of the given widths, none of them loaded.
std::vector<TPlanCell> Widths(std::initializer_list<int> widths) {
    std::vector<TPlanCell> cells;
    for (const int w : widths) {
        cells.push_back({w, false});
    }
    return cells;
}

// Makes count records with consecutive indices from first, all present, none shown. A record is an
// album when its index is in albums.
std::vector<TPlanRecord> Records(int first, int count, std::set<int> albums = {}) {
    std::vector<TPlanRecord> out;
    for (int i = first; i < first + count; ++i) {
        out.push_back({i, true, albums.count(i) != 0, false});
    }
    return out;
}

// Page shapes shared by every failure set below.
std::vector<PageShape> Shapes() {
    std::vector<PageShape> shapes;
    // Mosaic rows A then B: big cells at 0 and 7.
    shapes.push_back({"mosaic A/B, albums 0 and 4",
                      Widths({422, 205, 205, 205, 205, 205, 205, 422, 205, 205}),
                      Records(10, 10, {10, 14}), true});
    // Mosaic rows B then A, with big cells at 2 and 5.
    shapes.push_back({"mosaic B/A, three albums",
                      Widths({205, 205, 422, 205, 205, 422, 205, 205, 205, 205}),
                      Records(0, 10, {1, 5, 8}), true});
    // Only 205 cells here, so the album pass finds no cell and record 3 is placed by the second
    // pass.
    shapes.push_back({"grid of 7 with an album", Widths({205, 205, 205, 205, 205, 205, 205}),
                      Records(0, 7, {3}), true});
    // AlbumPass is false, so the album flags on records 0 and 2 have no effect.
    shapes.push_back({"local grid, album tags ignored", Widths({205, 205, 205, 205, 205, 205}),
                      Records(0, 6, {0, 2}), false});
    // 158-wide cells are not 205, so the album pass may use any of them, and every fetch asks for
    // the 422 kind.
    PageShape avatars{"avatar cells", Widths({158, 158, 158, 158, 158}), Records(0, 5, {2}), true};
    shapes.push_back(avatars);
    PageShape resumed{"resumed load: cells 1 and 2 shown",
                      Widths({422, 205, 205, 205, 205, 205, 205, 422, 205, 205}),
                      Records(0, 10, {0}), true};
    // Cells 1 and 2 already hold pictures, and records 1 and 2 already show.
    resumed.Cells[1].Loaded = resumed.Cells[2].Loaded = true;
    resumed.Records[1].Shown = resumed.Records[2].Shown = true;
    shapes.push_back(resumed);
    // Four records for ten cells: at least six cells stay empty.
    PageShape fewer{"fewer records than cells",
                    Widths({422, 205, 205, 205, 205, 205, 205, 422, 205, 205}), Records(0, 4),
                    true};
    shapes.push_back(fewer);
    PageShape missing{"a missing record stops the run", Widths({205, 205, 205, 205}), Records(0, 4),
                      true};
    // Record 2 is not present, so the run stops there.
    missing.Records[2].Present = false;
    shapes.push_back(missing);
    return shapes;
}

// A named rule that builds the failing set for a given page shape.
struct FailCase {
    std::string Name;
    std::function<Fails(const PageShape&)> Make;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.Name;
}

// Fails one kind of picture for every record of the shape.
Fails AllOfKind(const PageShape& s, TWPFileKind kind) {
    Fails f;
    for (const TPlanRecord& r : s.Records) {
        f.insert({r.Index, kind});
    }
    return f;
}

class FailureSets : public ::testing::TestWithParam<FailCase> {};

// A fixed seed makes the shuffled orders repeat from run to run.
TEST_P(FailureSets, ParallelPlanEqualsTheSequentialPlacement) {
    std::mt19937 rng(1234);
    for (const PageShape& shape : Shapes()) {
        // The failing set is rebuilt per shape because it refers to that shape's record indices.
        const Fails fails = GetParam().Make(shape);
        const auto expected = Sequential(shape.Cells, shape.Records, shape.AlbumPass, fails);
        for (const Order order : {Order::AsPlanned, Order::Reversed, Order::Shuffled}) {
            int rounds = 0;
            // The same expected placement must come out for each of the three finishing orders.
            const auto got =
                Parallel(shape.Cells, shape.Records, shape.AlbumPass, fails, order, rng, &rounds);
            EXPECT_EQ(got, expected) << shape.Name << ", order " << int(order);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailureSets,
    ::testing::Values(FailCase{"nothing fails", [](const PageShape&) { return Fails{}; }},
                      FailCase{"every fetch fails",
                               [](const PageShape& s) {
                                   // Both kinds fail for every record, so no placement happens and
                                   // the expected list is empty.
                                   Fails f = AllOfKind(s, wfThumb205);
                                   for (const auto& k : AllOfKind(s, wfThumb422)) {
                                       f.insert(k);
                                   }
                                   return f;
                               }},
                      FailCase{"every small picture fails",
                               [](const PageShape& s) { return AllOfKind(s, wfThumb205); }},
                      FailCase{"every big picture fails",
                               [](const PageShape& s) { return AllOfKind(s, wfThumb422); }},
                      FailCase{"the first record fails both ways",
                               [](const PageShape& s) {
                                   // The first record gets no cell, so the next records move up
                                   // one cell.
                                   const int r = s.Records.front().Index;
                                   return Fails{{r, wfThumb205}, {r, wfThumb422}};
                               }},
                      FailCase{"the albums' big pictures fail",
                               [](const PageShape& s) {
                                   // Albums lose their 422 pictures, so they can fall back to
                                   // small cells only in the second pass.
                                   Fails f;
                                   for (const TPlanRecord& r : s.Records) {
                                       if (r.Album) {
                                           f.insert({r.Index, wfThumb422});
                                       }
                                   }
                                   return f;
                               }},
                      FailCase{"the last record fails", [](const PageShape& s) {
                                   // Both kinds fail for the last record, so the last free cells
                                   // stay empty.
                                   const int r = s.Records.back().Index;
                                   return Fails{{r, wfThumb205}, {r, wfThumb422}};
                               }}));

// Every set of one or two failing fetches, and a few hundred random sets, on
// every page shape.
TEST(FailureSetsExhaustive, SingleDoubleAndRandomFailures) {
    // A separate seed drives both the random sets and the shuffled orders.
    std::mt19937 rng(99);
    for (const PageShape& shape : Shapes()) {
        // Two fetch keys per record: one for each picture kind.
        std::vector<std::pair<int, TWPFileKind>> keys;
        for (const TPlanRecord& r : shape.Records) {
            keys.push_back({r.Index, wfThumb205});
            keys.push_back({r.Index, wfThumb422});
        }
        // Starts with the empty set, then adds each single key and each pair with i < j. With 10
        // records there are 20 keys, giving 1 + 20 + 190 = 211 sets before the random ones.
        std::vector<Fails> sets{{}};
        for (size_t i = 0; i < keys.size(); ++i) {
            sets.push_back({keys[i]});
            for (size_t j = i + 1; j < keys.size(); ++j) {
                sets.push_back({keys[i], keys[j]});
            }
        }
        // Each key fails with probability 0.3 in each of the 300 random sets.
        std::bernoulli_distribution coin(0.3);
        for (int n = 0; n < 300; ++n) {
            Fails f;
            for (const auto& k : keys) {
                if (coin(rng)) {
                    f.insert(k);
                }
            }
            sets.push_back(f);
        }
        for (const Fails& fails : sets) {
            const auto expected = Sequential(shape.Cells, shape.Records, shape.AlbumPass, fails);
            int rounds = 0;
            // ASSERT stops at the first mismatch, so one broken shape does not flood the output.
            ASSERT_EQ(Parallel(shape.Cells, shape.Records, shape.AlbumPass, fails, Order::Shuffled,
                               rng, &rounds),
                      expected)
                << shape.Name << " with " << fails.size() << " failures";
        }
    }
}

// With every outcome Unknown, nothing is settled and every cell's fetch is asked for in the first
// round.
TEST(CellPlan, WithoutFailuresEveryFetchStartsAtOnce) {
    const auto cells = Widths({422, 205, 205, 205, 205, 205, 205, 422, 205, 205});
    const TCellPlan plan = PlanCells(cells, Records(0, 10, {3}), true,
                                     [](const TFetchKey&) { return TFetchOutcome::Unknown; });
    // One needed fetch for each of the ten cells.
    ASSERT_EQ(plan.Needed.size(), 10U);
    EXPECT_EQ(plan.SettledCount, 0U);
    // The album record takes the first big cell with its big picture.
    EXPECT_EQ(plan.Assignments.front(), (TCellAssignment{0, 3, wfThumb422}));
    // Traced: record 3 takes cell 0 in the album pass, then records 0, 1, 2, 4, 5, 6, 7, 8, 9 fill
    // cells 1 to 9 in order. That gives record 0 cell 1, record 7 big cell 7 and record 9 cell 9.
    EXPECT_EQ(plan.Assignments[1], (TCellAssignment{1, 0, wfThumb205}));
    EXPECT_EQ(plan.Assignments.back(), (TCellAssignment{9, 9, wfThumb205}));
    EXPECT_EQ(plan.Assignments[7], (TCellAssignment{7, 7, wfThumb422}));
}

} // namespace
} // namespace zarvelo
