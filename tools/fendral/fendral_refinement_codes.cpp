// The refinement codes: their numbering into parameters 1..NP, the refined
// slot lists with their names, the placing of slot values in the model and
// the engine, the refined groups and the final shifts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "fendral_internal.h"

namespace fendral {

using namespace detail;
namespace fio = tlvr::fortran_io;
namespace fe = tlvr::fendral;

namespace detail {

// This walk is the one definition of slot order: globals, then atoms layer by layer, then
// transitions by from-layer and to-layer. Automatic numbers and the order of slots within a
// parameter follow from it, so reordering the loops renumbers a refinement. The visitor gets
// pointers to the code and parameter number and can rewrite both in place.
void for_each_code_slot(Stacking_Model& m, const Slot_Visitor& visit) {
  for (int s = 1; s <= std::min(m.n_global_slots, global_slot_count); ++s)
    visit({&tlvr::at1(m.global_codes, s), &tlvr::at1(m.global_param_no, s), tlvr::at1(m.global_values, s),
           Slot_Kind::global, s, 0, 0});
  // Atoms are walked by distinct layer, while the transitions below are walked by layer type; the
  // two counts are separate.
  for (int l = 1; l <= std::min(m.num_distinct_layers, max_layer_types); ++l) {
    Distinct_Layer& layer = m.layer(l);
    for (int a = 1; a <= static_cast<int>(layer.atoms.size()); ++a) {
      Flts_Atom& atom = tlvr::at1(layer.atoms, a);
      for (int k = 1; k <= 5; ++k)
        visit({&tlvr::at1(atom.codes, k), &tlvr::at1(atom.param_no, k), tlvr::at1(atom.values, k), Slot_Kind::atom, k,
               a, l});
    }
  }
  const int n = std::clamp(m.num_layer_types, 0, max_layer_types);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      Flts_Transition& t = m.transition(i, j);
      for (int k = 1; k <= 10; ++k)
        visit({&tlvr::at1(t.codes, k), &tlvr::at1(t.param_no, k), tlvr::at1(t.values, k), Slot_Kind::transition, k,
               i, j});
    }
}

// The meaning of a and b depends on the kind: atom and layer for an atom slot, from-layer and
// to-layer for a transition.
std::string slot_name(const Code_Slot& slot) {
  switch (slot.kind) {
    case Slot_Kind::global: return Global_Slot_Name(slot.k);
    case Slot_Kind::atom: return Atom_Slot_Name(slot.k, slot.a, slot.b);
    case Slot_Kind::transition: return Transition_Slot_Name(slot.k, slot.a, slot.b);
  }
  return {};
}

}  // namespace detail

namespace {

// The position in this table is the global slot number, and Apply_Refined_Values compares against
// the same spellings. A name changed here alone would no longer be recognised there.
constexpr std::array<std::string_view, fixed_global_slots> fixed_global_names = {
    "Scale_Factor", "zero_shift", "sycos",  "sysin",  "U",          "V",          "W",         "x",         "Dg",
    "Dl",           "cell_a",     "cell_b", "cell_c", "cell_gamma", "diameter_a", "diameter_b", "num_layers"};
// The order matches the value index of an atom. Apply_Refined_Values uses the position too: the
// first three are coordinates, then Biso, then the occupancy.
constexpr std::array<std::string_view, 5> atom_names = {"pos_x", "pos_y", "pos_z", "Biso", "Occ"};
// The order matches the value index of a transition and the case numbers of the switch in
// Apply_Refined_Values, so the two must be changed together.
constexpr std::array<std::string_view, 10> transition_names = {"alpha", "tx",    "ty",    "tz",    "FW_11",
                                                               "FW_22", "FW_33", "FW_12", "FW_31", "FW_23"};

// The leading zero keeps the field at two characters, 7 becoming "07", which the splitting of
// names in Apply_Refined_Values relies on.
std::string two_digits(int n) { return fio::fmt("(I2.2)", n); }

// The number the digits of text give; -1 for no digits or another character.
int digits_value(std::string_view text) {
  // At most four characters are accepted, which also keeps the sum far from overflow.
  if (text.empty() || text.size() > 4) return -1;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    v = 10 * v + (c - '0');
  }
  return v;
}

}  // namespace

std::string Global_Slot_Name(int s) {
  if (s >= 1 && s <= fixed_global_slots) return std::string(tlvr::at1(fixed_global_names, s));
  // Numbers past the fixed slots go first to the Chebyshev coefficients, then to the pattern
  // scales. With n_cheb = 6, offset 6 is ChebCoeff_06 and offset 7 is Bkg_Scale_01. The names thus
  // depend on n_cheb, which must be set beforehand.
  const int c = s - fixed_global_slots;
  if (c <= Model.n_cheb) return "ChebCoeff_" + two_digits(c);
  return "Bkg_Scale_" + two_digits(c - Model.n_cheb);
}

std::string Atom_Slot_Name(int k, int a, int l) {
  // The atom takes two digits, or three from 100 on, and the layer comes last: atom 3 of layer 2
  // gives pos_x0302, atom 120 gives pos_x12002. The name stays readable by machine because the
  // layer is split off from the end.
  return std::string(tlvr::at1(atom_names, k)) + (a >= 100 ? fio::fmt("(I3)", a) : two_digits(a)) + two_digits(l);
}

std::string Transition_Slot_Name(int k, int i, int j) {
  return std::string(tlvr::at1(transition_names, k)) + two_digits(i) + two_digits(j);
}

// Each code is split in place into a signed multiplier and a parameter number; values marked
// without a number then get one, and the numbers are closed up to 1..NP. The return value is NP,
// or 0 with ok reported through fail. As the codes are overwritten by multipliers, a second run
// would read them differently.
int Number_Refinement_Codes(bool& ok) {
  Stacking_Model& m = Model;
  // 1. Split into parameter number and multiplier.
  int highest = 0;
  bool too_large = false;
  float refused = 0.0f;
  for_each_code_slot(m, [&](const Code_Slot& s) {
    const float a = std::abs(*s.code);
    // The tens and above are the parameter number, the remainder the multiplier, and the sign goes
    // to the multiplier. Code 21.0 is parameter 2 with multiplier 1, and -21.5 is parameter 2 with
    // -1.5. The limit is tested while the number is still a float, before the conversion to an
    // integer.
    const float tenth = std::trunc(a / 10.0f);
    // NaN compares false: it is refused with the codes too large.
    if (!(tenth <= static_cast<float>(max_param_number))) {
      // Only the first refused code is kept for the message; the walk still goes on to the end.
      if (!too_large) refused = *s.code;
      too_large = true;
      *s.param_no = 0;
      return;
    }
    const int p = static_cast<int>(tenth);
    const float multiplier = a - 10.0f * static_cast<float>(p);
    *s.code = *s.code < 0.0f ? -multiplier : multiplier;
    *s.param_no = static_cast<std::int16_t>(p);
    highest = std::max(highest, p);
  });
  if (too_large) {
    fail(ok, "ERROR: the refinement code " + without_trailing_blanks(left_adjust(fio::fmt("(G14.6)", refused))) +
                 " gives a parameter number above " + std::to_string(max_param_number));
    return 0;
  }
  m.max_explicit_param_no = highest;
  // 2. The holes among 1..M.
  std::vector<bool> used(static_cast<std::size_t>(highest) + 1, false);
  for_each_code_slot(m, [&](const Code_Slot& s) {
    if (*s.param_no > 0) used[static_cast<std::size_t>(*s.param_no)] = true;
  });
  // Numbers up to the highest explicit one that no slot uses. They are collected in rising order,
  // so the smallest are given out first.
  std::vector<int> holes;
  int used_count = 0;
  for (int n = 1; n <= highest; ++n) {
    if (used[static_cast<std::size_t>(n)])
      ++used_count;
    else
      holes.push_back(n);
  }
  // 3. Automatic numbers for the values marked without one.
  std::size_t next_hole = 0;
  int counter = highest;
  int automatic = 0;
  for_each_code_slot(m, [&](const Code_Slot& s) {
    // Only slots without an explicit number and with a multiplier above 0.001 in magnitude are
    // numbered. A zero code therefore means a fixed value.
    if (*s.param_no != 0 || !(std::abs(*s.code) > 0.001f)) return;
    // Above 1 the leading 1 serves only as the mark: code 1.5 becomes multiplier 0.5 and -1.5
    // becomes -0.5. A code of exactly 1 stays as multiplier 1.
    if (std::abs(*s.code) > 1.001f) *s.code = *s.code < 0.0f ? *s.code + 1.0f : *s.code - 1.0f;
    // Holes are filled first, and only then do numbers grow past the highest explicit one. Each
    // automatic slot gets a number of its own, so values are tied together only through explicit
    // numbers.
    const int number = next_hole < holes.size() ? holes[next_hole++] : ++counter;
    *s.param_no = static_cast<std::int16_t>(std::min(number, max_param_number));
    if (number > max_param_number) too_large = true;
    ++automatic;
  });
  if (too_large) {
    fail(ok, "ERROR: the automatic parameter numbers pass " + std::to_string(max_param_number));
    return 0;
  }
  // 4. Compaction from the top into the holes left.
  if (next_hole >= holes.size()) return std::max(highest, counter);
  const int np = used_count + automatic;
  // The highest numbers move down into the remaining holes. With explicit numbers 1 and 5 and one
  // automatic value, that value takes 2, NP is 3, and 5 becomes 3.
  for (int t = highest; t > np && next_hole < holes.size(); --t) {
    bool had = false;
    for_each_code_slot(m, [&](const Code_Slot& s) {
      if (*s.param_no != t) return;
      *s.param_no = static_cast<std::int16_t>(holes[next_hole]);
      had = true;
    });
    // The hole is used up once per parameter number, after the whole walk, so that all slots
    // sharing the number move together.
    if (had) ++next_hole;
  }
  return np;
}

// The slot lists are filled in order of parameter number, and within one number in walk order. It
// needs the numbers left by Number_Refinement_Codes, with no gaps in 1..np.
void Name_Refined_Slots(int np, bool& ok) {
  Stacking_Model& m = Model;
  m.n_refined_slots = 0;
  if (np < 1) return;
  int entries = 0;
  for_each_code_slot(m, [&](const Code_Slot& s) {
    if (*s.param_no > 0) ++entries;
  });
  // The count is checked before anything is stored, because the lists hold max_refined_slots
  // entries. On failure n_refined_slots stays 0.
  if (entries > max_refined_slots) {
    fail(ok, "ERROR: " + std::to_string(entries) + " refined values, more than the " +
                 std::to_string(max_refined_slots) + " the refinement holds");
    return;
  }
  for (int p = 1; p <= np; ++p)
    for_each_code_slot(m, [&](const Code_Slot& s) {
      if (*s.param_no != p) return;
      const int n = ++m.n_refined_slots;
      tlvr::at1(m.refined_param_no, n) = p;
      tlvr::at1(m.refined_value, n) = s.value;
      tlvr::at1(m.refined_multiplier, n) = *s.code;
      // When several slots share a parameter, each overwrites the start value and the fit name, so
      // those of the last slot visited remain.
      tlvr::at1(m.param_value, p) = s.value;
      tlvr::at1(m.refined_name, n) = slot_name(s);
      tlvr::at1(m.fit_vector.nampar, p) = tlvr::at1(m.refined_name, n);
    });
}

// Values are matched to their targets by slot name, in the order of the refined slot lists. Scale,
// aberration and background values go to the model, the others to the engine. The first name that
// cannot be placed returns false, with the slots before it already applied.
bool Apply_Refined_Values(std::span<const float> values) {
  Stacking_Model& m = Model;
  fe::Engine_Data& e = Engine;
  for (int k = 1; k <= m.n_refined_slots && k <= static_cast<int>(values.size()); ++k) {
    const float v = tlvr::at1(values, k);
    const std::string& name = tlvr::at1(m.refined_name, k);
    const auto rest = [&name](std::size_t prefix) { return std::string_view(name).substr(prefix); };
    if (name == "Scale_Factor") m.Scale_Factor = v;
    else if (name == "U") e.pv_u = v;
    else if (name == "V") e.pv_v = v;
    else if (name == "W") e.pv_w = v;
    else if (name == "x") e.pv_x = v;
    else if (name == "Dg") e.pv_dg = v;
    else if (name == "Dl") e.pv_dl = v;
    else if (name == "cell_a") e.cell_a = v;
    else if (name == "cell_b") e.cell_b = v;
    else if (name == "cell_c") e.cell_c = v;
    else if (name == "cell_gamma") e.cell_gamma = static_cast<double>(v) * e.deg_to_rad;
    else if (name == "num_layers") e.crystal_layer_count = v;
    else if (name == "diameter_a") e.lateral_width_a = v;
    else if (name == "diameter_b") e.lateral_width_b = v;
    else if (name == "zero_shift") m.zero_shift = v;
    else if (name == "sycos") m.sycos = v;
    else if (name == "sysin") m.sysin = v;
    else if (name.starts_with("ChebCoeff_") || name.starts_with("Bkg_Scale_")) {
      // Both prefixes are ten characters long, so one offset serves for either name.
      const int n = digits_value(rest(10));
      const bool cheb = name[0] == 'C';
      const int limit = cheb ? max_chebyshev : max_background_patterns;
      if (n < 1 || n > limit) return false;
      (cheb ? tlvr::at1(m.cheb_coeffs, n) : tlvr::at1(m.bgr_pattern_scale, n)) = v;
    } else {
      // Atom and transition names: a prefix, then numbers of which the last
      // two digits are the layer (atoms) or the to-layer (transitions).
      const auto atom = std::find_if(atom_names.begin(), atom_names.end(),
                                     [&name](std::string_view p) { return name.starts_with(p); });
      const auto trans = std::find_if(transition_names.begin(), transition_names.end(),
                                      [&name](std::string_view p) { return name.starts_with(p); });
      if (atom != atom_names.end()) {
        const std::string_view digits = rest(atom->size());
        if (digits.size() < 4) return false;
        // The layer is cut from the end, since the atom number may have two or three digits:
        // "0302" is atom 3 of layer 2, "12002" atom 120 of layer 2.
        const int a = digits_value(digits.substr(0, digits.size() - 2));
        const int l = digits_value(digits.substr(digits.size() - 2));
        if (l < 1 || l > max_layer_types) return false;
        std::vector<fe::Layer_Atom>& atoms = tlvr::at1(e.actual_layers, l).atoms;
        if (a < 1 || a > static_cast<int>(atoms.size())) return false;
        fe::Layer_Atom& target = tlvr::at1(atoms, a);
        const auto c = static_cast<std::size_t>(atom - atom_names.begin());
        if (c < 3) {
          target.position[c] = v;
          // The engine holds each coordinate a second time multiplied by two pi, and both copies
          // must change together. A coordinate of 0.25 is stored as 0.25 and about 1.5708.
          target.position_2pi[c] = e.two_pi * static_cast<double>(v);
        } else if (c == 3) {
          target.biso = v;
        } else {
          target.occupancy = v;
        }
      } else if (trans != transition_names.end()) {
        const std::string_view digits = rest(trans->size());
        if (digits.size() != 4) return false;
        const int i = digits_value(digits.substr(0, 2));
        const int j = digits_value(digits.substr(2));
        if (i < 1 || i > max_layer_types || j < 1 || j > max_layer_types) return false;
        // The name gives from-layer then to-layer, but the engine arrays are indexed with the
        // to-layer first: tx0102 sets component 0 of transition_vector(2, 1). FW_31 is stored in
        // the c13 array.
        switch (trans - transition_names.begin()) {
          case 0: e.transition_prob(j, i) = v; break;
          case 1: e.transition_vector(j, i)[0] = v; break;
          case 2: e.transition_vector(j, i)[1] = v; break;
          case 3: e.transition_vector(j, i)[2] = v; break;
          case 4: e.stacking_uncertainty_c11(j, i) = v; break;
          case 5: e.stacking_uncertainty_c22(j, i) = v; break;
          case 6: e.stacking_uncertainty_c33(j, i) = v; break;
          case 7: e.stacking_uncertainty_c12(j, i) = v; break;
          case 8: e.stacking_uncertainty_c13(j, i) = v; break;
          default: e.stacking_uncertainty_c23(j, i) = v; break;
        }
      } else {
        return false;
      }
    }
  }
  return true;
}

// These flags let Evaluate_Model skip engine stages whose inputs stay fixed. They are derived from
// name prefixes, so Name_Refined_Slots must have run. Flags are only raised, never cleared. A name
// may raise several: alpha0102 sets the transition, alpha and structure groups.
void Mark_Refined_Groups() {
  Refined_Groups& g = Groups;
  for (int k = 1; k <= Model.n_refined_slots; ++k) {
    const std::string& n = tlvr::at1(Model.refined_name, k);
    // The single letter covers tx, ty and tz; no other slot name begins with a lower-case t.
    if (n.starts_with("t") || n.starts_with("alpha")) g.refines_t_or_alpha = true;
    if (n.starts_with("cell")) g.refines_cell = true;
    if (n.starts_with("alpha")) g.refines_alpha = true;
    if (n.starts_with("num")) g.refines_num = true;
    if (n.starts_with("Biso")) g.refines_Biso = true;
    for (const std::string_view p : {"t", "alpha", "num", "Biso", "pos", "cell"})
      if (n.starts_with(p)) g.refines_structure = true;
  }
}

// The slot values already belong to the last point accepted by the cost function, which
// param_value holds, so only the rest of the way to the solution is added. With param_value 0.34,
// solution 0.35, multiplier 0.5 and slot value 0.32, the slot ends at 0.325.
void Apply_Final_Shifts() {
  Stacking_Model& m = Model;
  const int np = m.fit_vector.np;
  std::vector<float> shift(static_cast<std::size_t>(std::max(np, 0)), 0.0f);
  for (int p = 1; p <= np && p <= max_refined_slots; ++p)
    tlvr::at1(shift, p) = tlvr::at1(m.fit_vector.pv, p) - tlvr::at1(m.param_value, p);
  for (int k = 1; k <= m.n_refined_slots; ++k) {
    const int p = tlvr::at1(m.refined_param_no, k);
    // A slot whose parameter number lies outside 1..np has no shift and keeps its value.
    if (p < 1 || p > np) continue;
    tlvr::at1(m.refined_value, k) +=
        static_cast<float>(tlvr::at1(Engine.refined_multipliers, k)) * tlvr::at1(shift, p);
  }
  // Moving the base to the solution keeps it in step with the slot values; a repeated call would
  // then add nothing.
  for (int p = 1; p <= np && p <= max_refined_slots; ++p)
    tlvr::at1(m.param_value, p) = tlvr::at1(m.fit_vector.pv, p);
  // The engine and model may still hold the values of the last trial, so the final ones are placed
  // there before anything is evaluated or written.
  Apply_Refined_Values(m.refined_value);
}

}  // namespace fendral
