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

// Up to three translation symbols of v; complete is false when something is
// left that the symbols cannot say.
std::string translation_text(Twelfths v, bool& complete) {
  std::string s;
  for (int pass = 0; pass < 3; ++pass) {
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
    text += ' ';
    text += std::to_string(rec.order);
    if (writes_axis(records, k) && rec.axis != ' ') text += rec.axis;
    text += alt[k] == 0 ? rec.translation : rec.alternatives[alt[k] - 1];
  }
  return text::cut_to(text, 20);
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

// The symbol, decoded, gives the group's operators again. The decoder's
// error is not kept: a candidate that cannot be decoded is no match.
bool describes_group(const Group_Operators& ours, const std::string& candidate) {
  const Reduced_Set theirs = decode_hall(candidate);
  const bool decoded = !symm_error;
  init_err_symm();
  const auto expanded = expand_operators(theirs.rotations, theirs.translations, theirs.centring_code, theirs.centre,
                                         ours.lattice);
  return decoded && same_operator_sets(ours.operators, expanded);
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
    if (r > 0 && describes_group(ours, candidate)) return {r, candidate};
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
    if (describes_group(ours, hall_r)) return {r, hall_r};
  }
  return {};
}

}  // namespace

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
  if (!add_generator_records(rot, tra, m, group.Latt_Letter, records, complete)) {
    raise_error(symm_error, symm_error_text, " Error in generators");
    return;
  }
  prune_face_diagonals(records);
  order_records(records);
  // With the inversion at the origin every generator may be written proper.
  if (group.Centro_Code == 2)
    for (auto& rec : records) rec.order = std::abs(rec.order);

  // The symbol written, unless a tabulated one gives the group.
  const std::string lattice_part = lattice_part_of(group);
  Hall_Match match{0, symbol_text(lattice_part, records, std::vector<int>(records.size(), 0))};
  if (!symmetry_tables::spgr_info.empty()) {
    const Group_Operators ours = operators_to_match(group, nred);
    Hall_Match found;
    if (complete) found = match_among_alternatives(ours, lattice_part, records);
    if (found.row == 0) found = match_among_settings(ours, group);
    if (found.row > 0) match = found;
  }

  // The lattice letter stands in column 2, unless the blank would push the
  // symbol's end out of its 16 characters.
  std::string symbol = match.symbol;
  if ((symbol.empty() || symbol[0] != '-') && symbol.size() < hall_symbol_width)
    symbol = text::cut_to(" " + symbol, 20);
  group.Hall_Symbol = text::cut_to(symbol, hall_symbol_width);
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
