#!/usr/bin/env bash
# The packages as a user gets them: build both .debs, list them, unpack the command line's
# alone into a temporary root (it must run without Qt), then both into another, run what
# they installed and check the desktop files with the desktop's tools.
#   check.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
cli_deb=$work/out/tirvol_${version}_amd64.deb
gui_deb=$work/out/tirvolx100_${version}_amd64.deb
for deb in "$cli_deb" "$gui_deb"; do [ -f "$deb" ] || fail "no $deb: $(ls "$work/out")"; done

# The files each holds, exactly.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort; }
files "$cli_deb" > "$work/cli.files"
cat > "$work/cli.expected" <<LIST
usr/bin/tirvol
usr/share/bash-completion/completions/tirvol
usr/share/doc/tirvol/changelog.gz
usr/share/doc/tirvol/copyright
usr/share/man/man1/tirvol.1.gz
usr/share/tirvolx100/maps/X100_DEMO_0521.mnu
LIST
files "$gui_deb" > "$work/gui.files"
mime_icons="application-x-tirvolx100-patch application-x-tirvolx100-undo-patch application-x-tirvolx100-map"
cat > "$work/gui.expected" <<LIST
usr/bin/tirvolx100
usr/share/applications/org.tirvol.tirvolx100.desktop
usr/share/doc/tirvolx100/changelog.gz
usr/share/doc/tirvolx100/copyright
$(for s in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ext=png; [ $s = scalable ] && ext=svg
    echo "usr/share/icons/hicolor/$s/apps/tirvolx100.$ext"
    for m in $mime_icons; do echo "usr/share/icons/hicolor/$s/mimetypes/$m.$ext"; done
  done)
usr/share/man/man1/tirvolx100.1.gz
usr/share/metainfo/org.tirvol.tirvolx100.metainfo.xml
usr/share/mime/packages/tirvolx100.xml
LIST
for part in cli gui; do
  sort -o "$work/$part.expected" "$work/$part.expected"
  diff -u "$work/$part.expected" "$work/$part.files" || fail "the $part package's file list"
done

# The command line needs the C and C++ runtime only; the window needs Qt and this tirvol.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
! grep -qi 'qt' <<< "$cli_depends" || fail "tirvol depends on Qt: $cli_depends"
grep -q 'libstdc++6' <<< "$cli_depends" || fail "tirvol's Depends not read from it: $cli_depends"
gui_depends=$(dpkg-deb -f "$gui_deb" Depends)
grep -q libqt6widgets6 <<< "$gui_depends" || fail "Depends computed from the binaries"
grep -qF "tirvol (= $version)" <<< "$gui_depends" || fail "tirvolx100 does not need tirvol"

# The command line alone, unpacked into a root of its own: every library it loads is the
# system's C/C++ runtime, and it runs from there.
cli_root=$work/cli-root
dpkg -x "$cli_deb" "$cli_root"
ldd "$cli_root/usr/bin/tirvol" > "$work/ldd" || fail "ldd tirvol"
! grep -qi 'qt\|not found' "$work/ldd" || { cat "$work/ldd"; fail "tirvol loads Qt or misses a library"; }
"$cli_root/usr/bin/tirvol" --version | grep -qF "$version" || fail "the unpacked tirvol does not run"

root=$work/root
dpkg -x "$cli_deb" "$root"
dpkg -x "$gui_deb" "$root"
share=$root/usr/share
tirvol=$root/usr/bin/tirvol

# The installed programs run from there.
"$tirvol" --version | grep -qF "$version" || fail "tirvol --version: $("$tirvol" --version 2>&1)"
(cd "$work" && "$tirvol" sample "$work/demo.bin" > "$work/sample.out") || fail "tirvol sample"
[ -s "$work/demo.bin" ] || fail "tirvol sample wrote no image"
cmp -s "$work/X100_DEMO_0521.mnu" "$share/tirvolx100/maps/X100_DEMO_0521.mnu" ||
  fail "the installed demonstration map differs from the one tirvol sample writes"
# With no map beside it, the installed system map is the one the opening finds.
rm "$work/X100_DEMO_0521.mnu"
XDG_DATA_HOME=$work/nohome XDG_DATA_DIRS=$share "$tirvol" tree "$work/demo.bin" --json \
  2> /dev/null | grep -qF "$share/tirvolx100/maps/X100_DEMO_0521.mnu" ||
  fail "the installed demonstration map is not found through XDG_DATA_DIRS"

# Desktop integration.
desktop-file-validate "$share/applications/org.tirvol.tirvolx100.desktop" || fail "desktop-file-validate"
grep -q '^Name\[ru\]\|^GenericName\[ru\]' "$share/applications/org.tirvol.tirvolx100.desktop" ||
  fail "no Russian name in the desktop file"
appstreamcli validate --no-net "$share/metainfo/org.tirvol.tirvolx100.metainfo.xml" \
  > "$work/as.log" 2>&1 || { cat "$work/as.log"; fail "appstreamcli validate"; }
mime=$share/mime/packages/tirvolx100.xml
xmllint --noout "$mime" || fail "MIME file is not valid XML"
mkdir -p "$work/mime/packages" && cp "$mime" "$work/mime/packages/"
# (it validates the file; its note that the folder is not searched is no fault)
XDG_DATA_DIRS=$work update-mime-database "$work/mime" > "$work/mime.log" 2>&1 ||
  { cat "$work/mime.log"; fail "update-mime-database"; }
! grep -qiE 'error|invalid|unknown' "$work/mime.log" || { cat "$work/mime.log"; fail "MIME file"; }
for glob in '*.dif' '*.mnu'; do
  grep -qF ":$glob" "$work/mime/globs2" || fail "MIME types name no $glob"
done
! grep -qF '*.bin' "$work/mime/globs2" || fail "*.bin is generic and has no type of ours"

# Manual pages render without a warning; each command and option of --help is in tirvol.1.
for page in tirvol tirvolx100; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" \
    > "$work/$page.txt" 2> "$work/$page.warn" || fail "man -l $page.1"
  [ ! -s "$work/$page.warn" ] || { cat "$work/$page.warn"; fail "man warnings in $page.1"; }
  grep -q "$version" "$work/$page.txt" || fail "$page.1 names no version"
done
commands=$("$tirvol" --help | awk '/^(Команды|Subcommands):/ {on = 1; next} on && /^  [a-z]/ {print $1}')
[ -n "$commands" ] || fail "no commands in tirvol --help"
completion=$share/bash-completion/completions/tirvol
for cmd in $commands; do
  grep -q -- "^  *$cmd\b\|\b$cmd$" "$work/tirvol.txt" || fail "tirvol.1 does not describe $cmd"
  grep -q -- "\b$cmd\b" "$completion" || fail "the completion does not know $cmd"
  for opt in $("$tirvol" "$cmd" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
    grep -qF -- "$opt" "$work/tirvol.txt" || fail "tirvol.1 does not describe $cmd $opt"
    grep -qF -- "$opt" "$completion" || fail "the completion does not offer $cmd $opt"
  done
done

# The completion loads in bash and completes `tirvol sa` to sample and save.
got=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  COMP_WORDS=(tirvol sa); COMP_CWORD=1; COMP_LINE="tirvol sa"; COMP_POINT=${#COMP_LINE}
  _tirvol tirvol sa tirvol
  printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion")
[ "$got" = "sample save " ] || fail "tirvol sa completes to '$got'"

# What the completion offers after "tirvol CMD -" is exactly what "tirvol CMD --help" lists,
# command by command; "tirvol help " completes to the commands.
complete_words() { # the words after "tirvol ARGS..."
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=(tirvol "$@"); COMP_CWORD=$#; COMP_LINE="tirvol $*"; COMP_POINT=${#COMP_LINE}
    _tirvol tirvol "${@: -1}" tirvol
    printf "%s\n" "${COMPREPLY[@]}" | sort -u' _ "$completion" "$@"
}
for cmd in $commands; do
  want=$("$tirvol" "$cmd" --help | awk '/^  -/ {print $1}' | tr ',' '\n' | sort -u)
  got=$(complete_words "$cmd" -)
  [ "$got" = "$want" ] || fail "tirvol $cmd: the completion offers $(echo $got), --help lists $(echo $want)"
done
[ "$(complete_words help "" | tr '\n' ' ')" = "$(echo "$commands" | sort | tr '\n' ' ')" ] ||
  fail "tirvol help completes to $(complete_words help "")"

# lintian: no errors (make package's hardened build is checked for warnings and info tags too).
lintian --allow-root "$cli_deb" "$gui_deb" > "$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E:' "$work/lintian.log" || fail "lintian errors"
echo "packages ok: $(cat "$work/cli.files" "$work/gui.files" | wc -l) files"
