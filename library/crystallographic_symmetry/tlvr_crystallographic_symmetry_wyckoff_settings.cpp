// Special positions of a group: each representative of its keyed setting
// in the Wyckoff table with its distinct images, or, for a setting the table
// does not key, the representatives of a keyed setting of the same number
// carried through the change of basis and origin that takes its operators to
// the group's. Each group's positions are made once and kept.
#include <algorithm>  // sort, stable_sort
#include <array>
#include <cmath>  // lround, fabs
#include <cstdint>
#include <memory>  // make_shared, shared_ptr
#include <mutex>   // unique_lock
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>  // move
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"  // determ_a_i
#include "tlvr_one_based.h"
#include "tlvr_symmetry_tables.h"

namespace tlvr::crystallographic_symmetry::detail {

namespace {

// Translations of crystallographic groups and of the origin shifts between
// their tabulated settings are multiples of 1/24 of the cell edges.
constexpr int steps_per_edge = 24;
using Steps = std::array<int, 3>;

int mod_steps(int i) {
  const int r = i % steps_per_edge;
  return r < 0 ? r + steps_per_edge : r;
}

std::optional<Steps> steps_of(const Vec3<float>& t) {
  Steps s{};
  for (int i = 0; i < 3; ++i) {
    const float scaled = t[i] * static_cast<float>(steps_per_edge);
    const long whole = std::lround(scaled);
    if (std::fabs(scaled - static_cast<float>(whole)) > 1.0e-3f) return std::nullopt;
    s[i] = mod_steps(static_cast<int>(whole));
  }
  return s;
}

Steps apply(const Mat3<int>& m, const Steps& s) {
  Steps r{};
  for (int i = 0; i < 3; ++i) r[i] = mod_steps(m[i][0] * s[0] + m[i][1] * s[1] + m[i][2] * s[2]);
  return r;
}

// A basis change with entries -1, 0, 1 and an integer inverse.
struct Unimodular {
  Mat3<int> m;
  Mat3<int> inverse;
};

// Every such matrix, the right-handed ones first, then by the number of
// their non-zero entries and of their negative ones (the identity first,
// then the permutations of the axes that the tabulated settings use).
const std::vector<Unimodular>& unimodular_matrices() {
  static const std::vector<Unimodular> list = [] {
    std::vector<Unimodular> all;
    for (int code = 0; code < 19683; ++code) {
      Mat3<int> m{};
      int c = code;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          m[i][j] = c % 3 - 1;
          c /= 3;
        }
      const int det = math_3d::determ_a_i(m);
      if (det != 1 && det != -1) continue;
      Mat3<int> inverse{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // Cofactor of (j, i) times det (det is its own inverse).
          const int a = (j + 1) % 3, b = (j + 2) % 3, p = (i + 1) % 3, q = (i + 2) % 3;
          inverse[i][j] = det * (m[a][p] * m[b][q] - m[a][q] * m[b][p]);
        }
      all.push_back({m, inverse});
    }
    const auto rank = [](const Unimodular& u) {
      int nonzero = 0, negative = 0;
      for (const auto& row : u.m)
        for (int e : row) {
          nonzero += e != 0;
          negative += e < 0;
        }
      const bool right_handed = math_3d::determ_a_i(u.m) == 1;
      const bool identity = u.m == identity_rotation;
      return (right_handed ? 0 : 1000) + nonzero * 100 + negative * 10 + (identity ? 0 : 1);
    };
    std::stable_sort(all.begin(), all.end(), [&](const Unimodular& a, const Unimodular& b) { return rank(a) < rank(b); });
    return all;
  }();
  return list;
}

struct Grid_Operator {
  Mat3<int> rotation;
  Steps translation;
};

std::optional<std::vector<Grid_Operator>> grid_operators(const Group_Symmetry_Type& g) {
  std::vector<Grid_Operator> ops;
  const int n = std::min<int>(g.Multiplicity, static_cast<int>(g.SymOp.size()));
  ops.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) {
    const auto s = steps_of(g.SymOp[static_cast<std::size_t>(k)].Translation);
    if (!s) return std::nullopt;
    ops.push_back({g.SymOp[static_cast<std::size_t>(k)].Rotation, *s});
  }
  return ops;
}

// x_new = M x + shift / 24 takes the keyed setting to the group's.
struct Setting_Change {
  Mat3<int> m;
  Steps shift;
};

// The change that makes the operators of `from` those of `to`, each
// operator (R, t) becoming (M R M^-1, M t + s - M R M^-1 s); nothing when
// no basis change of the list and no shift on the grid does it.
std::optional<Setting_Change> find_setting_change(const Group_Symmetry_Type& from, const Group_Symmetry_Type& to) {
  if (from.Multiplicity != to.Multiplicity || from.Multiplicity <= 0) return std::nullopt;
  const auto source = grid_operators(from);
  const auto target = grid_operators(to);
  if (!source || !target) return std::nullopt;
  // The target's translations of each rotation.
  const auto translations_of = [&](const Mat3<int>& r) {
    std::vector<Steps> found;
    for (const Grid_Operator& op : *target)
      if (op.rotation == r) found.push_back(op.translation);
    return found;
  };
  const std::size_t n = source->size();
  std::vector<Mat3<int>> rotated(n);
  std::vector<std::vector<Steps>> allowed(n);
  std::vector<Steps> moved(n);
  // A change without origin shift first (the tabulated cell choices and
  // axis permutations have none), then any shift.
  for (const bool any_shift : {false, true})
  for (const Unimodular& u : unimodular_matrices()) {
    bool rotations_match = true;
    for (std::size_t j = 0; j < n && rotations_match; ++j) {
      rotated[j] = rotation_product(rotation_product(u.m, (*source)[j].rotation), u.inverse);
      allowed[j] = translations_of(rotated[j]);
      rotations_match = !allowed[j].empty();
      moved[j] = apply(u.m, (*source)[j].translation);
    }
    if (!rotations_match) continue;
    const int shifts = any_shift ? steps_per_edge : 1;
    for (int sx = 0; sx < shifts; ++sx)
      for (int sy = 0; sy < shifts; ++sy)
        for (int sz = 0; sz < shifts; ++sz) {
          const Steps s{sx, sy, sz};
          bool all_found = true;
          for (std::size_t j = 0; j < n && all_found; ++j) {
            const Mat3<int>& r = rotated[j];
            Steps t{};
            for (int i = 0; i < 3; ++i)
              t[i] = mod_steps(moved[j][i] + s[i] - (r[i][0] * s[0] + r[i][1] * s[1] + r[i][2] * s[2]));
            all_found = std::find(allowed[j].begin(), allowed[j].end(), t) != allowed[j].end();
          }
          if (all_found) return Setting_Change{u.m, s};
        }
  }
  return std::nullopt;
}

// The module state a construction changes: the current lattice, the axes
// flag and the error state, put back when a helper group has been built.
struct Saved_Module_State {
  char lat_symb = Lat_Symb;
  int lat_type = Lat_Type;
  int lat_num = Lat_Num;
  std::array<Vec3<float>, max_lattice_points> lat_tr = Lat_Tr;
  bool hexa_axes = Hexa_Axes;
  bool error = symm_error;
  std::string error_text = symm_error_text;
  ~Saved_Module_State() {
    Lat_Symb = lat_symb;
    Lat_Type = lat_type;
    Lat_Num = lat_num;
    Lat_Tr = lat_tr;
    Hexa_Axes = hexa_axes;
    symm_error = error;
    symm_error_text = error_text;
  }
};

// The free parameters of a carried position renamed: a coordinate that is
// one parameter with either sign becomes that coordinate's own letter ("z,-x,
// 3/4" is "x,y,3/4"), and one that no other coordinate shares loses its
// constant.
void rename_parameters(Mat3<int>& a, Vec3<float>& t) {
  Mat3<int> p{};  // old parameter j = sum_i p[j][i] new parameter i
  std::array<bool, 3> old_done{}, new_used{};
  for (int i = 0; i < 3; ++i) {
    int j = -1, nonzero = 0;
    for (int k = 0; k < 3; ++k)
      if (a[i][k] != 0) {
        ++nonzero;
        j = k;
      }
    if (nonzero != 1 || (a[i][j] != 1 && a[i][j] != -1) || old_done[j]) continue;
    p[j][i] = a[i][j];
    old_done[j] = new_used[i] = true;
  }
  for (int j = 0; j < 3; ++j) {
    if (old_done[j]) continue;
    int i = new_used[j] ? -1 : j;
    for (int k = 0; k < 3 && i < 0; ++k)
      if (!new_used[k]) i = k;
    p[j][i] = 1;
    new_used[i] = true;
  }
  a = rotation_product(a, p);
  for (int i = 0; i < 3; ++i) {
    int nonzero = 0;
    for (int k = 0; k < 3; ++k) nonzero += a[i][k] != 0;
    if (nonzero != 1 || a[i][i] != 1) continue;
    bool shared = false;
    for (int r = 0; r < 3; ++r) shared = shared || (r != i && a[r][i] != 0);
    if (!shared) t[i] = 0.0f;
  }
}

// A representative position ("x,2x,1/4") carried through the change.
std::string carried_position(std::string_view position, const Setting_Change& c) {
  Mat3<int> a{};
  Vec3<float> t{};
  read_xsym(position, 1, a, t, false);
  Mat3<int> moved = rotation_product(c.m, a);
  Vec3<float> u{};
  for (int i = 0; i < 3; ++i) {
    float v = static_cast<float>(c.shift[i]) / static_cast<float>(steps_per_edge);
    for (int j = 0; j < 3; ++j) v += static_cast<float>(c.m[i][j]) * t[j];
    v -= std::floor(v);
    if (v > 1.0f - 1.0e-5f) v = 0.0f;
    u[i] = v;
  }
  rename_parameters(moved, u);
  // Written as a point: a zero coordinate is written "0".
  Mat3<float> real{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) real[i][j] = static_cast<float>(moved[i][j]);
  return get_symsymbr(real, u);
}

// The filled part of a group's special positions: per orbit its
// multiplicity and its points (Num_Points of them).
struct Kept_Orbit {
  int multiplicity = 0;
  std::vector<std::string> points;
};
using Kept_Positions = std::vector<Kept_Orbit>;

// The orbits of the representatives of a row of the Wyckoff table in the
// group, each carried through `change` first when one is given.
Kept_Positions orbits_of_row(const Group_Symmetry_Type& group, const symmetry_tables::Wyckoff_Row_Type& row,
                             const Setting_Change* change) {
  Kept_Positions kept(static_cast<std::size_t>(std::clamp(row.Num_Special, 0, max_orbits)));
  std::vector<std::string> texts(max_orbit_points);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const std::string& position = row.Positions[k];
    int count = 0;
    if (change)
      wyckoff_orbit(group, carried_position(position, *change), count, texts);
    else
      wyckoff_orbit(group, position, count, texts);
    kept[k].multiplicity = group.Num_Latt * count;
    kept[k].points.assign(texts.begin(), texts.begin() + count);
  }
  return kept;
}

// The special positions a keyed setting of the same number gives the group.
std::optional<Kept_Positions> positions_from_keyed_setting(const Group_Symmetry_Type& group) {
  namespace st = symmetry_tables;
  for (std::size_t w = 0; w < st::wyckoff_info.size(); ++w) {
    const st::Wyckoff_Row_Type& row = st::wyckoff_info[w];
    const int settings_row = st::first_row_of_hm_symbol(row.Symbol);
    if (settings_row <= 0 || st::spgr_info[zero_based(settings_row)].it_number != group.Spg_Number) continue;
    Group_Symmetry_Type keyed;
    set_spacegroup(row.Symbol, keyed);
    if (symm_error) continue;
    const std::optional<Setting_Change> change = find_setting_change(keyed, group);
    if (!change) continue;
    return orbits_of_row(group, row, &*change);
  }
  return std::nullopt;
}

// The special positions of a group as made the first time: those of its
// keyed setting, or those carried from a keyed setting of its number
// (nothing while such a keyed setting is being built, which has its own).
std::optional<Kept_Positions> made_positions(const Group_Symmetry_Type& group) {
  namespace st = symmetry_tables;
  const Saved_Module_State saved;
  if (st::wyckoff_info.empty()) st::set_wyckoff_info();
  if (const int wrow = st::wyckoff_row_of_symbol(group.HM_Symbol); wrow > 0)
    return orbits_of_row(group, st::wyckoff_info[zero_based(wrow)], nullptr);
  // Building the keyed setting calls this again for no group: its own
  // setting is keyed.
  thread_local bool searching = false;
  if (searching || group.Spg_Number < 1 || group.Spg_Number > 230) return std::nullopt;
  searching = true;
  std::optional<Kept_Positions> positions = positions_from_keyed_setting(group);
  searching = false;
  return positions ? std::move(positions) : Kept_Positions{};
}

// What the positions of a group follow from: its number, its symbol (which
// picks the row of the Wyckoff table), its operators without the centring
// copies and its lattice translations, byte for byte.
std::string positions_key(const Group_Symmetry_Type& group) {
  const std::string_view symbol = text::trimmed(group.HM_Symbol);
  const std::size_t ops = static_cast<std::size_t>(std::clamp(group.Multiplicity / std::max(group.Num_Latt, 1), 0,
                                                              static_cast<int>(group.SymOp.size())));
  std::string key;
  key.reserve(3 * sizeof(int) + symbol.size() + 1 + ops * sizeof(Seitz_Operator_Type) +
              group.Latt_trans.size() * sizeof(Vec3<float>));
  const auto append = [&key](const void* bytes, std::size_t size) {
    key.append(static_cast<const char*>(bytes), size);
  };
  append(&group.Spg_Number, sizeof(int));
  append(&group.Num_Latt, sizeof(int));
  append(&group.Multiplicity, sizeof(int));
  key.append(symbol);
  key.push_back('\0');
  if (ops > 0) append(group.SymOp.data(), ops * sizeof(Seitz_Operator_Type));
  if (!group.Latt_trans.empty()) append(group.Latt_trans.data(), group.Latt_trans.size() * sizeof(Vec3<float>));
  return key;
}

// The positions made so far, shared by every thread: looked up under a
// shared lock, made outside any lock (making them builds other groups) and
// then kept. The first of two threads making the same positions keeps its
// own; both are equal.
class Kept_Positions_Store {
 public:
  std::shared_ptr<const Kept_Positions> find(const std::string& key) const {
    const std::shared_lock lock(mutex_);
    const auto known = kept_.find(key);
    return known == kept_.end() ? nullptr : known->second;
  }
  std::shared_ptr<const Kept_Positions> keep(std::string key, Kept_Positions positions) {
    auto made = std::make_shared<const Kept_Positions>(std::move(positions));
    const std::unique_lock lock(mutex_);
    if (kept_.size() >= max_kept) kept_.clear();
    return kept_.try_emplace(std::move(key), std::move(made)).first->second;
  }

 private:
  // A bound on the memory of a program that builds many groups of their
  // own operators; every tabulated setting fits.
  static constexpr std::size_t max_kept = 2048;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Kept_Positions>> kept_;
};

Kept_Positions_Store& kept_positions() {
  static Kept_Positions_Store store;
  return store;
}

}  // namespace

void fill_special_positions(Group_Symmetry_Type& group) {
  std::string key = positions_key(group);
  std::shared_ptr<const Kept_Positions> positions = kept_positions().find(key);
  if (!positions) {
    std::optional<Kept_Positions> made = made_positions(group);
    if (!made) return;
    positions = kept_positions().keep(std::move(key), std::move(*made));
  }
  // The record was cleared: only the filled entries are written, into
  // strings that keep their storage.
  Wyckoff_Set_Type& set = group.Wyckoff_Set;
  set.Num_Orbits = static_cast<int>(positions->size());
  for (std::size_t k = 0; k < positions->size(); ++k) {
    const Kept_Orbit& kept = (*positions)[k];
    Wyckoff_Orbit_Type& orbit = set.Orbits[k];
    orbit.Orbit_Mult = kept.multiplicity;
    orbit.Num_Points = static_cast<int>(kept.points.size());
    for (std::size_t i = 0; i < kept.points.size(); ++i) orbit.Point_Texts[i] = kept.points[i];
  }
}

}  // namespace tlvr::crystallographic_symmetry::detail

namespace tlvr::crystallographic_symmetry {

void carry_special_positions(const Group_Symmetry_Type& built, const Mat3<float>& matrix, const Vec3<float>& origin,
                             Group_Symmetry_Type& group) {
  Wyckoff_Set_Type carried;
  // The columns of s are the new basis vectors: x' = s^-1 (x - origin).
  Mat3<float> s{}, s_inv{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s[i][j] = matrix[j][i];
  int ifail = 0;
  math_3d::matrix_inverse(s, s_inv, ifail);
  const int n = std::clamp(built.Wyckoff_Set.Num_Orbits, 0, max_orbits);
  if (ifail != 0 || n == 0) {
    group.Wyckoff_Set = carried;
    return;
  }
  std::vector<std::string> texts(max_orbit_points);
  for (int k = 0; k < n; ++k) {
    const Wyckoff_Orbit_Type& from = built.Wyckoff_Set.Orbits[static_cast<std::size_t>(k)];
    Wyckoff_Orbit_Type& to = carried.Orbits[static_cast<std::size_t>(k)];
    to.Site_Label = from.Site_Label;
    if (from.Num_Points < 1) continue;
    Mat3<int> a{};
    Vec3<float> t{};
    read_xsym(from.Point_Texts[0], 1, a, t, false);
    Mat3<float> moved{};
    Vec3<float> u{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        u[i] += s_inv[i][j] * (t[j] - origin[j]);
        for (int m = 0; m < 3; ++m) moved[i][j] += s_inv[i][m] * static_cast<float>(a[m][j]);
      }
      u[i] -= std::floor(u[i]);
      if (u[i] > 1.0f - 1.0e-5f) u[i] = 0.0f;
    }
    // A free parameter scaled by the least whole factor that makes its
    // coefficients whole (x/2 of a cell twice as long is x): the same points.
    Mat3<int> whole{};
    bool integral = false;
    for (int factor = 1; factor <= 24 && !integral; ++factor) {
      integral = true;
      for (int i = 0; i < 3 && integral; ++i)
        for (int j = 0; j < 3 && integral; ++j) {
          const float v = moved[i][j] * static_cast<float>(factor);
          whole[i][j] = static_cast<int>(std::lround(v));
          integral = std::fabs(v - static_cast<float>(whole[i][j])) < 1.0e-4f;
        }
    }
    if (!integral) continue;
    detail::rename_parameters(whole, u);
    Mat3<float> real{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) real[i][j] = static_cast<float>(whole[i][j]);
    int count = 0;
    wyckoff_orbit(group, get_symsymbr(real, u), count, texts);
    to.Orbit_Mult = std::max(group.Num_Latt, 1) * count;
    to.Num_Points = count;
    for (int p = 0; p < count; ++p) to.Point_Texts[static_cast<std::size_t>(p)] = texts[static_cast<std::size_t>(p)];
  }
  carried.Num_Orbits = n;
  group.Wyckoff_Set = std::move(carried);
  init_err_symm();
}

}  // namespace tlvr::crystallographic_symmetry
