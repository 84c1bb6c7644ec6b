#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvin needs to build, run and test; a no-op when all are present.
# Their services are not started (see below); QUORVIN_POLICY_RC_D names another policy-rc.d path
# (for the script's own test).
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

# No service of these packages is started by their installation: the tests run their own nginx
# on ports of their own, and the stock one would serve port 80 to everyone (or fail to start,
# and so fail the install, where port 80 is taken). A policy-rc.d that refuses every start
# stands for the install alone; one that was there before is put back after it.
policy="${QUORVIN_POLICY_RC_D:-/usr/sbin/policy-rc.d}"
saved="$policy.quorvin-saved"
mark="# quorvin scripts/deps.sh: no service starts while packages are installed"
put_back_policy() {
  if [ -e "$saved" ] || [ -L "$saved" ]; then
    "${sudo[@]}" mv -f "$saved" "$policy"
  else
    "${sudo[@]}" rm -f "$policy"
  fi
}
# Ours, left by a run that was cut off: the one before it comes back first.
if [ -f "$policy" ] && grep -qxF "$mark" "$policy" 2>/dev/null; then put_back_policy; fi
if [ -e "$policy" ] || [ -L "$policy" ]; then "${sudo[@]}" mv -f "$policy" "$saved"; fi
trap put_back_policy EXIT
printf '#!/bin/sh\n%s\nexit 101\n' "$mark" | "${sudo[@]}" tee "$policy" >/dev/null
"${sudo[@]}" chmod 755 "$policy"
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
put_back_policy
trap - EXIT

# Nor is the nginx installed here started at the next boot.
if [[ " ${missing[*]} " == *" nginx-light "* ]]; then
  if command -v systemctl >/dev/null 2>&1; then
    "${sudo[@]}" systemctl disable nginx >/dev/null 2>&1 || true
  elif command -v update-rc.d >/dev/null 2>&1; then
    "${sudo[@]}" update-rc.d nginx disable >/dev/null 2>&1 || true
  fi
fi
