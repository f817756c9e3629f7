#!/usr/bin/env python3
"""The peers' side of bench_multistart: one start of scipy's curve_fit and of
lmfit's leastsq on each random problem that bench_multistart writes, with the
same seven formulas.

    /usr/bin/python3 bench/peers/scipy_multistart.py PROBLEMS

PROBLEMS holds one problem per line: family, k, n, then k start values, n x
and n y. Prints one line per problem: index, scipy's RSS, lmfit's RSS (inf
when the fit failed), and the seconds of each."""
import sys
import time
import warnings

import numpy as np
from scipy.optimize import curve_fit

try:
    import lmfit
except ImportError:  # lmfit is optional: its column is then inf
    lmfit = None


def exponential(x, a, b, c):
    return a * np.exp(-b * x) + c


def biexponential(x, a, b, c, d):
    return a * np.exp(-b * x) + c * np.exp(-d * x)


def gaussian(x, a, m, s, c):
    return a * np.exp(-0.5 * ((x - m) / s) ** 2) + c


def sine(x, a, w, phi, c):
    return a * np.sin(w * x + phi) + c


def rational(x, a, b, c):
    return (a + b * x) / (1 + c * x)


def logistic(x, a, k, x0):
    return a / (1 + np.exp(-k * (x - x0)))


def power(x, a, b, c):
    return a * np.power(x, b) + c


FAMILIES = {f.__name__: f for f in
            (exponential, biexponential, gaussian, sine, rational, logistic, power)}


def rss_of(f, x, y, p):
    with np.errstate(all="ignore"):
        r = f(x, *p) - y
    v = float(np.dot(r, r))
    return v if np.isfinite(v) else float("inf")


def scipy_fit(f, x, y, start):
    try:
        p, _ = curve_fit(f, x, y, p0=start, maxfev=10000)
        return rss_of(f, x, y, p)
    except Exception:
        return float("inf")


def lmfit_fit(f, x, y, start):
    if lmfit is None:
        return float("inf")
    try:
        model = lmfit.Model(f)
        names = model.param_names
        params = model.make_params(**dict(zip(names, start)))
        result = model.fit(y, params, x=x, method="leastsq")
        return rss_of(f, x, y, [result.params[n].value for n in names])
    except Exception:
        return float("inf")


def main():
    warnings.simplefilter("ignore")
    with open(sys.argv[1]) as text:
        for index, line in enumerate(text):
            words = line.split()
            f = FAMILIES[words[0]]
            k, n = int(words[1]), int(words[2])
            numbers = [float(w) for w in words[3:]]
            start = numbers[:k]
            x = np.array(numbers[k:k + n])
            y = np.array(numbers[k + n:k + 2 * n])
            t0 = time.perf_counter()
            s = scipy_fit(f, x, y, start)
            t1 = time.perf_counter()
            m = lmfit_fit(f, x, y, start)
            t2 = time.perf_counter()
            print(index, repr(s), repr(m), t1 - t0, t2 - t1)


if __name__ == "__main__":
    np.seterr(all="ignore")
    main()
