// The results of a least-squares cycle: the one shift rule of every refinable
// item, and the driver that applies the shifts family by family, writes the
// cycle's listing heads and its closing Chi2 line, and starts the work that
// depends on the new values.
#include <algorithm>  // max, fill
#include <array>
#include <cmath>  // lround
#include <cstdlib>    // abs
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_codewords.h"  // Follow_Shared_Codewords
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_cycle_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

constexpr int listing_unit = 7;
constexpr int summary_unit = 8;


constexpr std::string_view final_results_line =
    "Results for the parameters the run ends with, calculated once more (no convergence)";

bool lists_atoms(int phase) {
  const int jbt = std::abs(at1(Phase_Flags, phase).Jbt);
  return jbt != 2 && jbt != 3;
}

void write_chi2_line(int unit, float chi2) {
  fio::write_record(unit, "");
  fio::write_formatted(unit, "(A,G10.3)", " => Global user-weigthed Chi2 (Bragg contrib.): ", chi2);
}

// The items of excluded patterns and inactive phases that the codewords
// make one value with refined items take that value; the cell of a phase in
// an excluded pattern follows its metric slots that do.
void follow_shared_codewords() {
  const std::vector<const float*> followed = Follow_Shared_Codewords();
  if (followed.empty()) return;
  const std::set<const float*> follows(followed.begin(), followed.end());
  const Profile_Parameters_Type& P = Profile_Parameters;
  for (int k = 1; k <= std::min(Dimension_Limits.NPATT, P.Patterns()); ++k) {
    if (cycle_internal::Pattern_In_Use(k)) continue;
    for (int p = 1; p <= std::min(Run_Flags.Nph, Max_Phases); ++p) {
      std::array<bool, 6> slots{};
      bool any = false;
      for (int i = 1; i <= 6; ++i) any = (at1(slots, i) = follows.contains(&P.Profile_Value(p, 5 + i, k))) || any;
      if (any) Follow_Cell_From_Metric(k, p, slots);
    }
  }
}

}  // namespace

bool Phase_Is_Nuclear(int phase) {
  const int jbt = std::abs(at1(Phase_Flags, phase).Jbt);
  if (jbt == 1 || jbt == 5) return false;
  if (jbt == 10 || jbt == 15) return at1(Phase_Symmetry, phase).MagMat == 0;
  return true;
}

void Write_Cycle_Results(int cycle, int status) {
  const int npatt = Dimension_Limits.NPATT;
  const int P = Run_Flags.Refined_Parameter_Count;

  // 1. Fit tags.
  Fit_Method_Tags.fill("L.S.");
  for (int k = 1; k <= npatt; ++k)
    if (cycle_internal::Pattern_In_Use(k) && Pattern_Slot(k).Iwg == 1) at1(Fit_Method_Tags, k) = "M.L.";

  // 2. Working storage, sized by the parameter dimension.
  std::vector<bool> stored(static_cast<std::size_t>(std::max(Dimension_Limits.MaxPARAM, P)), false);
  if (Run_Flags.Nre != 0 && P > 0 && Parameter_Vector.IANA.allocated())
    for (int n = 1; n <= std::min(P, static_cast<int>(Parameter_Vector.IANA.size())); ++n) Parameter_Vector.IANA(n) = 0;
  int out_of_limits = 0;

  // 3. Output switches.
  const bool list_summary = status == cycle_converged || status == cycle_final_calculation;
  const bool list_output = list_summary || Run_Flags.Sho == 0;

  // 4-6. Heads of the cycle's listings.
  if (list_output) {
    fio::write_record(listing_unit, " " + std::string(120, '+'));
    fio::write_record(listing_unit, "");
    fio::write_formatted(listing_unit, "(A,I4)", " => CYCLE No.: ", cycle);
  }
  if (status == cycle_converged) {
    Write_Screen_Line(" ");
    Write_Message_Value(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0f, 1);
    fio::write_record(listing_unit, " =>  Convergence reached at this CYCLE !!!!");
    fio::write_record(listing_unit, " =>  Parameter shifts set to zero");
  }
  if (status == cycle_final_calculation) {
    Write_Screen_Line(" ");
    Write_Screen_Line(final_results_line);
    fio::write_record(listing_unit, " =>  " + std::string(final_results_line));
    fio::write_record(listing_unit, " =>  Parameter shifts set to zero");
  }
  if (list_summary) {
    for (const char* line : {"", " ==> RESULTS OF REFINEMENT:", "", ""}) fio::write_record(summary_unit, line);
    fio::write_formatted(summary_unit, "(A,I4)", " => No. of fitted parameters: ", P);
    fio::write_record(summary_unit, "");
  }

  // 7. Agreement statistics of the powder patterns.
  if (Run_Flags.Cry == 0)
    for (int k = 1; k <= npatt; ++k)
      if (cycle_internal::Pattern_In_Use(k) && !Pattern_Slot(k).Int) Pattern_Agreement_Stats(k);

  // 8. Phases: atoms, magnetic parameters, profile slots in each pattern.
  int last_phase = 0;
  bool type3_seen = false;
  for (int p = 1; p <= Run_Flags.Nph; ++p) {
    if (at1(Codeword_State.Phase_Inactive, p)) continue;
    last_phase = p;
    Update_Atom_Parameters(p, out_of_limits, list_output, list_summary, stored, type3_seen);
    List_Phase_Restraints(p, list_output, list_summary);
    if (!Phase_Is_Nuclear(p)) {
      const bool spherical = at1(Phase_Flags, p).Jbt < 0;
      Update_Magnetic_Parameters(at1(Phase_Flags, p).Nat, p, cycle_internal::Atom_Offset(p), out_of_limits, spherical,
                                 list_output, list_summary, stored);
    }
    for (int k = 1; k <= npatt; ++k)
      if (cycle_internal::Profile_Updated_In(p, k))
        Update_Profile_Parameters(k, p, out_of_limits, list_output, list_summary, stored);
  }

  // 9. Global slots of the patterns, each followed by its reliability factors.
  for (int k = 1; k <= npatt; ++k) {
    if (!cycle_internal::Pattern_In_Use(k) || (Pattern_Slot(k).Int && Pattern_Slot(k).Uni != 10)) continue;
    Update_Global_Parameters(k, out_of_limits, list_output, list_summary, stored);
    Write_Reliability_Factors(k, list_output, list_summary, cycle, Fit_Method_Tags);
  }

  // The items the codewords make one value with those shifted above.
  follow_shared_codewords();

  // 10. The general linear restraints.
  List_Linear_Restraints(list_output, list_summary);

  // 11. The closing Chi2 line.
  const float chi2 = Refinement_Control.Chi2;
  if (list_output) {
    if (Run_Flags.Nre != 0 && out_of_limits > 0) Report_Out_Of_Limits(list_summary, out_of_limits, P);
    write_chi2_line(listing_unit, chi2);
  }
  if (list_summary) write_chi2_line(summary_unit, chi2);
  Write_Message_Value(" Global user-weigthed Chi2 (Bragg contrib.): ", 0, chi2, 2);

  // 12. R-factors of the phases. The final results of a run keep the
  // intensities of its profile-matching phases: those of the model it ends
  // with, which its Chi2 was calculated with and its files save.
  const bool final_results = status == cycle_converged || status == cycle_final_calculation;
  if (!(Run_Flags.Opt && last_phase > 0 && lists_atoms(last_phase)))
    Phase_R_Factors(list_output, cycle, final_results ? Intensity_Extraction::kept : Intensity_Extraction::shared_out);

  // 13. Fourier-filtered backgrounds.
  if (Run_Flags.Cry == 0) {
    for (int k = 1; k <= npatt; ++k) {
      const Pattern_Flags_Type& s = Pattern_Slot(k);
      if (!cycle_internal::Pattern_In_Use(k) || s.Int || s.Nba != 2 || s.Nba_Sign >= 0) continue;
      const long width = std::lround(at1(Global_Parameters.Fourier_Window, k));
      Filtered_Background(k, 4 * (static_cast<int>(width) + at1(Measured_Patterns, k).NPTS));
    }
  }
}

}  // namespace tlvr::engine
