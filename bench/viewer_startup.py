#!/usr/bin/env python3
"""Time from the viewer's process start to its main window, with the
configuration, statistics and catalogue servers on a loopback port that
accepts connections but never answers (the worst network case), or on a
given server.

    dbus-run-session -- python3 bench/viewer_startup.py build/release/bin/zarvelo-viewer [--server URL] [--runs N]

The main window counts as there when its suite name
org.zarvelo.Suite.TFrm_ZIR_List.Zarvelo has an owner (the window takes it
right before it is shown). Each run uses a private HOME and the offscreen
platform, and closes the viewer with MSG_CLOSE_APP.
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import tempfile
import time

NAME = "org.zarvelo.Suite.TFrm_ZIR_List.Zarvelo"


def has_window():
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          "string:" + NAME], capture_output=True, text=True).stdout
    return "boolean true" in out


def one_run(viewer, base):
    home = tempfile.mkdtemp()
    try:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache", XDG_CONFIG_HOME=home + "/config",
                   XDG_RUNTIME_DIR=home + "/run", QT_QPA_PLATFORM="offscreen")
        os.makedirs(home + "/run", mode=0o700)
        os.makedirs(home + "/data/Zarvelo")
        with open(home + "/data/Zarvelo/Config.dat", "w") as f:
            f.write("[Servers]\nConfig=%s\nStats=%s\nCatalogue=%s\n" % (base, base, base))
        start = time.monotonic()
        viewer_process = subprocess.Popen([viewer], env=env, stderr=subprocess.DEVNULL)
        while not has_window():
            if viewer_process.poll() is not None:
                raise RuntimeError("the viewer ended with %d" % viewer_process.returncode)
            time.sleep(0.005)
        shown = time.monotonic() - start
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=" + NAME,
                        "/Window", "org.zarvelo.Suite.Window.PostMessage", "uint32:32968",
                        "int64:1207", "int64:2026"])
        viewer_process.wait(timeout=30)
        return shown
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("viewer")
    parser.add_argument("--server", help="server base address (default: a silent port)")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(128)  # the kernel completes the handshakes; nothing ever answers
    base = args.server or "http://127.0.0.1:%d" % silent.getsockname()[1]
    times = [one_run(os.path.abspath(args.viewer), base) for _ in range(args.runs)]
    print("main window after %.0f ms (median of %d; min %.0f, max %.0f) with %s" %
          (statistics.median(times) * 1000, len(times), min(times) * 1000, max(times) * 1000,
           "server " + args.server if args.server else "a silent server"))


if __name__ == "__main__":
    main()
