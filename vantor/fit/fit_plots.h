// The fit plots: the display replaced by the observed pattern, the per-peak
// curves, the calculated profile, the difference and the peak positions,
// each also written as a two-column file.
#pragma once

#include <span>

#include "vantor_params.h"

namespace vantor {

// How many constant-wavelength fit plots have replaced the display (a
// caller of the fit tells by it whether its fit drew one).
inline int fit_plots_drawn = 0;

// flag 0: with the calculated and difference curves. curves: column k the
// background plus peak k (none when not allocated).
void cwl_fit_final_plot(std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc,
                        const Array2<float>& curves, int n, int flag);
void tof_fit_final_plot(std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc, int n,
                        int flag);

}  // namespace vantor
