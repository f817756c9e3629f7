"""The reference of the shared-rate global fit: scipy's least_squares on the
joint residuals of every set, y = a_s exp(-r x) + c_s with r shared.

Input (the file named on the command line): a line "start r a1 c1 a2 c2 ...",
then one line "s x y sigma" per point (s the set, from 0).
Output: r a1 c1 a2 c2 ... at the least-squares minimum, every digit."""
import sys

import numpy as np
from scipy.optimize import least_squares


def main(path):
    rows = []
    with open(path) as f:
        start = [float(v) for v in f.readline().split()[1:]]
        for line in f:
            s, x, y, sigma = line.split()
            rows.append((int(s), float(x), float(y), float(sigma)))
    s = np.array([r[0] for r in rows])
    x = np.array([r[1] for r in rows])
    y = np.array([r[2] for r in rows])
    sigma = np.array([r[3] for r in rows])

    def residuals(p):
        a = p[1 + 2 * s]
        c = p[2 + 2 * s]
        return (a * np.exp(-p[0] * x) + c - y) / sigma

    fit = least_squares(residuals, np.array(start), method="lm", xtol=1e-15, ftol=1e-15,
                        gtol=1e-15, max_nfev=100000)
    print(" ".join(repr(float(v)) for v in fit.x))


main(sys.argv[1])
