// Principal mean-square displacements of an anisotropic atom: the betas
// turned into the Cartesian tensor U, its eigenvalues and eigenvectors, the
// equivalent isotropic U and B, and the r.m.s. displacements with the angles
// of the principal axes to the cell axes, listed on the output file.
#include <cmath>      // sqrt, fabs
#include <numbers>    // pi
#include <span>

#include "tlvr_engine_refinement.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"      // Vector_Angle
#include "tlvr_math_3d.h"       // matrix_diageigen and its error state

namespace tlvr::engine {

namespace fio = fortran_io;
using math_3d::Mat3f;
using math_3d::Vec3f;

namespace {

constexpr int listing_unit = 7;

Mat3f product(const Mat3f& x, const Mat3f& y) {
  Mat3f z{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) z[i][j] += x[i][k] * y[k][j];
  return z;
}

Mat3f transposed(const Mat3f& x) {
  Mat3f t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = x[j][i];
  return t;
}

}  // namespace

Principal_Displacements Principal_Displacements_Of(int phase, const std::array<float, 6>& beta) {
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  const Mat3f& C = cell.Cr_Orth_cel;
  // The betas times 1e4 divided by 2 pi^2: the tensor on the reciprocal basis.
  const double pi = std::numbers::pi;
  const auto t = [&](int k) { return static_cast<float>(beta[static_cast<std::size_t>(k)] * 0.5 / pi / pi); };
  const Mat3f T = {{{t(0), t(3), t(4)}, {t(3), t(1), t(5)}, {t(4), t(5), t(2)}}};
  const Mat3f U = product(product(C, T), transposed(C));

  Principal_Displacements r;
  math_3d::matrix_diageigen(U, r.values, r.vectors);
  r.converged = !math_3d::math3d_error;
  for (float& v : r.values) v *= 0.0001f;
  r.positive_definite = r.values[0] >= 0.0f && r.values[1] >= 0.0f && r.values[2] >= 0.0f;
  r.u_equiv = (r.values[0] + r.values[1] + r.values[2]) / 3.0f;
  r.b_equiv = static_cast<float>((r.u_equiv * 8.0f) * (pi * pi));
  if (!r.positive_definite) return r;
  for (int j = 0; j < 3; ++j) r.rms[static_cast<std::size_t>(j)] = std::sqrt(r.values[static_cast<std::size_t>(j)]);
  // The angle between cell axis i (column i of C) and eigenvector j, by the
  // arc tangent of Vector_Angle: exact also for an axis of the ellipsoid
  // along a cell axis, where the arc cosine of their product loses it.
  for (int i = 0; i < 3; ++i) {
    const Vec3f axis{C[0][i], C[1][i], C[2][i]};
    for (int j = 0; j < 3; ++j) {
      const Vec3f v{r.vectors[0][j], r.vectors[1][j], r.vectors[2][j]};
      r.angles[j][i] = geometry::Vector_Angle(std::span<const float>(axis), std::span<const float>(v));
    }
  }
  return r;
}

void U_Eigen_Analysis(int phase, const std::array<float, 6>& beta) {
  const Principal_Displacements r = Principal_Displacements_Of(phase, beta);
  const int u = listing_unit;
  fio::write_formatted(u, "(/,A)", "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  for (int i = 0; i < 3; ++i)
    fio::write_formatted(u, "(5X,F10.5,A,3(1X,F10.5))", r.values[static_cast<std::size_t>(i)], "          ----",
                         r.vectors[0][i], r.vectors[1][i], r.vectors[2][i]);
  if (!r.converged)
    fio::write_formatted(u, "(/,A)", "   -> Diagonalisation of U not converged: values as they came! ");
  for (const float value : r.values)
    if (value < 0.0f) fio::write_formatted(u, "(/,A)", "   -> Matrix U non-positive definite! ");
  fio::write_formatted(u, "(/,A,F8.4)", "    Isotropic temperature factor Uequiv(A**2): ", r.u_equiv);
  fio::write_formatted(u, "(A,F8.4,/)", "    Isotropic temperature factor Bequiv(A**2): ", r.b_equiv);
  if (!r.positive_definite) return;
  fio::write_record(u, "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (int j = 0; j < 3; ++j)
    fio::write_formatted(u, "(5X,F10.5,A,3(1X,F10.3))", r.rms[static_cast<std::size_t>(j)], "          ----",
                         r.angles[static_cast<std::size_t>(j)]);
  fio::write_record(u, " ");
}

}  // namespace tlvr::engine
