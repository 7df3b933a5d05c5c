#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer against the
# reference catalogue server serving this machine's wallpapers (--local): the
# server is started in the background on 127.0.0.1:8737 unless one already
# answers there, and the server started here is stopped when the viewer exits.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin=build/release/bin
port=8737

# The browser plug-in beside the programs takes wallpaper requests only from
# the pages its allow-list names (npkvex-origins.conf, none without it). While
# the server started here holds the port, its demo pages may ask: the file is
# written for that time and removed again at exit, so no other program that
# binds the port later is trusted. A file of the user's own is left alone.
origins_file=$bin/npkvex-origins.conf
origins_written=""

# True when a catalogue server answers on the port (plain bash, no curl).
server_answers() {
    local status
    status=$(timeout 3 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port &&
        printf 'GET /api/category HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3 &&
        head -c 12 <&3" 2>/dev/null) || return 1
    [[ $status == HTTP/1.?\ 200 ]]
}

server_pid=""
stop_server() {
    if [ -n "$origins_written" ]; then
        rm -f "$origins_file"
    fi
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if server_answers; then
    echo "run: a catalogue server already answers on 127.0.0.1:$port; using it" >&2
else
    "$bin/catalogue-server" --local --port "$port" &
    server_pid=$!
    # The first scan of the machine's wallpapers measures each picture once.
    for _ in $(seq 1 1200); do
        if server_answers; then
            break
        fi
        if ! kill -0 "$server_pid" 2>/dev/null; then
            server_pid=""
            echo "run: catalogue-server did not start (see above)" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [ ! -e "$origins_file" ]; then
        printf '%s\n' "# written by scripts/run.sh while its catalogue server runs" \
            "http://127.0.0.1:$port" >"$origins_file"
        origins_written=1
    fi
fi

viewer=("$bin/zarvelo-viewer")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: no display; starting the viewer under Xvfb (xvfb-run)" >&2
    viewer=(xvfb-run -a "${viewer[@]}")
fi
status=0
"${viewer[@]}" "$@" || status=$?
exit "$status"
