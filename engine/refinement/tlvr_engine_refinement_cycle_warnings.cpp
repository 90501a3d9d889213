// The cycle's warnings on refined parameters that have lost their meaning:
// a phase of a powder pattern none of whose peaks is observed, a pseudo-Voigt
// mixing outside 0..1.
#include <algorithm>  // max, min
#include <optional>
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement_cycle_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine::cycle_internal {

namespace fio = fortran_io;

namespace {

constexpr int listing_unit = 7;

// Patterns in use with Int set fail this test: check_mixing skips them, while check_observed_peaks
// counts them as observing the phase.
bool powder_pattern(int k) { return Pattern_In_Use(k) && !Pattern_Slot(k).Int; }

// Whether any slot of `first` .. `last` of phase ph in pattern p is refined.
bool slots_refined(int ph, int p, int first, int last) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  // The last dimension runs over patterns, so a pattern the table does not reach counts as having
  // nothing refined instead of being read out of bounds.
  if (!P.Profile_Number.allocated() || p > P.Profile_Number.extent(2)) return false;
  for (int s = first; s <= last; ++s)
    if (P.Profile_Number(ph, s, p) > 0) return true;
  return false;
}

// Whether any parameter of an atom of phase ph is refined.
bool atoms_refined(int ph) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  if (!A.Atom_Number.allocated()) return false;
  // Atoms of successive phases are numbered in one sequence: with Nat 3 and 5, phase 2 owns atoms
  // 4 to 8. A phase with Nat 0 gets last below first, so the loop is skipped and the answer is
  // false.
  const int first = Atom_Offset(ph) + 1, last = Atom_Offset(ph) + at1(Phase_Flags, ph).Nat;
  for (int a = std::max(first, 1); a <= std::min(last, A.Atom_Number.extent(0)); ++a)
    for (int s = 1; s <= std::min(Atom_Parameter_Slots, A.Atom_Number.extent(1)); ++s)
      if (A.Atom_Number(a, s) > 0) return true;
  return false;
}

}  // namespace

std::string Value_Text(float v) { return std::string(text::stripped(fio::fmt("(G12.5)", v))); }

void Listing_And_Screen(const std::string& line) {
  fio::write_record(listing_unit, line);
  Write_Screen_Line(line);
}

void Parameter_Meaning_Warnings::check_observed_peaks() {
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    // Whether the phase takes part in some pattern, and is observed in none.
    bool contributes = false, observed = false;
    for (int p = 1; p <= std::min(Dimension_Limits.NPATT, Max_Patterns); ++p) {
      if (!Pattern_In_Use(p) || Phase_Pattern(ph, p).Contribution != 1) continue;
      contributes = true;
      // One pattern that is not a powder pattern, or one peak on observed points, is enough to
      // rule out the atom warning below, since atoms are shared by the patterns of the phase.
      if (!powder_pattern(p) || !Phase_Peaks_All_Excluded(ph, p)) {
        observed = true;
        continue;
      }
      // Skipping here leaves observed false, so the atom warning still comes when this pattern was
      // warned before or has no refined slots.
      if (unobserved_.contains({ph, p}) || !slots_refined(ph, p, 1, Profile_Parameter_Slots)) continue;
      unobserved_.insert({ph, p});
      Listing_And_Screen(" => WARNING: no peak of phase " + std::to_string(ph) +
                         " lies on the observed points of pattern " + std::to_string(p) +
                         " (all are excluded or out of range)");
      Listing_And_Screen(
          "    Its refined scale and profile parameters in that pattern act on the data only through "
          "the tails of its peaks: fix them");
    }
    // The contributes test is needed because a phase that takes part in no pattern also ends the
    // loop with observed false.
    if (!contributes || observed || unobserved_atoms_.contains(ph) || !atoms_refined(ph)) continue;
    unobserved_atoms_.insert(ph);
    Listing_And_Screen(" => WARNING: no peak of phase " + std::to_string(ph) +
                       " lies on the observed points of any pattern: its refined atom parameters act on the data "
                       "only through the tails of its peaks: fix them");
  }
}

void Parameter_Meaning_Warnings::check_mixing(int cycle) {
  for (int p = 1; p <= std::min(Dimension_Limits.NPATT, Max_Patterns); ++p) {
    if (!powder_pattern(p)) continue;
    for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
      // A pair is recorded only once it has been warned, so a mixing still within range is tested
      // again after later cycles.
      if (Phase_Pattern(ph, p).Contribution != 1 || mixing_.contains({ph, p})) continue;
      const bool refined = slots_refined(ph, p, 15, 15) || slots_refined(ph, p, 17, 17) ||
                           slots_refined(ph, p, 33, 33) || slots_refined(ph, p, 49, 50);
      if (!refined) continue;
      const std::optional<Mixing_Range> range = Pseudo_Voigt_Mixing_Range(ph, p);
      // The limits 0 and 1 themselves are accepted, and a phase for which no range is returned is
      // passed over.
      if (!range || (range->low >= 0.0f && range->high <= 1.0f)) continue;
      mixing_.insert({ph, p});
      // Only one end is reported, the low one first: a range of -0.2 to 1.3 gives -0.2, and 0.4 to
      // 1.3 gives 1.3.
      const float outside = range->low < 0.0f ? range->low : range->high;
      Listing_And_Screen(" => WARNING: after the shifts of cycle " + std::to_string(cycle) +
                         " the pseudo-Voigt mixing eta of phase " + std::to_string(ph) + " in pattern " +
                         std::to_string(p) + " is " + Value_Text(outside) + ", outside 0..1");
    }
  }
}

}  // namespace tlvr::engine::cycle_internal
