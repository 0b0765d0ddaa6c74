#!/usr/bin/env bash
# Builds the project with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (installing what it needs when missing) and runs every test there; any report
# fails its test.
# Usage: scripts/sanitize.sh [build-dir]   (default: build-asan)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build-asan}"
source "$here/scripts/packages.sh"

# libclang-rt-14-dev holds the sanitizer runtimes, llvm-14 the symbolizer that
# puts file and line into a report.
install_missing_packages "${zonaris_packages[@]}" clang-14 libclang-rt-14-dev llvm-14
export PATH="/usr/lib/llvm-14/bin:$PATH"

# A report ends its test program with a failure. LeakSanitizer finds nothing in
# the suite, so it stays on without suppressions and a new leak fails its test.
# The build runs each test program to list its tests: these hold there too.
export ASAN_OPTIONS="halt_on_error=1:exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:\
check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=87:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# The build takes ninja's parallelism (or CMAKE_BUILD_PARALLEL_LEVEL), the tests every CPU.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# Unoptimised, with line tables only: half the compile time of -O2 -g, and the
# tests take about as long. The defines stay those of the RelWithDebInfo build.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -gline-tables-only -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DZONARIS_BENCH=OFF >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure
