#!/usr/bin/python3
"""The module korvelan against scipy and itself: Model, eval, fit,
curve_fit, fit_many, pickling, the errors."""

import json
import os
import pickle
import subprocess
import tempfile
import unittest

import numpy as np
from scipy.optimize import curve_fit as scipy_curve_fit

import korvelan

DECAY = "amp*EXP(-k*X)+c"


def decay_data(seed=1, n=50, noise=0.01):
    rng = np.random.default_rng(seed)
    x = np.linspace(0, 5, n)
    return x, 3 * np.exp(-1.3 * x) + 0.5 + rng.normal(0, noise, n)


class ModelTest(unittest.TestCase):
    def test_names_in_order_of_appearance(self):
        cases = [(DECAY, ["amp", "k", "c"]), ("B*X+A", ["A", "B"]),
                 ("Tau_1*X+offset+tau_1", ["Tau_1", "offset"])]
        for text, names in cases:
            with self.subTest(text=text):
                self.assertEqual(korvelan.Model(text).coefficient_names, names)

    def test_compile_errors_carry_number_position_and_message(self):
        cases = [("a*-b", 17, 2), ("a*(X+1", None, None), ("", None, None)]
        for text, number, position in cases:
            with self.subTest(text=text):
                with self.assertRaises(korvelan.FormulaError) as caught:
                    korvelan.Model(text)
                e = caught.exception
                self.assertEqual(e.code, 5)
                self.assertIsInstance(e.number, int)
                self.assertGreater(e.number, 0)
                self.assertIn("Erreur", str(e))
                self.assertIn("^", str(e).splitlines()[-1])
                if number is not None:
                    self.assertEqual((e.number, e.position), (number, position))

    def test_eval_is_vectorised_with_nan_and_error_numbers(self):
        m = korvelan.Model("a*LN(X)")
        x = np.array([[1.0, np.e], [-1.0, 0.0]])
        values, errors = m.eval(x, errors=True, a=2)
        self.assertEqual(values.shape, x.shape)
        np.testing.assert_allclose(values[0], [0.0, 2.0])
        self.assertTrue(np.isnan(values[1]).all())
        self.assertEqual(errors[0].tolist(), [0, 0])
        self.assertTrue((errors[1] == 12).all())
        self.assertTrue(np.array_equal(m.eval(x, a=2), values, equal_nan=True))

    def test_eval_refuses_missing_or_unknown_coefficients(self):
        m = korvelan.Model(DECAY)
        for kw in ({"amp": 1, "k": 1}, {"amp": 1, "k": 1, "c": 0, "z": 3}):
            with self.subTest(kw=kw), self.assertRaises(korvelan.OptionError):
                m.eval([1.0], **kw)

    def test_pickling_round_trip(self):
        m = korvelan.Model(DECAY)
        again = pickle.loads(pickle.dumps(m))
        self.assertEqual(again.formula, m.formula)
        x, y = decay_data()
        r = m.fit(x, y, start={"amp": 1, "k": 1, "c": 0})
        r2 = pickle.loads(pickle.dumps(r))
        self.assertEqual(r2.values, r.values)
        np.testing.assert_array_equal(r2.covariance, r.covariance)
        np.testing.assert_array_equal(r2.eval(x), r.eval(x))
        for e in (korvelan.FormulaError("m", 5, 17, 2), korvelan.DataError("d", 4)):
            back = pickle.loads(pickle.dumps(e))
            self.assertEqual((type(back), str(back), back.code), (type(e), str(e), e.code))


class FitTest(unittest.TestCase):
    def test_fit_agrees_with_scipy_and_the_command_line(self):
        x, y = decay_data()
        m = korvelan.Model(DECAY)
        r = m.fit(x, y, start={"amp": 1, "k": 1, "c": 0})
        popt, pcov = scipy_curve_fit(lambda x, a, k, c: a * np.exp(-k * x) + c, x, y, p0=[1, 1, 0])
        np.testing.assert_allclose([r.values[n] for n in r.names], popt, rtol=1e-7)
        np.testing.assert_allclose(r.covariance, pcov, rtol=1e-5)
        self.assertEqual((r.status, r.exit_code), ("converged", 0))
        self.assertEqual(r.diagnostics["verdict"], "converged")
        self.assertEqual(r.ndf, 47)
        # The same fields and numbers as korvelan fit --json on the same points.
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "points.txt")
            np.savetxt(path, np.column_stack([x, y]), fmt="%.17g")
            out = subprocess.run([os.environ["KORVELAN_BINARY"], "fit", path, DECAY, "--start",
                                  "amp=1,k=1,c=0", "--json"], capture_output=True, text=True)
        self.assertEqual(out.returncode, r.exit_code, out.stderr)
        cli = json.loads(out.stdout)
        self.assertEqual(cli.keys(), r.to_dict().keys())
        for key in ("status", "rss", "coefficients", "covariance"):
            self.assertEqual(cli[key], r.to_dict()[key], key)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "points.txt")
            np.savetxt(path, np.column_stack([x, y]), fmt="%.17g")
            text = subprocess.run([os.environ["KORVELAN_BINARY"], "fit", path, DECAY, "--start",
                                   "amp=1,k=1,c=0"], capture_output=True, text=True).stdout
        self.assertEqual(r.report(), text)

    def test_criteria_match_lmfit(self):
        import lmfit
        x, y = decay_data(seed=4)
        r = korvelan.Model(DECAY).fit(x, y, start={"amp": 1, "k": 1, "c": 0})
        lm = lmfit.Model(lambda x, amp, k, c: amp * np.exp(-k * x) + c).fit(
            y, x=x, amp=1, k=1, c=0)
        self.assertAlmostEqual(r.aic, lm.aic, places=6)
        self.assertAlmostEqual(r.bic, lm.bic, places=6)
        n, k = 50, 3
        self.assertAlmostEqual(r.aicc, r.aic + 2 * k * (k + 1) / (n - k - 1))

    def test_band_is_the_delta_method_of_the_covariance(self):
        x, y = decay_data(seed=6)
        r = korvelan.Model(DECAY).fit(x, y, start={"amp": 1, "k": 1, "c": 0})
        at = np.array([[0.0, 1.5], [3.0, 7.0]])
        band = r.band(at, level=0.9)
        a, k, c = (r.values[n] for n in ("amp", "k", "c"))
        g = np.stack([np.exp(-k * at), -a * at * np.exp(-k * at), np.ones_like(at)], axis=-1)
        sd = np.sqrt(np.einsum("...i,ij,...j->...", g, r.covariance, g))
        from scipy.stats import t as student
        half = student.ppf(0.95, r.ndf) * sd
        np.testing.assert_allclose(band["value"], r.eval(at), rtol=1e-14)
        np.testing.assert_allclose(band["high"] - band["value"], half, rtol=1e-6)
        np.testing.assert_allclose(band["value"] - band["low"], half, rtol=1e-6)
        self.assertTrue((band["prediction_high"] > band["high"]).all())
        with self.assertRaises(korvelan.OptionError):
            r.band(at, level=1.5)

    def test_profile_matches_lmfit_conf_interval(self):
        import lmfit
        x, y = decay_data(seed=6, noise=0.05)
        r = korvelan.Model(DECAY).fit(x, y, start={"amp": 1, "k": 1, "c": 0})
        lm = lmfit.Model(lambda x, amp, k, c: amp * np.exp(-k * x) + c).fit(
            y, x=x, amp=1, k=1, c=0)
        ci = lm.conf_interval(sigmas=[0.95])
        rows = {row["name"]: row for row in r.profile(levels=(0.95,))}
        self.assertEqual(sorted(rows), ["amp", "c", "k"])
        for name, bounds in ci.items():
            with self.subTest(name=name):
                self.assertAlmostEqual(rows[name]["low"], bounds[0][1], delta=1e-4 * abs(bounds[0][1]))
                self.assertAlmostEqual(rows[name]["high"], bounds[-1][1], delta=1e-4 * abs(bounds[-1][1]))

    def test_fix_bounds_sigma_and_starts(self):
        x, y = decay_data(seed=2)
        m = korvelan.Model(DECAY)
        fixed = m.fit(x, y, start={"amp": 1, "k": 1, "c": 0.5}, fix=["c"])
        self.assertEqual(fixed.names, ["amp", "k"])
        self.assertEqual(fixed.values["c"], 0.5)
        self.assertIsNone(fixed.stderr["c"])
        self.assertEqual(fixed.covariance.shape, (2, 2))
        bounded = m.fit(x, y, start={"amp": 1, "k": 1, "c": 0}, bounds={"k": (0, 1.0)})
        self.assertAlmostEqual(bounded.values["k"], 1.0)
        self.assertIn("k", bounded.diagnostics["at_bound"])
        weighted = m.fit(x, y, sigma=0.01, absolute_sigma=True, start={"amp": 1, "k": 1, "c": 0})
        plain = m.fit(x, y, start={"amp": 1, "k": 1, "c": 0})
        self.assertAlmostEqual(weighted.values["k"], plain.values["k"], places=9)
        self.assertAlmostEqual(weighted.stderr["k"] * np.sqrt(plain.reduced_chi2) / 0.01,
                               plain.stderr["k"], places=9)
        far = m.fit(x, y, start={"amp": -50, "k": 40, "c": 9}, starts=16, seed=3)
        self.assertAlmostEqual(far.values["k"], plain.values["k"], places=6)
        self.assertGreaterEqual(far.starts_converged, 1)

    def test_refusals_raise_with_the_batch_codes(self):
        x, y = decay_data()
        m = korvelan.Model(DECAY)
        start = {"amp": 1, "k": 1, "c": 0}
        bad_y = y.copy()
        bad_y[7] = np.nan
        cases = [
            (dict(x=x, y=bad_y, start=start), korvelan.DataError, 4),
            (dict(x=x[:5], y=y, start=start), korvelan.DataError, 4),
            (dict(x=x[:2], y=y[:2], start=start), korvelan.DataError, 12),
            (dict(x=x, y=y, sigma=-1.0, start=start), korvelan.DataError, 4),
            (dict(x=x, y=y, sigma=np.ones((50, 50)), start=start), korvelan.DataError, 4),
            (dict(x=x, y=y, sigma=np.ones(3), start=start), korvelan.DataError, 4),
            (dict(x=["a"] * 50, y=y, start=start), korvelan.DataError, 4),
            (dict(x=x, y=y, start={"zz": 1}), korvelan.OptionError, 2),
            (dict(x=x, y=y, start=start, method="trf"), korvelan.OptionError, 2),
            (dict(x=x, y=y, start=start, loss="tukey"), korvelan.OptionError, 2),
            (dict(x=x, y=y, start=start, loss="huber", f_scale=-1), korvelan.OptionError, 2),
            (dict(x=x, y=y, start=start, loss="huber", method="lm"), korvelan.OptionError, 8),
            (dict(x=x, y=y, start=start, max_iter=0), korvelan.OptionError, 2),
            (dict(x=x, y=y, start=start, bounds={"k": (2, 1)}), korvelan.OptionError, 2),
            (dict(x=x, y=y, start=start, method="lm"), korvelan.OptionError, 8),
        ]
        for kw, error, code in cases:
            with self.subTest(kw={k: v for k, v in kw.items() if k not in "xy"}):
                with self.assertRaises(error) as caught:
                    m.fit(**kw)
                self.assertEqual(caught.exception.code, code)
                self.assertTrue(str(caught.exception))

    def test_robust_losses_are_scipys_least_squares(self):
        from scipy.optimize import least_squares
        x, y = decay_data(seed=4)
        y = y.copy()
        y[[5, 20, 33]] += [4.0, -3.0, 5.0]  # gross outliers
        start = {"amp": 2, "k": 1, "c": 0}
        m = korvelan.Model(DECAY)

        def residuals(p):
            return p[0] * np.exp(-p[1] * x) + p[2] - y

        for loss, f_scale in [("huber", 0.1), ("soft_l1", 0.2), ("cauchy", 1.0)]:
            with self.subTest(loss=loss, f_scale=f_scale):
                ref = least_squares(residuals, [2, 1, 0], loss=loss, f_scale=f_scale,
                                    x_scale="jac", ftol=1e-15, xtol=1e-15, gtol=1e-15).x
                r = m.fit(x, y, start=start, loss=loss, f_scale=f_scale)
                got = [r.values[n] for n in m.coefficient_names]
                np.testing.assert_allclose(got, ref, rtol=1e-6)
                with self.assertRaises(korvelan.OptionError) as caught:
                    r.band(x)
                self.assertEqual(caught.exception.code, 8)
        fits = korvelan.fit_many(DECAY, x, np.vstack([y, y]), start=start, loss="huber",
                                 f_scale=0.1)
        np.testing.assert_allclose(fits["values"][1], [m.fit(x, y, start=start, loss="huber",
                                                              f_scale=0.1).values[n]
                                                       for n in m.coefficient_names], rtol=1e-12)

    def test_program_engines_fit_letters(self):
        x, y = decay_data(seed=5)
        m = korvelan.Model("A*EXP(-B*X)+C")
        tr = m.fit(x, y, start={"A": 1, "B": 1, "C": 0})
        for method in ("lm", "mc"):
            with self.subTest(method=method):
                r = m.fit(x, y, start={"A": 1, "B": 1, "C": 0}, method=method)
                self.assertEqual(r.method, method)
                self.assertAlmostEqual(r.values["B"], tr.values["B"], places=4)

    def test_errors_in_x_against_scipy_odr(self):
        from scipy import odr
        rng = np.random.default_rng(8)
        x = np.linspace(0, 4, 30)
        y = 2 * x + 1 + rng.normal(0, 0.1, 30)
        x_seen = x + rng.normal(0, 0.05, 30)
        r = korvelan.Model("a*X+b").fit(x_seen, y, sigma=0.1, xsigma=0.05,
                                         start={"a": 1, "b": 0})
        out = odr.ODR(odr.RealData(x_seen, y, sx=0.05, sy=0.1),
                      odr.Model(lambda p, x: p[0] * x + p[1]), beta0=[1, 0]).run()
        np.testing.assert_allclose([r.values["a"], r.values["b"]], out.beta, rtol=1e-6)
        np.testing.assert_allclose([r.stderr["a"], r.stderr["b"]], out.sd_beta, rtol=1e-4)

    def test_doubtful_fit_reports_exit_code_7(self):
        x, y = decay_data()
        r = korvelan.Model(DECAY).fit(x, y, start={"amp": 1, "k": 5, "c": 0}, max_iter=1)
        self.assertEqual((r.status, r.exit_code), ("doubtful", 7))

    def test_coefficients_that_cannot_be_told_apart_leave_nan_matrices(self):
        # c and d only ever appear as their sum: the fit is degenerate and has
        # no covariance, which the result shows as NaN rather than failing.
        x, y = decay_data()
        r = korvelan.Model("amp*EXP(-k*X)+c+d").fit(
            x, y, start={"amp": 1, "k": 1, "c": 0.5, "d": 0.5})
        self.assertEqual((r.status, r.exit_code), ("degenerate", 11))
        self.assertEqual(r.covariance.shape, (4, 4))
        self.assertTrue(np.isnan(r.covariance).all())
        self.assertTrue(np.isnan(r.correlation).all())


class CurveFitTest(unittest.TestCase):
    def test_one_line_change_from_scipy(self):
        x, y = decay_data(seed=7)
        for p0, bounds in [(None, (-np.inf, np.inf)), ([2, 1, 0], ([0, 0, -1], [10, 5, 1]))]:
            with self.subTest(p0=p0, bounds=bounds):
                ours = korvelan.curve_fit("a*EXP(-k*X)+c", x, y, p0=p0, bounds=bounds)
                theirs = scipy_curve_fit(lambda x, a, k, c: a * np.exp(-k * x) + c, x, y,
                                         p0=p0, bounds=bounds)
                np.testing.assert_allclose(ours[0], theirs[0], rtol=1e-6)
                np.testing.assert_allclose(ours[1], theirs[1], rtol=1e-4)

    def test_scipy_methods_are_refused(self):
        x, y = decay_data()
        for method in ("trf", "dogbox", "lm"):
            with self.subTest(method=method), self.assertRaises(korvelan.OptionError):
                korvelan.curve_fit(DECAY, x, y, method=method)

    def test_the_program_engines_by_name(self):
        x, y = decay_data(seed=9)
        tr = korvelan.curve_fit("A*EXP(-B*X)+C", x, y, p0=[1, 1, 0])[0]
        for kw in (dict(method="tr"), dict(method="mc"), dict(engine="lm")):
            with self.subTest(kw=kw):
                popt, _ = korvelan.curve_fit("A*EXP(-B*X)+C", x, y, p0=[1, 1, 0], **kw)
                np.testing.assert_allclose(popt, tr, rtol=1e-4)
        with self.assertRaises(korvelan.OptionError):
            korvelan.curve_fit(DECAY, x, y, method="nelder")

    def test_p0_of_the_wrong_length(self):
        x, y = decay_data()
        with self.assertRaises(korvelan.OptionError):
            korvelan.curve_fit(DECAY, x, y, p0=[1, 2])


class FitManyTest(unittest.TestCase):
    def setUp(self):
        rng = np.random.default_rng(11)
        self.x = np.linspace(0, 5, 40)
        self.amp = rng.uniform(1, 4, 60)
        self.Y = self.amp[:, None] * np.exp(-1.1 * self.x) + 0.3 + rng.normal(0, 0.01, (60, 40))
        self.start = {"amp": 1, "k": 1, "c": 0}

    def test_each_row_is_its_own_fit_and_a_failing_row_fails_alone(self):
        Y = self.Y.copy()
        Y[30, 5] = np.nan
        Y[31] = 0 * self.x + 1e308  # an overflow in the sum of squares
        out = korvelan.fit_many(DECAY, self.x, Y, start=self.start)
        self.assertEqual(out["coefficient_names"], ["amp", "k", "c"])
        self.assertEqual(out["values"].shape, (60, 3))
        self.assertEqual(out["status"][30], 4)
        self.assertNotEqual(out["status"][31], 0)
        self.assertTrue(np.isnan(out["values"][30]).all())
        ok = np.setdiff1d(np.arange(60), [30, 31])
        self.assertTrue((out["status"][ok] == 0).all())
        model = korvelan.Model(DECAY)
        for row in (0, 29, 32, 59):
            r = model.fit(self.x, Y[row], start=self.start)
            np.testing.assert_array_equal(out["values"][row], [r.values[n] for n in r.names])
            np.testing.assert_array_equal(out["stderr"][row], [r.stderr[n] for n in r.names])
            self.assertEqual(out["rss"][row], r.rss)
            self.assertEqual(out["iterations"][row], r.iterations)
            self.assertEqual(out["status"][row], r.exit_code)

    def test_result_does_not_depend_on_threads(self):
        runs = [korvelan.fit_many(DECAY, self.x, self.Y, start=self.start, threads=t,
                                  bounds={"k": (0, 10)}) for t in (1, 3, 8)]
        for other in runs[1:]:
            for key in ("values", "stderr", "status", "rss", "iterations"):
                np.testing.assert_array_equal(other[key], runs[0][key], err_msg=key)

    def test_start_per_row_fix_and_two_dimensional_x(self):
        X = np.broadcast_to(self.x, self.Y.shape).copy()
        out = korvelan.fit_many(DECAY, X, self.Y, start={"amp": self.amp, "k": 1, "c": 0.3},
                                fix=["c"])
        self.assertTrue((out["values"][:, 2] == 0.3).all())
        self.assertTrue(np.isnan(out["stderr"][:, 2]).all())
        np.testing.assert_allclose(out["values"][:, 0], self.amp, rtol=0.05)

    def test_sigma_and_the_program_engine_row_by_row(self):
        sigma = np.full(self.Y.shape, 0.01)
        model = korvelan.Model("A*EXP(-B*X)+C")
        start = {"A": 1, "B": 1, "C": 0}
        cases = [dict(sigma=sigma, absolute_sigma=True), dict(method="lm")]
        for kw in cases:
            with self.subTest(kw=list(kw)):
                out = korvelan.fit_many(model, self.x, self.Y[:8], start=start, threads=4,
                                        **{k: (v[:8] if k == "sigma" else v) for k, v in kw.items()})
                for row in (0, 7):
                    single = dict(kw, sigma=kw["sigma"][row]) if "sigma" in kw else kw
                    r = model.fit(self.x, self.Y[row], start=start, **single)
                    np.testing.assert_array_equal(out["values"][row],
                                                  [r.values[n] for n in r.names])
                    self.assertEqual(out["status"][row], r.exit_code)

    def test_any_memory_layout_gives_the_same_rows(self):
        def every_other_column(a):
            wide = np.full((a.shape[0], 2 * a.shape[1]), np.nan)
            wide[:, ::2] = a
            return wide[:, ::2]

        m, n = self.Y.shape
        sigma = 0.01 + 0.001 * np.arange(n) * np.ones((m, 1))
        X = np.broadcast_to(self.x, (m, n))
        plain = korvelan.fit_many(DECAY, self.x, self.Y, sigma=sigma, start=self.start)
        layouts = {"Fortran order": (np.asfortranarray(X), np.asfortranarray(self.Y),
                                     np.asfortranarray(sigma)),
                   "every other column": (every_other_column(X), every_other_column(self.Y),
                                          every_other_column(sigma))}
        for name, (x, Y, s) in layouts.items():
            with self.subTest(layout=name):
                out = korvelan.fit_many(DECAY, x, Y, sigma=s, start=self.start)
                for key in ("values", "stderr", "status", "rss", "iterations"):
                    np.testing.assert_array_equal(out[key], plain[key], err_msg=key)

    def test_a_coefficient_a_bound_holds_has_no_stderr_as_in_fit(self):
        kw = dict(start={"amp": 1, "k": 0.2, "c": 0}, bounds={"k": (0, 0.5)})
        out = korvelan.fit_many(DECAY, self.x, self.Y[:4], **kw)
        model = korvelan.Model(DECAY)
        for row in range(4):
            r = model.fit(self.x, self.Y[row], **kw)
            self.assertEqual(r.values["k"], 0.5)
            self.assertEqual(out["status"][row], r.exit_code)
            np.testing.assert_array_equal(out["values"][row], [r.values[n] for n in r.names])
            np.testing.assert_array_equal(
                out["stderr"][row],
                [np.nan if r.stderr[n] is None else r.stderr[n] for n in r.names])

    def test_bad_shapes_and_starts_raise(self):
        cases = [dict(x=self.x[:5], Y=self.Y), dict(x=self.x, Y=self.Y[0]),
                 dict(x=self.x, Y=self.Y, start={"amp": [1, 2]})]
        for kw in cases:
            kw.setdefault("start", self.start)
            with self.subTest(kw=list(kw)), self.assertRaises(korvelan.KorvelanError):
                korvelan.fit_many(DECAY, **kw)


if __name__ == "__main__":
    unittest.main()
