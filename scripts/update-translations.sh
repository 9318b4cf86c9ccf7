#!/usr/bin/env bash
# Refreshes the English translation's source, translations/kadrograf_en.ts, from the
# texts marked in the viewer's code (tr, QT_TR_NOOP, QT_TRANSLATE_NOOP): new texts come
# in unfinished, texts gone from the code go from the file. Translate the new ones there
# (by hand or in Qt Linguist); the build compiles the file with lrelease.
# With an argument, refreshes that file instead (a test refreshes a copy and expects no
# change).
set -euo pipefail
ts=$(realpath "${1:-$(dirname "$0")/../translations/kadrograf_en.ts}")
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
# No line numbers in the file, so that editing the code does not change it.
"$lupdate" -silent -locations none -no-obsolete -source-language ru_RU -target-language en -I src \
    src/app src/ui src/export -ts "$ts"
