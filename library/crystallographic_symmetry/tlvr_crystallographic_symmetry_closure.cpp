// Centring vectors found among pure translations, and groups closed from
// generator operators in integer steps of 1/24 of the cell edges.
#include <algorithm>  // min, max
#include <array>
#include <cmath>  // fabs, lround
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_math_3d.h"       // determ_a_i
#include "tlvr_math_general.h"  // modulo_lat

namespace tlvr::crystallographic_symmetry {

using namespace detail;

namespace {

constexpr float vector_tolerance = 0.0006f;

// Generators of no finite group whose products outgrow the integers before
// they outgrow the table (a table of non-crystallographic rotations).
constexpr std::string_view no_finite_group =
    " The generators make no finite group: the entries of an operator product overflow";

// ---- Real vectors of the centring ---------------------------------------

bool is_null(const Vec3<float>& v) {
  return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) < vector_tolerance;
}

bool same_vector(const Vec3<float>& a, const Vec3<float>& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < vector_tolerance;
}

int vector_order(const Vec3<float>& v) {
  int order = 0;
  for (float c : v)
    if (std::fabs(c) > vector_tolerance) order = std::max(order, static_cast<int>(std::lround(1.0f / std::fabs(c))));
  return order;
}

// ---- Operators in steps of 1/24 ----------------------------------------------

// Translations in whole steps of 1/24 of the cell edges: the twelfths of
// every space group in a tabulated setting, and the eighths that an origin
// moved by a quarter or an eighth of a cell edge gives its operators.
constexpr int steps = closure_steps;
constexpr float steps_f = static_cast<float>(closure_steps);
using Steps = std::array<int, 3>;
// Remainder in 0..steps-1 of any integer.
int mod_steps(int i) {
  const int r = i % steps;
  return r < 0 ? r + steps : r;
}


struct Table_Operator {
  Mat3<int> rotation{};
  Steps t{};
};



Steps to_steps(const Vec3<float>& v) {
  Steps t{};
  for (int i = 0; i < 3; ++i) t[i] = mod_steps(nint(steps_f * v[i]));
  return t;
}


// The lattice of a closure: its centring vectors in steps (the origin
// excluded). Translations are kept reduced modulo the lattice: among the
// translation and its centred copies the one with the smallest sum of
// components, the first met on a tie, so that a conventional lattice keeps
// its tabulated representatives.
struct Closure_Lattice {
  std::vector<Steps> vectors;

  Steps reduced(const Steps& t) const {
    Steps best{mod_steps(t[0]), mod_steps(t[1]), mod_steps(t[2])};
    const Steps start = best;
    for (const auto& l : vectors) {
      Steps c{mod_steps(start[0] - l[0]), mod_steps(start[1] - l[1]), mod_steps(start[2] - l[2])};
      if (c[0] + c[1] + c[2] < best[0] + best[1] + best[2]) best = c;
    }
    return best;
  }

  bool is_lattice(const Steps& d) const {
    Steps m{mod_steps(d[0]), mod_steps(d[1]), mod_steps(d[2])};
    if (m == Steps{0, 0, 0}) return true;
    for (const auto& l : vectors)
      if (Steps{mod_steps(l[0]), mod_steps(l[1]), mod_steps(l[2])} == m) return true;
    return false;
  }
};

// a b, its translation reduced modulo the lattice. False when an entry of
// the product's rotation does not fit an int (only generators that make no
// finite group get there).
bool product(const Table_Operator& a, const Table_Operator& b, const Closure_Lattice& lattice, Table_Operator& p) {
  if (!checked_rotation_product(a.rotation, b.rotation, p.rotation)) return false;
  Steps t{};
  for (int i = 0; i < 3; ++i) {
    // b.t lies in 0..23 and a's entries fit an int: no overflow in 64 bits.
    long long s = a.t[i];
    for (int k = 0; k < 3; ++k) s += static_cast<long long>(a.rotation[i][k]) * b.t[k];
    t[i] = static_cast<int>(s % steps);
  }
  p.t = lattice.reduced(t);
  return true;
}

// The image of a translation under a rotation, in steps within the cell.
Steps rotated_steps(const Mat3<int>& rotation, const Steps& v) {
  Steps r{};
  for (int i = 0; i < 3; ++i) {
    long long sum = 0;
    for (int k = 0; k < 3; ++k) sum += static_cast<long long>(rotation[i][k]) * v[k];
    r[i] = mod_steps(static_cast<int>(sum % steps));
  }
  return r;
}

// The conventional vectors of each lattice letter by lattice number 1..7
// (P A B C I R F).
constexpr std::string_view lattice_letters = "PABCIRFZ";

std::vector<Vec3<float>> conventional_vectors(int lattice_index) {
  const float third = 1.0f / 3.0f, two_thirds = 2.0f / 3.0f;
  switch (lattice_index) {
    case 2: return {{0.0f, 0.5f, 0.5f}};
    case 3: return {{0.5f, 0.0f, 0.5f}};
    case 4: return {{0.5f, 0.5f, 0.0f}};
    case 5: return {{0.5f, 0.5f, 0.5f}};
    case 6: return {{two_thirds, third, third}, {third, two_thirds, two_thirds}};
    case 7: return {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}};
    default: return {};
  }
}

// The most rotations a crystallographic point group holds (m-3m).
constexpr int max_point_group_order = 48;

// Index (from 0) of the table entry of a rotation, or -1.
int index_of_rotation(const std::vector<Table_Operator>& table, const Mat3<int>& rotation) {
  for (std::size_t m = 0; m < table.size(); ++m)
    if (table[m].rotation == rotation) return static_cast<int>(m);
  return -1;
}

Vec3<float> real_translation(const Steps& t) {
  return {static_cast<float>(t[0]) / steps_f, static_cast<float>(t[1]) / steps_f, static_cast<float>(t[2]) / steps_f};
}

// What a closure that outgrows every point group says: the product that
// brought the 49th rotation.
std::string beyond_every_group(const Table_Operator& a, const Table_Operator& b, const Table_Operator& q) {
  return " The operators do not close into a group: " + get_symsymbi(a.rotation, real_translation(a.t), 30) +
         " times " + get_symsymbi(b.rotation, real_translation(b.t), 30) + " is " +
         get_symsymbi(q.rotation, real_translation(q.t), 30) + ", beyond the 48 rotations of any point group";
}

}  // namespace

// ---- Centring vectors ---------------------------------------------------------

void get_centring_vectors(int& n_centring, std::vector<Vec3<float>>& centring, char& latt_letter) {
  latt_letter = 'P';
  n_centring = std::clamp<int>(n_centring, 0, static_cast<int>(centring.size()));
  if (n_centring == 0) {
    centring.clear();
    return;
  }
  // Vectors are taken into the cell first: a whole-cell part is no centring.
  std::vector<Vec3<float>> list;
  for (int j = 0; j < n_centring; ++j) {
    Vec3<float> v = math_general::modulo_lat(centring[j]);
    for (float& c : v)
      if (c > 1.0f - vector_tolerance) c = 0.0f;
    if (is_null(v)) continue;
    bool seen = false;
    for (const auto& w : list) seen = seen || same_vector(v, w);
    if (!seen) list.push_back(v);
  }
  if (list.empty()) {
    centring.clear();
    n_centring = 0;
    return;
  }
  // No more multiples of a vector are taken than the list can hold: a
  // vector such as (0.0003, 0, 0) would otherwise make thousands.
  const auto order_of = [](const Vec3<float>& v) { return std::min(vector_order(v), max_centring_vectors + 1); };
  std::vector<int> orders;
  for (const auto& v : list) orders.push_back(order_of(v));

  bool added = true;
  const auto full = [&] { return static_cast<int>(list.size()) >= max_centring_vectors; };
  while (added && !full()) {
    added = false;
    const std::size_t l0 = list.size();
    for (std::size_t j = 0; j < l0 && !full(); ++j) {
      const std::size_t l1 = list.size();
      for (std::size_t k = j; k < l1 && !full(); ++k) {
        for (int l = 0; l <= orders[j] && !full(); ++l)
          for (int m = 0; m <= orders[k] && !full(); ++m) {
            Vec3<float> w{};
            for (int i = 0; i < 3; ++i) w[i] = static_cast<float>(l) * list[j][i] + static_cast<float>(m) * list[k][i];
            w = math_general::modulo_lat(w);
            if (is_null(w) || w[0] > 0.9994f || w[1] > 0.9994f || w[2] > 0.9994f) continue;
            bool seen = false;
            for (const auto& u : list) seen = seen || same_vector(w, u);
            if (seen || static_cast<int>(list.size()) >= max_centring_vectors) continue;
            list.push_back(w);
            orders.push_back(order_of(w));
            added = true;
          }
      }
    }
  }
  centring = list;
  n_centring = static_cast<int>(list.size());

  const float third = 1.0f / 3.0f, two_thirds = 2.0f / 3.0f;
  const Vec3<float> a{0.0f, 0.5f, 0.5f}, b{0.5f, 0.0f, 0.5f}, c{0.5f, 0.5f, 0.0f}, i_vec{0.5f, 0.5f, 0.5f};
  const Vec3<float> r1{two_thirds, third, third}, r2{third, two_thirds, two_thirds};
  auto is_r = [&](const Vec3<float>& v) { return same_vector(v, r1) || same_vector(v, r2); };
  auto is_face = [&](const Vec3<float>& v) { return same_vector(v, a) || same_vector(v, b) || same_vector(v, c); };
  switch (n_centring) {
    case 1:
      if (same_vector(list[0], i_vec)) latt_letter = 'I';
      else if (same_vector(list[0], a)) latt_letter = 'A';
      else if (same_vector(list[0], b)) latt_letter = 'B';
      else if (same_vector(list[0], c)) latt_letter = 'C';
      else latt_letter = 'Z';
      break;
    case 2: latt_letter = (is_r(list[0]) && is_r(list[1])) ? 'R' : 'Z'; break;
    case 3: latt_letter = (is_face(list[0]) && is_face(list[1]) && is_face(list[2])) ? 'F' : 'Z'; break;
    default: latt_letter = 'Z'; break;
  }
}

// ---- Closure from generators ----------------------------------------------------

void get_so_from_gener(int& system_code, int& centring_code, int& lattice_index, int& n,
                       std::vector<Mat3<int>>& rotations, std::vector<Vec3<float>>& translations,
                       std::string& lattice_symbol, Vec3<float>& centre, int& n_generators, char& lattice_letter,
                       int& n_centring, std::vector<Vec3<float>>& centring_vectors) {
  system_code = 0;
  centring_code = 1;
  lattice_index = 0;
  centre = {0.0f, 0.0f, 0.0f};
  lattice_symbol = "  ";
  lattice_letter = ' ';
  n_generators = 0;
  n_centring = 0;
  centring_vectors.clear();
  Lat_Num = 0;
  Lat_Tr.fill({0.0f, 0.0f, 0.0f});

  const int g = std::clamp<int>(n, 0, static_cast<int>(std::min(rotations.size(), translations.size())));
  std::vector<Mat3<int>> rot(rotations.begin(), rotations.begin() + g);
  std::vector<Vec3<float>> tra(translations.begin(), translations.begin() + g);
  // The closure counts translations in steps of 1/24 of the cell edges; a
  // generator with any other ("x+2/67,y,z") is refused before it makes an
  // endless lattice.
  for (int i = 0; i < g; ++i)
    for (int c = 0; c < 3; ++c) {
      if (in_closure_steps(tra[i][c])) continue;
      raise_error(symm_error, symm_error_text, translation_off_steps_message(i + 1, get_symsymbi(rot[i], tra[i], 60)));
      return;
    }
  // The pure translations of the group form its lattice, taken modulo whole
  // cells: those given, their sums, their images under every rotation, and
  // those the products give (the cube of x-y+2/3,x+1/3,-z+1/3 times its
  // inversion is (2/3,1/3,1/3); a four-fold turns (1/2,0,0) into
  // (0,1/2,0); -x,y,z+1/3 twice is (0,0,2/3)). Every rotation stands once in
  // the table, with its translation reduced modulo the lattice found so far;
  // an operator whose rotation is there with a translation that differs by
  // no lattice vector makes that difference a lattice vector, and the
  // closure goes on until neither the table nor the lattice grows.
  Closure_Lattice lattice;
  std::vector<Table_Operator> table{{identity_rotation, {0, 0, 0}}};
  std::string overflow;
  // Adds a pure translation with everything it makes: sums with the points
  // there are and images under the rotations of the table. False (with the
  // reason) when the lattice outgrows the points the module holds.
  const auto add_lattice_vector = [&](const Steps& d) {
    std::vector<Steps> pending{{mod_steps(d[0]), mod_steps(d[1]), mod_steps(d[2])}};
    while (!pending.empty()) {
      const Steps v = pending.back();
      pending.pop_back();
      if (lattice.is_lattice(v)) continue;
      if (static_cast<int>(lattice.vectors.size()) >= max_centring_vectors) {
        overflow = " The operators do not close into a group: their products make more pure translations than "
                   "the points of any lattice";
        return false;
      }
      const std::vector<Steps> before = lattice.vectors;
      lattice.vectors.push_back(v);
      for (const Steps& l : before) pending.push_back({mod_steps(l[0] + v[0]), mod_steps(l[1] + v[1]), mod_steps(l[2] + v[2])});
      pending.push_back({mod_steps(2 * v[0]), mod_steps(2 * v[1]), mod_steps(2 * v[2])});
      for (const Table_Operator& e : table) pending.push_back(rotated_steps(e.rotation, v));
    }
    for (Table_Operator& e : table) e.t = lattice.reduced(e.t);
    return true;
  };
  // Takes an operator into the table: a new rotation is appended (with the
  // images of the lattice under it), a known one may give a lattice vector.
  // False when the closure cannot go on (error set).
  bool grown = false;
  const auto take = [&](const Table_Operator& op) {
    const int m = index_of_rotation(table, op.rotation);
    if (m >= 0) {
      const Steps& u = table[static_cast<std::size_t>(m)].t;
      const Steps d{op.t[0] - u[0], op.t[1] - u[1], op.t[2] - u[2]};
      if (lattice.is_lattice(d)) return true;
      grown = true;
      if (add_lattice_vector(d)) return true;
      raise_error(symm_error, symm_error_text, overflow);
      return false;
    }
    if (static_cast<int>(table.size()) >= max_point_group_order) return false;
    table.push_back({op.rotation, lattice.reduced(op.t)});
    grown = true;
    const std::vector<Steps> points = lattice.vectors;
    for (const Steps& l : points) {
      const Steps r = rotated_steps(op.rotation, l);
      if (!lattice.is_lattice(r) && !add_lattice_vector(r)) {
        raise_error(symm_error, symm_error_text, overflow);
        return false;
      }
    }
    return true;
  };
  for (int i = 0; i < g; ++i) {
    if (rot[i] != identity_rotation) continue;
    if (!add_lattice_vector(to_steps(tra[i]))) {
      raise_error(symm_error, symm_error_text, overflow);
      return;
    }
    rot[i] = zero_rotation;
  }
  for (int i = 0; i < g; ++i) {
    if (rot[i] == zero_rotation) continue;
    // A generator counts once for its rotation: a second one with the same
    // rotation gives a lattice vector.
    if (rot[i] != minus_identity_rotation && index_of_rotation(table, rot[i]) < 0) ++n_generators;
    const Table_Operator op{rot[i], to_steps(tra[i])};
    if (!take(op)) {
      if (!symm_error) raise_error(symm_error, symm_error_text, beyond_every_group(table.back(), op, op));
      return;
    }
  }
  // Closure: products of every ordered pair present at the start of a pass,
  // until a pass adds neither an operator nor a lattice vector. A
  // crystallographic point group holds at most 48 rotations: a product
  // beyond them shows that the operators close into no space group.
  for (grown = true; grown;) {
    grown = false;
    const std::size_t size = table.size();
    for (std::size_t i = 0; i < size; ++i)
      for (std::size_t j = 0; j < size; ++j) {
        Table_Operator q;
        if (!product(table[i], table[j], lattice, q)) {
          raise_error(symm_error, symm_error_text, no_finite_group);
          return;
        }
        if (!take(q)) {
          if (!symm_error) raise_error(symm_error, symm_error_text, beyond_every_group(table[i], table[j], q));
          return;
        }
      }
  }

  // The lattice found, named: a conventional one keeps its tabulated
  // vectors (and with them the translations of the operators), any other is
  // lattice Z with the vectors found.
  std::vector<Vec3<float>> vectors;
  for (const Steps& l : lattice.vectors) vectors.push_back(real_translation(l));
  int count = static_cast<int>(vectors.size());
  get_centring_vectors(count, vectors, lattice_letter);
  vectors.resize(static_cast<std::size_t>(count));
  const auto pos = lattice_letters.find(lattice_letter);
  lattice_index = pos == std::string_view::npos ? 8 : static_cast<int>(pos) + 1;
  if (count == 0) lattice_index = 1, lattice_letter = 'P';
  if (lattice_index < 8) {
    vectors = conventional_vectors(lattice_index);
    lattice.vectors.clear();
    for (const auto& v : vectors) lattice.vectors.push_back(to_steps(v));
    for (Table_Operator& e : table) e.t = lattice.reduced(e.t);
  }
  n_centring = static_cast<int>(vectors.size());
  centring_vectors = vectors;
  if (lattice_index == 8)
    latsym(std::string(1, lattice_letter), n_centring, vectors);
  else
    latsym(std::string(1, lattice_letter));

  // An inversion produced by the closure: the reduced set is the proper
  // half, and the inversion gives the centre.
  std::vector<Table_Operator> reduced;
  const Table_Operator* inversion = nullptr;
  for (const auto& op : table)
    if (op.rotation == minus_identity_rotation) {
      inversion = &op;
      break;
    }
  if (inversion != nullptr) {
    if (centring_code == 1) {
      if (inversion->t == Steps{0, 0, 0}) {
        centring_code = 2;
      } else {
        centring_code = 0;
        for (int c = 0; c < 3; ++c) centre[c] = 0.5f * static_cast<float>(inversion->t[c]) / steps_f;
      }
    }
    for (const auto& op : table)
      if (math_3d::determ_a_i(op.rotation) > 0) reduced.push_back(op);
  } else {
    reduced = table;
  }
  if (static_cast<int>(reduced.size()) > max_reduced_operators) {
    raise_error(symm_error, symm_error_text,
                " The operators do not close into a group: they give " + std::to_string(reduced.size()) +
                    " operators of proper rotations per lattice point, more than any point group holds");
    return;
  }

  n = static_cast<int>(reduced.size());
  rotations.assign(n, zero_rotation);
  translations.assign(n, {0.0f, 0.0f, 0.0f});
  for (int k = 0; k < n; ++k) {
    rotations[k] = reduced[k].rotation;
    for (int c = 0; c < 3; ++c) translations[k][c] = static_cast<float>(reduced[k].t[c]) / steps_f;
  }
  char family = ' ';
  get_crystal_system_r_op(std::span<const Mat3<int>>(rotations.data(), n), system_code, family);
  lattice_symbol = std::string{family, lattice_letters[lattice_index - 1]};
}

void get_so_from_gener(int& system_code, int& centring_code, int& lattice_index, int& n,
                       std::vector<Mat3<int>>& rotations, std::vector<Vec3<float>>& translations,
                       std::string& lattice_symbol, Vec3<float>& centre, int& n_generators, char& lattice_letter) {
  int n_centring = 0;
  std::vector<Vec3<float>> vectors;
  get_so_from_gener(system_code, centring_code, lattice_index, n, rotations, translations, lattice_symbol, centre,
                    n_generators, lattice_letter, n_centring, vectors);
}

}  // namespace tlvr::crystallographic_symmetry
