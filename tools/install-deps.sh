#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are missing,
# as root or through sudo. Does nothing when everything is there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
# A line is a package name, optionally followed by "optional": such a
# package is installed only where this Debian has it.
while read -r pkg flag; do
  case "$pkg" in ''|'#'*) continue ;; esac
  if [ "${flag:-}" = optional ] && ! apt-cache show "$pkg" >/dev/null 2>&1; then
    echo "Paquet $pkg absent de cette Debian : ignore" >&2
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$here/debian-packages.txt"
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installation des paquets manquants : ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
