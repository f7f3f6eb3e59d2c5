#!/usr/bin/env bash
# Builds the programs alone in a tree of its own, as scripts/convert-sample builds them, installs
# that into a temporary prefix and checks that exactly the programs, their manual pages and the
# package's changelog and copyright file arrive, that each installed program runs, that each page
# renders without a warning and names the version, that the documents are what Debian wants, that
# the Debian package holds the same files and shows its description as written, and that lintian,
# where it is installed, finds nothing in the package to fix.
# Usage: install_test.sh SAMPLE_BMP PROGRAM...
set -euo pipefail
sample=$1
shift
programs=("$@")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Configured as where only what building needs is installed: without GoogleTest.
build=$work/build
cmake -S "$source_dir" -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build "$build" --parallel 4 --target "${programs[@]}" >/dev/null
cmake --install "$build" --prefix "$work/prefix" >/dev/null

package=$(sed -n 's/^CMAKE_PROJECT_NAME:STATIC=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
doc=share/doc/$package
expected=$( (for program in "${programs[@]}"; do echo "bin/$program"; echo "share/man/man1/$program.1.gz"; done
             echo "$doc/changelog.gz"; echo "$doc/copyright") | sort)
installed=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$installed" != "$expected" ]; then
  printf 'installed files differ:\n%s\nexpected:\n%s\n' "$installed" "$expected"
  exit 1
fi

# Compressed at the strongest level (XFL 2) with neither a name (FLG 0) nor a time stamp (MTIME
# 0), so that every build gives the same bytes.
for compressed in $(cd "$work/prefix" && find . -name '*.gz'); do
  header=$(od -An -tx1 -j3 -N6 "$work/prefix/$compressed" | tr -d ' \n')
  [ "$header" = 000000000002 ] || { echo "$compressed: gzip header $header is not that of gzip -9n"; exit 1; }
done

for program in "${programs[@]}"; do
  answer=$("$work/prefix/bin/$program" --version)
  [ "$answer" = "$program $version" ] || { echo "$program --version said: $answer"; exit 1; }
  page="$work/prefix/share/man/man1/$program.1.gz"
  warnings=$(zcat "$page" | groff -ww -man -z 2>&1)
  [ -z "$warnings" ] || { echo "$program.1: $warnings"; exit 1; }
  MANWIDTH=80 man -l "$page" >"$work/page.txt" 2>"$work/page-errors.txt"
  [ ! -s "$work/page-errors.txt" ] || { echo "$program.1 does not render cleanly:"; cat "$work/page-errors.txt"; exit 1; }
  tail -n 1 "$work/page.txt" | grep -q "^$package $version " ||
    { echo "$program.1 does not name version $version: $(tail -n 1 "$work/page.txt")"; exit 1; }
  # The source page is read with man -l too: it must show no placeholder that only the build fills.
  if MANWIDTH=80 man -l "$source_dir/man/$program.1" 2>&1 | grep '@[A-Za-z_]*@'; then
    echo "man/$program.1 shows a placeholder"; exit 1
  fi
done

zcat "$work/prefix/$doc/changelog.gz" >"$work/changelog"
newest=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$newest" = "$version" ] || { echo "the changelog's newest entry is $newest, not $version"; exit 1; }
# The copyright file carries the licence text of LICENSE whole, one space in, blank lines as ".".
licence=$(sed '1,/^Copyright (c) /d' "$source_dir/LICENSE" | sed '/./,$!d')
carried=$(sed '1,/^License: Expat$/d' "$work/prefix/$doc/copyright" | sed 's/^ //; s/^\.$//')
[ "$carried" = "$licence" ] || { echo "the copyright file does not carry the licence text of LICENSE"; exit 1; }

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
# The summary, then packaging/description.txt one space in with a blank line as " .", and nothing
# escaped: CPack's reading of a description file makes an apostrophe "&apos;".
summary=$(sed -n 's/^CMAKE_PROJECT_DESCRIPTION:STATIC=//p' "$build/CMakeCache.txt")
description=$(echo "$summary"; sed 's/^$/./; s/^/ /' "$source_dir/packaging/description.txt")
[ "$(dpkg-deb -f "$deb" Description)" = "$description" ] ||
  { printf 'the package description is not the one written:\n%s\n' "$(dpkg-deb -f "$deb" Description)"; exit 1; }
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
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$(dpkg-deb -f "$deb" Maintainer)" ] ||
  { echo "the changelog and the package name different maintainers"; exit 1; }

if command -v lintian >/dev/null; then
  # Warnings fail as errors do: lintian gives none on this package that a maintainer would leave.
  report=$(lintian --fail-on error,warning "$deb" 2>&1) || { printf 'lintian:\n%s\n' "$report"; exit 1; }
else
  echo "lintian is not installed: the package was not checked by it"
fi
echo "install test passed: ${programs[*]}"
