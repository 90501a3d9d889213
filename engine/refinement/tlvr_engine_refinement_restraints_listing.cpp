// The restraint listings of a cycle: the distance and angle restraints of a
// phase with their sums, and the general linear restraints with their
// equations and sums, as the restraint terms of the cycle left them.
#include <algorithm>  // min, clamp
#include <string>
#include <vector>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// List_Phase_Restraints writes the same full block to either unit, while List_Linear_Restraints
// sends its restraint lines and equations to the listing and only the sums to the summary.
constexpr int listing_unit = 7;
constexpr int summary_unit = 8;
constexpr std::size_t identifier_width = 8;
// Takes eleven items in a fixed order, the count being the one integer; restraint_block and
// linear_sums must both pass them in this order. The leading slash puts a blank line before the
// title.
constexpr std::string_view sums_layout = "(/,A,/,A,I3,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)";

// A quotient that a vanishing denominator leaves at 0.
float ratio(float numerator, float denominator) { return denominator != 0.0f ? numerator / denominator : 0.0f; }

// The texts of one kind of restraint of a phase.
struct Kind_Texts {
  const char* header;
  const char* title;
  // Ends in "/" because the restraint count is printed straight after it, as the divisor of the
  // sum.
  const char* mean;
  const char* sm;
  const char* s2;
  // Leaves its brace open: restraint_block prints the count and then "}=" to close it.
  const char* rms;
};
constexpr Kind_Texts distance_texts{" => Distance  restraints:      Dobs     Dcalc  diff/sigma",
                                    " => Restraints(dist):",
                                    "         Sum{W(Dobs-Dcal)**2}/",
                                    "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =",
                                    "    S2=      Sum{w(yobs-ycal)**2} =",
                                    "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"};
constexpr Kind_Texts angle_texts{" => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ",
                                 " => Restraints(Angles):",
                                 "         Sum{W(Angobs-Angcal)**2}/",
                                 "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =",
                                 "    S2=      Sum{w(yobs-ycal)**2}     =",
                                 "   Rms=Sqrt{Sum[Angobs-Angcal]**2/"};

std::string label(const std::string& l) { return text::pad_to(l, restraint_label_width); }

// Writes the rows through `line`, which turns one restraint into its text, so distances and angles
// share one block. The statistics are taken as stored in `s`; nothing is summed again from the
// rows.
template <class Restraint, class Line>
void restraint_block(int unit, int count, const std::vector<Restraint>& restraints, const Restraint_Statistics_Type& s,
                     const Kind_Texts& t, Line line) {
  const float chi2 = Refinement_Control.Chi2, s2 = Refinement_Control.S2;
  fio::write_record(unit, "");
  fio::write_record(unit, t.header);
  fio::write_record(unit, "");
  // The count comes from the phase flags and may exceed the stored restraints, so the smaller of
  // the two ends the 1-based loop. A negative count gives no rows, yet the sums below are still
  // written.
  for (int k = 1; k <= std::min(count, static_cast<int>(restraints.size())); ++k)
    fio::write_record(unit, line(at1(restraints, k)));
  // Multiplying by the count undoes the division in the mean. With Count 4, Chi2 2 and Mean 1.5,
  // sm is 12, and an S2 of 48 makes SM/S2 0.25.
  const float sm = static_cast<float>(s.Count) * chi2 * s.Mean;
  fio::write_formatted(unit, sums_layout, t.title, t.mean, s.Count, " =", s.Mean, " SM/S2 =", ratio(sm, s2), t.sm, sm,
                       t.s2, s2);
  fio::write_formatted(unit, "(A,I3,A,F10.4)", t.rms, s.Count, "}=", s.Rms);
}

// The last column is the misfit in units of sigma: 1.54 against 1.50 with sigma 0.02 gives 2. A
// zero sigma prints 0 through ratio.
std::string distance_line(const Distance_Restraint_Type& r) {
  return fio::fmt_apart("(A,A,A,A,A,2F10.5,F12.5)", "    (", label(r.Label[0]), " - ", label(r.Label[1]),
                        "):       ", r.Distance, r.Calculated, ratio(r.Distance - r.Calculated, r.Sigma));
}

std::string angle_line(const Angle_Restraint_Type& r) {
  return fio::fmt_apart("(3(A,A),A,2F10.2,F12.5)", "    (", label(r.Label[0]), " - ", label(r.Label[1]), " - ",
                        label(r.Label[2]), "):", r.Angle, r.Calculated, ratio(r.Angle - r.Calculated, r.Sigma));
}

// The value of parameter q before this cycle's shift.
float value_before_shift(int q) {
  const Parameter_Vector_Type& V = Parameter_Vector;
  // A parameter without a stored value counts as 0, so its term still appears in the equation.
  if (!V.VALX.allocated() || !V.VALX.contains({q})) return 0.0f;
  // Without a stored shift the current value is returned unchanged; otherwise 0.30 with a shift of
  // 0.05 gives 0.25.
  const float shift = V.DVX.allocated() && V.DVX.contains({q}) ? V.DVX(q) : 0.0f;
  return V.VALX(q) - shift;
}

// "    - Equation#", r, " -> " and coefficient*value+ for each term, then
// " = ", the calculated value, "        Obs:" and the target.
std::string equation_line(int r, const Linear_Restraint_Type& lr) {
  // Keeps the term loop within 0 to Max_Linear_Terms whatever N_Terms holds; at 0 the line carries
  // just its number and the two values.
  const int n = std::clamp(lr.N_Terms, 0, Max_Linear_Terms);
  // The layout (a,i2,a,n(f10.5,a,f10.5,a)), one group per term.
  std::string line = fio::fmt("(a,i2,a)", "    - Equation#", r, " -> ");
  for (int k = 0; k < n; ++k)
    line += fio::fmt("(f10.5,a,f10.5,a)", lr.Coefficient[static_cast<std::size_t>(k)], "*",
                     value_before_shift(lr.Parameter[static_cast<std::size_t>(k)]), "+");
  line = std::string(text::trimmed(line));
  line += fio::fmt("(A,F10.5,A,F10.5)", " = ", lr.Current_Value, "        Obs:", lr.Value);
  return std::string(text::trimmed(line));
}

// Works the opposite way to restraint_block: the stored penalty already is the weighted sum times
// Chi2, so the mean is found by dividing by the count and then by Chi2. A penalty of 12 for 3
// restraints with Chi2 2 gives 2.
void linear_sums(int unit, int nli) {
  const float chi2 = Refinement_Control.Chi2, s2 = Refinement_Control.S2;
  const float lr = Refinement_Control.Linear_Restraint_Penalty;
  fio::write_formatted(unit, sums_layout, " => Sum Restraints(linear):", "         Sum{W(Vobs-Vcal)**2}/", nli, " =",
                       ratio(ratio(lr, static_cast<float>(nli)), chi2), " LR/S2 =", ratio(lr, s2),
                       "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", lr, "    S2=      Sum{w(yobs-ycal)**2} =", s2);
}

}  // namespace

void List_Phase_Restraints(int phase, bool list_output, bool list_summary) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  const Soft_Restraints_Type& R = at1(Soft_Restraints, phase);
  for (int unit : {listing_unit, summary_unit}) {
    if (!(unit == listing_unit ? list_output : list_summary)) continue;
    // The flag is both switch and row count: 0 drops the whole block, heading and sums included.
    if (flags.Dis != 0)
      restraint_block(unit, flags.Dis, R.Distances, R.Distance_Statistics, distance_texts, distance_line);
    if (flags.Ang != 0) restraint_block(unit, flags.Ang, R.Angles, R.Angle_Statistics, angle_texts, angle_line);
  }
}

void List_Linear_Restraints(bool list_output, bool list_summary) {
  const int nli = Run_Flags.NLI;
  if (nli < 1) return;
  if (list_output) {
    for (const char* line : {"", "", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm", ""})
      fio::write_record(listing_unit, line);
    // Rows stop at the stored restraints, but linear_sums below still divides by the full nli.
    for (int r = 1; r <= std::min(nli, static_cast<int>(Linear_Restraints.size())); ++r) {
      const Linear_Restraint_Type& lr = at1(Linear_Restraints, r);
      fio::write_formatted(listing_unit, "(A,A,A,2F10.5,F12.5)", "    Indentifier: ",
                           text::pad_to(lr.Identifier, identifier_width), "      ", lr.Value, lr.Current_Value,
                           ratio(lr.Value - lr.Current_Value, lr.Sigma));
      fio::write_record(listing_unit, equation_line(r, lr));
    }
    linear_sums(listing_unit, nli);
  }
  // Independent of list_output, so the summary can get its sums when the listing is off.
  if (list_summary) linear_sums(summary_unit, nli);
}

}  // namespace tlvr::engine
