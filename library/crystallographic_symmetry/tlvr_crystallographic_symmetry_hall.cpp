// Hall-symbol decoding: the reduced operator set of a space group from its
// Hall symbol, worked out in integers with translations in twelfths.
#include <algorithm>  // copy, find, min
#include <array>
#include <cmath>  // fabs, lround, round
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"  // Reduced_Set, lattice_of_letter, mod12
#include "tlvr_error_state.h"                         // raise_error
#include "tlvr_fixed_text.h"                          // trimmed_length
#include "tlvr_one_based.h"                           // zero_based
#include "tlvr_string_utilities.h"                    // u_case
#include "tlvr_symmetry_tables.h"                     // spgr_info, first_row_of_hm_symbol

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

constexpr int axis_x = 1, axis_z = 3, axis_prime = 4, axis_star = 6;  // the axis codes tested by name (y is 2, a double prime 5)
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

using detail::mod12;

Augmented identity_augmented() {
  Augmented a{};
  for (int i = 0; i < 4; ++i) a[i][i] = 1;
  return a;
}

// a b with the translation column reduced modulo 12. Every operator of the
// decoder has the last row (0, 0, 0, 1), so the product is worked out on the
// upper three rows and keeps that row.
Augmented product(const Augmented& a, const Augmented& b) {
  Augmented c;
  const auto& b0 = b[0];
  const auto& b1 = b[1];
  const auto& b2 = b[2];
  for (int i = 0; i < 3; ++i) {
    const int a0 = a[i][0], a1 = a[i][1], a2 = a[i][2];
    c[i][0] = a0 * b0[0] + a1 * b1[0] + a2 * b2[0];
    c[i][1] = a0 * b0[1] + a1 * b1[1] + a2 * b2[1];
    c[i][2] = a0 * b0[2] + a1 * b1[2] + a2 * b2[2];
    c[i][3] = mod12(a0 * b0[3] + a1 * b1[3] + a2 * b2[3] + a[i][3]);
  }
  c[3] = {0, 0, 0, 1};
  return c;
}

// The rotation of an operator as a signed permutation, when it is one (each
// row a single entry 1 or -1, as every rotation on cubic, orthogonal and
// rhombohedral axes): row i of a product a b is then that sign times row
// column[i] of b, with no other term.
struct Signed_Permutation {
  bool is_one = false;
  std::array<int, 3> column{};
  std::array<int, 3> sign{};
};

Signed_Permutation signed_permutation(const Augmented& a) {
  Signed_Permutation p;
  for (int i = 0; i < 3; ++i) {
    int nonzero = 0;
    for (int j = 0; j < 3; ++j) {
      if (a[i][j] == 0) continue;
      if ((a[i][j] != 1 && a[i][j] != -1) || ++nonzero > 1) return {};
      p.column[i] = j;
      p.sign[i] = a[i][j];
    }
    if (nonzero != 1) return {};
  }
  p.is_one = true;
  return p;
}

// product(a, b) for an a whose rotation is the signed permutation pa (when
// it is one): the same operator, with the terms that are zero left out.
Augmented product(const Augmented& a, const Signed_Permutation& pa, const Augmented& b) {
  if (!pa.is_one) return product(a, b);
  Augmented c;
  for (int i = 0; i < 3; ++i) {
    const auto& row = b[pa.column[i]];
    const int s = pa.sign[i];
    c[i][0] = s * row[0];
    c[i][1] = s * row[1];
    c[i][2] = s * row[2];
    c[i][3] = mod12(s * row[3] + a[i][3]);
  }
  c[3] = {0, 0, 0, 1};
  return c;
}

// Equality of integer triples and of operators, element by element.
bool same(const Vec3<int>& a, const Vec3<int>& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
bool same(const Augmented& a, const Augmented& b) {
  // Operators looked up by their rotations differ most often in their
  // translations, which are compared first.
  if (a[0][3] != b[0][3] || a[1][3] != b[1][3] || a[2][3] != b[2][3]) return false;
  for (int i = 0; i < 4; ++i)
    if (a[i][0] != b[i][0] || a[i][1] != b[i][1] || a[i][2] != b[i][2] || a[i][3] != b[i][3]) return false;
  return true;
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
    case 'I': return same(d, {0, 0, 0}) || same(d, {6, 6, 6});
    case 'R': return same(d, {0, 0, 0}) || same(d, {4, 8, 8}) || same(d, {8, 4, 4});
    case 'F': return pair_is(d[1], d[2]) || pair_is(d[0], d[2]) || pair_is(d[0], d[1]);
    default: return false;
  }
}

// A key of the rotation part: equal rotations have equal keys, so only the
// entries of equal key need comparing. Entries beyond -64..63 share one key.
std::int64_t rotation_key(const Augmented& a) {
  std::int64_t k = 0;
  unsigned outside = 0;  // some bit above the lowest seven: an entry outside -64..63
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const unsigned v = static_cast<unsigned>(a[i][j]) + 64u;
      outside |= v;
      k = k * 128 + static_cast<std::int64_t>(v & 127u);
    }
  return (outside & ~127u) != 0 ? -1 : k;
}

// Centring vectors of a lattice letter in twelfths, the origin first.
struct Centrings {
  std::array<Vec3<int>, 4> vectors{};
  std::size_t count = 1;
  const Vec3<int>* begin() const { return vectors.data(); }
  const Vec3<int>* end() const { return vectors.data() + count; }
};

Centrings centring_twelfths(char lattice) {
  switch (lattice) {
    case 'A': return {{{{0, 0, 0}, {0, 6, 6}}}, 2};
    case 'B': return {{{{0, 0, 0}, {6, 0, 6}}}, 2};
    case 'C': return {{{{0, 0, 0}, {6, 6, 0}}}, 2};
    case 'I': return {{{{0, 0, 0}, {6, 6, 6}}}, 2};
    case 'R': return {{{{0, 0, 0}, {8, 4, 4}, {4, 8, 8}}}, 3};
    case 'F': return {{{{0, 0, 0}, {0, 6, 6}, {6, 0, 6}, {6, 6, 0}}}, 4};
    default: return {};
  }
}

// The triple is one of the centring vectors.
bool is_centring(const Vec3<int>& v, const Centrings& centrings) {
  for (const Vec3<int>& c : centrings)
    if (same(c, v)) return true;
  return false;
}

// The operator with its translation replaced by the smallest of its images
// under the centring vectors: one representative per operator modulo the
// lattice.
Vec3<int> representative_translation(const Vec3<int>& t, const Centrings& centrings) {
  Vec3<int> best{12, 12, 12};
  for (const Vec3<int>& c : centrings) {
    const Vec3<int> v = {mod12(t[0] + c[0]), mod12(t[1] + c[1]), mod12(t[2] + c[2])};
    if (v < best) best = v;
  }
  return best;
}

Augmented lattice_representative(Augmented a, const Centrings& centrings) {
  const Vec3<int> best = representative_translation({a[0][3], a[1][3], a[2][3]}, centrings);
  for (int i = 0; i < 3; ++i) a[i][3] = best[i];
  return a;
}

// A key telling operators apart, for those whose rotation entries are -1, 0
// or 1, whose translation twelfths are 0..11 (as lattice_representative
// leaves them) and whose last row is (0, 0, 0, 1); nothing for any other.
std::optional<std::uint32_t> operator_key(const Augmented& e) {
  if (e[3][0] != 0 || e[3][1] != 0 || e[3][2] != 0 || e[3][3] != 1) return std::nullopt;
  std::uint32_t key = 0;
  bool outside = false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const std::uint32_t v = static_cast<std::uint32_t>(e[i][j]) + 1u;
      outside |= v > 2u;
      key = key * 3 + v;
    }
  for (int i = 0; i < 3; ++i) {
    const auto v = static_cast<std::uint32_t>(e[i][3]);
    outside |= v > 11u;
    key = key * 12 + v;
  }
  if (outside) return std::nullopt;
  return key;
}

// The operator table of the decoder: the identity, the generators and their
// products, at most max_table entries, each with its rotation key.
// The entries of a rotation key are found through a small hash: slot
// `first` of the key's bucket, then `next` from entry to entry of the
// bucket (-1 ends both).
struct Operator_Table {
  static constexpr std::size_t buckets = 64;
  std::array<Augmented, max_table> entries;
  std::array<std::int64_t, max_table> keys;
  std::array<Signed_Permutation, max_table> permutations;
  std::array<int, max_table> next;
  std::array<int, buckets> first;
  std::size_t size = 0;
  const Augmented* begin() const { return entries.data(); }
  const Augmented* end() const { return entries.data() + size; }
  static std::size_t bucket(std::int64_t key) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 58);
  }
  void clear() {
    size = 0;
    first.fill(-1);
  }
  void push_back(const Augmented& a) {
    entries[size] = a;
    keys[size] = rotation_key(a);
    permutations[size] = signed_permutation(a);
    int& head = first[bucket(keys[size])];
    next[size] = head;
    head = static_cast<int>(size);
    ++size;
  }
};

// The same set test on lists, for representatives that have no key.
bool describes_a_space_group_unkeyed(std::span<const Augmented> reps, std::span<const Augmented> generators,
                                     const Centrings& centrings) {
  std::vector<Augmented> representatives;
  for (const Augmented& r : reps)
    if (std::find(representatives.begin(), representatives.end(), r) == representatives.end())
      representatives.push_back(r);
  for (std::size_t i = 0; i < representatives.size(); ++i)
    for (std::size_t j = i + 1; j < representatives.size(); ++j)
      if (same_rotation(representatives[i], representatives[j])) return false;
  for (const Augmented& e : representatives)
    for (const Vec3<int>& c : centrings) {
      Vec3<int> image{};
      for (int i = 0; i < 3; ++i) image[i] = mod12(e[i][0] * c[0] + e[i][1] * c[1] + e[i][2] * c[2]);
      if (!is_centring(image, centrings)) return false;
    }
  for (const Augmented& a : generators)
    for (const Augmented& b : representatives) {
      const Augmented q = lattice_representative(product(a, b), centrings);
      if (std::find(representatives.begin(), representatives.end(), q) == representatives.end()) return false;
    }
  return true;
}

// The keys (operator_key) of a set of operators with distinct rotations,
// found by their rotations through open addressing.
class Representative_Keys {
 public:
  // Adds a key; false when the set holds another key of the same rotation.
  bool insert(std::uint32_t key) {
    const std::uint32_t rotation = key / translations;
    for (std::size_t s = slot_of(rotation);; s = (s + 1) % slots) {
      if (rotations_[s] == empty) {
        rotations_[s] = rotation;
        keys_[s] = key;
        return true;
      }
      if (rotations_[s] == rotation) return keys_[s] == key;
    }
  }
  bool contains(std::uint32_t key) const {
    const std::uint32_t rotation = key / translations;
    for (std::size_t s = slot_of(rotation);; s = (s + 1) % slots) {
      if (rotations_[s] == empty) return false;
      if (rotations_[s] == rotation) return keys_[s] == key;
    }
  }

 private:
  static constexpr std::uint32_t translations = 12 * 12 * 12;  // the key's last three digits
  static constexpr std::size_t slots = 128;                    // more than the 48 operators of a set
  static constexpr std::uint32_t empty = 0xFFFFFFFFu;
  static std::size_t slot_of(std::uint32_t rotation) { return ((rotation * 2654435761u) >> 25) % slots; }
  std::array<std::uint32_t, slots> rotations_ = filled(empty);
  std::array<std::uint32_t, slots> keys_{};
  static constexpr std::array<std::uint32_t, slots> filled(std::uint32_t v) {
    std::array<std::uint32_t, slots> a{};
    for (auto& e : a) e = v;
    return a;
  }
};

// Every translation of the decoder's operators is reduced into 0..11
// twelfths: the representative of an operator modulo a primitive lattice is
// the operator itself.
void to_lattice_representative(Augmented& a, const Centrings& centrings) {
  if (centrings.count == 1) return;
  a = lattice_representative(a, centrings);
}

// The table, completed by its inverted copies, is a group modulo the lattice
// and its rotations keep the lattice: symbols that describe no space group
// (a three-fold with a C lattice, a two-fold with a quarter screw, a pure
// translation off the lattice) fail here. Every entry of the table is the
// identity, one of its first n_generators entries after the identity, or a
// product of entries, so the set is closed as soon as the generators and the
// inversion map it into itself: every product of two entries is then a word
// of generators applied to an entry.
bool describes_a_space_group(const Operator_Table& table, std::size_t n_generators, char lattice,
                             int centring_code, const Vec3<int>& inversion_translation) {
  const Centrings centrings = centring_twelfths(lattice);
  // The representatives of the entries and of their inverted copies, and the
  // generators with the inversion.
  std::array<Augmented, 2 * max_table> reps;
  std::size_t n_reps = 0;
  std::array<Augmented, max_elements + 1> generators;
  std::size_t n_gens = 0;
  for (std::size_t g = 1; g <= n_generators && g < table.size; ++g) {
    generators[n_gens] = table.entries[g];
    to_lattice_representative(generators[n_gens++], centrings);
  }
  for (const Augmented& e : table) {
    reps[n_reps] = e;
    to_lattice_representative(reps[n_reps++], centrings);
  }
  if (centring_code != 1) {
    Augmented inversion = identity_augmented();
    for (int i = 0; i < 3; ++i) {
      inversion[i][i] = -1;
      inversion[i][3] = inversion_translation[i];
    }
    const Signed_Permutation pi = signed_permutation(inversion);
    for (const Augmented& e : table) {
      reps[n_reps] = product(inversion, pi, e);
      to_lattice_representative(reps[n_reps++], centrings);
    }
    generators[n_gens] = inversion;
    to_lattice_representative(generators[n_gens++], centrings);
  }
  const std::span<const Augmented> all_reps(reps.data(), n_reps);
  const std::span<const Augmented> all_generators(generators.data(), n_gens);
  // The distinct representatives by their keys, when every one has a key;
  // else the same test on the lists themselves. A second translation with
  // the same rotation is a translation outside the lattice.
  Representative_Keys keys;
  for (std::size_t i = 0; i < n_reps; ++i) {
    const std::optional<std::uint32_t> k = operator_key(reps[i]);
    if (!k) return describes_a_space_group_unkeyed(all_reps, all_generators, centrings);
    if (!keys.insert(*k)) return false;
  }
  // Each rotation maps the centring vectors onto themselves.
  if (centrings.count > 1)
    for (const Augmented& e : all_reps)
      for (const Vec3<int>& c : centrings) {
        Vec3<int> image{};
        for (int i = 0; i < 3; ++i) image[i] = mod12(e[i][0] * c[0] + e[i][1] * c[1] + e[i][2] * c[2]);
        if (!is_centring(image, centrings)) return false;
      }
  // Each product of a generator and a representative is a representative;
  // an operator without a key equals none. The inversion I, the last
  // generator of a centric group, needs no test: the representatives are
  // those of the entries e and of I e, and I I e = e.
  //
  // Every representative has a key, so its entries are -1, 0 or 1. Row i of
  // the product of a signed permutation a and a representative b is row
  // column[i] of b times sign[i]: the key of the product follows from the
  // base-3 digits of the rows of b, of either sign, and the translations,
  // with no operator written out.
  std::array<std::array<std::array<std::uint32_t, 2>, 3>, 2 * max_table> row_digits;
  for (std::size_t m = 0; m < n_reps; ++m)
    for (int r = 0; r < 3; ++r) {
      std::uint32_t plus = 0, minus = 0;
      for (int j = 0; j < 3; ++j) {
        plus = plus * 3 + static_cast<std::uint32_t>(reps[m][r][j] + 1);
        minus = minus * 3 + static_cast<std::uint32_t>(1 - reps[m][r][j]);
      }
      row_digits[m][static_cast<std::size_t>(r)] = {plus, minus};
    }
  const std::size_t tested = centring_code != 1 ? n_gens - 1 : n_gens;
  for (const Augmented& a : all_generators.first(tested)) {
    const Signed_Permutation pa = signed_permutation(a);
    for (std::size_t m = 0; m < n_reps; ++m) {
      const Augmented& b = reps[m];
      std::uint32_t key = 0;
      if (pa.is_one) {
        Vec3<int> t{};
        for (int i = 0; i < 3; ++i) {
          const auto column = static_cast<std::size_t>(pa.column[i]);
          key = key * 27 + row_digits[m][column][pa.sign[i] > 0 ? 0 : 1];
          t[i] = mod12(pa.sign[i] * b[column][3] + a[i][3]);
        }
        if (centrings.count > 1) t = representative_translation(t, centrings);
        key = key * 1728 + static_cast<std::uint32_t>(t[0] * 144 + t[1] * 12 + t[2]);
      } else {
        Augmented q = product(a, b);
        to_lattice_representative(q, centrings);
        const std::optional<std::uint32_t> k = operator_key(q);
        if (!k) return false;
        key = *k;
      }
      if (!keys.contains(key)) return false;
    }
  }
  return true;
}

void fail(std::string_view message) { raise_error(symm_error, symm_error_text, message); }

std::string not_understood(char c) {
  return " " + std::string(detail::hall_character_not_understood) + std::string(1, c) +
         " of the Hall symbol is not understood";
}

// ---- Reading the symbol --------------------------------------------------------

// A Hall symbol made ready for reading: the whole symbol, in capitals,
// left-adjusted and ended by one blank; length counts the characters read
// (an inversion off the origin and everything after it are not).
struct Hall_Text {
  std::string characters;
  std::size_t length = 0;
  std::string_view buffer() const { return characters; }
};

Hall_Text normalised_hall_text(std::string_view hall_symbol) {
  std::size_t first = 0;
  while (first < hall_symbol.size() && hall_symbol[first] == ' ') ++first;
  Hall_Text text;
  text.characters.reserve(hall_symbol.size() - first + 1);
  for (std::size_t i = first; i < hall_symbol.size(); ++i) {
    const char c = hall_symbol[i];
    text.characters.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  text.length = text::trimmed_length(text.characters);
  text.characters.resize(text.length);
  text.characters.push_back(' ');
  return text;
}

// What the symbol says of the inversion: the centring code, where the
// lattice letter stands, and the translation of an inversion off the origin
// (twice its centre) in twelfths.
struct Hall_Inversion {
  int centring_code = 1;
  std::size_t letter_position = 0;
  Vec3<int> translation{};
  // Where the origin shift after an inversion off the origin begins, and
  // the length of the symbol it ends.
  std::optional<std::size_t> shift_start;
  std::size_t full_length = 0;
};

// A leading minus puts the inversion at the origin. Otherwise the last word
// "-1..." before any origin shift is the inversion: the translation letters
// of that word alone give the centre, and an inversion off the origin is cut
// from the rotation elements (an origin shift after it is still read); one at
// the origin stays, to be read as a rotation element. The inversion's word
// holds translation letters only, and nothing but the origin shift follows
// an inversion off the origin: a word after it ("P -1 REMARK", "P 2 2 -1N
// A") would otherwise be read as its translation or not be read at all.
// Nothing (with the error set) when the symbol breaks these rules.
std::optional<Hall_Inversion> read_inversion(Hall_Text& text) {
  Hall_Inversion inversion;
  const std::string_view buffer = text.buffer();
  if (buffer[0] == '-') {
    inversion.centring_code = 2;
    inversion.letter_position = 1;
    return inversion;
  }
  const std::size_t paren = buffer.find('(');
  const std::size_t search_end = paren == std::string_view::npos ? text.length : paren;
  std::size_t minus_one = std::string_view::npos;
  for (std::size_t p = buffer.substr(0, search_end).rfind("-1"); p != std::string_view::npos && p > 0;
       p = buffer.substr(0, p).rfind("-1"))
    if (buffer[p - 1] == ' ') {
      minus_one = p;
      break;
    }
  if (minus_one == std::string_view::npos) return inversion;
  const std::size_t word_end = std::min(buffer.find(' ', minus_one), search_end);
  Vec3<int>& shift = inversion.translation;
  for (std::size_t p = minus_one + 2; p < word_end; ++p) {
    const std::size_t k = translation_letters.find(buffer[p]);
    if (k == std::string_view::npos) {
      fail(not_understood(buffer[p]));
      return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) shift[i] += translation_vectors[k][i];
  }
  for (int& s : shift) s = mod12(s);
  const std::string_view after = text::stripped(buffer.substr(word_end, search_end - word_end));
  if (!after.empty() && shift != Vec3<int>{0, 0, 0}) {
    fail(" " + std::string(detail::hall_word_after_inversion) +
         std::string(buffer.substr(minus_one, word_end - minus_one)) + ", not '" +
         std::string(after.substr(0, after.find(' '))) + "'");
    return std::nullopt;
  }
  if (shift == Vec3<int>{0, 0, 0}) {
    inversion.centring_code = 2;
  } else {
    inversion.centring_code = 0;
    if (paren != std::string_view::npos) inversion.shift_start = paren;
    inversion.full_length = text.length;
    text.length = minus_one >= 1 ? minus_one - 1 : 0;  // drop the blank before "-1" and all after it
  }
  return inversion;
}

// The origin shift that ends the symbol, in twelfths; start is the position
// of its parenthesis, length that of the symbol. The shift is written as
// three whole numbers of twelfths separated by blanks ("(0 0 -1)", "(0 0
// 10)"), or as the operator of a pure translation ("(x,y,z+5/12)"); a shift
// written without blanks ("(0-10)") is read digit by digit.
std::optional<Vec3<int>> read_origin_shift(const Hall_Text& text, std::size_t start, std::size_t length) {
  if (text.buffer()[length - 1] != ')') {
    fail(" The origin shift of the Hall symbol lacks its closing parenthesis");
    return std::nullopt;
  }
  const std::string_view inside = text::stripped(text.buffer().substr(start + 1, length - start - 2));
  if (inside.find(',') != std::string_view::npos) {
    // A change of basis written as an operator: read only when it is an
    // origin shift, x+p,y+q,z+r with p, q, r in twelfths.
    const std::string shown = "(" + std::string(inside) + ")";
    if (inside.find_first_of("ABC") != std::string_view::npos) {
      fail(" The change of basis " + shown + " is no origin shift");
      return std::nullopt;
    }
    Mat3<int> rotation{};
    Vec3<float> shift{};
    read_xsym(inside, 1, rotation, shift);
    if (symm_error) {
      const std::string why(text::stripped(symm_error_text));
      init_err_symm();
      fail(" The change of basis " + shown + " is no operator: " + why);
      return std::nullopt;
    }
    Vec3<int> twelfths{};
    for (int i = 0; i < 3; ++i) {
      const float x = 12.0f * shift[i];
      if (std::fabs(x - std::round(x)) > 0.012f) {
        fail(" The change of basis " + shown + " shifts the origin by no multiple of 1/12");
        return std::nullopt;
      }
      twelfths[i] = static_cast<int>(std::lround(x)) % 12;
    }
    if (rotation != detail::identity_rotation) {
      fail(" The change of basis " + shown + " is no origin shift");
      return std::nullopt;
    }
    return twelfths;
  }
  for (char c : inside)
    if (!(c == ' ' || c == '-' || c == '+' || (c >= '0' && c <= '9'))) {
      fail(not_understood(c));
      return std::nullopt;
    }
  Vec3<int> origin_shift{};
  if (inside.find(' ') != std::string_view::npos) {
    // Whole numbers separated by blanks.
    std::vector<std::string_view> words;
    for (std::size_t p = 0; p < inside.size();) {
      const std::size_t e = std::min(inside.find(' ', p), inside.size());
      if (e > p) words.push_back(inside.substr(p, e - p));
      p = e + 1;
    }
    if (words.size() != 3) {
      fail(" The origin shift of the Hall symbol has " + std::to_string(words.size()) + " components, not three");
      return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) {
      std::string_view w = words[static_cast<std::size_t>(i)];
      const int sign = (!w.empty() && w[0] == '-') ? -1 : 1;
      if (!w.empty() && (w[0] == '-' || w[0] == '+')) w.remove_prefix(1);
      if (w.empty() || w.size() > 6 || w.find_first_of("+-") != std::string_view::npos) {
        fail(" The origin shift of the Hall symbol has a component that is no whole number of twelfths");
        return std::nullopt;
      }
      int value = 0;
      for (char c : w) value = 10 * value + (c - '0');
      origin_shift[i] = sign * (value % 12);  // a whole cell moves nothing
    }
    return origin_shift;
  }
  int component = 0;
  int sign = 1;
  for (char c : inside) {
    if (c == '-' || c == '+') {
      sign = c == '-' ? -1 : 1;
      continue;
    }
    if (component == 3) {
      fail(" The origin shift of the Hall symbol has more than three components");
      return std::nullopt;
    }
    origin_shift[component++] = (c - '0') * sign;
    sign = 1;
  }
  if (component != 3) {
    fail(" The origin shift of the Hall symbol has " + std::to_string(component) + " components, not three");
    return std::nullopt;
  }
  return origin_shift;
}

// One rotation element read: its operator (translation in twelfths), order
// and axis.
struct Hall_Element {
  Augmented matrix{};
  int order = 0;
  int axis = 0;
};

// The translation of an element from its letters and its screw digit (the
// digit replaces what the letters before it gave).
std::optional<Vec3<int>> element_translation(std::string_view buffer, std::size_t first, std::size_t end,
                                             int order, int axis) {
  Vec3<int> running{};
  for (std::size_t q = first; q <= end; ++q) {
    const char c = buffer[q];
    const std::size_t t = translation_letters.find(c);
    if (t != std::string_view::npos) {
      for (int i = 0; i < 3; ++i) running[i] += translation_vectors[t][i];
    } else if (c >= '1' && c <= '5') {
      if (order != 3 && order != 4 && order != 6) {
        fail(" A screw digit of the Hall symbol stands on a rotation of order other than 3, 4 or 6");
        return std::nullopt;
      }
      if (axis > axis_z) {
        fail(" A screw digit of the Hall symbol stands on a diagonal axis");
        return std::nullopt;
      }
      const int d = c - '0';
      running = {0, 0, 0};
      running[axis - 1] = order == 6 ? 2 * d : 12 * d / order;
    }
  }
  return running;
}

// The rotation of an order (by its index in "12346") about an axis; the face
// diagonals, for two-folds after the first element, depend on the first
// element's axis.
Optional_Rotation element_rotation(std::size_t order_index, int order, int axis, int place, int first_axis) {
  if (axis <= axis_z) return axis_rotations[order_index][axis - 1];
  if (axis == axis_star) return axis_rotations[order_index][3];
  if (order == 2 && place > 0 && (first_axis <= axis_z || first_axis == axis_star)) {
    const int row = first_axis == axis_star ? 3 : first_axis - 1;
    return diagonal_twofolds[row][axis - axis_prime];
  }
  return none;
}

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

// The element in buffer[start..end] at a place (0-based) of the symbol;
// first is the element at place 0 when this one is not.
std::optional<Hall_Element> read_element(std::string_view buffer, std::size_t start, std::size_t end, int place,
                                         const Hall_Element* first) {
  std::size_t p = start;
  int sign = 1;
  if (buffer[p] == '-') {
    sign = -1;
    ++p;
  }
  const std::size_t oi = p <= end ? rotation_orders.find(buffer[p]) : std::string_view::npos;
  if (oi == std::string_view::npos || buffer[p] == ' ') {
    fail(" Wrong rotation order in the Hall symbol");
    return std::nullopt;
  }
  Hall_Element element;
  element.order = rotation_orders[oi] - '0';
  for (std::size_t q = p + 1; q <= end; ++q) {
    const char c = buffer[q];
    const std::size_t a = axis_symbols.find(c);
    if (a != std::string_view::npos) element.axis = static_cast<int>(a) + 1;
    // A character of no other kind would be passed over and the symbol
    // taken for another group ("P 63/M" for "P 63").
    const bool translation = translation_letters.find(c) != std::string_view::npos;
    if (a == std::string_view::npos && !translation && !(c >= '1' && c <= '5')) {
      fail(not_understood(c));
      return std::nullopt;
    }
  }
  if (element.axis == 0) element.axis = default_axis(place, element.order, first ? first->order : element.order);
  const std::optional<Vec3<int>> translation = element_translation(buffer, p + 1, end, element.order, element.axis);
  if (!translation) return std::nullopt;
  const Optional_Rotation rotation =
      element_rotation(oi, element.order, element.axis, place, first ? first->axis : 0);
  if (!rotation.exists) {
    fail(" No rotation of the Hall symbol has this order about this axis");
    return std::nullopt;
  }
  element.matrix = identity_augmented();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) element.matrix[i][j] = sign * rotation.rows[i][j];
    element.matrix[i][3] = (*translation)[i];
  }
  return element;
}

// The rotation elements after the lattice letter, each ended by a blank, and
// the origin shift when one closes the symbol.
struct Hall_Elements {
  std::vector<Hall_Element> elements;
  std::optional<Vec3<int>> origin_shift;
};

std::optional<Hall_Elements> read_elements(const Hall_Text& text, std::size_t start) {
  Hall_Elements read;
  read.elements.reserve(max_elements);
  const std::size_t length = text.length;
  while (start < length) {
    std::size_t end = text.buffer().find(' ', start);
    end = (end == std::string::npos || end >= length) ? length - 1 : end - 1;
    if (text.buffer()[start] == '(') {
      read.origin_shift = read_origin_shift(text, start, length);
      if (!read.origin_shift) return std::nullopt;
      break;
    }
    if (read.elements.size() == max_elements) {
      fail(" The Hall symbol has more than four rotation elements");
      return std::nullopt;
    }
    const Hall_Element* first = read.elements.empty() ? nullptr : &read.elements.front();
    const auto element = read_element(text.buffer(), start, end, static_cast<int>(read.elements.size()), first);
    if (!element) return std::nullopt;
    read.elements.push_back(*element);
    start = end + 2;
  }
  return read;
}

// ---- The operator table ------------------------------------------------------------

// Moves the origin by v: t := t + v - R v for every element.
void shift_origin(std::vector<Hall_Element>& elements, const Vec3<int>& v) {
  for (Hall_Element& e : elements)
    for (int i = 0; i < 3; ++i) {
      int rv = 0;
      for (int j = 0; j < 3; ++j) rv += e.matrix[i][j] * v[j];
      e.matrix[i][3] += v[i] - rv;
    }
}

// q is in the table modulo the lattice.
bool known(const Operator_Table& table, const Augmented& q, char lattice) {
  const std::int64_t qk = rotation_key(q);
  for (int n = table.first[Operator_Table::bucket(qk)]; n >= 0; n = table.next[static_cast<std::size_t>(n)]) {
    if (table.keys[static_cast<std::size_t>(n)] != qk) continue;
    const Augmented& e = table.entries[static_cast<std::size_t>(n)];
    if (same(e, q)) return true;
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

// The identity and the generators, closed over the ordered pairs i <= j pass
// after pass, modulo the lattice. A lone identity element adds nothing.
// False (with the error set) when the table outgrows max_table entries.
bool closed_table(std::span<const Hall_Element> elements, char lattice, Operator_Table& table) {
  table.clear();
  table.push_back(identity_augmented());
  if (!(elements.size() == 1 && elements[0].order == 1)) {
    for (const Hall_Element& e : elements) {
      Augmented g = e.matrix;
      for (int i = 0; i < 3; ++i) g[i][3] = mod12(g[i][3]);
      table.push_back(g);
    }
  }
  bool grown = !elements.empty();
  // A pair of entries that were both in the table at the start of the last
  // pass was multiplied in it, and its product is in the table since: each
  // pass needs only the pairs with a newer entry, and finds the same entries
  // in the same order as a pass over every pair.
  std::size_t examined = 0;
  while (grown) {
    grown = false;
    const std::size_t size = table.size;
    for (std::size_t i = 0; i < size; ++i)
      for (std::size_t j = i < examined ? std::max(i, examined) : i; j < size; ++j) {
        Augmented q = product(table.entries[i], table.permutations[i], table.entries[j]);
        reduce_by_centring(lattice, q[0][3], q[1][3], q[2][3]);
        if (known(table, q, lattice)) continue;
        if (static_cast<int>(table.size) == max_table) {
          fail(" Dimension of Table exceeded (II)");
          return false;
        }
        table.push_back(q);
        grown = true;
      }
    examined = size;
  }
  return true;
}

}  // namespace

// ---- Decoding ------------------------------------------------------------------------

namespace detail {

Reduced_Set decode_hall(std::string_view hall_symbol) {
  Reduced_Set r;
  r.n_generators = 1;
  init_err_symm();

  Hall_Text text = normalised_hall_text(hall_symbol);
  if (text.length == 0) {
    fail(" IBRAVL is Equal Zero");
    return r;
  }
  const std::optional<Hall_Inversion> read_centre = read_inversion(text);
  if (!read_centre) return r;
  const Hall_Inversion& inversion = *read_centre;
  r.centring_code = inversion.centring_code;

  const std::size_t at = inversion.letter_position;
  const char lattice = at < text.length ? text.buffer()[at] : ' ';
  const std::size_t li = lattice_letters.find(lattice);
  if (li == std::string_view::npos || lattice == ' ') {
    fail(" IBRAVL is Equal Zero");
    return r;
  }
  r.lattice_index = static_cast<int>(li) + 1;
  // The elements begin after one blank.
  if (at + 1 < text.length && text.buffer()[at + 1] != ' ') {
    fail(not_understood(text.buffer()[at + 1]));
    return r;
  }

  std::optional<Hall_Elements> read = read_elements(text, at + 2);
  if (!read) return r;
  // A Hall symbol holds at least one matrix symbol after its lattice ("P 1",
  // "-P 1"); an inversion off the origin ("-1n"), cut from the elements
  // above, is one.
  if (read->elements.empty() && inversion.centring_code != 0) {
    fail(std::string(" ") + std::string(detail::hall_symbol_without_matrix));
    return r;
  }
  if (inversion.shift_start) {
    read->origin_shift = read_origin_shift(text, *inversion.shift_start, inversion.full_length);
    if (!read->origin_shift) return r;
  }
  // The origin shift moves the whole group: the rotation elements and the
  // inversion, which then lies at the shift (plus where the symbol put it).
  Vec3<int> inversion_translation = r.centring_code == 0 ? inversion.translation : Vec3<int>{0, 0, 0};
  if (read->origin_shift) {
    shift_origin(read->elements, *read->origin_shift);
    if (r.centring_code != 1) {
      for (int i = 0; i < 3; ++i) inversion_translation[i] = mod12(inversion_translation[i] + 2 * (*read->origin_shift)[i]);
      r.centring_code = inversion_translation == Vec3<int>{0, 0, 0} ? 2 : 0;
    }
  }
  if (r.centring_code == 0)
    for (int i = 0; i < 3; ++i) r.centre[i] = static_cast<float>(inversion_translation[i]) / 12.0f * 0.5f;
  const auto k = static_cast<int>(read->elements.size());
  if (!(k == 1 && read->elements[0].order == 1)) r.n_generators = k;
  Operator_Table table;
  if (!closed_table(read->elements, lattice, table)) return r;
  const std::size_t n_generators = (k == 1 && read->elements[0].order == 1) ? 0 : read->elements.size();
  if (!describes_a_space_group(table, n_generators, lattice, r.centring_code, inversion_translation)) {
    fail(" The Hall symbol does not describe a space group");
    return r;
  }

  r.rotations.reserve(table.size);
  r.translations.reserve(table.size);
  for (const Augmented& e : table) {
    Mat3<int> rotation{};
    Vec3<float> translation{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) rotation[i][j] = e[i][j];
      translation[i] = static_cast<float>(e[i][3]) / 12.0f;
    }
    r.rotations.push_back(rotation);
    r.translations.push_back(translation);
  }
  int code = 0;
  char family = ' ';
  get_crystal_system_r_op(r.rotations, code, family);
  r.system_code = code;
  r.lattice_symbol = std::string(1, family) + lattice;
  r.lattice = *lattice_of_letter(lattice, {});
  return r;
}

}  // namespace detail

void get_so_from_hall(int& system_code, int& centring_code, int& lattice_index, int& n,
                      Decoded_Rotations& rotations, Decoded_Translations& translations,
                      std::string& lattice_symbol, Vec3<float>& centre, int& n_generators,
                      std::string_view hall_symbol) {
  const detail::Reduced_Set r = detail::decode_hall(hall_symbol);
  system_code = r.system_code;
  centring_code = r.centring_code;
  lattice_index = r.lattice_index;
  lattice_symbol = r.lattice_symbol;
  centre = r.centre;
  n_generators = r.n_generators;
  rotations = {};
  translations = {};
  n = static_cast<int>(r.rotations.size());
  std::copy(r.rotations.begin(), r.rotations.end(), rotations.begin());
  std::copy(r.translations.begin(), r.translations.end(), translations.begin());
  // The symbol's lattice becomes the current lattice.
  if (n > 0) latsym(std::string(1, r.lattice.letter));
}

std::string unambiguous_hall_symbol(std::string_view hall_symbol) {
  std::string symbol(text::trimmed(hall_symbol));
  const std::string key = string_utilities::u_case(text::stripped(symbol));
  if (key.empty()) return symbol;
  if (symmetry_tables::spgr_info.empty()) symmetry_tables::set_spgr_info();
  const int row = symmetry_tables::first_row_of_hm_symbol(key);
  if (row == 0) return symbol;
  const std::string& hall_of_row = symmetry_tables::spgr_info[zero_based(row)].hall_symbol;
  if (string_utilities::u_case(text::stripped(hall_of_row)) == key) return symbol;
  // The first rotation follows the lattice word: its order, a screw digit,
  // then the axis, which Hall's rules take as z when it is not written.
  const std::size_t letter = symbol.find_first_not_of(" -");
  const std::size_t word = symbol.find_first_not_of(' ', symbol.find(' ', letter));
  if (letter == std::string::npos || word == std::string::npos) return symbol;
  std::size_t at = word + (symbol[word] == '-' ? 1 : 0);
  if (at >= symbol.size() || symbol[at] < '2' || symbol[at] > '6') return symbol;
  ++at;
  if (at < symbol.size() && symbol[at] >= '1' && symbol[at] <= '5') ++at;
  symbol.insert(at, 1, 'z');
  return symbol;
}

}  // namespace tlvr::crystallographic_symmetry
