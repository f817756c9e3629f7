"""The reference of the fit with errors in x: scipy.odr (ODRPACK) on
y = b0 exp(b1 x) + b2, with sx and sy per point (RealData: weights 1/sx^2
and 1/sy^2), tolerances at the reach of double precision.

Input (the file named on the command line): a line "start b0 b1 b2", a line
"fixed f0 f1 f2" (1: the coefficient is held at its start, ODRPACK's ifixb 0),
then one line "x y sx sy" per point.
Output, every digit: b0 b1 b2, then sd_beta (3), then cov_beta (9, as ODRPACK
gives it: not scaled by res_var), then res_var, then delta per point."""
import sys

import numpy as np
from scipy import odr


def f(beta, x):
    return beta[0] * np.exp(beta[1] * x) + beta[2]


def main(path):
    with open(path) as file:
        start = [float(v) for v in file.readline().split()[1:]]
        fixed = [int(v) for v in file.readline().split()[1:]]
        table = np.loadtxt(file, ndmin=2)
    x, y, sx, sy = table.T
    data = odr.RealData(x, y, sx=sx, sy=sy)
    run = odr.ODR(data, odr.Model(f), beta0=start, ifixb=[1 - v for v in fixed], sstol=1e-15,
                  partol=1e-15, maxit=1000)
    out = run.run()
    values = list(out.beta) + list(out.sd_beta) + list(out.cov_beta.ravel()) + [out.res_var]
    values += list(out.delta)
    print(" ".join(repr(float(v)) for v in values))


main(sys.argv[1])
