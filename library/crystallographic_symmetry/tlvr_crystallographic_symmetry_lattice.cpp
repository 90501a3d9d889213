// Lattices of the space-group machinery: the current lattice set by latsym,
// recognition of a lattice from centring vectors, the lattice and centring of
// a fixed operator list, lattice translations and the reduction of
// translations into the cell.
#include <algorithm>  // copy, min
#include <cmath>      // lround
#include <cstdlib>    // abs
#include <optional>
#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"  // Lattice, the lattice of a letter
#include "tlvr_error_state.h"                         // raise_error
#include "tlvr_fixed_text.h"                          // trimmed
#include "tlvr_math_general.h"                        // zbelongv, modulo_lat
#include "tlvr_one_based.h"                           // zero_based

namespace tlvr::crystallographic_symmetry {

namespace {

// These are the single-precision values nearest to 1/3 and 2/3, so the table of R vectors holds
// thirds as closely as a float can.
constexpr float third = 0.33333334f;
constexpr float two_thirds = 0.6666667f;

// The centring vectors of the conventional lattices, by Lat_Type 1..7.
struct Conventional_Lattice {
  char letter;
  // Counts the origin too, so only the first points - 1 vectors are meaningful and the rest stay
  // zero; R has 3 points and 2 vectors.
  int points;
  std::array<Vec3<float>, 3> vectors;
};
// The order is a rule: position plus one is the Lat_Type, so P is 1, C is 4 and F is 7. The search
// string "PABCIRFZ" in get_so_from_fix follows the same order and must change with it.
constexpr std::array<Conventional_Lattice, 7> conventional_lattices = {{
    {'P', 1, {}},
    {'A', 2, {{{0.0f, 0.5f, 0.5f}}}},
    {'B', 2, {{{0.5f, 0.0f, 0.5f}}}},
    {'C', 2, {{{0.5f, 0.5f, 0.0f}}}},
    {'I', 2, {{{0.5f, 0.5f, 0.5f}}}},
    {'R', 3, {{{two_thirds, third, third}, {third, two_thirds, two_thirds}}}},
    {'F', 4, {{{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}}},
}};

// Centring vectors in twelfths that name a lattice, with the flag each raises.
struct Twelfths_Entry {
  Vec3<int> twelfths;
  char letter;
};
// F has no entry of its own because its three vectors are those of A, B and C;
// Lattice_Flags::letter puts them together again.
constexpr std::array<Twelfths_Entry, 6> twelfths_list = {{
    {{0, 6, 6}, 'A'}, {{6, 0, 6}, 'B'}, {{6, 6, 0}, 'C'}, {{6, 6, 6}, 'I'}, {{8, 4, 4}, 'R'}, {{4, 8, 8}, 'R'},
}};

// Rounding to whole twelfths lets vectors be compared exactly: 0.3333 gives 3.9996 and so 4.
// Nothing is reduced into the cell, so 1.5 becomes 18 and does not match the 6 of one half.
Vec3<int> twelfths_form(const Vec3<float>& v) {
  return {static_cast<int>(std::lround(12.0f * v[0])), static_cast<int>(std::lround(12.0f * v[1])),
          static_cast<int>(std::lround(12.0f * v[2]))};
}

// Letter of the list entry that the vector matches, or ' '.
char twelfths_letter(const Vec3<float>& v) {
  const Vec3<int> t = twelfths_form(v);
  for (const Twelfths_Entry& e : twelfths_list)
    if (e.twelfths == t) return e.letter;
  return ' ';
}

struct Lattice_Flags {
  bool a = false, b = false, c = false, i = false, r = false;
  void raise(char letter) {
    switch (letter) {
      case 'A': a = true; break;
      case 'B': b = true; break;
      case 'C': c = true; break;
      case 'I': i = true; break;
      case 'R': r = true; break;
      // The ' ' of an unmatched vector raises nothing, which max_conv_lattice_type relies on to
      // pass over such vectors.
      default: break;
    }
  }
  // Two face centrings make F; otherwise the last raised flag in the order
  // A B C I R wins.
  char letter() const {
    if (a + b + c >= 2) return 'F';
    char l = 'P';
    if (a) l = 'A';
    if (b) l = 'B';
    if (c) l = 'C';
    if (i) l = 'I';
    if (r) l = 'R';
    return l;
  }
};

bool integral(const Vec3<float>& v) { return math_general::zbelongv(v); }

// The capital of a lattice letter given in either case.
char capital(char letter) { return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter; }

Vec3<float> minus(const Vec3<float>& a, const Vec3<float>& b) { return math_3d::difference(a, b); }

}  // namespace

// ---- Lattices as values and the current lattice --------------------------------

namespace detail {

// Builds the lattice without touching the current one. Conventional letters take their points from
// the table and ignore the centrings given; only Z and X use them. The origin is the first point
// in both cases.
std::optional<Lattice> lattice_of_letter(char letter, std::span<const Vec3<float>> centrings) {
  const char upper = capital(letter);
  for (std::size_t k = 0; k < conventional_lattices.size(); ++k) {
    const Conventional_Lattice& l = conventional_lattices[k];
    if (l.letter != upper) continue;
    Lattice lattice{l.letter, one_based(k), {{0.0f, 0.0f, 0.0f}}};
    // p numbers the points after the origin, so for F it runs from 1 to 3 and reads vectors 0 to
    // 2.
    for (int p = 1; p < l.points; ++p) lattice.points.push_back(l.vectors[zero_based(p)]);
    return lattice;
  }
  if (upper != 'Z' && upper != 'X') return std::nullopt;
  // One of the max_lattice_points places is kept for the origin, which keeps the copy in
  // make_current within Lat_Tr.
  if (centrings.size() > static_cast<std::size_t>(max_lattice_points - 1)) return std::nullopt;
  // X is another spelling of Z: both end as letter Z with type 8, the number after the seven of
  // the table.
  Lattice lattice{'Z', 8, {{0.0f, 0.0f, 0.0f}}};
  lattice.points.insert(lattice.points.end(), centrings.begin(), centrings.end());
  return lattice;
}

// Entries of Lat_Tr beyond Lat_Num are not cleared and may belong to an earlier lattice, so
// readers must stop at Lat_Num.
void make_current(const Lattice& lattice) {
  Lat_Symb = lattice.letter;
  Lat_Type = lattice.type;
  Lat_Num = static_cast<int>(lattice.points.size());
  std::copy(lattice.points.begin(), lattice.points.end(), Lat_Tr.begin());
}

std::optional<Lattice> set_current_lattice(std::string_view symbol, int count, std::span<const Vec3<float>> vectors) {
  init_err_symm();
  char letter = ' ';
  // The letter is the first character that is neither a blank nor a minus sign, so "-P 2" gives P.
  // A symbol without one leaves ' ', which is refused below as a wrong symbol.
  for (char c : text::trimmed(symbol))
    if (c != ' ' && c != '-') {
      letter = c;
      break;
    }
  // A refused symbol leaves the origin alone as the current lattice, under
  // the letter given.
  const auto refuse = [&](std::string_view message) {
    Lat_Symb = letter;
    Lat_Num = 1;
    Lat_Tr[0] = {0.0f, 0.0f, 0.0f};
    raise_error(symm_error, symm_error_text, message);
    return std::nullopt;
  };
  const bool user_lattice = capital(letter) == 'Z' || capital(letter) == 'X';
  std::span<const Vec3<float>> centrings;
  if (user_lattice) {
    // A negative count means that no vectors were given. Zero passes and makes a Z lattice of the
    // origin alone. Refusing negatives first also keeps the conversion to size_t below meaningful.
    if (count < 0) return refuse("Unconventional Lattice Symbol Z needs centring vectors");
    if (count > max_lattice_points - 1 || static_cast<std::size_t>(count) > vectors.size())
      return refuse("Unconventional Lattice Symbol Z: more centring vectors than given or than 191");
    centrings = vectors.first(static_cast<std::size_t>(count));
  }
  const std::optional<Lattice> lattice = lattice_of_letter(letter, centrings);
  if (!lattice) return refuse(std::string("Wrong Lattice Symbol ") + letter);
  make_current(*lattice);
  return lattice;
}

// A proper rotation of order three whose axis is a body diagonal of the
// cell: I + R + R^2 maps every vector onto the axis, whose three components
// are then equal in magnitude and not zero.
bool three_fold_along_body_diagonal(const Mat3<int>& r) {
  if (axes_rotation(r) != 3) return false;
  Mat3<int> axis{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      int square = 0;
      for (std::size_t k = 0; k < 3; ++k) square += r[i][k] * r[k][j];
      axis[i][j] = (i == j ? 1 : 0) + r[i][j] + square;
    }
  for (std::size_t j = 0; j < 3; ++j) {
    const int x = std::abs(axis[0][j]), y = std::abs(axis[1][j]), z = std::abs(axis[2][j]);
    // A zero column belongs to a cell edge with no component along the axis and tells nothing
    // about its direction.
    if (x == 0 && y == 0 && z == 0) continue;
    // All columns lie on the one axis, so the first that is not zero decides. For z,x,y it is
    // (1,1,1), a body diagonal; for -y,x-y,z it is (0,0,3), the c axis.
    return x != 0 && x == y && y == z;
  }
  return false;
}

// A trigonal group on a primitive cell whose three-fold axis runs along a body diagonal is
// described on rhombohedral axes, so its lattice is hR although the letter is P.
std::string bravais_lattice_symbol(const Reduced_Set& r) {
  constexpr int trigonal = 5;
  if (r.system_code != trigonal || r.lattice.letter != 'P') return r.lattice_symbol;
  for (const Mat3<int>& rotation : r.rotations)
    if (three_fold_along_body_diagonal(rotation)) return "hR";
  return r.lattice_symbol;
}

}  // namespace detail

void latsym(std::string_view symbol) { latsym(symbol, -1, {}); }

// count < 0 stands for "no centring vectors given".
void latsym(std::string_view symbol, int count, std::span<const Vec3<float>> vectors) {
  // The returned lattice is dropped; callers learn of a refusal from symm_error.
  detail::set_current_lattice(symbol, count, vectors);
}

char get_lattice_type(int n, std::span<const Vec3<float>> vectors) {
  // No conventional lattice has more than three centring vectors, the number of F.
  if (n > 3) return 'Z';
  if (n <= 0) return 'P';
  if (static_cast<std::size_t>(n) > vectors.size()) return 'Z';
  Lattice_Flags flags;
  for (int k = 1; k <= n; ++k) {
    const char l = twelfths_letter(vectors[zero_based(k)]);
    // One unrecognised vector is enough to make the whole lattice Z.
    if (l == ' ') return 'Z';
    flags.raise(l);
  }
  return flags.letter();
}

void get_so_from_fix(int& system_code, int& centring_code, int& lattice_index, int n,
                     std::span<const Mat3<int>> rotations, std::span<const Vec3<float>> translations,
                     std::string& lattice_symbol, Vec3<float>& centre, char& letter, char given_letter) {
  detail::Lattice lattice;
  detail::get_so_from_fix(system_code, centring_code, lattice_index, n, rotations, translations, lattice_symbol,
                          centre, letter, given_letter, lattice);
}

void detail::get_so_from_fix(int& system_code, int& centring_code, int& lattice_index, int n,
                             std::span<const Mat3<int>> rotations, std::span<const Vec3<float>> translations,
                             std::string& lattice_symbol, Vec3<float>& centre, char& letter, char given_letter,
                             Lattice& lattice) {
  constexpr int max_fixed_centrings = 11;
  system_code = 0;
  lattice_symbol = "  ";
  centring_code = 1;
  lattice_index = 0;
  centre = {0.0f, 0.0f, 0.0f};
  letter = ' ';
  // A given P counts as no letter, so the operators are still searched for centring translations;
  // any other letter is taken as it stands and skips the search.
  if (given_letter != 'P' && given_letter != 'p') letter = given_letter;
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) > rotations.size() || static_cast<std::size_t>(n) > translations.size()) {
    raise_error(symm_error, symm_error_text, " More operators asked for than given");
    return;
  }
  const Mat3<int> identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3<int> inversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const Vec3<int> zero = {0, 0, 0};
  std::vector<Vec3<float>> centrings;
  if (letter == ' ') {
    Lattice_Flags flags;
    bool user_lattice = false;
    for (int k = 0; k < n; ++k) {
      // Only pure translations count. The twelfths test leaves out the identity itself, with a
      // translation that rounds to zero in every component.
      if (rotations[k] != identity || twelfths_form(translations[k]) == zero) continue;
      if (static_cast<int>(centrings.size()) == max_fixed_centrings) {
        raise_error(symm_error, symm_error_text, " More than 11 centring translations among the operators");
        return;
      }
      centrings.push_back(translations[k]);
      const char l = twelfths_letter(translations[k]);
      if (l == ' ')
        user_lattice = true;
      else
        flags.raise(l);
    }
    letter = user_lattice ? 'Z' : flags.letter();
    // find counts from 0, so C gives 3 + 1 = 4, which is also its place in the " PABCIRFZ" used
    // for the symbol below.
    lattice_index = static_cast<int>(std::string_view("PABCIRFZ").find(letter)) + 1;
  }
  // Makes the lattice current as well as returning it. The collected vectors matter only for Z, as
  // the other letters bring their own.
  const auto made = set_current_lattice(std::string(1, letter), static_cast<int>(centrings.size()), centrings);
  if (!made) return;
  lattice = *made;
  for (int k = 0; k < n; ++k) {
    if (rotations[k] != inversion) continue;
    if (twelfths_form(translations[k]) == zero) {
      centring_code = 2;
      centre = {0.0f, 0.0f, 0.0f};
    } else {
      centring_code = 0;
      // An inversion with translation t sends x to t - x, so its fixed point is t/2: t =
      // (1/2,1/2,0) puts the centre at (1/4,1/4,0).
      centre = {0.5f * translations[k][0], 0.5f * translations[k][1], 0.5f * translations[k][2]};
    }
  }
  int code = 0;
  char family = ' ';
  // The results go to locals first, so a failed classification leaves system_code at 0 and
  // lattice_symbol blank.
  get_crystal_system_r_op(rotations.first(static_cast<std::size_t>(n)), code, family);
  if (symm_error) return;
  system_code = code;
  lattice_symbol = std::string(1, family) + " PABCIRFZ"[lattice_index];
}

void allocate_lattice_centring(Centring_Vectors_Type& record, int n, bool four_rows) {
  record = Centring_Vectors_Type{};
  const int columns = n > 0 ? n : 0;
  // The outer index is the vector and the inner one its component, three or four of them; a
  // negative n gives no vectors.
  record.LTr.assign(static_cast<std::size_t>(columns), std::vector<float>(four_rows ? 4 : 3, 0.0f));
  record.Num_Vectors = n;
  record.Is_Set = false;
}

// Tells whether v is a translation of the lattice. Conventional letters are answered from the
// table, but Z reads the current lattice, so the answer depends on the last one set.
bool lattice_trans(const Vec3<float>& v, std::string_view letter) {
  if (integral(v)) return true;
  const std::string_view l = text::trimmed(letter);
  if (l.size() != 1) return false;
  const char c = l[0];
  if (c == 'Z') {
    // Point 1 is the origin, which the whole-number test above has already covered.
    for (int k = 2; k <= Lat_Num; ++k)
      if (integral(minus(v, Lat_Tr[zero_based(k)]))) return true;
    return false;
  }
  const char upper = capital(c);
  for (const Conventional_Lattice& lat : conventional_lattices) {
    if (lat.letter != upper || upper == 'P') continue;
    for (int p = 1; p < lat.points; ++p)
      if (integral(minus(v, lat.vectors[zero_based(p)]))) return true;
    return false;
  }
  return false;
}

void mod_trans(int n, int acentric, std::span<Vec3<float>> t) {
  int unused = 0;
  mod_trans(n, acentric, t, unused);
}

void mod_trans(int n, int acentric, std::span<Vec3<float>> t, int& centric_code) {
  // The smaller of n and the span's size bounds the loop, and a count of zero or less changes no
  // translation.
  const std::size_t count = n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), t.size());
  for (std::size_t i = 0; i < count; ++i) t[i] = math_general::modulo_lat(t[i]);
  // Maps acentric 1 to code 1 and acentric 0 to code 2.
  centric_code = 2 - acentric;
}

char max_conv_lattice_type(int n, std::span<const Vec3<float>> vectors) {
  if (n <= 0) return 'P';
  const std::size_t count = std::min(static_cast<std::size_t>(n), vectors.size());
  Lattice_Flags flags;
  for (std::size_t k = 0; k < count; ++k) flags.raise(twelfths_letter(vectors[k]));
  if (flags.a + flags.b + flags.c >= 2) return 'F';
  if (flags.r) return 'R';
  if (flags.i) return 'I';
  if (flags.a) return 'A';
  if (flags.b) return 'B';
  if (flags.c) return 'C';
  return 'P';
}

}  // namespace tlvr::crystallographic_symmetry
