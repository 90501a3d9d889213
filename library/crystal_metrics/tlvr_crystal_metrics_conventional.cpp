// Lattice symmetry from the metric: two-fold axes, the conventional cell they
// imply, the crystal family of the parameters and the shortest basis of a
// zone.
#include <algorithm>  // max, min
#include <cmath>      // abs, sqrt, lround
#include <cstdlib>  // abs(int)
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystal_metrics_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::crystal_metrics {

using detail::dot;
using detail::norm;
using math_general::acosd_sp;
using math_general::atand_sp;
using math_general::co_linear_i;
using math_general::co_prime;
using math_general::cosd_sp;

namespace {


// Takes indices on the given cell's axes to Cartesian components. The cell axes are the columns of
// m, so the result is v[0] a + v[1] b + v[2] c.
Vec3<float> cartesian(const Mat3<float>& m, const Vec3<int>& v) {
  Vec3<float> r{};
  for (int i = 0; i < 3; ++i)
    r[i] = m[i][0] * static_cast<float>(v[0]) + m[i][1] * static_cast<float>(v[1]) + m[i][2] * static_cast<float>(v[2]);
  return r;
}

// Angle in degrees between two vectors.
float angle_between(const Vec3<float>& x, const Vec3<float>& y) { return acosd_sp(dot(x, y) / (norm(x) * norm(y))); }

Vec3<int> sum(const Vec3<int>& x, const Vec3<int>& y) { return {x[0] + y[0], x[1] + y[1], x[2] + y[2]}; }
Vec3<int> negated(const Vec3<int>& x) { return {-x[0], -x[1], -x[2]}; }

// A sum of rows shares a factor 2 or 3 (the mark of a centring).
bool has_common_factor(const Vec3<int>& v) { return !co_prime(v, 3); }

// The index triples of the monoclinic and trigonal searches.
template <class Visit>
void visit_search_range(Visit visit) {
  // k starts at 0 because v and -v name the same direction. In the plane k = 0 both signs are
  // still visited, so a caller that collects vectors has to drop parallel ones itself.
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = 0; k <= 3; ++k) {
        const Vec3<int> v = {i, j, k};
        // Multiples of a shorter vector are left out: (2,2,0) would repeat the direction of
        // (1,1,0) at twice the length.
        if (!co_prime(v, 3)) continue;
        // A visitor ends the whole search by returning true; false asks for the next triple.
        if (visit(v)) return;
      }
}


// The search of a conventional cell among the two-fold axes: its tolerances,
// the rows a', b', c' found so far and the outputs it writes as it goes.
struct Conventional_Search {
  const Lattice_Twofold_Type& axes;
  // trans, message and ok are references to the caller's outputs, so whatever the search writes
  // stays visible there even when it fails half way.
  Mat3<int>& trans;
  std::string& message;
  bool& ok;
  float tol;      // angles, degrees
  float sin_tol;  // |cos| below which two directions are perpendicular
  float delta;    // lengths of equal axes, angstrom
  Vec3<int> row[3] = {};

  const Mat3<float>& basis() const { return axes.Cr_Orth; }
  Vec3<int> axis(int i) const { return axes.Dir_Axes[static_cast<std::size_t>(i)]; }
  Vec3<float> cart(int i) const { return axes.Cart_Axes[static_cast<std::size_t>(i)]; }
  float length(int i) const { return axes.Axis_Length[static_cast<std::size_t>(i)]; }
  // Compares the cosine with the sine of the tolerance, which avoids an arc cosine. A zero vector
  // gives 0/0, which compares false, so it does not count as perpendicular.
  bool perpendicular(const Vec3<float>& x, const Vec3<float>& y) const {
    return std::abs(dot(x, y) / (norm(x) * norm(y))) < sin_tol;
  }
  bool near_angle(float angle, float target) const { return std::abs(angle - target) < tol; }
  // Returns false so that a search can record its message and leave in one statement, as in return
  // fail(...).
  bool fail(std::string_view text) {
    message = text;
    ok = false;
    return false;
  }
  void set_rows() {
    // trans is a copy of the rows, not a view of them. Any later change to row needs another call,
    // or the matrix and the cell computed from the rows would disagree.
    for (int i = 0; i < 3; ++i) trans[static_cast<std::size_t>(i)] = row[i];
  }
  // The volume ratio of the new cell; the sign rule makes the determinant
  // positive by turning row `flip` (third, or second for monoclinic) round.
  int signed_volume_ratio(int flip) {
    set_rows();
    // The rows are in units of the given axes, so their integer determinant is the new volume over
    // the old. Rows (0,1,0), (1,0,0), (0,0,1) give -1; with flip = 2 the last becomes (0,0,-1) and
    // the ratio is 1.
    int det = math_3d::determ_a_i(trans);
    if (det < 0) {
      row[flip] = negated(row[flip]);
      set_rows();
      det = -det;
    }
    return det;
  }
  // The centring tests for a volume ratio of 2, in the order given.
  void name_centring(std::string_view tests, std::string_view system) {
    for (char t : tests) {
      Vec3<int> s{};
      switch (t) {
        case 'A': s = sum(row[1], row[2]); break;
        case 'I': s = sum(sum(row[0], row[1]), row[2]); break;
        case 'C': s = sum(row[0], row[1]); break;
        default: s = sum(row[0], row[2]); break;
      }
      if (has_common_factor(s)) {
        message = std::string(system) + ", " + t + "-centred cell";
        return;
      }
    }
  }

  // Three mutually perpendicular axes: the volume ratio 1, 2 or 4 says
  // primitive, the centring found, or F.
  void name_cell_of_three_axes(std::string_view system) {
    const int det = signed_volume_ratio(2);
    if (det == 1)
      message = std::string(system) + ", Primitive cell";
    else if (det == 2)
      name_centring("AICB", system);
    else
      message = std::string(system) + ", F-centred cell";
  }

  bool monoclinic();
  bool orthorhombic_or_trigonal();
  bool trigonal(const Vec3<float> (&carts)[3]);
  bool tetragonal();
  bool hexagonal();
  bool cubic();
};

// One axis: it is b'; a' and c' are the two shortest lattice vectors
// perpendicular to it, not parallel to each other.
bool Conventional_Search::monoclinic() {
  const Mat3<float>& m = basis();
  row[1] = axis(0);
  const Vec3<float> b_cart = cart(0);
  std::vector<Vec3<int>> found;
  std::vector<float> lengths;
  visit_search_range([&](const Vec3<int>& v) {
    const Vec3<float> vc = cartesian(m, v);
    if (!perpendicular(vc, b_cart)) return false;
    // Keeps one vector per direction. Of the pair (-1,0,0) and (1,0,0), the first visited,
    // (-1,0,0), stays. Without this, a' and c' could come out antiparallel and the cell would have
    // no volume.
    for (const Vec3<int>& f : found)
      if (co_linear_i(v, f, 3)) return false;
    found.push_back(v);
    lengths.push_back(norm(vc));
    return false;
  });
  if (found.size() < 2) return fail("Error in monoclinic cell");
  std::size_t first = 0;
  for (std::size_t i = 1; i < found.size(); ++i)
    if (lengths[i] < lengths[first]) first = i;
  // The second choice starts at any index other than the first, so the loop below compares against
  // a real candidate and cannot pick the same vector twice.
  std::size_t second = first == 0 ? 1 : 0;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (i != first && lengths[i] < lengths[second]) second = i;
  row[0] = found[first];
  row[2] = found[second];
  const int det = signed_volume_ratio(1);
  // A positive product means beta is below 90 degrees. Turning c' makes it obtuse, for example 80
  // becomes 100, and turning b' as well keeps the determinant positive. b' is perpendicular to
  // both others, so alpha and gamma stay at 90.
  if (dot(cartesian(m, row[0]), cartesian(m, row[2])) > 0.0f) {
    row[1] = negated(row[1]);
    row[2] = negated(row[2]);
    set_rows();
  }
  if (det == 1) {
    message = "Monoclinic, primitive cell";
  } else if (det == 2) {
    // B is not among the tests: a' and c' are the two shortest independent vectors of their plane,
    // and half of a' + c' would be a lattice vector shorter than c'.
    name_centring("AIC", "Monoclinic");
  } else {
    return fail("Error in monoclinic cell");
  }
  return true;
}

// Three axes, shortest first: mutually perpendicular they are the
// orthorhombic axes, otherwise they are those of a trigonal lattice.
bool Conventional_Search::orthorhombic_or_trigonal() {
  const Mat3<float>& m = basis();
  int shortest = 0, longest = 0;
  for (int i = 1; i < 3; ++i) {
    if (length(i) < length(shortest)) shortest = i;
    if (length(i) > length(longest)) longest = i;
  }
  int order[3] = {0, 1, 2};
  // The indices 0, 1, 2 add up to 3, so the middle one is what remains: shortest 2 and longest 0
  // leave 1. With three equal lengths both searches stay at 0 and the formula would give index 3,
  // hence the test.
  if (shortest != longest) order[0] = shortest, order[1] = 3 - shortest - longest, order[2] = longest;
  for (int i = 0; i < 3; ++i) row[i] = axis(order[i]);
  const Vec3<float> carts[3] = {cartesian(m, row[0]), cartesian(m, row[1]), cartesian(m, row[2])};
  if (!perpendicular(carts[0], carts[1]) || !perpendicular(carts[1], carts[2]) || !perpendicular(carts[0], carts[2]))
    return trigonal(carts);
  name_cell_of_three_axes("Orthorhombic");
  return true;
}

// Two of the three axes at 120 (or 60) degrees become a' and b'; c' is the
// first lattice vector perpendicular to both.
bool Conventional_Search::trigonal(const Vec3<float> (&carts)[3]) {
  const Mat3<float>& m = basis();
  // angles[i] lies between the two axes other than i, so the index found below names the axis that
  // is left out.
  const float angles[3] = {angle_between(carts[1], carts[2]), angle_between(carts[2], carts[0]),
                           angle_between(carts[0], carts[1])};
  // 120 degrees is looked for among all three pairs before 60 is accepted. A pair at 60 becomes
  // one at 120 when its second axis is turned round, which s = -1 records.
  int which = -1, s = 1;
  for (int i = 0; i < 3 && which < 0; ++i)
    if (near_angle(angles[i], 120.0f)) which = i;
  if (which < 0) {
    s = -1;
    for (int i = 0; i < 3 && which < 0; ++i)
      if (near_angle(angles[i], 60.0f)) which = i;
  }
  constexpr std::string_view trigonal_failed = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
  if (which < 0) return fail(trigonal_failed);
  // The copy is needed because row[0] and row[1] are overwritten below while the old rows are
  // still being read; second is a reference into it.
  const Vec3<int> old[3] = {row[0], row[1], row[2]};
  const Vec3<int>& second = which == 2 ? old[1] : old[2];
  row[0] = which == 0 ? old[1] : old[0];
  row[1] = s > 0 ? second : negated(second);
  const Vec3<float> a_cart = cartesian(m, row[0]), b_cart = cartesian(m, row[1]);
  bool have_c = false;
  visit_search_range([&](const Vec3<int>& v) {
    const Vec3<float> vc = cartesian(m, v);
    if (!perpendicular(vc, a_cart) || !perpendicular(vc, b_cart)) return false;
    // The first hit can be taken without comparing lengths: vectors perpendicular to both a' and
    // b' share one direction, and the coprime filter leaves its shortest member, in one sign or
    // the other.
    row[2] = v;
    have_c = true;
    return true;
  });
  if (!have_c) return fail(trigonal_failed);
  // Turning c' rather than a' or b' keeps the 120 degrees between those two.
  const int det = signed_volume_ratio(2);
  if (det == 1) {
    message = "Primitive hexagonal cell";
  } else if (det == 3) {
    // In the obverse setting (2a' + b' + c')/3 is a lattice point, so the sum is divisible by 3.
    // Rows (1,-1,0), (0,1,-1), (1,1,1) have determinant 3 and the sum (3,0,0), hence obverse.
    const Vec3<int> twice_a = {2 * row[0][0], 2 * row[0][1], 2 * row[0][2]};
    message = has_common_factor(sum(sum(twice_a, row[1]), row[2])) ? "Rhombohedral, obverse setting cell"
                                                                   : "Rhombohedral, reverse setting cell";
  }
  return true;
}

// Five axes: the shorter of each pair at 45 degrees gives a' and b', the one
// at 45 degrees to none is c'.
bool Conventional_Search::tetragonal() {
  const int n = axes.N_Axes;
  bool marked[5] = {};
  int a_axis = -1, b_axis = -1;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const float angle = angle_between(cart(i), cart(j));
      if (!near_angle(angle, 45.0f) && !near_angle(angle, 135.0f)) continue;
      marked[i] = marked[j] = true;
      // The first pair fixes a'; later pairs overwrite b', so the last one counts. With the short
      // axes at 0 and 1, c' at 2 and the diagonals at 3 and 4, the pairs are (0,3), (0,4), (1,3),
      // (1,4): a' is 0, and b' is first 0, then 1.
      const int shorter = length(j) < length(i) ? j : i;
      if (a_axis < 0)
        a_axis = shorter;
      else
        b_axis = shorter;
    }
  int c_axis = -1;
  for (int i = 0; i < n && c_axis < 0; ++i)
    if (!marked[i]) c_axis = i;
  if (a_axis < 0 || b_axis < 0 || c_axis < 0) return fail("Basis vectors a-b not found!");
  row[0] = axis(a_axis);
  row[1] = axis(b_axis);
  row[2] = axis(c_axis);
  // Ratios 1 and 2 suffice because a' and b' are the shorter axes of their pairs: a C-centred
  // choice would reduce to a primitive cell on its half diagonals, and an F-centred one to an
  // I-centred cell.
  const int det = signed_volume_ratio(2);
  if (det == 1) {
    message = "Tetragonal, Primitive cell";
  } else if (det == 2) {
    message = "Tetragonal, I-centred cell";
  } else {
    return fail("Error in tetragonal cell");
  }
  return true;
}

// Seven axes: two of equal length at 120 degrees are a' and b', the first
// perpendicular to both is c'.
bool Conventional_Search::hexagonal() {
  const int n = axes.N_Axes;
  int a_axis = -1, b_axis = -1;
  // An axis is stored with one of its two signs, so equal axes may appear at 60 degrees. Among the
  // three equal ones in the plane some pair is still at 120: a, b and a + b give 120, 60 and 60.
  for (int i = 0; i < n && a_axis < 0; ++i)
    for (int j = i + 1; j < n && a_axis < 0; ++j)
      if (near_angle(angle_between(cart(i), cart(j)), 120.0f) && std::abs(length(i) - length(j)) < delta) {
        a_axis = i;
        b_axis = j;
      }
  if (a_axis < 0) {
    ok = false;
    return false;
  }
  int c_axis = -1;
  for (int k = 0; k < n && c_axis < 0; ++k)
    if (near_angle(angle_between(cart(k), cart(a_axis)), 90.0f) &&
        near_angle(angle_between(cart(k), cart(b_axis)), 90.0f))
      c_axis = k;
  if (c_axis < 0) return fail("The c-axis of a hexagonal cell was not found!");
  row[0] = axis(a_axis);
  row[1] = axis(b_axis);
  row[2] = axis(c_axis);
  const int det = signed_volume_ratio(2);
  message = det == 1 ? "Hexagonal, Primitive cell" : "Hexagonal, centred cell? possible mistake";
  return true;
}

// Nine axes: the first three mutually perpendicular ones of equal length.
bool Conventional_Search::cubic() {
  const int n = axes.N_Axes;
  bool found = false;
  for (int i = 0; i < n && !found; ++i)
    for (int j = i + 1; j < n && !found; ++j)
      for (int k = j + 1; k < n && !found; ++k) {
        const bool square = near_angle(angle_between(cart(i), cart(j)), 90.0f) &&
                            near_angle(angle_between(cart(i), cart(k)), 90.0f) &&
                            near_angle(angle_between(cart(j), cart(k)), 90.0f);
        // Right angles alone do not single out the cube edges: [100], [011] and [0-11] are also
        // mutually perpendicular. Their lengths differ by a factor of the square root of 2 when
        // all are primitive, for example 4 against 5.66, so the equal-length test rejects them.
        const bool equal = std::abs(length(i) - length(j)) < delta && std::abs(length(i) - length(k)) < delta &&
                           std::abs(length(j) - length(k)) < delta;
        if (square && equal) {
          row[0] = axis(i);
          row[1] = axis(j);
          row[2] = axis(k);
          found = true;
        }
      }
  if (!found) return fail("Pseudo-cubic but tolerance too small ... ");
  name_cell_of_three_axes("Cubic");
  return true;
}

}  // namespace

void get_twofold_axes(const Cell_Type& cell, float tol, Lattice_Twofold_Type& axes) {
  axes = Lattice_Twofold_Type{};
  axes.Cr_Orth = cell.Cr_Orth_cel;
  axes.Tol = tol;
  const Mat3<float>& m = cell.Cr_Orth_cel;
  const Vec3<float> a = {m[0][0], m[1][0], m[2][0]}, b = {m[0][1], m[1][1], m[2][1]}, c = {m[0][2], m[1][2], m[2][2]};
  const float v = cell.Dir_Vol;
  // Reciprocal axes are cross products over the volume, so a.a* = 1 and a.b* = 0. That makes the
  // product of a direct and a reciprocal vector the integer uh + vk + wl used below.
  Vec3<float> rec[3] = {math_3d::cross_product_sp(b, c), math_3d::cross_product_sp(c, a),
                        math_3d::cross_product_sp(a, b)};
  for (auto& r : rec)
    for (float& x : r) x /= v;

  Lattice_Twofold_Type found;
  int n = 0;
  // Half the directions are enough for u, since an axis has no sign. The bound on n is checked in
  // all three loops and a direction adds at most one entry, so the fixed arrays are not overrun.
  for (int u = 2; u >= 0 && n < max_twofold_axes; --u)
    for (int vv = 2; vv >= -2 && n < max_twofold_axes; --vv)
      for (int w = 2; w >= -2 && n < max_twofold_axes; --w) {
        const Vec3<int> d = {u, vv, w};
        if (!co_prime(d, 2)) continue;
        const Vec3<float> t = {u * a[0] + vv * b[0] + w * c[0], u * a[1] + vv * b[1] + w * c[1],
                               u * a[2] + vv * b[2] + w * c[2]};
        bool stored = false;
        for (int h = 2; h >= 0 && !stored; --h)
          for (int k = 2; k >= -2 && !stored; --k)
            for (int l = 2; l >= -2 && !stored; --l) {
              const Vec3<int> r = {h, k, l};
              if (!co_prime(r, 2)) continue;
              // A lattice two-fold axis is a row [uvw] normal to a plane (hkl) with a product of 1
              // or 2. The absolute value makes the sign of (hkl) irrelevant, which is why h can
              // stop at 0.
              const int dt = std::abs(u * h + vv * k + w * l);
              if (dt != 1 && dt != 2) continue;
              Vec3<float> s{};
              for (int i = 0; i < 3; ++i) s[i] = h * rec[0][i] + k * rec[1][i] + l * rec[2][i];
              // |t x s| over t.s is the tangent of the angle between row and plane normal. Near
              // zero this keeps precision that an arc cosine of a value close to 1 would lose.
              const float angle = atand_sp(norm(math_3d::cross_product_sp(t, s)) / static_cast<float>(dt));
              if (tol < std::abs(angle)) continue;
              bool parallel = false;
              // The determinant vanishes when d is a multiple of a stored axis, so (0,-1,0) is
              // dropped once (0,1,0) is in.
              for (int i = 0; i < n && !parallel; ++i)
                parallel = math_3d::determ_v_i({17, 41, 71}, d, found.Dir_Axes[static_cast<std::size_t>(i)]) == 0;
              if (parallel) continue;
              const auto at = static_cast<std::size_t>(n);
              found.Cart_Axes[at] = cartesian(m, d);
              found.Dir_Axes[at] = d;
              found.Rec_Axes[at] = r;
              found.Dot[at] = dt;
              found.Angle[at] = angle;
              found.Axis_Length[at] = norm(found.Cart_Axes[at]);
              ++n;
              stored = true;
            }
      }

  std::vector<int> order;
  math_general::sort_r(found.Axis_Length, n, order);
  for (int i = 0; i < n; ++i) {
    const auto to = static_cast<std::size_t>(i);
    // sort_r delivers positions counted from 1, hence the subtraction. The same permutation goes
    // to all six arrays, so entry i still describes one axis.
    const auto from = static_cast<std::size_t>(order[to] - 1);
    axes.Cart_Axes[to] = found.Cart_Axes[from];
    axes.Dir_Axes[to] = found.Dir_Axes[from];
    axes.Rec_Axes[to] = found.Rec_Axes[from];
    axes.Dot[to] = found.Dot[from];
    axes.Angle[to] = found.Angle[from];
    axes.Axis_Length[to] = found.Axis_Length[from];
  }
  axes.N_Axes = n;
}

void get_conventional_cell(const Lattice_Twofold_Type& axes, Cell_Type& cell, Mat3<int>& trans, std::string& message,
                           bool& ok, std::optional<float> length_tol) {
  ok = true;
  trans = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  message.clear();
  // cosd(90 - Tol) is the sine of the tolerance, the largest cosine still taken as a right angle.
  // Equal axes may differ by 0.2 angstrom unless the caller gives a length.
  Conventional_Search search{axes, trans, message, ok, axes.Tol, cosd_sp(90.0f - axes.Tol), length_tol.value_or(0.2f)};
  // The number of two-fold axes names the lattice symmetry.
  bool found = false;
  switch (axes.N_Axes) {
    case 1: found = search.monoclinic(); break;
    case 3: found = search.orthorhombic_or_trigonal(); break;
    case 5: found = search.tetragonal(); break;
    case 7: found = search.hexagonal(); break;
    case 9: found = search.cubic(); break;
    default: search.fail(fortran_io::fmt("(A,I3)", "Wrong number of two-fold axes! ", axes.N_Axes)); break;
  }
  // On failure cell keeps its old contents, but trans may already hold rows of the attempt, so
  // callers must look at ok first.
  if (!found) return;

  const Mat3<float>& m = axes.Cr_Orth;
  const Vec3<int>* row = search.row;
  // Computed from the final rows rather than from the stored axes, because a search may have
  // turned some of them round.
  const Vec3<float> ca = cartesian(m, row[0]), cb = cartesian(m, row[1]), cc = cartesian(m, row[2]);
  const Vec3<float> lengths = {norm(ca), norm(cb), norm(cc)};
  const Vec3<float> angles = {acosd_sp(dot(cb, cc) / (lengths[1] * lengths[2])),
                              acosd_sp(dot(cc, ca) / (lengths[2] * lengths[0])),
                              acosd_sp(dot(ca, cb) / (lengths[0] * lengths[1]))};
  set_crystal_cell(lengths, angles, cell);
  ok = true;
}

void get_cryst_family(const Cell_Type& cell, std::string& family, std::string& symbol, std::string& system) {
  family.clear();
  symbol.clear();
  system.clear();
  const auto eq = [](float x, float y) { return std::abs(x - y) < 1.0e-4f; };
  const float a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const float alpha = cell.Angles[0], beta = cell.Angles[1], gamma = cell.Angles[2];
  // Counts the lengths equal to a, a itself included; b and c are not compared with each other.
  // Lengths 5, 5, 8 give 2, while 5, 8, 8 give 1. The angles are counted against alpha in the same
  // way.
  const int n_l = 1 + (eq(b, a) ? 1 : 0) + (eq(c, a) ? 1 : 0);
  const int n_a = 1 + (eq(beta, alpha) ? 1 : 0) + (eq(gamma, alpha) ? 1 : 0);
  const auto set = [&](const char* f, const char* s, const char* y) {
    family = f;
    symbol = s;
    system = y;
  };
  if (n_a == 1 && n_l == 1) {
    set("Triclinic", "a", "Triclinic");
  } else if (n_a == 2 && !eq(beta, alpha) && eq(alpha, 90.0f)) {
    set("Monoclinic", "m", "Monoclinic");
  } else if (n_a == 2 && eq(beta, alpha) && eq(gamma, 120.0f) && eq(b, a)) {
    set("Hexagonal", "h", "Hexagonal");
  } else if (n_a == 2 && eq(beta, alpha) && !eq(gamma, 120.0f)) {
    set("Monoclinic", "m", "Monoclinic");
  } else if (n_a == 3 && !eq(alpha, 90.0f) && n_l == 3) {
    set("Hexagonal", "h", "Trigonal");
  } else if (n_a == 3 && eq(alpha, 90.0f) && n_l == 1) {
    set("Orthorhombic", "o", "Orthorhombic");
  } else if (n_a == 3 && eq(alpha, 90.0f) && n_l == 2 && eq(b, a)) {
    set("Tetragonal", "t", "Tetragonal");
  } else if (n_a == 3 && eq(alpha, 90.0f) && n_l == 3) {
    set("Cubic", "c", "Cubic");
  } else {
    raise_error(crys_error, crys_error_text, " Error obtaining Crystal Familiy");
  }
}

void get_basis_from_uvw(float d, const Vec3<int>& uvw, const Cell_Type& cell, Uvw_Basis_Type& zone, bool& ok,
                        bool direct_plane) {
  zone.Layer = 0;
  zone.Axis = uvw;
  ok = false;
  // The search multiplies indices by up to three times the largest one:
  // axes beyond 10000 in some index would leave the integers, and have no
  // zone here.
  constexpr int largest_index = 10000;
  for (int v : uvw)
    if (v < -largest_index || v > largest_index) return;
  const int m = 3 * std::max({std::abs(uvw[0]), std::abs(uvw[1]), std::abs(uvw[2])});
  // The largest index becomes the divisor in the zone equation. This keeps the solved index small,
  // at most |i| + |j|, and makes it zero only for the axis (0,0,0).
  int p = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(uvw[i]) > std::abs(uvw[p])) p = i;
  const int q = p == 0 ? 1 : 0, r = p == 2 ? 1 : 2;
  Vec3<int> axis = uvw;
  if (axis[p] < 0) axis = negated(axis);
  if (axis[p] == 0) return;  // no zone axis

  const Mat3<float>& g = direct_plane ? cell.GD : cell.GR;
  // s below is a squared length: d is the longest direct vector admitted, or the smallest spacing,
  // so that reciprocal vectors reach up to 1/d.
  const float limit = direct_plane ? d * d : 1.0f / (d * d);
  const auto index_limit = [&](float length) {
    const float x = direct_plane ? d / length + 1.0f : length / d + 1.0f;
    return std::min(m, static_cast<int>(std::lround(x)));
  };
  const int nq = index_limit(cell.Lengths[q]), nr = index_limit(cell.Lengths[r]);

  float best_len[2] = {100000.0f, 100000.0f};
  // Starting values, not results. They remain in the zone if too few vectors are found, so ok
  // decides whether Basis_1 and Basis_2 mean anything.
  Vec3<int> best[2] = {{71, 121, 113}, {117, 91, -111}};
  int count[2] = {0, 0};
  for (int i = nq; i >= -nq; --i)
    for (int j = nr; j >= -nr; --j) {
      if (i == 0 && j == 0) continue;
      const int k = -(i * axis[q] + j * axis[r]);
      // Solves x.axis = 0 in integers. For (1,1,2), i = j = 1 gives k = -2 and x = (1,1,-1), while
      // i = 1, j = 0 gives k = -1, which 2 does not divide.
      if (k % axis[p] != 0) continue;
      Vec3<int> x{};
      x[p] = k / axis[p];
      x[q] = i;
      x[r] = j;
      float s = 0.0f;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) s += static_cast<float>(x[a]) * g[a][b] * static_cast<float>(x[b]);
      if (s > limit || s < 1.0e-20f) continue;
      if (s < best_len[0]) {
        // The old shortest vector moves to second place unless the new one is parallel to it, as
        // when (1,0,0) replaces (2,0,0). count[1] rises only if the vector moved was a real one
        // and not the starting value.
        if (!co_linear_i(x, best[0], 3)) {
          best[1] = best[0];
          best_len[1] = best_len[0];
          if (count[0] > 0) ++count[1];
        }
        best[0] = x;
        best_len[0] = s;
        ++count[0];
      } else if (s < best_len[1] && !co_linear_i(x, best[0], 3)) {
        best[1] = x;
        best_len[1] = s;
        ++count[1];
      }
    }
  ok = count[0] > 0 && count[1] > 0;
  for (Vec3<int>& v : best) {
    int negatives = 0, zeros = 0;
    for (int c : v) {
      if (c < 0) ++negatives;
      if (c == 0) ++zeros;
    }
    // Settles the sign of a vector: (-1,-1,0) becomes (1,1,0) and (-1,0,0) becomes (1,0,0), while
    // (1,-1,0) and (-1,1,0) stay as found.
    if (negatives > 1 || (negatives == 1 && zeros == 2)) v = negated(v);
  }
  zone.Basis_1 = best[0];
  zone.Basis_2 = best[1];
}

}  // namespace tlvr::crystal_metrics
