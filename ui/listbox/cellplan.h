#pragma once

// Which record goes into which cell of a thumbnail page, decided from the
// fetch outcomes known so far.
//
// The order of the placement is sequential: first, for lists that are not
// local, the album records (those with an rtag) in record order, each into the
// first free cell that is not 205 pixels wide whose picture can be obtained;
// then every other record in order (a record shown already counts as placed),
// each into the first free cell whose picture can be obtained. The picture
// variant follows the cell's width: 205 wide asks for the 205 variant, any
// other width for the 422 one. A record whose picture cannot be obtained for
// any free cell is skipped; a cell no record takes stays empty.
//
// PlanCells runs that placement with the outcomes known so far and takes an
// unknown outcome as a success. Every fetch it took as a success without
// knowing is returned in Needed, so all of them can be started at once. The
// placements made before the first unknown outcome can no longer change:
// they are Settled. When Needed is empty the plan is final and equals the
// sequential placement of the real outcomes, however the fetches were
// ordered or interleaved.
//
// Thread contract: pure functions over values, any thread.

#include "wallpaper/wpfile.h"

#include <functional>
#include <vector>

namespace zarvelo {

struct TPlanCell {
    int Width = 0;
    bool Loaded = false; // shows a record already
};

struct TPlanRecord {
    int Index = 0;        // position in the list
    bool Present = false; // the list holds a record there
    bool Album = false;   // the record has an rtag
    bool Shown = false;   // a loaded cell of the page shows it already
};

enum class TFetchOutcome { Unknown, Ok, Failed };

struct TFetchKey {
    int Record = 0; // position in the list
    TWPFileKind Kind = wfThumb205;
    friend bool operator==(const TFetchKey&, const TFetchKey&) = default;
};

struct TCellAssignment {
    int Cell = 0;   // index in the page
    int Record = 0; // position in the list
    TWPFileKind Kind = wfThumb205;
    friend bool operator==(const TCellAssignment&, const TCellAssignment&) = default;
};

struct TCellPlan {
    // Placements in the order of the sequential run; the first SettledCount
    // of them are final.
    std::vector<TCellAssignment> Assignments;
    size_t SettledCount = 0;
    // Fetches whose outcome is unknown and that the plan relies on.
    std::vector<TFetchKey> Needed;
    // The run stopped at a record the list does not hold.
    bool StoppedAtMissingRecord = false;

    [[nodiscard]] bool Final() const { return Needed.empty(); }
};

using TOutcomeOf = std::function<TFetchOutcome(const TFetchKey&)>;

// The variant a cell of that width shows.
[[nodiscard]] TWPFileKind KindForCellWidth(int width);

// albumPass: the list is not local (album records prefer big cells).
[[nodiscard]] TCellPlan PlanCells(const std::vector<TPlanCell>& cells,
                                  const std::vector<TPlanRecord>& records, bool albumPass,
                                  const TOutcomeOf& outcome);

} // namespace zarvelo
