// The linear fit of a microstructure plot: a straight line through the
// chosen points of the curve on screen, drawn as one supplementary curve,
// with its coefficients and, on an average size-strain plot, the apparent
// size and strain in a text window.
#pragma once

#include <span>

namespace vantor {

// The straight line y = a + b x through the points i (1..n) whose fit_point
// is set. Unweighted (mwt 0): chi2 is the sum of the squared residuals and
// the standard deviations are scaled by sqrt(chi2 / (m - 2)), m the points
// used; weighted (mwt not 0): weights 1/sig^2, chi2 their weighted sum, the
// standard deviations from the weights alone. With fewer than three points
// the standard deviations are 0 (two points give the exact line). The number
// of points used is returned; with fewer than two, or all of them at one x,
// nothing is fitted and a, b, their deviations and chi2 are 0.
int line_fit(std::span<const float> x, std::span<const float> y, std::span<const float> sig, int n, int mwt,
             float& a, float& b, float& siga, float& sigb, float& chi2);

// The result window: the line written y = a.x + b with a the slope and b the
// intercept, chi2, and on a size-strain plot the apparent size 1000/slope and
// the apparent strain 2 sqrt(intercept) (in units of 1.0e-4).
void affichage_info_linear_fit(float intercept, float slope, float chi2);

// The command: which points take part, the fit, the window, the fitted line
// from x = 0 as the one supplementary curve, drawn at once.
void linear_fit();

}  // namespace vantor
