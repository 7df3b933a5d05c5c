// The catalogue server's responses under outside bytes: the category list,
// and the wallpaper list in its three shapes (catalogue list, OEM list,
// partner record). Nothing may crash or run away; every text handed on is
// well-formed; a record's links survive their trip through their stored
// text.
//
// Input: one byte of choices, then the body.

#include "catalogue/catalogueparse.h"
#include "catalogue/wpunit.h"
#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/textcheck.h"

namespace {

using namespace zarvelo;
using fuzz::WellFormed;

void CheckOptional(const std::optional<QString>& text) {
    FUZZ_CHECK(!text || WellFormed(*text));
}

void CheckElement(const WPElement& e) {
    CheckOptional(e.url);
    CheckOptional(e.tag);
    CheckOptional(e.rtag);
    CheckOptional(e.Img_205_115);
    CheckOptional(e.Img_422_242);
    TWP_Unit record;
    e.ApplyTo(record);
    if (e.rdata && !e.rdata->isEmpty()) {
        const QString stored = record.rdata2Str();
        FUZZ_CHECK(fuzz::Ascii(stored));
        FUZZ_CHECK(ParseLinks(stored) == *e.rdata);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    const QByteArray body = in.rest();

    FUZZ_CHECK(fuzz::ValidUtf8(DecodeBody(body)));

    if ((choices & 1) != 0) {
        QString problem;
        const auto categories = ParseCategoryResponse(body, &problem);
        FUZZ_CHECK(categories.has_value() || !problem.isEmpty());
        if (categories) {
            FUZZ_CHECK(WellFormed(categories->errmsg));
            for (const CategoryItem& item : categories->items) {
                FUZZ_CHECK(WellFormed(item.name));
                FUZZ_CHECK(WellFormed(item.tag));
            }
        }
        return 0;
    }
    const bool isOEM = (choices & 2) != 0;
    QString problem;
    const auto response = ParseWallpaperResponse(body, isOEM, &problem);
    if (!response) {
        FUZZ_CHECK(!problem.isEmpty());
        return 0;
    }
    CheckOptional(response->errmsg);
    switch (response->shape) {
    case WallpaperResponse::Shape::Error:
        FUZZ_CHECK(response->elements.empty());
        break;
    case WallpaperResponse::Shape::Partner:
        FUZZ_CHECK(WellFormed(response->source));
        FUZZ_CHECK(WellFormed(response->url));
        FUZZ_CHECK(WellFormed(response->resolutions));
        FUZZ_CHECK(WellFormed(response->tag));
        break;
    case WallpaperResponse::Shape::List:
        FUZZ_CHECK(response->listIsArray || response->elements.empty());
        for (const WPElement& e : response->elements) {
            CheckElement(e);
        }
        break;
    }
    return 0;
}
