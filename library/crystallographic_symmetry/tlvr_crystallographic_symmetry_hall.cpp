// Hall-symbol decoding: the reduced operator set of a space group from its
// Hall symbol, worked out in integers with translations in twelfths.
#include <algorithm>  // find
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_error_state.h"        // raise_error
#include "tlvr_fixed_text.h"         // trimmed_length
#include "tlvr_string_utilities.h"   // ucase

namespace tlvr::crystallographic_symmetry {

namespace {

// An operator as a 4x4 integer matrix: rotation in the upper-left block,
// translation in twelfths in column 4, last row (0, 0, 0, 1).
using Augmented = std::array<std::array<int, 4>, 4>;

constexpr std::string_view lattice_letters = "PABCIRF";
constexpr std::string_view rotation_orders = "12346";
constexpr std::string_view axis_symbols = "XYZ'\"*";
constexpr std::string_view translation_letters = "ABCNUVWD";
constexpr std::array<Vec3<int>, 8> translation_vectors = {{
    {6, 0, 0}, {0, 6, 0}, {0, 0, 6}, {6, 6, 6}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {3, 3, 3}}};

constexpr int axis_x = 1, axis_y = 2, axis_z = 3, axis_prime = 4, axis_double_prime = 5, axis_star = 6;
constexpr int max_elements = 4;
constexpr int max_table = max_decoded_operators;

struct Optional_Rotation {
  bool exists;
  Mat3<int> rows;
};
constexpr Optional_Rotation none{false, {}};

// Rotations by order index (1 2 3 4 6) and axis X, Y, Z, star.
constexpr std::array<std::array<Optional_Rotation, 4>, 5> axis_rotations = {{
    {{{true, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {true, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {true, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      none}},
    {{{true, {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
      {true, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
      {true, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
      none}},
    {{{true, {{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}},
      {true, {{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
      {true, {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}},
      {true, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}}}},
    {{{true, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
      {true, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
      {true, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
      none}},
    {{{true, {{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}},
      {true, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}},
      {true, {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
      none}},
}};

// Two-folds about a face diagonal, prime and double prime, by the axis of
// the first element (X, Y, Z, star).
constexpr std::array<std::array<Optional_Rotation, 2>, 4> diagonal_twofolds = {{
    {{{true, {{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}}, {true, {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}}}},
    {{{true, {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}}, {true, {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}}}},
    {{{true, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}}, {true, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}}}},
    {{{true, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}}, none}},
}};

int mod12(int v) { return ((v % 12) + 48) % 12; }

Augmented identity_augmented() {
  Augmented a{};
  for (int i = 0; i < 4; ++i) a[i][i] = 1;
  return a;
}

Augmented product(const Augmented& a, const Augmented& b) {
  Augmented c{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      int s = 0;
      for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
      c[i][j] = s;
    }
  for (int i = 0; i < 3; ++i) c[i][3] = mod12(c[i][3]);
  return c;
}

bool same_rotation(const Augmented& a, const Augmented& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a[i][j] != b[i][j]) return false;
  return true;
}

// Removes a centring vector from a translation in twelfths (each in 0..11).
void reduce_by_centring(char lattice, int& t1, int& t2, int& t3) {
  switch (lattice) {
    case 'A':
      if (t2 >= 6 && t3 >= 6) t2 -= 6, t3 -= 6;
      break;
    case 'B':
      if (t1 >= 6 && t3 >= 6) t1 -= 6, t3 -= 6;
      break;
    case 'C':
      if (t1 >= 6 && t2 >= 6) t1 -= 6, t2 -= 6;
      break;
    case 'I':
      if (t1 >= 6 && t2 >= 6 && t3 >= 6) t1 -= 6, t2 -= 6, t3 -= 6;
      break;
    case 'R':
      if (t1 >= 4 && t1 < 8 && t2 >= 8 && t3 >= 8)
        t1 -= 4, t2 -= 8, t3 -= 8;
      else if (t1 >= 8 && t2 >= 4 && t3 >= 4)
        t1 -= 8, t2 -= 4, t3 -= 4;
      break;
    case 'F':
      if (t2 >= 6 && t3 >= 6)
        t2 -= 6, t3 -= 6;
      else if (t2 >= 6 && t1 >= 6)
        t1 -= 6, t2 -= 6;
      else if (t2 < 6 && t1 >= 6 && t3 >= 6)
        t1 -= 6, t3 -= 6;
      break;
    default:
      break;
  }
}

// Two operators with equal rotations are the same modulo the lattice when d
// (sum or difference of their translations, each component modulo 12) is a
// lattice vector.
bool lattice_equivalent(char lattice, const Vec3<int>& d) {
  const auto pair_is = [](int a, int b) { return (a == 0 && b == 0) || (a == 6 && b == 6); };
  switch (lattice) {
    case 'A': return pair_is(d[1], d[2]);
    case 'B': return pair_is(d[0], d[2]);
    case 'C': return pair_is(d[0], d[1]);
    case 'I': return d == Vec3<int>{0, 0, 0} || d == Vec3<int>{6, 6, 6};
    case 'R': return d == Vec3<int>{0, 0, 0} || d == Vec3<int>{4, 8, 8} || d == Vec3<int>{8, 4, 4};
    case 'F': return pair_is(d[1], d[2]) || pair_is(d[0], d[2]) || pair_is(d[0], d[1]);
    default: return false;
  }
}

bool known(const std::vector<Augmented>& table, const Augmented& q, char lattice) {
  for (const Augmented& e : table) {
    if (e == q) return true;
    if (!same_rotation(e, q)) continue;
    Vec3<int> sum{}, difference{};
    for (int i = 0; i < 3; ++i) {
      sum[i] = mod12(e[i][3] + q[i][3]);
      difference[i] = mod12(e[i][3] - q[i][3]);
    }
    if (lattice_equivalent(lattice, sum) || lattice_equivalent(lattice, difference)) return true;
  }
  return false;
}

// Centring vectors of a lattice letter in twelfths, the origin first.
std::vector<Vec3<int>> centring_twelfths(char lattice) {
  switch (lattice) {
    case 'A': return {{0, 0, 0}, {0, 6, 6}};
    case 'B': return {{0, 0, 0}, {6, 0, 6}};
    case 'C': return {{0, 0, 0}, {6, 6, 0}};
    case 'I': return {{0, 0, 0}, {6, 6, 6}};
    case 'R': return {{0, 0, 0}, {8, 4, 4}, {4, 8, 8}};
    case 'F': return {{0, 0, 0}, {0, 6, 6}, {6, 0, 6}, {6, 6, 0}};
    default: return {{0, 0, 0}};
  }
}

// The operator with its translation replaced by the smallest of its images
// under the centring vectors: one representative per operator modulo the
// lattice.
Augmented lattice_representative(Augmented a, const std::vector<Vec3<int>>& centrings) {
  Vec3<int> best{12, 12, 12};
  for (const Vec3<int>& c : centrings) {
    const Vec3<int> v = {mod12(a[0][3] + c[0]), mod12(a[1][3] + c[1]), mod12(a[2][3] + c[2])};
    if (v < best) best = v;
  }
  for (int i = 0; i < 3; ++i) a[i][3] = best[i];
  return a;
}

// The table, completed by its inverted copies, is a group modulo the lattice
// and its rotations keep the lattice: symbols that describe no space group
// (a three-fold with a C lattice, a two-fold with a quarter screw, a pure
// translation off the lattice) fail here.
bool describes_a_space_group(const std::vector<Augmented>& table, char lattice, int centring_code,
                             const Vec3<int>& inversion_translation) {
  const std::vector<Vec3<int>> centrings = centring_twelfths(lattice);
  std::vector<Augmented> all = table;
  if (centring_code != 1) {
    Augmented inversion = identity_augmented();
    for (int i = 0; i < 3; ++i) {
      inversion[i][i] = -1;
      inversion[i][3] = inversion_translation[i];
    }
    for (const Augmented& e : table) all.push_back(product(inversion, e));
  }
  std::vector<Augmented> representatives;
  for (const Augmented& e : all) {
    const Augmented r = lattice_representative(e, centrings);
    if (std::find(representatives.begin(), representatives.end(), r) == representatives.end())
      representatives.push_back(r);
  }
  // Each rotation once: a second translation with the same rotation would be
  // a translation outside the lattice.
  for (std::size_t i = 0; i < representatives.size(); ++i)
    for (std::size_t j = i + 1; j < representatives.size(); ++j)
      if (same_rotation(representatives[i], representatives[j])) return false;
  for (const Augmented& e : representatives)
    for (const Vec3<int>& c : centrings) {
      Vec3<int> image{};
      for (int i = 0; i < 3; ++i) image[i] = mod12(e[i][0] * c[0] + e[i][1] * c[1] + e[i][2] * c[2]);
      if (std::find(centrings.begin(), centrings.end(), image) == centrings.end()) return false;
    }
  for (const Augmented& a : representatives)
    for (const Augmented& b : representatives) {
      const Augmented q = lattice_representative(product(a, b), centrings);
      if (std::find(representatives.begin(), representatives.end(), q) == representatives.end()) return false;
    }
  return true;
}

void fail(std::string_view message) { raise_error(symm_error, symm_error_text, message); }

// Default axis of an element without an axis symbol, by its place (0-based).
int default_axis(int place, int order, int first_order) {
  switch (place) {
    case 0: return axis_z;
    case 1:
      if (order == 2) return (first_order == 3 || first_order == 6) ? axis_prime : axis_x;
      return axis_x;
    case 2: return order == 3 ? axis_star : axis_x;
    default: return axis_x;
  }
}

}  // namespace

void get_so_from_hall(int& system_code, int& centring_code, int& lattice_index, int& n,
                      Decoded_Rotations& rotations, Decoded_Translations& translations,
                      std::string& lattice_symbol, Vec3<float>& centre, int& n_generators,
                      std::string_view hall_symbol) {
  system_code = 0;
  centring_code = 1;
  lattice_index = 0;
  n = 0;
  lattice_symbol = "  ";
  centre = {0.0f, 0.0f, 0.0f};
  n_generators = 1;
  rotations = {};
  translations = {};
  init_err_symm();

  // Normalise: 16 characters, capitals, left-adjusted.
  std::string buffer = text::pad_to(hall_symbol, hall_symbol_width);
  string_utilities::ucase(buffer);
  const std::size_t first = buffer.find_first_not_of(' ');
  buffer = text::pad_to(first == std::string::npos ? std::string_view{} : std::string_view(buffer).substr(first),
                        hall_symbol_width);
  std::size_t length = text::trimmed_length(buffer);
  if (length == 0) {
    fail(" IBRAVL is Equal Zero");
    return;
  }

  // Centrosymmetry; shift is twice the position of an inversion centre off
  // the origin, in twelfths.
  std::size_t letter_position = 0;
  Vec3<int> shift{};
  if (buffer[0] == '-') {
    centring_code = 2;
    letter_position = 1;
  } else {
    const std::size_t paren = buffer.find('(');
    const std::size_t search_end = paren == std::string::npos ? length : paren;
    const std::size_t minus_one = std::string_view(buffer).substr(0, search_end).rfind("-1");
    if (minus_one != std::string::npos) {
      for (std::size_t p = minus_one + 2; p < length; ++p) {
        const std::size_t k = translation_letters.find(buffer[p]);
        if (k == std::string_view::npos) continue;
        for (int i = 0; i < 3; ++i) shift[i] += translation_vectors[k][i];
      }
      for (int& s : shift) s = mod12(s);
      if (shift == Vec3<int>{0, 0, 0}) {
        centring_code = 2;
      } else {
        centring_code = 0;
        for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(shift[i]) / 12.0f * 0.5f;
        length = minus_one >= 1 ? minus_one - 1 : 0;  // drop the blank before "-1" and all after it
      }
    }
  }

  // Lattice.
  const char lattice = letter_position < length ? buffer[letter_position] : ' ';
  const std::size_t li = lattice_letters.find(lattice);
  if (li == std::string_view::npos || lattice == ' ') {
    fail(" IBRAVL is Equal Zero");
    return;
  }
  lattice_index = static_cast<int>(li) + 1;

  // Rotation elements.
  std::array<Augmented, max_elements> elements{};
  std::array<int, max_elements> orders{};
  std::array<int, max_elements> axes{};
  int k = 0;
  Vec3<int> origin_shift{};
  bool has_origin_shift = false;
  std::size_t start = letter_position + 2;
  while (start < length) {
    std::size_t end = buffer.find(' ', start);
    end = (end == std::string::npos || end >= length) ? length - 1 : end - 1;
    if (buffer[start] == '(') {
      if (buffer[length - 1] != ')') {
        fail(" The origin shift of the Hall symbol lacks its closing parenthesis");
        return;
      }
      int component = 0;
      int sign = 1;
      for (std::size_t p = start + 1; p + 1 < length; ++p) {
        const char c = buffer[p];
        if (c == ' ') continue;
        if (c == '-') {
          sign = -1;
          continue;
        }
        if (component == 3) {
          fail(" The origin shift of the Hall symbol has more than three components");
          return;
        }
        if (c >= '1' && c <= '5') {
          origin_shift[component] = (c - '0') * sign;
          sign = 1;
        }
        ++component;
      }
      has_origin_shift = true;
      break;
    }
    if (k == max_elements) {
      fail(" The Hall symbol has more than four rotation elements");
      return;
    }
    std::size_t p = start;
    int sign = 1;
    if (buffer[p] == '-') {
      sign = -1;
      ++p;
    }
    const std::size_t oi = p <= end ? rotation_orders.find(buffer[p]) : std::string_view::npos;
    if (oi == std::string_view::npos || buffer[p] == ' ') {
      fail(" Wrong rotation order in the Hall symbol");
      return;
    }
    const int order = rotation_orders[oi] - '0';
    int axis = 0;
    for (std::size_t q = p + 1; q <= end; ++q) {
      const std::size_t a = axis_symbols.find(buffer[q]);
      if (a != std::string_view::npos) axis = static_cast<int>(a) + 1;
    }
    if (axis == 0) axis = default_axis(k, order, k > 0 ? orders[0] : order);
    Vec3<int> running{};
    for (std::size_t q = p + 1; q <= end; ++q) {
      const char c = buffer[q];
      const std::size_t t = translation_letters.find(c);
      if (t != std::string_view::npos) {
        for (int i = 0; i < 3; ++i) running[i] += translation_vectors[t][i];
      } else if (c >= '1' && c <= '5') {
        if (order != 3 && order != 4 && order != 6) {
          fail(" A screw digit of the Hall symbol stands on a rotation of order other than 3, 4 or 6");
          return;
        }
        if (axis > axis_z) {
          fail(" A screw digit of the Hall symbol stands on a diagonal axis");
          return;
        }
        const int d = c - '0';
        running = {0, 0, 0};
        running[axis - 1] = order == 6 ? 2 * d : 12 * d / order;
      }
    }
    Optional_Rotation rotation = none;
    if (axis <= axis_z) {
      rotation = axis_rotations[oi][axis - 1];
    } else if (axis == axis_star) {
      rotation = axis_rotations[oi][3];
    } else if (order == 2 && k > 0) {
      const int first_axis = axes[0];
      const int row = first_axis == axis_star ? 3 : first_axis - 1;
      if (first_axis <= axis_z || first_axis == axis_star) rotation = diagonal_twofolds[row][axis - axis_prime];
    }
    if (!rotation.exists) {
      fail(" No rotation of the Hall symbol has this order about this axis");
      return;
    }
    Augmented m = identity_augmented();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] = sign * rotation.rows[i][j];
      m[i][3] = running[i];
    }
    elements[k] = m;
    orders[k] = order;
    axes[k] = axis;
    ++k;
    start = end + 2;
  }

  // Origin shift: t := t + v - R v.
  if (has_origin_shift) {
    for (int e = 0; e < k; ++e)
      for (int i = 0; i < 3; ++i) {
        int rv = 0;
        for (int j = 0; j < 3; ++j) rv += elements[e][i][j] * origin_shift[j];
        elements[e][i][3] += origin_shift[i] - rv;
      }
  }

  // Operator table: the identity, then the generators.
  std::vector<Augmented> table;
  table.reserve(max_table);
  table.push_back(identity_augmented());
  if (!(k == 1 && orders[0] == 1)) {
    for (int e = 0; e < k; ++e) {
      Augmented g = elements[e];
      for (int i = 0; i < 3; ++i) g[i][3] = mod12(g[i][3]);
      table.push_back(g);
    }
    n_generators = k;
  }

  // Closure over the ordered pairs i <= j, pass after pass.
  bool grown = k > 0;
  while (grown) {
    grown = false;
    const std::size_t size = table.size();
    for (std::size_t i = 0; i < size; ++i)
      for (std::size_t j = i; j < size; ++j) {
        Augmented q = product(table[i], table[j]);
        reduce_by_centring(lattice, q[0][3], q[1][3], q[2][3]);
        if (known(table, q, lattice)) continue;
        if (static_cast<int>(table.size()) == max_table) {
          fail(" Dimension of Table exceeded (II)");
          return;
        }
        table.push_back(q);
        grown = true;
      }
  }

  if (!describes_a_space_group(table, lattice, centring_code, centring_code == 0 ? shift : Vec3<int>{0, 0, 0})) {
    fail(" The Hall symbol does not describe a space group");
    return;
  }

  // Output.
  n = static_cast<int>(table.size());
  for (int e = 0; e < n; ++e)
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) rotations[e][i][j] = table[e][i][j];
      translations[e][i] = static_cast<float>(table[e][i][3]) / 12.0f;
    }
  int code = 0;
  char family = ' ';
  get_crystal_system_r_op(std::span<const Mat3<int>>(rotations.data(), static_cast<std::size_t>(n)), code, family);
  system_code = code;
  lattice_symbol = std::string(1, family) + lattice;
  latsym(std::string(1, lattice));
}

}  // namespace tlvr::crystallographic_symmetry
