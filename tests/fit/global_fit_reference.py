"""The reference of the shared-rate global fit: scipy's least_squares on the
joint residuals of every set, y = a_s exp(-r x) + c_s with r shared.

Input (the file named on the command line): a line "start r a1 c1 a2 c2 ...",
then one line "s x y sigma" per point (s the set, from 0).
Output, every digit: r a1 c1 a2 c2 ... at the least-squares minimum, their
standard errors (sqrt of the diagonal of (J^T J)^-1 RSS / (N - m), J of the
weighted residuals), then RSS, then R^2 of each set (weighted, about the set's
weighted mean)."""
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

    def jacobian(p):
        j = np.zeros((len(x), len(p)))
        e = np.exp(-p[0] * x)
        rows = np.arange(len(x))
        j[:, 0] = -p[1 + 2 * s] * x * e / sigma
        j[rows, 1 + 2 * s] = e / sigma
        j[rows, 2 + 2 * s] = 1 / sigma
        return j

    fit = least_squares(residuals, np.array(start), jac=jacobian, method="lm", xtol=1e-15, ftol=1e-15,
                        gtol=1e-15, max_nfev=100000)
    r = residuals(fit.x)
    rss = float(r @ r)
    jac = jacobian(fit.x)
    cov = np.linalg.inv(jac.T @ jac) * rss / (len(x) - len(fit.x))
    out = list(fit.x) + list(np.sqrt(np.diag(cov))) + [rss]
    for k in range(s.max() + 1):
        w = 1 / sigma[s == k] ** 2
        yk = y[s == k]
        mean = (w * yk).sum() / w.sum()
        out.append(1 - (r[s == k] ** 2).sum() / (w * (yk - mean) ** 2).sum())
    print(" ".join(repr(float(v)) for v in out))


main(sys.argv[1])
