#!/usr/bin/env bash
# Installs into a temporary prefix and checks that exactly the programs and their manual pages
# arrive, that each installed program runs, that each page renders without a warning, and that
# the Debian package holds the same files.
# Usage: install_test.sh BUILD_DIR SAMPLE_BMP PROGRAM...
set -euo pipefail
build=$1
sample=$2
shift 2
programs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null

expected=$(for program in "${programs[@]}"; do echo "bin/$program"; echo "share/man/man1/$program.1"; done | sort)
installed=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$installed" != "$expected" ]; then
  printf 'installed files differ:\n%s\nexpected:\n%s\n' "$installed" "$expected"
  exit 1
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for program in "${programs[@]}"; do
  answer=$("$work/prefix/bin/$program" --version)
  [ "$answer" = "$program $version" ] || { echo "$program --version said: $answer"; exit 1; }
  warnings=$(groff -ww -man -z "$work/prefix/share/man/man1/$program.1" 2>&1)
  [ -z "$warnings" ] || { echo "$program.1: $warnings"; exit 1; }
  MANWIDTH=80 man -l "$work/prefix/share/man/man1/$program.1" 2>&1 >/dev/null | { ! grep .; } ||
    { echo "$program.1 does not render cleanly"; exit 1; }
done

cp "$sample" "$work/PIC.BMP"
(cd "$work" && "$work/prefix/bin/kavrilo" /M3 PIC.BMP)
[ "$(stat -c %s "$work/PIC.SC8")" -eq 54279 ] || { echo "installed kavrilo wrote a wrong file"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/*.deb)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)
if [ "$packaged" != "$expected" ]; then
  printf 'package files differ:\n%s\nexpected:\n%s\n' "$packaged" "$expected"
  exit 1
fi
# Every shared library a program links directly must come from a package the .deb depends on.
depends=$(dpkg-deb -f "$deb" Depends)
for program in "${programs[@]}"; do
  binary="$work/prefix/bin/$program"
  for soname in $(objdump -p "$binary" | awk '$1 == "NEEDED" {print $2}'); do
    library=$(ldd "$binary" | awk -v name="$soname" '$1 == name {print $3}')
    owner=$( (dpkg -S "$library" || dpkg -S "$(readlink -f "$library")") 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || { echo "$program: no package owns $soname"; exit 1; }
    grep -q "\b$owner\b" <<<"$depends" ||
      { echo "$program links $soname from $owner, which the package does not depend on: $depends"; exit 1; }
  done
done
echo "install test passed: ${programs[*]}"
