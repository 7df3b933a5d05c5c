#!/usr/bin/env bash
# Load table: requests per second and 99th-percentile latency of a list page
# and a thumbnail at 1, 50 and 500 concurrent clients (h2load, one request at
# a time per client), against the static export behind nginx (HTTPS with
# HTTP/2, and HTTPS with HTTP/1.1) and against the reference server (plain
# HTTP/1.1). Everything runs on loopback in a temporary folder; prints a
# Markdown table.
#
#   bash bench/loadtable.sh [BUILD_DIR] [SECONDS]    (default build/dev, 5)
set -euo pipefail

build=${1:-build/dev}
seconds=${2:-5}
server="$(realpath "$build")/bin/catalogue-server"
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
up=$(free_port)
web=$(free_port)

cd "$work"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key \
    -out ca.pem -days 2 -subj "/CN=load table authority" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key \
    -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' >server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem \
    -days 2 -extfile server.ext 2>/dev/null

"$server" export export --data data --count 60 --public-url "https://127.0.0.1:$web" \
    --upstream "127.0.0.1:$up" --listen "127.0.0.1:$web" \
    --tls-cert server.pem --tls-key server.key >/dev/null
# nginx ends a connection after keepalive_requests with GOAWAY. A browser or the
# viewer opens a new one; h2load's HTTP/2 client stops asking instead, and one
# client on a quiet machine passes 10000 requests within the warm-up. Lift the
# cap so the table measures requests, not that quirk.
sed -i 's/keepalive_requests [0-9]*;/keepalive_requests 100000000;/' export/nginx/zarvelo-catalogue.conf
grep -q 'keepalive_requests 100000000;' export/nginx/zarvelo-catalogue.conf
"$server" --port "$up" --data data --count 60 --threads 1024 --public-url "https://127.0.0.1:$web" >up.log &
pids+=($!)
mkdir -p nginx
user=""
[ "$(id -u)" -eq 0 ] && user="user root;"
cat >nginx/nginx.conf <<EOF
$user
daemon off;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
    include /etc/nginx/mime.types;
    access_log off;
    client_body_temp_path $work/nginx; proxy_temp_path $work/nginx;
    fastcgi_temp_path $work/nginx; uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
    include $work/export/nginx/zarvelo-catalogue.conf;
}
EOF
nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
pids+=($!)
for _ in $(seq 100); do
    curl -s -o /dev/null --cacert ca.pem "https://127.0.0.1:$web/api/category" && break
    sleep 0.1
done
# The reference server makes a picture on its first request: ask once first.
list="/api/wallpaper?start=0&count=10&recommend=1"
thumb="/wallpapers/205_115_100/wp1001.jpg"
curl -s -o /dev/null "http://127.0.0.1:$up$thumb"

# rps and p99 (ms) from h2load's per-request log (start, status, microseconds).
measure() { # url clients [h2load options]
    local url=$1 clients=$2
    shift 2
    rm -f req.log
    timeout $((seconds + 60)) h2load -c "$clients" -m 1 -D "$seconds" --warm-up-time=1 --log-file=req.log "$@" "$url" \
        >h2load.out 2>&1 || true
    python3 - "$seconds" <<'PY'
import sys
seconds = float(sys.argv[1])
times = []
ok = 0
for line in open("req.log"):
    parts = line.split()
    if len(parts) >= 3:
        times.append(int(parts[2]))
        ok += parts[1] == "200"
times.sort()
p99 = times[min(len(times) - 1, int(len(times) * 0.99))] / 1000 if times else float("nan")
print(f"{ok / seconds:9.0f} | {p99:8.1f}")
if not ok:
    sys.stderr.write("h2load got no answer:\n" + open("h2load.out").read())
PY
}

echo "| server | request | clients | requests/s | p99 ms |"
echo "|---|---|---|---|---|"
for target in "export + nginx, HTTP/2 + TLS|https://127.0.0.1:$web|" \
    "export + nginx, HTTP/1.1 + TLS|https://127.0.0.1:$web|--h1" \
    "reference server, HTTP/1.1|http://127.0.0.1:$up|--h1"; do
    IFS='|' read -r name base flags <<<"$target"
    for what in "list page|$list" "thumbnail|$thumb"; do
        IFS='|' read -r label path <<<"$what"
        for clients in 1 50 500; do
            # shellcheck disable=SC2086
            row=$(measure "$base$path" "$clients" $flags)
            echo "| $name | $label | $clients | $row |"
        done
    done
done
