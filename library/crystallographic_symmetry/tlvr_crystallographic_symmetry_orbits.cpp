// What a space group does to one position: its orbit, its stabiliser, its
// multiplicity in the cell, the splitting of its orbit by a subgroup, and
// the orbit of a point given as a coordinate-triplet text.
#include <algorithm>  // min, fill
#include <cmath>      // fabs, floor

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"  // modulo_lat, epsg
#include "tlvr_one_based.h"

namespace tlvr::crystallographic_symmetry {

namespace {

constexpr float stabilizer_tolerance = 4.0e-4f;
constexpr float multiplicity_tolerance = 0.001f;
constexpr int max_stabilizer = 48;

int operator_count(const Group_Symmetry_Type& g) {
  return std::min<int>(g.Multiplicity, static_cast<int>(g.SymOp.size()));
}

float fraction_of(float x) { return x + 10.0f - std::floor(x + 10.0f); }

using math_3d::difference;

// Images of x under operators 2.. of the group, one per class of points
// equal modulo the lattice (with the centring vectors when with_centring).
void build_orbit(const Vec3<float>& x, const Group_Symmetry_Type& group, bool with_centring,
                 std::vector<Vec3<float>>& orbit, std::vector<int>* op_index) {
  orbit.assign(1, x);
  if (op_index) op_index->assign(1, 1);
  // Modulo the centring, the operators after the first block give points
  // already met.
  int n = operator_count(group);
  if (with_centring && group.Num_Latt > 1) n = std::min(n, group.Multiplicity / group.Num_Latt);
  for (int k = 1; k < n; ++k) {
    const Vec3<float> y = math_general::modulo_lat(applyso(group.SymOp[k], x));
    bool known = false;
    for (const auto& p : orbit)
      if (detail::is_group_lattice_vector(group, difference(p, y), with_centring)) {
        known = true;
        break;
      }
    if (known) continue;
    orbit.push_back(y);
    if (op_index) op_index->push_back(k + 1);
  }
}

// Sets the integrality tolerance for the life of the object and gives the
// caller's value back afterwards.
class Tolerance_Scope {
 public:
  explicit Tolerance_Scope(float value) : saved_(math_general::epsg) { math_general::set_epsg(value); }
  ~Tolerance_Scope() { math_general::set_epsg(saved_); }
  Tolerance_Scope(const Tolerance_Scope&) = delete;
  Tolerance_Scope& operator=(const Tolerance_Scope&) = delete;

 private:
  float saved_;
};

}  // namespace

void get_orbit(const Vec3<float>& x, const Group_Symmetry_Type& group, int& mult, std::vector<Vec3<float>>& orbit,
               std::vector<int>* op_index, bool primitive, bool centred_box) {
  build_orbit(x, group, primitive, orbit, op_index);
  mult = static_cast<int>(orbit.size());
  if (centred_box)
    for (auto& p : orbit)
      for (float& c : p)
        if (c >= 0.5f) c -= 1.0f;
}

void get_stabilizer(const Vec3<float>& x, const Group_Symmetry_Type& group, int& order, std::vector<int>& op_index,
                    std::vector<Vec3<float>>& lattice_shift) {
  op_index.assign(std::max<std::size_t>(op_index.size(), max_stabilizer), 0);
  lattice_shift.assign(std::max<std::size_t>(lattice_shift.size(), max_stabilizer), {0.0f, 0.0f, 0.0f});
  order = 1;
  op_index[0] = 1;
  const int n = operator_count(group);
  for (int l1 = -1; l1 <= 1; ++l1)
    for (int l2 = -1; l2 <= 1; ++l2)
      for (int l3 = -1; l3 <= 1; ++l3) {
        const Vec3<float> shift{static_cast<float>(l1), static_cast<float>(l2), static_cast<float>(l3)};
        for (int k = 1; k < n; ++k) {
          const Vec3<float> y = applyso(group.SymOp[k], x);
          float sum = 0.0f;
          for (int i = 0; i < 3; ++i) sum += std::fabs(y[i] + shift[i] - x[i]);
          if (sum > stabilizer_tolerance) continue;
          if (order >= static_cast<int>(op_index.size())) return;
          op_index[order] = k + 1;
          lattice_shift[order] = shift;
          ++order;
        }
      }
}

int get_multip_pos(const Vec3<float>& x, const Group_Symmetry_Type& group) {
  Tolerance_Scope tolerance(multiplicity_tolerance);
  std::vector<Vec3<float>> orbit;
  build_orbit(x, group, true, orbit, nullptr);
  return static_cast<int>(orbit.size()) * std::max(group.Num_Latt, 1);
}

float get_occ_site(const Vec3<float>& x, const Group_Symmetry_Type& group) {
  if (group.Multiplicity <= 0) return 0.0f;
  return static_cast<float>(get_multip_pos(x, group)) / static_cast<float>(group.Multiplicity);
}

void get_suborbits(const Vec3<float>& x, const Group_Symmetry_Type& group, std::span<const int> sub_ops, int& mult,
                   std::vector<Vec3<float>>& orbit, std::vector<int>& sub_index, bool conventional) {
  const bool with_centring = !conventional;
  build_orbit(x, group, with_centring, orbit, nullptr);
  mult = static_cast<int>(orbit.size());
  sub_index.assign(std::max(sub_index.size(), orbit.size()), 0);
  const int n = operator_count(group);
  int s = 1;
  for (int i = 0; i < mult; ++i) {
    if (sub_index[i] != 0) continue;
    const Vec3<float> y = orbit[i];
    for (int u : sub_ops) {
      if (u == 0) break;
      if (u < 1 || u > n) continue;
      const Vec3<float> z = math_general::modulo_lat(applyso(group.SymOp[u - 1], y));
      for (int j = 0; j < mult; ++j)
        if (sub_index[j] == 0 && detail::is_group_lattice_vector(group, difference(orbit[j], z), with_centring)) {
          sub_index[j] = s;
          break;
        }
    }
    ++s;
  }
}

void wyckoff_orbit(const Group_Symmetry_Type& group, std::string_view position, int& count,
                   std::vector<std::string>& orbit) {
  if (orbit.empty()) orbit.resize(max_orbit_points);
  for (auto& e : orbit) e.clear();
  count = 0;
  if (text::trimmed(position).empty()) return;
  count = 1;
  orbit[0] = text::cut_to(text::stripped(position), orbit_text_width);
  Mat3<int> r0{};
  Vec3<float> t0{};
  read_xsym(position, 1, r0, t0, false);
  init_err_symm();
  const int nlatt = std::max(1, std::min<int>(group.Num_Latt, static_cast<int>(group.Latt_trans.size())));
  const int k_max = std::min<int>(group.Multiplicity / std::max(group.Num_Latt, 1), static_cast<int>(group.SymOp.size()));
  auto present = [&](const std::string& text) {
    for (int e = 0; e < count; ++e)
      if (text::blank_padded_equal(orbit[e], text)) return true;
    return false;
  };
  for (int j = 2; j <= k_max; ++j) {
    const auto& s = group.SymOp[zero_based(j)];
    Mat3<float> r{};
    Vec3<float> u{};
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b)
        r[a][b] = static_cast<float>(s.Rotation[a][0] * r0[0][b] + s.Rotation[a][1] * r0[1][b] + s.Rotation[a][2] * r0[2][b]);
      u[a] = fraction_of(static_cast<float>(s.Rotation[a][0]) * t0[0] + static_cast<float>(s.Rotation[a][1]) * t0[1] +
                         static_cast<float>(s.Rotation[a][2]) * t0[2] + s.Translation[a]);
    }
    const std::string text = get_symsymbr(r, u, orbit_text_width);
    if (present(text)) continue;
    bool centred_copy = false;
    for (int v = 1; v < nlatt && !centred_copy; ++v) {
      Vec3<float> w{};
      for (int a = 0; a < 3; ++a) w[a] = fraction_of(u[a] + group.Latt_trans[v][a]);
      centred_copy = present(get_symsymbr(r, w, orbit_text_width));
    }
    if (centred_copy) continue;
    if (count >= static_cast<int>(orbit.size())) break;
    orbit[count++] = text;
  }
}

}  // namespace tlvr::crystallographic_symmetry
