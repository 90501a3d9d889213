// Patterns combined and rescaled: the sum, the difference and the average of
// the plotted patterns, written as the computed pattern after the loaded
// ones (slot Npat + 1, sup 1), and the multiplication of the x and y values
// of each plotted pattern by coefficients typed by the user.
#pragma once

#include <string>

namespace vantor {

// The sum of the plotted patterns ("summed_curve"): each point of the
// reference (the first plotted pattern) with every other pattern at its x,
// the point there or the line between the two points about it, on any
// grid; points of the reference that a pattern does not reach are left
// out, with a box saying how many. sigma = sqrt(sum sigma^2) (an
// interpolated value's from its two points); a pattern without sigmas
// counts with sqrt(|y|).
void addition();
// Their average, paired the same way ("averaged_curve", sigma = sqrt(sum
// sigma^2) / n), with sup_comment naming the patterns averaged.
void moyenne();
// The first plotted pattern minus the second ("difference_curve") at every
// x of the first, the second paired as the sum pairs it; points the second
// does not reach are left out, with a box saying how many. sigma =
// sqrt(sigma_a^2 + sigma_b^2). Any mode but "CMD" first asks which of the
// two comes first. Nothing paired: sup stays 0.
void soustraction(const std::string& mode = "");
// The difference of patterns a and b of the loaded ones, paired as
// soustraction pairs them, whether they are plotted or not (the batch
// SUBSTRACT names its two patterns).
void difference_of(int a, int b);
// The coefficient dialog of pattern j: on OK with two fields that read, the
// new coef_mult_X(j) and coef_mult_Y(j) (below eps: 1.0) and true.
// click_on_ok tells how the dialog ended.
bool enter_coef(int j);
// The dialog of each plotted pattern in turn, then, unless one was
// cancelled, every pattern that took coefficients multiplied (its sigmas
// too), its totals updated, a log line each and a redraw.
void multiply_plotted_patterns();

}  // namespace vantor
