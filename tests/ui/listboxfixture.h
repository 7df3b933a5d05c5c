#pragma once

// A thumbnail list box against the reference catalogue server on loopback:
// the server serves a folder of small pictures whose sub-folders are
// categories of known sizes, the viewer's paths point into a private home.

#include "platform/paths.h"
#include "tests/support/testenv.h"
#include "tests/tools/servertestsupport.h"
#include "ui/listbox/wpprevlistbox.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zarvelo::test {

// Category ids of the picture folder (sub-folders in name order).
inline constexpr int kCat7 = 2;
inline constexpr int kCat10 = 3;
inline constexpr int kCat11 = 4;
inline constexpr int kCat250 = 5;

// Writes the picture folder once per process: categories of 7, 10, 11 and 250
// pictures.
QString PictureFolder();

class ListBoxFixture : public TempHomeTest {
protected:
    // Starts a server with these faults (and latency), points the viewer at
    // it and makes a box of 880 × 506 with one page per screen.
    void Start(std::vector<server::FaultRule> faults = {}, int latencyMs = 0,
               bool demoCatalogue = false, int slowMs = 3000);
    void TearDown() override;

    // InitList and wait for ListReady, then for the first page's load.
    void InitAndWait(qint32 cid, const QString& tags = QString());
    bool WaitIdle(int page);
    // The ids shown by a page's cells, -1 for an unloaded cell.
    std::vector<int> ShownIds(int page) const;
    [[nodiscard]] QPoint CellCentre(const TWPInfo* cell) const {
        return cell->ClientRect().center();
    }

    std::unique_ptr<server::CatalogueServer> server_;
    std::shared_ptr<TWP_List> list_;
    std::unique_ptr<TWP_PrevListBox> box_;
};

} // namespace zarvelo::test
