#!/usr/bin/env bash
# Builds the Debian package from a build tree, lists it, and checks that it holds the two
# programs, the man page and the README under /usr and nothing else, and that it depends
# only on the C and C++ runtime.
# Usage: tests/package_test.sh BUILD_DIR   (exit 77: the Debian tools are missing)
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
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
expected=$(printf '%s\n' ./usr/bin/VIEWIT.EXE ./usr/bin/talwick \
  ./usr/share/doc/talwick/README.md ./usr/share/man/man1/talwick.1 | sort)
[ "$files" = "$expected" ] || fail "package files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$files") || true)"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { bad = 1 }
  END { exit bad }' || fail "a program in /usr/bin is not mode 755"

depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "no Depends line (dpkg-shlibdeps did not run)"
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u)
for name in $names; do
  case "$name" in
    libc6 | libstdc++6 | libgcc-s1) ;;
    *) fail "unexpected dependency $name in: $depends" ;;
  esac
done
for needed in libc6 libstdc++6; do
  grep -qxF "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done

# A package unpacked on its own gives the same working programs.
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
"$out/root/usr/bin/talwick" </dev/null >/dev/null 2>&1 && status=0 || status=$?
[ "$status" -eq 2 ] || fail "the packaged talwick without a terminal ended with $status, not 2"

[ $failed -eq 0 ] && echo "OK: package contents and Depends as expected"
exit $failed
