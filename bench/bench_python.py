#!/usr/bin/python3
"""The Python module's benchmark: 10^5 curves of 50 points, A*EXP(-B*X)+C with
noise, fitted by korvelan.fit_many (curves per second per core) against a
loop of scipy's curve_fit and of lmfit in the same run; fit_many's thread
scaling from 1 to min(8, nproc); Dask LocalCluster from 1 to min(4, nproc)
worker processes; korvelan.curve_fit against scipy.optimize.curve_fit on the
StRD problems of tests/data/strd (the wide
form, NIST's names) (certified digits, time ratio).

    PYTHONPATH=build/default/python /usr/bin/python3 bench/bench_python.py [--curves N]
        [--skip-dask] [--skip-strd]

The fits of fit_many and the loops of the peers take the fastest of 3
rounds. Prints bench=python case=... key=value lines."""

import argparse
import math
import os
import statistics
import sys
import time

import numpy as np

import korvelan

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "peers"))
import scipy_strd as strd  # noqa: E402  (the StRD reader of the fit benchmark's peer)

FORMULA = "A*EXP(-B*X)+C"
START = {"A": 1.0, "B": 1.0, "C": 0.0}


def curves(m, n=50, seed=0):
    rng = np.random.default_rng(seed)
    x = np.linspace(0, 5, n)
    a = rng.uniform(1, 5, m)
    b = rng.uniform(0.5, 2, m)
    c = rng.uniform(-1, 1, m)
    Y = a[:, None] * np.exp(-b[:, None] * x) + c[:, None] + rng.normal(0, 0.02, (m, n))
    return x, Y


def timed(f):
    t0 = time.perf_counter()
    out = f()
    return time.perf_counter() - t0, out


def best_of(f, rounds=3):
    """The fastest of a few rounds: the machine's other work only slows a
    round down."""
    runs = [timed(f) for _ in range(rounds)]
    return min(t for t, _ in runs), runs[-1][1]


def bench_peers(x, Y, nproc):
    from scipy.optimize import curve_fit
    import lmfit

    m = Y.shape[0]
    single, _ = best_of(lambda: korvelan.fit_many(FORMULA, x, Y[: m // 10], start=START,
                                                  threads=1))
    ours = (m // 10) / single
    full, out = best_of(lambda: korvelan.fit_many(FORMULA, x, Y, start=START, threads=0))
    converged = int((out["status"] == 0).sum())
    print(f"bench=python case=fit_many curves={m} threads={nproc} s={full:.3f} "
          f"curves_per_s={m / full:.0f} curves_per_s_per_core={m / full / nproc:.0f} "
          f"converged={converged}")
    print(f"bench=python case=fit_many_one_thread curves={m // 10} s={single:.3f} "
          f"curves_per_s={ours:.0f} us_per_curve={1e6 / ours:.2f}")
    f = lambda x, a, b, c: a * np.exp(-b * x) + c
    k = min(1000, m)
    t, _ = best_of(lambda: [curve_fit(f, x, Y[i], p0=[1, 1, 0]) for i in range(k)])
    print(f"bench=python case=scipy_curve_fit_loop curves={k} s={t:.3f} curves_per_s={k / t:.0f} "
          f"ratio_per_core={ours / (k / t):.1f}")
    model = lmfit.Model(f)
    k = min(200, m)
    t, _ = best_of(lambda: [model.fit(Y[i], x=x, a=1, b=1, c=0) for i in range(k)])
    print(f"bench=python case=lmfit_loop curves={k} s={t:.3f} curves_per_s={k / t:.0f} "
          f"ratio_per_core={ours / (k / t):.1f}")


def bench_threads(x, Y, nproc):
    m = min(Y.shape[0], 20000)
    base = None
    t = 1
    while t <= min(8, nproc):
        s, _ = best_of(lambda: korvelan.fit_many(FORMULA, x, Y[:m], start=START, threads=t))
        base = base or s
        print(f"bench=python case=threads curves={m} threads={t} s={s:.3f} "
              f"efficiency={base / s / t:.2f}")
        t *= 2


def bench_dask(x, Y, nproc):
    import dask.array as da
    import distributed
    import korvelan.dask

    m = Y.shape[0]
    base = None
    for workers in range(1, min(4, nproc) + 1):
        with distributed.LocalCluster(processes=True, n_workers=workers, threads_per_worker=1,
                                      host="127.0.0.1", scheduler_port=0,
                                      dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            client.wait_for_workers(workers)
            D = da.from_array(Y, chunks=(5000, -1))
            job = lambda: korvelan.dask.fit_blocks(FORMULA, x, D, start=START, threads=1).compute()
            job()  # the workers import the module once
            s, _ = timed(job)
        base = base or s
        print(f"bench=python case=dask curves={m} workers={workers} s={s:.3f} "
              f"efficiency={base / s / workers:.2f}")


def wide_formulas():
    """NAME -> the wide form with NIST's names b1..b9 (tests/data/strd/wide-formulas.txt)."""
    out = {}
    with open(os.path.join(HERE, "..", "tests", "data", "strd", "wide-formulas.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, formula = line.split(None, 1)
                out[name] = formula.strip()
    return out


def nist_params(path):
    """NIST's name -> (start1, start2, certified), from the PARAM lines."""
    params = {}
    with open(path) as f:
        for line in f:
            w = line.split()
            if w and w[0] == "PARAM":
                params[w[2]] = (float(w[3]), float(w[4]), float(w[5]))
    return params


def bench_strd():
    from scipy.optimize import curve_fit

    worst = []
    for name, formula in sorted(wide_formulas().items()):
        path = os.path.join(HERE, "..", "tests", "data", "strd", name + ".txt")
        p = strd.read_problem(path)
        params = nist_params(path)
        model = korvelan.Model(formula)
        names = model.coefficient_names
        f = strd.python_model(formula, names)
        x, y = np.array(p["x"]), np.array(p["y"])
        certified = [params[n][2] for n in names]
        for start in (1, 2):
            p0 = [params[n][start - 1] for n in names]
            times = {"ours": [], "scipy": []}
            for _ in range(5):
                try:
                    t, ours = timed(lambda: korvelan.curve_fit(model, x, y, p0=p0))
                except korvelan.KorvelanError:
                    t, ours = math.nan, ([math.nan] * len(p0), None)
                times["ours"].append(t)
                try:
                    t, theirs = timed(lambda: curve_fit(f, x, y, p0=p0))
                except RuntimeError:
                    t, theirs = math.nan, ([math.nan] * len(p0), None)
                times["scipy"].append(t)
            lre_ours = min(strd.lre(e, c) for e, c in zip(ours[0], certified))
            lre_scipy = min(strd.lre(e, c) for e, c in zip(theirs[0], certified))
            worst.append(lre_ours)
            mo, ms = statistics.median(times["ours"]), statistics.median(times["scipy"])
            print(f"bench=python case=strd/{name}/start{start} lre={lre_ours:.2f} "
                  f"lre_scipy={lre_scipy:.2f} us={mo * 1e6:.0f} us_scipy={ms * 1e6:.0f} "
                  f"time_ratio={ms / mo:.2f}")
    print(f"bench=python case=strd_summary problems={len(worst) // 2} min_lre={min(worst):.2f} "
          f"fits_below_6_digits={sum(v < 6 for v in worst)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--curves", type=int, default=100000)
    parser.add_argument("--skip-dask", action="store_true")
    parser.add_argument("--skip-strd", action="store_true")
    args = parser.parse_args()
    nproc = os.cpu_count()
    print(f"bench=python case=machine nproc={nproc}")
    x, Y = curves(args.curves)
    bench_peers(x, Y, nproc)
    bench_threads(x, Y, nproc)
    if not args.skip_dask:
        bench_dask(x, Y, nproc)
    if not args.skip_strd:
        bench_strd()


if __name__ == "__main__":
    main()
