#include "wallpaper/wpfile.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wplist.h"
#include "net/http.h"
#include "net/urltext.h"
#include "net/webcache.h"
#include "platform/cachefolders.h"
#include "platform/cachetrim.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "suite/suitemessaging.h"
#include "wallpaper/resolutions.h"
#include "wallpaper/screen.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace zarvelo {

namespace {
constexpr int kMaxChecks = 20;

// '/', '\\' and control characters become '_'.
QString WithoutSeparators(QString text) {
    for (QChar& c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f) {
            c = QLatin1Char('_');
        }
    }
    return text;
}

// The extension, with its dot, of the file name of an address.
QString UrlExt(const QString& address) {
    const QString name = UrlFileName(address);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : WithoutSeparators(name.mid(dot));
}

QString ThumbName(const QString& folder, const TWP_Unit& r, const char* size, const QString& ext) {
    return ThumbDir() + SafeSegment(folder) + QLatin1Char('/') + QString::number(r.id) +
           QLatin1Char('_') + QLatin1String(size) + ext;
}

QString PictureUrl(QStringView tmpl, const TWP_Unit& r) {
    return CatalogueUrl(tmpl, {GetUrlTail(r)});
}

// Sends a notice on the GUI thread; a worker waits until it was sent.
void Notify(int kind, qint64 id) {
    NotifySuite(kind, id, 0);
}

// A picture just downloaded into its cache folder counts towards that
// folder's budget.
void NoteDownload(const QString& local) {
    const QFileInfo info(local);
    if (!info.exists()) {
        return;
    }
    platform::CacheBudget& cache =
        local.startsWith(ThumbDir()) ? platform::ThumbnailCache() : platform::PictureCache();
    cache.noteWrite(info.size());
}

bool IsAvatarList(const TWP_Unit& r) {
    const TWP_List* list = r.Parent();
    return list != nullptr && list->IsHead();
}

bool IsOemList(const TWP_Unit& r) {
    const TWP_List* list = r.Parent();
    return list != nullptr && list->IsOEM();
}

// The sizes offered for the wallpaper variant: the record's `resolutions`
// (filled from the picture's own size for a catalogue picture), or the
// standard sizes when the catalogue gave no size.
std::vector<QSize> WallpaperSizes(TWP_Unit& r) {
    if (IsPartnerRecord(r)) {
        return OfferedSizes(r.resolutions());
    }
    if (r.Width == 0 || r.Height == 0) {
        return OfferedSizes(QString::fromLatin1(kStdSizes));
    }
    FillResolutions(r);
    return OfferedSizes(r.resolutions());
}

// The wallpaper variant: the address of the best size for the screen that is
// cached or could be downloaded into localPath, trying the sizes in their
// order of choice. The download itself is the availability check (a HEAD
// first would cost one more round trip for every picture); a size that fails
// is cut out of `resolutions`. At most kMaxChecks downloads; empty when no
// size could be obtained.
QString ChooseAvailableWallpaper(TWP_Unit& r, QString& localPath) {
    localPath.clear();
    QSet<QString> checked;
    for (const QSize size : SizeChoiceOrder(ScreenSize(), WallpaperSizes(r))) {
        const QString address = GetSizedUrl(r, size.width(), size.height());
        localPath = PicCacheDir() + UrlToPath(address);
        if (QFileInfo::exists(localPath)) {
            return address;
        }
        if (checked.contains(address)) {
            continue;
        }
        if (checked.size() == kMaxChecks) {
            break;
        }
        checked.insert(address);
        if (DropFailedSize(r, address, localPath)) {
            return address;
        }
    }
    return QString();
}
} // namespace

QString SafeSegment(const QString& text) {
    QString out = WithoutSeparators(text);
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) {
        out.prepend(QLatin1Char('_'));
    }
    return out;
}

bool IsPartnerRecord(const TWP_Unit& record) {
    return record.source == PartnerVexa77;
}

QString WallpaperKey(const TWP_Unit& record) {
    return record.SectionName();
}

void FillResolutions(TWP_Unit& record) {
    if (record.resolutions().isEmpty()) {
        record.setResolutions(FillResolutions(QString(), record.Width, record.Height));
    }
}

QString SizeTokenOfUrl(const TWP_Unit& record, const QString& address) {
    if (IsPartnerRecord(record)) {
        const QStringList pieces = address.split(QLatin1Char('_'));
        return pieces.size() >= 2 ? pieces[pieces.size() - 2] + QLatin1Char('_') + pieces.back()
                                  : QString();
    }
    // .../wallpapers/<W>_<H>_85/<tail>, a part empty when left open; "__85"
    // is the picture's own size.
    const QString marker = QStringLiteral("/wallpapers/");
    const qsizetype at = address.indexOf(marker);
    if (at < 0) {
        return QString();
    }
    const QStringList code =
        address.mid(at + marker.size()).section(QLatin1Char('/'), 0, 0).split(QLatin1Char('_'));
    if (code.size() != 3) {
        return QString();
    }
    if (code[0].isEmpty() && code[1].isEmpty()) {
        return QStringLiteral("%1_%2").arg(record.Width).arg(record.Height);
    }
    return code[0] + QLatin1Char('_') + code[1];
}

bool DropFailedSize(TWP_Unit& record, const QString& address, const QString& localPath) {
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    (void)HttpGetFile(address, localPath);
    if (QFileInfo::exists(localPath)) {
        NoteDownload(localPath);
        return true;
    }
    const QString token = SizeTokenOfUrl(record, address);
    const QString before = record.resolutions();
    if (!token.isEmpty() && before.contains(token)) {
        record.setResolutions(DropSizeToken(before, token));
    }
    return false;
}

bool GetWPFile(TWP_Unit& record, QString& localPath, TWPFileKind kind) {
    if (record.url.isEmpty()) {
        return false;
    }
    const bool partner = IsPartnerRecord(record);
    const bool avatar = IsAvatarList(record);
    const QString category = QString::number(record.category_id);
    QString address;
    QString local;
    if (avatar) {
        if (kind == wfWallpaper) {
            record.SetIsHead(true);
            address = PictureUrl(UrlOrigin, record);
        } else {
            address = PictureUrl(UrlThumb158, record);
        }
        local = PicCacheDir() + UrlToPath(address);
    } else {
        switch (kind) {
        case wfThumb205:
        case wfThumb422: {
            const bool big = kind == wfThumb422;
            const char* size = big ? "422_242" : "205_115";
            if (big && !record.rtag.isEmpty()) {
                address = record.url;
                local =
                    ThumbName(partner ? record.source : category, record, size, UrlExt(address));
            } else if (partner) {
                local = ThumbName(record.source, record, size, QString());
            } else if (IsOemList(record)) {
                address = big ? record.Img_422_242 : record.Img_205_115;
                local = ThumbDir() + SafeSegment(OEMName() + QLatin1Char('_') + OEMChannel()) +
                        QLatin1Char('/') + GetCacheName(address) + UrlExt(address);
            } else {
                address = PictureUrl(big ? UrlThumb422 : UrlThumb205, record);
                local = ThumbName(category, record, size, UrlExt(address));
            }
            break;
        }
        case wfView880:
        case wfThumb79: {
            const bool view = kind == wfView880;
            const char* size = view ? "880_510" : "79_44";
            if (partner) {
                local = ThumbName(record.source, record, size, QString());
            } else {
                address = PictureUrl(view ? UrlView880 : UrlThumb79, record);
                local = ThumbName(category, record, size, UrlExt(address));
            }
            break;
        }
        case wfWallpaper:
            address = ChooseAvailableWallpaper(record, local);
            break;
        }
    }
    if (!local.isEmpty()) {
        localPath = local;
    }
    if (address.isEmpty() || local.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(local).absolutePath());
    bool result = QFileInfo::exists(local);
    if (result) {
        platform::MarkFileUsed(local);
    } else {
        (void)HttpGetFile(address, local);
        NoteDownload(local);
        result = QFileInfo::exists(local);
    }
    if (!avatar && kind == wfWallpaper && result) {
        SetWPHistory(record, true); // reads the record's flags from the files first
    } else {
        record.Loaded();
    }
    return result;
}

// Records read back from the record files carry no flags: the files decide
// what changes, so that a change is written and announced when it is one.
void SetWPHistory(TWP_Unit& record, bool value) {
    record.Loaded();
    if (!value && !record.IsHis() && !record.IsFav()) {
        return;
    }
    record.SetIsHis(value);
    if (!value) {
        record.SetIsFav(false);
    }
    Notify(snHistoryChanged, record.id);
}

void RemoveWPAvatar(TWP_Unit& record) {
    record.Loaded();
    const bool announced = record.IsHis() || record.IsFav();
    SetWPHistory(record, false);
    // A record read back from a list file may carry no flags: clear it anyway.
    record.SetIsHead(false);
    if (!announced) {
        Notify(snHistoryChanged, record.id);
    }
}

void SetWPFavourite(TWP_Unit& record, bool value) {
    record.Loaded();
    if (value == record.IsFav()) {
        return;
    }
    record.SetIsFav(value);
    Notify(snFavouriteChanged, record.id);
}

} // namespace zarvelo
