/*
 * Keeps one shared copy of the server settings behind a mutex and builds new values from the
 * configuration pages. ReadServerSettings makes a candidate from a page reader and the current
 * values. ApplyServerSettings stores it, hands two of its fields to other modules and signals a
 * change. Every accessor returns a copy taken under the same lock.
 */
#include "remote/serversettings.h"

#include "catalogue/catalogueurls.h"
#include "net/webcache.h"
#include "settings/servers.h"

#include <QCoreApplication>

#include <mutex>

namespace zarvelo {

namespace {

struct Store {
    std::mutex lock;
    TServerSettings values;
};

// A function-local static, so the store is built on first use by whichever thread asks first,
// under the language's guarded initialisation.
Store& TheStore() {
    static Store store;
    return store;
}

const QString kAList = QStringLiteral("AList");

} // namespace

TServerSettingsEvents& ServerSettingsEvents() {
    static TServerSettingsEvents events;
    // Made on a worker (a reading before anyone asked), it still belongs to
    // the application's thread, not to a thread that ends.
    static const bool placed = [] {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            events.moveToThread(app->thread());
        }
        return true;
    }();
    (void)placed;
    return events;
}

TServerSettings ServerSettings() {
    Store& s = TheStore();
    const std::lock_guard guard(s.lock);
    return s.values;
}

TWP_Set WPSet() {
    return ServerSettings().wpSet;
}

QString OEMUrlBig() {
    return ServerSettings().oemUrlBig;
}

QString SrvSkinUrl() {
    const QString url = ServerSettings().urlSrvSkin;
    return url.isEmpty() ? ConfigServer() + QStringLiteral("/srvsetting.html") : url;
}

TServerSettings ReadServerSettings(const TSetPageReader& pages, const TServerSettings& current) {
    TServerSettings next = current;
    next.urlSrvSkin =
        pages.readString(kSetPageSection, QStringLiteral("Url_Srv_Skin"), current.urlSrvSkin);
    next.htmlKeepMin =
        pages.readInt(kSetPageSection, QStringLiteral("HtmlKeepMin"), current.htmlKeepMin);
    next.oemUrlBig =
        pages.readString(kSetPageSection, QStringLiteral("OEM_Url_Big"), current.oemUrlBig);
    next.oemUrlRecommend = pages.readString(kSetPageSection, QStringLiteral("OEM_Url_Recommend"),
                                            current.oemUrlRecommend);
    TWP_Set& w = next.wpSet;
    w.isActivity = pages.readBool(kAList, QStringLiteral("isActivity"), w.isActivity);
    w.activityText = pages.readString(kAList, QStringLiteral("activityText"), w.activityText);
    w.activityUrl = pages.readString(kAList, QStringLiteral("activityUrl"), w.activityUrl);
    w.isSearchActivity =
        pages.readBool(kAList, QStringLiteral("isSearchActivity"), w.isSearchActivity);
    w.searchActivityText =
        pages.readString(kAList, QStringLiteral("searchactivityText"), w.searchActivityText);
    w.searchActivityUrl =
        pages.readString(kAList, QStringLiteral("searchactivityUrl"), w.searchActivityUrl);
    return next;
}

void ApplyServerSettings(const TServerSettings& values) {
    bool changed = false;
    {
        Store& s = TheStore();
        const std::lock_guard guard(s.lock);
        // Comparing and replacing under one lock makes changed reflect exactly the value this call
        // overwrote.
        changed = !(s.values == values);
        s.values = values;
    }
    // Both are handed on every call, whether or not anything changed.
    SetHtmlKeepMin(values.htmlKeepMin);
    SetOEMUrlRecommend(values.oemUrlRecommend);
    // Emitted after the lock is released, on the calling thread, so a directly connected receiver
    // that calls ServerSettings() does not wait on a mutex this thread still holds.
    if (changed) {
        Q_EMIT ServerSettingsEvents().changed();
    }
}

void ResetServerSettings() {
    {
        Store& s = TheStore();
        const std::lock_guard guard(s.lock);
        s.values = TServerSettings();
    }
    // Unlike ApplyServerSettings, this emits no changed() signal.
    SetHtmlKeepMin(TServerSettings().htmlKeepMin);
    SetOEMUrlRecommend(QString());
}

} // namespace zarvelo
