// The direct cell of a phase in a pattern from its refined reciprocal metric,
// with its deviations, its volume terms and the phase's cell record.
#include <cmath>
#include <limits>  // numeric_limits
#include <optional>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"

namespace tlvr::engine {

namespace {

constexpr double radians = 3.14159265358979323846 / 180.0;

float snapped_angle(float angle) {
  if (std::fabs(angle - 90.0f) < 2.0e-5f) return 90.0f;
  if (std::fabs(angle - 120.0f) < 2.0e-5f) return 120.0f;
  return angle;
}

// Whether the cell value from the metric is the held one but for the
// rounding of the single-precision metric (a few units of its last place).
bool within_rounding(float from_metric, float held) {
  return std::fabs(from_metric - held) <= 8.0f * std::numeric_limits<float>::epsilon() * std::fabs(held);
}

// The metric slots 6 to 11 of the cell phase holds in pattern, as the
// control-file reader takes them from a cell it reads; nothing for a cell
// that is no cell.
std::optional<std::array<float, 6>> metric_of_cell(int pattern, int phase) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  crystal_metrics::Cell_Type work;
  crystal_metrics::set_crystal_cell(
      {P.Phase_Pattern_Cell(phase, 1, pattern), P.Phase_Pattern_Cell(phase, 2, pattern),
       P.Phase_Pattern_Cell(phase, 3, pattern)},
      {P.Phase_Pattern_Cell(phase, 4, pattern), P.Phase_Pattern_Cell(phase, 5, pattern),
       P.Phase_Pattern_Cell(phase, 6, pattern)},
      work, "A");
  if (crystal_metrics::crys_error) {
    crystal_metrics::init_err_crys();
    return std::nullopt;
  }
  const auto& g = work.GR;
  return std::array<float, 6>{g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
}

// Whether the metric slots of the phase in `pattern` are those of the cell
// it holds in pattern `holder`: each slot the metric of that cell, or, for
// another pattern, a slot that no shift moves (`moves`) whose cell value is
// the same in both patterns (a right angle that neither refines).
bool metric_of_held_cell(int pattern, int holder, int phase, const std::array<bool, 6>& moves) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  const std::optional<std::array<float, 6>> held = metric_of_cell(holder, phase);
  if (!held) return false;
  for (int i = 1; i <= 6; ++i) {
    if (at1(*held, i) == P.Profile_Value(phase, 5 + i, pattern)) continue;
    if (holder == pattern || at1(moves, i) ||
        P.Phase_Pattern_Cell(phase, i, holder) != P.Phase_Pattern_Cell(phase, i, pattern))
      return false;
  }
  return true;
}

// The direct cell of the phase in the pattern from its metric slots, with
// the metric's deviations when the pattern's metric is refined: the angles
// within 2e-5 degree of 90 (then 120) set exactly; a metric that is the one
// of the cell held (no shift moved it) keeps that cell, whose metric gives
// it back only to the rounding of single precision, and so does a value no
// moving slot (`moves`) changes beyond that rounding. A metric that is the
// one of the cell the phase holds in another pattern (a cell shared by the
// patterns, which an excluded pattern follows) is that cell: one metric,
// one cell, with the same digits in every pattern.
struct Cell_From_Metric {
  std::array<float, 6> cell{}, sigma{};
};
Cell_From_Metric cell_from_metric(int pattern, int phase, const std::array<bool, 6>& moves) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  Cell_From_Metric c;
  Metric_Covariance K{};
  Cell_And_Sigmas_From_Metric(pattern, K, c.cell, phase);
  for (int i = 0; i < 6; ++i) c.sigma[i] = K[i][i];
  for (int i = 3; i < 6; ++i) c.cell[i] = snapped_angle(c.cell[i]);
  int holder = metric_of_held_cell(pattern, pattern, phase, moves) ? pattern : 0;
  for (int q = 1; q <= P.Patterns() && holder == 0; ++q)
    if (q != pattern && Phase_Pattern(phase, q).Contribution == 1 && metric_of_held_cell(pattern, q, phase, moves))
      holder = q;
  for (int i = 1; i <= 6; ++i) {
    const float stored_cell = P.Phase_Pattern_Cell(phase, i, pattern);
    if (holder != 0)
      at1(c.cell, i) = P.Phase_Pattern_Cell(phase, i, holder);
    else if (!at1(moves, i) && within_rounding(at1(c.cell, i), stored_cell))
      at1(c.cell, i) = stored_cell;
  }
  return c;
}

}  // namespace

void Update_Cell_From_Metric(int pattern, int phase) {
  Profile_Parameters_Type& P = Profile_Parameters;
  Shift_Results_Type& R = Shift_Results;
  Parameter_Vector_Type& V = Parameter_Vector;

  std::array<bool, 6> refined{};
  for (int i = 1; i <= 6; ++i) at1(refined, i) = P.Profile_Number(phase, 5 + i, pattern) >= 1;
  const Cell_From_Metric from_metric = cell_from_metric(pattern, phase, refined);
  std::array<float, 6> cell = from_metric.cell, sigma = from_metric.sigma;
  for (int i = 1; i <= 6; ++i) {
    float& stored_cell = P.Phase_Pattern_Cell(phase, i, pattern);
    at1(R.Slot_Shift, 5 + i) = at1(cell, i) - stored_cell;
    stored_cell = at1(cell, i);
  }

  // The metric parameters are listed and correlated as direct-cell values.
  const int laue = at1(Phase_Symmetry, phase).Laue;
  const bool hexagonal_axes = laue >= 8 && laue <= 12;
  auto record = [&](int i) {
    const int h = P.Profile_Number(phase, 5 + i, pattern);
    if (h < 1 || !V.VALX.contains({h}) || !V.SVALX.contains({h})) return;
    V.VALX(h) = at1(cell, i);
    V.SVALX(h) = at1(sigma, i);
  };
  if (hexagonal_axes) {
    record(1);
    record(3);
    for (int i = 3; i < 6; ++i) sigma[i] = 0.0f;
  } else {
    for (int i = 1; i <= 6; ++i) record(i);
  }
  for (int i = 1; i <= 6; ++i) P.Phase_Cell_Sigma(phase, i, pattern) = at1(sigma, i);

  double a = P.Phase_Pattern_Cell(phase, 1, pattern), b = P.Phase_Pattern_Cell(phase, 2, pattern),
         c = P.Phase_Pattern_Cell(phase, 3, pattern);
  const double ca = std::cos(P.Phase_Pattern_Cell(phase, 4, pattern) * radians);
  const double cb = std::cos(P.Phase_Pattern_Cell(phase, 5, pattern) * radians);
  const double cg = std::cos(P.Phase_Pattern_Cell(phase, 6, pattern) * radians);
  const double root = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  const double volume = a * b * c * std::sqrt(std::fabs(root));
  // The variance of the volume through the refined metric terms with their
  // correlations: a cubic cell, whose a, b and c are one parameter, has
  // sigma_V = 3 a^2 sigma_a (not the root of three that independent lengths
  // would give), and angles refined with the lengths count too.
  P.Phase_Volume_Terms(phase, 1, pattern) = static_cast<float>(volume);
  P.Phase_Volume_Terms(phase, 2, pattern) = static_cast<float>(Cell_Volume_Variance_From_Metric(pattern, phase));
  P.Phase_Volume_Terms(phase, 3, pattern) = at1(R.Slot_Sigma, 1) * at1(R.Slot_Sigma, 1);

  crystal_metrics::Cell_Type& record_cell = at1(Phase_Cell, phase);
  crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, record_cell, "A");
  record_cell.Lengths_Sig = {sigma[0], sigma[1], sigma[2]};
  record_cell.Angles_Sig = {sigma[3], sigma[4], sigma[5]};
}

void Follow_Cell_From_Metric(int pattern, int phase, const std::array<bool, 6>& followed) {
  const Cell_From_Metric from_metric = cell_from_metric(pattern, phase, followed);
  for (int i = 1; i <= 6; ++i) Profile_Parameters.Phase_Pattern_Cell(phase, i, pattern) = at1(from_metric.cell, i);
}

void Take_Metric_From_Cell(int pattern, int phase) {
  const std::optional<std::array<float, 6>> metric = metric_of_cell(pattern, phase);
  if (!metric) return;
  for (int i = 1; i <= 6; ++i) Profile_Parameters.Profile_Value(phase, 5 + i, pattern) = at1(*metric, i);
}

}  // namespace tlvr::engine
