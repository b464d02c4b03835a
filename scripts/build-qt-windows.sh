#!/usr/bin/env bash
# Builds Qt's base module (Core, Gui, Widgets, Test and the Windows platform plugin) for
# 64-bit Windows with Debian's MinGW-w64 from Debian's own qt6-base source package, once, into
# a cache folder outside the clone; later runs find it there and return at once.
#   build-qt-windows.sh          builds when needed, prints the prefix on the last line
#   build-qt-windows.sh --print  prints the prefix the build would use, builds nothing
# The cache folder is keyed on the version of the source package and of the cross compiler
# and its runtime, so an upgrade of either builds anew beside the old one.
#   TIRVOL_QT_CACHE   the cache's parent folder (default /var/cache/tirvolx100 when it can be
#                     written, otherwise $XDG_CACHE_HOME/tirvolx100)
#   TIRVOL_QT_JOBS    parallel compile jobs (default 8), run under nice
set -euo pipefail

mingw=x86_64-w64-mingw32
version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null; }
qt_version=$(version_of qt6-base-dev)
gcc_version=$(version_of g++-mingw-w64-x86-64-posix)
crt_version=$(version_of mingw-w64-x86-64-dev)
if [ -z "$qt_version" ] || [ -z "$gcc_version" ] || [ -z "$crt_version" ]; then
  echo "Нет qt6-base-dev или MinGW-w64: запустите bash scripts/install-deps.sh --windows" >&2
  exit 1
fi
# Only letters, digits, dots and dashes in a folder name: 6.4.2+dfsg-10 -> 6.4.2-dfsg-10.
key=$(printf 'qt6-base-%s_gcc-%s_mingw-%s' "$qt_version" "$gcc_version" "$crt_version" |
  tr -c 'A-Za-z0-9._\n-' '-')

if [ -n "${TIRVOL_QT_CACHE:-}" ]; then
  cache=$TIRVOL_QT_CACHE
elif mkdir -p /var/cache/tirvolx100 2>/dev/null && [ -w /var/cache/tirvolx100 ]; then
  cache=/var/cache/tirvolx100
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/tirvolx100
fi
prefix=$cache/$key
if [ "${1:-}" = --print ]; then
  echo "$prefix"
  exit 0
fi
ready() { [ -f "$prefix/.complete" ]; }
# What the build itself does not make, put beside it (again when missing):
#  - Qt's own Russian texts (the buttons of its dialogs), where its programs look for them;
#  - the fonts of Qt's offscreen platform, which on Windows reads them from lib/fonts instead
#    of asking the system: DejaVu Sans, what fontconfig gives the window's tests on Linux, so
#    that texts measure the same under wine.
finish() {
  local qm=/usr/share/qt6/translations/qtbase_ru.qm fonts=/usr/share/fonts/truetype/dejavu
  if [ ! -f "$qm" ] || [ ! -f "$fonts/DejaVuSans.ttf" ]; then
    echo "Нет $qm или шрифтов DejaVu: запустите bash scripts/install-deps.sh --windows" >&2
    exit 1
  fi
  mkdir -p "$prefix/translations" "$prefix/lib/fonts"
  cp -u "$qm" "$prefix/translations/"
  cp -u "$fonts"/DejaVuSans.ttf "$fonts"/DejaVuSans-Bold.ttf "$fonts"/DejaVuSans-Oblique.ttf \
    "$fonts"/DejaVuSans-BoldOblique.ttf "$prefix/lib/fonts/"
}
if ready; then
  finish
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time: a second caller waits for the first and then finds the cache filled.
exec 9>"$cache/.$key.lock"
flock 9
if ready; then
  finish
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work=$cache/.$key.work
rm -rf "$work" "$prefix"
mkdir -p "$work"
cd "$work"

# apt-get source needs a deb-src line for the suites the machine installs from.
if ! apt-get source --print-uris qt6-base="$qt_version" >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Нужна строка deb-src для исходников Debian; добавьте её от имени root" >&2
    exit 1
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in *tirvolx100-src.sources) continue ;; esac
    grep -q '^Types:.*deb-src' "$f" && continue
    grep -q '^URIs:.*debian' "$f" || continue
    sed -n '/^Types:/s/.*/Types: deb-src/p; /^\(URIs\|Suites\|Components\|Signed-By\):/p; /^$/p' \
      "$f"
  done >/etc/apt/sources.list.d/tirvolx100-src.sources
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list \
      >>/etc/apt/sources.list.d/tirvolx100-src.sources
  fi
  apt-get update -q
fi
# dpkg-source applies the package's own patches (the security fixes among them) on unpacking.
apt-get source -q qt6-base="$qt_version" >source.log 2>&1 || {
  cat source.log >&2
  exit 1
}
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
  echo "Исходники qt6-base не распакованы в $work" >&2
  exit 1
fi

# The toolchain is kept with the prefix: Qt's generated qt.toolchain.cmake names it by path.
mkdir -p "$prefix"
cat >"$prefix/mingw-toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $mingw-gcc-posix)
set(CMAKE_CXX_COMPILER $mingw-g++-posix)
set(CMAKE_RC_COMPILER $mingw-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$mingw)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

jobs=${TIRVOL_QT_JOBS:-8}
echo "Собираю Qt $qt_version для Windows в $prefix (несколько минут, журнал: $work/build.log)"
{
  # Shared DLLs; the third-party libraries Qt bundles, so that no further DLL is needed; no
  # OpenGL (the window draws with the raster engine) and no tablet input (its header is not
  # in Debian's source).
  cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_icu=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF \
    -DFEATURE_tabletevent=OFF
  nice -n 10 cmake --build "$work/build" -j "$jobs"
  cmake --install "$work/build"
} >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  echo "Сборка Qt не удалась; журнал целиком: $work/build.log" >&2
  rm -rf "$prefix"
  exit 1
}
finish
cp "$work/build.log" "$prefix/build.log"
echo "$(($(date +%s) - started)) s" >"$prefix/build-seconds"
touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "Qt для Windows собран за $(cat "$prefix/build-seconds")"
echo "$prefix"
