// The lookup of a refinable item by its parameter name (the inverse of the
// naming routines), and the table of the names of every refinable item of
// the job.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_codewords_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace {

// One word may stand for several slots only through separate entries, and several words may share
// a slot, since the same slot is named differently from job to job. The entries need no particular
// order: longest_prefix picks by length, not by position.
struct Slot_Text {
  const char* text;
  int slot;
};

// The words of the profile slots, with the slot each names.
constexpr Slot_Text profile_texts[] = {
    {"Scale1", 1},    {"Scale", 1},     {"Scale2", 2},    {"Bover", 2},     {"Scale3", 3},     {"Sig-2", 3},
    {"U-left", 3},    {"U-cagl", 3},    {"Scale4", 4},    {"Sig-1", 4},     {"V-left", 4},     {"V-cagl", 4},
    {"Scale5", 5},    {"Sig-0", 5},     {"W-left", 5},    {"W-cagl", 5},    {"Cell_A", 6},     {"Cell_B", 7},
    {"Cell_C", 8},    {"Cell_D", 9},    {"Cell_E", 10},   {"Cell_F", 11},   {"Scale6", 12},    {"Or1", 12},
    {"Ext1", 13},     {"Or2", 13},      {"Ext2", 14},     {"Alpha0", 14},   {"Asym1", 14},     {"Ext3", 15},
    {"XTOF", 15},     {"X-left", 15},   {"X-tan", 15},    {"Ext4", 16},     {"YTOF", 16},      {"Y-left", 16},
    {"Y-cos", 16},    {"Ext5", 17},     {"ExtTOF", 17},   {"EtaPV", 17},    {"MPears", 17},    {"Ext6", 18},
    {"Strain1", 18},  {"Ext7", 19},     {"Strain2", 19},  {"Strain3", 20},  {"Strain4", 21},   {"Strain5", 22},
    {"Strain6", 23},  {"Strain7", 24},  {"Strain8", 25},  {"Strain9", 26},  {"Strain10", 27},  {"Strain11", 28},
    {"Strain12", 29}, {"Strain13", 30}, {"Strain14", 31}, {"Strain15", 32}, {"Scale7", 20},    {"Scale8", 21},
    {"Scale9", 22},   {"Scale10", 23},  {"Scale11", 24},  {"Scale12", 25},  {"Scale13", 26},   {"Scale14", 27},
    {"Scale15", 28},  {"Scale16", 29},  {"Scale17", 30},  {"Scale18", 31},  {"Scale19", 32},   {"LorStr", 33},
    {"Scale20", 33},  {"Z1", 34},       {"G-Size", 34},   {"Scale21", 34},  {"Beta0", 35},     {"Asym2", 35},
    {"Alpha1", 36},   {"Asym3", 36},    {"Scale22", 36},  {"Beta1", 37},    {"Asym4", 37},     {"Scale23", 37},
    {"Shift1", 38},   {"Scale24", 38},  {"Shift2", 39},   {"Shift3", 40},   {"TOF_Abs1", 41},  {"SL_asym", 41},
    {"Shp1", 41},     {"TOF_Abs2", 42}, {"DL_asym", 42},  {"Shp2", 42},     {"U-Lam2", 43},    {"V-Lam2", 44},
    {"W-Lam2", 45},   {"Gam-2", 46},    {"U-Rght", 46},   {"Gam-1", 47},    {"V-Rght", 47},    {"Gam-0", 48},
    {"W-Rght", 48},   {"LStr", 49},     {"EtaRght0", 49}, {"LSiz", 50},     {"X-Rght", 50},    {"Z0", 51},
    {"L-Size", 51},   {"Size1", 51},    {"Size2", 52},    {"Size3", 53},    {"Size4", 54},     {"Size5", 55},
    {"Size6", 56},    {"Size7", 57},    {"Size8", 58},    {"Size9", 59},    {"Alph0t", 60},    {"Beta0t", 61},
    {"Alph1t", 62},   {"Beta1t", 63},   {"D2_Shf", 64},   {"Shf", 64},      {"D4_Shf", 70},    {"PO_MDol_", 85},
    {"PO_Frac_", 86}, {"phZero", 95},   {"phSyCos", 96},  {"phSySin", 97},  {"DHG2_ref", 98},  {"DHLo_ref", 99},
    {"Shft_ref", 100},
};

// Each word but "FF" ends in the underscore before the atom label, so the length of the word is
// also where the label starts. Slot 19 of "FF" is only a marker: find_by_name replaces it by 18
// plus the number that follows.
constexpr Slot_Text atom_texts[] = {
    {"X_", 1},      {"Y_", 2},      {"Z_", 3},      {"Biso_", 4},   {"Occ_", 5},    {"C1_", 6},     {"Rx_", 6},
    {"Rmom_", 6},   {"Mr_", 6},     {"C2_", 7},     {"Ry_", 7},     {"RPhi_", 7},   {"ThRGB_", 7},  {"Mi_", 7},
    {"C3_", 8},     {"Rz_", 8},     {"RThet_", 8},  {"PhRGB_", 8},  {"HChi_", 8},   {"C4_", 9},     {"Ix_", 9},
    {"Imon_", 9},   {"Dm_In_", 9},  {"HPhi_", 9},   {"C5_", 10},    {"Iy_", 10},    {"IPhi_", 10},  {"TheIn_", 10},
    {"HThet_", 10}, {"C6_", 11},    {"Iz_", 11},    {"IThet_", 11}, {"PhiIn_", 11}, {"Mphas_", 12}, {"X_RGB_", 12},
    {"C7_", 13},    {"bet11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},    {"bet22_", 14}, {"Z_RGB_", 14}, {"C9_", 15},
    {"bet33_", 15}, {"ChRGB_", 15}, {"bet12_", 16}, {"bet13_", 17}, {"bet23_", 18}, {"FF", 19},
};

// Some words begin others, as "Dtt1" does "Dtt1t" and "Lambda" does "Lambda_rat", so a lookup must
// take the longest match. Slot 14 of "Bck_" is a base to which the number after the word is added.
constexpr Slot_Text global_texts[] = {
    {"Zero", 1},    {"SyCos", 2},   {"Dtt1", 2},    {"SySin", 3},    {"Dtt2", 3},      {"Ztherm", 4},
    {"Dtt1t", 5},   {"Dtt2t", 6},   {"Xcross", 7},  {"Wcross", 8},   {"Lambda", 9},    {"TOF_2Theta", 9},
    {"P0_mabs", 10}, {"Cp_mabs", 11}, {"Tau_mabs", 12}, {"Lambda_rat", 13}, {"Bck_", 14},
};

// The longest text of the table that begins the key (compared in upper
// case), or null.
template <std::size_t N>
const Slot_Text* longest_prefix(const Slot_Text (&table)[N], const std::string& key) {
  const Slot_Text* best = nullptr;
  std::size_t best_length = 0;
  for (const Slot_Text& t : table) {
    const std::string u = string_utilities::u_case(t.text);
    // Taking the longest match keeps "Scale10_ph1_pat1" from stopping at "Scale1" (slot 1):
    // "Scale10" also fits, is longer and gives slot 23. A key shorter than the word compares
    // unequal, so no length check is needed.
    if (u.size() > best_length && key.compare(0, u.size(), u) == 0) {
      best = &t;
      best_length = u.size();
    }
  }
  return best;
}

// Returns a view into the caller's text, not a copy, so it is valid only as long as that text. A
// field of blanks gives an empty view.
std::string_view left_justified(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

// A free-format integer: optional blanks, an optional sign, digits,
// optional blanks. The status of a failed read: -1 for an empty field, 2
// for any other text.
struct Read_Integer {
  std::optional<int> value;
  int status = 0;
};
Read_Integer read_integer(std::string_view field) {
  const std::string_view t = text::trimmed(left_justified(field));
  if (t.empty()) return {std::nullopt, -1};
  std::size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
  // A lone sign is refused, and so are more than nine digits: 999999999 still fits a 32-bit int,
  // which keeps std::stoi below from throwing on overflow.
  if (i == t.size() || t.size() - i > 9) return {std::nullopt, 2};
  for (std::size_t j = i; j < t.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(t[j]))) return {std::nullopt, 2};
  return {std::stoi(std::string(t)), 0};
}

}  // namespace

namespace {

// The markers in the name choose the family: both "_ph" and "_pat" mean a profile slot, "_pat"
// alone a global one, "_ph" alone a vector component or an atom parameter. Returns 0 when found, 1
// when nothing matches, and -1 or 2 from read_integer when a number is empty or malformed. The
// location is filled only just before returning 0.
int find_by_name(std::string_view name_in, Parameter_Location& location) {
  using namespace codewords_detail;
  location = {};
  const std::string name(text::trimmed(left_justified(name_in)));
  // Words are compared without regard to case and within the first 30 characters only. The
  // markers, numbers and atom labels are taken from the name itself, so "_PH1" is not recognised
  // as a phase marker.
  const std::string key = string_utilities::u_case(std::string_view(name).substr(0, 30));
  const std::size_t at_pat = name.find("_pat");
  const std::size_t at_ph = name.find("_ph");
  constexpr int not_found = 1;
  int status = 0;
  // The number in name[from, to), or nothing (status set).
  const auto number = [&](std::size_t from, std::size_t to) -> std::optional<int> {
    // This check comes before substr, which throws when its start lies past the end. It also
    // catches a reversed range: in "Kx_ph1" the vector number would start at 3 and end at 2, which
    // counts as an empty field.
    if (from > name.size() || to < from) {
      status = -1;
      return std::nullopt;
    }
    const Read_Integer r = read_integer(std::string_view(name).substr(from, to - from));
    if (!r.value) status = r.status;
    return r.value;
  };
  const auto phase_ok = [](int p) { return p >= 1 && p <= Phase_Count(); };
  const auto pattern_ok = [](int k) { return k >= 1 && k <= Pattern_Count(); };

  if (at_pat != std::string::npos && at_ph != std::string::npos) {
    // The phase must come before the pattern, because the phase number is read from the text
    // between the two markers. "Scale1_ph2_pat3" gives phase 2 and pattern 3.
    if (at_ph > at_pat) return not_found;
    const std::optional<int> phase = number(at_ph + 3, at_pat);
    if (!phase) return status;
    const std::optional<int> pattern = number(at_pat + 4, name.size());
    if (!pattern) return status;
    // The bounds are checked before the phase and pattern index any table below.
    if (!phase_ok(*phase) || !pattern_ok(*pattern)) return not_found;
    const Phase_Flags_Type& flags = at1(Phase_Flags, *phase);
    // The last slot taken by the phase's further parameters. The "_ref" families follow it in
    // groups of five, one group per member, so their slots move when Furth changes.
    const int last_further = First_Free_Slot_Default + std::max(0, flags.Furth);
    int slot = 0;
    // The member number that follows a family word, up to the next "_".
    const auto member = [&](std::size_t from) -> std::optional<int> {
      const std::size_t end = name.find('_', from);
      return number(from, end == std::string::npos ? name.size() : end);
    };
    if (const Slot_Text* t = longest_prefix(profile_texts, key)) {
      const std::string_view word = t->text;
      slot = t->slot;
      // Members of a family take their own slots, as the names lay them out.
      if (word == "Shf" || word == "D2_Shf" || word == "D4_Shf" || word == "PO_MDol_" || word == "PO_Frac_" ||
          word == "DHG2_ref" || word == "DHLo_ref" || word == "Shft_ref") {
        // The number follows the word directly. "Shf2" gives slot 65 and "D4_Shf1" slot 70, while
        // "PO_MDol_2" and "PO_Frac_2" interleave as 87 and 88. "DHLo_ref2" is the second place of
        // the second group, last_further + 7.
        const std::optional<int> n = member(word.size());
        if (!n) return status;
        if (word == "Shf" || word == "D2_Shf") slot = 63 + *n;
        if (word == "D4_Shf") slot = 69 + *n;
        if (word == "PO_MDol_") slot = 83 + 2 * *n;
        if (word == "PO_Frac_") slot = 84 + 2 * *n;
        if (word == "DHG2_ref") slot = last_further + 5 * (*n - 1) + 1;
        if (word == "DHLo_ref") slot = last_further + 5 * (*n - 1) + 2;
        if (word == "Shft_ref") slot = last_further + 5 * (*n - 1) + 3;
      }
    }
    // Reached with slot 0 only, so a word of the fixed table takes precedence over a further
    // parameter's own name. The first matching slot ends the search.
    for (int t = 1; slot == 0 && t <= flags.Furth && First_Free_Slot_Default + t <= Profile_Parameter_Slots; ++t) {
      const std::string own = string_utilities::u_case(
          text::trimmed(Profile_Parameters.Profile_Parameter_Name(*phase, First_Free_Slot_Default + t)));
      const std::string suffix = "_PH" + std::to_string(*phase) + "_PAT" + std::to_string(*pattern);
      // An empty own name has to be skipped: the suffix alone would be found in the key and an
      // unnamed slot would be taken.
      if (!own.empty() && key.find(own + suffix) != std::string::npos) slot = First_Free_Slot_Default + t;
    }
    // These two words fill the fourth and fifth places of a group: for member 1, DUS1_REF gives
    // last_further + 4 and DYG2_REF last_further + 5. Both are eight characters long, hence
    // member(8).
    if (slot == 0 && Phase_Pattern(*phase, *pattern).Nsp_Ref != 0 &&
        (key.starts_with("DUS1_REF") || key.starts_with("DYG2_REF"))) {
      const std::optional<int> q = member(8);
      if (!q) return status;
      slot = last_further + 5 * *q - (key.starts_with("DUS1_REF") ? 1 : 0);
    }
    // Member numbers are not checked on their own, so this catches a slot that a zero, negative or
    // large number pushed out of the table, as well as a name no step recognised.
    if (slot < 1 || slot > Profile_Parameter_Slots) return not_found;
    // The first entry tells the family: 1 global, 2 atom, 3 profile, 4 vector. The entries after
    // it are slot, atom, vector, phase and pattern, with 0 where one does not apply.
    location = {3, slot, 0, 0, *phase, *pattern};
    return 0;
  }
  if (at_pat != std::string::npos) {
    const std::optional<int> pattern = number(at_pat + 4, name.size());
    if (!pattern) return status;
    if (!pattern_ok(*pattern)) return not_found;
    const Slot_Text* t = longest_prefix(global_texts, key);
    if (t == nullptr) return not_found;
    int slot = t->slot;
    // Only "Bck_" has slot 14 in the table. "Bck_3_pat1" reads the 3 at position 4 and ends in
    // slot 17.
    if (slot == 14) {
      const std::optional<int> n = number(4, at_pat);
      if (!n) return status;
      slot = 14 + *n;
    }
    if (slot < 1 || slot > Global_Parameter_Slots) return not_found;
    location = {1, slot, 0, 0, 0, *pattern};
    return 0;
  }
  if (at_ph == std::string::npos) return not_found;
  const std::optional<int> phase = number(at_ph + 3, name.size());
  if (!phase) return status;
  if (!phase_ok(*phase)) return not_found;
  if (name.starts_with("Kx") || name.starts_with("Ky") || name.starts_with("Kz")) {
    const std::size_t first = name.find('_');
    const std::optional<int> vector = number(first + 1, at_ph);
    if (!vector) return status;
    if (*vector < 1 || *vector > Vector_Count(*phase)) return not_found;
    // The slot is the component, from the second letter: x gives 1, y 2 and z 3. "Ky_2_ph1" is
    // component 2 of vector 2 in phase 1.
    location = {4, name[1] - 'x' + 1, 0, *vector, *phase, 0};
    return 0;
  }
  const Slot_Text* t = longest_prefix(atom_texts, key);
  if (t == nullptr) return not_found;
  int slot = t->slot;
  std::size_t label_start = std::string_view(t->text).size();
  // In "FF3_Fe1_ph1" the number between "FF" and the first underscore gives slot 21, and the label
  // "Fe1" starts after that underscore.
  if (slot == 19) {
    const std::size_t first = name.find('_');
    if (first == std::string::npos || first > at_ph) return not_found;
    const std::optional<int> n = number(2, first);
    if (!n) return status;
    slot = 18 + *n;
    label_start = first + 1;
  }
  // The label must not start past "_ph", or the unsigned length below would wrap and take in the
  // rest of the name. "FF3_ph1" ends here: its first underscore is the one of "_ph", so the label
  // would start at 4, after 3.
  if (slot < 1 || slot > Atom_Parameter_Slots || label_start > at_ph) return not_found;
  const std::string label = name.substr(label_start, at_ph - label_start);
  const int offset = Phase_Atom_Offset(*phase);
  // Labels are compared with their case, unlike the words, and only among this phase's atoms. When
  // a label occurs twice in the phase, the first atom is returned.
  for (int a = offset + 1; a <= offset + Phase_Atom_Count(*phase); ++a)
    if (text::trimmed(at1(Atom_Parameters.Atom_Label, a)) == label) {
      location = {2, slot, a, 0, *phase, 0};
      return 0;
    }
  return not_found;
}

}  // namespace

void Find_Parameter_By_Name(std::string_view name, Parameter_Location& location, int& status) {
  status = find_by_name(name, location);
  if (status != 0) location = {};
}

namespace {

// The atom slots the table names for an atom of kind N_t (an unknown kind
// takes its five isotropic slots).
int atom_name_slots(int N_t, int Jbt) {
  switch (N_t) {
    case 0: return std::abs(Jbt) == 4 ? 15 : 5;
    case 1: return 12;
    case 2:
    case 3: return 18;
    case 4:
    case 5: return 32;
    default: return 5;
  }
}

// How many background slots are named after the 13 fixed global ones, from the signed code. A code
// of 2 or more is itself the count; codes not listed, such as 1 or -2, name none.
int background_names(int Nba) {
  if (Nba == 0) return 6;
  if (Nba == -1 || Nba == -4) return 18;
  if (Nba == -3) return 12;
  if (Nba >= 2) return Nba;
  return 0;
}

}  // namespace

// Works in two passes: the first adds up the room to reserve, the second writes the names in
// order. The table can stay longer than `count`, so only the first `count` entries hold names.
void Parameter_Names_Table(int& count) {
  using namespace codewords_detail;
  count = 0;
  // The old table is given up before the new one is allocated, so that both need not be held in
  // memory together.
  Parameter_Names.clear();
  Parameter_Names.shrink_to_fit();
  const bool powder = Run_Flags.Cry < 1;
  // The background count of a pattern from its signed code.
  const auto signed_nba = [](int q) {
    const Pattern_Flags_Type& f = Pattern_Slot(q);
    // The sign can be kept apart from the number: Nba 3 with a negative Nba_Sign becomes -3, which
    // background_names turns into 12 names.
    return f.Nba_Sign < 0 ? -std::abs(f.Nba) : f.Nba;
  };
  long long size = 0;
  for (int p = 1; p <= Phase_Count(); ++p) {
    // 32 is the largest count atom_name_slots returns, so the room reserved covers an atom of
    // whatever kind.
    size += 32LL * Phase_Atom_Count(p) + std::max(0, at1(Phase_Flags, p).Furth);
    if (powder) {
      const int nvk = Vector_Count(p);
      size += 3LL * (at1(Phase_Flags, p).Nvk_Minus == "Y" ? nvk / 2 : nvk);
    } else {
      size += 20;
    }
  }
  if (powder) {
    for (int q = 1; q <= Pattern_Count(); ++q) size += 13 + background_names(signed_nba(q));
    size += 1800LL * Pattern_Count() * Phase_Count();
  }
  try {
    Parameter_Names.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    // When memory runs out the routine returns normally, with an empty table and `count` still 0.
    Parameter_Names = {};
    return;
  }
  const auto put = [&](auto&& name_it) {
    // The reserved size is a hard limit: a full table makes put return false, and the loops then
    // return at once with `count` equal to the names written.
    if (count >= size) return false;
    name_it(Parameter_Names[static_cast<std::size_t>(count)]);
    ++count;
    return true;
  };
  constexpr std::size_t L = parameter_table_name_width;
  if (powder)
    for (int q = 1; q <= Pattern_Count(); ++q)
      for (int s = 1; s <= 13 + background_names(signed_nba(q)); ++s)
        if (!put([&](std::string& n) { Global_Parameter_Name(s, q, n, L); })) return;
  for (int p = 1; p <= Phase_Count(); ++p) {
    const int offset = Phase_Atom_Offset(p);
    for (int a = offset + 1; a <= offset + Phase_Atom_Count(p); ++a)
      for (int s = 1; s <= atom_name_slots(at1(Atom_Parameters.N_t, a), at1(Phase_Flags, p).Jbt); ++s)
        if (!put([&](std::string& n) { Phase_Parameter_Name(a, s, p, n, L); })) return;
    if (powder)
      for (int i = 1; i <= Vector_Count(p); ++i)
        for (int c = 1; c <= 3; ++c)
          if (!put([&](std::string& n) { Pvk_Parameter_Name(p, i, c, n, L); })) return;
  }
  if (powder) {
    for (int q = 1; q <= Pattern_Count(); ++q)
      for (int p = 1; p <= Phase_Count(); ++p)
        for (int s = 1; s <= Profile_Parameter_Slots; ++s)
          if (!put([&](std::string& n) { Pattern_Parameter_Name(p, s, q, n, L); })) return;
  } else {
    // Outside the powder case no global or vector names are listed, and the profile names stop at
    // slot 19 of pattern 1, within the 20 places reserved per phase.
    for (int p = 1; p <= Phase_Count(); ++p)
      for (int s = 1; s <= 19; ++s)
        if (!put([&](std::string& n) { Pattern_Parameter_Name(p, s, 1, n, L); })) return;
  }
  return;
}

}  // namespace tlvr::engine
