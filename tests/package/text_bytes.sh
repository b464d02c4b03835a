#!/usr/bin/env bash
# The documents a user reads as shipped: README.md holds no control bytes (a "\x10" written
# in it must stay those four characters), and the Windows README.txt opens right in old
# Notepad: a UTF-8 byte order mark, CR LF line ends and valid UTF-8.
#   text_bytes.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

if LC_ALL=C grep -nP '[\x00-\x09\x0b-\x1f\x7f]' "$src/README.md"; then
  fail "README.md holds control bytes (lines above)"
fi

txt=$src/packaging/windows/README.txt
[ "$(head -c 3 "$txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no BOM"
lf=$(tr -cd '\n' < "$txt" | wc -c)
crlf=$(grep -c $'\r$' "$txt" || true)
[ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] || fail "README.txt: $crlf of $lf lines end in CR LF"
[ "$(tail -c 2 "$txt" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "README.txt's last line"
iconv -f UTF-8 -t UTF-8 "$txt" > /dev/null || fail "README.txt is not UTF-8"
echo "text bytes ok"
