// The names of refined parameters: of the atom parameters, the propagation
// vectors and magnetic domains of a phase, the global slots of a pattern,
// and the walk that names every refined parameter after the first item that
// carries its number.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_codewords_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

using codewords_detail::Fitted_Name;

namespace {

// An atom number outside 1 to Max_Atoms gives an empty label rather than an out-of-range read, so
// the composed name simply lacks its atom part.
std::string label_of(int atom) {
  if (atom < 1 || atom > Max_Atoms) return {};
  // Trimming drops the padding of the stored label, so the phase suffix follows its last character
  // directly.
  return std::string(text::trimmed(at1(Atom_Parameters.Atom_Label, atom)));
}

// The word of atom slots 6 to 15, by the flags of the phase.
const char* magnetic_or_rigid_word(int slot, const Phase_Flags_Type& f) {
  // The sign of Jbt matters for slots 6 to 11, where 1 and -1 pick different tables; slots 12 to
  // 15 look only at its magnitude.
  const int jbt = f.Jbt, ajbt = std::abs(jbt);
  if (slot <= 11) {
    static constexpr const char* isy[6] = {"C1_", "C2_", "C3_", "C4_", "C5_", "C6_"};
    static constexpr const char* hel[5] = {"Mr_", "Mi_", "HChi_", "HPhi_", "HThet_"};
    static constexpr const char* cartesian[6] = {"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_"};
    static constexpr const char* spherical[6] = {"Rmom_", "RPhi_", "RThet_", "Imon_", "IPhi_", "IThet_"};
    static constexpr const char* conical[6] = {"Rmom_", "RPhi_", "Mphas_", "PhCon_", "ThCon_", "PhiIn_"};
    static constexpr const char* other[6] = {"Rmom_", "ThRGB_", "PhRGB_", "Dm_In_", "TheIn_", "PhiIn_"};
    // Slots 6 to 11 map to entries 0 to 5. The order of the tests below is their priority: Isy -2
    // wins over Hel, and Hel over Jbt.
    const int i = slot - 6;
    if (f.Isy == -2) return isy[i];
    // This table has five entries, so slot 11 must not index it and takes its word from the Jbt
    // tests instead.
    if (f.Hel == 2 && slot <= 10) return hel[i];
    if (jbt == 1 || jbt == 10) return cartesian[i];
    if (jbt == -1 || jbt == -10) return spherical[i];
    if (jbt == 5) return conical[i];
    return other[i];
  }
  const int i = slot - 12;
  static constexpr const char* isy[4] = {"", "C7_", "C8_", "C9_"};
  static constexpr const char* magnetic[4] = {"Mphas_", "bet11_", "bet22_", "bet33_"};
  static constexpr const char* rigid[4] = {"X_RGB_", "Y_RGB_", "Z_RGB_", "ChRGB_"};
  static constexpr const char* other[4] = {"X_RGB_", "bet11_", "bet22_", "bet33_"};
  // Slot 12 has no word of its own under Isy -2 and falls through to the choice by Jbt; the empty
  // first entry only keeps the indices aligned.
  if (f.Isy == -2 && slot != 12) return isy[i];
  if (ajbt == 1 || ajbt == 10) return magnetic[i];
  if (ajbt == 4) return rigid[i];
  return other[i];
}

}  // namespace

// Joins word, atom label and phase, as in "X_Fe1_ph2" for slot 1 of an atom labelled Fe1 in phase
// 2. A slot or phase out of range leaves the name empty, while a bad atom number still yields a
// name, "X__ph2".
void Phase_Parameter_Name(int atom, int slot, int phase, std::string& name, std::size_t length) {
  name.clear();
  if (slot < 1 || slot > Atom_Parameter_Slots || phase < 1 || phase > Max_Phases) return;
  const std::string label = label_of(atom);
  std::string word;
  switch (slot) {
    case 1: word = "X_"; break;
    case 2: word = "Y_"; break;
    case 3: word = "Z_"; break;
    case 4: word = "Biso_"; break;
    case 5: word = "Occ_"; break;
    case 16: word = "bet12_"; break;
    case 17: word = "bet13_"; break;
    case 18: word = "bet23_"; break;
    default:
      // Slots 16 to 18 have their own cases, so the else branch sees slot 19 and up: 19 becomes
      // "FF1_", 20 "FF2_".
      if (slot <= 15)
        word = magnetic_or_rigid_word(slot, at1(Phase_Flags, phase));
      else
        word = "FF" + std::to_string(slot - 18) + "_";
      break;
  }
  name = Fitted_Name(word + label + "_ph" + std::to_string(phase), length);
}

void Pvk_Parameter_Name(int phase, int vector, int component, std::string& name, std::size_t length) {
  static constexpr const char* leads[3] = {"Kx_", "Ky_", "Kz_"};
  // Component 3 of vector 1 in phase 2 gives "Kz_1_ph2"; a component outside 1 to 3 is still
  // named, as "PVK_unknown1_ph2".
  const std::string lead = component >= 1 && component <= 3 ? leads[component - 1] : "PVK_unknown";
  name = Fitted_Name(lead + std::to_string(vector) + "_ph" + std::to_string(phase), length);
}

void Domain_Parameter_Name(int phase, int which, int domain, std::string& name, std::size_t length) {
  const std::string lead = which == 1 ? "Pop_MagD_" : which == 2 ? "Pop_Chir_MagD_" : "PMagD_unknown";
  name = Fitted_Name(lead + std::to_string(domain) + "_ph" + std::to_string(phase), length);
}

// Builds a Fortran format whose integer fields are just wide enough to print without leading
// blanks: 12 and 3 give "(a,i2,a,i1)". A first index below 1 hands back the caller's format
// unchanged.
std::string Index_Suffix_Format(int first, int second, const std::string& format) {
  if (first < 1) return format;
  const char* const wide_first = first <= 9 ? "i1" : first <= 99 ? "i2" : "i3";
  return std::string("(a,") + wide_first + ",a," + (second >= 10 ? "i2" : "i1") + ")";
}

// Uni of the pattern selects the naming scheme, and a pattern out of range is named as if Uni were
// 0. Only the scheme for Uni 10 leaves the name empty for a slot below 1; the others give
// "GLB_unknown" with the pattern suffix.
void Global_Parameter_Name(int slot, int pattern, std::string& name, std::size_t length) {
  name.clear();
  const int uni = pattern >= 1 && pattern <= Max_Patterns ? Pattern_Slot(pattern).Uni : 0;
  const std::string suffix = "_pat" + std::to_string(pattern);
  if (uni == 10) {
    if (slot < 1) return;
    const char* word = slot <= 12 ? "Laue_DEff_" : slot <= 40 ? "Laue_Abs_" : "Laue_flux_";
    // Each of the three groups counts from 1 again: slot 13 is "Laue_Abs_1" and slot 41
    // "Laue_flux_1".
    const int n = slot <= 12 ? slot : slot <= 40 ? slot - 12 : slot - 40;
    name = Fitted_Name(word + std::to_string(n) + suffix, length);
    return;
  }
  if (slot < 1) {
    name = Fitted_Name("GLB_unknown" + suffix, length);
    return;
  }
  static constexpr const char* words[13] = {"Zero",   "SyCos",   "SySin",   "Ztherm",   "Dtt1t",
                                            "Dtt2t",  "Xcross",  "Wcross",  "Lambda",   "P0_mabs",
                                            "Cp_mabs", "Tau_mabs", "Lambda_rat"};
  std::string word;
  if (slot <= 13) {
    word = words[slot - 1];
    // Uni 10 has already returned, so these three replacements apply to every other nonzero Uni;
    // the remaining words are shared with Uni 0.
    if (uni != 0 && slot == 2) word = "Dtt1";
    if (uni != 0 && slot == 3) word = "Dtt2";
    if (uni != 0 && slot == 9) word = "TOF_2Theta";
  } else {
    // The count starts at 0: slot 14 is "Bck_0" and slot 20 "Bck_6".
    word = "Bck_" + std::to_string(slot - 14);
  }
  name = Fitted_Name(word + suffix, length);
}

// Walks the items in a fixed order, phases first (atoms, vectors, domains), then patterns (profile
// slots, global slots). That order decides which name a shared number gets, so reordering the
// loops changes names. A number that no item carries keeps its entry in NAMPAR.
void Set_Parameter_Names(int N) {
  if (N < 1) return;
  using namespace codewords_detail;
  std::vector<bool> named(static_cast<std::size_t>(N) + 1, false);
  Engine_Array<std::string, 1>& NAMPAR = Parameter_Vector.NAMPAR;
  const bool decoded = Codeword_State.Codes_Decoded;
  // Once codes are decoded the number is stored apart. Before that it is the code's magnitude
  // divided by ten and truncated, so 121.0 and -121.0 both give 12.
  const auto number_of = [&](float code, int number) {
    if (decoded) return number;
    return static_cast<int>(std::fabs(code) / 10.0f);
  };
  // Names parameter k by `name_it` when it is the first item of k.
  const auto visit = [&](float code, int number, auto&& name_it) {
    const int k = number_of(code, number);
    // Items that are not refined give 0 and stop here, as do numbers above N, which would overrun
    // the flags.
    if (k < 1 || k > N || named[static_cast<std::size_t>(k)]) return;
    if (k > NAMPAR.extent(0)) return;
    // The number counts as named even if the naming function returns an empty name, so a later
    // item cannot fill it in.
    named[static_cast<std::size_t>(k)] = true;
    name_it(NAMPAR(k));
  };

  Atom_Parameters_Type& A = Atom_Parameters;
  for (int p = 1; p <= Phase_Count(); ++p) {
    // Atoms of all phases share one index range, each phase's own lying just after its offset.
    const int offset = Phase_Atom_Offset(p);
    for (int a = offset + 1; a <= offset + Phase_Atom_Count(p); ++a)
      for (int s = 1; s <= Atom_Parameter_Slots; ++s)
        visit(A.Atom_Code(a, s), A.Atom_Number(a, s),
              [&](std::string& name) { Phase_Parameter_Name(a, s, p, name, parameter_name_width); });
    Size_Vector_Numbers(p);
    const Phase_Block_Type& block = at1(Phase_Blocks, p);
    for (int i = 1; i <= Vector_Count(p); ++i)
      for (int c = 1; c <= 3; ++c)
        visit(at1(at1(block.K_Vector_Code, i), c), at1(at1(block.K_Vector_Number, i), c),
              [&](std::string& name) { Pvk_Parameter_Name(p, i, c, name, parameter_name_width); });
    // A phase without a domain set yields a null pointer and is skipped. The index which runs from
    // 1 for the naming function, hence which - 1 into the stored pair.
    if (const Magnetic_Domain_Set_Type* set = Phase_Domain_Set(p))
      for (int d = 1; d <= Domain_Count(*set); ++d)
        for (int which = 1; which <= 2; ++which)
          visit(at1(set->Population_Code, d)[which - 1], at1(set->Population_Number, d)[which - 1],
                [&](std::string& name) { Domain_Parameter_Name(p, which, d, name, parameter_name_width); });
  }
  Profile_Parameters_Type& P = Profile_Parameters;
  Global_Parameters_Type& G = Global_Parameters;
  for (int q = 1; q <= Pattern_Count(); ++q) {
    // The profile tables may cover fewer patterns than there are; the global slots of the patterns
    // beyond them are still visited.
    if (q <= Profile_Pattern_Count())
      for (int p = 1; p <= Phase_Count(); ++p)
        for (int s = 1; s <= Profile_Parameter_Slots; ++s)
          visit(P.Profile_Code(p, s, q), P.Profile_Number(p, s, q),
                [&](std::string& name) { Pattern_Parameter_Name(p, s, q, name, parameter_name_width); });
    for (int s = 1; s <= Global_Parameter_Slots; ++s)
      visit(G.Global_Code(s, q), G.Global_Number(s, q),
            [&](std::string& name) { Global_Parameter_Name(s, q, name, parameter_name_width); });
  }
}

}  // namespace tlvr::engine
