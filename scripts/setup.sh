#!/usr/bin/env bash
# Installs every Debian package the build and the tests need and prepares the
# Wine prefix. Idempotent: quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev python3 zip unzip file
  g++-mingw-w64-i686-win32 libz-mingw-w64-dev
  wine wine32:i386 winbind
  g++-multilib
  openjdk-17-jdk-headless openjdk-17-jre-headless:i386
  libpam0g-dev libpam0g:i386 libpam-modules:i386 libpam-modules
  libpam-wrapper libpam-wrapper:i386
  libgtest-dev junit5 zlib1g-dev libarchive-tools
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  apt_opts=(-y -q -o DPkg::Lock::Timeout=600)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get "${apt_opts[@]}" update
  # The amd64 JDK and the i386 JRE must come from one version: install together.
  apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}"
fi

here=$(cd "$(dirname "$0")" && pwd)

# rsync for both Linux architectures, carried in the setup archive: taken
# from Debian's packages into the cache that the build reads.
deps="${PAYLOAD_DEPS_DIR:-$here/../.cache/payload}"
if [ ! -x "$deps/rsync32" ] || [ ! -x "$deps/rsync64" ]; then
  mkdir -p "$deps/debs"
  (
    cd "$deps/debs"
    rm -f rsync_*.deb
    apt-get -q download rsync:i386 rsync:amd64 2>/dev/null ||
      { apt-get -q -o DPkg::Lock::Timeout=600 update >/dev/null && apt-get -q download rsync:i386 rsync:amd64; }
    for arch in i386:32 amd64:64; do
      rm -rf "x-${arch%%:*}"
      dpkg-deb -x rsync_*_"${arch%%:*}".deb "x-${arch%%:*}"
      install -m 0755 "x-${arch%%:*}/usr/bin/rsync" "../rsync${arch##*:}"
    done
  )
fi

# Wine prefix: 32-bit, no graphics, no crash dialog.
"$here/wineprefix.sh"
