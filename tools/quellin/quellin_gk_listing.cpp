// The operators of G_k in their standard form (translations in [0, 1)) with
// the matching phase correction of the irrep matrices, their texts,
// determinants and the characters of the irreps.
#include <cmath>  // cos, sin, floor

#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_math_3d.h"

namespace quellin {

namespace cs = tlvr::crystallographic_symmetry;

namespace {

constexpr float two_pi = 6.2831853f;

// The fractional part of a phase in fractions of 2 pi, in [0, 1).
float reduced_phase(float p) {
  float r = p - std::floor(p);
  if (r >= 1.0f) r -= 1.0f;
  return r;
}

}  // namespace

void List_Gk_Irreps() {
  for (int g = 1; g <= n_ops; ++g) {
    Vec3f t = op_trans(g);
    const Vec3f n = reduce_into_cell(t);
    op_trans(g) = t;
    op_phase_shift(g) = kvec[0] * n[0] + kvec[1] * n[1] + kvec[2] * n[2];
    op_symbol(g) = cs::get_symsymbi(op_rot(g), t, 30);
    op_det(g) = tlvr::math_3d::determ_a_i(op_rot(g));
    for (int nu = 1; nu <= n_irreps; ++nu) {
      const int d = irrep_dim(nu);
      for (int a = 1; a <= d; ++a)
        for (int b = 1; b <= d; ++b)
          irrep_phase(a, b, nu, g) = reduced_phase(irrep_phase(a, b, nu, g) + op_phase_shift(g));
    }
  }
  for (int g = 1; g <= n_ops; ++g)
    for (int nu = 1; nu <= n_irreps; ++nu) {
      float re = 0.0f;
      float im = 0.0f;
      for (int a = 1; a <= irrep_dim(nu); ++a) {
        re += irrep_module(a, a, nu, g) * std::cos(two_pi * irrep_phase(a, a, nu, g));
        im += irrep_module(a, a, nu, g) * std::sin(two_pi * irrep_phase(a, a, nu, g));
      }
      irrep_char_re(nu, g) = re;
      irrep_char_im(nu, g) = im;
    }
}

}  // namespace quellin
