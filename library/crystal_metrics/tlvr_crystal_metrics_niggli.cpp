// Niggli reduction of a cell with a tolerance, its front ends, primitive
// cells of centred lattices and the search of an integer matrix relating two
// cells.
#include <cmath>    // sqrt, pow, abs
#include <utility>  // swap

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystal_metrics_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_math_general.h"

namespace tlvr::crystal_metrics {

using detail::dot;
using math_general::acosd_sp;

namespace {

constexpr int niggli_pass_limit = 100;

// The six parameters of a Niggli matrix.
void parameters_of(const Niggli_Mat& n, Vec3<float>& lengths, Vec3<float>& angles) {
  lengths = {std::sqrt(n[0][0]), std::sqrt(n[0][1]), std::sqrt(n[0][2])};
  angles = {acosd_sp(n[1][0] / (lengths[1] * lengths[2])), acosd_sp(n[1][1] / (lengths[0] * lengths[2])),
            acosd_sp(n[1][2] / (lengths[0] * lengths[1]))};
}

Niggli_Mat matrix_of_metric(const Mat3<float>& gd) {
  return {{{gd[0][0], gd[1][1], gd[2][2]}, {gd[1][2], gd[0][2], gd[0][1]}}};
}

// Visits the integer matrices with entries -2..2 and determinant +1, T(1,1)
// outermost and then down the columns (T(2,1), T(3,1), T(1,2), ...), T(3,3)
// innermost; stops when `accept` returns true. Returns whether it did.
template <class Accept>
bool search_unimodular(Mat3<float>& last, Accept accept) {
  Mat3<int> t{};
  for (t[0][0] = -2; t[0][0] <= 2; ++t[0][0])
    for (t[1][0] = -2; t[1][0] <= 2; ++t[1][0])
      for (t[2][0] = -2; t[2][0] <= 2; ++t[2][0])
        for (t[0][1] = -2; t[0][1] <= 2; ++t[0][1])
          for (t[1][1] = -2; t[1][1] <= 2; ++t[1][1])
            for (t[2][1] = -2; t[2][1] <= 2; ++t[2][1]) {
              // Cofactors of the third column: the determinant is linear in it.
              const int c13 = t[1][0] * t[2][1] - t[2][0] * t[1][1];
              const int c23 = t[2][0] * t[0][1] - t[0][0] * t[2][1];
              const int c33 = t[0][0] * t[1][1] - t[1][0] * t[0][1];
              if (c13 == 0 && c23 == 0 && c33 == 0) continue;
              for (t[0][2] = -2; t[0][2] <= 2; ++t[0][2])
                for (t[1][2] = -2; t[1][2] <= 2; ++t[1][2])
                  for (t[2][2] = -2; t[2][2] <= 2; ++t[2][2]) {
                    if (t[0][2] * c13 + t[1][2] * c23 + t[2][2] * c33 != 1) continue;
                    for (int i = 0; i < 3; ++i)
                      for (int j = 0; j < 3; ++j) last[i][j] = static_cast<float>(t[i][j]);
                    if (accept(last)) return true;
                  }
            }
  return false;
}

float parameter_distance(const Vec3<float>& l1, const Vec3<float>& a1, const Vec3<float>& l2, const Vec3<float>& a2) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) s += std::abs(l1[i] - l2[i]) + std::abs(a1[i] - a2[i]);
  return s;
}

}  // namespace

void niggli_cell_nigglimat(Niggli_Mat& n_mat, Niggli_Point* point, Cell_Type* cell, Mat3<float>* trans) {
  float a = n_mat[0][0], b = n_mat[0][1], c = n_mat[0][2];
  float xi = 2.0f * n_mat[1][0], eta = 2.0f * n_mat[1][1], zeta = 2.0f * n_mat[1][2];
  const float eps = 1.0e-4f * std::pow(a * b * c, 1.0f / 6.0f);

  // Every step below is a change of basis by an integer matrix of
  // determinant +1; their product, rows the new axes in terms of the given
  // ones, is the transformation onto the reduced cell. It is exact for every
  // cell, however far the reduced axes lie from the given ones.
  Mat3<int> to_reduced = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const auto apply = [&to_reduced](const Mat3<int>& step) {
    Mat3<int> product{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) product[i][j] += step[i][k] * to_reduced[k][j];
    to_reduced = product;
  };

  const auto greater = [eps](float x, float y) { return x - eps > y; };
  const auto near = [eps](float x, float y) { return !(x - eps > y) && !(y - eps > x); };
  const auto sign_eps = [eps](float x) { return x < -eps ? -1.0f : 1.0f; };
  const auto sign3 = [eps](float x) { return std::abs(x) < eps ? 0 : (x < -eps ? -1 : 1); };
  const auto whole = [](float s) { return s < 0.0f ? -1 : 1; };

  int passes = 0;
  bool failed = false;
  while (true) {
    if (++passes > niggli_pass_limit) {
      failed = true;
      break;
    }
    if (greater(a, b) || (near(a, b) && greater(std::abs(xi), std::abs(eta)))) {
      std::swap(a, b);
      std::swap(xi, eta);
      apply({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}});  // (-b, -a, -c)
    }
    if (greater(b, c) || (near(b, c) && greater(std::abs(eta), std::abs(zeta)))) {
      std::swap(b, c);
      std::swap(eta, zeta);
      apply({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}});  // (-a, -c, -b)
      continue;
    }
    // All three products of axes positive, or all non-positive: the signs of
    // two axes are turned (a turned axis turns the two products it is in),
    // the pair chosen so that every product not within eps of 0 gets its sign.
    const int target = sign3(xi) * sign3(eta) * sign3(zeta) > 0 ? 1 : -1;
    constexpr int flips[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    for (const auto& f : flips) {
      const int s_xi = sign3(xi) * f[1] * f[2], s_eta = sign3(eta) * f[0] * f[2], s_zeta = sign3(zeta) * f[0] * f[1];
      if ((s_xi == 0 || s_xi == target) && (s_eta == 0 || s_eta == target) && (s_zeta == 0 || s_zeta == target)) {
        apply({{{f[0], 0, 0}, {0, f[1], 0}, {0, 0, f[2]}}});
        break;
      }
    }
    xi = static_cast<float>(target) * std::abs(xi);
    eta = static_cast<float>(target) * std::abs(eta);
    zeta = static_cast<float>(target) * std::abs(zeta);
    if (greater(std::abs(xi), b) || (near(xi, b) && greater(zeta, 2.0f * eta)) || (near(xi, -b) && zeta < -eps)) {
      const float s = sign_eps(xi);
      c = b + c - s * xi;
      eta = eta - s * zeta;
      xi = xi - 2.0f * s * b;
      apply({{{1, 0, 0}, {0, 1, 0}, {0, -whole(s), 1}}});  // c - s b
      continue;
    }
    if (greater(std::abs(eta), a) || (near(eta, a) && greater(zeta, 2.0f * xi)) || (near(eta, -a) && zeta < -eps)) {
      const float s = sign_eps(eta);
      c = a + c - s * eta;
      xi = xi - s * zeta;
      eta = eta - 2.0f * s * a;
      apply({{{1, 0, 0}, {0, 1, 0}, {-whole(s), 0, 1}}});  // c - s a
      continue;
    }
    if (greater(std::abs(zeta), a) || (near(zeta, a) && greater(eta, 2.0f * xi)) || (near(zeta, -a) && eta < -eps)) {
      const float s = sign_eps(zeta);
      b = a + b - s * zeta;
      xi = xi - s * eta;
      zeta = zeta - 2.0f * s * a;
      apply({{{1, 0, 0}, {-whole(s), 1, 0}, {0, 0, 1}}});  // b - s a
      continue;
    }
    const float sum = a + b + xi + eta + zeta;
    if (sum < -eps || (std::abs(sum) < eps && 2.0f * (a + eta) + zeta > eps)) {
      c = a + b + c + xi + eta + zeta;
      xi = 2.0f * b + xi + zeta;
      eta = 2.0f * a + eta + zeta;
      apply({{{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}});  // a + b + c
      continue;
    }
    break;
  }
  n_mat = {{{a, b, c}, {0.5f * xi, 0.5f * eta, 0.5f * zeta}}};
  if (failed) {
    raise_error(crys_error, crys_error_text, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    return;
  }
  if (point) *point = {a / c, b / c, xi / c, eta / c, zeta / c};
  if (!cell) return;
  Vec3<float> l, ang;
  parameters_of(n_mat, l, ang);
  set_crystal_cell(l, ang, *cell);
  if (trans == nullptr || crys_error) return;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) (*trans)[i][j] = static_cast<float>(to_reduced[i][j]);
}

void niggli_cell_abc(std::array<float, 6>& params, Niggli_Point* point, Cell_Type* cell, Mat3<float>* trans) {
  const Vec3<float> l = {params[0], params[1], params[2]};
  const Vec3<float> ang = {params[3], params[4], params[5]};
  const Mat3<float> gd = metrics(l, ang);
  Niggli_Mat n = matrix_of_metric(gd);
  Cell_Type reduced;
  init_err_crys();
  niggli_cell_nigglimat(n, point, &reduced, trans);
  if (crys_error) return;
  if (cell) *cell = reduced;
  Vec3<float> rl, ra;
  parameters_of(n, rl, ra);
  params = {rl[0], rl[1], rl[2], ra[0], ra[1], ra[2]};
}

void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma, Niggli_Point* point,
                        Cell_Type* cell, Mat3<float>* trans) {
  init_err_crys();
  // Angles make a cell when each lies strictly between 0 and 180 degrees and
  // together they enclose a volume, however small.
  const Vec3<float> angles = {alpha, beta, gamma};
  bool each_an_angle = true;
  for (float x : angles) each_an_angle = each_an_angle && x > 0.0f && x < 180.0f;
  if (!each_an_angle || !(cell_volume_factor(angles) > smallest_volume_factor)) {
    raise_error(crys_error, crys_error_text, " The provided angles cannot set a unit cell!");
    return;
  }
  Cell_Type given;
  set_crystal_cell({a, b, c}, {alpha, beta, gamma}, given);
  if (crys_error) return;
  Niggli_Mat n = matrix_of_metric(given.GD);
  Cell_Type reduced;
  niggli_cell_nigglimat(n, point, &reduced, trans);
  if (crys_error) return;
  if (cell) {
    *cell = reduced;
    return;
  }
  a = reduced.Lengths[0];
  b = reduced.Lengths[1];
  c = reduced.Lengths[2];
  alpha = reduced.Angles[0];
  beta = reduced.Angles[1];
  gamma = reduced.Angles[2];
}

void niggli_cell_type(Cell_Type& cell, Niggli_Point* point, Cell_Type* new_cell, Mat3<float>* trans) {
  init_err_crys();
  Cell_Type reduced = cell;
  Niggli_Mat n = matrix_of_metric(cell.GD);
  niggli_cell_nigglimat(n, point, &reduced, trans);
  if (crys_error) return;
  if (new_cell)
    *new_cell = reduced;
  else
    cell = reduced;
}

void niggli_cell_vect(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c, Niggli_Point* point,
                      Cell_Type* cell, Mat3<float>* trans) {
  if (std::abs(math_3d::determ_v_r(a, b, c)) < 1.0e-4f) {
    raise_error(crys_error, crys_error_text, " The three input vectors are nor linearly independent!");
    return;
  }
  Niggli_Mat n = {{{dot(a, a), dot(b, b), dot(c, c)}, {dot(b, c), dot(a, c), dot(a, b)}}};
  Cell_Type reduced;
  niggli_cell_nigglimat(n, point, &reduced, trans);
  if (crys_error) return;
  if (cell) *cell = reduced;
}

void get_primitive_cell(std::string_view lattice, const Cell_Type& centred, Cell_Type& primitive, Mat3<float>& trans) {
  const std::size_t at = lattice.find_first_not_of(' ');
  const char letter = at == std::string_view::npos ? ' ' : lattice[at];
  constexpr float h = 0.5f, t = 1.0f / 3.0f;
  switch (letter) {
    case 'A': case 'a': trans = {{{1, 0, 0}, {0, h, h}, {0, -h, h}}}; break;
    case 'B': case 'b': trans = {{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}}; break;
    case 'C': case 'c': trans = {{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}}; break;
    case 'I': case 'i': trans = {{{1, 0, 0}, {0, 1, 0}, {h, h, h}}}; break;
    case 'R': case 'r': trans = {{{2 * t, t, t}, {-t, t, t}, {-t, -2 * t, t}}}; break;
    case 'F': case 'f': trans = {{{h, 0, h}, {h, h, 0}, {0, h, h}}}; break;
    default:
      primitive = centred;
      trans = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      return;
  }
  // New axes in Cartesian coordinates from the columns of Cr_Orth_cel.
  Vec3<float> axes[3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      axes[i][k] = trans[i][0] * centred.Cr_Orth_cel[k][0] + trans[i][1] * centred.Cr_Orth_cel[k][1] +
                   trans[i][2] * centred.Cr_Orth_cel[k][2];
  const Vec3<float> l = {std::sqrt(dot(axes[0], axes[0])), std::sqrt(dot(axes[1], axes[1])),
                         std::sqrt(dot(axes[2], axes[2]))};
  const Vec3<float> ang = {acosd_sp(dot(axes[1], axes[2]) / (l[1] * l[2])),
                           acosd_sp(dot(axes[0], axes[2]) / (l[0] * l[2])),
                           acosd_sp(dot(axes[0], axes[1]) / (l[0] * l[1]))};
  set_crystal_cell(l, ang, primitive);
}

void get_transfm_matrix(const Cell_Type& cell_a, const Cell_Type& cell_b, Mat3<float>& trans, bool& ok,
                        std::optional<float> tol) {
  const float limit = tol.value_or(0.3f);
  ok = search_unimodular(trans, [&](const Mat3<float>& t) {
    Vec3<float> l, ang;
    detail::transformed_parameters(cell_a.GD, t, l, ang);
    return limit > parameter_distance(l, ang, cell_b.Lengths, cell_b.Angles);
  });
}

}  // namespace tlvr::crystal_metrics
