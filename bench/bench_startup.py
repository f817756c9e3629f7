#!/usr/bin/python3
"""The whole korvelan process, start-up included: `korvelan --help`, an
evaluation, the fit of Misra1a (fit_small) and the fit of each of the 26 NIST
StRD problems of tests/data/strd (fit_NAME, from NIST's first start, the
formulas of wide-formulas.txt), each process started and waited for by this
script, the runs interleaved with a whole gnuplot process doing the same
(`gnuplot -e 'fit ...'`, gnuplot-nox) in the same run.

    /usr/bin/python3 bench/bench_startup.py [--binary build/default/korvelan] [--runs 41]

Prints, per case, the medians over the runs:
    bench=startup case=CASE ms= page_faults= status= gnuplot_ms= gnuplot_page_faults=
    gnuplot_status= vs_gnuplot=   (gnuplot's time over korvelan's)
and a last line with the geometric mean of vs_gnuplot over the NIST fits.
ms is the wall time from the spawn to the end of the process; page_faults
its minor and major faults (getrusage of the child)."""

import argparse
import math
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
STRD = os.path.join(ROOT, "tests", "data", "strd")
sys.path.insert(0, os.path.join(HERE, "peers"))
from scipy_wide_strd import load  # noqa: E402  (the StRD reader of the wide bench's peer)

GNUPLOT = "/usr/bin/gnuplot"


def run(argv, cwd):
    """(wall ms, page faults, exit status, standard output) of one whole process."""
    out_fd, out_path = tempfile.mkstemp(dir=cwd)
    actions = [(os.POSIX_SPAWN_DUP2, out_fd, 1),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    ms = (time.perf_counter() - start) * 1e3
    os.close(out_fd)
    with open(out_path, encoding="utf-8", errors="replace") as f:
        output = f.read()
    os.unlink(out_path)
    return ms, usage.ru_minflt + usage.ru_majflt, os.waitstatus_to_exitcode(status), output


def gnuplot_formula(formula):
    """The wide formula in gnuplot's words: lower-case names, and every integer
    beside a division made real (gnuplot divides integers as integers)."""
    text = formula.lower()
    text = re.sub(r"(?<![\w.])(\d+)(?=\s*/)", r"\1.0", text)
    return re.sub(r"(?<=/)(\d+)(?![\w.])", r"\1.0", text)


def fit_cases(work, names):
    """(case, korvelan argv, gnuplot argv) of each StRD problem of `names`."""
    cases = []
    with open(os.path.join(STRD, "wide-formulas.txt")) as f:
        table = [line.split() for line in f if line.strip() and not line.startswith("#")]
    for name, formula in table:
        if names and name not in names:
            continue
        params, xs, ys = load(STRD, name)
        data = os.path.join(work, name + ".txt")
        with open(data, "w") as f:
            f.writelines(f"{x!r} {y!r}\n" for x, y in zip(xs, ys))
        starts = [(p[0], p[1]) for p in params]
        korvelan = ["fit", data, formula, "--start", ",".join(f"{n}={v!r}" for n, v in starts)]
        script = ("set fit quiet; set fit logfile '/dev/null'; " +
                  "".join(f"{n}={v!r}; " for n, v in starts) +
                  f"f(x)={gnuplot_formula(formula)}; " +
                  f"fit f(x) '{data}' using 1:2 via {','.join(n for n, _ in starts)}")
        cases.append((f"fit_{name}", korvelan, [GNUPLOT, "-e", script]))
    return cases


def korvelan_status(code, output):
    for line in output.splitlines():
        if line.startswith("status "):
            return line.split()[1]
    return f"exit{code}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "default", "korvelan"))
    parser.add_argument("--runs", type=int, default=41)
    parser.add_argument("--only", nargs="*", default=[], help="StRD problems (default: all)")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.path.exists(GNUPLOT):
        sys.exit(f"{GNUPLOT} is missing: install gnuplot-nox (tools/debian-packages.txt)")
    work = tempfile.mkdtemp(prefix="bench-startup-")
    try:
        misra = fit_cases(work, ["Misra1a"])[0]
        cases = [("help", ["--help"], None),
                 ("eval", ["eval", "b1*(1-EXP(-b2*X))", "77.6", "b1=238.9", "b2=5.5e-4"],
                  [GNUPLOT, "-e", "b1=238.9; b2=5.5e-4; print b1*(1-exp(-b2*77.6))"]),
                 ("fit_small", misra[1], misra[2])]
        cases += fit_cases(work, args.only)
        samples = {case: {"korvelan": [], "gnuplot": []} for case, _, _ in cases}
        # Interleaved: each run of every case and of its peer in turn, so that
        # the machine's load of the moment weighs on both alike.
        for _ in range(args.runs):
            for case, korvelan, gnuplot in cases:
                samples[case]["korvelan"].append(run([binary] + korvelan, work))
                if gnuplot:
                    samples[case]["gnuplot"].append(run(gnuplot, work))
        ratios = []
        for case, _, gnuplot in cases:
            mine = samples[case]["korvelan"]
            ms = statistics.median(s[0] for s in mine)
            line = (f"bench=startup case={case} ms={ms:.3f} "
                    f"page_faults={statistics.median(s[1] for s in mine):.0f} "
                    f"status={korvelan_status(mine[0][2], mine[0][3])}")
            if gnuplot:
                peer = samples[case]["gnuplot"]
                peer_ms = statistics.median(s[0] for s in peer)
                line += (f" gnuplot_ms={peer_ms:.3f} "
                         f"gnuplot_page_faults={statistics.median(s[1] for s in peer):.0f} "
                         f"gnuplot_status=exit{peer[0][2]} vs_gnuplot={peer_ms / ms:.2f}")
                if case.startswith("fit_") and case != "fit_small":
                    ratios.append(peer_ms / ms)
            print(line, flush=True)
        if ratios:
            geomean = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
            print(f"bench=startup case=fit_nist problems={len(ratios)} "
                  f"vs_gnuplot_geomean={geomean:.2f} vs_gnuplot_min={min(ratios):.2f} "
                  f"nproc={os.cpu_count()}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
