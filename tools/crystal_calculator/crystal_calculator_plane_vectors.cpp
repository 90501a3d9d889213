// The lattice rows of a plane with their components in a Cartesian frame of
// the plane, and the angle of two of them.
#include <algorithm>  // clamp, min
#include <array>
#include <cmath>  // isfinite, lround, sqrt

#include "crystal_calculator_internal.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"

namespace crystal_calculator {

namespace cm = tlvr::crystal_metrics;
namespace m3 = tlvr::math_3d;
namespace mg = tlvr::math_general;

namespace {

// Third vectors tried, in order, to complete a basis of the plane's two.
constexpr std::array<cs::Vec3<float>, 16> third_vector_trials = {{{1, 0, 0},
                                                                  {0, 1, 0},
                                                                  {0, 0, 1},
                                                                  {1, 1, 0},
                                                                  {1, 0, 1},
                                                                  {0, 1, 1},
                                                                  {-1, 1, 0},
                                                                  {-1, 0, 1},
                                                                  {0, -1, 1},
                                                                  {1, 1, 1},
                                                                  {-1, 1, 1},
                                                                  {1, -1, 1},
                                                                  {1, 1, -1},
                                                                  {-1, -1, 1},
                                                                  {-1, 1, -1},
                                                                  {1, -1, -1}}};
// The determinant a trial vector must pass.
constexpr float independent_determinant = 0.1f;

// Returns a reference into `cell`, so the cell must outlive it. Lengths and scalar products taken
// with this metric belong to the chosen lattice, and mixing the two would give meaningless angles.
const cs::Mat3<float>& metric_of(const cm::Cell_Type& cell, Plane_Lattice lattice) {
  return lattice == Plane_Lattice::direct ? cell.GD : cell.GR;
}

// The number of multiples of a basis vector of length `length` to search.
int multiples(float limit, float length) { return static_cast<int>(std::lround(limit / length)) + 1; }

}  // namespace

// Uses a plain dot product without a metric, so both vectors must already be Cartesian, and the
// lengths must be their own and not zero. For (1,0,0) and (1,1,0) with lengths 1 and 1.4142 the
// cosine is 0.7071 and the result 45 degrees.
float Angle_Cart_Vectors(const cs::Vec3<float>& p, float len_p, const cs::Vec3<float>& q, float len_q) {
  // Rounding can push the cosine of parallel vectors just past 1, where the arc cosine is
  // undefined.
  return mg::acosd_sp(std::clamp(m3::dot(p, q) / len_p / len_q, -1.0f, 1.0f));
}

// Builds `m` so that `m` times lattice components gives Cartesian ones, with a1 along x and a2 in
// the xy plane on the positive y side. The basis is written once in lattice and once in Cartesian
// components, and `m` is the second matrix times the inverse of the first. Parallel or null a1 and
// a2 give false and leave `m` zero.
bool Plane_Cartesian_Matrix(const cs::Vec3<float>& a1, const cs::Vec3<float>& a2, const cm::Cell_Type& cell,
                            cs::Mat3<float>& m, Plane_Lattice lattice) {
  m = {};
  const cs::Mat3<float>& g = metric_of(cell, lattice);
  cs::Vec3<float> a3{};
  bool found = false;
  for (const cs::Vec3<float>& trial : third_vector_trials) {
    const float d = m3::determ_v_r(a1, a2, trial);
    // Integer vectors have an integer determinant, so 0.1 separates 0 from 1 despite rounding.
    // With a1 = (0,1,0) and a2 = (1,0,0) the first two trials give 0 and (0,0,1) gives -1, so a3
    // becomes (0,0,-1) and the set is right-handed.
    if (d > independent_determinant || d < -independent_determinant) {
      a3 = d > 0.0f ? trial : m3::scaled(trial, -1.0f);
      found = true;
      break;
    }
  }
  if (!found) return false;
  const float l1 = mg::norm_r(a1, g);
  const float l2 = mg::norm_r(a2, g);
  const float cos_gamma = mg::scalar_r(a1, a2, g) / (l1 * l2);
  const float sin_gamma = std::sqrt(1.0f - std::min(1.0f, cos_gamma * cos_gamma));
  const cs::Vec3<float> c1{l1, 0.0f, 0.0f};
  const cs::Vec3<float> c2{l2 * cos_gamma, l2 * sin_gamma, 0.0f};
  // a3 along x and y from its scalar products with a1 and a2; along z the
  // rest of its length, positive as a1, a2, a3 are right-handed.
  const float x3 = mg::scalar_r(a1, a3, g) / l1;
  // Solves a2.a3 = c2x*x3 + c2y*y3 for y3, which is why x3 has to be known first.
  const float y3 = (mg::scalar_r(a2, a3, g) - c2[0] * x3) / c2[1];
  const float l3 = mg::norm_r(a3, g);
  const cs::Vec3<float> c3{x3, y3, std::sqrt(std::max(0.0f, l3 * l3 - x3 * x3 - y3 * y3))};
  cs::Mat3<float> lattice_columns{};
  cs::Mat3<float> cart_columns{};
  for (std::size_t i = 0; i < 3; ++i) {
    lattice_columns[i] = {a1[i], a2[i], a3[i]};
    cart_columns[i] = {c1[i], c2[i], c3[i]};
  }
  const cs::Mat3<float> inverse = m3::invert_sp(lattice_columns);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (std::size_t k = 0; k < 3; ++k) s += cart_columns[i][k] * inverse[k][j];
      m[i][j] = s;
    }
  return true;
}

// Collects the vectors i*a1 + j*a2 up to a length limit, each with its Cartesian components and
// length. Input that fails a check returns early with the list just reset.
void Plane_Lattice_Vectors(const cs::Vec3<int>& a1, const cs::Vec3<int>& a2, float value, const cm::Cell_Type& cell,
                           Plane_Vector_List& list, Plane_Lattice lattice) {
  list = {};
  const cs::Mat3<float>& g = metric_of(cell, lattice);
  // For the reciprocal lattice `value` acts as a smallest spacing: 0.5 becomes a length limit of
  // 2.
  const float limit = lattice == Plane_Lattice::direct ? value : 1.0f / value;
  // The negated comparison also turns away a NaN, and the finite test catches the reciprocal of a
  // tiny value.
  if (!(value > 0.0f) || !std::isfinite(limit)) return;
  cs::Mat3<float> m{};
  if (!Plane_Cartesian_Matrix(as_real(a1), as_real(a2), cell, m, lattice)) return;
  const float l1 = mg::norm_i(a1, g);
  const float l2 = mg::norm_i(a2, g);
  // Bounds the loops and must precede `multiples`, which converts these quotients to int.
  if (!(limit / l1 < max_plane_multiple) || !(limit / l2 < max_plane_multiple)) return;
  const int m1 = multiples(limit, l1);
  const int m2 = multiples(limit, l2);
  for (int i = -m1; i <= m1; ++i)
    for (int j = -m2; j <= m2; ++j) {
      if (i == 0 && j == 0) continue;
      const cs::Vec3<int> v{i * a1[0] + j * a2[0], i * a1[1] + j * a2[1], i * a1[2] + j * a2[2]};
      // Keeps one vector per direction: (2,0,0) is dropped as twice (1,0,0), while (-1,0,0) stays
      // as a separate entry.
      if (!mg::co_prime(v) || mg::norm_i(v, g) > limit) continue;
      const cs::Vec3<float> c = m3::times(m, as_real(v));
      // The three arrays grow together, so one index means the same vector in each.
      list.uvw.push_back(v);
      list.cart.push_back(c);
      list.lengths.push_back(m3::euclidean_length(c));
    }
  list.count = static_cast<int>(list.uvw.size());
}

}  // namespace crystal_calculator
