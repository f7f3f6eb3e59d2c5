# shellcheck shell=bash disable=SC2154 # root is set by the script that sources this
# Shared by the benchmarks, which source it after setting root to the top of the repository.

# release_build TARGET...: a Release build of this tree in build-bench/.
release_build() {
  "$root/scripts/install-deps" ninja-build >/dev/null
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$root/build-bench" --target "$@" >/dev/null
}

# measured_on: the start of a table's first line, when, of which commit and on what it was measured.
measured_on() {
  printf 'Date: %s, kavrilo %s, %s, %s cores' "$(date -u +%Y-%m-%d)" \
    "$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')" \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')" "$(nproc)"
}
