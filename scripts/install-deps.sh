#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, run and test.
# Idempotent: asks apt only for what is missing. Uses sudo when not root.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config
    # the linker (several times faster than the default one on the tests)
    lld
    # the sanitizer builds' compiler and its sanitizer runtimes
    clang-14 libclang-rt-14-dev
    # Qt 6: GUI, threads, images, D-Bus; the embedded browser
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-webengine-dev
    # Qt's own dialog texts in Chinese; the desktop's file chooser (portal)
    qt6-translations-l10n qt6-xdgdesktopportal-platformtheme
    # HTTP, gzip/CRC-32, JSON, the plug-in's D-Bus, the reference server
    libcurl4-openssl-dev libssl-dev zlib1g-dev nlohmann-json3-dev libdbus-1-dev libcpp-httplib-dev
    # the X11 desktop-window check
    libxcb1-dev
    # the reference server's vector and WebP pictures
    qt6-svg-dev qt6-image-formats-plugins
    # real wallpapers with their metadata, served by the local catalogue in
    # the tests; systemd-socket-activate for its socket-activation test
    desktop-base gnome-backgrounds systemd
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # headless runs: virtual display, session bus, a CJK font
    xvfb xauth dbus dbus-x11 fonts-wqy-zenhei
    # RandR monitors on the virtual display (xrandr) and XFCE's settings daemon
    # (xfconfd, xfconf-query) for the several-screens test
    x11-xserver-utils xfconf
    # desktop-background tests: gsettings with its schemas, extended attributes
    libglib2.0-bin gsettings-desktop-schemas attr
    # the X11 fallback's tool, driven under Xvfb by the tests
    feh
    # the background client of wlroots compositors, run by the tests on a
    # headless sway
    swaybg sway
    # LXDE's desktop, driven under Xvfb by the tests
    pcmanfm
    # the install test's validators of the desktop entry and the metainfo;
    # dpkg-shlibdeps for the Debian package's dependencies
    desktop-file-utils appstream dpkg-dev
    # the static catalogue export behind a real web server (tests), its
    # certificates, and the load figures
    nginx openssl nghttp2-client
    # partner pages: the browser and its driver for the extension test, the
    # real xdg-open / xdg-mime, and a window manager with xdotool to press
    # the link window's button as a user does
    chromium chromium-driver xdg-utils openbox xdotool
    # a compositing manager on Xvfb: the skinned pop-ups' masks with and
    # without one
    xcompmgr
    # the window size test: xprop tells when openbox manages the screen
    x11-utils
    # formatting
    clang-format
    # shared compiler cache for the several build trees
    ccache
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
