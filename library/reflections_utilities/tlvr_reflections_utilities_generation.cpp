// Generation of reflection lists between two limits of sin(theta)/lambda: the
// unique reflections of a group for powders, every reflection for single
// crystals.
#include <algorithm>
#include <cmath>  // isfinite, lround
#include <cstddef>
#include <string>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"  // sort_r
#include "tlvr_reflections_utilities.h"
#include "tlvr_reflections_utilities_internal.h"

namespace tlvr::reflections_utilities {

namespace {

// Largest index the loops may reach; beyond it the triplets would not fit
// the integers.
constexpr float max_index = 100000.0f;

struct Stl_Range {
  float low = 0.0f;
  float high = 0.0f;
};

Stl_Range stl_range(float limit_1, float limit_2, std::string_view limit_kind) {
  const float lo = std::min(limit_1, limit_2), hi = std::max(limit_1, limit_2);
  if (!limit_kind.empty() && (limit_kind[0] == 'r' || limit_kind[0] == 'R'))
    return {0.5f / hi, 0.5f / lo};  // d-spacings: the largest d gives the lowest S
  return {lo, hi};
}

int index_max(float length, float stl_max) { return static_cast<int>(std::lround(2.0f * length * stl_max + 1.0f)); }

// Narrows [l_lo, l_hi] to the indices l for which (h, k, l) may lie within
// sin(theta)/lambda = stl_max: the roots of the metric's quadratic in l,
// taken in double with a margin of one index and a relative 1e-4 on the
// sphere, so that every index the float test of the loop would keep stays
// inside. A metric without a positive l term leaves the range as it is.
void sphere_l_range(const Cell_Type& cell, int h, int k, float stl_max, int& l_lo, int& l_hi) {
  const auto& g = cell.GR;
  const double a = g[2][2];
  if (!(a > 0.0)) return;
  const double x = h, y = k;
  const double b = 2.0 * (static_cast<double>(g[0][2]) * x + static_cast<double>(g[1][2]) * y);
  const double q_max = 4.0 * static_cast<double>(stl_max) * static_cast<double>(stl_max) * (1.0 + 1e-4) + 1e-6;
  const double c = static_cast<double>(g[0][0]) * x * x + static_cast<double>(g[1][1]) * y * y +
                   2.0 * static_cast<double>(g[0][1]) * x * y - q_max;
  const double disc = b * b - 4.0 * a * c;
  if (disc < 0.0) {
    l_hi = l_lo - 1;
    return;
  }
  const double root = std::sqrt(disc);
  const double first = std::floor((-b - root) / (2.0 * a)) - 1.0, last = std::ceil((-b + root) / (2.0 * a)) + 1.0;
  if (first > static_cast<double>(l_lo)) l_lo = static_cast<int>(first);
  if (last < static_cast<double>(l_hi)) l_hi = static_cast<int>(last);
}

// The reflections of the asymmetric unit between the limits, in loop order.
std::vector<Hkl_Short_Type> unique_reflections(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel,
                                               const Stl_Range& s) {
  std::vector<Hkl_Short_Type> found;
  if (!detail::group_has_asymmetric_unit(spg)) {
    raise_error(refl_error, refl_error_text, " SpaceGroup Laue Wrong");
    return found;
  }
  if (!std::isfinite(s.low) || !std::isfinite(s.high) ||
      2.0f * std::max({cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]}) * s.high > max_index) {
    raise_error(refl_error, refl_error_text, " Wrong limits: a d-spacing limit must be positive and the sphere must fit the index range");
    return found;
  }
  const Vec3<int> hi{index_max(cell.Lengths[0], s.high), index_max(cell.Lengths[1], s.high),
                     index_max(cell.Lengths[2], s.high)};
  const Vec3<int> lo = detail::unique_minima(spg, hi);
  const detail::Asu_Filter asu = detail::asu_filter(spg);
  for (int h = lo[0]; h <= hi[0]; ++h)
    for (int k = lo[1]; k <= hi[1]; ++k) {
      int l_lo = lo[2], l_hi = hi[2];
      sphere_l_range(cell, h, k, s.high, l_lo, l_hi);
      for (int l = l_lo; l <= l_hi; ++l) {
        const Vec3<int> hkl{h, k, l};
        if (h == 0 && k == 0 && l == 0) continue;
        // The region test drops most candidates of a high-symmetry class
        // and is far cheaper than the absence test over every operator; the
        // order of the filters does not change the list.
        if (!detail::in_asu(asu, hkl, spg)) continue;
        const float stl = detail::stl_of(hkl, cell);
        if (stl < s.low || stl > s.high) continue;
        int mult = 0;
        if (detail::absent_or_multiplicity(hkl, spg, friedel, mult)) continue;
        found.push_back({hkl, mult, stl});
      }
    }
  return found;
}

// Positions (from 0) of the reflections to hand back, at most capacity of
// them: by ascending S when sorted, else in generation order. When more
// qualify than fit, those of lowest S are kept and the error state tells.
std::vector<std::size_t> kept_order(const std::vector<Hkl_Short_Type>& found, std::size_t capacity, bool sorted) {
  const int n = static_cast<int>(found.size());
  std::vector<std::size_t> order(found.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const bool overflow = found.size() > capacity;
  if (sorted || overflow) {
    std::vector<float> stl(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) stl[i] = found[i].Stl;
    std::vector<int> indx;
    math_general::sort_r(stl, n, indx);
    for (std::size_t i = 0; i < order.size() && i < indx.size(); ++i) order[i] = static_cast<std::size_t>(indx[i] - 1);
  }
  if (overflow) {
    order.resize(capacity);
    if (!sorted) std::sort(order.begin(), order.end());
    raise_error(refl_error, refl_error_text,
                " Reflection list full: kept the " + std::to_string(capacity) + " of lowest sin(theta)/lambda of " +
                    std::to_string(found.size()) + " reflections");
  }
  return order;
}

// A kept reflection written into a record: only Hkl, Refl_Mult and Stl.
void put(Hkl_Short_Type& record, const Hkl_Short_Type& r) { record = r; }
void put(Hkl_Record_Type& record, const Hkl_Short_Type& r) {
  record.Hkl = r.Hkl;
  record.Refl_Mult = r.Refl_Mult;
  record.Stl = r.Stl;
}

// Writes the reflections to keep into the array and returns their count.
template <class Record>
int store(const std::vector<Hkl_Short_Type>& found, bool sorted, std::span<Record> reflex) {
  const std::vector<std::size_t> order = kept_order(found, reflex.size(), sorted);
  for (std::size_t i = 0; i < order.size(); ++i) put(reflex[i], found[order[i]]);
  return static_cast<int>(order.size());
}

void to_list(const std::vector<Hkl_Short_Type>& found, std::size_t capacity, bool sorted, Hkl_List_Type& list) {
  const std::vector<std::size_t> order = kept_order(found, capacity, sorted);
  init_reflist(list, static_cast<int>(order.size()));
  for (std::size_t i = 0; i < order.size(); ++i) put(list.Ref[i], found[order[i]]);
}

bool is_permutation_of_axes(const Vec3<int>& o) {
  return o[0] >= 1 && o[0] <= 3 && o[1] >= 1 && o[1] <= 3 && o[2] >= 1 && o[2] <= 3 && o[0] != o[1] &&
         o[1] != o[2] && o[0] != o[2];
}

// Every reflection that is not absent, in the loop order asked for.
bool all_reflections(const Cell_Type& cell, const Group_Symmetry_Type& spg, float stl_min, float stl_max,
                     const std::optional<Vec3<int>>& loop_order, const std::optional<Index_Limits>& index_limits,
                     std::vector<Hkl_Short_Type>& found) {
  found.clear();
  const Vec3<int> order = loop_order.value_or(Vec3<int>{3, 2, 1});
  if (!is_permutation_of_axes(order)) {
    raise_error(refl_error, refl_error_text, " Wrong loop order: the three numbers must be 1, 2 and 3 in some order");
    return false;
  }
  Index_Limits lim;
  if (index_limits) {
    lim = *index_limits;
    for (int i = 0; i < 3; ++i)
      if (lim[0][static_cast<std::size_t>(i)] > lim[1][static_cast<std::size_t>(i)]) {
        raise_error(refl_error, refl_error_text, " Wrong index limits: a lowest index above its highest");
        return false;
      }
  } else {
    if (!std::isfinite(stl_max) ||
        2.0f * std::max({cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]}) * stl_max > max_index) {
      raise_error(refl_error, refl_error_text, " Wrong limits: the sphere must fit the index range");
      return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      lim[1][i] = index_max(cell.Lengths[i], stl_max);
      lim[0][i] = -lim[1][i];
    }
  }
  const std::size_t outer = static_cast<std::size_t>(order[2] - 1), middle = static_cast<std::size_t>(order[1] - 1),
                    inner = static_cast<std::size_t>(order[0] - 1);
  Vec3<int> hkl{};
  for (int a = lim[0][outer]; a <= lim[1][outer]; ++a)
    for (int b = lim[0][middle]; b <= lim[1][middle]; ++b)
      for (int c = lim[0][inner]; c <= lim[1][inner]; ++c) {
        hkl[outer] = a;
        hkl[middle] = b;
        hkl[inner] = c;
        if (hkl == Vec3<int>{0, 0, 0}) continue;
        const float stl = detail::stl_of(hkl, cell);
        if (stl < stl_min || stl > stl_max) continue;
        int mult = 0;
        if (detail::absent_or_multiplicity(hkl, spg, false, mult)) continue;
        found.push_back({hkl, mult, stl});
      }
  return true;
}

}  // namespace

void hkl_gen(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel, float limit_1, float limit_2,
             int& count, std::span<Hkl_Short_Type> reflex) {
  init_err_refl();
  count = store(unique_reflections(cell, spg, friedel, stl_range(limit_1, limit_2, "s")), false, reflex);
}

void hkl_uni_reflect(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel, float limit_1,
                     float limit_2, std::string_view limit_kind, int& count, std::span<Hkl_Short_Type> reflex,
                     std::optional<bool> unsorted) {
  init_err_refl();
  count = store(unique_reflections(cell, spg, friedel, stl_range(limit_1, limit_2, limit_kind)),
                !unsorted.value_or(false), reflex);
}

void hkl_uni_reflection(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel, float limit_1,
                        float limit_2, std::string_view limit_kind, int& count, std::span<Hkl_Record_Type> reflex,
                        std::optional<bool> unsorted) {
  init_err_refl();
  count = store(unique_reflections(cell, spg, friedel, stl_range(limit_1, limit_2, limit_kind)),
                !unsorted.value_or(false), reflex);
}

void hkl_uni_refllist(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel, float limit_1,
                      float limit_2, std::string_view limit_kind, int capacity, Hkl_List_Type& list,
                      std::optional<bool> unsorted) {
  init_err_refl();
  init_reflist(list);
  to_list(unique_reflections(cell, spg, friedel, stl_range(limit_1, limit_2, limit_kind)),
          static_cast<std::size_t>(std::max(capacity, 0)), !unsorted.value_or(false), list);
}

void hkl_gen_sxtal_reflection(const Cell_Type& cell, const Group_Symmetry_Type& spg, float stl_min, float stl_max,
                              int& count, std::span<Hkl_Short_Type> reflex, std::optional<Vec3<int>> loop_order,
                              std::optional<Index_Limits> index_limits) {
  init_err_refl();
  count = 0;
  std::vector<Hkl_Short_Type> found;
  if (!all_reflections(cell, spg, stl_min, stl_max, loop_order, index_limits, found)) return;
  count = store(found, false, reflex);
}

void hkl_gen_sxtal_list(const Cell_Type& cell, const Group_Symmetry_Type& spg, float stl_min, float stl_max,
                        int& count, Hkl_List_Type& list, std::optional<Vec3<int>> loop_order,
                        std::optional<Index_Limits> index_limits) {
  init_err_refl();
  init_reflist(list);
  count = 0;
  std::vector<Hkl_Short_Type> found;
  if (!all_reflections(cell, spg, stl_min, stl_max, loop_order, index_limits, found)) return;
  to_list(found, found.size(), false, list);
  count = list.Num_Refs;
}

}  // namespace tlvr::reflections_utilities
