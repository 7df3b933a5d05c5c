/*
 * Walks the link confirmation window through its steps. The constructor lays out the widgets with
 * the set button disabled and asks a worker for the record. RecordArrived fills in the details and
 * starts a thumbnail fetch, which ThumbArrived shows. Confirm sends the request, and
 * ServiceAnswered either finishes or re-enables the buttons. done_ makes late worker replies after
 * Finish do nothing, and asking_ blocks closing while the request is out.
 */
#include "ui/linkconfirm.h"

#include "platform/debuglog.h"
#include "ui/mainwindow/windowworker.h"
#include "wallpaper/wpfile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarvelo {

namespace {

// Uses the record's tag when it has one, otherwise a numbered name; id 42 without a tag gives "壁纸
// 42".
QString WallpaperName(const TWP_Unit& record) {
    if (!record.tag.isEmpty()) {
        return record.tag;
    }
    return TFrm_LinkConfirm::tr("壁纸 %1").arg(record.id);
}

} // namespace

TFrm_LinkConfirm::TFrm_LinkConfirm(qint32 id, TServicePageOptions serviceOptions, QWidget* parent)
    : QDialog(parent), id_(id), serviceOptions_(std::move(serviceOptions)) {
    setWindowTitle(tr("Zarvelo - 设置桌面壁纸"));

    question_ = new QLabel(tr("一个链接请求把下面这张壁纸设为桌面壁纸。要设置吗？"), this);
    question_->setWordWrap(true);

    thumb_ = new QLabel(tr("正在读取…"), this);
    thumb_->setFixedSize(kThumbWidth, kThumbHeight);
    thumb_->setAlignment(Qt::AlignCenter);
    thumb_->setFrameShape(QFrame::StyledPanel);
    thumb_->setAccessibleName(tr("壁纸缩略图"));

    // Holds only the id until RecordArrived replaces it with the name, size and id.
    name_ = new QLabel(tr("编号 %1").arg(id_), this);
    name_->setWordWrap(true);
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    status_ = new QLabel(tr("正在向壁纸服务器读取这张壁纸…"), this);
    status_->setWordWrap(true);

    set_ = new QPushButton(tr("设为壁纸(&S)"), this);
    // Enabled only by RecordArrived once a record exists; Confirm also refuses to run without one.
    set_->setEnabled(false);
    set_->setDefault(true);
    cancel_ = new QPushButton(tr("取消(&C)"), this);
    connect(set_, &QPushButton::clicked, this, &TFrm_LinkConfirm::Confirm);
    connect(cancel_, &QPushButton::clicked, this, &TFrm_LinkConfirm::reject);

    auto* details = new QVBoxLayout;
    details->addWidget(name_);
    details->addWidget(status_);
    details->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(thumb_, 0, Qt::AlignTop);
    middle->addLayout(details, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(set_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question_);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    cancel_->setFocus();

    // The worker lambda captures a copy of the id, so it reads none of the window's members.
    RunOnWorker<std::optional<TRecordById>>(
        this, [id] { return FetchRecordById(id); },
        [this](std::optional<TRecordById> found) { RecordArrived(std::move(found)); });
}

void TFrm_LinkConfirm::RecordArrived(std::optional<TRecordById> found) {
    // A reply that arrives after Finish, for example after the user cancelled during the lookup,
    // changes nothing.
    if (done_) {
        return;
    }
    if (!found) {
        platform::DebugLog(QStringLiteral("link: wallpaper %1 not found").arg(id_));
        thumb_->setText(tr("没有图片"));
        status_->setText(tr("找不到编号为 %1 的壁纸：壁纸库中没有它，或者暂时无法连接壁纸服务器。"
                            "桌面壁纸没有改变。")
                             .arg(id_));
        // Nothing can be set any more, so set_ stays disabled and cancel becomes a close button.
        cancel_->setText(tr("关闭(&C)"));
        return;
    }
    platform::DebugLog(QStringLiteral("link: wallpaper %1 found").arg(id_));
    record_ = std::move(found);
    const TWP_Unit& record = *record_->record;
    QString text = WallpaperName(record);
    // The size line is added only when both dimensions are positive; 1920 and 1080 add "1920 ×
    // 1080 像素".
    if (record.Width > 0 && record.Height > 0) {
        text += QStringLiteral("\n") + tr("%1 × %2 像素").arg(record.Width).arg(record.Height);
    }
    text += QStringLiteral("\n") + tr("编号 %1").arg(record.id);
    name_->setText(text);
    thumb_->setAccessibleName(tr("壁纸缩略图：%1").arg(WallpaperName(record)));
    status_->setText(tr("按“设为壁纸”后，Zarvelo 会把它设为桌面壁纸。"));
    set_->setEnabled(true);
    set_->setFocus();

    // The record object is shared with the worker; the window only reads
    // the fields above, which the thumbnail fetch does not change.
    TWP_UnitPtr unit = record_->record;
    // The shared pointers are captured by value, so the unit and its list stay alive for the whole
    // worker run.
    std::shared_ptr<TWP_List> list = record_->list;
    RunOnWorker<QImage>(
        this,
        [unit, list] {
            QString path;
            // GetWPFile fills path on success; a failure yields a null image, which ThumbArrived
            // shows as text.
            return GetWPFile(*unit, path, wfThumb205) ? QImage(path) : QImage();
        },
        [this](QImage image) { ThumbArrived(image); });
}

void TFrm_LinkConfirm::ThumbArrived(const QImage& image) {
    if (image.isNull()) {
        thumb_->setText(tr("缩略图无法显示"));
        return;
    }
    // The picture is scaled to fit 205 × 115 with its aspect ratio kept; a 410 × 410 picture
    // becomes 115 × 115.
    thumb_->setPixmap(QPixmap::fromImage(
        image.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFrm_LinkConfirm::Confirm() {
    // Confirm does nothing without a record, while a request is out, or after Finish.
    if (!record_ || asking_ || done_) {
        return;
    }
    asking_ = true;
    set_->setEnabled(false);
    // Both buttons are off while asking_ is set, and reject also ignores Esc and window closing in
    // that state.
    cancel_->setEnabled(false);
    status_->setText(tr("正在交给 Zarvelo 后台服务…"));
    platform::DebugLog(QStringLiteral("link: wallpaper %1 confirmed by the user").arg(id_));
    // The guard makes a reply that arrives after the window was destroyed do nothing.
    QPointer<TFrm_LinkConfirm> guard(this);
    SendSetWallpaper(id_, serviceOptions_, [guard](TServicePageOutcome outcome) {
        if (guard != nullptr) {
            guard->ServiceAnswered(outcome);
        }
    });
}

void TFrm_LinkConfirm::ServiceAnswered(TServicePageOutcome outcome) {
    asking_ = false;
    if (outcome == TServicePageOutcome::Posted) {
        Finish(true);
        return;
    }
    // Any outcome but Posted keeps the window open with both buttons enabled, so the user can try
    // again or close.
    status_->setText(tr("无法启动 Zarvelo 后台服务，桌面壁纸没有改变。请稍后再试。"));
    set_->setEnabled(true);
    cancel_->setEnabled(true);
    cancel_->setText(tr("关闭(&C)"));
}

void TFrm_LinkConfirm::Finish(bool requested) {
    if (done_) {
        return;
    }
    done_ = true;
    // The result is set and the window hidden here, then finished reports whether the request went
    // out.
    setResult(requested ? Accepted : Rejected);
    hide();
    Q_EMIT finished(requested);
}

void TFrm_LinkConfirm::reject() {
    // While the request is out, closing is refused; ServiceAnswered later either finishes or
    // re-enables closing.
    if (!asking_) {
        Finish(false);
    }
}

} // namespace zarvelo
