"""scipy's bounded least squares of a peak as vantor's single-peak fits model
it, from the starting values the program's listing gives: an independent fit
for the tests of FIT_SINGLE_PEAK and FIT_SINGLE_DOUBLET_xx.

The model: a straight background from (x1, b1) to (x2, b2), and a
pseudo-Voigt line of unit area, full width h and mixing e times the
intensity i; for a Kalpha doublet the intensity is shared by the Kalpha1
line at p and the Kalpha2 line where the ratio q = lambda2 / lambda1 puts it,
1 : r, both of one width and mixing, with r refined. The points are those
of the file between x1 and x2 as the program holds them (in single
precision), weighted by their counts (sigma sqrt(y), 1 for a y of 0); the
mixing is kept within 0 to 1 and the width above 0.

Arguments: groups of eleven, one a fit: the file of the points (x, y), q
(0 for a single line), x1 b1 x2 b2 and the start p i h e r (r is not read
for a single line). One line a fit: b1 b2 p i h e, r for a doublet, and
chi2 / (n - free parameters). Exit status 77 without numpy and scipy.
"""
import sys

try:
    import numpy as np
    from scipy.optimize import least_squares
except ImportError:
    sys.exit(77)

C = 4 * np.log(2)


def line(x, p, h, e):
    d = (x - p) / h
    return e * 2 / (np.pi * h) / (1 + 4 * d * d) + (1 - e) * np.sqrt(C / np.pi) / h * np.exp(-C * d * d)


def fit(points, q, x1, b1, x2, b2, p0, i0, h0, e0, r0):
    a = np.loadtxt(points, comments='!', ndmin=2)
    xs = a[:, 0].astype(np.float32)
    keep = (xs >= np.float32(min(x1, x2))) & (xs <= np.float32(max(x1, x2)))
    x, y = xs[keep].astype(np.float64), a[keep, 1]
    s = np.where(y > 1e-5, np.sqrt(np.abs(y)), 1.0)
    doublet = q > 0

    def model(v):
        b1, b2, p, i, h, e = v[:6]
        y = b1 + (b2 - b1) * (x - x1) / (x2 - x1)
        if not doublet:
            return y + i * line(x, p, h, e)
        r = v[6]
        p2 = 2 * np.degrees(np.arcsin(q * np.sin(np.radians(p / 2))))
        return y + i / (1 + r) * (line(x, p, h, e) + r * line(x, p2, h, e))

    start = [b1, b2, p0, i0, h0, e0] + ([r0] if doublet else [])
    low = [-np.inf] * 4 + [1e-6, 0.0] + ([-np.inf] if doublet else [])
    high = [np.inf] * 5 + [1.0] + ([np.inf] if doublet else [])
    f = least_squares(lambda v: (y - model(v)) / s, start, bounds=(low, high), x_scale='jac', xtol=1e-12,
                      ftol=1e-12, gtol=1e-12, max_nfev=20000)
    return list(f.x) + [np.sum(f.fun ** 2) / (len(x) - len(start))]


def main(args):
    for k in range(0, len(args), 11):
        values = fit(args[k], *map(float, args[k + 1:k + 11]))
        print(' '.join(repr(float(v)) for v in values))


if __name__ == '__main__':
    main(sys.argv[1:])
