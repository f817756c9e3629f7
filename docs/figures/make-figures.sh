#!/bin/bash
# Draws the figures of this folder with the program: run from anywhere,
#   docs/figures/make-figures.sh [path/to/korvelan]
# (by default the build of the default preset).
set -euo pipefail
cd "$(dirname "$0")"
BIN=${1:-../../build/default/korvelan}
"$BIN" plot ../../examples/points.txt 'A*EXP(B*X)' --start A=1,B=0.1 --fit \
  --residuals-panel --title Croissance -o croissance.png
"$BIN" plot decay.txt 'A*EXP(-B*X)+C' --start A=4,B=0.3,C=0 --fit --sigma \
  --xlabel 'temps (s)' --ylabel 'tension (V)' --title 'Décroissance avec fond' \
  --residuals-panel -o decay.svg
"$BIN" plot decay.txt 'A*EXP(-B*X)+C' --start A=4,B=0.3,C=0 --fit --sigma \
  --xlabel 'temps (s)' --ylabel 'tension (V)' --title 'Décroissance avec fond' -o decay.pdf
"$BIN" plot decay.txt 'A*EXP(-B*X)+C' --start A=4,B=0.3,C=0 --fit --band 0.95 \
  --prediction-band --xlabel 'temps (s)' --ylabel 'tension (V)' --title 'Bandes à 95 %' \
  -o bands.png
"$BIN" plot enzyme-a.txt enzyme-b.txt 'A*X/(B+X)' --start A=1,B=1 --fit --logx \
  --xlabel 'concentration (mM)' --ylabel 'vitesse (µmol/s)' --legend outside \
  --size 1200x600 -o enzymes.png
