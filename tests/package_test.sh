#!/usr/bin/env bash
# Builds the Debian package from a build tree, lists it, and checks that it holds talwick,
# its viewer in the helper directory, the manual pages compressed and the documents under
# /usr and nothing else, that it depends only on the C and C++ runtime, and that lintian
# finds no error and no warning in it (nor, in an optimised build, a missing hardening
# flag or an unneeded section).
# Usage: tests/package_test.sh [--lintian] BUILD_DIR
#   --lintian: lintian must be there (else it is only run when installed)
#   exit 77: the Debian tools are missing
set -euo pipefail

need_lintian=0
if [ "${1:-}" = --lintian ]; then
  need_lintian=1
  shift
fi
build=$(cd "${1:?usage: $0 [--lintian] BUILD_DIR}" && pwd)
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
source_dir=$(cache_value CMAKE_HOME_DIRECTORY)
build_type=$(cache_value CMAKE_BUILD_TYPE)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian package dpkg-dev)"
    exit 77
  fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  exit 1
}
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb in $out"; ls "$out"; exit 1; }
deb=${debs[0]}

echo "== $(basename "$deb")"
dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Package Version Architecture Depends

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Every entry that is not a directory.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=$(
  printf '%s\n' ./usr/bin/talwick ./usr/libexec/talwick/VIEWIT.EXE ./usr/share/doc/talwick/README.md.gz \
    ./usr/share/bash-completion/completions/talwick \
    ./usr/share/doc/talwick/menu.svg ./usr/share/doc/talwick/copyright \
    ./usr/share/doc/talwick/changelog.gz ./usr/share/lintian/overrides/talwick
  for page in "$source_dir"/doc/*.1; do echo "./usr/share/man/man1/$(basename "$page").gz"; done
)
expected=$(sort <<<"$expected")
[ "$files" = "$expected" ] || fail "package files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$files") || true)"

dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/talwick" || $6 == "./usr/libexec/talwick/VIEWIT.EXE" {
  if ($1 != "-rwxr-xr-x") bad = 1 } END { exit bad }' || fail "a program is not mode 755"

depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "no Depends line (dpkg-shlibdeps did not run)"
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u)
for name in $names; do
  case "$name" in
    libc6 | libstdc++6 | libgcc-s1 | libtinfo6) ;;
    *) fail "unexpected dependency $name in: $depends" ;;
  esac
done
for needed in libc6 libstdc++6; do
  grep -qxF "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done
# The completion works only where bash-completion loads it.
[ "$(dpkg-deb -f "$deb" Recommends)" = bash-completion ] || fail "Recommends is not bash-completion"

# A package unpacked on its own gives the same working programs.
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
"$out/root/usr/bin/talwick" </dev/null >/dev/null 2>&1 && status=0 || status=$?
[ "$status" -eq 2 ] || fail "the packaged talwick without a terminal ended with $status, not 2"

if command -v lintian >/dev/null; then
  # As root lintian wants to be told that this is meant.
  as_root=()
  [ "$(id -u)" -ne 0 ] || as_root=(--allow-root)
  lintian "${as_root[@]}" --fail-on error,warning --display-info --tag-display-limit 0 "$deb" \
    >"$out/lintian.log" 2>&1 && status=0 || status=$?
  echo "== lintian"
  cat "$out/lintian.log"
  [ "$status" -eq 0 ] || fail "lintian reports errors or warnings (status $status)"
  # The fortified functions need optimisation; a Debug build goes without them.
  tags='hardening-no-bindnow|hardening-no-relro|hardening-no-pie|hardening-no-stackprotector|binary-has-unneeded-section'
  [ "$build_type" = Debug ] || tags="$tags|hardening-no-fortify-functions"
  grep -Eq "^I: talwick: ($tags) " "$out/lintian.log" && fail "a program lacks hardening or stripping"
elif [ $need_lintian -eq 1 ]; then
  fail "lintian is missing (Debian package lintian)"
else
  echo "NOTE: lintian is not installed: the package was not checked against Debian's rules"
fi

[ $failed -eq 0 ] && echo "OK: package contents, Depends and lintian as expected"
exit $failed
