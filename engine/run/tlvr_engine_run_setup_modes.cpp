// The calculation mode of every pattern, chosen at the end of the set-up: the
// faster routines of the profile calculation for plain phases with
// pseudo-Voigt or other simple peaks, the general ones otherwise.
#include <algorithm>  // min
#include <cmath>  // abs
#include <string>

#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_listing;

namespace {

bool contributes(int ph, int p) { return Phase_Pattern(ph, p).Contribution != 0; }

// The phase kind of a contributing phase (0 general, 1 CM_NEUTRONS_N ... 7
// CM_XRAYS_RB).
int working_code(int ph, int p) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const int npr = Phase_Pattern(ph, p).Npr;
  const int job = Phase_Pattern(ph, p).Jtyp;
  const bool no_broadening = f.Size_Model == 0 && f.Str == 0 && f.Strain_Model == 0;
  const bool plain = no_broadening && (npr == 5 || npr == 12 || (npr == 7 && Pattern_Slot(p).Uni == 0));
  if (f.Jbt == 4) {
    if (job == 0 || job == 2) return 7;
    if (job == 1 || job == -1 || job == 3 || job == -3) return 4;
    return 0;
  }
  switch (std::abs(f.Jbt)) {
    case 1: return 2;
    case 0:
    case 2:
    case 3:
      if (job == 0 || job == 2) return plain ? 5 : 6;
      if (job == 1 || job == 3) return plain ? 1 : 3;
      return 0;
    default: return 0;
  }
}

// The phase needs what only the general routines compute: its own zero and
// displacement shifts, special reflections, propagation vectors, a shift
// model, layer broadening or object atoms.
bool phase_needs_general(int ph, int p) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, p);
  if (pp.Ph_Shift != 0 || pp.Nsp_Ref != 0 || f.Nvk != 0 || f.ModS != 0) return true;
  if (at1(Phase_Commands, ph).Layer_Kind != 0) return true;
  const int first = detail::first_atom_of(ph);
  for (int a = first; a < first + detail::atom_count(ph); ++a)
    if (Object_Code_Index(at1(Atom_Parameters.Atom_Type, a)) != 0) return true;
  return false;
}

// The pattern needs the general routines whatever its phases: weighting
// schemes 2 and 3, tabulated scattering species, a background curve read at
// a transformed abscissa, or a phase that needs them.
bool pattern_needs_general(int p) {
  const Pattern_Flags_Type& pattern = Pattern_Slot(p);
  if (pattern.Iwg == 2 || pattern.Iwg == 3) return true;
  if (pattern.Nba == 1 && pattern.Nba_Sign > 0) return true;
  if (at1(Additional_Scattering.Point_Count, p) > 0) return true;
  for (int j = 1; j <= std::min(N_Species(p), Max_Scattering_Entries); ++j)
    if (Species_Table_N(j, p) > 0) return true;
  for (int ph = 1; ph <= Run_Flags.Nph; ++ph)
    if (contributes(ph, p) && phase_needs_general(ph, p)) return true;
  return false;
}

int mode_of(int p) {
  bool all_seven = true;
  bool any = false;
  bool all_one = true;
  bool all_five = true;
  for (int ph = 1; ph <= Run_Flags.Nph; ++ph) {
    if (!contributes(ph, p)) continue;
    any = true;
    if (Phase_Pattern(ph, p).Npr != 7) all_seven = false;
    const int code = working_code(ph, p);
    if (code != 1) all_one = false;
    if (code != 5) all_five = false;
  }
  const int base = all_seven ? 10 : 0;
  const int kind = !any ? 0 : all_one ? 1 : all_five ? 5 : 0;
  return base + kind;
}

}  // namespace

void Choose_Calculation_Modes() {
  to_listing(" ");
  for (Pattern_Flags_Type& pattern : Pattern_Flags) pattern.Calculation_Mode = 0;
  if (!Run_Flags.Opt) {
    to_listing(" => No optimization for routine tasks");
    return;
  }
  const int npatt = std::min(Dimension_Limits.NPATT, Max_Patterns);
  for (int p = 1; p <= npatt; ++p) {
    const int mode = mode_of(p);
    Pattern_Slot(p).Calculation_Mode = (mode != 0 && pattern_needs_general(p)) ? 0 : mode;
  }
  to_listing(" => Optimizations for routine tasks applied:");
  for (int p = 1; p <= npatt; ++p)
    to_listing(fio::fmt_apart("(a,i3,2x,a)", " => Calculation mode for patter#: ", p,
                              Calculation_Mode_Names.at(static_cast<std::size_t>(Pattern_Slot(p).Calculation_Mode))));
  to_listing(" ");
}

}  // namespace tlvr::engine
