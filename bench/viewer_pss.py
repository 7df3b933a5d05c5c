#!/usr/bin/env python3
"""Memory of the viewer after start-up: the proportional set size (PSS) of
the viewer process and of every process it started (the web engine's helper
processes among them), with and without the statistics page configured
([Servers] StatsPage), against a reference catalogue server.

    dbus-run-session -- python3 bench/viewer_pss.py build/dev/bin/zarvelo-viewer \\
        build/dev/bin/catalogue-server [--settle S]

Each run uses a private HOME and the offscreen platform, waits until the main
window's suite name has an owner and then `settle` seconds (the first page of
thumbnails, the statistics page when asked for), reads /proc/*/smaps_rollup,
and closes the viewer with MSG_CLOSE_APP.
"""
import argparse
import os
import re
import shutil
import subprocess
import tempfile
import time

import viewerrun

def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid:
                found.append(int(entry))
        except OSError:
            pass
    return found


def tree(pid):
    pids = [pid]
    for child in children(pid):
        pids += tree(child)
    return pids


def pss_kb(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            return int(re.search(r"^Pss:\s+(\d+) kB", f.read(), re.M).group(1))
    except (OSError, AttributeError):
        return 0


def name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


def one_run(viewer, base, stats_page, settle):
    home = tempfile.mkdtemp()
    try:
        env = viewerrun.private_home(home, base, "StatsPage=%d\n" % (1 if stats_page else 0))
        viewer_process = subprocess.Popen([viewer], env=env, stderr=subprocess.DEVNULL)
        viewerrun.wait_for_window(viewer_process, 0.02)
        time.sleep(settle)
        pids = tree(viewer_process.pid)
        # kvex_srv is started by the viewer but lives on its own: not counted.
        counted = [p for p in pids if name(p) != "kvex_srv"]
        sizes = [(name(p), pss_kb(p)) for p in counted]
        viewerrun.close_viewer(viewer_process)
        for p in pids:
            if name(p) == "kvex_srv":
                subprocess.run(["kill", str(p)])
        return sizes
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("viewer")
    parser.add_argument("server")
    parser.add_argument("--settle", type=float, default=8.0)
    args = parser.parse_args()
    data = tempfile.mkdtemp()
    server = subprocess.Popen([args.server, "--port", "0", "--data", data],
                              stdout=subprocess.PIPE, text=True)
    try:
        line = server.stdout.readline()
        base = re.search(r"http://127\.0\.0\.1:\d+", line).group(0)
        for stats_page in (False, True):
            sizes = one_run(os.path.abspath(args.viewer), base, stats_page, args.settle)
            parts = ", ".join("%s %d" % (n, kb // 1024)
                              for n, kb in sorted(sizes, key=lambda x: -x[1]))
            print("StatsPage=%d: %d MB PSS in %d processes (%s)" %
                  (stats_page, sum(kb for _, kb in sizes) // 1024, len(sizes), parts))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
