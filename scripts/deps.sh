#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvin needs to build, run and test; a no-op when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libqt6svg6 libboost-context-dev zlib1g-dev
  fonts-ipafont-gothic fonts-liberation2 adwaita-icon-theme
  libgtest-dev libgmock-dev libbenchmark-dev
  nginx-light openssl curl aria2 python3 xdg-user-dirs
  desktop-file-utils strace
  xvfb xauth x11-utils libxtst6 xdg-utils qt6-translations-l10n
  clang-14 libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# sudo resets the environment, so the frontend setting goes through env on the far side of it.
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
echo "Installing: ${missing[*]}"
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
# The stock nginx service is not wanted; tests start their own instance on a free port.
if command -v systemctl >/dev/null 2>&1; then "${sudo[@]}" systemctl disable --now nginx >/dev/null 2>&1 || true; fi
