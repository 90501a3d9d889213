#!/usr/bin/env python3
"""Reference values for the tables of the library's numerical kernels, from
closed forms evaluated in 50-digit decimal arithmetic at the exact binary
values of the inputs (single-precision inputs are first rounded to single).
Prints C++ initialisers to paste into the tests named by each section."""
import struct
from decimal import Decimal as D, getcontext

getcontext().prec = 50


def f32(v):
    """The single-precision number nearest v, exactly, as a Decimal."""
    return D(struct.unpack('f', struct.pack('f', float(v)))[0])


def ikeda_carpenter(x, alpha, beta, r):
    """The shape as written in its header; at alpha = beta its limit. The
    bracket of the second term cancels to (delta x)^3/6: 300 digits keep 50
    of them down to x = 1e-30."""
    getcontext().prec = 300
    x, a, b, r = f32(x), f32(alpha), f32(beta), f32(r)
    p = a ** 3 / 2
    if a == b:
        return p * x * x * (-a * x).exp() * ((1 - r) + r * a * x / 3)
    d = a - b
    second = 2 * r * b / d ** 3 * ((-b * x).exp() - (-a * x).exp() * (1 + d * x + d * d * x * x / 2))
    value = p * ((1 - r) * x * x * (-a * x).exp() + second)
    getcontext().prec = 50
    return +value


def section_peak_shapes():
    print('// test_peak_shapes.cpp: {x, alpha, beta, R, value}')
    cases = [
        (1e-4, 3, 2.997, 0.5), (0.1, 3, 2.997, 0.5), (3, 3, 2.997, 0.5),
        (0.7, 3, 2.97, 0.5), (1e-3, 3, 2.88, 0.5), (1e-2, 3, 2.9, 0.5),
        (0.5, 3, 3.003, 0.5), (1e-15, 3, 2.9999, 0.5), (0.4, 3, 3, 0.5),
        (2, 1.5, 1.5, 0.4), (10, 2, 0.5, 0.3), (40, 2, 0.5, 0.3),
        (0.3, 0.01, 50, 0.7), (5, 3, 1e-6, 0.9), (1e-18, 3, 2, 0.5), (1e-30, 3, 2, 0.5),
    ]
    for x, a, b, r in cases:
        print('      {%sf, %sf, %sf, %sf, %.17e},' % (x, a, b, r, ikeda_carpenter(x, a, b, r)))


def sin_cos(x):
    """sin x and cos x by their Taylor series after reduction by 2 pi."""
    getcontext().prec += 20
    two_pi = 8 * atan(D(1))
    y = x - two_pi * (x / two_pi).to_integral_value()
    s, c, term, k = D(0), D(0), D(1), 0
    while True:
        if k % 4 == 0: c += term
        elif k % 4 == 1: s += term
        elif k % 4 == 2: c -= term
        else: s -= term
        k += 1
        term = term * abs(y) / k
        if term < D(10) ** -(getcontext().prec + 5):
            break
    if y < 0:
        s = -s
    getcontext().prec -= 20
    return +s, +c


def atan(z):
    """atan z: halve the argument until it is small, then the Taylor series."""
    getcontext().prec += 20
    halvings = 0
    while abs(z) > D('0.01'):
        z = z / (1 + (1 + z * z).sqrt())
        halvings += 1
    total, power, k = D(0), z, 1
    while abs(power) / k > D(10) ** -(getcontext().prec + 5):
        total += power / k if k % 4 == 1 else -power / k
        power *= z * z
        k += 2
    result = total * 2 ** halvings
    getcontext().prec -= 20
    return +result


def section_spherical_bessel():
    print('// test_spherical_harmonics_bessel.cpp: {x, j0, j1, j1\'}; j0\' = -j1')
    getcontext().prec = 120  # the closed forms cancel to 2 log10(1/x) digits
    for v in ['-2.5', '1.000000000000001e-30', '1e-20', '1e-10', '1e-8', '1e-6', '1e-3', '0.5',
              '0.999', '1', '1.001', '3', '4.4934094579090642', '100', '1e5']:
        x = D(float(v))  # the double nearest v, exactly
        s, c = sin_cos(x)
        j0 = s / x
        j1 = (s - x * c) / (x * x)
        dj1 = j0 - 2 * j1 / x
        print('      {%s, %.17e, %.17e, %.17e},' % (v, j0, j1, dj1))
    getcontext().prec = 50


def section_inverses():
    """Exact inverses and determinants of the integer matrices that the
    inversion tables scale."""
    from fractions import Fraction as F

    def inverse(m):
        n = len(m)
        a = [[F(v) for v in row] + [F(int(i == j)) for j in range(n)] for i, row in enumerate(m)]
        det = F(1)
        for c in range(n):
            p = next(r for r in range(c, n) if a[r][c] != 0)
            if p != c:
                a[c], a[p] = a[p], a[c]
                det = -det
            det *= a[c][c]
            a[c] = [v / a[c][c] for v in a[c]]
            for r in range(n):
                if r != c and a[r][c] != 0:
                    a[r] = [v - a[r][c] * w for v, w in zip(a[r], a[c])]
        return [row[n:] for row in a], det

    for name, m in [('M3', [[2, 1, 0], [1, 3, 1], [0, 1, 4]]),
                    ('M4', [[4, 1, 0, 0], [1, 4, 1, 0], [0, 1, 4, 1], [0, 0, 1, 4]])]:
        inv, det = inverse(m)
        print('// %s: det %s, inverse by rows' % (name, det))
        for row in inv:
            print('      {' + ', '.join('%.17g' % float(v) for v in row) + '},')


def cpp(vector):
    return '{' + ', '.join('%.9gf' % x for x in vector) + '}'


def section_vector_angles():
    """The angle between u and v (in the metric g, by rows, when given) as
    2 atan(|a - b|/|a + b|) of the unit vectors, in degrees."""
    print('// test_geometry_kernels.cpp: angles in degrees')
    hexagonal = [4, -2, 0, -2, 4, 0, 0, 0, 9]
    cases = [
        ([1, 2, 3], [-2, -4, -6], None), ([1, 1e-4, 0], [1, 0, 0], None), ([1, 0, 0], [0, 1, 0], None),
        ([1, 0, 0], [-1, 1e-4, 0], None), ([1, 2, 3], [1, 2, 3], None), ([1, 1e-7, 0], [1, 0, 0], None),
        ([0.3, -1.2, 0.8], [-0.5, 0.4, 2.0], None), ([1, 1], [-1, -1], None),
        ([1, 0, 0], [0, 1, 0], hexagonal), ([1, 1, 0], [1, 0, 0], hexagonal),
        ([1, 1e-4, 0], [1, 0, 0], hexagonal), ([1, 0, 0], [-1, -1e-4, 0], hexagonal),
        ([9e-6, 0, 0], [0, 1, 0], None), ([3e-30, 4e-30, 0], [0, 1e30, 0], None),
        ([1e30, 1e26, 0], [-1e-30, 0, 0], None),
    ]
    for u, v, g in cases:
        u = [f32(x) for x in u]
        v = [f32(x) for x in v]
        n = len(u)
        gm = [[D(1) if i == j else D(0) for j in range(n)] for i in range(n)] if g is None else \
            [[D(g[i * n + j]) for j in range(n)] for i in range(n)]
        dot = lambda a, b: sum(a[i] * gm[i][j] * b[j] for i in range(n) for j in range(n))
        nu, nv = dot(u, u).sqrt(), dot(v, v).sqrt()
        a = [x / nu for x in u]
        b = [x / nv for x in v]
        diff = [x - y for x, y in zip(a, b)]
        total = [x + y for x, y in zip(a, b)]
        chord, width = dot(diff, diff).sqrt(), dot(total, total).sqrt()
        pi = 4 * atan(D(1))
        angle = 180 if width == 0 else 2 * atan(chord / width) * 180 / pi
        print('      {%s, %s, %s, %.17g},' % (cpp(u), cpp(v), 'hexagonal' if g else '{}', angle))


def mp_f32(v):
    """The single-precision number nearest v, exactly, as an mpmath number."""
    import mpmath
    return mpmath.mpf(struct.unpack('f', struct.pack('f', float(v)))[0])


def section_eigenvalues():
    """Eigenvalues in 40 digits of the matrices of the eigenvalue tables, at
    their single-precision elements (the tables scale them by powers of two,
    which scales the eigenvalues exactly)."""
    import mpmath
    mpmath.mp.dps = 40
    symmetric = {
        'test_math_3d_polyhedra.cpp, the U of the listing': [[4, 1, .5], [1, 3, .2], [.5, .2, 2]],
        'test_math_3d_polyhedra.cpp, nearly uniaxial': [[1, 1e-4, 0], [1e-4, 1, 2e-4], [0, 2e-4, 1.5]],
        'test_math_3d_polyhedra.cpp, beta-like': [[0.0123, -0.0011, 0.0005], [-0.0011, 0.0087, 0.0021],
                                                  [0.0005, 0.0021, 0.0042]],
        'test_math_general_eigen.cpp, 4x4 SPD': [[5, 0.5, 0.3, 0.1], [0.5, 4, 0.4, 0.2], [0.3, 0.4, 3, 0.6],
                                                  [0.1, 0.2, 0.6, 2]],
    }
    for name, m in symmetric.items():
        a = mpmath.matrix([[mp_f32(x) for x in row] for row in m])
        e, _ = mpmath.eigsy(a)
        print('// %s: eigenvalues, decreasing' % name)
        print('      {' + ', '.join('%.17g' % float(x) for x in sorted(e, reverse=True)) + '},')
    h = [[(3, 0), (1, 1), (0, 0.5)], [(1, -1), (2, 0), (0.3, 0)], [(0, -0.5), (0.3, 0), (1, 0)]]
    a = mpmath.matrix([[mpmath.mpc(mp_f32(re), mp_f32(im)) for re, im in row] for row in h])
    e, _ = mpmath.eighe(a)
    print('// test_math_general_eigen.cpp, 3x3 Hermitian: eigenvalues, decreasing')
    print('      {' + ', '.join('%.17g' % float(x) for x in sorted(e, reverse=True)) + '},')


def section_bessel_small_arguments():
    """J1 and Jn at small single-precision arguments, in 40 digits."""
    import mpmath
    mpmath.mp.dps = 40
    print('// test_math_general_bessel.cpp: {n, x, Jn(x)}')
    for n, x in [(1, 3.75e-6), (1, -7.5e-6), (1, 1e-30), (1, 1e-12), (2, 1e-12), (2, -1e-12), (3, 2.5e-12),
                 (3, -2.5e-12), (10, 2.5e-10), (20, 1e-9), (2, 1e-30), (2, 1e-6), (2, 3e-4), (2, 7e-4),
                 (2, 1e-3), (3, 0.01), (5, 1e-3), (10, 0.05), (20, 0.1), (20, 2e-3), (10, 1e-4), (2, 0.5)]:
        v = mpmath.besselj(n, mp_f32(x))
        print('      {%d, %sf, %.17g},' % (n, repr(x), float(v)))


if __name__ == '__main__':
    section_peak_shapes()
    section_spherical_bessel()
    section_inverses()
    section_vector_angles()
    section_eigenvalues()
    section_bessel_small_arguments()
