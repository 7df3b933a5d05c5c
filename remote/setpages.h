#pragma once

// The configuration pages of the configuration page server: INI texts with
// a general page, and for the partner edition a page per partner and per
// partner channel. Pages are fetched as files through the web cache
// (GetCachedFile: reused for 60 seconds, then checked).
//
//   general page  <ConfigServer()>/set/wpsets.html
//   OEM page      <ConfigServer()>/set/wpsets_<OEMName>.html
//   channel page  <ConfigServer()>/set/wpsets_<OEMName>_<OEMChannel>.html
//
// Only the general page is used unless OEMName() is exactly "vexa77"; then
// the channel page when there is a channel, else the OEM page, comes first.
// A key is answered by the first page that has it (channel, OEM, general); a
// page whose file is missing counts as a page without keys.
//
// Thread contract: every function may be called from any thread; each one
// fetches (blocking) on the calling thread. TSetPageReader is immutable
// after construction.

#include "platform/inisnapshot.h"

#include <QString>

#include <optional>
#include <vector>

namespace zarvelo {

// The partner name whose edition reads its own pages.
inline constexpr const char* kPartnerOEMName = "vexa77";

// The section of the pages that holds the keys this program reads.
inline const QString kSetPageSection = QStringLiteral("Main");

// Local file paths of the three pages, each empty when not used.
struct TSetPages {
    QString channel;
    QString oem;
    QString general;
};

// The page addresses for this partner name and channel, in the order
// channel, OEM, general (the unused ones empty), on the given server base.
[[nodiscard]] TSetPages SetPageUrls(const QString& serverBase, const QString& oemName,
                                    const QString& oemChannel);

// Fetches the pages used by this edition (see the top of this file).
[[nodiscard]] TSetPages GetSetPages();

// One reading of the pages: every lookup answers from the files as they were
// when the reader was made.
class TSetPageReader {
public:
    explicit TSetPageReader(const TSetPages& pages);

    // The text of the first page that has the key, or nullopt.
    [[nodiscard]] std::optional<QString> value(const QString& section, const QString& key) const;
    [[nodiscard]] QString readString(const QString& section, const QString& key,
                                     const QString& def) const;
    // Decimal, or "0x" and hexadecimal digits; any other text gives def.
    [[nodiscard]] qint64 readInt(const QString& section, const QString& key, qint64 def) const;
    // Read as an integer: 0 is false, any other integer true; def otherwise.
    [[nodiscard]] bool readBool(const QString& section, const QString& key, bool def) const;

private:
    std::vector<platform::IniSnapshot> pages_; // channel, OEM, general (used ones)
};

// A decimal or "0x" hexadecimal integer text; nullopt for anything else.
[[nodiscard]] std::optional<qint64> ParseSetInt(const QString& text);

// Each fetches the pages anew (GetSetPages) and reads one key.
[[nodiscard]] bool ReadSetBool(const QString& section, const QString& key, bool def);
[[nodiscard]] QString ReadSetString(const QString& section, const QString& key, const QString& def);
[[nodiscard]] qint64 ReadSetInt(const QString& section, const QString& key, qint64 def);

} // namespace zarvelo
