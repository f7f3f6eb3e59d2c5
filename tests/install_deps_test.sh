#!/usr/bin/env bash
# scripts/install-deps on a machine where nothing is installed yet, with apt-get, dpkg-query and
# sudo replaced by stand-ins that log what apt-get is asked: building asks for none of the
# packages that only the tests use (scripts/convert-sample's set-up), --tests for every one; one
# line on standard error says what is installed and why before apt-get runs, and dpkg's lines
# stay off the output.
# Usage: install_deps_test.sh INSTALL_DEPS
set -euo pipefail
install_deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
cat >"$work/bin/apt-get" <<STANDIN
#!/bin/sh
echo "apt-get \$*" >>"$work/apt.log"
echo "apt-get ran" >&2
case "\$*" in
  *" -s "*) echo "Conf cmake (3.25.1-1 Debian:12)" ;;
  *install*) echo "Unpacking cmake (3.25.1-1) ..."; echo "Setting up cmake (3.25.1-1) ..." ;;
esac
STANDIN
chmod +x "$work"/bin/*
test_only=(libgtest-dev lintian openmsx cbios python3 chromium python3-selenium)

failed=0
for asked in build --tests; do
  flags=()
  [ "$asked" = build ] || flags=("$asked")
  rm -f "$work/apt.log"
  PATH="$work/bin:$PATH" "$install_deps" "${flags[@]}" >"$work/out" 2>"$work/err"
  # The words of the real install, not of its simulation, that are no options.
  installed=" $(grep '^apt-get install ' "$work/apt.log" | grep -v ' -s ' | tr ' ' '\n' | grep -v -e '^-' -e '^apt-get$' -e '^install$' | tr '\n' ' ') "
  first_line=$(head -n 1 "$work/err")
  [[ "$installed" == *" cmake "* ]] || { echo "$asked: cmake is not installed:$installed"; failed=1; }
  for package in "${test_only[@]}"; do
    if [ "$asked" = build ] && [[ "$installed" == *" $package "* ]]; then
      echo "building installs $package, which only the tests use"; failed=1
    elif [ "$asked" = --tests ] && [[ "$installed" != *" $package "* ]]; then
      echo "--tests does not install $package"; failed=1
    fi
  done
  [[ "$first_line" == "install-deps: installing "*cmake*" to build kavrilo"* ]] ||
    { echo "$asked: the first line is not what is installed and why: $first_line"; failed=1; }
  [ ! -s "$work/out" ] || { echo "$asked: apt's lines reach the output:"; cat "$work/out"; failed=1; }
done
exit $failed
