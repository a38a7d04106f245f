#!/usr/bin/env bash
# The bash completion script, sourced into a bash of its own and asked as readline asks
# it: for each line up to the cursor, the replies it gives.
# Usage: tests/completion_test.sh SCRIPT TALWICK_BINARY
set -uo pipefail

script=${1:?usage: $0 SCRIPT TALWICK_BINARY}
binary=$(realpath "${2:?usage: $0 SCRIPT TALWICK_BINARY}")
script=$(realpath "$script")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home" "$work/home/fido" "$work/home/files" "$work/home/my fido"
ln -s "$binary" "$work/bin/talwick"
export PATH="$work/bin:$PATH" LANG=C.UTF-8
cd "$work/home" || exit 1
printf '1:1/1\r\nThe Board\r\nSam Sysop\r\n' >TALWICK.CFG
cp TALWICK.CFG fido/
cp TALWICK.CFG "my fido"/
talwick --add 1:234/5 nnnn && talwick --add 1:234/50 nnnn &&
  talwick -C fido --add 2:345/6 nnnn && talwick -C fido --add '2:345/7 x' nnnn &&
  talwick -C "my fido" --add 3:1/1 nnnn || exit 1
: >a-file
# Addresses anyone who can write NODE.DAT could plant: shell code, quotes, braces, glob
# characters. Completion must offer each as the one word it is and run none of it.
planted=('1:2/$(touch P1)' '1:2/`touch P2`' "1:2/o'k" '1:2/{a,b}' '1:2/"q"' '1:2/*' '1:2/$HOME')
mkdir planted && cp TALWICK.CFG planted/
for address in "${planted[@]}"; do
  talwick -C planted --add "$address" nnnn || exit 1
done

# shellcheck source=/dev/null
source "$script"
complete -p talwick >/dev/null || { echo "FAIL: the script registers no completion for talwick"; exit 1; }

failed=0
# expect LINE REPLY...: the replies, in order, one argument each.
expect() {
  local line=$1
  shift
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _talwick
  local got want
  got=$(printf '<%s>' "${COMPREPLY[@]}")
  want=$(printf '<%s>' "$@")
  [ $# -eq 0 ] && want='<>'
  [ ${#COMPREPLY[@]} -eq 0 ] && got='<>'
  if [ "$got" != "$want" ]; then
    echo "FAIL: [$line] gives $got, not $want"
    failed=1
  fi
}

expect "talwick --li" --list
expect "talwick --d" --directory= --drop
all=(-C --directory= --list --make --add --drop --edit --import --recover --check --nodelist
  --wait -h --help -V --version)
expect "talwick -" "${all[@]}"
expect "talwick --make -" "${all[@]}"
# Files after the options that read one.
expect "talwick --import a-" a-file
expect "talwick -C fido --recover a-" a-file
expect "talwick --check --nodelist a-" a-file
# Nothing after --wait but the seconds the sysop types.
expect "talwick --wait "
expect "talwick --wa" --wait
# Directories only, after -C in each of its forms.
expect "talwick -C f" files fido
expect "talwick -C fi" files fido
expect "talwick -C a-" 
expect "talwick -Cfi" -Cfiles -Cfido
expect "talwick --directory=fi" files fido
expect "talwick --directory fi" files fido
expect "talwick --dir fi" files fido
expect "talwick --di fido --dr 2" 2:345/6 '2:345/7\ x'
expect "talwick --imp fi" files fido
# Addresses of the chosen directory's NODE.DAT; bash splits words at ':', so the reply
# is what follows the last ':' of the word.
expect "talwick --drop " 1:234/5 1:234/50
expect "talwick --edit 1:234/5" 234/5 234/50
expect "talwick -C fido --drop " 2:345/6 '2:345/7\ x'
expect "talwick -Cfido --edit 2:345/7" '345/7\ x'
expect "talwick --directory=fido --drop 2" 2:345/6 '2:345/7\ x'
expect "talwick -C no-such-dir --drop "
# A directory with a blank, quoted or escaped; the --opt=VALUE forms.
expect "talwick -C my\\ fido --drop " 3:1/1
expect "talwick -C 'my fido' --drop 3" 3:1/1
expect "talwick -C \"my fido\" --edit " 3:1/1
expect "talwick --drop=1:234/5" 234/5 234/50
expect "talwick --edit=" 1:234/5 1:234/50
expect "talwick -Cfido --drop=2:345/7" '345/7\ x'
expect "talwick --import=a-" a-file
expect "talwick --nodelist=a-" a-file
expect "talwick --directory=my" "my fido"
# Letters already typed stay; each planted address is one reply, quoted, run never.
expect "talwick -C planted --drop 1:2/o" "2/o\\'k"
expect "talwick -C planted --drop 1:2/{" '2/\{a\,b\}'
expect "talwick -C planted --drop 1:2/\\\$" '2/\$\(touch\ P1\)' '2/\$HOME'
expect "talwick -C planted --drop 1:2/\\\`" '2/\`touch\ P2\`'
expect "talwick -C planted --drop 1:2/\\*" '2/\*'
expect "talwick -C planted --drop 1:2/\\\"" '2/\"q\"'
[ -e P1 ] || [ -e P2 ] || [ -e planted/P1 ] || [ -e planted/P2 ] && { echo "FAIL: completion ran a planted address"; failed=1; }
# A new address and the flags are the sysop's to type.
expect "talwick --add "
expect "talwick --edit 1:234/5 "

# Every long option the usage names is offered: a new option cannot be forgotten here.
COMP_LINE="talwick --" COMP_POINT=10
_talwick
offered=$(printf '%s\n' "${COMPREPLY[@]}" | tr -d =)
for option in $(talwick --help | grep -oE -- '--[a-z]+' | sort -u); do
  grep -qxF -- "$option" <<<"$offered" || { echo "FAIL: $option is not completed"; failed=1; }
done

[ $failed -eq 0 ] && echo "OK: the completion gives what was expected"
exit $failed
