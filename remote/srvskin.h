#pragma once

// The server skin: the skin description (an INI text at the Url_Srv_Skin
// address) lists one skin file per section: "skin_url" the file's address
// (a section without it is skipped), "cid" or else "filename" its local base
// name. The file is kept as <skin folder><name>.pg.
//
// One pass (DlSrvSkinPass) fetches the description through the web cache
// and brings each file up to date: a file that exists is downloaded again
// only when the server's document time (HEAD) is later than the file's
// last-write time. The first download that fails at the transport level
// stops the downloads of the pass and deletes the description file, so the
// next pass fetches it anew. Names are single file names: a name with '/',
// '\', "..", or a control character, or an empty one, is skipped and
// logged. A pass looks at no more than kMaxSkinSections sections (the rest
// are logged and left); each file is bounded by the picture cap of the HTTP
// layer.
//
// The folder is held to a budget (platform::kServerSkinBudget): the listed
// files are kept in description order while they fit in it (the rest are
// neither fetched nor kept), and a pass that ran to its end removes every
// file the description no longer lists. A pass cut short by a failure
// removes nothing it does not have to, but the folder is still trimmed to the
// budget, least recently used files first (the files this pass kept count as
// used now).
//
// Thread contract: any thread; blocking.

#include "platform/cachefolders.h"

#include <QString>

#include <vector>

namespace zarvelo {

inline constexpr int kMaxSkinSections = 512;

// One skin file the description lists: its address and local base name.
struct TSkinFile {
    QString url;
    QString name;
};

struct TSkinList {
    std::vector<TSkinFile> files; // in description order, names checked
    int skipped = 0;              // sections left out for a bad name or the cap
};

struct TSkinPass {
    bool description = false; // the description was there to be read
    int downloaded = 0;       // files fetched (a 2xx answer wrote the file)
    int skipped = 0;          // sections left out for a bad name or the cap
    bool failed = false;      // a transport failure stopped the downloads
    int removed = 0;          // files no longer listed, or past the budget, removed
};

// Whether name may become a file name in the skin folder.
[[nodiscard]] bool IsSkinFileName(const QString& name);

// The skin files a description file lists (a missing file lists none):
// sections with a skin_url, at most kMaxSkinSections of them, each with a
// name that IsSkinFileName accepts. Skipped sections are logged.
[[nodiscard]] TSkinList ReadSkinDescription(const QString& descriptionFile);

// One pass for this description address into this folder (ends in '/').
TSkinPass DlSrvSkinPass(const QString& descriptionUrl, const QString& skinDir,
                        qint64 budget = platform::kServerSkinBudget);

} // namespace zarvelo
