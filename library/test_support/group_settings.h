// Space groups in settings of our choosing, for tests and for the outside
// readers' checks: seeded random changes of basis (unimodular matrices) and
// origin shifts of the tabulated groups, with the operators of each group in
// its new setting worked out here, apart from the library's change of
// setting, and the group's tabulated generators written in that setting.
#pragma once

#include <algorithm>  // max
#include <array>
#include <cmath>      // floor, fabs, lround, round
#include <cstdlib>    // abs
#include <random>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_symmetry_tables.h"

namespace tlvr::test_support {

namespace group_settings_detail {
namespace cs = crystallographic_symmetry;
}

// One setting of a tabulated group: its number, the matrix S whose columns
// are the new basis vectors in the old basis (determinant 1), and the new
// origin in 1/24 of the old cell edges.
struct Group_Setting {
  int number = 1;
  crystallographic_symmetry::Mat3<int> s{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<int, 3> origin_24{};

  crystallographic_symmetry::Mat3<float> matrix() const {
    crystallographic_symmetry::Mat3<float> m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(s[i][j]);
    return m;
  }
  crystallographic_symmetry::Vec3<float> origin() const {
    return {origin_24[0] / 24.0f, origin_24[1] / 24.0f, origin_24[2] / 24.0f};
  }
  std::string text() const {
    std::string t = "group " + std::to_string(number) + ", columns";
    for (int j = 0; j < 3; ++j) {
      t += " (";
      for (int i = 0; i < 3; ++i) t += std::to_string(s[i][j]) + (i < 2 ? "," : ")");
    }
    t += ", origin (" + std::to_string(origin_24[0]) + "," + std::to_string(origin_24[1]) + "," +
         std::to_string(origin_24[2]) + ")/24";
    return t;
  }
};

// The inverse of an integer matrix of determinant 1 (its adjugate).
inline crystallographic_symmetry::Mat3<int> unimodular_inverse(const crystallographic_symmetry::Mat3<int>& a) {
  crystallographic_symmetry::Mat3<int> b{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      b[i][j] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
    }
  return b;
}

inline crystallographic_symmetry::Mat3<int> product_of(const crystallographic_symmetry::Mat3<int>& a,
                                                       const crystallographic_symmetry::Mat3<int>& b) {
  crystallographic_symmetry::Mat3<int> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// An operator of the old setting in the new one: S^-1 W S and
// S^-1 (t + W p - p), the translation reduced into [0, 1).
inline crystallographic_symmetry::Seitz_Operator_Type in_setting(const crystallographic_symmetry::Seitz_Operator_Type& op,
                                                                 const Group_Setting& setting) {
  const auto si = unimodular_inverse(setting.s);
  crystallographic_symmetry::Seitz_Operator_Type moved;
  moved.Rotation = product_of(product_of(si, op.Rotation), setting.s);
  std::array<double, 3> u{};
  for (int i = 0; i < 3; ++i) {
    double wp = 0.0;
    for (int k = 0; k < 3; ++k) wp += op.Rotation[i][k] * setting.origin_24[k] / 24.0;
    u[i] = op.Translation[i] + wp - setting.origin_24[i] / 24.0;
  }
  for (int i = 0; i < 3; ++i) {
    double t = 0.0;
    for (int k = 0; k < 3; ++k) t += si[i][k] * u[k];
    t -= std::floor(t + 1.0e-7);
    moved.Translation[i] = static_cast<float>(t);
  }
  return moved;
}

// Two operators are one modulo whole cells.
inline bool same_operator(const crystallographic_symmetry::Seitz_Operator_Type& a,
                          const crystallographic_symmetry::Seitz_Operator_Type& b) {
  if (a.Rotation != b.Rotation) return false;
  for (int i = 0; i < 3; ++i) {
    const double d = static_cast<double>(a.Translation[i]) - b.Translation[i];
    if (std::fabs(d - std::round(d)) > 1.0e-4) return false;
  }
  return true;
}

// The operators of a group (all of them, centring copies included) in the
// setting, each once.
inline std::vector<crystallographic_symmetry::Seitz_Operator_Type> operators_in_setting(
    const crystallographic_symmetry::Group_Symmetry_Type& group, const Group_Setting& setting) {
  std::vector<crystallographic_symmetry::Seitz_Operator_Type> ops;
  for (int k = 0; k < group.Multiplicity; ++k) {
    const auto moved = in_setting(group.SymOp[static_cast<std::size_t>(k)], setting);
    bool known = false;
    for (const auto& o : ops) known = known || same_operator(o, moved);
    if (!known) ops.push_back(moved);
  }
  return ops;
}

// The same set of operators, modulo whole cells.
inline bool same_operator_set(const std::vector<crystallographic_symmetry::Seitz_Operator_Type>& a,
                              const std::vector<crystallographic_symmetry::Seitz_Operator_Type>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& x : a) {
    bool found = false;
    for (const auto& y : b) found = found || same_operator(x, y);
    if (!found) return false;
  }
  return true;
}

inline std::vector<crystallographic_symmetry::Seitz_Operator_Type> operators_of(
    const crystallographic_symmetry::Group_Symmetry_Type& group) {
  return {group.SymOp.begin(), group.SymOp.begin() + std::max(0, std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size())))};
}

// Generators of the group written as operator texts of the setting: its
// centring translations, its reduced operators after the identity and, in a
// centric group, the inversion.
inline std::vector<std::string> generators_in_setting(const crystallographic_symmetry::Group_Symmetry_Type& group,
                                                      const Group_Setting& setting) {
  namespace cs = crystallographic_symmetry;
  std::vector<cs::Seitz_Operator_Type> gens;
  for (int l = 1; l < group.Num_Latt; ++l)
    gens.push_back({{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, group.Latt_trans[static_cast<std::size_t>(l)]});
  for (int k = 1; k < group.Num_Reduced; ++k) gens.push_back(group.SymOp[static_cast<std::size_t>(k)]);
  if (group.Centro_Code != 1) gens.push_back(group.SymOp[static_cast<std::size_t>(group.Num_Reduced)]);
  if (gens.empty()) gens.push_back(group.SymOp.front());
  std::vector<std::string> texts;
  for (const auto& op : gens) {
    const auto moved = in_setting(op, setting);
    texts.push_back(cs::get_symsymbi(moved.Rotation, moved.Translation));
  }
  return texts;
}

// The closure of operators modulo whole cells, worked out here in steps of
// 1/24 of the cell edges (every operator of a group in these settings has
// its translation in such steps); at most `limit` operators are made.
inline std::vector<crystallographic_symmetry::Seitz_Operator_Type> closure_of(
    const std::vector<crystallographic_symmetry::Seitz_Operator_Type>& generators, std::size_t limit = 2000) {
  namespace cs = crystallographic_symmetry;
  struct Op {
    cs::Mat3<int> r;
    std::array<int, 3> t;
    bool operator==(const Op&) const = default;
  };
  const auto steps = [](float x) { return ((static_cast<int>(std::lround(24.0 * x)) % 24) + 24) % 24; };
  std::vector<Op> set{{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}}};
  std::vector<Op> gens;
  for (const auto& g : generators) gens.push_back({g.Rotation, {steps(g.Translation[0]), steps(g.Translation[1]), steps(g.Translation[2])}});
  for (std::size_t i = 0; i < set.size() && set.size() < limit; ++i)
    for (const Op& g : gens) {
      Op p{product_of(set[i].r, g.r), {}};
      for (int a = 0; a < 3; ++a) {
        long long t = set[i].t[a];
        for (int k = 0; k < 3; ++k) t += static_cast<long long>(set[i].r[a][k]) * g.t[k];
        p.t[a] = static_cast<int>(((t % 24) + 24) % 24);
      }
      if (std::find(set.begin(), set.end(), p) == set.end()) set.push_back(p);
    }
  std::vector<cs::Seitz_Operator_Type> ops;
  for (const Op& o : set) ops.push_back({o.r, {o.t[0] / 24.0f, o.t[1] / 24.0f, o.t[2] / 24.0f}});
  return ops;
}

// A few operators of the group in the setting, drawn at random, that
// generate it: each drawn operator that the ones before do not give is
// kept, until they give the whole group. Written as operator texts.
inline std::vector<std::string> random_generators(const std::vector<crystallographic_symmetry::Seitz_Operator_Type>& group_ops,
                                                  std::mt19937& random) {
  namespace cs = crystallographic_symmetry;
  std::vector<cs::Seitz_Operator_Type> pool = group_ops, chosen;
  std::shuffle(pool.begin(), pool.end(), random);
  std::vector<cs::Seitz_Operator_Type> reached = closure_of(chosen);
  for (const auto& op : pool) {
    if (reached.size() >= group_ops.size()) break;
    bool given = false;
    for (const auto& r : reached) given = given || same_operator(r, op);
    if (given) continue;
    chosen.push_back(op);
    reached = closure_of(chosen);
  }
  if (chosen.empty()) chosen.push_back(group_ops.front());
  std::vector<std::string> texts;
  for (const auto& op : chosen) texts.push_back(cs::get_symsymbi(op.Rotation, op.Translation));
  return texts;
}

// The operator texts of a group, separated by ";", as the outside readers'
// checks take them.
inline std::string operator_list(const crystallographic_symmetry::Group_Symmetry_Type& group) {
  std::string ops;
  for (int k = 0; k < group.Multiplicity && k < static_cast<int>(group.SymopSymb.size()); ++k)
    ops += (k > 0 ? ";" : "") + group.SymopSymb[static_cast<std::size_t>(k)];
  return ops;
}

// The largest entry of the rotations of the group in the setting.
inline int largest_rotation_entry(const std::vector<crystallographic_symmetry::Seitz_Operator_Type>& ops) {
  int largest = 0;
  for (const auto& op : ops)
    for (const auto& row : op.Rotation)
      for (int e : row) largest = std::max(largest, std::abs(e));
  return largest;
}

// Seeded settings: each group in turn (from group 1, as many rounds as the
// count asks), with a random unimodular matrix (a signed permutation of
// determinant 1 times up to three shears of the columns, the rotations of
// the group in the new setting kept to one-digit entries, as operators are
// typed) or, with shifts_only, the identity; and a random origin in steps
// of 1/24 (of 1/12 with twelfths).
inline std::vector<Group_Setting> random_settings(unsigned seed, int count, bool shifts_only, bool twelfths) {
  namespace cs = crystallographic_symmetry;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> step(0, twelfths ? 11 : 23), pick3(0, 2), sign(0, 1), shears(0, 3);
  static const std::array<std::array<int, 3>, 6> permutations = {
      {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
  std::vector<Group_Setting> settings;
  for (int k = 0; k < count; ++k) {
    Group_Setting s;
    s.number = 1 + k % 230;
    cs::Group_Symmetry_Type group;
    cs::set_spacegroup(std::to_string(s.number), group);
    for (int tries = 0; !shifts_only && tries < 50; ++tries) {
      cs::Mat3<int> m{};
      const auto& p = permutations[static_cast<std::size_t>(random() % 6)];
      const int parity = (random() % 6) < 3 ? 1 : -1;
      for (int i = 0; i < 3; ++i) m[p[static_cast<std::size_t>(i)]][i] = 1;
      // The sign of the permutation, then a sign flip of two columns.
      const bool odd = !(p == permutations[0] || p == permutations[1] || p == permutations[2]);
      if (odd) for (auto& row : m) row[0] = -row[0];
      if (parity < 0) {
        const int a = pick3(random), b = (a + 1) % 3;
        for (auto& row : m) row[a] = -row[a], row[b] = -row[b];
      }
      for (int n = shears(random); n > 0; --n) {
        const int a = pick3(random), b = (a + 1 + sign(random)) % 3;
        const int c = sign(random) ? 1 : -1;
        for (auto& row : m) row[a] += c * row[b];
      }
      s.s = m;
      if (largest_rotation_entry(operators_in_setting(group, s)) <= 9) break;
      s.s = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
    for (int& o : s.origin_24) o = twelfths ? 2 * step(random) : step(random);
    settings.push_back(s);
  }
  return settings;
}

}  // namespace tlvr::test_support
