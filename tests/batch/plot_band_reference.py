#!/usr/bin/python3
"""The delta-method bands of y = A*exp(B*x) by scipy, for the plot tests.

Reads "x y [sigma]" lines on standard input; arguments: LEVEL, B_FIXED
("-" when B is fitted, else its value), then the abscissae. Prints one line
per abscissa: x conf_low conf_high pred_low pred_high (pred is "-" with
sigma: a new measurement's sigma is not known).
"""
import sys

import numpy as np
from scipy.optimize import curve_fit
from scipy.stats import t

rows = np.array([[float(v) for v in line.split()] for line in sys.stdin if line.strip()])
x, y = rows[:, 0], rows[:, 1]
sigma = rows[:, 2] if rows.shape[1] > 2 else None
level, b_fixed = float(sys.argv[1]), sys.argv[2]
xs = [float(v) for v in sys.argv[3:]]

if b_fixed == "-":
    def model(x, a, b):
        return a * np.exp(b * x)
    p, cov = curve_fit(model, x, y, p0=[1, 0.1], sigma=sigma, absolute_sigma=False)

    def gradient(x0):
        return np.array([np.exp(p[1] * x0), p[0] * x0 * np.exp(p[1] * x0)])

    def value(x0):
        return model(x0, *p)
else:
    b = float(b_fixed)
    p, cov = curve_fit(lambda x, a: a * np.exp(b * x), x, y, p0=[1], sigma=sigma,
                       absolute_sigma=False)

    def gradient(x0):
        return np.array([np.exp(b * x0)])

    def value(x0):
        return p[0] * np.exp(b * x0)

w = 1 / sigma**2 if sigma is not None else np.ones_like(x)
ndf = len(x) - len(p)
residual_variance = np.sum(w * (y - np.array([value(v) for v in x])) ** 2) / ndf
quantile = t.ppf(0.5 + level / 2, ndf)
for x0 in xs:
    g = gradient(x0)
    c = quantile * np.sqrt(g @ cov @ g)
    v = value(x0)
    if sigma is None:
        h = quantile * np.sqrt(g @ cov @ g + residual_variance)
        print(f"{x0!r} {v - c!r} {v + c!r} {v - h!r} {v + h!r}")
    else:
        print(f"{x0!r} {v - c!r} {v + c!r} - -")
