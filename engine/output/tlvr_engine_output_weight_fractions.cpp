// Weight fractions of the crystalline phases of a pattern, from the refined
// scale factors, cell volumes and cell masses with the Brindley correction
// for microabsorption, and the summary of Bragg R-factors and fractions on
// the listing, the summary and the keyed results file (whose closing line
// the final output writes).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

constexpr int summary_unit = 8;

bool purely_magnetic(int phase) {
  const int jbt = std::abs(at1(Phase_Flags, phase).Jbt);
  return jbt == 1 || jbt == 5;
}

// Phase types whose weight is S V ATZ / Brindley.
bool weighed_type(int jbt) {
  const int a = std::abs(jbt);
  return jbt == 0 || a == 3 || a == 4 || a == 6 || a == 10;
}

// The volume of the phase's cell in the pattern: as the refinement of its
// cell left it, or, in a calculation or a run that does not refine the cell,
// the volume of the cell of the model.
double cell_volume(int ph, int pattern) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  const double refined = P.Phase_Volume_Terms(ph, 1, pattern);
  if (refined > 0.0) return refined;
  constexpr double radians = 3.14159265358979323846 / 180.0;
  const auto cell = [&](int k) { return static_cast<double>(P.Phase_Pattern_Cell(ph, k, pattern)); };
  const double ca = std::cos(cell(4) * radians), cb = std::cos(cell(5) * radians), cg = std::cos(cell(6) * radians);
  const double root = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  return cell(1) * cell(2) * cell(3) * std::sqrt(std::fabs(root));
}

}  // namespace

void Compute_Weight_Fractions(int pattern, int max_phases) {
  const int nph = std::min(Run_Flags.Nph, Max_Phases);
  std::array<double, Max_Phases> W{}, r{};
  double B = 0.0, Q = 0.0;
  for (int ph = 1; ph <= nph; ++ph) {
    if (Codeword_State.Phase_Inactive[static_cast<std::size_t>(ph - 1)]) continue;
    if (purely_magnetic(ph)) continue;
    Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, pattern);
    if (pp.Brind < 1.0e-4f) pp.Brind = 1.0f;
    const Phase_Flags_Type& f = at1(Phase_Flags, ph);
    double w = 0.0, rel = 0.0;
    if (pp.Contribution == 1 && weighed_type(f.Jbt)) {
      const double S = Profile_Parameters.Profile_Value(ph, 1, pattern);
      const double V = cell_volume(ph, pattern);
      const double var_V = Profile_Parameters.Phase_Volume_Terms(ph, 2, pattern);
      const double var_S = Profile_Parameters.Phase_Volume_Terms(ph, 3, pattern);
      w = S * V * f.ATZ / pp.Brind;
      rel = (S != 0.0 ? var_S / (S * S) : 0.0) + (V != 0.0 ? var_V / (V * V) : 0.0);
    }
    W[static_cast<std::size_t>(ph - 1)] = w;
    r[static_cast<std::size_t>(ph - 1)] = rel;
    B += w;
    Q += w * w * rel;
  }
  if (B < 1.0e-11) B = 1.0;
  Final_Output_Results_Type& out = Final_Output_Results;
  const std::size_t slots = static_cast<std::size_t>(std::max(max_phases, nph));
  out.Weight_Fraction.assign(slots, 0.0f);
  out.Weight_Fraction_Sd.assign(slots, 0.0f);
  for (std::size_t i = 0; i < static_cast<std::size_t>(nph); ++i) {
    const double fraction = 100.0 * W[i] / B;
    out.Weight_Fraction[i] = static_cast<float>(fraction);
    // The only phase that weighs holds the whole sample by definition: its
    // 100 % has no deviation.
    const bool whole = W[i] != 0.0 && W[i] == B;
    out.Weight_Fraction_Sd[i] = whole ? 0.0f : static_cast<float>(fraction * std::sqrt(std::fabs(r[i] + Q / (B * B))));
  }
}

void Write_Bragg_Summary(int pattern) {
  if (Run_Flags.Cry != 0 || Pattern_Slot(pattern).Int) return;
  const std::string dashes = "     " + std::string(53, '-');
  for (int unit : {listing_file_unit, summary_unit}) {
    fortran_io::write_formatted(unit, "(/,A)", dashes);
    fortran_io::write_formatted(unit, "(A,I3)", "     BRAGG R-Factors and weight fractions for Pattern #", pattern);
    fortran_io::write_formatted(unit, "(A)", dashes);
  }
  const int nph = std::min(Run_Flags.Nph, Max_Phases);
  for (int ph = 1; ph <= nph; ++ph) {
    const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, pattern);
    if (std::abs(pp.Irf) == 4) continue;
    const std::string& name = at1(Phase_Commands, ph).Phase_Name;  // held without trailing blanks
    const float RB = at1(at1(Final_Output_Results.R_Bragg_Table, pattern), ph);
    const float Rf = at1(at1(Final_Output_Results.Rf_Table, pattern), ph);
    const float V = static_cast<float>(cell_volume(ph, pattern));
    const float sV = std::sqrt(std::fabs(Profile_Parameters.Phase_Volume_Terms(ph, 2, pattern)));
    const std::size_t i = static_cast<std::size_t>(ph - 1);
    const std::vector<float>& fractions = Final_Output_Results.Weight_Fraction;
    const std::vector<float>& sigmas = Final_Output_Results.Weight_Fraction_Sd;
    const float fraction = i < fractions.size() ? fractions[i] : 0.0f;
    const float sigma = i < sigmas.size() ? sigmas[i] : 0.0f;
    const float atz = at1(Phase_Flags, ph).ATZ;
    for (int unit : {listing_file_unit, summary_unit}) {
      if (purely_magnetic(ph))
        fortran_io::write_formatted(unit, "(/,' => Phase:',I3,5X,A,/,' => Magnetic R-factor: ',E10.3)", ph, name, RB);
      else {
        // The volume and the fraction with their deviations by the summary's
        // field rule: the digits of the deviation, never stars.
        fortran_io::write_formatted(unit, "(/,' => Phase:',I3,5X,A)", ph, name);
        fortran_io::write_record(unit, " => Bragg R-factor: " + fortran_io::fmt("(E10.3)", RB) + "   Vol:" +
                                           Value_Sigma_Parenthesised(V, sV, 9, 6, 3) + "  Fract(%): " +
                                           Value_Sigma_Parenthesised(fraction, sigma, 7, 5, 2));
        fortran_io::write_formatted(unit, "(' => Rf-factor=',E10.3,'         ATZ:',F16.3,'   Brindley: ',F7.4)", Rf,
                                    atz, pp.Brind);
      }
    }
    if (Run_Flags.Rpa > 0)
      fortran_io::write_formatted(rpa_unit, "(A,2F9.3,4F12.3)", Rpa_Key_With_Number("BRAG", ph), RB, Rf, V, fraction, atz,
                                  pp.Brind);
  }
}

}  // namespace tlvr::engine
