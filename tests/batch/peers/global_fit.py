"""The peer of the batch mode's joint fit: two decays amp_k exp(-t/tau)
sharing tau, fitted together by lmfit from amp = 1, tau = 1.
Prints amp1 amp2 tau, their standard errors (scaled by the reduced
chi-square, lmfit's default) and the sum of squares, one per line.
Usage: global_fit.py SET1 SET2"""

import sys

import lmfit
import numpy as np


def load(path):
    rows = [line.split() for line in open(path, encoding="utf-8")]
    rows = [r for r in rows if r and not r[0].startswith("#")]
    numbers = []
    for r in rows:
        try:
            numbers.append([float(v) for v in r[:2]])
        except ValueError:
            continue  # the header line
    data = np.array(numbers)
    return data[:, 0], data[:, 1]


sets = [load(p) for p in sys.argv[1:3]]


def residual(params):
    tau = params["tau"].value
    parts = []
    for k, (t, y) in enumerate(sets, start=1):
        parts.append(y - params[f"amp{k}"].value * np.exp(-t / tau))
    return np.concatenate(parts)


params = lmfit.Parameters()
params.add("amp1", value=1)
params.add("amp2", value=1)
params.add("tau", value=1)
result = lmfit.minimize(residual, params, method="leastsq", xtol=1e-15, ftol=1e-15)
for name in ("amp1", "amp2", "tau"):
    print(repr(result.params[name].value))
for name in ("amp1", "amp2", "tau"):
    print(repr(result.params[name].stderr))
print(repr(float(np.sum(result.residual**2))))
