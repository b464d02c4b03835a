#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# As root it runs apt-get directly, otherwise through sudo; it says clearly when neither works.
set -euo pipefail
build_qt=0

packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev xvfb xauth
  # Qt's own Russian texts for its dialogs and buttons.
  qt6-translations-l10n
  # The real window under a window manager, driven and photographed as a user sees it.
  openbox xdotool imagemagick
  # xprop: the hints a window gives the window manager.
  x11-utils
  # The package and its check: the .deb, its installed files, the desktop integration.
  dpkg-dev fakeroot file lintian desktop-file-utils appstream libxml2-utils man-db
  bash-completion
)
for extra in "$@"; do
  case "$extra" in
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    --lint) packages+=(clang-tidy clang-format) ;;
    --icons) packages+=(librsvg2-bin) ;; # packaging/icons/render.sh
    # The Windows build: the MinGW-w64 cross compiler (posix threads), GoogleTest's sources to
    # build with it, wine to run the tests, zip for the archive, makensis for the installer.
    # Qt for MinGW is built from Debian's qt6-base source (scripts/build-qt-windows.sh) with
    # the host's Qt tools (moc, rcc, uic), perl and Ninja; qt6-translations-l10n gives it the
    # Russian texts of Qt's own dialogs, fonts-dejavu-core the fonts of its offscreen platform.
    --windows)
      packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64 zip nsis perl
        qt6-base-dev-tools fonts-dejavu-core)
      build_qt=1
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Qt for Windows once into its cache outside the clone (a few minutes the first time).
qt_for_windows() {
  if [ "$build_qt" = 1 ]; then
    bash "$(dirname "$0")/build-qt-windows.sh" >&2
  fi
}
if [ ${#missing[@]} -eq 0 ]; then
  qt_for_windows
  exit 0
fi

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
qt_for_windows
