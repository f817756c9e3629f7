#!/usr/bin/env python3
"""The peers' side of bench_wide, with Debian's python3-scipy.

    python3 scipy_wide_strd.py strd DIR   the 26 StRD problems of DIR (tests/data/strd):
        NAME.txt and the formulas of wide-formulas.txt, evaluated by numpy, fitted from both
        starts by curve_fit (its defaults), least_squares(method='trf') (its defaults) and
        least_squares(method='trf') run to double precision (xtol = ftol = gtol = 1e-15);
        bench=wide_strd case=NAME/startK/METHOD status= lre= us= lines, then a summary line
        per method.
    python3 scipy_wide_strd.py gauss9 METHOD   the 9-coefficient fit on 10^5 points of
        bench_wide, the same points (the same generator), by least_squares_trf_jac (trf with
        the exact Jacobian) or curve_fit (its own differences); time and peak memory of this
        process, one method per process.
"""
import math
import os
import re
import resource
import statistics
import sys
import time
import warnings

import numpy as np
from scipy.optimize import curve_fit, least_squares

ROUNDS = 5
FUNCTIONS = {"EXP": np.exp, "COS": np.cos, "SIN": np.sin, "ATAN": np.arctan, "PI": np.pi,
             "SQRT": np.sqrt, "LN": np.log}


def lre(estimate, certified):
    diff = abs(estimate - certified)
    if not math.isfinite(diff):
        return 0.0
    if diff == 0:
        return 11.0
    return min(max(-math.log10(diff / abs(certified)), 0.0), 11.0)


def load(directory, name):
    params, xs, ys, in_data = [], [], [], False
    with open(os.path.join(directory, name + ".txt")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            words = line.split()
            if in_data:
                if words[0] == "END":
                    break
                xs.append(float(words[0]))
                ys.append(float(words[1]))
            elif words[0] == "PARAM":
                params.append((words[2], float(words[3]), float(words[4]), float(words[5])))
            elif words[0] == "DATA:":
                in_data = True
    return params, np.array(xs), np.array(ys)


def model_of(formula, names):
    code = compile(formula, "<formula>", "eval")

    def f(x, *b):
        env = dict(FUNCTIONS)
        env["X"] = x
        env.update(zip(names, b))
        with np.errstate(all="ignore"):
            return np.broadcast_to(eval(code, {"__builtins__": {}}, env), x.shape)
    return f


def timed(fit, repeats):
    rounds = []
    result = None
    for _ in range(ROUNDS):
        t0 = time.perf_counter()
        for _ in range(repeats):
            result = fit()
        rounds.append((time.perf_counter() - t0) / repeats * 1e6)
    return result, statistics.median(rounds)


def strd(directory):
    formulas = []
    with open(os.path.join(directory, "wide-formulas.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, formula = line.split(None, 1)
                formulas.append((name, formula.strip()))
    worst = {}
    for name, formula in formulas:
        params, x, y = load(directory, name)
        names = [p[0] for p in params]
        certified = [p[3] for p in params]
        f = model_of(formula, names)
        repeats = 2 if len(x) > 100 else 10
        for start in (1, 2):
            p0 = np.array([p[start] for p in params])
            methods = {
                "curve_fit": lambda: curve_fit(f, x, y, p0=p0)[0],
                "trf": lambda: least_squares(lambda b: f(x, *b) - y, p0, method="trf").x,
                "trf_tight": lambda: least_squares(lambda b: f(x, *b) - y, p0, method="trf",
                                                   xtol=1e-15, ftol=1e-15, gtol=1e-15,
                                                   max_nfev=100000).x,
            }
            for method, fit in methods.items():
                status, digits, us = "ok", 0.0, 0.0
                try:
                    with warnings.catch_warnings():
                        warnings.simplefilter("ignore")
                        b, us = timed(fit, repeats)
                    digits = min(lre(e, c) for e, c in zip(b, certified))
                except Exception as e:  # noqa: BLE001 - a failed fit is a result here
                    status = type(e).__name__
                case = "%s/start%d" % (name, start)
                print("bench=wide_strd case=%s/%s status=%s lre=%.2f us=%.1f"
                      % (case, method, status, digits, us), flush=True)
                below, low, where = worst.get(method, (0, 11.0, ""))
                worst[method] = (below + (digits < 6), min(low, digits),
                                 case if digits < low else where)
    for method, (below, low, where) in worst.items():
        print("bench=wide_strd case=summary/%s below6=%d worst=%.2f worst_case=%s"
              % (method, below, low, where), flush=True)


TRUTH = [5, 3, 0.6, 3, 6.5, 0.9, 0.3, 1, -0.01]  # a1 m1 s1 a2 m2 s2 k c q
START = [4, 2.7, 0.8, 2.5, 6.8, 0.7, 0, 0, 0]
POINTS = 100000


def gauss9_f(x, a1, m1, s1, a2, m2, s2, k, c, q):
    return (a1 * np.exp(-0.5 * ((x - m1) / s1) ** 2) + a2 * np.exp(-0.5 * ((x - m2) / s2) ** 2)
            + k * x + c + q * x ** 2)


def gauss9_jac(b, x):
    a1, m1, s1, a2, m2, s2, k, c, q = b
    z1, z2 = (x - m1) / s1, (x - m2) / s2
    e1, e2 = np.exp(-0.5 * z1 ** 2), np.exp(-0.5 * z2 ** 2)
    return np.column_stack([e1, a1 * e1 * z1 / s1, a1 * e1 * z1 ** 2 / s1,
                            e2, a2 * e2 * z2 / s2, a2 * e2 * z2 ** 2 / s2,
                            x, np.ones_like(x), x ** 2])


def gauss9(which):
    baseline = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    x = 10.0 * np.arange(POINTS) / (POINTS - 1)
    state, mask, noise = 12345, (1 << 64) - 1, np.empty(POINTS)
    for i in range(POINTS):
        state = (state * 6364136223846793005 + 1442695040888963407) & mask
        noise[i] = ((state >> 11) / 9007199254740992.0 - 0.5) * 0.1
    y = gauss9_f(x, *TRUTH) + noise
    runs = {
        "least_squares_trf_jac": lambda: least_squares(
            lambda b: gauss9_f(x, *b) - y, START, jac=lambda b: gauss9_jac(b, x),
            method="trf").x,
        "curve_fit": lambda: curve_fit(gauss9_f, x, y, p0=START)[0],
    }
    for method, fit in runs.items():
        if method != which:
            continue
        rounds = []
        for _ in range(3):
            t0 = time.perf_counter()
            fit()
            rounds.append((time.perf_counter() - t0) * 1e3)
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        print("bench=wide_gauss9 case=scipy/%s ms=%.1f ms_min=%.1f ms_max=%.1f "
              "peak_rss_kib=%d baseline_rss_kib=%d"
              % (method, statistics.median(rounds), min(rounds), max(rounds), peak, baseline),
              flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "strd":
        strd(sys.argv[2])
    else:
        gauss9(sys.argv[2])
