#!/usr/bin/python3
"""The large-data goal against scipy, in one run: the model A*EXP(-B*X)+C*SIN(D*X)+E on
n points over [0, 10] (bench_engine's points: its truth, its start, its deterministic
noise), fitted by `tr` (bench_engine's threads case: one thread and every core, in a child
process) and by scipy's curve_fit in this process, in turns:

    bench=large case=tr/nN threads=T ms=
    bench=large case=curve_fit/nN jac=analytic|differences ms= nfev= rss=
    bench=large case=summary/nN one_thread_ratio= all_cores_ratio= (scipy time / tr time,
        scipy's best of its two Jacobians)

Run from a build: /usr/bin/python3 bench/peers/scipy_large.py [--build build/default]
"""

import argparse
import os
import re
import subprocess
import time

import numpy as np
from scipy.optimize import curve_fit

TRUTH = (2.5, 0.4, 1.2, 1.7, 0.3)
START = (2, 0.3, 1, 1.65, 0)
SIZES = (10**4, 10**6)
MASK = (1 << 64) - 1


def wave(x, a, b, c, d, e):
    return a * np.exp(-b * x) + c * np.sin(d * x) + e


def wave_jacobian(x, a, b, c, d, e):
    ex = np.exp(-b * x)
    return np.column_stack((ex, -a * x * ex, np.sin(d * x), c * x * np.cos(d * x), np.ones_like(x)))


def points(n):
    """bench_engine's WavePoints: x = 10 i / n, F at the truth plus its LCG noise of 0.05."""
    x = 10.0 * np.arange(n, dtype=float) / n
    y = wave(x, *TRUTH)
    noise = np.empty(n)
    state = 2027
    for i in range(n):
        state = (state * 6364136223846793005 + 1442695040888963407) & MASK
        noise[i] = ((state >> 11) / 9007199254740992.0 - 0.5) * 0.1
    return x, y + noise


def scipy_ms(x, y, jac, rounds):
    best = None
    nfev = 0
    for _ in range(rounds):
        t0 = time.perf_counter()
        _, _, info, _, _ = curve_fit(wave, x, y, p0=START, jac=jac, full_output=True)
        ms = (time.perf_counter() - t0) * 1e3
        nfev = info["nfev"]
        best = ms if best is None else min(best, ms)
    return best, nfev


def tr_ms(build):
    """bench_engine's threads case: ms at each size for one thread and for every core."""
    out = subprocess.run([os.path.join(build, "bench_engine"), "threads"], check=True,
                         capture_output=True, text=True).stdout
    figures = {}
    for line in out.splitlines():
        m = re.search(r"case=threads/n(\d+)/t(\d+) .*? ms=([\d.]+)", line)
        if m:
            figures[(int(m.group(1)), int(m.group(2)))] = float(m.group(3))
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/default")
    args = parser.parse_args()
    print(f"bench=large case=machine nproc={os.cpu_count()}")
    tr = tr_ms(args.build)
    for n in SIZES:
        x, y = points(n)
        rounds = 3 if n <= 10**5 else 1
        scipy = {}
        # curve_fit's default (MINPACK's lmder/lmdif): the analytic Jacobian, or
        # its own forward differences without one.
        for jac in (wave_jacobian, None):
            name = "analytic" if jac is not None else "differences"
            ms, nfev = scipy_ms(x, y, jac, rounds)
            scipy[name] = ms
            print(f"bench=large case=curve_fit/n{n} jac={name} ms={ms:.1f} nfev={nfev}")
        threads = sorted(t for (size, t) in tr if size == n)
        for t in threads:
            print(f"bench=large case=tr/n{n} threads={t} ms={tr[(n, t)]:.1f}")
        if threads:
            best = min(scipy.values())
            print(f"bench=large case=summary/n{n} one_thread_ratio={best / tr[(n, 1)]:.2f} "
                  f"all_cores_ratio={best / tr[(n, threads[-1])]:.2f} all_cores={threads[-1]}")


if __name__ == "__main__":
    main()
