#pragma once

// MSG_SET_WALLPAPER: a catalogue wallpaper asked for by its id (a partner web
// page through the browser plug-in). The record is fetched on a worker
// ("/api/wallpaper?id=N"), then set with ChangeWPCur exactly as the viewer
// sets a wallpaper (size for the screen, history, [Main] CurWP,
// snWallpaperChanged).
//
// The record's list thumbnail is fetched with it, so the outcome (requestEnded)
// can name and show the wallpaper.
//
// Ids outside 1 … 2^31-1 are refused (logged). At most kMaxPending requests
// wait at a time (one fetch runs, the others queue); more are refused, so a
// hung server cannot pile up work. The caller (the bus handler) returns at
// once.
//
// Thread contract: GUI thread only.

#include "wallpaper/wallpaperevents.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

namespace zarvelo {

class TWallpaperRequests : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPending = 8;

    explicit TWallpaperRequests(QObject* parent = nullptr);
    ~TWallpaperRequests() override;

    // True when the request was taken.
    bool Request(qint64 id);

Q_SIGNALS:
    // The record was found and handed to ChangeWPCur (found) or not.
    void fetched(qint64 id, bool found);
    // A request ended: applied tells whether the desktop shows the wallpaper;
    // name is the record's tag text, thumbFile its cached list thumbnail
    // (empty when unknown).
    void requestEnded(qint64 id, bool applied, const QString& name, const QString& thumbFile);

private:
    struct TPending {
        qint64 id = 0;
        QString name;
        QString thumbFile;
    };
    void OnFinished(const QString& key, ChangeResult result);

    QThreadPool fetchers_;
    int pending_ = 0;
    QHash<QString, TPending> changing_; // by wallpaper key, until the change ends
};

} // namespace zarvelo
