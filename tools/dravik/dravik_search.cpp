// The propagation-vector search: parent reflections of the centred lattice,
// the special vectors, the grid over the k box, the ranking of candidates by
// their satellite R-factor, and the report of the best ones.
#include <algorithm>  // any_of, copy, max, min
#include <cfloat>     // FLT_MIN
#include <cmath>      // sin, cos, sqrt, fabs, trunc, asin, isnan

#include "dravik.h"
#include "dravik_internal.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace dravik {

namespace fio = tlvr::fortran_io;
using tlvr::at1;

namespace {

constexpr float deg_to_rad = 0.017453292f;  // pi/180
// Index bounds beyond this (an absurd cell or S) are held at it: the parent
// list is full long before, and h + k + l stays within an int.
constexpr float max_index_bound = 5.0e8f;
// Above this a P-lattice special vector is equivalent to one already tested.
constexpr float p_lattice_component_limit = 0.51f;
// Solutions printed stop at the first R above this.
constexpr float printed_r_limit = 29.0f;

// The reciprocal metric in single precision, with the reciprocal lengths and
// angle sines that bound the indices. The off-diagonal terms are held doubled.
struct Reciprocal_Metric {
  float g11 = 0, g22 = 0, g33 = 0, g12x2 = 0, g13x2 = 0, g23x2 = 0;
  float a_star = 0, b_star = 0, c_star = 0;
  float sin_alpha_star = 0, sin_beta_star = 0, sin_gamma_star = 0;
};

// The parents as reals, one array per index, for the satellite loop.
std::vector<float> parent_h, parent_k, parent_l;

Reciprocal_Metric reciprocal_metric(const Vec3f& lengths, const Vec3f& angles) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float ca = std::cos(angles[0] * deg_to_rad), sa = std::sin(angles[0] * deg_to_rad);
  const float cb = std::cos(angles[1] * deg_to_rad), sb = std::sin(angles[1] * deg_to_rad);
  const float cg = std::cos(angles[2] * deg_to_rad), sg = std::sin(angles[2] * deg_to_rad);
  const float hc = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float volume = a * b * c * std::sqrt(hc);
  Reciprocal_Metric g;
  g.g11 = sa * sa / (a * a * hc);
  g.g22 = sb * sb / (b * b * hc);
  g.g33 = sg * sg / (c * c * hc);
  g.g12x2 = 2.0f * ((ca * cb - cg) / (a * b * hc));
  g.g13x2 = 2.0f * ((ca * cg - cb) / (a * c * hc));
  g.g23x2 = 2.0f * ((cb * cg - ca) / (b * c * hc));
  g.a_star = b * c * sa / volume;
  g.b_star = a * c * sb / volume;
  g.c_star = a * b * sg / volume;
  const float cos_alpha_star = (cb * cg - ca) / (sb * sg);
  const float cos_beta_star = (ca * cg - cb) / (sa * sg);
  const float cos_gamma_star = (ca * cb - cg) / (sa * sb);
  g.sin_alpha_star = std::sqrt(std::fabs(1.0f - cos_alpha_star * cos_alpha_star));
  g.sin_beta_star = std::sqrt(std::fabs(1.0f - cos_beta_star * cos_beta_star));
  g.sin_gamma_star = std::sqrt(std::fabs(1.0f - cos_gamma_star * cos_gamma_star));
  return g;
}

// S of a real triple; a quadratic form below the smallest normal number
// (or negative, for a cell that is no metric) gives 0.
inline float s_of(const Reciprocal_Metric& g, float x1, float x2, float x3) {
  const float q = g.g11 * x1 * x1 + g.g22 * x2 * x2 + g.g33 * x3 * x3 + g.g12x2 * x1 * x2 +
                  g.g13x2 * x1 * x3 + g.g23x2 * x2 * x3;
  return q < FLT_MIN ? 0.0f : std::sqrt(q);
}

// The bound truncated toward zero; one that cannot be formed (NaN, -inf or
// below -1) counts as negative, so that no reflection is generated.
int index_bound(float x) {
  if (!(x > -1.0f)) return -1;
  return static_cast<int>(std::trunc(std::min(x, max_index_bound)));
}

// The largest |component| along each axis of the shifts n k that the search
// puts on a parent: the special vectors it tests and, unless only those are
// tried, the corners of the grid's box, times the harmonic order when it
// exceeds 1. A satellite h - n k within S_max needs parents out to the bound
// from S_max plus this reach.
Vec3f candidate_reach() {
  const auto& s = Search_Settings;
  Vec3f reach{};
  for (const Vec3f& k : Special_K_Table) {
    if (s.lattice_code == 1 && std::max({k[0], k[1], k[2]}) > p_lattice_component_limit) continue;
    for (int i = 0; i < 3; ++i) reach[i] = std::max(reach[i], std::fabs(k[i]));
  }
  if (!s.commensurate_only) {
    const float order = std::max(1.0f, std::fabs(static_cast<float>(s.harmonic)));
    for (int i = 0; i < 3; ++i) {
      const float corner = std::max(std::fabs(s.k_range[2 * i]), std::fabs(s.k_range[2 * i + 1]));
      reach[i] = std::max(reach[i], order * corner);
    }
  }
  return reach;
}

bool centring_allows(int code, int h, int k, int l) {
  const auto even = [](int n) { return n % 2 == 0; };
  switch (code) {
    case 2: return (-h + k + l) % 3 == 0;
    case 3: return even(h + k) && even(k + l);
    case 4: return even(h + k + l);
    case 5: return even(h + k);
    case 6: return even(k + l);
    case 7: return even(h + l);
    default: return true;
  }
}

// Parents h from -H to H (outermost) to l from -L to L (innermost); the list
// stops at its capacity, the last entry kept.
void collect_parents(int code, int h_max, int k_max, int l_max) {
  Parent_List.clear();
  for (int h = -h_max; h <= h_max; ++h)
    for (int k = -k_max; k <= k_max; ++k)
      for (int l = -l_max; l <= l_max; ++l) {
        if (!centring_allows(code, h, k, l)) continue;
        Parent_List.push_back({h, k, l});
        if (static_cast<int>(Parent_List.size()) == max_parents) return;
      }
}

void generate_parents(int code, int h_max, int k_max, int l_max) {
  collect_parents(code, h_max, k_max, l_max);
  parent_h.clear();
  parent_k.clear();
  parent_l.clear();
  for (const Parent_Type& p : Parent_List) {
    parent_h.push_back(static_cast<float>(p.h));
    parent_k.push_back(static_cast<float>(p.k));
    parent_l.push_back(static_cast<float>(p.l));
  }
}

// S(h_j - order k) of every parent into out[0..P-1]. The metric is copied
// so that the loop, free of aliasing, runs on vectors; each lane does the
// arithmetic of s_of in the same order, so the values are the same.
void fill_satellites(const Reciprocal_Metric& metric, const Vec3f& k, int order, float* __restrict out) {
  const Reciprocal_Metric g = metric;
  const float kx = static_cast<float>(order) * k[0];
  const float ky = static_cast<float>(order) * k[1];
  const float kz = static_cast<float>(order) * k[2];
  const std::size_t n = parent_h.size();
  const float* __restrict h = parent_h.data();
  const float* __restrict kk = parent_k.data();
  const float* __restrict l = parent_l.data();
  for (std::size_t j = 0; j < n; ++j) out[j] = s_of(g, h[j] - kx, kk[j] - ky, l[j] - kz);
}

// The positions j of the satellites within the tolerance of s_obs, in list
// order, at most max_matches of them; returns their number. Most stretches
// of the list hold none: each is first counted on vectors and only searched
// one by one when it has a hit, which finds the same positions in the same
// order as a plain scan.
int matches_in_order(const float* __restrict s_calc, int n_calc, float s_obs, float tolerance,
                     std::array<int, max_matches>& index) {
  constexpr int stretch = 64;
  int count = 0;
  for (int start = 0; start < n_calc; start += stretch) {
    const int end = std::min(start + stretch, n_calc);
    int hits = 0;
    for (int j = start; j < end; ++j) hits += std::fabs(s_calc[j] - s_obs) <= tolerance ? 1 : 0;
    if (hits == 0) continue;
    for (int j = start; j < end; ++j) {
      if (std::fabs(s_calc[j] - s_obs) <= tolerance) {
        index[static_cast<std::size_t>(count)] = j;
        if (++count == max_matches) return count;
      }
    }
  }
  return count;
}

void to_console_and_listing(std::string_view line) {
  fio::write_record(console_unit, line);
  fio::write_record(Listing_Unit, line);
}

template <class... Items>
void formatted_to_console_and_listing(std::string_view format, const Items&... items) {
  to_console_and_listing(fio::fmt(format, items...));
}

void write_solution_list() {
  const auto& s = Search_Settings;
  to_console_and_listing("");
  formatted_to_console_and_listing("(A,I2,A,I2,A)", " => List of the best ", s.nsol, " solutions for ",
                                   static_cast<int>(Observation_List.items.size()), " satellites");
  to_console_and_listing("");
  to_console_and_listing("       Kx          Ky          Kz         R-factor ");
  for (const Solution_Type& sol : Solution_List) {
    if (sol.r > printed_r_limit) break;
    formatted_to_console_and_listing("(3F12.6,F14.6)", sol.k, sol.r);
  }
}

// The satellite of each observation in the best copy: the last one matched,
// which need not be the closest.
void write_best_satellites() {
  const auto& s = Search_Settings;
  const auto& items = Observation_List.items;
  const auto& best = Search_Results;
  const int u = Listing_Unit;
  const int n_parents = static_cast<int>(Parent_List.size());
  const Vec3f& k = Solution_List.front().k;
  fio::write_record(u, "");
  fio::write_record(u, " => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
  fio::write_record(u, "");
  fio::write_formatted(u, "(3(4X,A,F7.4))", "       Kx=", k[0], "Ky=", k[1], "Kz=", k[2]);
  fio::write_record(u, "");
  if (s.constant_wavelength) {
    fio::write_record(u, "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
    fio::write_record(u, "     ------------------------------------------------------------------------- ");
  } else {
    fio::write_record(u, "     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) ");
    fio::write_record(u, "     ----------------------------------------------------------------------------- ");
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Match_Type& m = best.best_matches[i];
    const int j = m.index[static_cast<std::size_t>(m.count - 1)];
    const bool harmonic = j >= n_parents;
    const Parent_Type& parent = Parent_List[static_cast<std::size_t>(harmonic ? j - n_parents : j)];
    const int order = harmonic ? s.harmonic : 1;
    const float s_c = best.best_satellites[static_cast<std::size_t>(j)];
    const Observation_Type& o = items[i];
    if (s.constant_wavelength) {
      const float two_theta_c = 2.0f * std::asin(s.wavelength * s_c / 2.0f) * rad_to_deg;
      fio::write_formatted(u, "(3X,3I3,I4,5(4X,F8.4))", parent.h, parent.k, parent.l, order, s_c, o.s_obs,
                           two_theta_c, o.x_obs, o.x_obs - two_theta_c);
    } else {
      const float tof_c = s.dtt1 / s_c;
      fio::write_formatted(u, "(3X,3I3,I4,2(4X,F8.4),3(2X,F12.3))", parent.h, parent.k, parent.l, order, s_c,
                           o.s_obs, tof_c, o.x_obs, o.x_obs - tof_c);
    }
  }
  fio::write_record(u, "");
  fio::write_formatted(u, "(A,F8.4,A)", " =>  Best R-factor:", best.r_best, " %  for propagation vector: ");
  fio::write_formatted(u, "(A,3F8.4,A)", "                                   k  = (", k, ") ");
  if (s.harmonic != 0) {
    const float n_h = static_cast<float>(s.harmonic);
    const Vec3f kn{n_h * k[0], n_h * k[1], n_h * k[2]};
    fio::write_formatted(u, "(A,I2,A,3F8.4,A)", "     and its harmonic of order ", s.harmonic, ", kn = (", kn,
                         ") ");
  }
}

void write_report() {
  const auto& s = Search_Settings;
  const auto& best = Search_Results;
  if (best.accepted_count == 0) {
    formatted_to_console_and_listing("(A,F12.4)", " => No solution found within the given tolerance: Error <",
                                     s.tolerance);
    return;
  }
  if (!best.best_saved) {
    to_console_and_listing(" => No solution has an R-factor below 30 %");
    return;
  }
  write_solution_list();
  if (best.probable_special != 0) {
    to_console_and_listing("");
    formatted_to_console_and_listing("(A,3F8.4,A)", " => A probable solution is the special kvector ks =(",
                                     at1(Special_K_Table, best.probable_special), ")");
    formatted_to_console_and_listing("(A,F12.4)", " => The corresponding R-factor is: ", best.probable_r);
    to_console_and_listing("");
  }
  write_best_satellites();
}

// Satellites, matching and R of one candidate; false when it is rejected.
bool evaluate_candidate(const Reciprocal_Metric& g, const Vec3f& k, int harmonic, float& r) {
  const int n_parents = static_cast<int>(parent_h.size());
  const int n_obs = static_cast<int>(Observation_List.items.size());
  fill_satellites(g, k, 1, Satellite_List.data());
  int n_calc = n_parents;
  if (harmonic != 0) {
    fill_satellites(g, k, harmonic, Satellite_List.data() + n_parents);
    n_calc = 2 * n_parents;
  }
  if (!Match_Satellites(n_calc, n_obs)) return false;
  r = Satellite_R_Factor(n_obs);
  return true;
}

void test_special_vectors(const Reciprocal_Metric& g) {
  const auto& s = Search_Settings;
  auto& res = Search_Results;
  for (int t = 1; t <= special_k_count; ++t) {
    const Vec3f& k = at1(Special_K_Table, t);
    if (s.lattice_code == 1 && std::max({k[0], k[1], k[2]}) > p_lattice_component_limit) continue;
    float r = 0.0f;
    if (!evaluate_candidate(g, k, 0, r)) continue;
    ++res.matched_count;
    fio::write_formatted(console_unit, "(A,I8,A,3F7.4,A,F8.4)", "     Solution:", res.matched_count, " k =(", k,
                         ")  R-F: ", r);
    if (r > Observation_List.r_acc) continue;
    fio::write_formatted(Listing_Unit, "(A,I8,A,3F7.4,A,F8.4)", "     Solution: ", res.matched_count, "   k =(", k,
                         ")    R-Factor: ", r);
    ++res.accepted_count;
    if (r <= res.r_best) {
      res.probable_special = t;
      res.probable_r = r;
    }
    Insert_Solution(r, res.r_best, k, Solution_List, Top_Rule::strict);
  }
}

void scan_grid(const Reciprocal_Metric& g) {
  const auto& s = Search_Settings;
  auto& res = Search_Results;
  std::array<int, 3> steps{};
  std::array<float, 3> delta{};
  for (int axis = 1; axis <= 3; ++axis) {
    at1(delta, axis) = s.k_range[2 * axis - 1] - s.k_range[2 * axis - 2];
    at1(steps, axis) = at1(delta, axis) < degenerate_range ? 0 : at1(s.divisions, axis);
  }
  const long long total = (steps[0] + 1LL) * (steps[1] + 1LL) * (steps[2] + 1LL);
  const auto axis_value = [&](int axis, int i) {
    const float k_min = s.k_range[2 * axis - 2];
    if (at1(steps, axis) == 0) return k_min;
    return k_min + static_cast<float>(i) * at1(delta, axis) / static_cast<float>(at1(s.divisions, axis));
  };

  fio::write_record(console_unit, " => End special k-vectors test ... continuing with general k-vectors");
  const std::string total_line = fio::fmt("(A,I12)", " =>  Total number of points in the grid :", total);
  fio::write_record(console_unit, total_line);
  fio::write_record(Listing_Unit, "");
  fio::write_record(Listing_Unit, total_line);
  fio::write_record(Listing_Unit, "");
  static constexpr std::array<std::string_view, 3> axis_names{"I from", "J from", "K from"};
  static constexpr std::array<std::string_view, 3> range_texts{
      "  for (Kxmin, Kxmax) = (", "  for (Kymin, Kymax) = (", "  for (Kzmin, Kzmax) = ("};
  for (int axis = 1; axis <= 3; ++axis)
    fio::write_formatted(Listing_Unit, "(5X,A,I5,A,I9,A,2F8.4,A)", at1(axis_names, axis), 0, " to", at1(steps, axis),
                         at1(range_texts, axis), s.k_range[2 * axis - 2], s.k_range[2 * axis - 1], ")");
  fio::write_record(Listing_Unit, "");

  long long point = 0;
  int progress = 0;
  for (int i = 0; i <= steps[0]; ++i)
    for (int j = 0; j <= steps[1]; ++j)
      for (int l = 0; l <= steps[2]; ++l) {
        ++point;
        const Vec3f k{axis_value(1, i), axis_value(2, j), axis_value(3, l)};
        float r = 0.0f;
        if (!evaluate_candidate(g, k, s.harmonic, r)) continue;
        ++res.matched_count;
        ++progress;
        const bool accepted = r <= Observation_List.r_acc;
        const bool long_output = s.output_level == Output_Level::long_output;
        const bool short_output = s.output_level == Output_Level::short_output;
        if (long_output || (short_output && progress == 100)) {
          fio::write_formatted(console_unit, "(F7.2,A,I8,A,3F7.4,A,F8.4,A,F8.4)",
                               static_cast<float>(point) * 100.0f / static_cast<float>(total), "%  S:",
                               res.matched_count, " k =(", k, ")  R-F: ", r, "   R-best:", res.r_best);
          if (short_output) progress = 0;
        }
        if (accepted && (long_output || (short_output && progress == 99)))
          fio::write_formatted(Listing_Unit, "(A,I8,A,3F7.4,A,F8.4)", "  Solution: ", res.matched_count, "   k =(",
                               k, ")    R-Factor: ", r);
        if (!accepted) continue;
        ++res.accepted_count;
        Insert_Solution(r, res.r_best, k, Solution_List, Top_Rule::non_strict);
      }
}

}  // namespace

bool Match_Satellites(int n_calc, int n_obs) {
  if (n_calc <= 0) return false;
  const float* s_calc = Satellite_List.data();
  for (int i = 0; i < n_obs; ++i) {
    const Observation_Type& o = Observation_List.items[static_cast<std::size_t>(i)];
    Match_Type& m = Satellite_Matches[static_cast<std::size_t>(i)];
    m.count = matches_in_order(s_calc, n_calc, o.s_obs, o.delta_s, m.index);
    if (m.count == 0) return false;
  }
  return true;
}

float Satellite_R_Factor(int n_obs) {
  float sum = 0.0f;
  for (int i = 0; i < n_obs; ++i) {
    const float s_obs = Observation_List.items[static_cast<std::size_t>(i)].s_obs;
    const Match_Type& m = Satellite_Matches[static_cast<std::size_t>(i)];
    float closest = 1.0e30f;
    for (int c = 0; c < m.count; ++c)
      closest = std::min(closest,
                         std::fabs(s_obs - Satellite_List[static_cast<std::size_t>(m.index[static_cast<std::size_t>(c)])]) /
                             s_obs);
    sum += closest;
  }
  return 100.0f * sum;
}

void Insert_Solution(float r, float& r_best, const Vec3f& k, std::vector<Solution_Type>& list, Top_Rule rule) {
  const std::size_t nsol = list.size();
  // The empty entries hold empty_r: a candidate at or above it is never
  // ranked, under either rule.
  if (nsol == 0 || !(r < empty_r)) return;
  // The same vector with the same R (a special vector met again on the
  // grid) is listed once.
  const auto same = [&](const Solution_Type& e) {
    constexpr float k_close = 1.0e-4f, r_close = 1.0e-4f;
    return std::fabs(e.k[0] - k[0]) <= k_close && std::fabs(e.k[1] - k[1]) <= k_close &&
           std::fabs(e.k[2] - k[2]) <= k_close && std::fabs(e.r - r) <= r_close;
  };
  if (std::any_of(list.begin(), list.end(), same)) return;
  const bool new_top = rule == Top_Rule::strict ? r < r_best : r <= r_best;
  if (new_top) {
    std::copy_backward(list.begin(), list.end() - 1, list.end());
    list.front() = {k, r};
    r_best = r;
    Search_Results.best_matches = Satellite_Matches;
    std::copy(Satellite_List.begin(), Satellite_List.end(), Search_Results.best_satellites.begin());
    Search_Results.best_saved = true;
    return;
  }
  // Behind every entry whose R is not greater: ties keep their earlier place.
  for (std::size_t p = 1; p < nsol; ++p) {
    if (list[p].r > r) {
      std::copy_backward(list.begin() + static_cast<std::ptrdiff_t>(p), list.end() - 1, list.end());
      list[p] = {k, r};
      return;
    }
  }
}

void Search_Propagation_Vectors() {
  const auto& s = Search_Settings;
  const auto& items = Observation_List.items;
  const Reciprocal_Metric g = reciprocal_metric(s.cell_lengths, s.cell_angles);

  // The list was put in increasing S when it was given the other way; its
  // last entry bounds the indices, widened by the reach of the candidates
  // so that every satellite within S_max has its parent in the list.
  const float s_max = items.empty() ? 0.0f : items.back().s_obs;
  const Vec3f reach = candidate_reach();
  const int h_max = index_bound(s_max / g.a_star * std::max(g.sin_gamma_star, g.sin_beta_star) + reach[0]);
  const int k_max = index_bound(s_max / g.b_star * std::max(g.sin_alpha_star, g.sin_gamma_star) + reach[1]);
  const int l_max = index_bound(s_max / g.c_star * std::max(g.sin_alpha_star, g.sin_beta_star) + reach[2]);
  fio::write_record(Listing_Unit, "");
  fio::write_readable(Listing_Unit, "(A,3I3)", " => Calculated H,K,L(MAX) =", h_max, k_max, l_max);
  generate_parents(s.lattice_code, h_max, k_max, l_max);
  fio::write_formatted(Listing_Unit, "(A,I8)", " => Total number of generated parent reflections: ",
                       static_cast<int>(Parent_List.size()));

  // Working arrays at their capacities, so that the loops allocate nothing.
  Satellite_List.assign(max_satellites, 0.0f);
  Satellite_Matches = Match_Table{};
  Solution_List.assign(static_cast<std::size_t>(std::max(s.nsol, 0)), Solution_Type{});
  Search_Results = Search_Results_Type{};
  Search_Results.best_satellites.assign(max_satellites, 0.0f);

  fio::write_record(console_unit, " => Testing 90 internal k-vectors");
  test_special_vectors(g);

  if (Search_Results.matched_count > 0) {
    to_console_and_listing(" => Special k-vector solutions found! ");
    if (!s.commensurate_only) {
      fio::write_record(Listing_Unit, "    Try these solutions before others with better R-factors!");
      fio::write_record(console_unit, "    Try these solutions before others with better R-factors!");
      scan_grid(g);
    }
  } else if (s.commensurate_only) {
    static constexpr std::array<std::string_view, 2> none_found{
        " => No solutions found! for commensurate special k-vectors",
        "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!"};
    for (const std::string_view line : none_found) fio::write_record(console_unit, line);
    for (const std::string_view line : none_found) fio::write_record(Listing_Unit, line);
    return;
  } else {
    scan_grid(g);
  }
  write_report();
}

}  // namespace dravik
