#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program (run), runs
# every test (test), builds and runs the core tests under AddressSanitizer
# and UndefinedBehaviorSanitizer (sanitize), or builds the file reader's
# libFuzzer harness with clang, replays its seed files and fuzzes for a while
# (fuzz; VANTOREL_FUZZ_SECONDS sets how long, 60 by default). Safe to run
# again at any time.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
shift || true

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev qt6-svg-dev qt6-translations-l10n libmd4c-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          fonts-ipafont-gothic xvfb xauth xdotool x11-apps python3 shared-mime-info
          clang libclang-rt-14-dev
          lintian desktop-file-utils appstream xclip libxml2-utils file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
case "$mode" in
  run)
    cmake -S . -B build -G Ninja -DVANTOREL_BUILD_TESTS=OFF -DVANTOREL_BUILD_BENCH=OFF
    cmake --build build --target vantorel -j "$jobs"
    exec build/bin/vantorel "$@"
    ;;
  test)
    cmake -S . -B build -G Ninja -DVANTOREL_BUILD_TESTS=ON
    cmake --build build -j "$jobs"
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  sanitize)
    cmake -S . -B build-asan -G Ninja -DVANTOREL_SANITIZE=ON -DVANTOREL_BUILD_GUI=OFF \
          -DVANTOREL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
  fuzz)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVANTOREL_BUILD_FUZZ=ON -DVANTOREL_BUILD_GUI=OFF \
          -DVANTOREL_BUILD_TESTS=OFF -DVANTOREL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build-fuzz --target vantorel_load_fuzzer -j "$jobs"
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    fuzzer=build-fuzz/bin/vantorel_load_fuzzer
    # Every seed file once (a failing seed is a regression), then new inputs:
    # a crash, a sanitizer report, a leak, an input running over 10 seconds
    # or an allocation of 64 MB fails the run; the harness itself also fails
    # a load that holds far more memory than its input is long.
    "$fuzzer" fuzz/corpus/*
    mkdir -p fuzz/corpus-work
    "$fuzzer" -max_total_time="${VANTOREL_FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 \
              -malloc_limit_mb=64 -max_len=16384 -print_final_stats=1 -artifact_prefix=build-fuzz/ \
              fuzz/corpus-work fuzz/corpus
    ;;
  *)
    echo "usage: $0 run|test|sanitize|fuzz [program arguments]" >&2
    exit 2
    ;;
esac
