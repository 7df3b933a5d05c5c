#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

viewer=build/release/bin/zarvelo-viewer
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: no display; starting the viewer under Xvfb (xvfb-run)" >&2
    exec xvfb-run -a "$viewer" "$@"
fi
exec "$viewer" "$@"
