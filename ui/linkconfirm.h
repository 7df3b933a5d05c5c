#pragma once

// TFrm_LinkConfirm: the small window a zarvelo://wallpaper/<id> link opens.
// A link carries no origin (any page, mail or chat may hold one), so nothing
// changes before the user agrees: the window names the wallpaper (its name,
// size and id, asked of the catalogue server) with its thumbnail, and offers
// "设为壁纸" and "取消". "设为壁纸" is enabled once the record is known;
// pressing it hands the id to the background service (MSG_SET_WALLPAPER,
// the service started when its window is missing) and the window closes once
// the request went out. Esc, "取消" or closing the window sets nothing. An id
// the catalogue does not know, or a server that cannot be reached, is said in
// the window, with only a close button.
//
// Thread contract: GUI thread; the record and its thumbnail are fetched on
// workers, never on the GUI thread. Shown with show(), never exec().

#include "catalogue/recordbyid.h"
#include "remote/servicepages.h"

#include <QDialog>
#include <QImage>

#include <optional>

class QLabel;
class QPushButton;

namespace zarvelo {

class TFrm_LinkConfirm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kThumbWidth = 205;
    static constexpr int kThumbHeight = 115;

    explicit TFrm_LinkConfirm(qint32 id, TServicePageOptions serviceOptions = {},
                              QWidget* parent = nullptr);

    [[nodiscard]] qint32 Id() const { return id_; }

Q_SIGNALS:
    // The window is done: the request went to the service (true), or nothing
    // was set (false).
    void finished(bool requested);

public Q_SLOTS:
    // Esc, "取消" and closing the window; ignored while the request is on
    // its way (the window goes once it is out).
    void reject() override;

private:
    void RecordArrived(std::optional<TRecordById> found);
    void ThumbArrived(const QImage& image);
    void Confirm();
    void ServiceAnswered(TServicePageOutcome outcome);
    void Finish(bool requested);

    qint32 id_;
    TServicePageOptions serviceOptions_;
    std::optional<TRecordById> record_;
    bool done_ = false;
    bool asking_ = false; // the request is on its way to the service

    QLabel* question_ = nullptr;
    QLabel* thumb_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* set_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace zarvelo
