#pragma once

// The main window's hidden statistics browser WB_Tj: a page without a view
// that loads the statistics page "/tj/app.html" of the configuration page
// server once per run, with the query "oem=" + EncodeURL(OEMName) (when there
// is an OEM name) and "&" + EncodeURL(SetupInfo) (when there is one).
//
// Nothing of the web engine exists until Start: the main window calls it once
// the first page of thumbnails is on show, so the engine (a second process)
// never delays the first painted window.
//
// Thread contract: GUI thread only.

#include <QObject>
#include <QString>
#include <QUrl>

namespace zarvelo {

class TWebPageEx;

// The statistics page address for a server base address ("http://host:port").
[[nodiscard]] QString StatisticsPageAddress(const QString& serverBase, const QString& oemName,
                                            const QString& setupInfo);

class TStatsBrowser : public QObject {
    Q_OBJECT
public:
    explicit TStatsBrowser(QObject* parent = nullptr);

    // Creates the page and loads the statistics page, the first time only
    // (the address of ConfigServer(), OEMName() and SetupInfo() at that time).
    // Nothing happens when the web engine cannot start in this process.
    void Start();
    // The same with an address of the caller's choosing.
    void Start(const QUrl& address);
    [[nodiscard]] bool Started() const { return FPage != nullptr; }

Q_SIGNALS:
    // The statistics page finished loading (ok false: it failed).
    void loaded(bool ok);

private:
    TWebPageEx* FPage = nullptr; // child, made by Start
    bool FRefused = false;       // the web engine cannot start here
};

} // namespace zarvelo
