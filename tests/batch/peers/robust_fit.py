"""The peer of the batch mode's robust losses: scipy.optimize.least_squares
fits A exp(B x) to a table x y (a header line, '#' comments) from
A0, B0 with loss=LOSS and f_scale=SCALE, to full precision.
Prints A and B, one per line.
Usage: robust_fit.py DATA LOSS SCALE A0 B0"""

import sys

import numpy as np
from scipy.optimize import least_squares


def load(path):
    numbers = []
    for line in open(path, encoding="utf-8"):
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        try:
            numbers.append([float(v) for v in fields[:2]])
        except ValueError:
            continue  # the header line
    data = np.array(numbers)
    return data[:, 0], data[:, 1]


x, y = load(sys.argv[1])
loss, scale = sys.argv[2], float(sys.argv[3])


def residual(p):
    return p[0] * np.exp(p[1] * x) - y


def jacobian(p):
    e = np.exp(p[1] * x)
    return np.column_stack([e, p[0] * x * e])


fit = least_squares(residual, [float(sys.argv[4]), float(sys.argv[5])], jac=jacobian, loss=loss, f_scale=scale,
                    method="trf", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000)
print(repr(fit.x[0]))
print(repr(fit.x[1]))
