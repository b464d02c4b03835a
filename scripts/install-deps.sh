#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# As root it runs apt-get directly, otherwise through sudo; it says clearly when neither works.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev xvfb xauth
  # Qt's own Russian texts for its dialogs and buttons.
  qt6-translations-l10n
  # The real window under a window manager, driven and photographed as a user sees it.
  openbox xdotool imagemagick
  # The package and its check: the .deb, its installed files, the desktop integration.
  dpkg-dev fakeroot file lintian desktop-file-utils appstream libxml2-utils man-db
  bash-completion
)
for extra in "$@"; do
  case "$extra" in
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    --lint) packages+=(clang-tidy) ;;
    --icons) packages+=(librsvg2-bin) ;; # packaging/icons/render.sh
    # tirvol.exe: the MinGW-w64 cross compiler (posix threads), GoogleTest's sources to build
    # with it, wine to run the tests, zip for the archive.
    --windows) packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64 zip) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Устанавливаю пакеты: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  echo "Нужны пакеты Debian: ${missing[*]}" >&2
  echo "Установите их от имени root: apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -q
"${run[@]}" apt-get install -y -q "${missing[@]}"
