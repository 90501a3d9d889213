// The edges of a crystal face indexed from the three measured angles between
// consecutive edges: the face's lattice rows searched for four that close a
// quadrilateral with those angles, each assignment ranked by an R-factor.
#include <algorithm>  // max
#include <array>
#include <cmath>  // fabs
#include <vector>

#include "crystal_calculator_internal.h"
#include "tlvr_one_based.h"

namespace crystal_calculator {

namespace cm = tlvr::crystal_metrics;
using tlvr::at1;

namespace {

// The largest R-factor a first solution can have, and the difference under
// which two R-factors count as equal.
constexpr float no_best = 999999.0f;
// R-factors are in percent of 360 degrees, so this margin amounts to 0.0036 degrees in the sum of
// the four angle errors.
constexpr float equal_r = 0.001f;

// Two rows of the list (numbered from 1) and the angle they make.
struct Edge_Pair {
  // Rows count from 1, so 0 means that no row has been set.
  int first = 0;
  int second = 0;
  float angle = 0.0f;
};

// A pair of rows whose angle matched observed angle `kind` (1 to 4).
struct Pair_Entry {
  Edge_Pair pair;
  int kind = 0;
};

// Four edge pairs of a quadrilateral, rows 1 to 4.
using Solution = std::array<Edge_Pair, 4>;

float angle_of(const Plane_Vector_List& list, int i, int j) {
  return Angle_Cart_Vectors(at1(list.cart, i), at1(list.lengths, i), at1(list.cart, j), at1(list.lengths, j));
}

// Each pair of rows under the first observed angle it matches within the
// tolerance, in the order of the pairs.
std::vector<Pair_Entry> pair_table(const Plane_Vector_List& list, const std::array<float, 4>& observed,
                                   float tolerance) {
  std::vector<Pair_Entry> table;
  // The second row is always the later one, so no pair appears twice or joins a row to itself.
  // Four rows give six pairs; fewer than two rows give an empty table.
  for (int i = 1; i < list.count; ++i)
    for (int j = i + 1; j <= list.count; ++j) {
      const float theta = angle_of(list, i, j);
      for (int k = 1; k <= 4; ++k)
        if (std::fabs(theta - at1(observed, k)) < tolerance) {
          table.push_back({{i, j, theta}, k});
          break;
        }
    }
  return table;
}

// The quadrilateral of a pair of kind 1 (a, b) and one of kind 3 (c, d), or
// false when no edge closes it.
bool close_quadrilateral(const Plane_Vector_List& list, const Edge_Pair& p, const Edge_Pair& s,
                         const std::array<float, 4>& obs, float tol, Solution& solution) {
  // Rows a and b enclose the first observed angle, c and d the third. What remains is to find
  // which of a and b stands next to c, and whether d then fits beside the other.
  const int a = p.first, b = p.second, c = s.first, d = s.second;
  const float ac = angle_of(list, a, c);
  const float bc = angle_of(list, b, c);
  // obs counts from 0, so obs[1] is the second observed angle and obs[3] the fourth. f2 and f3
  // test c beside a; f4 and f5 test c beside b.
  const bool f2 = std::fabs(ac - obs[1]) < tol, f3 = std::fabs(ac - obs[3]) < tol;
  const bool f4 = std::fabs(bc - obs[1]) < tol, f5 = std::fabs(bc - obs[3]) < tol;
  if (!(f2 || f3 || f4 || f5)) return false;
  // The two given pairs take the opposite places 0 and 2, and the closing pairs found below take 1
  // and 3, so each place lines up with the observed angle of the same index.
  solution[0] = {a, b, p.angle};
  solution[2] = {c, d, angle_of(list, c, d)};
  // With c beside a, the closing pair must be b and d, at whichever of the two angles a and c left
  // over. For observed angles 80, 100, 85 and 95 and a tolerance of 1, an a-c angle of 100.4 sets
  // f2, and the b-d angle must then lie within 1 of 95.
  if (f2 || f3) {
    const float db = angle_of(list, d, b);
    const Edge_Pair ac_pair{a, c, ac}, bd_pair{b, d, db};
    solution[1] = f2 ? ac_pair : bd_pair;
    solution[3] = f2 ? bd_pair : ac_pair;
    return std::fabs(db - (f2 ? obs[3] : obs[1])) < tol;
  }
  // Reached only when f4 or f5 holds, since the other cases have returned: c stands beside b, and
  // a and d must close the figure. The solution is filled in even when the result is false, so
  // callers must use it only on true.
  const float da = angle_of(list, d, a);
  const Edge_Pair bc_pair{b, c, bc}, ad_pair{a, d, da};
  solution[1] = f4 ? bc_pair : ad_pair;
  solution[3] = f4 ? ad_pair : bc_pair;
  return std::fabs(da - (f4 ? obs[3] : obs[1])) < tol;
}

std::string rows_text(const Plane_Vector_List& list, const Edge_Pair& e) {
  return fio::fmt("(3I3,A,3I3)", at1(list.uvw, e.first), " --- ", at1(list.uvw, e.second));
}

void write_solution(const Plane_Vector_List& list, int number, const Solution& s, float r) {
  write_line("");
  write_line(fio::fmt("(A,I5,4X,A,F10.3,A,F7.3)", "   Sol# ", number, rows_text(list, s[0]), s[0].angle,
                      "   R-factor(%)=", r));
  // The 17 blanks equal the width of the label, number and gap on the first line (8 + 5 + 4),
  // which keeps the four edge pairs in one column.
  for (std::size_t k = 1; k < 4; ++k) write_line(fio::fmt("(17X,A,F10.3)", rows_text(list, s[k]), s[k].angle));
}

}  // namespace

void Index_Trapezoid_Edges() {
  static constexpr std::array<std::string_view, 2> head = {"          Indexing edges of trapezoids",
                                                           " ==============================================="};
  while (true) {
    write_screen_head(head, 8);
    if (!require_cell()) return;
    std::string line;
    if (!ask_geometry_line(" => Enter the (hkl) indices of plane (<cr> for exit): ", line)) return;
    cs::Vec3<int> hkl{};
    // The range is tested only after the values were read, so the error message covers both
    // unreadable and out-of-range indices.
    if (!read_values(line, hkl) || !indices_in_range(hkl)) {
      write_line(" -> Error in the indices ... retry!");
      pause();
      continue;
    }
    std::array<float, 4> obs{};
    for (int k = 1; k <= 3; ++k)
      if (!ask_free_format(fio::fmt("(A,I2,A,I2,A)", " => Enter the angle between edge: ", k, " and edge ", k + 1, ": "),
                           at1(obs, k)))
        return;
    // The angles of a quadrilateral add up to 360 degrees, so only three are asked for: 80, 100
    // and 85 leave 95.
    obs[3] = 360.0f - obs[0] - obs[1] - obs[2];
    if (!ask_geometry_line(" => Enter the maximun distance in angstrom for n_uvw (<cr> for exit): ", line)) return;
    float lmax = 0.0f;
    if (!read_values(line, lmax)) {
      write_line(" -> Error in n_max ... retry!");
      pause();
      continue;
    }
    if (!ask_geometry_line(" => Angular tolerance in degrees (<cr> for exit): ", line)) return;
    float value = 1.0f;
    if (!read_values(line, value)) value = 1.0f;
    // The tolerance is never below one degree: an answer of 0.2 becomes 1, while 2.5 is kept. An
    // unreadable answer counts as 1.
    const float tol = std::max(1.0f, value);

    cm::Uvw_Basis_Type basis;
    bool ok = false;
    // The last argument goes with Plane_Lattice::direct below; Zone_Planes_Special_Angles leaves
    // it out and lists the reciprocal lattice. The basis must be found before the vectors can be
    // listed from it.
    cm::get_basis_from_uvw(lmax, hkl, Geometry_Cell, basis, ok, true);
    if (!ok) {
      write_line(fio::fmt("(A,3I3,A)", " => Problem in getting the basis in the direct plane perpendicular to [", hkl,
                          "]*"));
      pause();
      continue;
    }
    write_line("");
    write_line(fio::fmt("(A,3I4,A)", "    Basis vector-a1: [", basis.Basis_1, " ]"));
    write_line(fio::fmt("(A,3I4,A)", "    Basis vector-a2: [", basis.Basis_2, " ]"));
    Plane_Vector_List list;
    Plane_Lattice_Vectors(basis.Basis_1, basis.Basis_2, lmax, Geometry_Cell, list, Plane_Lattice::direct);

    const std::vector<Pair_Entry> table = pair_table(list, obs, tol);
    int solutions = 0;
    int best_number = 0;
    int equivalents = 0;
    float best = no_best;
    Solution best_solution{};
    // Every pair of kind 1 is tried with every pair of kind 3, so the work grows with the product
    // of their numbers, which a larger distance or tolerance raises.
    for (const Pair_Entry& p : table) {
      if (p.kind != 1) continue;
      for (const Pair_Entry& s : table) {
        if (s.kind != 3) continue;
        Solution candidate{};
        if (!close_quadrilateral(list, p.pair, s.pair, obs, tol, candidate)) continue;
        // Each closed figure is numbered, printed or not, so the printed solution numbers can have
        // gaps.
        ++solutions;
        float sum = 0.0f;
        // Angles of 80.5, 100.4, 84.6 and 94.5 against 80, 100, 85 and 95 have errors adding up to
        // 1.8 degrees, an R-factor of 0.5 percent.
        for (std::size_t k = 0; k < 4; ++k) sum += std::fabs(candidate[k].angle - obs[k]);
        const float r = 100.0f * sum / 360.0f;
        // A solution is printed only when it beats the best so far by more than equal_r. The count
        // of equivalents starts again because it belonged to the former best.
        if (r < best - equal_r) {
          best = r;
          best_number = solutions;
          equivalents = 0;
          best_solution = candidate;
          write_solution(list, solutions, candidate, r);
        } else if (std::fabs(r - best) < equal_r) {
          ++equivalents;
        }
      }
    }
    if (solutions > 0) {
      write_line("");
      write_line(fio::fmt("(A,I3,A,F7.3)", " -> The best solution is that of number: ", best_number,
                          " of R-Factor(%)=", best));
      write_line(fio::fmt("(A,I2,A)", "    and ", equivalents, " additional equivalent solutions"));
      write_line("");
      write_line("           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal");
      write_line("");
      for (std::size_t k = 0; k < 4; ++k)
        write_line(fio::fmt("(9X,A,3F12.3)", rows_text(list, best_solution[k]), obs[k], best_solution[k].angle,
                            obs[k] - best_solution[k].angle));
      write_free_line(" ");
    } else {
      write_line(" => NO solution! ... increase tolerance?");
    }
    pause();
  }
}

}  // namespace crystal_calculator
