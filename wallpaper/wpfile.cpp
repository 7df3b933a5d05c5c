#include "wallpaper/wpfile.h"

#include "catalogue/catalogueurls.h"
#include "catalogue/wplist.h"
#include "net/http.h"
#include "net/urltext.h"
#include "net/webcache.h"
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

bool IsAvatarList(const TWP_Unit& r) {
    const TWP_List* list = r.Parent();
    return list != nullptr && list->IsHead();
}

bool IsOemList(const TWP_Unit& r) {
    const TWP_List* list = r.Parent();
    return list != nullptr && list->IsOEM();
}

// The wallpaper variant: the address of the first size that is cached or
// could be downloaded into localPath. The download itself is the availability
// check (a HEAD first would cost one more round trip for every picture); a
// size that fails is cut out of `resolutions`. At most kMaxChecks checks,
// then the next address is taken as it is; empty when there is no address or
// it would be checked again.
QString ChooseAvailableWallpaper(TWP_Unit& r, QString& localPath) {
    QSet<QString> checked;
    for (int attempt = 1;; ++attempt) {
        QString address;
        if (IsPartnerRecord(r)) {
            address = ChooseResolutionUrl(r);
        } else if (r.Width == 0 || r.Height == 0) {
            address = GetStdSizeUrl(r);
        } else {
            FillResolutions(r);
            address = ChooseResolutionUrl(r);
        }
        localPath = address.isEmpty() ? QString() : PicCacheDir() + UrlToPath(address);
        if (!localPath.isEmpty() && QFileInfo::exists(localPath)) {
            return address;
        }
        if (address.isEmpty() || checked.contains(address)) {
            return QString();
        }
        if (attempt > kMaxChecks) {
            return address;
        }
        checked.insert(address);
        if (DropFailedSize(r, address, localPath)) {
            return address;
        }
    }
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

QString GetStdSizeUrl(const TWP_Unit& record) {
    const QSize screen = ScreenSize();
    const QSize size = StdSize(GetScreenAspect(screen), screen.width());
    return GetSizedUrl(record, size.width(), size.height());
}

void FillResolutions(TWP_Unit& record) {
    if (record.resolutions().isEmpty()) {
        record.setResolutions(FillResolutions(QString(), record.Width, record.Height));
    }
}

QString ChooseResolutionUrl(const TWP_Unit& record) {
    const auto size = ChooseResolution(record.resolutions(), ScreenSize());
    return size ? GetSizedUrl(record, size->width(), size->height()) : QString();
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
    if (!result) {
        (void)HttpGetFile(address, local);
        result = QFileInfo::exists(local);
    }
    record.Loaded();
    if (!avatar && kind == wfWallpaper && result) {
        SetWPHistory(record, true);
    }
    return result;
}

void SetWPHistory(TWP_Unit& record, bool value) {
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
    const bool announced = record.IsHis() || record.IsFav();
    SetWPHistory(record, false);
    // A record read back from a list file may carry no flags: clear it anyway.
    record.SetIsHead(false);
    if (!announced) {
        Notify(snHistoryChanged, record.id);
    }
}

void SetWPFavourite(TWP_Unit& record, bool value) {
    if (value == record.IsFav()) {
        return;
    }
    record.SetIsFav(value);
    Notify(snFavouriteChanged, record.id);
}

} // namespace zarvelo
