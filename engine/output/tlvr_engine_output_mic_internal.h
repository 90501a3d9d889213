// Shared by the units of the microstructure output: the microstructure file,
// the size and strain files and their diagrams.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tlvr_engine_profile_models.h"

namespace tlvr::engine::detail {

inline constexpr float pi_f = 3.14159265f;
// sqrt(pi / ln 2): the ratio of the Gaussian's integral breadth to its FWHM.
inline constexpr float sqrt_pi_over_ln2 = 2.1289341f;

// The integral breadth of a pseudo-Voigt of FWHM h and mixing eta:
// 0.5 h / (eta / pi + (1 - eta) / sqrt(pi / ln 2)).
float Pv_Integral_Breadth(float h, float eta);

// The reciprocal-metric coefficients of the phase in the pattern (slots 6 to
// 11, A to F) in the layout the per-reflection models read.
Metric_Coefficients Phase_Metric_Of(int phase, int pattern);

// The TCH width and mixing of a Gaussian and a Lorentzian width; both 0 when
// |hg| + |hl| is below 1e-6.
void Tch_Or_Zero(float hg, float hl, float& h, float& eta);

// The direction table of a size or strain file: 91 rows theta = 0..90 by 361
// columns phi = 0..360 (whole degrees), value (theta, phi) at
// [theta * 361 + phi].
inline constexpr int diagram_thetas = 91;
inline constexpr int diagram_phis = 361;
using Direction_Table = std::array<float, diagram_thetas * diagram_phis>;

// The three diagrams of a normalised direction table: <stem>.bin (the map
// file), <stem>.vts and <stem>.ggrid; kind "size" or "strain" chooses the
// title. `stem` is the file name without extension.
void Write_Size_Strain_Diagram(int phase, const Direction_Table& table, std::string_view stem, std::string_view kind);

}  // namespace tlvr::engine::detail
