// What the units of the least-squares cycle share.
#pragma once

#include <set>
#include <string>
#include <utility>  // pair

#include "tlvr_engine_state.h"

namespace tlvr::engine::cycle_internal {

// The pattern takes part in the run (1 on the NPATT line).
inline bool Pattern_In_Use(int k) { return Pattern_Slot(k).Pattern_Refined == 1; }

// The profile slots of phase `phase` in pattern k take the shifts of each
// cycle: the pattern takes part in the run and the phase contributes to it.
inline bool Profile_Updated_In(int phase, int k) {
  return Pattern_In_Use(k) && Phase_Pattern(phase, k).Contribution == 1;
}

// Pattern `pattern` is the first whose profile slots of phase `phase` take
// the shifts of a cycle. What the phase holds once for all its patterns (its
// propagation vectors) takes its shift in that pattern's update alone, so
// that it moves by its shift once per cycle whatever the number of patterns.
inline bool First_Profile_Update_Of(int phase, int pattern) {
  for (int k = 1; k < pattern; ++k)
    if (Profile_Updated_In(phase, k)) return false;
  return true;
}

// The atom slots of the phases before `phase`.
inline int Atom_Offset(int phase) {
  int offset = 0;
  for (int q = 1; q < phase; ++q) offset += at1(Phase_Flags, q).Nat;
  return offset;
}

// A line of the listing (unit 7) that the screen shows too.
void Listing_And_Screen(const std::string& line);
// A value as the run's warnings give it: five significant digits, no blanks.
std::string Value_Text(float v);

// The warnings of a run on refined parameters that have lost their meaning,
// each warned once per run: a phase whose every peak lies off the observed
// points of a powder pattern (in its excluded regions or beyond its range)
// while its scale or profile parameters there are refined, so that they act
// on the data through peak tails only, and one so placed in every pattern it
// takes part in while its atom parameters are refined; and a refined
// pseudo-Voigt mixing eta that the shifts took outside 0..1 in a pattern.
class Parameter_Meaning_Warnings {
 public:
  // After the profiles of a cycle, from the positions they computed.
  void check_observed_peaks();
  // After the shifts of cycle `cycle`.
  void check_mixing(int cycle);

 private:
  std::set<std::pair<int, int>> unobserved_, mixing_;  // (phase, pattern) warned
  std::set<int> unobserved_atoms_;                     // phases warned
};

}  // namespace tlvr::engine::cycle_internal
