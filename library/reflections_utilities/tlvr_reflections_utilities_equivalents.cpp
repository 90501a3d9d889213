// Equivalent reflections, multiplicities and systematic absences of a group.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <cmath>  // fabs, nearbyint, round
#include <cstddef>

#include "tlvr_reflections_utilities.h"
#include "tlvr_reflections_utilities_internal.h"  // row_times_rotation

namespace tlvr::reflections_utilities {

namespace {

// Number of operators whose rotations make up the point group acting on
// reflections: the reduced set and, in every centrosymmetric group (the
// centre at the origin or not), its inverted copies, which follow it in SymOp.
int point_operations(const Group_Symmetry_Type& spg) {
  const int n = spg.Centro_Code == 1 ? spg.Num_Reduced : 2 * spg.Num_Reduced;
  return std::clamp(n, 0, static_cast<int>(spg.SymOp.size()));
}

int all_operations(const Group_Symmetry_Type& spg) {
  return std::clamp(spg.Multiplicity, 0, static_cast<int>(spg.SymOp.size()));
}

template <class T>
Vec3<T> image_of(const Vec3<T>& h, const Seitz_Operator_Type& op) {
  return detail::row_times_rotation(h, op);
}

bool same(const Vec3<int>& a, const Vec3<int>& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
bool same(const Vec3<float>& a, const Vec3<float>& b) { return hkl_equalr(a, b); }

template <class T>
Vec3<T> negated(const Vec3<T>& v) {
  return {-v[0], -v[1], -v[2]};
}

template <class T>
bool listed(const std::vector<Vec3<T>>& list, const Vec3<T>& k) {
  return std::any_of(list.begin(), list.end(), [&](const Vec3<T>& x) { return same(x, k); });
}

template <class T>
bool equivalent(const Vec3<T>& h, const Vec3<T>& k, const Group_Symmetry_Type& spg, std::optional<bool> friedel) {
  const bool with_mates = friedel.value_or(false);
  const Vec3<T> minus_k = negated(k);
  const int n = point_operations(spg);
  for (int i = 0; i < n; ++i) {
    const Vec3<T> image = image_of(h, spg.SymOp[static_cast<std::size_t>(i)]);
    if (same(image, k) || (with_mates && same(image, minus_k))) return true;
  }
  return false;
}

// The distinct images of H under the point operations; with pairs, one
// representative of each pair {K, -K}. The images are kept in images,
// whose storage is reused from call to call.
template <class T>
void distinct_images(const Vec3<T>& h, const Group_Symmetry_Type& spg, bool pairs, std::vector<Vec3<T>>& images) {
  images.assign(1, h);
  const int n = point_operations(spg);
  for (int i = 1; i < n; ++i) {
    const Vec3<T> k = image_of(h, spg.SymOp[static_cast<std::size_t>(i)]);
    if (listed(images, k) || (pairs && listed(images, negated(k)))) continue;
    images.push_back(k);
  }
}

template <class T>
std::vector<Vec3<T>>& image_buffer() {
  thread_local std::vector<Vec3<T>> images;
  return images;
}

// Friedel mates count as equivalent when asked for, and are images anyway in
// a centrosymmetric group.
bool mates_merged(const Group_Symmetry_Type& spg, bool friedel) { return friedel || spg.Centro_Code != 1; }

template <class T>
bool is_zero(const Vec3<T>& h) {
  return same(h, Vec3<T>{});
}

// The images of an integer h counted without keeping them: the point
// operations form a group, so the images are n / s, s the number of
// operations fixing h; with pairs, an orbit holding -h (t operations send h
// to -h, t = s in a group) holds each pair twice. Where the counts do not
// fit a group, each image (with pairs, the larger of it and its mate) is
// packed in one integer and the distinct ones are counted. Indices beyond
// 2^20 in size take the ordered search.
constexpr int packed_index_limit = 1 << 20;

std::uint64_t packed(const Vec3<int>& k) {
  std::uint64_t key = 0;
  for (int i = 0; i < 3; ++i) key = (key << 21) | static_cast<std::uint64_t>(k[i] + packed_index_limit);
  return key;
}

std::optional<int> distinct_packed_images(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool pairs, int n) {
  constexpr int max_counted = 192;
  std::array<std::uint64_t, max_counted> keys;
  for (int i = 0; i < n; ++i) {
    const Vec3<int> k = i == 0 ? h : image_of(h, spg.SymOp[static_cast<std::size_t>(i)]);
    for (int v : k)
      if (v <= -packed_index_limit || v >= packed_index_limit) return std::nullopt;
    keys[static_cast<std::size_t>(i)] = pairs ? std::max(packed(k), packed(negated(k))) : packed(k);
  }
  std::sort(keys.begin(), keys.begin() + n);
  return static_cast<int>(std::unique(keys.begin(), keys.begin() + n) - keys.begin());
}

std::optional<int> counted_images(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool pairs) {
  constexpr int max_counted = 192;
  const int n = point_operations(spg);
  if (n < 1 || n > max_counted) return std::nullopt;
  for (int v : h)
    if (v <= -packed_index_limit / 4 || v >= packed_index_limit / 4) return std::nullopt;
  if (is_zero(h)) return 1;
  int fixing = 0, reversing = 0;
  for (int i = 0; i < n; ++i) {
    const Vec3<int> k = image_of(h, spg.SymOp[static_cast<std::size_t>(i)]);
    fixing += k[0] == h[0] && k[1] == h[1] && k[2] == h[2];
    reversing += k[0] == -h[0] && k[1] == -h[1] && k[2] == -h[2];
  }
  const bool group_counts = fixing > 0 && n % fixing == 0 && (reversing == 0 || reversing == fixing);
  if (!group_counts) return distinct_packed_images(h, spg, pairs, n);
  const int orbit = n / fixing;
  return pairs && reversing > 0 ? orbit / 2 : orbit;
}
std::optional<int> counted_images(const Vec3<float>&, const Group_Symmetry_Type&, bool) { return std::nullopt; }

template <class T>
int multiplicity(const Vec3<T>& h, const Group_Symmetry_Type& spg, bool friedel) {
  if (const std::optional<int> n = counted_images(h, spg, mates_merged(spg, friedel))) {
    if (!mates_merged(spg, friedel)) return *n;
    return is_zero(h) ? 1 : 2 * *n;
  }
  if (mates_merged(spg, friedel)) {
    auto& images = image_buffer<T>();
    distinct_images(h, spg, true, images);
    const int n = static_cast<int>(images.size());
    return is_zero(h) ? 1 : 2 * n;
  }
  auto& images = image_buffer<T>();
  distinct_images(h, spg, false, images);
  return static_cast<int>(images.size());
}

template <class T>
void equivalents_list(const Vec3<T>& h, const Group_Symmetry_Type& spg, bool friedel, int& mult,
                      std::vector<Vec3<T>>& list) {
  const std::size_t cleared = static_cast<std::size_t>(std::max(2 * spg.Num_Reduced, 0));
  if (list.size() < cleared) list.resize(cleared);
  std::fill(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(cleared), Vec3<T>{});
  const bool pairs = mates_merged(spg, friedel) && !is_zero(h);
  std::vector<Vec3<T>> images;
  distinct_images(h, spg, pairs, images);
  const std::size_t n = images.size();
  const std::size_t needed = pairs ? 2 * n : n;
  if (list.size() < needed) list.resize(needed);
  for (std::size_t i = 0; i < n; ++i) {
    list[i] = images[i];
    if (pairs) list[n + i] = negated(images[i]);
  }
  mult = static_cast<int>(needed);
}

// True when the rotation of the operator leaves h unchanged; the integer
// test stops at the first component that moves.
bool fixes(const Vec3<int>& h, const Seitz_Operator_Type& op) {
  for (int j = 0; j < 3; ++j) {
    int k = 0;
    for (int i = 0; i < 3; ++i) k += h[i] * op.Rotation[i][j];
    if (k != h[j]) return false;
  }
  return true;
}
bool fixes(const Vec3<float>& h, const Seitz_Operator_Type& op) { return same(image_of(h, op), h); }

// True when the translation t gives h a phase: h.t not an integer.
template <class T>
bool phased(const Vec3<T>& h, const Vec3<float>& t) {
  double p = 0.0;
  for (int j = 0; j < 3; ++j) p += static_cast<double>(h[j]) * static_cast<double>(t[j]);
  return std::fabs(p - std::round(p)) > static_cast<double>(hkl_tolerance);
}

// The record is laid out as the group builder lays it out: the point
// operations, then one copy of them for each further centring vector.
bool lattice_layout(const Group_Symmetry_Type& spg) {
  const int n = point_operations(spg);
  const int nlatt = spg.Num_Latt;
  return n >= 1 && nlatt >= 1 && static_cast<std::size_t>(nlatt) <= spg.Latt_trans.size() &&
         all_operations(spg) == n * nlatt && spg.Multiplicity == n * nlatt;
}

// A centring vector of the record gives h a phase.
bool lattice_forbids(const Vec3<int>& h, const Group_Symmetry_Type& spg) {
  for (int v = 1; v < spg.Num_Latt; ++v)
    if (phased(h, spg.Latt_trans[static_cast<std::size_t>(v)])) return true;
  return false;
}

// An integer h on a group of the builder's layout: h is absent when the
// lattice forbids it, or when a point operation fixing h gives it a phase;
// the centred copies of that operation give the same phase plus the
// lattice's, so they need no test of their own. Nothing for another layout.
std::optional<bool> absent_by_lattice(const Vec3<int>& h, const Group_Symmetry_Type& spg) {
  if (!lattice_layout(spg)) return std::nullopt;
  if (lattice_forbids(h, spg)) return true;
  const int n = point_operations(spg);
  for (int i = 0; i < n; ++i) {
    const Seitz_Operator_Type& op = spg.SymOp[static_cast<std::size_t>(i)];
    if (fixes(h, op) && phased(h, op.Translation)) return true;
  }
  return false;
}
std::optional<bool> absent_by_lattice(const Vec3<float>&, const Group_Symmetry_Type&) { return std::nullopt; }

template <class T>
bool absent(const Vec3<T>& h, const Group_Symmetry_Type& spg) {
  if (const std::optional<bool> a = absent_by_lattice(h, spg)) return *a;
  const int n = all_operations(spg);
  for (int i = 0; i < n; ++i) {
    const Seitz_Operator_Type& op = spg.SymOp[static_cast<std::size_t>(i)];
    if (fixes(h, op) && phased(h, op.Translation)) return true;
  }
  return false;
}

}  // namespace

bool detail::absent_or_multiplicity(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool friedel, int& mult) {
  // One pass over the point operations gives both answers when the record
  // has the layout the lattice test reads and h is small and not zero: the
  // operations fixing h decide the absence (as in absent_by_lattice) and
  // count its stabiliser (as in counted_images).
  constexpr int max_counted = 192;
  const int n = point_operations(spg);
  bool small = !is_zero(h);
  for (int v : h) small = small && v > -packed_index_limit / 4 && v < packed_index_limit / 4;
  if (small && n <= max_counted && lattice_layout(spg)) {
    if (lattice_forbids(h, spg)) return true;
    int fixing = 0, reversing = 0;
    for (int i = 0; i < n; ++i) {
      const Seitz_Operator_Type& op = spg.SymOp[static_cast<std::size_t>(i)];
      const Vec3<int> k = image_of(h, op);
      if (k[0] == h[0] && k[1] == h[1] && k[2] == h[2]) {
        if (phased(h, op.Translation)) return true;
        ++fixing;
      } else if (k[0] == -h[0] && k[1] == -h[1] && k[2] == -h[2]) {
        ++reversing;
      }
    }
    if (fixing > 0 && n % fixing == 0 && (reversing == 0 || reversing == fixing)) {
      const int orbit = n / fixing;
      const bool pairs = mates_merged(spg, friedel);
      mult = !pairs ? orbit : (reversing > 0 ? orbit : 2 * orbit);
      return false;
    }
    mult = multiplicity(h, spg, friedel);
    return false;
  }
  if (absent(h, spg)) return true;
  mult = multiplicity(h, spg, friedel);
  return false;
}

bool hkl_equivi(const Vec3<int>& h, const Vec3<int>& k, const Group_Symmetry_Type& spg,
                std::optional<bool> friedel) {
  return equivalent(h, k, spg, friedel);
}
bool hkl_equivr(const Vec3<float>& h, const Vec3<float>& k, const Group_Symmetry_Type& spg,
                std::optional<bool> friedel) {
  return equivalent(h, k, spg, friedel);
}

Vec3<int> hkl_equiv_largest(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool friedel) {
  Vec3<int> largest = h;
  const int n = point_operations(spg);
  for (int i = 0; i < n; ++i) {
    const Vec3<int> image = image_of(h, spg.SymOp[static_cast<std::size_t>(i)]);
    largest = std::max(largest, image);
    if (friedel) largest = std::max(largest, negated(image));
  }
  return largest;
}

int hkl_multi(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool friedel) {
  return multiplicity(h, spg, friedel);
}
int hkl_multr(const Vec3<float>& h, const Group_Symmetry_Type& spg, bool friedel) {
  return multiplicity(h, spg, friedel);
}

void hkl_equiv_listi(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool friedel, int& mult,
                     std::vector<Vec3<int>>& list) {
  equivalents_list(h, spg, friedel, mult, list);
}
void hkl_equiv_listr(const Vec3<float>& h, const Group_Symmetry_Type& spg, bool friedel, int& mult,
                     std::vector<Vec3<float>>& list) {
  equivalents_list(h, spg, friedel, mult, list);
}

bool hkl_absenti(const Vec3<int>& h, const Group_Symmetry_Type& spg) { return absent(h, spg); }
bool hkl_absentr(const Vec3<float>& h, const Group_Symmetry_Type& spg) { return absent(h, spg); }

bool hkl_lat_absent(const Vec3<int>& h, const Centring_Vectors_Type& lattice) {
  if (!lattice.Is_Set || lattice.Num_Vectors <= 0) return false;
  const std::size_t n = std::min(static_cast<std::size_t>(lattice.Num_Vectors), lattice.LTr.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::vector<float>& t = lattice.LTr[i];
    if (t.size() < 3) continue;
    double d = 0.0;
    for (int j = 0; j < 3; ++j) d += static_cast<double>(h[j]) * static_cast<double>(t[static_cast<std::size_t>(j)]);
    const bool integral = std::fabs(d - std::round(d)) < static_cast<double>(hkl_tolerance);
    const bool time_reversed = t.size() >= 4 && t[3] <= 0.0f;
    if (time_reversed ? integral : !integral) return true;
  }
  return false;
}

}  // namespace tlvr::reflections_utilities
