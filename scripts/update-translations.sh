#!/usr/bin/env bash
# Refreshes translations/zarvelo_en.ts from the sources: new texts are added
# unfinished (translate them, then rebuild), texts no longer in the sources are
# dropped. The test command checks that the file is current and complete.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
"$lupdate" -silent -no-obsolete -locations none -I "$PWD" -source-language zh_CN -target-language en \
    app ui service remote wallpaper catalogue settings platform suite net imaging \
    tools/skin-gen -ts translations/zarvelo_en.ts
