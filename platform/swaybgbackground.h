#pragma once

// Wayland compositors that draw no background of their own (river, labwc,
// wayfire, niri, and Hyprland without hyprpaper): a background client shows
// the picture on every output, stretched. swaybg is used ("swaybg -o * -i
// <path> -m stretch"), or wbg ("wbg <path>") when swaybg is not installed.
//
// The client must outlive the viewer for the picture to stay, so it is
// started detached (in a session of its own) and recorded in a file of the
// runtime folder: its pid, its start time (field 22 of /proc/<pid>/stat),
// the program and the picture. The next apply starts the new client first and
// then ends the recorded one, so the desktop is never bare. The record is
// believed only when its picture is the program's own desktop copy
// (IsDesktopCopyName) and /proc still shows a live process of the recorded
// program, started at the recorded time, with that picture among its
// arguments; the signal then goes through a pidfd taken before that check.
// So a pid reused by another process, a client someone else started, or a
// record naming any other process is never touched. Only the desktop copy is
// shown: SetPicture refuses any other path.
//
// With swaybg, each output may have its own picture (SetMonitorPictures):
// "-o * -i <first> -m stretch" followed by "-o <output> -i <its copy> -m
// stretch" for each named output; those copies must be the screens' own
// copies (IsScreenCopyName). The record names the first picture.
//
// A client that cannot reach the compositor ends at once: SetPicture waits
// briefly (up to settleMs) and answers false when the new client has ended,
// leaving the previous one in place. CurrentPicture answers the recorded
// picture while its client still runs.

#include "platform/desktopbackground.h"

#include <optional>

namespace zarvelo::platform {

class SwaybgBackground final : public DesktopBackground {
public:
    // recordFile empty: "<runtime folder>/background-client".
    explicit SwaybgBackground(QString recordFile = QString(), int settleMs = 400);

    [[nodiscard]] QString Name() const override { return QStringLiteral("swaybg"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;
    // PerMonitor with swaybg; wbg shows one picture.
    [[nodiscard]] MonitorLayout Layout() const override;
    [[nodiscard]] bool SetMonitorPictures(const std::vector<MonitorPicture>& pictures) override;

    // The client that the record names, when it still runs as recorded.
    struct Client {
        qint64 pid = 0;
        quint64 startTime = 0; // clock ticks after boot, from /proc/<pid>/stat
        QString program;
        QString picture;
    };
    [[nodiscard]] std::optional<Client> RecordedClient() const;

    // The program and its arguments for the pictures (the first on every
    // output, each named output its own): swaybg when it is on PATH, else wbg
    // with the first picture; nullopt when neither is.
    [[nodiscard]] static std::optional<QStringList>
    ClientCommand(const std::vector<MonitorPicture>& pictures);

private:
    [[nodiscard]] QString RecordFile() const;

    QString recordFile_;
    int settleMs_;
};

} // namespace zarvelo::platform
