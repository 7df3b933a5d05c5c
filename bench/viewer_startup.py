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

import viewerrun

def one_run(viewer, base):
    home = tempfile.mkdtemp()
    try:
        env = viewerrun.private_home(home, base)
        start = time.monotonic()
        viewer_process = subprocess.Popen([viewer], env=env, stderr=subprocess.DEVNULL)
        viewerrun.wait_for_window(viewer_process, 0.005)
        shown = time.monotonic() - start
        viewerrun.close_viewer(viewer_process)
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
