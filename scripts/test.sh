#!/usr/bin/env bash
# Installs what is missing, builds, runs every test and checks the package; then builds
# the core and its tests again with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them there, and runs each fuzz target for a short time.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$jobs")
# The .deb and the installed tree of that build: lintian, the programs run from the
# package, the desktop files validated.
bash scripts/package-check.sh build

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKADROGRAF_CORE_ONLY=ON -DKADROGRAF_SANITIZE=ON >/dev/null
cmake --build build-sanitize
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs")
# A short run of every fuzz target (clang, sanitizers), so that a regression shows here;
# scripts/fuzz.sh SECONDS runs them for longer.
bash scripts/fuzz.sh "${KADROGRAF_FUZZ_SECONDS:-15}"
echo "All tests passed."
