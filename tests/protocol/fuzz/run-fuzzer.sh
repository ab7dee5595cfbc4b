#!/bin/sh
# Builds the protocol fuzzer with clang in its own build dir and runs it on the seed corpus.
# Usage: run-fuzzer.sh BUILD_DIR SECONDS. Exits 77 (a skipped test) only when clang or its
# libFuzzer runtime is missing.
set -eu
build_dir=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v clang++ >/dev/null 2>&1; then
    echo "SKIPPED: the protocol fuzzer needs clang++ (Debian packages clang, libclang-rt-14-dev)" >&2
    exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    echo "SKIPPED: clang++ cannot link libFuzzer with ASan and UBSan (Debian package libclang-rt-14-dev)" >&2
    exit 77
fi

generator=
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    # shellcheck disable=SC2086
    cmake -S "$here" -B "$build_dir" $generator -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None >/dev/null
fi
cmake --build "$build_dir" --target lettrix-protocol-fuzzer -j "$(nproc)"

# New inputs go to a scratch corpus; the committed seeds stay as they are.
mkdir -p "$build_dir/corpus"
"$build_dir/lettrix-protocol-fuzzer" "$build_dir/corpus" "$here/corpus" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build_dir/"
