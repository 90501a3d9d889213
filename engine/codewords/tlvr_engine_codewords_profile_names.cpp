// The names of the profile slots of a phase in a pattern, as listings,
// correlation output and the table of parameter names show them.
#include <cstdlib>
#include <string>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_codewords_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace {

// The suffix of the call in hand, "_ph<phase>_pat<pattern>".
std::string Name_Suffix = Data_Record(Name_Suffix);

// Follows from Uni of the pattern: 0, 1, and anything else.
enum class Kind { constant_wavelength, time_of_flight, other };

// The flags that decide a slot's word, collected once per call by Pattern_Parameter_Name so that
// the two word functions need no access to engine state.
struct Slot_Context {
  Kind kind = Kind::constant_wavelength;
  int npr = 0;
  bool integrated = false;  // the scale-factor layout of |Irf| 4
  bool domains = false;
};

std::string numbered(const char* word, int n) { return word + std::to_string(n); }

// The word of a slot that the scale-factor layout gives, empty for a blank
// name; `own` is false where that layout leaves the slot as the others have
// it.
std::string integrated_word(int slot, const Slot_Context& c, bool& own) {
  // Assumed true and withdrawn only at the end, for slots 6 to 11 and those above 40. The caller
  // can thus tell a deliberately blank name, as for slot 40, from a slot to look up in the
  // ordinary layout.
  own = true;
  auto scale_or_domain = [&](int domain, int scale) {
    return c.domains ? numbered("Dom_x", domain) : numbered("Scale", scale);
  };
  if (slot == 1) return c.domains ? "Scale" : "Scale1";
  // The numbering runs on across the gaps between the slot ranges: slots 2 to 5 are Scale2 to
  // Scale5, slot 12 is Scale6, slots 20 to 34 are Scale7 to Scale21 and slots 36 to 38 Scale22 to
  // Scale24. With domains the numbers are one lower, since slot 1 is then the plain "Scale".
  if (slot >= 2 && slot <= 5) return scale_or_domain(slot - 1, slot);
  if (slot == 12) return scale_or_domain(5, 6);
  if (slot >= 13 && slot <= 19) return numbered("Ext", slot - 12);
  if (slot >= 20 && slot <= 34) return scale_or_domain(slot - 14, slot - 13);
  if (slot == 35) return c.kind == Kind::time_of_flight ? "Beta0" : "x-Lamb1_2";
  if (slot >= 36 && slot <= 38) return scale_or_domain(slot - 15, slot - 14);
  if (slot == 39) return "Chir_frac";
  if (slot == 40) return "";
  own = false;
  return "";
}

// The word of slots 1 to 97 in the ordinary layout, empty for a blank name.
std::string ordinary_word(int slot, const Slot_Context& c, int mod_s) {
  const bool cw = c.kind == Kind::constant_wavelength;
  const bool tof = c.kind == Kind::time_of_flight;
  const bool left = c.npr == 11;
  // Picks the word by kind; an empty one means that the slot has no name for that kind, and the
  // caller then returns a blank name.
  auto by_kind = [&](const char* cw_word, const char* tof_word, const char* other_word) -> std::string {
    return cw ? cw_word : tof ? tof_word : other_word;
  };
  switch (slot) {
    case 1: return "Scale";
    case 2: return "Bover";
    case 3: return by_kind(left ? "U-left" : "U-Cagl", "Sig-2", "");
    case 4: return by_kind(left ? "V-left" : "V-Cagl", "Sig-1", "");
    case 5: return by_kind(left ? "W-left" : "W-Cagl", "Sig-0", "");
    case 6: return "Cell_A";
    case 7: return "Cell_B";
    case 8: return "Cell_C";
    case 9: return "Cell_D";
    case 10: return "Cell_E";
    case 11: return "Cell_F";
    case 12: return "Or1";
    case 13: return "Or2";
    case 14: return by_kind("Asym1", "Alpha0", "Asym1");
    case 15: return by_kind(left ? "X-left" : "X-tan", "XTOF", "");
    case 16: return by_kind(left ? "Y-left" : "Y-cos", "YTOF", "");
    case 17: {
      // Only these Npr values name slot 17 at constant wavelength; with others it stays blank.
      const char* shape = (c.npr == 5 || c.npr == 12) ? "EtaPV" : c.npr == 6 ? "MPears" : "";
      return by_kind(shape, "ExtTOF", "");
    }
    case 18: return "Strain1";
    case 19: return "Strain2";
    case 33: return "LorStr";
    case 34: return by_kind("G-Size", "Z1", "G-Size");
    case 35: return by_kind("Asym2", "Beta0", "Asym2");
    case 36: return by_kind("Asym3", "Alpha1", "Asym3");
    case 37: return by_kind("Asym4", "Beta1", "Asym4");
    case 38: return "Shift1";
    case 39: return "Shift2";
    case 40: return "Shift3";
    case 41: return tof ? "TOF_Abs1" : (c.npr == 7 || c.npr == 12) ? "SL_asym" : "Shp1";
    case 42: return tof ? "TOF_Abs2" : (c.npr == 7 || c.npr == 12) ? "DL_asym" : "Shp2";
    case 43: return "U-Lam2";
    case 44: return "V-Lam2";
    case 45: return "W-Lam2";
    case 46: return by_kind("U-Rght", "Gam-2", "U-Rght");
    case 47: return by_kind("V-Rght", "Gam-1", "V-Rght");
    case 48: return by_kind("W-Rght", "Gam-0", "W-Rght");
    case 49: return by_kind("EtaRght0", "LStr", "EtaRght0");
    case 50: return by_kind("X-Rght", "LSiz", "X-Rght");
    case 51: return by_kind("L-Size", "Z0", "L-Size");
    case 60: return "Alph0t";
    case 61: return "Beta0t";
    case 62: return "Alph1t";
    case 63: return "Beta1t";
    case 95: return "phZero";
    case 96: return "phSyCos";
    case 97: return "phSySin";
    default: break;
  }
  // Continues from Strain2 in slot 19: slot 20 is Strain3 and slot 32 Strain15.
  if (slot >= 20 && slot <= 32) return numbered("Strain", slot - 17);
  if (slot >= 52 && slot <= 59) return numbered("Size", slot - 50);
  if (slot >= 64 && slot <= 84) {
    // A ModS of magnitude 100 or more splits this range in two: slots 64 to 69 become D2_Shf1 to 6
    // and slots 70 to 84 D4_Shf1 to 15. Otherwise it is Shf1 to Shf21.
    if (std::abs(mod_s) < 100) return numbered("Shf", slot - 63);
    return slot <= 69 ? numbered("D2_Shf", slot - 63) : numbered("D4_Shf", slot - 69);
  }
  // Odd and even slots form pairs with one number: 85 and 86 both give 1, 93 and 94 both give 5.
  if (slot >= 85 && slot <= 94)
    return slot % 2 == 1 ? numbered("PO_MDol_", (slot - 83) / 2) : numbered("PO_Frac_", (slot - 84) / 2);
  return "";
}

}  // namespace

// Returns at most length characters. A longer name gives up its tail to the marker, so
// "Biso_Fe1_ph12" at length 10 becomes "Biso_F ..?". Where not even the marker fits with a
// character before it, the marker itself is cut.
std::string codewords_detail::Fitted_Name(const std::string& composed, std::size_t length) {
  if (composed.size() <= length) return composed;
  const std::string marker = " ..?";
  if (length <= marker.size()) return marker.substr(0, length);
  return composed.substr(0, length - marker.size()) + marker;
}

// Divides the slots into three ranges: the fixed ones up to First_Free_Slot_Default, then Furth
// further parameters, then groups of five per special reflection. An empty result means the slot
// has no name. Phase and pattern get no range check here, so they must be valid for any slot from
// 1 up.
void Pattern_Parameter_Name(int phase, int slot, int pattern, std::string& name, std::size_t length) {
  name.clear();
  // I3 pads the numbers with blanks, which packing takes out. The suffix is file-wide state
  // overwritten by each call, so it must be set before the first return that uses it.
  Name_Suffix = std::string(
      text::trimmed(string_utilities::pack_string(fortran_io::fmt("(A,I3,A,I3)", "_ph", phase, "_pat", pattern))));
  if (slot < 1) {
    name = codewords_detail::Fitted_Name("PAR_unknown" + Name_Suffix, length);
    return;
  }
  const Pattern_Flags_Type& pattern_flags = Pattern_Slot(pattern);
  const Phase_Pattern_Flags_Type& in_pattern = Phase_Pattern(phase, pattern);
  const Phase_Flags_Type& phase_flags = at1(Phase_Flags, phase);
  Slot_Context c;
  c.kind = pattern_flags.Uni == 0   ? Kind::constant_wavelength
           : pattern_flags.Uni == 1 ? Kind::time_of_flight
                                    : Kind::other;
  c.npr = in_pattern.Npr;
  // Cry 4 turns the scale-factor layout on for all phases and patterns, whatever their Irf.
  c.integrated = std::abs(in_pattern.Irf) == 4 || Run_Flags.Cry == 4;
  c.domains = phase_flags.N_Domains != 0;

  const int last_further = First_Free_Slot_Default + phase_flags.Furth;
  std::string word;
  if (slot > last_further) {
    if (in_pattern.Nsp_Ref < 1) return;
    const int r = slot - last_further;
    static constexpr const char* words[5] = {"DYG2_ref", "DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref"};
    // With r counted from 1, the remainder starts at words[1]: r = 1 gives DHG2_ref1, r = 4
    // DUS1_ref1, and r = 5 wraps to DYG2_ref1 with the same number. r = 6 opens the next group
    // with DHG2_ref2.
    word = numbered(words[r % 5], (r - 1) / 5 + 1);
  } else if (slot > First_Free_Slot_Default) {
    // A further parameter's own name is cut at the length without a marker.
    const std::string own(text::trimmed(Profile_Parameters.Profile_Parameter_Name(phase, slot)));
    name = (own + Name_Suffix).substr(0, length);
    return;
  } else {
    bool own = false;
    if (c.integrated) word = integrated_word(slot, c, own);
    // Also reached with own still false when the scale-factor layout is off, so this is the
    // default for every fixed slot.
    if (!own) word = ordinary_word(slot, c, phase_flags.ModS);
    if (word.empty()) return;
    // These names are cut at the length without the marker, unlike the lower slots.
    if (slot >= 95) {
      name = (word + Name_Suffix).substr(0, length);
      return;
    }
  }
  name = codewords_detail::Fitted_Name(word + Name_Suffix, length);
}

}  // namespace tlvr::engine
