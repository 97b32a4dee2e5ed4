#!/usr/bin/env bash
# Installs the Debian packages listed in setup/debian-packages.txt, and with `fuzz` also those of
# setup/debian-packages-fuzz.txt. Idempotent: when every package is already installed it changes
# nothing and needs no network.
set -euo pipefail
cd "$(dirname "$0")"

lists=(setup/debian-packages.txt)
[[ "${1:-}" == fuzz ]] && lists+=(setup/debian-packages-fuzz.txt)
mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "${lists[@]}" | awk '{print $1}')

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
