#!/usr/bin/env python3
"""The peers' side of bench_batch: scipy's curve_fit on the 17 StRD problems of
tests/data/strd, from both starts, in-process time (median of 9 rounds, with
min and max) and the certified digits of the worst coefficient (LRE).

    python3 bench/peers/scipy_strd.py   (Debian: apt-get install python3-scipy)

Prints bench=scipy case=NAME/startK status=... lre=... us=... lines."""
import glob
import math
import os
import re
import statistics
import time

import numpy as np
from scipy.optimize import curve_fit

HERE = os.path.dirname(os.path.abspath(__file__))
STRD = os.path.join(HERE, "..", "..", "tests", "data", "strd")
ROUNDS = 9


def read_problem(path):
    p = {"params": [], "x": [], "y": []}
    in_data = False
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            words = line.split()
            if in_data:
                if words[0] == "END":
                    break
                p["x"].append(float(words[0]))
                p["y"].append(float(words[1]))
            elif words[0] == "NAME:":
                p["name"] = words[1]
            elif words[0] == "FORMULA:":
                p["formula"] = words[1]
            elif words[0] == "PARAM":
                p["params"].append((words[1], float(words[3]), float(words[4]), float(words[5])))
            elif words[0] == "DATA:":
                in_data = True
    return p


def python_model(formula, letters):
    """The formula language's text as a numpy expression of x and the letters."""
    text = formula
    for name in ["EXP", "LN", "SQRT", "SIN", "COS", "ATAN"]:
        text = re.sub(r"\b%s\(" % name, "np.%s(" % {"LN": "log", "ATAN": "arctan"}.get(name, name.lower()), text)
    text = re.sub(r"\bPI\b", "np.pi", text)
    text = re.sub(r"\bX\b", "x", text)
    args = ", ".join(letters)
    return eval("lambda x, %s: %s" % (args, text), {"np": np})


def lre(estimate, certified):
    if estimate == certified:
        return 11.0
    if not math.isfinite(estimate):
        return 0.0
    return max(0.0, min(11.0, -math.log10(abs(estimate - certified) / abs(certified))))


def main():
    for path in sorted(glob.glob(os.path.join(STRD, "*.txt"))):
        p = read_problem(path)
        letters = [q[0] for q in p["params"]]
        f = python_model(p["formula"], letters)
        x = np.array(p["x"])
        y = np.array(p["y"])
        for start in (1, 2):
            p0 = [q[start] for q in p["params"]]
            status, worst = "converged", 0.0
            times = []
            for _ in range(ROUNDS):
                t0 = time.perf_counter()
                try:
                    popt, _ = curve_fit(f, x, y, p0=p0)
                except Exception:  # no convergence: scipy raises
                    popt, status = [math.nan] * len(p0), "failed"
                times.append((time.perf_counter() - t0) * 1e6)
            worst = min(lre(e, q[3]) for e, q in zip(popt, p["params"]))
            print("bench=scipy case=%s/start%d status=%s lre=%.2f us=%.1f us_min=%.1f us_max=%.1f"
                  % (p["name"], start, status, worst, statistics.median(times), min(times), max(times)))


if __name__ == "__main__":
    main()
