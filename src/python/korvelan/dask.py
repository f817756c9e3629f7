"""Fits of many curves on Dask: each block of rows through korvelan.fit_many
in one task, on whatever cluster the client is connected to.

The result of fit_blocks has one row per curve and 2k + 3 columns:

    0 .. k-1     the coefficient values, in the order of coefficient_names
    k .. 2k-1    their standard errors (NaN for a fixed coefficient)
    2k           the status code (fit's exit code: 0 converged, 7 doubtful, ...)
    2k + 1       the RSS
    2k + 2       the iterations

(columns() gives their names.) Size the blocks so that each task has at
least 100 ms of work: thousands of curves per block, not one.
"""

import numpy as np
import dask
import dask.array as da
import dask.dataframe as dd
import pandas as pd

import korvelan


def columns(coefficient_names):
    """The names of the result's columns, in order."""
    names = list(coefficient_names)
    return names + [f"{n}_stderr" for n in names] + ["status", "rss", "iterations"]


def _block(Y, x, model, sigma, starts, start_names, kw):
    if start_names:
        # The starts given per curve, for this block's rows.
        kw = dict(kw, start={**(kw["start"] or {}),
                             **{n: starts[:, c] for c, n in enumerate(start_names)}})
    out = korvelan.fit_many(model, x, Y, sigma=sigma, **kw)
    return np.column_stack([out["values"], out["stderr"], out["status"].astype(float),
                            out["rss"], out["iterations"].astype(float)])


def fit_blocks(formula, x, Y, sigma=None, absolute_sigma=False, start=None, fix=(), bounds=None,
               method="tr", loss=None, f_scale=1.0, max_iter=None, threads=0, as_frame=False):
    """Y a Dask array (m, n) of curves, row-chunked (one chunk along n); x of
    shape (n,) (or an ndarray (m, n) of one row per curve, split as Y is).
    Returns a Dask array (m, 2k + 3), or with as_frame=True a Dask DataFrame
    of the same columns. A `start` value is a number (every curve) or an
    array of m values (one per curve, split as Y is), as for fit_many."""
    model = formula if isinstance(formula, korvelan.Model) else korvelan.Model(formula)
    k = len(model.coefficient_names)
    Y = da.asarray(Y)
    if Y.ndim != 2:
        raise korvelan.DataError("Y : un tableau (m, n), une courbe par ligne, est attendu.", 4)
    if Y.numblocks[1] != 1:
        Y = Y.rechunk({1: -1})
    x = np.asarray(x, dtype=float)
    if x.ndim == 2:
        x = da.from_array(x, chunks=(Y.chunks[0], -1))
    if sigma is not None and np.ndim(sigma) == 2:
        sigma = da.asarray(sigma).rechunk((Y.chunks[0], -1))
    m = Y.shape[0]
    scalars, start_names, per_curve = {}, [], []
    for name, value in (start or {}).items():
        if np.ndim(value) == 0:
            scalars[name] = value
            continue
        value = np.asarray(value, dtype=float)
        if value.shape != (m,):
            raise korvelan.OptionError(f"start : {name} attend une valeur ou {m} valeurs.", 2)
        start_names.append(name)
        per_curve.append(value)
    starts = (da.from_array(np.column_stack(per_curve), chunks=(Y.chunks[0], -1))
              if per_curve else None)
    kw = dict(absolute_sigma=absolute_sigma, start=scalars, fix=tuple(fix), bounds=bounds,
              method=method, loss=loss, f_scale=f_scale, max_iter=max_iter, threads=threads)
    # threads=0: each task fits its block on every core of its machine; give
    # threads=1 when the workers' own threads already cover the cores.
    pieces = [Y, "ij"]
    pieces += [x, "ij"] if isinstance(x, da.Array) else [x, None]
    pieces += [model, None]
    pieces += [sigma, "ij"] if isinstance(sigma, da.Array) else [sigma, None]
    pieces += [starts, "ik"] if starts is not None else [None, None]
    pieces += [start_names, None, kw, None]
    result = da.blockwise(_block, "ij", *pieces, new_axes={}, adjust_chunks={"j": 2 * k + 3},
                          dtype=float, concatenate=True)
    if not as_frame:
        return result
    return result.to_dask_dataframe(columns=columns(model.coefficient_names))


def _group_block(frame, model, by, x, y, sigma, kw):
    names = columns(model.coefficient_names)
    if len(frame) == 0:
        return pd.DataFrame({by: [], **{n: [] for n in names}})
    rows = []
    keys = []
    for key, group in frame.groupby(by, sort=False):
        out = korvelan.fit_many(model, group[x].to_numpy(float)[None, :],
                                group[y].to_numpy(float)[None, :],
                                sigma=None if sigma is None else group[sigma].to_numpy(float)[None, :],
                                **kw)
        rows.append(np.concatenate([out["values"][0], out["stderr"][0],
                                    [out["status"][0], out["rss"][0], out["iterations"][0]]]))
        keys.append(key)
    table = pd.DataFrame(np.array(rows), columns=names)
    table.insert(0, by, keys)
    return table


def fit_groups(formula, ddf, by, x, y, sigma=None, absolute_sigma=False, start=None, fix=(),
               bounds=None, method="tr", loss=None, f_scale=1.0, max_iter=None, threads=1):
    """One fit per group of a Dask DataFrame: the rows of a group (by the
    column `by`) are its points, columns `x`, `y` (and `sigma`). The groups
    are brought together by Dask's own shuffle, then each partition's
    groups are fitted in one task. Returns a Dask DataFrame, one row per
    group: the column `by`, then the columns of fit_blocks."""
    model = formula if isinstance(formula, korvelan.Model) else korvelan.Model(formula)
    kw = dict(absolute_sigma=absolute_sigma, start=start, fix=tuple(fix), bounds=bounds,
              method=method, loss=loss, f_scale=f_scale, max_iter=max_iter, threads=threads)
    wanted = [by, x, y] + ([] if sigma is None else [sigma])
    shuffled = ddf[wanted].shuffle(on=by)
    meta = pd.DataFrame({by: pd.Series(dtype=ddf[by].dtype),
                         **{n: pd.Series(dtype=float) for n in columns(model.coefficient_names)}})
    return shuffled.map_partitions(_group_block, model, by, x, y, sigma, kw, meta=meta)


__all__ = ["fit_blocks", "fit_groups", "columns"]
del dask
