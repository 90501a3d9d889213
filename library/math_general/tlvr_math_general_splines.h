// One-dimensional curves of the general math module: cubic-spline second
// derivatives with chosen, natural or end-interval slopes, interpolation,
// first derivatives of a tabulated curve through its spline, and repeated
// smoothing with a seven-point window. Single precision throughout.
//
// A tabulated curve is x(1..n), y(1..n) with x strictly increasing, element
// i (numbered from 1) at x[i-1]. Every routine works on the leading n
// elements, at most the length of the shortest array it is given.
#pragma once

#include <span>

namespace tlvr::math_general {

// An end slope above this value asks for a natural end (zero second
// derivative); 1.0e30 itself is still a slope.
inline constexpr float natural_spline_end = 1.0e30f;

// y2 := second derivatives at the knots of the cubic spline through (x, y)
// with first derivatives yp1 at x(1) and ypn at x(n), or natural ends.
// A single point gives y2(1) = 0.
void spline(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn, std::span<float> y2);

// d2y := second derivatives of the spline whose end slopes are those of the
// first and the last interval. A single point gives d2y(1) = 0.
void second_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<float> d2y);

// y := value at x of the spline (xa, ya, y2a); outside [xa(1), xa(n)] the
// cubic of the end interval is extended. One point gives ya(1), none 0.
void splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n, float x,
            float& y);

// d1y := first derivatives at the knots: the difference of the spline's
// values half an interval on either side (the last interval's width at
// x(n)). A single point has slope 0.
void first_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<const float> d2y,
                      std::span<float> d1y);

// niter passes of a seven-point window over y(1..n) in which the point
// itself has weight 0, its neighbours at distance 1, 2 and 3 weights 10, 5
// and 1; near the ends only the neighbours present count, divided by the sum
// of their weights (a lone point is kept). The result replaces y, or goes to
// ys (y unchanged). niter <= 0 changes nothing.
void smoothingvec(std::span<float> y, int n, int niter);
void smoothingvec(std::span<const float> y, int n, int niter, std::span<float> ys);

}  // namespace tlvr::math_general
