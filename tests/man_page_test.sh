#!/usr/bin/env bash
# The man page formats without a single warning, has the usual sections, and names every
# terminal type the program takes for code page 437 and every command-line option.
# Usage: tests/man_page_test.sh SOURCE_DIR   (exit 77: groff is missing)
set -euo pipefail

source_dir=${1:?usage: $0 SOURCE_DIR}
page="$source_dir/doc/talwick.1"
if ! command -v groff >/dev/null; then
  echo "SKIP: groff is missing (Debian package groff-base)"
  exit 77
fi

failed=0
fail() { echo "FAIL: $*"; failed=1; }

warnings=$(groff -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || fail "groff -ww warns:
$warnings"

# Plain text, one long line per paragraph, so names are never broken across lines.
text=$(groff -man -Tascii -P-cbou -rLL=1000n "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION KEYS FILES VIEWER TERMINAL ENVIRONMENT "EXIT STATUS" \
  DIAGNOSTICS; do
  grep -q "^$section\$" <<<"$text" || fail "no section $section"
done
for file in TALWICK.CFG NODE.DAT ROUTE.FD MMDD.FD error.txt RUNIT.BAT VIEWIT.EXE; do
  grep -qF "$file" <<<"$text" || fail "the page never names $file"
done

# The terminal types listed in the program's charset rule.
terms=$(sed -n '/kPcAnsiTerms\[\] = {/,/};/p; /kBbsClientTerms\[\] = {/,/};/p' \
  "$source_dir/src/console/charset.cc" | grep -o '"[^"]*"' | tr -d '"')
[ -n "$terms" ] || fail "no terminal types found in src/console/charset.cc"
words=$(tr -s ' ,;()' '\n' <<<"$text" | sed 's/\.$//')
for term in $terms; do
  grep -qxF -- "$term" <<<"$words" || fail "the page does not name the terminal type $term"
done

# Every command-line option of the program, in the page and in the README.
options=$(grep -oE '^ *\{"[a-z]+", ' "$source_dir/src/shell/option_table.cc" | grep -oE '[a-z]+' | sed 's/^/--/')
[ -n "$options" ] || fail "no options found in src/shell/option_table.cc"
for option in $options -C -h -V; do
  grep -qF -- "$option" <<<"$words" || fail "the page does not name the option $option"
  grep -qF -- "$option" "$source_dir/README.md" || fail "the README does not name the option $option"
done

# The viewer's page: clean, its sections, and every key of its help screen.
viewer_page="$source_dir/doc/VIEWIT.EXE.1"
warnings=$(groff -ww -z -man "$viewer_page" 2>&1)
[ -z "$warnings" ] || fail "groff -ww warns on the viewer's page:
$warnings"
viewer_text=$(groff -man -Tascii -P-cbou -rLL=1000n "$viewer_page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION KEYS "STATUS LINE" TERMINAL SIGNALS FILES "EXIT STATUS"; do
  grep -q "^$section\$" <<<"$viewer_text" || fail "no section $section in the viewer's page"
done
viewer_words=$(tr -s ' ,;()' '\n' <<<"$viewer_text")
# Every key of the viewer's key table, as the help screen spells it.
keys=$(grep -o 'Binding{"[^"]*' "$source_dir/src/viewer/pager_key_table.cc" | cut -c10-)
[ -n "$keys" ] || fail "no keys found in the viewer's key table"
set -f  # `?` and `*` are keys here, not patterns
for key in $keys; do
  if [[ $key == ESC-* ]]; then
    grep -qF -- "ESC ${key#ESC-}" <<<"$viewer_text" || fail "the viewer's page does not name the key $key"
    continue
  fi
  # A bracket is a key of its own (ESC \(), though the words are split at brackets.
  { [ ${#key} -eq 1 ] && grep -qF -- "ESC $key" <<<"$viewer_text"; } ||
    grep -qxF -- "$key" <<<"$viewer_words" || grep -qF -- "/$key" <<<"$viewer_words" ||
    grep -qF -- "?$key" <<<"$viewer_words" || fail "the viewer's page does not name the key $key"
done

[ $failed -eq 0 ] && echo "OK: the man pages format cleanly and are complete"
exit $failed
