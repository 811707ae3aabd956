#!/usr/bin/env bash
# Makes sure the Debian packages Pellux needs are present. As root it installs what is missing;
# otherwise it names the packages to install and fails.
set -euo pipefail

packages=(cmake make g++ libgtest-dev libgmock-dev libncurses-dev tmux clang libclang-rt-14-dev patch
          fp-compiler fp-units-rtl fp-units-base fp-units-fcl fp-units-fv fp-units-math fp-units-misc
          fp-utils)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq </dev/null
  apt-get install -y -qq "${missing[@]}" </dev/null
else
  echo "Pellux needs these Debian packages; install them as root:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
