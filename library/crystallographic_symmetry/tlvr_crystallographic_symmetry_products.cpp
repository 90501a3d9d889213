// Operators one at a time: the product of two operator texts and the
// relations an operator imposes on the beta coefficients of an atom it
// leaves in place.
#include <array>
#include <cmath>  // fabs
#include <cstdlib>  // abs
#include <string>
#include <utility>  // swap

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_error_state.h"     // raise_error
#include "tlvr_math_general.h"    // modulo_lat

namespace tlvr::crystallographic_symmetry {

namespace {

// Beta components in their order b11 b22 b33 b12 b13 b23, as index pairs.
constexpr std::array<std::array<int, 2>, 6> beta_pairs = {{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};

// Row c of A = M - I, where M gives (R beta R^T)_c in the six components of
// the symmetric beta (an off-diagonal component enters twice). The operator
// takes the indices h to h R, so the temperature factor exp(-h beta h^T) of
// an atom it leaves in place is unchanged exactly when R beta R^T = beta.
using Relation_Matrix = std::array<std::array<double, 6>, 6>;
Relation_Matrix relation_matrix(const Mat3<int>& r) {
  Relation_Matrix a{};
  for (int c = 0; c < 6; ++c) {
    const int i = beta_pairs[c][0], j = beta_pairs[c][1];
    for (int d = 0; d < 6; ++d) {
      const int k = beta_pairs[d][0], l = beta_pairs[d][1];
      double m = static_cast<double>(r[i][k]) * r[j][l];
      if (k != l) m += static_cast<double>(r[i][l]) * r[j][k];
      a[c][d] = m - (c == d ? 1.0 : 0.0);
    }
  }
  return a;
}

}  // namespace

std::string sym_prod_st(std::string_view text1, std::string_view text2, bool reduce) {
  Mat3<int> r1{}, r2{};
  Vec3<float> t1{}, t2{};
  read_xsym(text1, 1, r1, t1);
  if (symm_error) return {};
  read_xsym(text2, 1, r2, t2);
  if (symm_error) return {};
  Mat3<int> r{};
  Vec3<float> t = t1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) r[i][j] += r1[i][k] * r2[k][j];
      t[i] += static_cast<float>(r1[i][j]) * t2[j];
    }
  if (reduce)
    for (float& ti : t) ti = math_general::modulo_lat(ti);
  return get_symsymbi(r, t);
}

void sym_b_relations_op(const Seitz_Operator_Type& op, Beta_Codes& codes, Beta_Multipliers& multipliers) {
  init_err_symm();
  // Gauss-Jordan elimination of A beta = 0 with the columns taken from the
  // last component to the first, so that pivots fall on the later
  // components and the earlier ones stay free. Entries are small integers
  // and their quotients, so a fixed tolerance separates zero from non-zero.
  Relation_Matrix a = relation_matrix(op.Rotation);
  constexpr double tiny = 1.0e-9;
  std::array<int, 6> pivot_row_of{-1, -1, -1, -1, -1, -1};
  int row = 0;
  for (int col = 5; col >= 0 && row < 6; --col) {
    int best = -1;
    for (int i = row; i < 6; ++i)
      if (std::fabs(a[i][col]) > tiny && (best < 0 || std::fabs(a[i][col]) > std::fabs(a[best][col]))) best = i;
    if (best < 0) continue;
    std::swap(a[row], a[best]);
    const double p = a[row][col];
    for (double& e : a[row]) e /= p;
    for (int i = 0; i < 6; ++i) {
      if (i == row || std::fabs(a[i][col]) <= tiny) continue;
      const double f = a[i][col];
      for (int d = 0; d < 6; ++d) a[i][d] -= f * a[row][d];
    }
    pivot_row_of[col] = row++;
  }
  for (int c = 0; c < 6; ++c) {
    if (pivot_row_of[c] < 0) {
      codes[c] = c + 1;
      multipliers[c] = 1.0f;
      continue;
    }
    // beta_c = - sum over the free components d of a(row, d) beta_d.
    const auto& pr = a[pivot_row_of[c]];
    int depends_on = -1;
    int count = 0;
    for (int d = 0; d < 6; ++d)
      if (d != c && pivot_row_of[d] < 0 && std::fabs(pr[d]) > tiny) {
        depends_on = d;
        ++count;
      }
    if (count == 0) {
      codes[c] = c + 1;
      multipliers[c] = 0.0f;
    } else if (count == 1) {
      codes[c] = depends_on + 1;
      multipliers[c] = static_cast<float>(-pr[depends_on]);
    } else {
      codes[c] = -1;
      multipliers[c] = 0.0f;
    }
  }
  for (int c : codes)
    if (c == -1) {
      raise_error(symm_error, symm_error_text, "Symmetry relations in B Factors are wrong!");
      break;
    }
}

void sym_b_relations_st(std::string_view text, Beta_Codes& codes, Beta_Multipliers& multipliers) {
  Seitz_Operator_Type op;
  read_xsym(text, 1, op.Rotation, op.Translation);
  if (symm_error) {
    codes.fill(-1);
    multipliers.fill(0.0f);
    return;
  }
  sym_b_relations_op(op, codes, multipliers);
}

}  // namespace tlvr::crystallographic_symmetry
