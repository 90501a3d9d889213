#!/usr/bin/python3
"""Reference runs of the Levenberg-Marquardt core and of the Marquardt fit.

Source of the expected values: SciPy's scipy.optimize.leastsq (Debian's
python3-scipy), a general numerical library, run here offline on the test
problems of the standard test set of the method's authors from their
starting points x0, 10 x0 and 100 x0, with the controls of the one-tolerance
entries (tolerance sqrt(eps) on the sum of squares and on x, no gradient
test, 100 (n + 1) calls with the Jacobian and 200 (n + 1) without, step factor
100, automatic scaling). Each problem is written here exactly as the C++ tests
write it, operation for operation, so that both runs take the same path.

Second table: a Gaussian peak on a flat background with noise drawn from a
fixed seed, and its weighted curve fit by scipy.optimize.curve_fit.

Usage (from the repository root):
    /usr/bin/python3 scripts/generate_lsq_reference_runs.py
writes library/optimization_lsq/tests/data/lsq_reference_runs.txt and
library/optimization_lsq/tests/data/gaussian_peak.txt.
"""
import math
import os

import numpy as np
from scipy.optimize import curve_fit, leastsq

OUT_DIR = os.path.join("library", "optimization_lsq", "tests", "data")


def linear_full_rank(m, n):
    def f(x):
        s = sum(x)
        t = 2.0 * s / m + 1.0
        return np.array([(x[i] if i < n else 0.0) - t for i in range(m)])

    def j(x):
        return np.array([[(1.0 if i == k else 0.0) - 2.0 / m for k in range(n)] for i in range(m)])

    return f, j


def linear_rank1(m, n):
    def f(x):
        s = 0.0
        for k in range(n):
            s += (k + 1) * x[k]
        return np.array([(i + 1) * s - 1.0 for i in range(m)])

    def j(x):
        return np.array([[float((i + 1) * (k + 1)) for k in range(n)] for i in range(m)])

    return f, j


def linear_rank1_zero_rows(m, n):
    def f(x):
        s = 0.0
        for k in range(1, n - 1):
            s += (k + 1) * x[k]
        r = [i * s - 1.0 for i in range(m)]
        r[m - 1] = -1.0
        return np.array(r)

    def j(x):
        out = np.zeros((m, n))
        for i in range(1, m - 1):
            for k in range(1, n - 1):
                out[i, k] = float(i * (k + 1))
        return out

    return f, j


def rosenbrock():
    def f(x):
        return np.array([10.0 * (x[1] - x[0] * x[0]), 1.0 - x[0]])

    def j(x):
        return np.array([[-20.0 * x[0], 10.0], [-1.0, 0.0]])

    return f, j


def helical_valley():
    tpi = 8.0 * math.atan(1.0)

    def f(x):
        if x[0] > 0.0:
            t = math.atan(x[1] / x[0]) / tpi
        elif x[0] < 0.0:
            t = math.atan(x[1] / x[0]) / tpi + 0.5
        else:
            t = math.copysign(0.25, x[1])
        r = math.sqrt(x[0] * x[0] + x[1] * x[1])
        return np.array([10.0 * (x[2] - 10.0 * t), 10.0 * (r - 1.0), x[2]])

    def j(x):
        s = x[0] * x[0] + x[1] * x[1]
        t1 = tpi * s
        t2 = math.sqrt(s)
        return np.array([[100.0 * x[1] / t1, -100.0 * x[0] / t1, 10.0],
                         [10.0 * x[0] / t2, 10.0 * x[1] / t2, 0.0],
                         [0.0, 0.0, 1.0]])

    return f, j


def powell_singular():
    r5 = math.sqrt(5.0)
    r10 = math.sqrt(10.0)

    def f(x):
        a = x[1] - 2.0 * x[2]
        b = x[0] - x[3]
        return np.array([x[0] + 10.0 * x[1], r5 * (x[2] - x[3]), a * a, r10 * (b * b)])

    def j(x):
        a = x[1] - 2.0 * x[2]
        b = x[0] - x[3]
        return np.array([[1.0, 10.0, 0.0, 0.0],
                         [0.0, 0.0, r5, -r5],
                         [0.0, 2.0 * a, -4.0 * a, 0.0],
                         [2.0 * r10 * b, 0.0, 0.0, -2.0 * r10 * b]])

    return f, j


BARD_Y = [0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39]


def bard():
    def f(x):
        r = []
        for i in range(15):
            u = float(i + 1)
            v = 16.0 - u
            w = min(u, v)
            r.append(BARD_Y[i] - (x[0] + u / (x[1] * v + x[2] * w)))
        return np.array(r)

    def j(x):
        out = np.zeros((15, 3))
        for i in range(15):
            u = float(i + 1)
            v = 16.0 - u
            w = min(u, v)
            d = x[1] * v + x[2] * w
            d2 = d * d
            out[i] = [-1.0, u * v / d2, u * w / d2]
        return out

    return f, j


KO_Y = [0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246]
KO_U = [4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625]


def kowalik_osborne():
    def f(x):
        r = []
        for i in range(11):
            u = KO_U[i]
            num = u * (u + x[1])
            den = u * (u + x[2]) + x[3]
            r.append(KO_Y[i] - x[0] * num / den)
        return np.array(r)

    def j(x):
        out = np.zeros((11, 4))
        for i in range(11):
            u = KO_U[i]
            num = u * (u + x[1])
            den = u * (u + x[2]) + x[3]
            j1 = -num / den
            j2 = -u * x[0] / den
            j3 = j1 * j2
            out[i] = [j1, j2, j3, j3 / u]
        return out

    return f, j


def box_3d():
    def f(x):
        r = []
        for i in range(10):
            t = 0.1 * (i + 1)
            r.append(math.exp(-t * x[0]) - math.exp(-t * x[1]) - x[2] * (math.exp(-t) - math.exp(-10.0 * t)))
        return np.array(r)

    def j(x):
        out = np.zeros((10, 3))
        for i in range(10):
            t = 0.1 * (i + 1)
            out[i] = [-t * math.exp(-t * x[0]), t * math.exp(-t * x[1]), math.exp(-10.0 * t) - math.exp(-t)]
        return out

    return f, j


OS1_Y = [0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751, 0.718, 0.685, 0.658,
         0.628, 0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438, 0.431,
         0.424, 0.420, 0.414, 0.411, 0.406]


def osborne1():
    def f(x):
        r = []
        for i in range(33):
            t = 10.0 * i
            r.append(OS1_Y[i] - (x[0] + x[1] * math.exp(-t * x[3]) + x[2] * math.exp(-t * x[4])))
        return np.array(r)

    def j(x):
        out = np.zeros((33, 5))
        for i in range(33):
            t = 10.0 * i
            e4 = math.exp(-t * x[3])
            e5 = math.exp(-t * x[4])
            out[i] = [-1.0, -e4, -e5, t * x[1] * e4, t * x[2] * e5]
        return out

    return f, j


# name, m, n, model, starting point, starting factors
PROBLEMS = [
    ("linear_full_rank", 10, 5, linear_full_rank(10, 5), [1.0] * 5, [1, 10, 100]),
    ("linear_rank1", 10, 5, linear_rank1(10, 5), [1.0] * 5, [1, 10, 100]),
    ("linear_rank1_zero_rows", 10, 5, linear_rank1_zero_rows(10, 5), [1.0] * 5, [1, 10, 100]),
    ("rosenbrock", 2, 2, rosenbrock(), [-1.2, 1.0], [1, 10, 100]),
    ("helical_valley", 3, 3, helical_valley(), [-1.0, 0.0, 0.0], [1, 10, 100]),
    ("powell_singular", 4, 4, powell_singular(), [3.0, -1.0, 0.0, 1.0], [1, 10, 100]),
    ("bard", 15, 3, bard(), [1.0, 1.0, 1.0], [1, 10, 100]),
    ("kowalik_osborne", 11, 4, kowalik_osborne(), [0.25, 0.39, 0.415, 0.39], [1, 10, 100]),
    ("box_3d", 10, 3, box_3d(), [0.0, 10.0, 20.0], [1]),
    ("osborne1", 33, 5, osborne1(), [0.5, 1.5, -1.0, 0.01, 0.02], [1]),
]


def reference_runs():
    tol = math.sqrt(np.finfo(float).eps)
    lines = ["# Reference runs of the Levenberg-Marquardt core, double precision.",
             "# Written by scripts/generate_lsq_reference_runs.py (scipy.optimize.leastsq).",
             "# problem factor form info nfev njev fnorm x(1..n); form: der (Jacobian) or dif."]
    for name, m, n, (f, jac), x0, factors in PROBLEMS:
        for factor in factors:
            start = np.array([factor * v for v in x0])
            for form in ("der", "dif"):
                if form == "der":
                    x, cov, infodict, mesg, ier = leastsq(f, start.copy(), Dfun=jac, full_output=True, ftol=tol,
                                                          xtol=tol, gtol=0.0, maxfev=100 * (n + 1), factor=100.0)
                    njev = infodict["njev"]
                else:
                    x, cov, infodict, mesg, ier = leastsq(f, start.copy(), full_output=True, ftol=tol, xtol=tol,
                                                          gtol=0.0, maxfev=200 * (n + 1), epsfcn=0.0, factor=100.0)
                    njev = 0
                fnorm = float(np.linalg.norm(infodict["fvec"]))
                lines.append(" ".join([name, str(factor), form, str(ier), str(infodict["nfev"]), str(njev),
                                       repr(fnorm)] + [repr(float(v)) for v in x]))
    return lines


def gaussian(x, background, area, position, fwhm):
    c = 4.0 * math.log(2.0)
    return background + area * (2.0 / fwhm) * math.sqrt(math.log(2.0) / math.pi) * np.exp(
        -c * (x - position) ** 2 / fwhm ** 2)


def gaussian_peak():
    truth = (10.0, 500.0, 30.0, 0.8)
    rng = np.random.default_rng(20240601)
    x = np.linspace(26.0, 34.0, 161).astype(np.float32).astype(float)
    ideal = gaussian(x, *truth)
    y = (ideal + rng.normal(0.0, np.sqrt(ideal))).astype(np.float32).astype(float)
    sigma = np.sqrt(np.maximum(y, 1.0)).astype(np.float32).astype(float)
    start = (8.0, 400.0, 29.8, 1.0)
    popt, pcov = curve_fit(gaussian, x, y, p0=start, sigma=sigma, absolute_sigma=True, method="lm",
                           xtol=1e-14, ftol=1e-14)
    lines = ["# A Gaussian peak on a flat background, noise from a fixed seed.",
             "# Written by scripts/generate_lsq_reference_runs.py (scipy.optimize.curve_fit).",
             "# truth: background area position fwhm",
             "truth " + " ".join(repr(v) for v in truth),
             "# start: background area position fwhm",
             "start " + " ".join(repr(v) for v in start),
             "# fit: the weighted least-squares values",
             "fit " + " ".join(repr(float(v)) for v in popt),
             "# points: x y sigma"]
    for xi, yi, si in zip(x, y, sigma):
        lines.append("point %r %r %r" % (float(xi), float(yi), float(si)))
    return lines


def main():
    with open(os.path.join(OUT_DIR, "lsq_reference_runs.txt"), "w") as out:
        out.write("\n".join(reference_runs()) + "\n")
    with open(os.path.join(OUT_DIR, "gaussian_peak.txt"), "w") as out:
        out.write("\n".join(gaussian_peak()) + "\n")


if __name__ == "__main__":
    main()
