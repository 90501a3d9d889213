// What the calculations need of a phase in each pattern it contributes to:
// the cell-constraint line, the metric report and the copies of the cell
// matrices; the working copies of the peak widths, the calculation range of
// the pattern, the anomalous-dispersion column and the scattering tables.
#include <algorithm>  // min, clamp
#include <array>
#include <cmath>  // abs
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace sc = tlvr::scattering_chemistry;
using detail::to_listing;

namespace {

// Prepares what the calculation of a pattern reads for one phase, by copying values into working
// places. Cell matrices are kept per phase, while peak widths, the calculation range and the Laue
// tensor live in the pattern or in one shared tensor. Preparing another phase therefore overwrites
// the widths and the tensor, and they have to be set again before a phase is used. The scattering
// tables are requested separately, with a dispersion column chosen from the pattern or the
// wavelength.
float profile_value(int ph, int slot, int n) { return Profile_Parameters.Profile_Value(ph, slot, n); }

}  // namespace

void Set_Cell_Constraints(int ph, int n) {
  to_listing(" ");
  to_listing(" => Cell constraints according to Laue symmetry: " + at1(Phase_Space_Group, ph).Laue_Class);
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(ph, n);
  // The copies are indexed by phase alone, so a call for another pattern replaces the matrices of
  // the one before.
  Phase_Cell_Matrices_Type& copies = at1(Phase_Cell_Matrices, ph);
  copies.Cr_Orth = cell.Cr_Orth_cel;
  copies.Orth_Cr = cell.Orth_Cr_cel;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) copies.Orth_Cr_T[i][j] = cell.Orth_Cr_cel[j][i];
}

void Echo_Cell_And_Local_Axes(int ph, int n) {
  // With no listing open, the cell report is skipped.
  if (fio::is_unit_open(detail::listing_unit))
    crystal_metrics::write_crystal_cell(Phase_Cell_In_Pattern(ph, n), detail::listing_unit);
}

void Prepare_Phase_In_Pattern(int ph, int n) {
  Pattern_Flags_Type& pattern = Pattern_Slot(n);
  pattern.Working_UVW[0] = {profile_value(ph, 3, n), profile_value(ph, 4, n), profile_value(ph, 5, n)};
  pattern.Working_UVW[1] = pattern.Lambda2_Uvw
                               ? std::array<float, 3>{profile_value(ph, 43, n), profile_value(ph, 44, n),
                                                      profile_value(ph, 45, n)}
                               : pattern.Working_UVW[0];
  // For other profile functions Working_XY keeps its earlier contents.
  if (Phase_Pattern(ph, n).Npr == 7) pattern.Working_XY = {profile_value(ph, 15, n), profile_value(ph, 16, n)};
  crystal_metrics::Mat3<float>& t = Laue_Working_Tensor;
  t[0][0] = profile_value(ph, 6, n);
  t[1][1] = profile_value(ph, 7, n);
  t[2][2] = profile_value(ph, 8, n);
  t[1][2] = t[2][1] = profile_value(ph, 9, n);
  t[0][2] = t[2][0] = profile_value(ph, 10, n);
  t[0][1] = t[1][0] = profile_value(ph, 11, n);
  Set_Calculation_Range(n);
}

void Set_Calculation_Range(int n) {
  Pattern_Flags_Type& pattern = Pattern_Slot(n);
  const float lo = pattern.Thmin;
  const float hi = pattern.Thmax;
  float lo_cut = lo;
  float hi_cut = hi;
  const int regions = std::clamp(pattern.Nex, 0, Max_Excluded_Regions);
  if (regions > 0) {
    const Background_Points_Type& B = Background_Points;
    // A limit lying inside an excluded region moves to that region's edge: a Thmin of 10 with 5 to
    // 12 excluded becomes 12. Only region 1 is tested for the lower limit and only the last one
    // for the upper, so the regions must be in ascending order.
    if (B.Excluded_Low(1, n) <= lo && B.Excluded_High(1, n) > lo) lo_cut = B.Excluded_High(1, n);
    if (hi > B.Excluded_Low(regions, n) && hi <= B.Excluded_High(regions, n)) hi_cut = B.Excluded_Low(regions, n);
  }
  // A stored range narrower than a hundredth of Thmax, such as one still at zero, is replaced by
  // the full one; for 120 the bound is 1.2.
  if (0.01f * hi > pattern.Calc_Range_High - pattern.Calc_Range_Low) {
    pattern.Calc_Range_Low = lo_cut;
    pattern.Calc_Range_High = hi_cut;
  }
  // A usable stored range is kept and only trimmed to the limits, so a narrower one survives.
  if (pattern.Calc_Range_Low <= 0.0f || pattern.Calc_Range_Low < lo_cut) pattern.Calc_Range_Low = lo_cut;
  if (pattern.Calc_Range_High <= 0.0f || pattern.Calc_Range_High > hi_cut) pattern.Calc_Range_High = hi_cut;
}

void Set_Phase_Scattering_Tables(int ph, int n) {
  const Phase_Flags_Type& phase = at1(Phase_Flags, ph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  const int jtyp = std::abs(pp.Jtyp);
  int column = std::min(at1(Anomalous_Column, n), 5);
  // Here the column follows the wavelength of this phase and replaces the pattern's own column.
  if ((jtyp == 0 || jtyp == 2 || jtyp == 4) && std::abs(pp.Irf) == 4) column = sc::engine_dispersion_column(Integrated_Wavelength(n, ph));
  const int jbt = std::abs(phase.Jbt);
  // Kind 3, and kind 2 without atoms, get no scattering tables.
  if (jbt == 3 || (jbt == 2 && phase.Nat == 0)) return;
  Set_Scattering_Tables(n, ph, phase.Nat, std::abs(Pattern_Slot(n).Nsc), column, jtyp);
}

}  // namespace tlvr::engine
