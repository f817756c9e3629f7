#!/usr/bin/env bash
# Fails when data/KORVELAN.AID is not what tools/make-help.sh makes of its
# source data/KORVELAN.AID.txt (someone edited one without the other).
set -euo pipefail
cd "$(dirname "$0")/.."
saved=$(mktemp)
trap 'cp "$saved" data/KORVELAN.AID; rm -f "$saved"' EXIT
cp data/KORVELAN.AID "$saved"
tools/make-help.sh >/dev/null
if ! cmp -s data/KORVELAN.AID "$saved"; then
  echo "data/KORVELAN.AID ne correspond pas a data/KORVELAN.AID.txt : lancer tools/make-help.sh" >&2
  exit 1
fi
echo "KORVELAN.AID : conforme a sa source"
