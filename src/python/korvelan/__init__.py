"""KORVELAN's fits from Python.

    import korvelan
    model = korvelan.Model("amp*EXP(-k*X)+c")
    result = model.fit(x, y, start={"amp": 1, "k": 0.5, "c": 0})
    result.values["k"], result.stderr["k"], result.status

Every fit goes through the batch mode's own fit runner: the same verdict,
exit code, message and fields as ``korvelan fit --json``.
"""

import json

import numpy as np

from . import _korvelan
from ._errors import DataError, FormulaError, KorvelanError, OptionError

__all__ = ["Model", "FitResult", "curve_fit", "fit_many", "FormulaError", "DataError",
           "OptionError", "KorvelanError"]

# scipy's losses, with its names and its f_scale (the batch mode's --loss).
_SCIPY_LOSSES = ("linear", "soft_l1", "huber", "cauchy", "arctan")
# scipy.optimize.curve_fit's own methods: never taken for the program's lm.
_SCIPY_METHODS = ("trf", "dogbox", "lm")


def _doubles(values, name):
    try:
        return np.ascontiguousarray(values, dtype=np.float64)
    except (TypeError, ValueError):
        raise DataError(f"{name} : des nombres sont attendus.", 4) from None


def _per_point(values, shape, name):
    """sigma of y or of x: one value for every point, or one per point."""
    if values is None:
        return None
    try:
        return _doubles(np.broadcast_to(np.asarray(values, dtype=np.float64), shape), name).ravel()
    except ValueError:
        raise DataError(f"{name} : une valeur, ou une par point ({shape[0] if shape else 1}), "
                        "est attendue.", 4) from None


def _loss_text(loss, f_scale):
    """The loss as the batch mode's --loss takes it: "" for the plain sum
    of squares, else NAME:SCALE."""
    if loss is None or (loss == "linear" and f_scale == 1.0):
        return ""
    if loss not in _SCIPY_LOSSES:
        raise OptionError(f"loss : « {loss} » n'est pas une perte ("
                          + ", ".join(_SCIPY_LOSSES) + ").", 2)
    try:
        scale = float(f_scale)
    except (TypeError, ValueError):
        raise OptionError("f_scale : un nombre positif est attendu.", 2) from None
    return f"{loss}:{scale!r}"


def _all_starts(names, start):
    """Every coefficient's start: the given ones, 1 for the others (scipy's
    default)."""
    start = dict(start or {})
    known = {n.lower() for n in names}
    for key in start:
        if str(key).lower() not in known:
            raise OptionError(f"start : « {key} » n'est pas un coefficient de la formule "
                              f"({', '.join(names)}).", 2)
    given = {str(k).lower(): v for k, v in start.items()}
    return {n: given.get(n.lower(), 1.0) for n in names}


class Model:
    """A formula in the wide form, compiled once. Pickled as its text."""

    def __init__(self, formula):
        self._compiled = _korvelan.CompiledModel(str(formula))

    def __reduce__(self):
        return (Model, (self.formula,))

    def __repr__(self):
        return f"korvelan.Model({self.formula!r})"

    @property
    def formula(self):
        return self._compiled.text

    @property
    def coefficient_names(self):
        return list(self._compiled.names)

    def _vector(self, coefficients):
        names = self.coefficient_names
        given = {k.lower(): v for k, v in coefficients.items()}
        unknown = [k for k in coefficients if k.lower() not in {n.lower() for n in names}]
        if unknown:
            raise OptionError(f"« {unknown[0]} » n'est pas un coefficient de la formule.", 2)
        missing = [n for n in names if n.lower() not in given]
        if missing:
            raise OptionError(f"il manque la valeur de {', '.join(missing)}.", 6)
        return [float(given[n.lower()]) for n in names]

    def eval(self, x, errors=False, **coefficients):
        """F at every x: NaN where F has no value; with errors=True, the pair
        (values, the run-time error numbers, 0 where F has a value)."""
        values, numbers = self._compiled.eval(_doubles(x, "x"), self._vector(coefficients))
        return (values, numbers) if errors else values

    def fit(self, x, y, sigma=None, absolute_sigma=False, start=None, fix=(), bounds=None,
            method="tr", loss=None, f_scale=1.0, starts=None, seed=None, xsigma=None,
            max_iter=None):
        """Fits the model's coefficients to (x, y); see FitResult."""
        loss_text = _loss_text(loss, f_scale)
        if isinstance(fix, str):
            fix = (fix,)
        x, y = _doubles(x, "x").ravel(), _doubles(y, "y").ravel()
        sigma = _per_point(sigma, y.shape, "sigma")
        xsigma = _per_point(xsigma, x.shape, "xsigma")
        raw = self._compiled.fit(x, y, sigma, xsigma, _all_starts(self.coefficient_names, start),
                                 list(fix), bounds, method, max_iter, bool(absolute_sigma),
                                 int(starts or 0), int(seed or 0), loss_text)
        problem = (x, y, sigma, xsigma, _all_starts(self.coefficient_names, start), list(fix),
                   bounds, method, max_iter, bool(absolute_sigma))
        result = FitResult(self, raw, problem)
        result._robust = loss_text != "" and loss != "linear"
        return result


def _square(entries, k):
    """A k x k matrix of the report, or NaN everywhere where the fit has none
    (coefficients that cannot be told apart leave no covariance)."""
    if entries is None:
        return np.full((k, k), np.nan)
    matrix = np.array(entries, dtype=float)
    return matrix.reshape(k, k) if matrix.size == k * k else np.full((k, k), np.nan)


class FitResult:
    """One fit: the fields of ``korvelan fit --json`` as attributes (values and
    stderr dicts by name; covariance and correlation ndarrays in the order of
    ``names``, the adjusted coefficients), the exit code the fit command
    would end with, the diagnostics and the information criteria."""

    def __init__(self, model, raw, problem):
        self.model = model
        self._report = json.loads(raw["json"])
        r = self._report
        self.method = r["method"]
        self.status = r["status"]
        self.message = r["message"]
        self.exit_code = raw["exit_code"]
        self.points = r["points"]
        self.iterations = r["iterations"]
        self.coefficient_names = list(r["coefficient_names"])
        self.names = list(r["names"])
        coefficients = r["coefficients"]
        self.values = {n: coefficients[n]["value"] for n in self.coefficient_names}
        self.stderr = {n: coefficients[n]["stderr"] for n in self.coefficient_names}
        self.fixed = {n: coefficients[n]["fixed"] for n in self.coefficient_names}
        k = len(self.names)
        self.covariance = _square(r.get("covariance"), k)
        self.correlation = _square(r.get("correlation"), k)
        for key in ("rss", "ndf", "residual_sd", "reduced_chi2", "r2", "distance"):
            setattr(self, key, r.get(key))
        self.notes = list(r.get("notes", []))
        self.diagnostics = raw["diagnostics"]
        self.starts_converged = raw.get("starts_converged")
        self.starts_at_best = raw.get("starts_at_best")
        self.aic, self.bic = raw["aic"], raw["bic"]
        self.aicc, self.loglik = raw["aicc"], raw["loglik"]
        self._problem = problem
        self._text = raw["text"]

    def eval(self, x):
        """The fitted curve at x."""
        return self.model.eval(x, **self.values)

    def _refuse_under_loss(self, what):
        # As the batch mode: the delta method and the profile's threshold
        # assume the sum of squares, which a robust loss does not minimise.
        if getattr(self, "_robust", False):
            raise OptionError(f"{what} : refusé avec une perte robuste : bandes et profils "
                              "supposent les moindres carrés.", 8)

    def _parameters(self):
        return [float(self.values[n]) for n in self.coefficient_names]

    def band(self, x, level=0.95):
        """The delta method's bands at x: a dict of arrays value, low, high
        (the confidence band) and prediction_low, prediction_high (NaN for
        a weighted fit, which has no new measurement's sigma), and t."""
        self._refuse_under_loss("band")
        return self.model._compiled.band(self._problem, self._parameters(),
                                         _doubles(x, "x"), float(level))

    def profile(self, levels=(0.6827, 0.95)):
        """The profile-likelihood intervals: a list of dicts name, level,
        low, high (None where a side is open, with its note), symmetric
        (t times the standard error)."""
        self._refuse_under_loss("profile")
        return self.model._compiled.profile(self._problem, self._parameters(),
                                            [float(v) for v in np.atleast_1d(levels)])

    def to_dict(self):
        """The fields of ``korvelan fit --json``, as it writes them."""
        return json.loads(json.dumps(self._report))

    def report(self):
        """The text report of ``korvelan fit``: one "key value" line each."""
        return self._text

    def __repr__(self):
        return f"<korvelan.FitResult {self.status} {self.values}>"


def curve_fit(formula, xdata, ydata, p0=None, sigma=None, absolute_sigma=False,
              bounds=(-np.inf, np.inf), method=None, **kw):
    """scipy.optimize.curve_fit's call on a formula: (popt, pcov), p0 and
    popt in the order of the coefficient names (p0 None: all ones). pcov
    holds inf where a coefficient has no error, as scipy's does. A fit that
    fails raises DataError with its message."""
    if method in _SCIPY_METHODS:
        raise OptionError(f"method='{method}' est une méthode de scipy : korvelan.curve_fit "
                          "ajuste par 'tr' (ou 'lm', 'mc' du programme, nommées par "
                          "engine=).", 2)
    if method is not None:
        if method not in ("tr", "mc"):
            raise OptionError(f"method : « {method} » inconnue ('tr' ou 'mc' ; le 'lm' du "
                              "programme par engine='lm').", 2)
        kw["engine"] = method
    model = formula if isinstance(formula, Model) else Model(formula)
    names = model.coefficient_names
    k = len(names)
    p0 = np.ones(k) if p0 is None else np.atleast_1d(np.asarray(p0, dtype=float))
    if p0.shape != (k,):
        raise OptionError(f"p0 : {k} valeurs attendues ({', '.join(names)}), "
                          f"{p0.size} données.", 2)
    low, high = (np.broadcast_to(np.asarray(b, dtype=float), (k,)) for b in bounds)
    box = {n: (low[i], high[i]) for i, n in enumerate(names)
           if np.isfinite(low[i]) or np.isfinite(high[i])}
    kw.setdefault("method", kw.pop("engine", "tr"))
    result = model.fit(xdata, ydata, sigma=sigma, absolute_sigma=absolute_sigma,
                       start=dict(zip(names, p0)), bounds=box or None, **kw)
    if result.exit_code == 1:
        raise DataError(result.message, result.exit_code)
    popt = np.array([result.values[n] for n in names])
    pcov = np.full((k, k), np.inf)
    index = [names.index(n) for n in result.names]
    if result.covariance.size:
        pcov[np.ix_(index, index)] = result.covariance
    return popt, pcov


def _start_table(names, start, m):
    start = _all_starts(names, start)
    table = np.empty((m, len(names)))
    for c, n in enumerate(names):
        column = np.asarray(start[n], dtype=float)
        if column.ndim not in (0, 1) or (column.ndim == 1 and column.shape != (m,)):
            raise OptionError(f"start : {n} attend une valeur ou {m} valeurs.", 2)
        table[:, c] = column
    return table


def fit_many(formula, x, Y, sigma=None, absolute_sigma=False, start=None, fix=(), bounds=None,
             method="tr", loss=None, f_scale=1.0, max_iter=None, threads=0):
    """One fit per row of Y (m, n), x of shape (n,) or (m, n), over `threads`
    threads (0: every core), the GIL released. Returns a dict of arrays:
    values (m, k) and stderr (m, k) in the order of coefficient_names (fixed
    coefficients included, their stderr NaN), status (m,) the exit code of
    each row's fit (0 converged, 7 doubtful, 1 failed, 4 a value that is not
    finite, 12 too few points...), rss (m,), iterations (m,). The result
    does not depend on the threads."""
    loss_text = _loss_text(loss, f_scale)
    model = formula if isinstance(formula, Model) else Model(formula)
    Y = np.asarray(Y, dtype=np.float64)
    if Y.ndim != 2:
        raise DataError("Y : un tableau (m, n), une courbe par ligne, est attendu.", 4)
    m, n = Y.shape
    x = np.asarray(x, dtype=np.float64)
    if x.shape not in ((n,), (m, n)):
        raise DataError(f"x : la forme ({n},) ou ({m}, {n}) est attendue, pas {x.shape}.", 4)
    x = np.broadcast_to(x, (m, n))
    if sigma is not None:
        sigma = np.broadcast_to(np.asarray(sigma, dtype=np.float64), (m, n))
    if isinstance(fix, str):
        fix = (fix,)
    names = model.coefficient_names
    out = model._compiled.fit_many(x, Y, sigma, _start_table(names, start, m), list(fix), bounds,
                                   method, max_iter, bool(absolute_sigma), int(threads),
                                   loss_text)
    out["coefficient_names"] = list(out["coefficient_names"])
    return out
