#!/usr/bin/env python3
"""Time from the viewer's start, with nothing running on 127.0.0.1:8737 and
the default catalogue address, to its first page of thumbnails on show, for
the two ways the local catalogue is started:

  socket  systemd's way: systemd-socket-activate listens on the port and
          starts `catalogue-server --local` on the first connection;
  viewer  the viewer makes the listening socket and starts the server itself.

    dbus-run-session -- python3 bench/local_catalogue_startup.py build/release/bin [--runs N]

The first page counts as on show when the viewer logs its statistics-page
step, which the main window takes right after the first page of thumbnails is
painted (whether a statistics page is configured or not). Each run has a private HOME with the
offscreen platform. Run 1 of each way starts with an empty server folder (the
first scan measures every installed wallpaper); later runs keep the server's
index but not the viewer's caches, as a second start of the day does.
"""
import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import tempfile
import time

PORT = 8737
NAME = "org.zarvelo.Suite.TFrm_ZIR_List.Zarvelo"


def port_busy():
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", PORT)) == 0


def one_run(bindir, way, home):
    for sub in ("data/Zarvelo", "cache", "config", "run"):
        shutil.rmtree(os.path.join(home, sub), ignore_errors=True)
    os.makedirs(home + "/run", mode=0o700)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_CONFIG_HOME=home + "/config",
               XDG_RUNTIME_DIR=home + "/run", QT_QPA_PLATFORM="offscreen",
               ZARVELO_LOG_STDERR="1",
               QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu")
    activator = None
    if way == "socket":
        activator = subprocess.Popen(
            ["systemd-socket-activate", "-l", "127.0.0.1:%d" % PORT,
             bindir + "/catalogue-server", "--local", "--idle-exit", "600"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not port_busy():
            time.sleep(0.01)
    log = tempfile.NamedTemporaryFile()
    start = time.monotonic()
    viewer = subprocess.Popen([bindir + "/zarvelo-viewer"], env=env, stderr=log)

    def painted():
        # A reader of its own: the viewer writes at the shared file offset.
        with open(log.name, "rb") as text:
            return b"statistics page" in text.read()

    try:
        while not painted():
            if viewer.poll() is not None:
                raise RuntimeError("the viewer ended with %d" % viewer.returncode)
            if time.monotonic() - start > 300:
                raise RuntimeError("no first page after 300 s")
            time.sleep(0.01)
        shown = time.monotonic() - start
    finally:
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=" + NAME,
                        "/Window", "org.zarvelo.Suite.Window.PostMessage", "uint32:32968",
                        "int64:1207", "int64:2026"])
        try:
            viewer.wait(timeout=30)
        except subprocess.TimeoutExpired:
            viewer.kill()
        log.seek(0)
        started = re.search(rb"local server: started .* \(process (\d+)\)", log.read())
        if started:
            os.kill(int(started.group(1)), signal.SIGTERM)
        if activator is not None:
            activator.terminate()
            activator.wait()
        while port_busy():
            time.sleep(0.05)
    if way == "viewer" and not started:
        raise RuntimeError("the viewer did not start the server")
    return shown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bindir")
    parser.add_argument("--runs", type=int, default=4)
    args = parser.parse_args()
    if port_busy():
        raise SystemExit("something listens on 127.0.0.1:%d; stop it first" % PORT)
    for way in ("socket", "viewer"):
        home = tempfile.mkdtemp()
        try:
            times = [one_run(os.path.abspath(args.bindir), way, home) for _ in range(args.runs)]
        finally:
            shutil.rmtree(home, ignore_errors=True)
        warm = times[1:] or times
        print("%-6s first run (empty server folder) %.2f s; later runs median %.2f s (%s)" %
              (way, times[0], statistics.median(warm), ", ".join("%.2f" % t for t in warm)))


if __name__ == "__main__":
    main()
