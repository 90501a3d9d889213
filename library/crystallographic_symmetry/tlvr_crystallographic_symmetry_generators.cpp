// Generators given by users: their check, the line of their element
// symbols, and the Hall symbol of a group derived from its reduced operators.
#include <algorithm>  // min, swap, rotate
#include <array>
#include <cmath>  // fabs, lround
#include <cctype>   // isdigit
#include <cstdlib>  // atof

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"  // determ_a
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_symmetry_tables.h"

namespace tlvr::crystallographic_symmetry {

using namespace detail;

namespace {



// ---- Hall symbol of a group: constant tables -------------------------------

struct Reference_Axis {
  int order;
  Mat3<int> rotation;
  char axis;    // x y z, '*' body diagonal, '\'' prime, '"' double prime
  char second;  // principal axis of a face-diagonal two-fold, else blank
};

const std::array<Reference_Axis, 20> hall_reference_axes = {{
    {1, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 'z', ' '},
    {2, {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, 'x', ' '},
    {2, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, 'y', ' '},
    {2, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, 'z', ' '},
    {2, {{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}, '\'', 'x'},
    {2, {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}, '\'', 'y'},
    {2, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}, '\'', 'z'},
    {2, {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}, '"', 'x'},
    {2, {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}, '"', 'y'},
    {2, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}, '"', 'z'},
    {3, {{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}, 'x', ' '},
    {3, {{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, 'y', ' '},
    {3, {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, 'z', ' '},
    {3, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, '*', ' '},
    {4, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, 'x', ' '},
    {4, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, 'y', ' '},
    {4, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, 'z', ' '},
    {6, {{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}, 'x', ' '},
    {6, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}, 'y', ' '},
    {6, {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, 'z', ' '},
}};

Mat3<int> negated(const Mat3<int>& r) {
  Mat3<int> m = r;
  for (auto& row : m)
    for (int& e : row) e = -e;
  return m;
}

bool is_reference_rotation(const Mat3<int>& r) {
  for (std::size_t k = 1; k < hall_reference_axes.size(); ++k)
    if (r == hall_reference_axes[k].rotation || r == negated(hall_reference_axes[k].rotation)) return true;
  return false;
}


struct Translation_Symbol {
  char letter;
  Twelfths vector;
};
constexpr std::array<Translation_Symbol, 8> translation_symbols = {{{'n', {6, 6, 6}},
                                                                   {'a', {6, 0, 0}},
                                                                   {'b', {0, 6, 0}},
                                                                   {'c', {0, 0, 6}},
                                                                   {'d', {3, 3, 3}},
                                                                   {'u', {3, 0, 0}},
                                                                   {'v', {0, 3, 0}},
                                                                   {'w', {0, 0, 3}}}};

std::vector<Twelfths> centring_twelfths(char letter) {
  switch (letter) {
    case 'A': return {{0, 6, 6}};
    case 'B': return {{6, 0, 6}};
    case 'C': return {{6, 6, 0}};
    case 'I': return {{6, 6, 6}};
    case 'R': return {{8, 4, 4}, {4, 8, 8}};
    case 'F': return {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}};
    default: return {};
  }
}

// The alternative with the smallest component sum (strictly smaller replaces).
Twelfths lattice_reduced(const Twelfths& t, char letter) {
  Twelfths best = t;
  for (const auto& l : centring_twelfths(letter)) {
    Twelfths c{mod12(t[0] - l[0]), mod12(t[1] - l[1]), mod12(t[2] - l[2])};
    if (c[0] + c[1] + c[2] < best[0] + best[1] + best[2]) best = c;
  }
  return best;
}

// Up to three (or `passes`) translation symbols of v, each time the first of
// n a b c d u v w that fits; complete is false when something is left that
// the symbols cannot say.
std::string translation_text(Twelfths v, bool& complete, int passes = 3) {
  std::string s;
  for (int pass = 0; pass < passes; ++pass) {
    if (v == Twelfths{0, 0, 0}) break;
    for (const auto& sym : translation_symbols) {
      if (v[0] - sym.vector[0] >= 0 && v[1] - sym.vector[1] >= 0 && v[2] - sym.vector[2] >= 0) {
        s += sym.letter;
        for (int i = 0; i < 3; ++i) v[i] -= sym.vector[i];
        break;
      }
    }
  }
  complete = v == Twelfths{0, 0, 0};
  return s;
}

struct Generator_Record {
  int order = 0;
  char axis = ' ';
  char second = ' ';
  std::string translation;
  // The same translation moved by each centring vector: a group's Hall
  // symbol is not unique in a centred lattice, and the table holds one form.
  std::vector<std::string> alternatives;
};

// Translation texts of t (in twelfths, each component 0..11) moved by the
// centring vectors of the lattice; those the symbols cannot say are left out.
std::vector<std::string> alternative_texts(const Twelfths& t, char letter) {
  std::vector<std::string> texts;
  for (const auto& l : centring_twelfths(letter)) {
    bool ok = true;
    const std::string s = translation_text({mod12(t[0] - l[0]), mod12(t[1] - l[1]), mod12(t[2] - l[2])}, ok);
    if (ok) texts.push_back(s);
  }
  return texts;
}


// ---- Hall symbol of a group: the steps -------------------------------------

// "P", "-P" or, for a centring code outside 0..2, nothing: the lattice part
// of the symbol.
std::string lattice_part_of(const Group_Symmetry_Type& group) {
  const char letter = group.Latt_Letter;
  if (group.Centro_Code == 0 || group.Centro_Code == 1) return std::string(1, letter);
  if (group.Centro_Code == 2) return std::string("-") + letter;
  return {};
}

// The record of an inversion off the origin: its translation is twice the
// centre, reduced by the lattice.
Generator_Record inversion_record(const Group_Symmetry_Type& group, bool& complete) {
  const char letter = group.Latt_Letter;
  Twelfths t{};
  for (int i = 0; i < 3; ++i) t[i] = mod12(nint(24.0f * group.Centre_Position[i]));
  bool ok = true;
  const Twelfths reduced = lattice_reduced(t, letter);
  Generator_Record record{-1, 'z', ' ', translation_text(reduced, ok), alternative_texts(reduced, letter)};
  complete = complete && ok;
  return record;
}

// Only rotations of the reference set can be written; the others are
// powers of those kept, or else the symbol found is refused later. Keeps
// those, sorted by decreasing order (one order in the sequence met), in
// front of the lists and returns their number.
int sort_reference_rotations(std::vector<Mat3<int>>& rot, std::vector<Vec3<float>>& tra) {
  for (auto& r : rot)
    if (!is_reference_rotation(r)) r = zero_rotation;
  std::array<int, 7> count{};
  for (const auto& r : rot)
    if (r != zero_rotation) ++count[std::abs(axes_rotation(r))];
  int m = 0;
  for (int order = 6; order >= 1; --order) {
    if (count[order] == 0) continue;
    for (std::size_t k = 0; k < rot.size(); ++k)
      if (rot[k] != zero_rotation && std::abs(axes_rotation(rot[k])) == order) {
        std::swap(rot[k], rot[m]);
        std::swap(tra[k], tra[m]);
        ++m;
      }
  }
  return m;
}

// The one screw digit of a three- or six-fold about x, y or z whose
// translation lies along its axis; blank when there is none.
char screw_digit(int order, char axis, const Twelfths& t) {
  if ((order != 3 && order != 6) || (axis != 'x' && axis != 'y' && axis != 'z')) return ' ';
  const int along = axis - 'x';
  if (t[(along + 1) % 3] != 0 || t[(along + 2) % 3] != 0) return ' ';
  const int c = t[along];
  if (order == 3) return c == 4 ? '1' : (c == 8 ? '2' : ' ');
  return c == 2 ? '1' : (c == 4 ? '2' : (c == 8 ? '4' : (c == 10 ? '5' : ' ')));
}

// The record of one kept operator: its signed order, its axis from the
// reference table, and its translation as a screw digit or as letters.
Generator_Record generator_record(const Mat3<int>& rotation, const Vec3<float>& translation, char letter,
                                  bool& complete) {
  Generator_Record rec;
  rec.order = axes_rotation(rotation);
  const int n = std::abs(rec.order);
  for (const auto& ref : hall_reference_axes) {
    if (ref.order != n) continue;
    if ((rec.order > 0 && rotation == ref.rotation) || (rec.order < 0 && rotation == negated(ref.rotation))) {
      rec.axis = ref.axis;
      rec.second = ref.second;
      break;
    }
  }
  Twelfths t{};
  for (int i = 0; i < 3; ++i) t[i] = mod12(nint(12.0f * translation[i]));
  t = lattice_reduced(t, letter);
  if (const char digit = screw_digit(n, rec.axis, t); digit != ' ') {
    rec.translation = std::string(1, digit);
    return rec;
  }
  bool ok = true;
  rec.translation = translation_text(t, ok);
  rec.alternatives = alternative_texts(t, letter);
  if (!ok && !rec.alternatives.empty()) {
    rec.translation = rec.alternatives.front();
    ok = true;
  }
  if (!ok) complete = false;
  return rec;
}

// Whether a record is one of the generators the symbol writes: which ones
// depends on the highest orders present (count, by order).
bool is_symbol_generator(const Generator_Record& rec, const std::array<int, 7>& count) {
  const int n = std::abs(rec.order);
  const char a = rec.axis;
  bool take = false;
  if (count[6] > 0) take = (n == 6 && a == 'z') || (n == 2 && (a == '\'' || a == '"') && rec.second == 'z');
  if (!take && count[4] > 0) take = (n == 4 && a == 'z') || (n == 3 && a == '*') || (n == 2 && a == 'x');
  if (!take && count[6] == 0 && count[4] == 0 && count[3] > 0)
    take = (n == 3 && (a == 'z' || a == '*')) || (n == 2 && (a == 'z' || a == 'x' || a == '\'' || a == '"'));
  if (!take && count[6] == 0 && count[4] == 0 && count[3] == 0 && count[2] > 0)
    take = n == 2 && (a == 'z' || a == 'x');
  return take;
}

// Appends the records of the m kept operators that the symbol writes (all
// of them when m is 1); false when a fifth record would be needed.
bool add_generator_records(const std::vector<Mat3<int>>& rot, const std::vector<Vec3<float>>& tra, int m,
                           char letter, std::vector<Generator_Record>& records, bool& complete) {
  std::array<int, 7> count{};
  for (int k = 0; k < m; ++k) ++count[std::abs(axes_rotation(rot[k]))];
  if (count[6] > 0) count[3] = 0;
  for (int k = 0; k < m; ++k) {
    if (count[std::abs(axes_rotation(rot[k]))] == 0) continue;
    const Generator_Record rec = generator_record(rot[k], tra[k], letter, complete);
    if (m != 1 && !is_symbol_generator(rec, count)) continue;
    if (records.size() >= 4) return false;
    records.push_back(rec);
  }
  return true;
}

// A face-diagonal pair keeps one two-fold.
void prune_face_diagonals(std::vector<Generator_Record>& records) {
  if (records.size() < 2) return;
  int p = -1, q = -1;
  for (int k = 0; k < static_cast<int>(records.size()); ++k) {
    if (records[k].axis == '\'') p = k;
    if (records[k].axis == '"') q = k;
  }
  if (p >= 0 && q >= 0) records.erase(records.begin() + (records[p].second == 'z' ? q : p));
}

// The records in the order the symbol writes them: the highest order first,
// identities and three-folds towards the end.
void order_records(std::vector<Generator_Record>& records) {
  auto abs_order = [&](int k) { return std::abs(records[k].order); };
  auto rotate_up = [&](int first, int last) {
    std::rotate(records.begin() + first, records.begin() + first + 1, records.begin() + last + 1);
  };
  auto rule_x = [&] {
    if (abs_order(0) < abs_order(1) || (abs_order(0) == abs_order(1) && records[1].axis == 'z'))
      std::swap(records[0], records[1]);
  };
  if (records.size() == 2) {
    rule_x();
  } else if (records.size() == 3) {
    if (abs_order(0) == 1 || abs_order(0) == 3) rotate_up(0, 2);
    if (abs_order(1) == 1 || abs_order(1) == 3) std::swap(records[1], records[2]);
    rule_x();
  } else if (records.size() == 4) {
    if (abs_order(0) == 1) rotate_up(0, 3);
    if (abs_order(1) == 1) rotate_up(1, 3);
    if (abs_order(2) == 1) std::swap(records[2], records[3]);
    if (abs_order(0) == 3) rotate_up(0, 2);
    if (abs_order(1) == 3) std::swap(records[1], records[2]);
    rule_x();
  }
}

// Whether the symbol writes the axis of the record at a place: not where the
// decoder's default for that place gives it.
bool writes_axis(const std::vector<Generator_Record>& records, std::size_t place) {
  const Generator_Record& rec = records[place];
  const int n = std::abs(rec.order);
  if (place == 0) return rec.axis != 'z';
  if (place == 1) {
    if (n != 2) return n != 1;
    const int n1 = std::abs(records[0].order);
    if (n1 == 2 || n1 == 4) return rec.axis != 'x';
    if (n1 == 3 || n1 == 6) return rec.axis != '\'';
    return false;
  }
  if (place == 2) return n != 1 && n != 3;
  return false;
}

// The symbol of one choice of translation texts: alt[k] = 0 the record's own
// text, alt[k] = a its alternative a.
std::string symbol_text(std::string_view lattice_part, const std::vector<Generator_Record>& records,
                        const std::vector<int>& alt) {
  std::string text(lattice_part);
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto& rec = records[k];
    const std::string& translation = alt[k] == 0 ? rec.translation : rec.alternatives[alt[k] - 1];
    // A screw digit follows the order, the axis symbol and the letters come
    // after it ("31x", "2xb"): Hall's notation reads no digit after an axis.
    const bool screw = !translation.empty() && std::isdigit(static_cast<unsigned char>(translation.front()));
    text += ' ';
    text += std::to_string(rec.order);
    if (screw) text += translation.front();
    if (writes_axis(records, k) && rec.axis != ' ') text += rec.axis;
    text += screw ? translation.substr(1) : translation;
  }
  return text;
}

// The full operator list of a group, which a candidate Hall symbol must give
// again, and the lattice it is compared in.
struct Group_Operators {
  std::vector<Vec3<float>> lattice;
  std::vector<Seitz_Operator_Type> operators;
};

Group_Operators operators_to_match(const Group_Symmetry_Type& group, int nred) {
  std::vector<Mat3<int>> rot;
  std::vector<Vec3<float>> tra;
  for (int k = 0; k < nred; ++k) {
    rot.push_back(group.SymOp[k].Rotation);
    tra.push_back(group.SymOp[k].Translation);
  }
  Group_Operators ours{group.Latt_trans, {}};
  if (ours.lattice.empty()) ours.lattice.push_back({0.0f, 0.0f, 0.0f});
  ours.operators = expand_operators(rot, tra, group.Centro_Code, group.Centre_Position, ours.lattice);
  return ours;
}

// The whole operator list of a Hall symbol, in its own lattice; nothing when
// it cannot be decoded. The decoder's error is not kept.
std::optional<std::vector<Seitz_Operator_Type>> operators_of_symbol(std::string_view symbol) {
  const Reduced_Set theirs = decode_hall(symbol);
  const bool decoded = !symm_error;
  init_err_symm();
  if (!decoded) return std::nullopt;
  return expand_operators(theirs.rotations, theirs.translations, theirs.centring_code, theirs.centre,
                          theirs.lattice.points);
}

// The symbol, decoded, gives the group's operators again; a candidate that
// cannot be decoded is no match.
bool describes_group(const Group_Operators& ours, std::string_view candidate) {
  const auto theirs = operators_of_symbol(candidate);
  return theirs && same_operator_sets(ours.operators, *theirs);
}

// The operators of the Hall symbol of a row of the settings table, decoded
// when first wanted in a thread and again when the row's symbol has changed.
const std::optional<std::vector<Seitz_Operator_Type>>& tabulated_operators(int row) {
  struct Decoded_Row {
    bool decoded = false;
    std::string hall;
    std::optional<std::vector<Seitz_Operator_Type>> operators;
  };
  thread_local std::vector<Decoded_Row> rows;
  if (rows.size() < symmetry_tables::spgr_info.size()) rows.resize(symmetry_tables::spgr_info.size());
  const std::string& hall = symmetry_tables::spgr_info[zero_based(row)].hall_symbol;
  Decoded_Row& d = rows[zero_based(row)];
  if (!d.decoded || d.hall != hall) {
    d.decoded = true;
    d.hall = hall;
    d.operators = operators_of_symbol(hall);
  }
  return d.operators;
}

// A tabulated Hall symbol that gives the group, and its row (0 when none).
struct Hall_Match {
  int row = 0;
  std::string symbol;
};

// Every choice of alternative translation texts in turn, the records' own
// texts first, looked up among the tabulated Hall symbols.
Hall_Match match_among_alternatives(const Group_Operators& ours, std::string_view lattice_part,
                                    const std::vector<Generator_Record>& records) {
  std::vector<int> alt(records.size(), 0);
  while (true) {
    const std::string candidate = symbol_text(lattice_part, records, alt);
    const int r = symmetry_tables::first_row_of_hall_symbol(candidate, false);
    if (r > 0) {
      const auto& theirs = tabulated_operators(r);
      if (theirs && same_operator_sets(ours.operators, *theirs)) return {r, candidate};
    }
    std::size_t k = 0;
    while (k < records.size() && alt[k] == static_cast<int>(records[k].alternatives.size())) alt[k++] = 0;
    if (k == records.size()) return {};
    ++alt[k];
  }
}

// A group in a tabulated setting whose symbol needs an origin shift
// ("P 31 2c (0 0 1)") is found by its operators among the settings of its
// lattice and centrosymmetry.
Hall_Match match_among_settings(const Group_Operators& ours, const Group_Symmetry_Type& group) {
  const char letter = group.Latt_Letter;
  if (letter == 'Z') return {};
  for (int r = 1; r <= static_cast<int>(symmetry_tables::spgr_info.size()); ++r) {
    const std::string& hall_r = symmetry_tables::spgr_info[zero_based(r)].hall_symbol;
    const auto lattice_pos = hall_r.find_first_not_of("- ");
    if (lattice_pos == std::string::npos || hall_r[lattice_pos] != letter) continue;
    if ((hall_r[0] == '-') != (group.Centro_Code == 2)) continue;
    const auto& theirs = tabulated_operators(r);
    if (theirs && same_operator_sets(ours.operators, *theirs)) return {r, hall_r};
  }
  return {};
}

// ---- Hall symbols of groups in settings the table does not hold -------------------------

// An operator of a group with its translation in twelfths (0..11 each).
struct Twelfths_Operator {
  Mat3<int> rotation;
  Twelfths t;
};

// The twelfths of a translation that is a multiple of 1/12 within 2e-4 of
// the cell edge; nothing for any other, which no Hall symbol can write.
std::optional<Twelfths> exact_twelfths(const Vec3<float>& v, float scale) {
  Twelfths t{};
  for (int i = 0; i < 3; ++i) {
    const float x = scale * v[i];
    if (!std::isfinite(x) || std::fabs(x - std::round(x)) > 0.0024f * scale / 12.0f) return std::nullopt;
    t[i] = mod12(nint(x));
  }
  return t;
}

// The axis symbol that a proper rotation takes as the element at a place
// (from 0) of a symbol whose first element turns about first_axis: x, y, z
// or the asterisk anywhere; a face diagonal (prime, double prime) only of
// the z axis and after elements about z or the body diagonal alone
// (after_z_only), where every reader of Hall symbols takes it alike;
// blank when no such element is written.
char element_axis(const Mat3<int>& proper, int place, char first_axis, bool after_z_only) {
  for (std::size_t k = 1; k < hall_reference_axes.size(); ++k) {
    const Reference_Axis& ref = hall_reference_axes[k];
    if (ref.rotation != proper) continue;
    if (ref.axis != '\'' && ref.axis != '"') return ref.axis;
    if (place > 0 && after_z_only && ref.second == 'z' &&
        (first_axis == 'z' || (first_axis == '*' && ref.axis == '\'')))
      return ref.axis;
  }
  return ' ';
}

// Whether Hall's rules give an element written without its axis one: the
// first element (z), a two-fold second one (x or prime by the order before
// it) and a three-fold third one (the body diagonal). Any other element is
// written with its axis.
bool hall_default_axis_defined(int place, int order) {
  return place == 0 || (place == 1 && order == 2) || (place == 2 && order == 3);
}

// The axis the decoder gives an element written without one.
char default_element_axis(int place, int order, int first_order) {
  switch (place) {
    case 0: return 'z';
    case 1: return order == 2 && (first_order == 3 || first_order == 6) ? '\'' : 'x';
    case 2: return order == 3 ? '*' : 'x';
    default: return 'x';
  }
}

bool in_quarters(const Twelfths& v) { return v[0] % 3 == 0 && v[1] % 3 == 0 && v[2] % 3 == 0; }

// Translation letters adding up to v, whose components are multiples of 3
// twelfths (as many as it takes: a component takes at most three).
std::string letters_of(const Twelfths& v) {
  bool complete = true;
  return translation_text(v, complete, 9);
}

// A translation and its copies moved by the centring vectors of a lattice.
struct Lattice_Copies {
  std::array<Twelfths, 4> t{};
  std::size_t count = 0;
  const Twelfths* begin() const { return t.data(); }
  const Twelfths* end() const { return t.data() + count; }
};

Lattice_Copies lattice_copies(const Twelfths& t, char letter) {
  static const std::array<std::vector<Twelfths>, 7> centrings = [] {
    std::array<std::vector<Twelfths>, 7> c;
    for (std::size_t k = 0; k < c.size(); ++k) c[k] = centring_twelfths("PABCIRF"[k]);
    return c;
  }();
  Lattice_Copies copies;
  copies.t[copies.count++] = t;
  const std::size_t k = std::string_view("PABCIRF").find(letter);
  if (k == std::string_view::npos) return copies;
  for (const Twelfths& c : centrings[k])
    copies.t[copies.count++] = {mod12(t[0] - c[0]), mod12(t[1] - c[1]), mod12(t[2] - c[2])};
  return copies;
}

// The screw digit d of an element of an order (3, 4, 6) about x, y or z
// whose translation has the component `along` on its axis: 4d, 3d or 2d
// twelfths; 0 when there is none.
int screw_digit_of(int order, int along) {
  for (int d = 1; d <= 5; ++d) {
    const int twelfths = order == 6 ? 2 * d : (order == 3 || order == 4 ? 12 * d / order : 0);
    if (twelfths > 0 && twelfths < 12 && twelfths == along) return d;
  }
  return 0;
}

bool screw_axis(int order, char axis) {
  return (order == 3 || order == 4 || order == 6) && (axis == 'x' || axis == 'y' || axis == 'z');
}

// The shortest translation text of an element of an order about an axis
// with translation t (twelfths), t or t moved by a centring vector of the
// lattice: letters, or a screw digit along x, y or z followed by letters;
// nothing when none writes it.
std::optional<std::string> translation_word(int order, char axis, const Twelfths& t, char letter) {
  std::optional<std::string> best;
  const auto consider = [&](std::string s) {
    if (!best || s.size() < best->size()) best = std::move(s);
  };
  for (const Twelfths& u : lattice_copies(t, letter)) {
    if (in_quarters(u)) consider(letters_of(u));
    if (!screw_axis(order, axis)) continue;
    const int k = axis - 'x';
    Twelfths rest = u;
    rest[k] = 0;
    if (const int d = screw_digit_of(order, u[k]); d > 0 && in_quarters(rest))
      consider(std::to_string(d) + letters_of(rest));
  }
  return best;
}

// The rotations that a set generates, the identity among them, each new one
// multiplied by every generator; none when they make more than any point
// group holds.
std::vector<Mat3<int>> generated_rotations(const std::vector<Mat3<int>>& generators) {
  std::vector<Mat3<int>> set{identity_rotation};
  for (std::size_t i = 0; i < set.size(); ++i)
    for (const Mat3<int>& g : generators) {
      const Mat3<int> r = rotation_product(set[i], g);
      if (std::find(set.begin(), set.end(), r) != set.end()) continue;
      if (set.size() == 48) return {};
      set.push_back(r);
    }
  return set;
}

// One rotation element of a symbol: its rotation, signed order and axis.
struct Element_Choice {
  Mat3<int> rotation;
  int order;
  char axis;
};

// Choices of up to four rotation elements that the decoder writes and that
// generate `wanted` rotations (with the inversion added when the lattice part
// or a last "-1" gives it), in the order of preference: the highest order
// first, then axes that the places' defaults give before others and low
// orders before high ones; z before x, y and the asterisk, proper before
// improper.
class Element_Search {
 public:
  Element_Search(std::vector<Mat3<int>> pool, std::size_t wanted, bool with_inversion)
      : pool_(std::move(pool)), wanted_(wanted), with_inversion_(with_inversion) {}

  std::vector<std::vector<Element_Choice>> run() {
    std::vector<Element_Choice> chosen;
    extend(chosen);
    return found_;
  }

 private:
  static constexpr std::size_t max_choices = 16;
  static constexpr int max_nodes = 4096;
  std::vector<Mat3<int>> pool_;
  std::size_t wanted_;
  bool with_inversion_;
  std::vector<std::vector<Element_Choice>> found_;
  int nodes_ = 0;

  static int axis_rank(char a) {
    const std::string_view ranks = "zxy*'\"";
    const std::size_t k = ranks.find(a);
    return k == std::string_view::npos ? 9 : static_cast<int>(k);
  }

  void extend(std::vector<Element_Choice>& chosen) {
    if (found_.size() >= max_choices || ++nodes_ > max_nodes) return;
    std::vector<Mat3<int>> so_far;
    for (const Element_Choice& e : chosen) so_far.push_back(e.rotation);
    if (with_inversion_) so_far.push_back(minus_identity_rotation);
    const std::vector<Mat3<int>> subgroup = generated_rotations(so_far);
    if (subgroup.size() == wanted_) {
      found_.push_back(chosen);
      return;
    }
    if (chosen.size() == 4 || subgroup.empty()) return;
    const int place = static_cast<int>(chosen.size());
    const char first_axis = chosen.empty() ? ' ' : chosen.front().axis;
    bool after_z_only = true;
    for (const Element_Choice& e : chosen) after_z_only = after_z_only && (e.axis == 'z' || e.axis == '*');
    const int first_order = chosen.empty() ? 0 : std::abs(chosen.front().order);
    std::vector<std::pair<std::array<int, 4>, Element_Choice>> candidates;
    for (const Mat3<int>& r : pool_) {
      if (std::find(subgroup.begin(), subgroup.end(), r) != subgroup.end()) continue;
      const int order = axes_rotation(r);
      if (std::abs(order) < 2) continue;
      const char axis = element_axis(proper_rotation(r), place, first_axis, after_z_only);
      if (axis == ' ') continue;
      const bool at_default = axis == default_element_axis(place, std::abs(order), first_order);
      // The first element about the principal axis; the others as the
      // tabulated symbols write them, two-folds before three-folds.
      const int order_rank = place == 0 ? -std::abs(order) : std::abs(order);
      candidates.push_back({{place == 0 ? 0 : (at_default ? 0 : 1), order_rank, axis_rank(axis), order < 0},
                            {r, order, axis}});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& c : candidates) {
      chosen.push_back(c.second);
      extend(chosen);
      chosen.pop_back();
      if (found_.size() >= max_choices) return;
    }
  }
};

// Origin shifts in twelfths that the symbol can write (components -5..5),
// the null shift first, then by the number of shifted axes and the size.
const std::vector<Twelfths>& writable_shifts() {
  static const std::vector<Twelfths> shifts = [] {
    std::vector<Twelfths> v;
    for (int a = -5; a <= 5; ++a)
      for (int b = -5; b <= 5; ++b)
        for (int c = -5; c <= 5; ++c) v.push_back({a, b, c});
    const auto weight = [](const Twelfths& t) {
      const int nonzero = (t[0] != 0) + (t[1] != 0) + (t[2] != 0);
      return std::array<int, 2>{nonzero, std::abs(t[0]) + std::abs(t[1]) + std::abs(t[2])};
    };
    std::stable_sort(v.begin(), v.end(), [&](const Twelfths& x, const Twelfths& y) { return weight(x) < weight(y); });
    return v;
  }();
  return shifts;
}

// The origin shift as the symbol ends with it: "(0 0 -1)".
std::string shift_text(const Twelfths& v) {
  return "(" + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + ")";
}

// How a symbol gives the inversion of a centric group: by a minus before the
// lattice letter (the inversion at the origin of the symbol, which the
// origin shift moves), or by a last element "-1" with the letters of its
// translation (which the shift moves too); and the origin shifts tried,
// each with the letters of the last element.
struct Framed_Shift {
  Twelfths v;
  std::optional<std::string> inversion_letters;
};
struct Hall_Frame {
  bool leading_minus = false;
  std::vector<Framed_Shift> shifts;
};

// The shortest letters of a translation or of its copies moved by the
// centring vectors; nothing when none is in quarters of the cell edges.
std::optional<std::string> shortest_letters(const Twelfths& t, char letter) {
  std::optional<std::string> best;
  for (const Twelfths& u : lattice_copies(t, letter))
    if (in_quarters(u))
      if (std::string s = letters_of(u); !best || s.size() < best->size()) best = std::move(s);
  return best;
}

// The frames in which a group may be written: an acentric group with any
// writable shift; a centric one with the inversion at the origin of the
// symbol, the shift (if any) taking it to the centre, or with a last "-1"
// whose translation and the shift together put it there. inversion_t is
// the translation of the inversion of the group (twice its centre).
std::vector<Hall_Frame> frames_of(int centro_code, const Twelfths& inversion_t, char letter) {
  Hall_Frame acentric, minus, last;
  minus.leading_minus = true;
  if (centro_code == 1) {
    for (const Twelfths& v : writable_shifts()) acentric.shifts.push_back({v, std::nullopt});
    return {acentric};
  }
  if (inversion_t == Twelfths{0, 0, 0}) {
    minus.shifts.push_back({{0, 0, 0}, std::nullopt});
    return {minus};
  }
  // The inversion (-1, s) shifted by v is (-1, s + 2v).
  const std::vector<Twelfths> centrings = centring_twelfths(letter);
  for (const Twelfths& v : writable_shifts()) {
    const Twelfths s{mod12(inversion_t[0] - 2 * v[0]), mod12(inversion_t[1] - 2 * v[1]), mod12(inversion_t[2] - 2 * v[2])};
    bool on_lattice = s == Twelfths{0, 0, 0};
    for (const Twelfths& c : centrings) on_lattice = on_lattice || s == c;
    if (on_lattice) minus.shifts.push_back({v, std::nullopt});
    if (const std::optional<std::string> letters = shortest_letters(s, letter)) last.shifts.push_back({v, letters});
  }
  // The last "-1" without a shift first, as the table writes such groups.
  std::vector<Hall_Frame> frames;
  if (!last.shifts.empty() && last.shifts.front().v == Twelfths{0, 0, 0}) {
    frames.push_back({false, {last.shifts.front()}});
    last.shifts.erase(last.shifts.begin());
  }
  if (!minus.shifts.empty()) frames.push_back(minus);
  if (!last.shifts.empty()) frames.push_back(last);
  return frames;
}

// The symbol of a choice of elements written in a frame with the origin
// shift v: each element's translation is that of the group's operator of
// its rotation (all: the group modulo its lattice) referred to the origin of
// the symbol, t - v + R v. Nothing when a translation cannot be written.
std::optional<std::string> symbol_of_choice(const std::vector<Element_Choice>& choice, bool leading_minus,
                                            const Framed_Shift& shift, char letter,
                                            const std::vector<Twelfths_Operator>& all) {
  const Twelfths& v = shift.v;
  const auto element_t = [&](const Mat3<int>& r) {
    Twelfths u{};
    for (const auto& op : all) {
      if (op.rotation != r) continue;
      for (int i = 0; i < 3; ++i) {
        int rv = 0;
        for (int j = 0; j < 3; ++j) rv += r[i][j] * v[j];
        u[i] = mod12(op.t[i] - v[i] + rv);
      }
      break;
    }
    return u;
  };
  std::string symbol = std::string(leading_minus ? "-" : "") + letter;
  if (choice.empty()) symbol += " 1";
  const int first_order = choice.empty() ? 0 : std::abs(choice.front().order);
  for (std::size_t place = 0; place < choice.size(); ++place) {
    const Element_Choice& e = choice[place];
    const int n = std::abs(e.order);
    const std::optional<std::string> word = translation_word(n, e.axis, element_t(e.rotation), letter);
    if (!word) return std::nullopt;
    // The screw digit follows the order, the axis symbol and the letters
    // come after it ("61y", "2xb").
    const bool screw = !word->empty() && std::isdigit(static_cast<unsigned char>(word->front()));
    symbol += ' ';
    if (e.order < 0) symbol += '-';
    symbol += std::to_string(n);
    if (screw) symbol += word->front();
    if (e.axis != default_element_axis(static_cast<int>(place), n, first_order) ||
        !hall_default_axis_defined(static_cast<int>(place), n))
      symbol += e.axis;
    symbol += screw ? word->substr(1) : *word;
  }
  if (shift.inversion_letters) symbol += " -1" + *shift.inversion_letters;
  if (v != Twelfths{0, 0, 0}) symbol += " " + shift_text(v);
  return symbol;
}

// A symbol this module writes reads as one group with every reader of Hall
// symbols: each element written without an axis is one whose axis Hall's
// rules give (hall_default_axis_defined), a screw digit stands right after
// the order ("31x", not "3x1"), a face-diagonal two-fold (prime
// or double prime, written or by default) follows elements about z or the
// body diagonal alone, which readers that take the face diagonals of the
// first element's axis, of the axis before it or of z all read alike, and
// an origin shift is written as three numbers separated by blanks.
bool reads_alike_in_hall_notation(std::string_view symbol) {
  std::vector<std::string_view> words;
  for (std::size_t p = 0; p < symbol.size();) {
    const std::size_t e = std::min(symbol.find(' ', p), symbol.size());
    if (e > p) words.push_back(symbol.substr(p, e - p));
    p = e + 1;
  }
  std::size_t shift = words.size();
  for (std::size_t k = 0; k < words.size(); ++k)
    if (words[k].front() == '(') {
      shift = k;
      break;
    }
  if (shift < words.size() && words.size() - shift != 3) return false;
  // The elements between the lattice word and the shift; an inversion "-1"
  // (with its letters) has no axis.
  std::vector<char> axes;
  int first_order = 0;
  for (std::size_t k = 1; k < shift; ++k) {
    std::string_view w = words[k];
    if (w.front() == '-') w.remove_prefix(1);
    if (w.empty() || w.front() < '1' || w.front() > '6') return false;
    const int order = w.front() - '0';
    if (order == 1) continue;
    const int place = static_cast<int>(axes.size());
    char axis = ' ';
    // A screw digit stands right after the order, before the axis and the
    // letters.
    for (std::size_t p = 2; p < w.size(); ++p)
      if (std::isdigit(static_cast<unsigned char>(w[p]))) return false;
    for (char c : w.substr(1))
      if (c == 'x' || c == 'y' || c == 'z' || c == '*' || c == '\'' || c == '"') axis = c;
    if (axis == ' ') {
      if (!hall_default_axis_defined(place, order)) return false;
      axis = default_element_axis(place, order, place == 0 ? order : first_order);
    }
    if (axis == '\'' || axis == '"')
      for (char before : axes)
        if (before != 'z' && before != '*') return false;
    if (place == 0) first_order = order;
    axes.push_back(axis);
  }
  return true;
}

// A Hall symbol that gives the group's operators again, for a group in a
// setting the table does not hold: elements among the group's own
// operators whose rotations the decoder writes and generate the group's,
// their axes written where the defaults do not give them, and the origin
// shift that makes their translations writable, symbols with the shift
// written with blanks tried first. Nothing when the group has translations
// off the twelfths, a lattice the decoder has no letter for, rotations that
// no written ones generate, or no such symbol of at most 16 characters.
std::optional<std::string> searched_hall_symbol(const Group_Symmetry_Type& group, const Group_Operators& ours,
                                                int nred) {
  const char letter = group.Latt_Letter;
  if (std::string_view("PABCIRF").find(letter) == std::string_view::npos || nred < 1) return std::nullopt;
  const int code = group.Centro_Code;
  if (code < 0 || code > 2) return std::nullopt;
  std::vector<Twelfths_Operator> ops;
  for (int k = 0; k < nred; ++k) {
    const auto t = exact_twelfths(group.SymOp[k].Translation, 12.0f);
    if (!t) return std::nullopt;
    ops.push_back({group.SymOp[k].Rotation, *t});
  }
  Twelfths inversion_t{};
  if (code == 0) {
    const auto t = exact_twelfths(group.Centre_Position, 24.0f);
    if (!t) return std::nullopt;
    inversion_t = *t;
  }
  // Every operator of the group modulo its lattice: the reduced set and,
  // in a centric group, its images under the inversion.
  std::vector<Twelfths_Operator> all = ops;
  if (code != 1)
    for (const auto& op : ops) {
      Twelfths t{};
      for (int i = 0; i < 3; ++i) t[i] = mod12(inversion_t[i] - op.t[i]);
      all.push_back({negated(op.rotation), t});
    }
  std::vector<Mat3<int>> rotations;
  for (const auto& op : all)
    if (std::find(rotations.begin(), rotations.end(), op.rotation) == rotations.end()) rotations.push_back(op.rotation);
  // The choices of elements of each frame; with the inversion at the origin
  // of the symbol every element may be written proper.
  struct Framed_Choices {
    Hall_Frame frame;
    std::vector<std::vector<Element_Choice>> choices;
  };
  std::vector<Framed_Choices> framed;
  for (Hall_Frame& frame : frames_of(code, inversion_t, letter)) {
    std::vector<Mat3<int>> pool;
    for (const Mat3<int>& r : rotations)
      if (!frame.leading_minus || math_3d::determ_a_i(r) > 0) pool.push_back(r);
    framed.push_back({std::move(frame), Element_Search(pool, rotations.size(), code != 1).run()});
  }
  // Symbols of the table's width first, which most groups have; then any.
  for (const std::size_t longest : {hall_symbol_width, std::string::npos})
    for (const Framed_Choices& f : framed)
      for (const Framed_Shift& shift : f.frame.shifts)
        for (const auto& choice : f.choices) {
          const std::optional<std::string> symbol =
              symbol_of_choice(choice, f.frame.leading_minus, shift, letter, all);
          if (!symbol || (longest != std::string::npos && symbol->size() > longest) ||
              (longest == std::string::npos && symbol->size() <= hall_symbol_width))
            continue;
          if (reads_alike_in_hall_notation(*symbol) && describes_group(ours, *symbol)) return symbol;
        }
  return std::nullopt;
}

}  // namespace

bool detail::only_hall_symbol_missing() {
  return symm_error && text::trimmed(symm_error_text) == no_hall_symbol_message;
}

int detail::row_of_group_operators(const Group_Symmetry_Type& group) {
  if (symmetry_tables::spgr_info.empty()) return 0;
  const int nred = std::clamp<int>(group.Num_Reduced, 0, static_cast<int>(group.SymOp.size()));
  return match_among_settings(operators_to_match(group, nred), group).row;
}

// ---- Generator check ----------------------------------------------------------

void check_generator(std::string_view gen_text, bool& is_ok, std::string& gen_kind) {
  is_ok = false;
  // Read as every operator text is read (the error state is cleared); the
  // translation is not examined.
  Mat3<int> r{};
  Vec3<float> translation{};
  read_xsym(gen_text, 1, r, translation, false);
  const bool read = !symm_error;
  // Trace and determinant in double precision: no entry makes them overflow.
  Mat3<double> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
  const double det = math_3d::determ_a(m);
  const double trace = m[0][0] + m[1][1] + m[2][2];
  std::string_view kind;
  if (read && det == -1.0) {
    if (trace == -3.0) kind = "-1";
    else if (trace == -2.0) kind = "-6";
    else if (trace == -1.0) kind = "-4";
    else if (trace == 0.0) kind = "-3";
    else if (trace == 1.0) kind = "m or g";
  } else if (read && det == 1.0) {
    if (trace == -1.0) kind = "2 or 21";
    else if (trace == 0.0) kind = "3 or 31/32";
    else if (trace == 1.0) kind = "4 or 41,42...";
    else if (trace == 2.0) kind = "6 or 61,62,...";
    else if (trace == 3.0) kind = "1";
  }
  if (!kind.empty()) gen_kind = kind;
  gen_kind = std::string(text::trimmed(gen_kind)) + "  [undet. loc.]";
  if (!read) return;
  if (det != 1.0 && det != -1.0) {
    raise_error(symm_error, symm_error_text,
                "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
  } else if (crystallographic_order(r) == 0) {
    // Determinant 1 or -1 and a trace of the table, yet no power of order
    // 1, 2, 3, 4 or 6 is the identity: xy,x,z grows like the Fibonacci
    // numbers, z,x,y+2z has the trace of a six-fold axis and never repeats.
    raise_error(symm_error, symm_error_text,
                "The matrix corresponding to a generator is no rotation of order 1, 2, 3, 4 or 6");
  } else {
    is_ok = true;
  }
}

void check_generator(std::string_view gen_text, bool& is_ok) {
  std::string kind;
  check_generator(gen_text, is_ok, kind);
}

// ---- Hall symbol of a group -----------------------------------------------------------

void get_hallsymb_from_gener(Group_Symmetry_Type& group, std::string& hall, std::size_t width) {
  const int nred = std::clamp<int>(group.Num_Reduced, 0, static_cast<int>(group.SymOp.size()));
  std::vector<Mat3<int>> rot;
  std::vector<Vec3<float>> tra;
  for (int k = 0; k < nred; ++k) {
    rot.push_back(group.SymOp[k].Rotation);
    tra.push_back(group.SymOp[k].Translation);
  }

  // The generator records: the inversion off the origin, then the kept
  // rotations the symbol writes.
  bool complete = true;
  std::vector<Generator_Record> records;
  if (group.Centro_Code == 0) records.push_back(inversion_record(group, complete));
  const int m = sort_reference_rotations(rot, tra);
  if (m == 0) records.push_back({1, 'z', ' ', "", {}});
  const bool recorded = add_generator_records(rot, tra, m, group.Latt_Letter, records, complete);
  if (recorded) {
    prune_face_diagonals(records);
    order_records(records);
    // With the inversion at the origin every generator may be written proper.
    if (group.Centro_Code == 2)
      for (auto& rec : records) rec.order = std::abs(rec.order);
  }

  // A tabulated symbol that gives the group; else the symbol written, when
  // it gives the group's operators again; else one searched among the
  // group's operators in its own setting. A symbol that gives other
  // operators is no Hall symbol of the group.
  const std::string lattice_part = lattice_part_of(group);
  const Group_Operators ours = operators_to_match(group, nred);
  Hall_Match match;
  if (!symmetry_tables::spgr_info.empty()) {
    if (recorded && complete) match = match_among_alternatives(ours, lattice_part, records);
    if (match.row == 0) match = match_among_settings(ours, group);
  }
  if (match.row == 0 && recorded) {
    const std::string written = symbol_text(lattice_part, records, std::vector<int>(records.size(), 0));
    if (reads_alike_in_hall_notation(written) && describes_group(ours, written)) match.symbol = written;
  }
  if (match.symbol.empty())
    if (const std::optional<std::string> searched = searched_hall_symbol(group, ours, nred)) match.symbol = *searched;
  if (match.symbol.empty()) {
    raise_error(symm_error, symm_error_text, no_hall_symbol_message);
    return;
  }

  // The lattice letter stands in column 2; the symbol is kept whole.
  std::string symbol = match.symbol;
  if (symbol.empty() || symbol[0] != '-') symbol = " " + symbol;
  group.Hall_Symbol = symbol;
  if (match.row > 0) {
    copy_setting_row(group, match.row);
  } else {
    group.HM_Symbol = "Unknown";
    group.Setting_Choice = "User-";
  }
  hall = text::cut_to(symbol, width);
}

void get_hallsymb_from_gener(Group_Symmetry_Type& group) {
  std::string hall;
  get_hallsymb_from_gener(group, hall);
}

}  // namespace tlvr::crystallographic_symmetry
