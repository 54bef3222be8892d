#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the desktop game need.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libsqlite3-dev
  libsdl2-dev libgl-dev libopenal-dev libcurl4-openssl-dev libzip-dev libssl-dev libpng-dev libfreetype-dev libexpat1-dev
  fonts-dejavu-core xvfb xauth libgl1-mesa-dri mesa-utils nginx-light python3-pil)
# clang with libFuzzer, for the fuzz targets
packages+=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
