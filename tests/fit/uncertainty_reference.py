"""The peers' uncertainties of a fit, computed at test time from the same points.

Input (the file named on the command line), one item per line:
  mode quantiles | band | profile
  quantiles: "q p ndf" lines; prints per line scipy's t.ppf(p, ndf), then for
    "f level ndf" lines f.ppf(level, 1, ndf), then for "c t ndf" lines the tail
    of t beyond t (t.cdf below 0, t.sf above), then for "g v ndf" lines f.sf(v, 1,
    ndf): scipy's distributions are exact to rounding, its inverses to about
    1e-9.
  band and profile: "model NAME", "start v...", then "point x y [sigma]" lines;
    band: "level L", optionally "newsigma S" and "absolute", "bandx x...": fits
      with scipy's least_squares (tight tolerances), takes the covariance of the
      weighted residuals' Jacobian (scaled by chi^2/ndf unless absolute) and the
      gradient of F by complex step, and prints per x: F, the confidence
      bounds, then the prediction bounds when they exist (the delta method,
      t.ppf((1+L)/2, ndf)).
    profile: "levels L...": fits with lmfit's leastsq and prints the
      coefficients, then for each coefficient and level lmfit's conf_interval
      low and high (the largest double where open), then aic, bic (lmfit's), the Gaussian
      log-likelihood at the maximum-likelihood scale (scipy.stats.norm) and
      aicc (the largest double when n-k-1 <= 0).
    odrprofile: "levels L...", points "x y sy sx": fits by scipy.odr, then for
      each coefficient and level the low and high bounds where
      (S/S_min - 1) ndf reaches f.ppf(level, 1, ndf), S ODRPACK's sum of
      squares refitted with the coefficient held (ifixb), found by brentq.
"""
import sys

import numpy as np
from scipy import stats
from scipy.optimize import least_squares

MODELS = {
    "expdecay": lambda p, x: p[0] * np.exp(-p[1] * x) + p[2],
    "gauss": lambda p, x: p[0] * np.exp(-(x - p[1]) ** 2 / (2 * p[2] ** 2)) + p[3],
    "logistic": lambda p, x: p[0] / (1 + np.exp(-p[1] * (x - p[2]))),
    "mm": lambda p, x: p[0] * x / (p[1] + x),
    "sine": lambda p, x: p[0] * np.sin(p[1] * x + p[2]),
    "line": lambda p, x: p[0] * x + p[1],
    "growth": lambda p, x: p[0] * np.exp(p[1] * x),
}


def gradient(f, p, x):
    """dF/dp by complex step: exact to rounding."""
    h = 1e-30
    g = np.zeros((len(x), len(p)))
    for k in range(len(p)):
        q = np.array(p, dtype=complex)
        q[k] += 1j * h
        g[:, k] = np.imag(f(q, x.astype(complex))) / h
    return g


def read(path):
    items = {"point": []}
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] in ("point", "q", "f", "c", "g"):
                items.setdefault(words[0], []).append([float(v) for v in words[1:]])
            else:
                items[words[0]] = words[1:]
    return items


def quantiles(items):
    out = [stats.t.ppf(p, ndf) for p, ndf in items.get("q", [])]
    out += [stats.f.ppf(level, 1, ndf) for level, ndf in items.get("f", [])]
    out += [stats.t.cdf(t, ndf) if t < 0 else stats.t.sf(t, ndf) for t, ndf in items.get("c", [])]
    out += [stats.f.sf(v, 1, ndf) for v, ndf in items.get("g", [])]
    return out


def data(items):
    points = np.array(items["point"])
    x, y = points[:, 0], points[:, 1]
    sigma = points[:, 2] if points.shape[1] > 2 else None
    return x, y, sigma


def band(items):
    f = MODELS[items["model"][0]]
    x, y, sigma = data(items)
    s = sigma if sigma is not None else np.ones_like(x)
    start = np.array([float(v) for v in items["start"]])
    fit = least_squares(lambda p: (f(p, x) - y) / s, start,
                        jac=lambda p: gradient(f, p, x) / s[:, None], method="lm",
                        xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000)
    p = fit.x
    r = (f(p, x) - y) / s
    chi2 = float(r @ r)
    ndf = len(x) - len(p)
    j = gradient(f, p, x) / s[:, None]
    cov = np.linalg.inv(j.T @ j)
    scale = 1.0 if "absolute" in items else chi2 / ndf
    cov = cov * scale
    level = float(items["level"][0])
    t = stats.t.ppf((1 + level) / 2, ndf)
    bx = np.array([float(v) for v in items["bandx"]])
    g = gradient(f, p, bx)
    value = f(p, bx)
    var = np.einsum("ik,kl,il->i", g, cov, g)
    if sigma is None:
        new = chi2 / ndf
    elif "newsigma" in items:
        new = float(items["newsigma"][0]) ** 2 * scale
    else:
        new = None
    out = []
    for i in range(len(bx)):
        half = t * np.sqrt(var[i])
        out += [value[i], value[i] - half, value[i] + half]
        if new is not None:
            wide = t * np.sqrt(var[i] + new)
            out += [value[i] - wide, value[i] + wide]
    return out


def profile(items):
    import lmfit

    f = MODELS[items["model"][0]]
    x, y, sigma = data(items)
    s = sigma if sigma is not None else np.ones_like(x)
    start = [float(v) for v in items["start"]]
    params = lmfit.Parameters()
    for k, v in enumerate(start):
        params.add(f"p{k}", value=v)

    def residual(ps):
        p = [ps[f"p{k}"].value for k in range(len(start))]
        return (f(np.array(p), x) - y) / s

    mini = lmfit.Minimizer(residual, params, xtol=1e-13, ftol=1e-13)
    result = mini.minimize(method="leastsq")
    levels = [float(v) for v in items["levels"]]
    ci = lmfit.conf_interval(mini, result, sigmas=levels)
    out = [result.params[f"p{k}"].value for k in range(len(start))]
    for k in range(len(start)):
        rows = ci[f"p{k}"]
        for level in levels:
            found = [v for prob, v in rows if abs(prob - level) < 1e-12]
            out += [min(found), max(found)]
    n, m = len(x), len(start)
    r = result.residual
    chi2 = float(r @ r)
    loglik = float(np.sum(stats.norm.logpdf(r * s, scale=s * np.sqrt(chi2 / n))))
    aicc = result.aic + 2 * m * (m + 1) / (n - m - 1) if n - m - 1 > 0 else float("nan")
    return out + [result.aic, result.bic, loglik, aicc]


def odr_profile(items):
    from scipy import odr
    from scipy.optimize import brentq

    f = MODELS[items["model"][0]]
    points = np.array(items["point"])
    x, y, sy, sx = points.T
    data = odr.RealData(x, y, sx=sx, sy=sy)
    start = [float(v) for v in items["start"]]

    def fit(beta0, fixed=None):
        ifixb = None if fixed is None else [0 if k == fixed else 1 for k in range(len(beta0))]
        run = odr.ODR(data, odr.Model(lambda b, t: f(b, t)), beta0=beta0, ifixb=ifixb,
                      sstol=1e-15, partol=1e-15, maxit=1000)
        return run.run()

    best = fit(start)
    s_min = best.sum_square
    ndf = len(x) - len(start)
    out = []
    for k in range(len(start)):
        def excess(theta, q):
            beta = np.array(best.beta, dtype=float)
            beta[k] = theta
            return (fit(beta, fixed=k).sum_square / s_min - 1) * ndf - q

        for level in [float(v) for v in items["levels"]]:
            q = stats.f.ppf(level, 1, ndf)
            for side in (-1, 1):
                step = 1.5 * np.sqrt(q) * best.sd_beta[k]
                while excess(best.beta[k] + side * step, q) < 0:
                    step *= 2
                ends = sorted([best.beta[k], best.beta[k] + side * step])
                out.append(brentq(excess, ends[0], ends[1], args=(q,), xtol=1e-13 * abs(best.beta[k]),
                                  rtol=1e-14))
    return list(best.beta) + out


def main(path):
    items = read(path)
    mode = items["mode"][0]
    out = {"quantiles": quantiles, "band": band, "profile": profile,
           "odrprofile": odr_profile}[mode](items)
    # The test reads plain numbers: an open bound or a missing aicc is the
    # largest double.
    print(" ".join(repr(float(v)) if np.isfinite(v) else repr(sys.float_info.max) for v in out))


if __name__ == "__main__":
    main(sys.argv[1])
