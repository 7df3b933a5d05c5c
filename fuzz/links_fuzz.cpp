// Related links under outside text: reading never crashes, and links survive
// their trip through their stored text (pure ASCII) unchanged, whether they
// came from a parsed text or from arbitrary strings.
//
// Input: one byte of choices; then either the JSON text, or titles, addresses
// and types separated by 0x01.

#include "catalogue/catalogueparse.h"
#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/textcheck.h"

namespace {

using namespace zarvelo;

void CheckRoundTrip(const QList<TWP_Link>& links) {
    const QString text = LinksToJsonText(links);
    FUZZ_CHECK(fuzz::Ascii(text));
    if (links.isEmpty()) {
        FUZZ_CHECK(text.isEmpty());
        return;
    }
    QString problem;
    const auto back = ParseLinks(text, &problem);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == links);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    if ((choices & 1) == 0) {
        const QString text =
            (choices & 2) != 0 ? fuzz::Utf16Of(in.rest()) : QString::fromUtf8(in.rest());
        QString problem;
        const auto links = ParseLinks(text, &problem);
        FUZZ_CHECK(links.has_value() || !problem.isEmpty());
        if (links) {
            for (const TWP_Link& l : *links) {
                FUZZ_CHECK(fuzz::WellFormed(l.title) && fuzz::WellFormed(l.url) &&
                           fuzz::WellFormed(l.ltype));
            }
            CheckRoundTrip(*links);
        }
        return 0;
    }
    QList<TWP_Link> links;
    while (!in.empty() && links.size() < 64) {
        TWP_Link link;
        link.title = QString::fromUtf8(in.piece());
        link.url = QString::fromUtf8(in.piece());
        link.ltype = QString::fromUtf8(in.piece());
        links.append(link);
    }
    CheckRoundTrip(links);
    return 0;
}
