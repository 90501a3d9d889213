// Site-symmetry constraints of a second-rank tensor.
#include "tlvr_atom_lists.h"

#include <cmath>  // fabs, lround
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"  // get_stabilizer
#include "tlvr_fortran_io.h"

namespace tlvr::atom_lists {

namespace {

using math_3d::Mat3;

// Components by name, as positions in the six-component arrays.
enum Component { c11 = 0, c22, c33, c12, c13, c23 };

// One outcome of the table: pattern letters, multipliers, and for each
// component the component it follows (or -1 free, -2 zero) with the factor.
struct Rule {
  // One letter per component: a repeated letter marks tied components and '0' a vanishing one,
  // which the step that sets the codes tests for.
  const char* letters;
  std::array<float, 6> mult;
  std::array<int, 6> follows;  // -1 free, -2 zero, else the partner
};

constexpr int F = -1;  // free
constexpr int Z = -2;  // zero

// The first fitting pattern wins, so tests for zeros and halves stand before the looser ones they
// would also satisfy. The comparisons are exact: the caller passes multiples of 1000, so the
// integer halves t11 / 2 and t22 / 2 lose nothing.
Rule rule_for(const std::array<long, 6>& t) {
  const long t11 = t[c11], t22 = t[c22], t33 = t[c33], t12 = t[c12], t13 = t[c13], t23 = t[c23];
  const Rule all_free{"abcdef", {1, 1, 1, 1, 1, 1}, {F, F, F, F, F, F}};
  if (t11 == t22 && t11 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"aaa000", {1, 1, 1, 0, 0, 0}, {F, c11, c11, Z, Z, Z}};
    // A threefold axis along [111] gives 41000 three times (17 + 13 + 11) and 15000 three times (7
    // + 3 + 5), hence "aaaddd". The all-zero test has to come first, since three zeros are equal
    // too.
    if (t12 == t13 && t12 == t23) return {"aaaddd", {1, 1, 1, 1, 1, 1}, {F, c11, c11, F, c12, c12}};
    if (t13 == -t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, -1, -1}, {F, c11, c11, F, c12, c12}};
    if (t13 == -t12 && t23 == t12) return {"aaaddd", {1, 1, 1, 1, -1, 1}, {F, c11, c11, F, c12, c12}};
    if (t13 == t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, 1, -1}, {F, c11, c11, F, c12, c12}};
    return all_free;
  }
  if (t11 == t22) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"aac000", {1, 1, 1, 0, 0, 0}, {F, c11, F, Z, Z, Z}};
    // A threefold axis along c in hexagonal axes sums to 46000 46000 33000 23000 0 0; 23000 is
    // half of 46000, so 12 follows 11 with factor 0.5. After the next test this one would never be
    // reached and 12 would stay free.
    if (t13 == 0 && t23 == 0 && t12 == t11 / 2) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}, {F, c11, F, c11, Z, Z}};
    if (t13 == 0 && t23 == 0) return {"aacd00", {1, 1, 1, 1, 0, 0}, {F, c11, F, F, Z, Z}};
    if (t13 == t23) return {"aacdee", {1, 1, 1, 1, 1, 1}, {F, c11, F, F, F, c13}};
    if (t23 == -t13) return {"aacdee", {1, 1, 1, 1, 1, -1}, {F, c11, F, F, F, c13}};
    return all_free;
  }
  if (t11 == t33) {
    if (t12 == 0 && t23 == 0 && t13 == 0) return {"aba000", {1, 1, 1, 0, 0, 0}, {F, F, c11, Z, Z, Z}};
    if (t12 == 0 && t23 == 0) return {"aba0e0", {1, 1, 1, 0, 1, 0}, {F, F, c11, Z, F, Z}};
    if (t12 == t23) return {"abaded", {1, 1, 1, 1, 1, 1}, {F, F, c11, F, F, c12}};
    if (t23 == -t12) return {"abaded", {1, 1, 1, 1, 1, -1}, {F, F, c11, F, F, c12}};
    return all_free;
  }
  if (t22 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"abb000", {1, 1, 1, 0, 0, 0}, {F, F, c22, Z, Z, Z}};
    if (t12 == 0 && t13 == 0) return {"abb00f", {1, 1, 1, 0, 0, 1}, {F, F, c22, Z, Z, F}};
    if (t13 == t12) return {"abbddf", {1, 1, 1, 1, 1, 1}, {F, F, c22, F, c12, F}};
    if (t13 == -t12) return {"abbddf", {1, 1, 1, 1, -1, 1}, {F, F, c22, F, c12, F}};
    return all_free;
  }
  if (t12 == 0 && t13 == 0 && t23 == 0) return {"abc000", {1, 1, 1, 0, 0, 0}, {F, F, F, Z, Z, Z}};
  if (t12 == 0 && t13 == 0) return {"abc00f", {1, 1, 1, 0, 0, 1}, {F, F, F, Z, Z, F}};
  if (t13 == 0 && t23 == 0 && t12 == t11 / 2) return {"abca00", {1, 1, 1, 0.5f, 0, 0}, {F, F, F, c11, Z, Z}};
  if (t13 == 0 && t23 == 0 && t12 == t22 / 2) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}, {F, F, F, c22, Z, Z}};
  if (t13 == 0 && t23 == 0) return {"abcd00", {1, 1, 1, 1, 0, 0}, {F, F, F, F, Z, Z}};
  if (t12 == 0 && t23 == 0) return {"abc0e0", {1, 1, 1, 0, 1, 0}, {F, F, F, Z, F, Z}};
  if (t12 == t11 / 2 && t13 == 0) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}, {F, F, F, c11, Z, F}};
  if (t12 == t22 / 2 && t23 == 0) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}, {F, F, F, c22, F, Z}};
  // The twofold operator x-y,-y,-z gives 33000 26000 22000 13000 5000 10000, so 12 is half of 22
  // and 13 half of 23.
  if (t12 == t22 / 2 && t13 == t23 / 2) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}, {F, F, F, c22, c23, F}};
  if (t12 == t11 / 2 && t23 == t13 / 2) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}, {F, F, F, c11, F, c13}};
  // The identity alone gives 17000 13000 11000 7000 3000 5000, which fits no pattern, and the six
  // components stay independent.
  return all_free;
}

}  // namespace

void Set_Tensor_Constraints(const Vec3f& x, Tensor6& TensVal, const crystallographic_symmetry::Group_Symmetry_Type& group,
                            int& ncode, std::array<int, 6>& codes, Tensor6& mults, std::span<const int> stab,
                            std::optional<int> unit) {
  std::array<float, 6> c{};
  for (int i = 0; i < 6; ++i) {
    c[i] = static_cast<float>(codes[i]);
    // Dependent components draw a number too, before their partner's code replaces it. With ncode
    // 0, no codes and six wanted components tied as "aaaddd", c starts as 1 to 6 and ends as 1 1 1
    // 4 4 4, while ncode stays at 6.
    if (c[i] < 1.0f && std::fabs(mults[i]) > 0.01f) c[i] = static_cast<float>(++ncode);
  }

  std::vector<int> ops;
  if (stab.empty()) {
    int order = 0;
    std::vector<Vec3f> shifts;
    crystallographic_symmetry::get_stabilizer(x, group, order, ops, shifts);
    if (static_cast<int>(ops.size()) > order) ops.resize(static_cast<std::size_t>(order < 0 ? 0 : order));
  } else {
    ops.assign(stab.begin(), stab.end());
  }
  if (ops.size() > static_cast<std::size_t>(max_site_operators)) ops.resize(max_site_operators);

  const Mat3<float> t0{{{17, 7, 3}, {7, 13, 5}, {3, 5, 11}}};
  // This is the identity's share, which is why the loop starts at 1 and ops[0] is never read; with
  // one operator or none, tot stays t0.
  Mat3<float> tot = t0;
  for (std::size_t k = 1; k < ops.size(); ++k) {
    if (ops[k] < 1 || ops[k] > static_cast<int>(group.SymOp.size())) continue;
    const Mat3<int>& r = group.SymOp[static_cast<std::size_t>(ops[k] - 1)].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Entry i, j of R t0 R^T. The total is not divided by the number of operators, since only
        // equalities, signs and ratios count.
        float s = 0.0f;
        for (int m = 0; m < 3; ++m)
          for (int n = 0; n < 3; ++n) s += static_cast<float>(r[i][m] * r[j][n]) * t0[m][n];
        tot[i][j] += s;
      }
  }
  const std::array<std::array<int, 2>, 6> at{{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
  std::array<long, 6> t{};
  for (int i = 0; i < 6; ++i) t[i] = std::lround(tot[at[i][0]][at[i][1]] * 1000.0f);

  const Rule rule = rule_for(t);
  // One pass is enough because each partner in the table is itself free and keeps its value.
  // "abcbff" relies on this: 13 reads 23 before the loop gets there.
  for (int i = 0; i < 6; ++i) {
    if (rule.follows[i] == Z) {
      TensVal[i] = 0.0f;
      c[i] = 0.0f;
    } else if (rule.follows[i] >= 0) {
      TensVal[i] = rule.mult[i] * TensVal[rule.follows[i]];
      c[i] = c[rule.follows[i]];
    }
  }
  for (int i = 0; i < 6; ++i) {
    // mults still holds the caller's wishes here, so it is overwritten only afterwards. A
    // component with |mults| below 0.01 gets code 0 even when its partner is refined.
    codes[i] = std::fabs(mults[i]) < 0.01f || rule.letters[i] == '0' ? 0 : static_cast<int>(std::lround(c[i]));
    mults[i] = rule.mult[i];
  }

  if (!unit) return;
  namespace fio = fortran_io;
  fio::write_formatted(*unit, "(A,6I5)", "     Codes on TensVal       :  ", codes);
  std::vector<std::string> letters;
  for (int i = 0; i < 6; ++i) letters.emplace_back(1, rule.letters[i]);
  fio::write_formatted(*unit, "(A,6(A,1X),6F7.3)", "     Codes and multipliers:  ", letters[0], letters[1], letters[2],
                       letters[3], letters[4], letters[5], mults);
  fio::write_record(*unit, "     Tensor_TOT matrix:  ");
  // The rows are listed as plain sums, not in thousandths: the [111] axis shows 41 and 15.
  for (int i = 0; i < 3; ++i) fio::write_formatted(*unit, "(A,3F12.4)", std::string(22, ' '), tot[i]);
}

}  // namespace tlvr::atom_lists
