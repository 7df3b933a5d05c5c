/*
 * Runs the sequential placement of records into cells, asking the caller's outcome function about
 * each fetch. Unknown outcomes are treated as successes and collected in Needed. taken and done
 * start from cells already loaded and records already shown. The album pass and the main pass both
 * go through place, which shares these flags with the settled flag.
 */
#include "ui/listbox/cellplan.h"

#include "ui/listbox/pagelayout.h"

#include <algorithm>

namespace zarvelo {

TWPFileKind KindForCellWidth(int width) {
    // Only a width of exactly kSmallCellWidth maps to the 205 variant; every other width, larger
    // or smaller, gets 422.
    return width == kSmallCellWidth ? wfThumb205 : wfThumb422;
}

TCellPlan PlanCells(const std::vector<TPlanCell>& cells, const std::vector<TPlanRecord>& records,
                    bool albumPass, const TOutcomeOf& outcome) {
    TCellPlan plan;
    std::vector<bool> taken(cells.size());
    for (size_t c = 0; c < cells.size(); ++c) {
        taken[c] = cells[c].Loaded;
    }
    std::vector<bool> done(records.size());
    for (size_t r = 0; r < records.size(); ++r) {
        done[r] = records[r].Shown;
    }
    bool settled = true;

    // Places record r into the first free cell accepted by `fits` whose
    // picture can (or may) be obtained; false when there is none.
    const auto place = [&](size_t r, auto fits) {
        for (size_t c = 0; c < cells.size(); ++c) {
            if (taken[c] || !fits(cells[c])) {
                continue;
            }
            const TFetchKey key{records[r].Index, KindForCellWidth(cells[c].Width)};
            const TFetchOutcome o = outcome(key);
            // A failed fetch rules out only this cell. A cell of another width asks for the other
            // variant and may still take the record.
            if (o == TFetchOutcome::Failed) {
                continue;
            }
            if (o == TFetchOutcome::Unknown) {
                // Each key is listed once, even when several cells or passes rely on it.
                if (std::find(plan.Needed.begin(), plan.Needed.end(), key) == plan.Needed.end()) {
                    plan.Needed.push_back(key);
                }
                settled = false;
            }
            taken[c] = true;
            done[r] = true;
            plan.Assignments.push_back({static_cast<int>(c), key.Record, key.Kind});
            // settled turns false at the first unknown outcome and never back. Outcomes Ok,
            // Unknown, Ok give three assignments with SettledCount 1.
            if (settled) {
                plan.SettledCount = plan.Assignments.size();
            }
            return true;
        }
        return false;
    };

    if (albumPass) {
        for (size_t r = 0; r < records.size(); ++r) {
            if (records[r].Present && records[r].Album && !done[r]) {
                // An album record that finds no wide cell stays not done, so the main pass below
                // tries it in any cell.
                place(r, [](const TPlanCell& cell) { return cell.Width != kSmallCellWidth; });
            }
        }
    }
    for (size_t r = 0; r < records.size(); ++r) {
        if (done[r]) {
            continue;
        }
        if (!records[r].Present) {
            // The run stops at the first missing record, so records after it are not placed even
            // when present.
            plan.StoppedAtMissingRecord = true;
            break;
        }
        place(r, [](const TPlanCell&) { return true; });
    }
    return plan;
}

} // namespace zarvelo
