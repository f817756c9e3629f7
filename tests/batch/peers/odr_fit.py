"""The peer of the batch mode's errors in x: scipy.odr on y = A exp(B x)
with sigma of y and of x per point (columns x y sy sx), from A = 1,
B = 0.2. Prints A B, sd_beta (ODRPACK's standard errors, scaled by the
residual variance), res_var and the unscaled standard errors
sqrt(diag(cov_beta)) (those of absolute sigma), one per line.
Usage: odr_fit.py DATA"""

import sys

import numpy as np
from scipy import odr

rows = [line.split() for line in open(sys.argv[1], encoding="utf-8")]
data = np.array([[float(v) for v in r] for r in rows if r and not r[0].startswith("#")])
x, y, sy, sx = data[:, 0], data[:, 1], data[:, 2], data[:, 3]
model = odr.Model(lambda beta, t: beta[0] * np.exp(beta[1] * t))
fit = odr.ODR(odr.RealData(x, y, sx=sx, sy=sy), model, beta0=[1.0, 0.2], sstol=1e-15, partol=1e-15,
              maxit=1000).run()
for v in list(fit.beta) + list(fit.sd_beta) + [fit.res_var] + list(np.sqrt(np.diag(fit.cov_beta))):
    print(repr(float(v)))
