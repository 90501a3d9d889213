// What a space group does to one position: its orbit, its stabiliser, its
// multiplicity in the cell, the splitting of its orbit by a subgroup, and
// the orbit of a point given as a coordinate-triplet text.
#include <algorithm>  // min, fill
#include <array>
#include <cmath>  // fabs, floor, isfinite
#include <cstdint>
#include <string>
#include <vector>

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

// x + 10 less its floor. For y = x + 10 from 0 below 2^23 the truncation is
// the floor and exact, which spares the general floor in the orbit loops; y
// is never -0, being a sum with 10.
float fraction_of(float x) {
  const float y = x + 10.0f;
  const float whole = y >= 0.0f && y < 8388608.0f ? static_cast<float>(static_cast<int>(y)) : std::floor(y);
  return y - whole;
}

using math_3d::difference;

// Number of operators whose images build the orbit: modulo the centring, the
// operators after the first block give points already met.
int orbit_operator_count(const Group_Symmetry_Type& group, bool with_centring) {
  int n = operator_count(group);
  if (with_centring && group.Num_Latt > 1) n = std::min(n, group.Multiplicity / group.Num_Latt);
  return n;
}

// Images of x under operators 2.. of the group, one per class of points
// equal modulo the lattice (with the centring vectors when with_centring),
// each image compared with every point kept so far.
void build_orbit_by_search(const Vec3<float>& x, const Group_Symmetry_Type& group, bool with_centring,
                           std::vector<Vec3<float>>& orbit, std::vector<int>* op_index) {
  orbit.assign(1, x);
  if (op_index) op_index->assign(1, 1);
  const int n = orbit_operator_count(group, with_centring);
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

// The points of an orbit filed by where they fall in the cell, on a grid of
// grid_cells steps along each axis: a point is filed under every grid cell
// within the tolerance (and a small slack for rounding) of it, so an image
// needs comparing only with the points filed under its own grid cell. Each
// point is filed once per centring vector L as p - L: an image y equals p
// modulo the centred lattice when y equals some p - L modulo the integers.
constexpr int grid_cells = 64;
constexpr int grid_slots = 4096;  // a power of two, at least twice the filings
constexpr float grid_slack = 1.0e-4f;
// Largest tolerance and coordinate for which the filing stays exact: the
// filing of a point then spans at most two grid cells per axis and the
// rounding of the images stays below the slack.
constexpr float grid_largest_tolerance = 0.007f;
constexpr float grid_largest_coordinate = 64.0f;

class Orbit_Grid {
 public:
  void clear() {
    if (++stamp_ == 0) {
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
  }
  // Files the point under every grid cell within margin of position f.
  void file(const Vec3<float>& f, float margin, int point) {
    std::array<std::array<int, 2>, 3> cells{};
    std::array<int, 3> count{};
    for (int i = 0; i < 3; ++i) {
      const int lo = cell_of(f[i] - margin);
      const int hi = cell_of(f[i] + margin);
      cells[i][0] = lo;
      cells[i][1] = hi;
      count[i] = lo == hi ? 1 : 2;
    }
    for (int a = 0; a < count[0]; ++a)
      for (int b = 0; b < count[1]; ++b)
        for (int c = 0; c < count[2]; ++c) insert(key_of(cells[0][a], cells[1][b], cells[2][c]), point);
  }
  // True when match holds for a point filed under the grid cell of f.
  template <typename Match>
  bool any_near(const Vec3<float>& f, Match&& match) const {
    const int key = key_of(cell_of(f[0]), cell_of(f[1]), cell_of(f[2]));
    for (unsigned h = hash(key);; h = (h + 1) & (grid_slots - 1)) {
      const Slot& s = slots_[h];
      if (s.stamp != stamp_) return false;
      if (s.key == key && match(s.point)) return true;
    }
  }

 private:
  struct Slot {
    unsigned stamp = 0;
    int key = 0;
    int point = 0;
  };
  // The grid cell of u taken modulo 1 (|u| a few hundred at most).
  static int cell_of(float u) {
    const float t = u * static_cast<float>(grid_cells);
    int c = static_cast<int>(t);
    if (t < static_cast<float>(c)) --c;
    return c & (grid_cells - 1);
  }
  static int key_of(int a, int b, int c) { return (a * grid_cells + b) * grid_cells + c; }
  static unsigned hash(int key) { return (static_cast<unsigned>(key) * 2654435761u) >> 20 & (grid_slots - 1); }
  void insert(int key, int point) {
    unsigned h = hash(key);
    while (slots_[h].stamp == stamp_) h = (h + 1) & (grid_slots - 1);
    slots_[h] = Slot{stamp_, key, point};
  }
  std::vector<Slot> slots_ = std::vector<Slot>(grid_slots);
  unsigned stamp_ = 0;
};

// The same orbit as build_orbit_by_search, in one pass over the images: each
// image is compared only with the kept points filed near it.
void build_orbit(const Vec3<float>& x, const Group_Symmetry_Type& group, bool with_centring,
                 std::vector<Vec3<float>>& orbit, std::vector<int>* op_index) {
  const int n = orbit_operator_count(group, with_centring);
  const int n_latt =
      with_centring ? std::max(1, std::min<int>(group.Num_Latt, static_cast<int>(group.Latt_trans.size()))) : 1;
  const float tolerance = math_general::epsg;
  bool gridded = tolerance >= 0.0f && tolerance <= grid_largest_tolerance && n * n_latt * 8 <= grid_slots / 2;
  auto moderate = [](const Vec3<float>& v) {
    for (float c : v)
      if (!std::isfinite(c) || std::fabs(c) > grid_largest_coordinate) return false;
    return true;
  };
  gridded = gridded && moderate(x);
  for (int l = 1; l < n_latt && gridded; ++l) gridded = moderate(group.Latt_trans[l]);
  if (!gridded) {
    build_orbit_by_search(x, group, with_centring, orbit, op_index);
    return;
  }
  thread_local Orbit_Grid grid;
  grid.clear();
  const float margin = tolerance + grid_slack;
  auto keep = [&](const Vec3<float>& p) {
    const int point = static_cast<int>(orbit.size());
    orbit.push_back(p);
    for (int l = 0; l < n_latt; ++l) {
      // Only the grid cell matters here, which the cell_of of the filing
      // takes modulo 1 itself.
      Vec3<float> shifted = p;
      if (l > 0)
        for (int i = 0; i < 3; ++i) shifted[i] -= group.Latt_trans[l][i];
      grid.file(shifted, margin, point);
    }
  };
  orbit.clear();
  keep(x);
  if (op_index) op_index->assign(1, 1);
  for (int k = 1; k < n; ++k) {
    const Vec3<float> y = math_general::modulo_lat(applyso(group.SymOp[k], x));
    const bool known = grid.any_near(y, [&](int point) {
      return detail::is_group_lattice_vector(group, difference(orbit[static_cast<std::size_t>(point)], y),
                                             with_centring);
    });
    if (known) continue;
    keep(y);
    if (op_index) op_index->push_back(k + 1);
  }
}

// True when no two of the images of x under the first n operators can be
// equal modulo the lattice within the tolerance, so that the orbit holds all
// n of them: every operator but the identity moves x farther than
// c * tolerance (and a slack for rounding) from each lattice translate of x,
// c bounding the row sums of the rotations. Two images S_j x and S_k x equal
// within the tolerance would make R_k^-1 of their difference, a displacement
// of x by a group element modulo the lattice, shorter than that. False
// (search the orbit) for coordinates too large for the slack.
bool orbit_is_general(const Vec3<float>& x, const Group_Symmetry_Type& group, int n, bool with_centring,
                      float tolerance) {
  constexpr float slack = 1.0e-4f;
  if (!(tolerance >= 0.0f)) return false;
  for (float c : x)
    if (!std::isfinite(c) || std::fabs(c) > grid_largest_coordinate) return false;
  int row_sum = 1;
  for (int k = 0; k < n; ++k)
    for (const auto& row : group.SymOp[k].Rotation)
      row_sum = std::max(row_sum, std::abs(row[0]) + std::abs(row[1]) + std::abs(row[2]));
  const float margin = static_cast<float>(row_sum) * tolerance + slack;
  const int n_latt =
      with_centring ? std::max(1, std::min<int>(group.Num_Latt, static_cast<int>(group.Latt_trans.size()))) : 1;
  // The distance of w (a few hundred at most) from the nearest integer.
  const auto off_integer = [](float w) {
    const float nearest = static_cast<float>(static_cast<int>(w + (w >= 0.0f ? 0.5f : -0.5f)));
    return std::fabs(w - nearest);
  };
  for (int k = 1; k < n; ++k) {
    const Vec3<float> y = applyso(group.SymOp[k], x);
    for (int l = 0; l < n_latt; ++l) {
      // Far from this translate as soon as one component is.
      bool far = false;
      for (int i = 0; i < 3 && !far; ++i)
        far = off_integer(y[i] - x[i] - (l > 0 ? group.Latt_trans[l][i] : 0.0f)) > margin;
      if (!far) return false;
    }
  }
  return true;
}

// The last of the kept operators of each rotation key, in an open-addressed
// table of at least twice as many slots as operators can be kept; slots of
// an earlier orbit are told apart by their stamp, so a new orbit clears
// nothing.
class Key_Chains {
 public:
  void start(std::size_t capacity) {
    std::size_t size = 64;
    while (size < 2 * (capacity + 1)) size *= 2;
    if (size > slots_.size()) {
      slots_.assign(size, Slot{});
      stamp_ = 0;
    }
    if (++stamp_ == 0) {
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
  }
  // The last operator filed under key, or -1.
  int last(std::int64_t key) const {
    const Slot& s = slots_[find(key)];
    return s.stamp == stamp_ ? s.last : -1;
  }
  // Files operator e under key and gives the one filed before it, or -1.
  int link(std::int64_t key, int e) {
    Slot& s = slots_[find(key)];
    const int before = s.stamp == stamp_ ? s.last : -1;
    s = Slot{key, e, stamp_};
    return before;
  }

 private:
  struct Slot {
    std::int64_t key = 0;
    int last = -1;
    unsigned stamp = 0;
  };
  // The slot of key, or the free slot where it goes.
  std::size_t find(std::int64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t h = static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15u) >> 40) & mask;
    while (slots_[h].stamp == stamp_ && slots_[h].key != key) h = (h + 1) & mask;
    return h;
  }
  std::vector<Slot> slots_;
  unsigned stamp_ = 0;
};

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
  // A point in general position, as most are, needs no orbit.
  const int n = orbit_operator_count(group, true);
  if (orbit_is_general(x, group, n, true, math_general::epsg)) return n * std::max(group.Num_Latt, 1);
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
  // The entries after the last point are left blank; those up to it are
  // written over.
  const auto blank_from = [&orbit](int first) {
    for (std::size_t e = static_cast<std::size_t>(first); e < orbit.size(); ++e)
      if (!orbit[e].empty()) orbit[e].clear();
  };
  count = 0;
  if (text::trimmed(position).empty()) {
    blank_from(0);
    return;
  }
  count = 1;
  orbit[0].assign(text::cut_to(text::stripped(position), orbit_text_width));
  Mat3<int> r0{};
  Vec3<float> t0{};
  read_xsym(position, 1, r0, t0, false);
  init_err_symm();
  const int nlatt = std::max(1, std::min<int>(group.Num_Latt, static_cast<int>(group.Latt_trans.size())));
  const int k_max = std::min<int>(group.Multiplicity / std::max(group.Num_Latt, 1), static_cast<int>(group.SymOp.size()));
  // Equal texts need equal rotations and translations within the last
  // written digit, so each kept text also keeps its operator: a candidate
  // whose operator is near none of them is new without writing its text, and
  // a near one is written and compared as text.
  // Equal rotations have equal keys (integer entries within -64..63 packed,
  // any other rotation the key -1), so only kept operators of the same key
  // are compared, and of those only the ones of key -1 entry by entry.
  struct Kept_Operator {
    Mat3<int> r;
    Vec3<float> u;
    std::int64_t key;
    int previous = -1;  // the kept operator of the same key before this one
  };
  // The key of a rotation: its entries shifted to 0..127 packed in base 128
  // when all lie within -64..63 (the sum stays below 2^63), else -1.
  // Written out entry by entry, the nine shifts are independent.
  const auto key_of = [](const Mat3<int>& r) -> std::int64_t {
    // v + 64 outside 0..127 sets bits above the seventh.
    const auto shifted = [](int v) { return static_cast<std::uint64_t>(static_cast<unsigned>(v) + 64u); };
    const std::uint64_t s0 = shifted(r[0][0]), s1 = shifted(r[0][1]), s2 = shifted(r[0][2]);
    const std::uint64_t s3 = shifted(r[1][0]), s4 = shifted(r[1][1]), s5 = shifted(r[1][2]);
    const std::uint64_t s6 = shifted(r[2][0]), s7 = shifted(r[2][1]), s8 = shifted(r[2][2]);
    if (((s0 | s1 | s2 | s3 | s4 | s5 | s6 | s7 | s8) >> 7) != 0) return -1;
    return static_cast<std::int64_t>((s0 << 56) | (s1 << 49) | (s2 << 42) | (s3 << 35) | (s4 << 28) | (s5 << 21) |
                                     (s6 << 14) | (s7 << 7) | s8);
  };
  const auto as_real = [](const Mat3<int>& r) {
    Mat3<float> f{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) f[a][b] = static_cast<float>(r[a][b]);
    return f;
  };
  // The kept operators live as long as the thread, so that a call allocates
  // nothing for them once their storage has grown.
  thread_local std::vector<Kept_Operator> kept;
  thread_local Key_Chains chains;
  kept.clear();
  // At most one operator per image is kept.
  chains.start(std::min<std::size_t>(orbit.size(), static_cast<std::size_t>(std::max(k_max, 1))));
  const auto keep = [&](const Mat3<int>& r, const Vec3<float>& u, std::int64_t key) {
    const int e = static_cast<int>(kept.size());
    kept.push_back({r, u, key, chains.link(key, e)});
  };
  keep(r0, t0, key_of(r0));
  // Rotations of key -1 are compared as the reals the texts are written from.
  const auto near = [&](const Kept_Operator& k, const Mat3<int>& r, const Vec3<float>& u) {
    if (k.key < 0 && as_real(k.r) != as_real(r)) return false;
    for (int a = 0; a < 3; ++a)
      if (!(std::fabs(k.u[a] - u[a]) <= 1.0e-3f)) return false;
    return true;
  };
  // The text is a function of the operator alone, so an operator equal to a
  // kept one has its text without writing it; the first keeps the position
  // as given, compared once with the text its operator writes. written
  // receives the text of the operator when it had to be written.
  const auto same = [](const Kept_Operator& k, const Vec3<float>& u) {
    return k.u[0] == u[0] && k.u[1] == u[1] && k.u[2] == u[2];
  };
  // The texts written for comparison keep their storage from call to call.
  thread_local std::string first_written, text, centred_text;
  bool first_is_written = false;
  // Whether some kept operator makes the same text; the kept operators of
  // the key are those on its chain.
  auto present = [&](const Mat3<int>& r, std::int64_t key, const Vec3<float>& u, std::string& written) {
    for (int e = chains.last(key); e >= 0; e = kept[static_cast<std::size_t>(e)].previous) {
      const Kept_Operator& k = kept[static_cast<std::size_t>(e)];
      // An operator the same as a kept one is near it.
      const bool as_kept = key >= 0 && same(k, u);
      if (!as_kept && !near(k, r, u)) continue;
      if (as_kept) {
        if (e > 0) return true;
        if (!first_is_written) {
          detail::write_symsymbr(as_real(k.r), k.u, orbit_text_width, first_written);
          first_is_written = true;
        }
        if (text::blank_padded_equal(orbit[0], first_written)) return true;
        continue;
      }
      if (written.empty()) detail::write_symsymbr(as_real(r), u, orbit_text_width, written);
      if (text::blank_padded_equal(orbit[static_cast<std::size_t>(e)], written)) return true;
    }
    return false;
  };
  // The rotation of an image is R r0; a special position has few non-zero
  // entries in r0, and only those add to the product.
  struct Entry {
    int c, b, value;
  };
  std::array<Entry, 9> entries{};
  int n_entries = 0;
  for (int c = 0; c < 3; ++c)
    for (int b = 0; b < 3; ++b)
      if (r0[c][b] != 0) entries[static_cast<std::size_t>(n_entries++)] = {c, b, r0[c][b]};
  for (int j = 2; j <= k_max; ++j) {
    const auto& s = group.SymOp[zero_based(j)];
    Mat3<int> r{};
    for (int e = 0; e < n_entries; ++e) {
      const Entry& x = entries[static_cast<std::size_t>(e)];
      for (int a = 0; a < 3; ++a) r[a][x.b] += s.Rotation[a][x.c] * x.value;
    }
    Vec3<float> u{};
    for (int a = 0; a < 3; ++a) {
      const auto& row = s.Rotation[a];
      u[a] = fraction_of(static_cast<float>(row[0]) * t0[0] + static_cast<float>(row[1]) * t0[1] +
                         static_cast<float>(row[2]) * t0[2] + s.Translation[a]);
    }
    const std::int64_t key = key_of(r);
    text.clear();
    if (present(r, key, u, text)) continue;
    bool centred_copy = false;
    for (int v = 1; v < nlatt && !centred_copy; ++v) {
      Vec3<float> w{};
      for (int a = 0; a < 3; ++a) w[a] = fraction_of(u[a] + group.Latt_trans[v][a]);
      centred_text.clear();
      centred_copy = present(r, key, w, centred_text);
    }
    if (centred_copy) continue;
    if (count >= static_cast<int>(orbit.size())) break;
    // Only a kept image needs its text, written in its place.
    std::string& point = orbit[static_cast<std::size_t>(count++)];
    if (text.empty())
      detail::write_symsymbr(as_real(r), u, orbit_text_width, point);
    else
      point.swap(text);
    keep(r, u, key);
  }
  blank_from(count);
}

}  // namespace tlvr::crystallographic_symmetry
