"""What the viewer benchmarks share: a private home whose settings point the
viewer at the given servers, waiting for the main window's suite name, and
closing the viewer with MSG_CLOSE_APP and its guard pair."""
import os
import subprocess
import time

NAME = "org.zarvelo.Suite.TFrm_ZIR_List.Zarvelo"


def has_window():
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          "string:" + NAME], capture_output=True, text=True).stdout
    return "boolean true" in out


def private_home(home, base, extra=""):
    """The environment of a viewer living in `home` (offscreen), whose
    configuration, statistics and catalogue servers are `base`; `extra` goes
    on at the end of [Servers]."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_CONFIG_HOME=home + "/config",
               XDG_RUNTIME_DIR=home + "/run", QT_QPA_PLATFORM="offscreen")
    os.makedirs(home + "/run", mode=0o700)
    os.makedirs(home + "/data/Zarvelo")
    with open(home + "/data/Zarvelo/Config.dat", "w") as f:
        f.write("[Servers]\nConfig=%s\nStats=%s\nCatalogue=%s\n%s" % (base, base, base, extra))
    return env


def wait_for_window(process, poll):
    while not has_window():
        if process.poll() is not None:
            raise RuntimeError("the viewer ended with %d" % process.returncode)
        time.sleep(poll)


def close_viewer(process):
    subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=" + NAME,
                    "/Window", "org.zarvelo.Suite.Window.PostMessage", "uint32:32968",
                    "int64:1207", "int64:2026"])
    process.wait(timeout=30)
