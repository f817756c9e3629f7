#!/usr/bin/python3
"""The trust-region engine against compiled code and the peers, on the 26 NIST StRD problems
of tests/data/strd (the wide formulas, NIST's names b1..b9), from both starts, in ONE
interleaved run: for each problem and start, one after the other,

    tr           the fit and the statistics of `korvelan fit --json`, in process (bench_speed)
    tr_fit       the trust-region engine alone (bench_speed)
    tr_statistics, tr_diagnostics   the statistics alone at tr_fit's result, and the judgment
                 of the result alone (DiagnoseFit: rank, condition, gradient) (bench_speed)
    tr_eval, tiny_solver_eval, gsl_eval   one evaluation over the points at the start, with
                 the Jacobian (us) and without (value_us): the formula against compiled code
    tiny_solver  the model written by hand in C++, ceres::Jet derivatives, ceres::TinySolver
                 with the engine's settings (bench/peers/tiny_solver_strd.cpp)
    gsl          the same model, its analytic Jacobian, gsl_multifit_nlinear trust region LM
                 (bench/peers/gsl_strd.cpp, when GSL was found at build time)
    curve_fit    scipy's curve_fit (its defaults), in this process, the formula by numpy
    gnuplot      a whole `gnuplot SCRIPT` process: fit f(x) 'FILE' via b1,...
    korvelan     a whole `korvelan fit FILE 'FORMULA' --start ... --json` process

and prints first the floor of a whole process (`korvelan --version`, an empty gnuplot),
    bench=speed case=startup tool=korvelan_version|gnuplot_empty us=
then one line per case and tool,
    bench=speed case=NAME/startK tool=TOOL status= us= iterations= lre= ...
(us: one fit, the median of its rounds; a whole process: its wall time, the median of its
runs; lre: the certified digits of the worst coefficient, 0 for a failed fit; curve_fit
prints its function evaluations, MINPACK counting no iterations), then the summaries:
    case=summary/tiny_solver geomean_ratio=   tr time / TinySolver time, geometric mean, and
                                               the median certified digits of each
    case=summary/per_iteration                 the same per iteration, and the iteration ratio
    case=summary/evaluation                    tr_eval / tiny_solver_eval: F and its Jacobian
                                               (and F alone: value_) over the points
    case=summary/gap                           the cases farthest from TinySolver
    case=summary/gsl geomean_ratio=            tr time / GSL time
    case=summary/statistics                    tr_statistics / tr, tr_diagnostics / tr, and the
                                               share of tr beyond tr_fit (both and the rest)
    case=summary/scipy min_ratio= worst_case=  curve_fit time / tr time, where both reach 4 digits
    case=summary/gnuplot faster= of=           whole processes: the cases korvelan wins

Run from a build (cmake --build --preset default), with Debian's Python:
    /usr/bin/python3 bench/bench_speed.py [--build build/default] [--only NAME,...]
        [--process-runs 11] > bench/results/speed-peers.txt
"""
import argparse
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(HERE, "peers"))

import numpy as np  # noqa: E402
from scipy.optimize import curve_fit  # noqa: E402

from scipy_wide_strd import load, lre, model_of  # noqa: E402

STRD = os.path.join(ROOT, "tests", "data", "strd")
SCIPY_ROUNDS = 7
GOOD_DIGITS = 4

# The wide language's names as gnuplot spells them.
GNUPLOT_WORDS = {"EXP": "exp", "COS": "cos", "SIN": "sin", "ATAN": "atan", "PI": "pi",
                 "SQRT": "sqrt", "LN": "log", "X": "x"}


def formulas():
    out = []
    with open(os.path.join(STRD, "wide-formulas.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, formula = line.split(None, 1)
                out.append((name, formula.strip()))
    return out


def fields(line):
    return dict(word.split("=", 1) for word in line.split() if "=" in word)


def program_lines(command):
    """The bench=speed lines a program prints, echoed and read."""
    done = subprocess.run(command, stdout=subprocess.PIPE, text=True, check=False)
    lines = [line for line in done.stdout.splitlines() if line.startswith("bench=speed")]
    for line in lines:
        print(line, flush=True)
    return [fields(line) for line in lines]


def emit(case, tool, **figures):
    words = " ".join("%s=%s" % (k, v) for k, v in figures.items())
    print("bench=speed case=%s tool=%s %s" % (case, tool, words), flush=True)
    return dict(case=case, tool=tool, **{k: str(v) for k, v in figures.items()})


def scipy_case(formula, params, x, y, start, case):
    names = [p[0] for p in params]
    certified = [p[3] for p in params]
    f = model_of(formula, names)
    p0 = np.array([p[start] for p in params])
    repeats = 2 if len(x) > 100 else 10
    status, digits, evaluations, rounds = "ok", 0.0, 0, []
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            b, _, info, _, _ = curve_fit(f, x, y, p0=p0, full_output=True)
            evaluations = int(info["nfev"])
            digits = min(lre(e, c) for e, c in zip(b, certified))
            for _ in range(SCIPY_ROUNDS):
                t0 = time.perf_counter()
                for _ in range(repeats):
                    curve_fit(f, x, y, p0=p0)
                rounds.append((time.perf_counter() - t0) / repeats * 1e6)
    except Exception as e:  # noqa: BLE001 - a failed fit is a result here
        status = type(e).__name__
    us = statistics.median(rounds) if rounds else 0.0
    return emit(case, "curve_fit", status=status, us="%.2f" % us, evaluations=evaluations,
                lre="%.2f" % digits)


def gnuplot_script(formula, names, start_values, data):
    text = re.sub(r"[A-Za-z_][A-Za-z_0-9]*",
                  lambda m: GNUPLOT_WORDS.get(m.group(0), m.group(0)), formula)
    lines = ["set fit quiet", "set fit logfile '/dev/null'", "set print '-'", "f(x) = " + text]
    lines += ["%s = %r" % (n, float(v)) for n, v in zip(names, start_values)]
    lines.append("fit f(x) '%s' using 1:2 via %s" % (data, ",".join(names)))
    lines.append("print sprintf('%s %%d', %s, FIT_NITER)"
                 % (" ".join(["%.17g"] * len(names)), ", ".join(names)))
    return "\n".join(lines) + "\n"


def parse_gnuplot(output, certified):
    words = output.split()
    if len(words) != len(certified) + 1:
        return "failed", 0, 0.0
    values = [float(w) for w in words[:-1]]
    return "ok", int(words[-1]), min(lre(v, c) for v, c in zip(values, certified))


def parse_korvelan(output, names, certified):
    try:
        result = json.loads(output)
        values = [result["coefficients"][n]["value"] for n in names]
    except (ValueError, KeyError):
        return "failed", 0, 0.0
    ok = result.get("status") in ("converged", "degenerate")
    digits = min(lre(v, c) for v, c in zip(values, certified)) if ok else 0.0
    return result.get("status", "failed"), int(result.get("iterations", 0)), digits


def alternated(commands, runs):
    """Each command's wall times (µs) over `runs` rounds, one run of each per round, and its
    last output."""
    times = {tool: [] for tool in commands}
    outputs = {}
    for _ in range(runs):
        for tool, command in commands.items():
            t0 = time.perf_counter()
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True, check=False)
            times[tool].append((time.perf_counter() - t0) * 1e6)
            outputs[tool] = done.stdout
    return times, outputs


def startup(korvelan, runs):
    """The floor of a whole process: `korvelan --version` and an empty gnuplot."""
    times, _ = alternated({"korvelan_version": [korvelan, "--version"],
                           "gnuplot_empty": ["gnuplot", "-e", "exit"]}, runs)
    for tool, t in times.items():
        emit("startup", tool, us="%.0f" % statistics.median(t), us_min="%.0f" % min(t),
             us_max="%.0f" % max(t))


def whole_processes(formula, params, x, y, start, case, korvelan, runs, workdir):
    """gnuplot and korvelan, each a whole process, their runs alternated."""
    names = [p[0] for p in params]
    certified = [p[3] for p in params]
    start_values = [p[start] for p in params]
    data = os.path.join(workdir, case.replace("/", "_") + ".dat")
    with open(data, "w") as f:
        for xi, yi in zip(x, y):
            f.write("%r %r\n" % (float(xi), float(yi)))
    script = data[:-4] + ".gp"
    with open(script, "w") as f:
        f.write(gnuplot_script(formula, names, start_values, data))
    commands = {
        "gnuplot": ["gnuplot", script],
        "korvelan": [korvelan, "fit", data, formula, "--start",
                     ",".join("%s=%r" % (n, float(v)) for n, v in zip(names, start_values)),
                     "--json"],
    }
    times, outputs = alternated(commands, runs)
    found = {"gnuplot": parse_gnuplot(outputs["gnuplot"], certified),
             "korvelan": parse_korvelan(outputs["korvelan"], names, certified)}
    out = []
    for tool, (status, iterations, digits) in found.items():
        t = times[tool]
        out.append(emit(case, tool, status=status, us="%.0f" % statistics.median(t),
                        us_min="%.0f" % min(t), us_max="%.0f" % max(t),
                        iterations=iterations, lre="%.2f" % digits))
    return out


def geomean(values):
    values = [v for v in values if v > 0 and math.isfinite(v)]
    return math.exp(sum(math.log(v) for v in values) / len(values)) if values else float("nan")


def by_case(rows, tool):
    return {r["case"]: r for r in rows if r.get("tool") == tool and "us" in r}


def summaries(rows):
    tr, tr_fit = by_case(rows, "tr"), by_case(rows, "tr_fit")
    stats = by_case(rows, "tr_statistics")
    tiny, gsl = by_case(rows, "tiny_solver"), by_case(rows, "gsl")
    scipy = by_case(rows, "curve_fit")
    gnuplot, korvelan = by_case(rows, "gnuplot"), by_case(rows, "korvelan")

    def ratios(a, b, key=lambda r: float(r["us"])):
        return {c: key(a[c]) / key(b[c]) for c in a if c in b and key(b[c]) > 0}

    def per_iteration(r):
        return float(r["us"]) / max(int(r["iterations"]), 1)

    def digits(rows_of):
        return "%.2f" % statistics.median(float(r["lre"]) for r in rows_of.values())

    time_ratio = ratios(tr, tiny)
    emit("summary/tiny_solver", "tr", geomean_ratio="%.3f" % geomean(time_ratio.values()),
         engine_geomean_ratio="%.3f" % geomean(ratios(tr_fit, tiny).values()),
         cases=len(time_ratio), tr_lre_median=digits(tr), tiny_lre_median=digits(tiny),
         goal="1.25")
    iteration_ratio = ratios(tr, tiny, key=lambda r: max(int(r["iterations"]), 1))
    emit("summary/per_iteration", "tr",
         geomean_ratio="%.3f" % geomean(ratios(tr, tiny, key=per_iteration).values()),
         engine_geomean_ratio="%.3f" % geomean(ratios(tr_fit, tiny, key=per_iteration).values()),
         iteration_ratio_median="%.3f" % (statistics.median(iteration_ratio.values())
                                          if iteration_ratio else float("nan")),
         iteration_ratio_geomean="%.3f" % geomean(iteration_ratio.values()))
    tr_eval, tiny_eval = by_case(rows, "tr_eval"), by_case(rows, "tiny_solver_eval")
    eval_ratio = ratios(tr_eval, tiny_eval)
    if eval_ratio:
        slowest = sorted(eval_ratio.items(), key=lambda kv: -kv[1])[:6]
        emit("summary/evaluation", "tr", geomean_ratio="%.3f" % geomean(eval_ratio.values()),
             value_geomean_ratio="%.3f" % geomean(
                 ratios(tr_eval, tiny_eval, key=lambda r: float(r["value_us"])).values()),
             worst=",".join("%s:%.1f" % kv for kv in slowest))
    worst = sorted(time_ratio.items(), key=lambda kv: -kv[1])[:8]
    emit("summary/gap", "tr", worst=",".join(
        "%s:%.2f(iter%s/%s)" % (c, v, tr[c]["iterations"], tiny[c]["iterations"])
        for c, v in worst))
    if gsl:
        emit("summary/gsl", "tr", geomean_ratio="%.3f" % geomean(ratios(tr, gsl).values()),
             cases=len(ratios(tr, gsl)))
    beyond = [1 - float(tr_fit[c]["us"]) / float(tr[c]["us"]) for c in tr if c in tr_fit
              and float(tr[c]["us"]) > 0]
    def share(part):
        return [float(part[c]["us"]) / float(tr[c]["us"]) for c in tr if c in part
                and float(tr[c]["us"]) > 0]

    alone, judged = share(stats), share(by_case(rows, "tr_diagnostics"))
    if beyond and alone and judged:
        emit("summary/statistics", "tr", share_median="%.3f" % statistics.median(alone),
             share_max="%.3f" % max(alone),
             diagnostics_share_median="%.3f" % statistics.median(judged),
             diagnostics_share_max="%.3f" % max(judged),
             beyond_engine_median="%.3f" % statistics.median(beyond),
             beyond_engine_max="%.3f" % max(beyond), goal="0.10")
    good = {c: float(scipy[c]["us"]) / float(tr[c]["us"]) for c in tr if c in scipy
            and float(tr[c]["lre"]) >= GOOD_DIGITS and float(scipy[c]["lre"]) >= GOOD_DIGITS
            and float(tr[c]["us"]) > 0}
    if good:
        low = min(good, key=good.get)
        emit("summary/scipy", "curve_fit", min_ratio="%.2f" % good[low], worst_case=low,
             geomean_ratio="%.2f" % geomean(good.values()), cases=len(good), goal="10")
    race = {c: float(gnuplot[c]["us"]) / float(korvelan[c]["us"]) for c in korvelan
            if c in gnuplot and float(korvelan[c]["us"]) > 0}
    if race:
        problems = {c.split("/")[0] for c in race}
        won = {p for p in problems if all(race[c] > 1 for c in race if c.startswith(p + "/"))}
        low = min(race, key=race.get)
        emit("summary/gnuplot", "korvelan", faster=sum(v > 1 for v in race.values()),
             of=len(race), problems_faster=len(won), problems=len(problems),
             min_ratio="%.2f" % race[low], worst_case=low,
             geomean_ratio="%.2f" % geomean(race.values()),
             korvelan_us_median="%.0f" % statistics.median(float(korvelan[c]["us"])
                                                          for c in race),
             gnuplot_us_median="%.0f" % statistics.median(float(gnuplot[c]["us"])
                                                         for c in race))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    parser.add_argument("--only", default="", help="problems, separated by commas")
    parser.add_argument("--process-runs", type=int, default=11)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    only = {n for n in args.only.split(",") if n}
    gsl = os.path.join(build, "gsl_strd")
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                            stdout=subprocess.PIPE, text=True, check=False).stdout.strip()
    emit("setup", "-", commit=commit or "-", nproc=os.cpu_count(),
         loadavg="%.1f" % os.getloadavg()[0], gsl="yes" if os.path.exists(gsl) else "no")
    korvelan = os.path.join(build, "korvelan")
    startup(korvelan, 3 * args.process_runs)
    rows = []
    with tempfile.TemporaryDirectory() as workdir:
        for name, formula in formulas():
            if only and name not in only:
                continue
            params, x, y = load(STRD, name)
            for start in (1, 2):
                case = "%s/start%d" % (name, start)
                where = [name, str(start)]
                rows += program_lines([os.path.join(build, "bench_speed")] + where)
                rows += program_lines([os.path.join(build, "tiny_solver_strd")] + where)
                if os.path.exists(gsl):
                    rows += program_lines([gsl] + where)
                rows.append(scipy_case(formula, params, x, y, start, case))
                rows += whole_processes(formula, params, x, y, start, case,
                                        korvelan, args.process_runs, workdir)
    summaries(rows)


if __name__ == "__main__":
    main()
