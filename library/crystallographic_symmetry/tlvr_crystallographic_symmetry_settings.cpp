// Changes of a space group between its standard setting and the tabulated
// conventions of the 230 groups.
#include <array>
#include <cstdlib>  // abs
#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_error_state.h"        // raise_error
#include "tlvr_fixed_text.h"         // stripped, pad_to, cut_to
#include "tlvr_math_3d.h"            // determ_a_i
#include "tlvr_one_based.h"          // zero_based
#include "tlvr_string_utilities.h"   // u_case
#include "tlvr_symmetry_tables.h"    // set_system_equiv, system_equiv

namespace tlvr::crystallographic_symmetry {

namespace {

// An operator as a 4x4 integer matrix with its translation in 24ths.
using Augmented = std::array<std::array<long, 4>, 4>;

// Rounds to the closest 24th and reduces it to 0..23. The remainder in C++ takes the sign of the
// dividend, hence the added 24: -0.25 gives -6 and then 18. Halves, thirds, quarters, sixths and
// eighths are whole numbers of 24ths, so they carry no float error through the products.
long nearest_24th(float t) {
  const long m = std::lround(24.0f * t);
  return ((m % 24) + 24) % 24;
}

Augmented augmented(const Mat3<int>& r, const Vec3<float>& t) {
  Augmented a{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = r[i][j];
    a[i][3] = nearest_24th(t[i]);
  }
  // This 1 carries the translation of the left factor into a product; with 0 there it would be
  // lost.
  a[3][3] = 1;
  return a;
}

// Operator b acts first: the result holds Ra Rb and Ra tb + ta. The translation is not reduced
// here and can leave 0..23.
Augmented product(const Augmented& a, const Augmented& b) {
  Augmented c{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// The table text of convention K ("ML", "KO", "BC", "ZA") of a group.
std::string convention_text(const symmetry_tables::System_Equiv_Type& row, std::string_view code) {
  // The comparisons need upper-case codes. ZA is the fall-through case, so the caller must have
  // rejected unknown codes and must not ask for "IT", which has no table text.
  if (code == "ML") return std::string(text::stripped(row.ML));
  if (code == "KO") return std::string(text::stripped(row.KO));
  if (code == "BC") return std::string(text::stripped(row.BC));
  return std::string(text::stripped(row.ZA));
}

// Reads a table text into an operator and its inverse; false, with the
// error state set, when the text cannot be read or has no integer inverse.
bool table_operator(std::string_view text, Seitz_Operator_Type& op, Seitz_Operator_Type& inverse) {
  // Success is judged by the shared flag symm_error, which setting_change_conv clears before it
  // comes here.
  read_xsym(text, 1, op.Rotation, op.Translation);
  if (symm_error) return false;
  // An integer matrix has an integer inverse only if its determinant is 1 or -1; with 2, for
  // example, halves would appear and the integer matrices used below could not hold them.
  if (std::abs(math_3d::determ_a_i(op.Rotation)) != 1) {
    raise_error(symm_error, symm_error_text,
                " The transformation " + std::string(text) +
                    " changes the cell volume: its conjugates are no operators of the group's lattice");
    return false;
  }
  inverse_symm(op.Rotation, op.Translation, inverse.Rotation, inverse.Translation);
  return !symm_error;
}

}  // namespace

// Checks the request, builds P and its inverse from the table, conjugates a copy of the operators
// and only then writes to the group, so that a refusal leaves it untouched.
void setting_change_conv(std::string_view source, std::string_view target, Group_Symmetry_Type& group,
                         std::string& table_text, std::string& inverse_text) {
  init_err_symm();
  symmetry_tables::set_system_equiv();
  table_text.clear();
  inverse_text.clear();
  const std::string from = string_utilities::u_case(text::pad_to(source, 2));
  const std::string to = string_utilities::u_case(text::pad_to(target, 2));
  if (text::stripped(from).empty() || text::stripped(to).empty()) {
    raise_error(symm_error, symm_error_text, " Blank Option");
    return;
  }
  // This range also guards the index into system_equiv further down.
  if (group.Spg_Number < 1 || group.Spg_Number > 230) {
    raise_error(symm_error, symm_error_text, " Space Group Not Defined...");
    return;
  }
  const auto known = [](std::string_view code) {
    return code == "IT" || code == "ML" || code == "KO" || code == "BC" || code == "ZA";
  };
  for (const std::string& code : {from, to})
    if (!known(code)) {
      raise_error(symm_error, symm_error_text,
                  " Unknown convention " + code + ": the codes are IT, ML, KO, BC and ZA");
      return;
    }
  const std::string setting = "Changed from " + from + " to " + to;
  if (from == to) {
    group.Setting_Type = setting;
    return;
  }

  // P = T(target) T(source)^-1 and its inverse; the table text is that of
  // the operator read last.
  const symmetry_tables::System_Equiv_Type& row = symmetry_tables::system_equiv[zero_based(group.Spg_Number)];
  const Seitz_Operator_Type identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}};
  // The identity stands for "IT", so from IT the matrix P is T(target) alone, and back to IT it is
  // the inverse of T(source).
  Seitz_Operator_Type t_source = identity, t_source_inv = identity, t_target = identity, t_target_inv = identity;
  std::string applied, applied_inverse;
  if (from != "IT") {
    applied = convention_text(row, from);
    if (!table_operator(applied, t_source, t_source_inv)) {
      // On failure the caller gets the offending table text, while inverse_text stays empty.
      table_text = applied;
      return;
    }
    applied_inverse = get_symsymbi(t_source_inv.Rotation, t_source_inv.Translation, 35);
  }
  if (to != "IT") {
    // Overwrites the source text: KO to ML reports the ML text, whereas KO to IT still reports
    // that of KO.
    applied = convention_text(row, to);
    if (!table_operator(applied, t_target, t_target_inv)) {
      table_text = applied;
      return;
    }
    applied_inverse = get_symsymbi(t_target_inv.Rotation, t_target_inv.Translation, 35);
  }
  const Augmented p = product(augmented(t_target.Rotation, t_target.Translation),
                              augmented(t_source_inv.Rotation, t_source_inv.Translation));
  // q is the inverse of p, put together from the inverses already at hand. Reducing their
  // translations to one cell is harmless, because integer rotations turn whole-cell shifts into
  // whole-cell shifts.
  const Augmented q = product(augmented(t_source.Rotation, t_source.Translation),
                              augmented(t_target_inv.Rotation, t_target_inv.Translation));

  std::vector<Seitz_Operator_Type> operators = group.SymOp;
  for (Seitz_Operator_Type& op : operators) {
    const Augmented w = product(product(p, augmented(op.Rotation, op.Translation)), q);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.Rotation[i][j] = static_cast<int>(w[i][j]);
      // With an origin shift of 1/4, p holds 6 and q holds 18; for -x this gives -18 + 6 = -12,
      // reduced to 12, so the operator becomes -x+1/2.
      op.Translation[i] = static_cast<float>(((w[i][3] % 24) + 24) % 24) / 24.0f;
    }
  }
  group.SymOp = std::move(operators);
  // Keeps one text for each operator, whatever number of texts the group held before.
  group.SymopSymb.resize(group.SymOp.size());
  for (std::size_t k = 0; k < group.SymOp.size(); ++k)
    group.SymopSymb[k] = get_symsymbi(group.SymOp[k].Rotation, group.SymOp[k].Translation, symop_symb_width);
  group.Setting_Type = setting;
  table_text = text::cut_to(applied, 35);
  inverse_text = applied_inverse;
}

}  // namespace tlvr::crystallographic_symmetry
