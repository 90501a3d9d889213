// The numerics of the plotting program's pattern operations: the cubic
// spline whose end slopes are those of the end intervals, its value at a
// point, the first derivative of a tabulated curve, one interpolated value,
// the seven-point smoothing and the ascending exchange sort that carries
// companion arrays. Arrays hold element i (from 1) at position i - 1.
#pragma once

#include <span>
#include <string>

namespace vantor {

// y2 := second derivatives of the spline through (x, y), n >= 2.
void derivee_seconde(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2);
// y := the spline's value at x; left as it was when the interval holding x
// is narrower than 1.0e-6. Outside the table the end cubics extend it.
void splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n, float x,
            float& y);
// dy := first derivatives at the points: the difference of the spline half
// a step on either side over the step. Where the step is 0 (two equal
// abscissae) the nearest interval of non-zero width gives the step; with
// none the derivative is 0.
void derivee_premiere(std::span<const float> x, std::span<const float> y, int n, std::span<float> dy,
                      std::span<const float> y2);
// The spline's value at one new abscissa.
void interpolation_cubic_spline(std::span<const float> x, std::span<const float> y, int n, float x_new,
                                float& y_new);
// `passes` passes of the seven-point window (weights 1, 5, 10, 0, 10, 5, 1).
void smoothing_proc(std::span<float> y, int n, int passes);
// Sorts by x ascending (an exchange sort, not stable), carrying y and the
// companions given (empty spans: none).
void classement_par_ordre_croissant(std::span<float> x, std::span<float> y, int n,
                                    std::span<std::string> labels = {}, std::span<float> a = {},
                                    std::span<float> b = {});

}  // namespace vantor
