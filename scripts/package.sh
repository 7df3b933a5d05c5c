#!/usr/bin/env bash
# Builds the Debian package build/release/zarvelo_<version>_<arch>.deb from the
# release preset (dependencies computed by dpkg-shlibdeps), and checks it with
# lintian when lintian is installed.
#
#   bash scripts/package.sh
#   sudo apt install ./build/release/zarvelo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
rm -f build/release/zarvelo_*.deb
(cd build/release && cpack -G DEB)

deb=$(ls build/release/zarvelo_*.deb)
echo "package: $deb"
if command -v lintian >/dev/null; then
    lintian --no-tag-display-limit "$deb" || true
fi
