// The keyed records of the final cycle in the run's keyed summary file
// (<code>.rpa, unit 2): the phase records, the ATOM and SIGM pair of each
// atom, and the zero, wavelength, microabsorption and background records of
// each pattern.
#include <algorithm>  // clamp
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "tlvr_engine_profile.h"  // Background_By_Points
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

float sigma(int k) { return at1(Shift_Results.Cycle_Sigma, k); }

// A record of six or fewer global slots first..last, values then deviations.
void slot_pair(int pattern, const char* key, int first, int last) {
  std::vector<float> values, sigmas;
  for (int s = first; s <= last; ++s) {
    values.push_back(Global_Parameters.Global_Value(s, pattern));
    sigmas.push_back(sigma(s));
  }
  fio::write_formatted(rpa_unit, "(A,6G12.4)", key, values);
  fio::write_formatted(rpa_unit, "(A,6G12.4)", "SIGM ", sigmas);
}

}  // namespace

std::string Rpa_Key_With_Number(std::string_view key, int number) {
  return std::string(key) + std::to_string(number);
}

void Write_Rpa_Phase_Records(int phase) {
  if (Run_Flags.Rpa <= 0) return;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  fio::write_formatted(rpa_unit, "(A,1X,A30)", Rpa_Key_With_Number("PHAS", phase),
                       text::pad_to(at1(Phase_Commands, phase).Phase_Name, 30));
  fio::write_formatted(rpa_unit, "(A,A20)", "SPGR ", text::pad_to(at1(Phase_Symmetry, phase).Space_Group_Symbol, 20));
  fio::write_formatted(rpa_unit, "(A,I4)", "NATM ", f.Nat);
  fio::write_formatted(rpa_unit, "(A,4I4)", "COND ", f.Jbt, at1(Codeword_State.Atom_Kind_Level, phase), f.Str,
                       f.Furth);
}

void Write_Rpa_Atom_Records(int atom) {
  if (Run_Flags.Rpa <= 0) return;
  const Atom_Parameters_Type& A = Atom_Parameters;
  const std::size_t i = static_cast<std::size_t>(atom - 1);
  std::vector<float> values, sigmas;
  for (int k = 1; k <= 5; ++k) {
    values.push_back(A.Atom_Value(atom, k));
    sigmas.push_back(sigma(k));
  }
  fio::write_formatted(rpa_unit, "(A,A,5F10.5,2I3,I5)", "ATOM ", text::pad_to(A.Atom_Label[i], atom_label_width),
                       values, A.In[i], A.Fin[i], A.Spc[i]);
  fio::write_formatted(rpa_unit, "(A,5F10.5)", "SIGM     ", sigmas);
}

void Write_Rpa_Pattern_Records(int pattern) {
  if (Run_Flags.Rpa <= 0) return;
  const Pattern_Flags_Type& flags = Pattern_Slot(pattern);
  if (flags.Uni == 10) return;
  const Global_Parameters_Type& G = Global_Parameters;
  const auto value = [&](int s) { return G.Global_Value(s, pattern); };
  fio::write_formatted(rpa_unit, "(A,2F10.5)", "ZERO ", value(1), sigma(1));
  if (G.Global_Number(9, pattern) != 0) fio::write_formatted(rpa_unit, "(A,2F10.5)", "LAMB ", value(9), sigma(9));
  if (flags.MORE == 1 || flags.MORE == 3)
    fio::write_formatted(rpa_unit, "(A,6F10.5)", "MICR ", value(10), sigma(10), value(11), sigma(11), value(12),
                         sigma(12));
  if (Background_By_Points(pattern)) return;
  const int nba = std::abs(flags.Nba);
  const bool negative = flags.Nba_Sign < 0;
  if (nba == 1 && !negative) {
    slot_pair(pattern, "BACT ", 14, 17);
    return;
  }
  const bool polynomial = nba == 0 || (negative && (nba == 1 || nba == 3));
  const bool series = negative && (nba == 4 || nba == 5);
  if (!polynomial && !series) return;
  slot_pair(pattern, "BACK ", 14, 19);
  // The twelve-term polynomial and the series carry a second pair for slots
  // 20 to 25; the series have more terms, which only the listings show.
  if (series || nba == 3) slot_pair(pattern, "BACK ", 20, 25);
  if (nba == 1) {
    slot_pair(pattern, "BACQ ", 26, 31);
    slot_pair(pattern, "BACD ", 32, 37);
  }
}

}  // namespace tlvr::engine
