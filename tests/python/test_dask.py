#!/usr/bin/python3
"""korvelan.dask on a local cluster of two worker processes: the same
figures as fit_many, for blocks of curves and for groups of a DataFrame."""

import unittest

import dask.array as da
import dask.dataframe as dd
import distributed
import numpy as np
import pandas as pd

import korvelan
import korvelan.dask as kd

DECAY = "amp*EXP(-k*X)+c"
START = {"amp": 1, "k": 1, "c": 0}


class DaskTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cluster = distributed.LocalCluster(processes=True, n_workers=2, threads_per_worker=1,
                                               host="127.0.0.1", scheduler_port=0,
                                               dashboard_address=None)
        cls.client = distributed.Client(cls.cluster)
        cls.client.wait_for_workers(2)
        rng = np.random.default_rng(3)
        cls.x = np.linspace(0, 4, 30)
        amp = rng.uniform(1, 3, 400)
        cls.Y = amp[:, None] * np.exp(-0.8 * cls.x) + 0.2 + rng.normal(0, 0.01, (400, 30))
        cls.Y[123, 4] = np.nan

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    def expected(self):
        out = korvelan.fit_many(DECAY, self.x, self.Y, start=START)
        return np.column_stack([out["values"], out["stderr"], out["status"], out["rss"],
                                out["iterations"]])

    def test_blocks_give_the_figures_of_fit_many(self):
        Y = da.from_array(self.Y, chunks=(100, 30))
        result = kd.fit_blocks(DECAY, self.x, Y, start=START)
        self.assertEqual(result.shape, (400, 9))
        got = result.compute()
        np.testing.assert_array_equal(got, self.expected())
        self.assertEqual(got[123, 6], 4)
        self.assertEqual(kd.columns(["amp", "k", "c"])[6:], ["status", "rss", "iterations"])

    def test_blocks_as_frame(self):
        Y = da.from_array(self.Y, chunks=(150, 30))
        frame = kd.fit_blocks(DECAY, self.x, Y, start=START, as_frame=True).compute()
        self.assertEqual(list(frame.columns), kd.columns(["amp", "k", "c"]))
        np.testing.assert_array_equal(frame.to_numpy(), self.expected())

    def test_blocks_with_one_x_and_sigma_per_curve(self):
        X = np.broadcast_to(self.x, self.Y.shape).copy()
        sigma = np.full(self.Y.shape, 0.02)
        Y = da.from_array(self.Y, chunks=(100, 30))
        got = kd.fit_blocks(DECAY, X, Y, sigma=sigma, start=START).compute()
        out = korvelan.fit_many(DECAY, X, self.Y, sigma=sigma, start=START)
        np.testing.assert_array_equal(got[:, :3], out["values"])
        np.testing.assert_array_equal(got[:, 3:6], out["stderr"])

    def test_blocks_with_a_start_per_curve(self):
        # Uneven blocks, so that each block must take its own rows' starts.
        Y = da.from_array(self.Y, chunks=((130, 170, 100), 30))
        amp_start = np.linspace(0.5, 4, 400)
        start = {"amp": amp_start, "k": 1, "c": 0}
        got = kd.fit_blocks(DECAY, self.x, Y, start=start, max_iter=3).compute()
        out = korvelan.fit_many(DECAY, self.x, self.Y, start=start, max_iter=3)
        np.testing.assert_array_equal(got[:, :3], out["values"])
        np.testing.assert_array_equal(got[:, 7], out["rss"])
        with self.assertRaises(korvelan.OptionError):
            kd.fit_blocks(DECAY, self.x, Y, start={"amp": amp_start[:10], "k": 1, "c": 0})

    def test_groups_of_a_dataframe(self):
        rows = 40
        long = pd.DataFrame({
            "curve": np.repeat([f"c{i}" for i in range(rows)], self.x.size),
            "t": np.tile(self.x, rows),
            "v": self.Y[:rows].ravel(),
        })
        ddf = dd.from_pandas(long, npartitions=3)
        got = kd.fit_groups(DECAY, ddf, "curve", "t", "v", start=START).compute()
        got = got.set_index("curve").loc[[f"c{i}" for i in range(rows)]]
        expected = self.expected()[:rows]
        np.testing.assert_array_equal(got.to_numpy(), expected)


if __name__ == "__main__":
    unittest.main()
