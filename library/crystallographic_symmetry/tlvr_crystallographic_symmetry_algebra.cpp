// Applying, multiplying and comparing symmetry operators, and comparing groups.
#include <cmath>  // fabs

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"       // modulo_lat
#include "tlvr_string_utilities.h"  // equal_sets_text

namespace tlvr::crystallographic_symmetry {

using namespace detail;

namespace {
// Largest difference per component, in fractions of a cell edge, at which two translations still
// count as equal: 1/3 and 0.3333 agree, 1/3 and 0.333 do not.
constexpr float translation_tolerance = 2.0e-4f;

Vec3<float> rotate(const Mat3<int>& r, const Vec3<float>& v) {
  Vec3<float> w{};
  for (int i = 0; i < 3; ++i)
    w[i] = static_cast<float>(r[i][0]) * v[0] + static_cast<float>(r[i][1]) * v[1] +
           static_cast<float>(r[i][2]) * v[2];
  return w;
}

bool one_of(std::string_view text, std::initializer_list<std::string_view> choices) {
  for (auto c : choices)
    if (text::blank_padded_equal(text, c)) return true;
  return false;
}
}  // namespace

// The image is R v + t and is not brought back into the cell: -x,y+1/2,-z takes (0.25, 0.75, 0.1)
// to (-0.25, 1.25, -0.1).
Vec3<float> applyso(const Seitz_Operator_Type& op, const Vec3<float>& v) {
  Vec3<float> w = rotate(op.Rotation, v);
  for (int i = 0; i < 3; ++i) w[i] += op.Translation[i];
  return w;
}

// Translations are compared as they stand, so x+1,y,z differs from x,y,z here; equiv_symop is the
// test that ignores lattice vectors.
bool equal_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(op1.Translation[i] - op2.Translation[i]) > translation_tolerance) return false;
  return op1.Rotation == op2.Rotation;
}

bool equiv_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2, std::string_view latt) {
  Vec3<float> d{};
  for (int i = 0; i < 3; ++i) d[i] = op1.Translation[i] - op2.Translation[i];
  return lattice_trans(d, latt) && op1.Rotation == op2.Rotation;
}

bool is_new_op(const Seitz_Operator_Type& op, int n, std::span<const Seitz_Operator_Type> list) {
  // A count larger than the list is cut to its length; with n of zero or less nothing is compared
  // and the operator counts as new.
  const int last = std::min<int>(n, static_cast<int>(list.size()));
  for (int k = 0; k < last; ++k)
    if (equal_symop(op, list[k])) return false;
  return true;
}

Seitz_Operator_Type product_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2) {
  Seitz_Operator_Type p;
  p.Rotation = rotation_product(op1.Rotation, op2.Rotation);
  // op2 acts first, so its translation is turned by op1's rotation before op1's own is added;
  // swapping the operands gives another operator in general. The sum is not reduced: -x,-y,z+1/2
  // times itself has the translation (0,0,1).
  p.Translation = applyso(op1, op2.Translation);
  return p;
}

Seitz_Operator_Type sym_prod(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2, bool modlat) {
  Seitz_Operator_Type p = product_symop(op1, op2);
  if (modlat) p.Translation = math_general::modulo_lat(p.Translation);
  return p;
}

// Only the operator symbols decide, compared as sets; SymOp itself is not looked at. A group
// without operators equals no group, not even itself.
bool spgr_equal(const Group_Symmetry_Type& g1, const Group_Symmetry_Type& g2) {
  if (g1.Multiplicity <= 0 || g2.Multiplicity <= 0 || g1.Multiplicity != g2.Multiplicity) return false;
  // The lambda below indexes SymopSymb up to Multiplicity, so shorter lists must be turned away
  // first.
  if (static_cast<int>(g1.SymopSymb.size()) < g1.Multiplicity ||
      static_cast<int>(g2.SymopSymb.size()) < g2.Multiplicity)
    return false;
  // Both lists as texts of the record's fixed width.
  auto padded = [](const Group_Symmetry_Type& g) {
    std::vector<std::string> texts;
    for (int k = 0; k < g.Multiplicity; ++k) texts.push_back(text::pad_to(g.SymopSymb[k], symop_symb_width));
    return texts;
  };
  return string_utilities::equal_sets_text(padded(g1), g1.Multiplicity, padded(g2), g2.Multiplicity);
}

bool is_axis(std::string_view text) { return one_of(text, {"1", "2", "3", "4", "5", "6"}); }
bool is_plane(std::string_view text) { return one_of(text, {"A", "B", "C", "D", "M", "N"}); }
bool is_xyz(std::string_view text) { return one_of(text, {"x", "X", "y", "Y", "z", "Z"}); }

bool is_digit(std::string_view text) {
  const auto t = text::trimmed(text);
  // An empty text is found at position 0 of any string, hence the separate test for it.
  return std::string_view("0123456789").find(t) != std::string_view::npos && !t.empty();
}

// Looks for a rotation that sends a or b to a sum of axes, which shows as more than one unit in
// the first or second column. The three-fold -y,x-y,z has the second column (-1,-1,0), whose sum 2
// gives true. The first operator and the third column are not examined.
bool is_hexa(int n, std::span<const Mat3<int>> rotations) {
  const int last = std::min<int>(n, static_cast<int>(rotations.size()));
  for (int k = 1; k < last; ++k) {
    const auto& r = rotations[k];
    for (int j = 0; j < 2; ++j)
      if (std::abs(r[0][j]) + std::abs(r[1][j]) + std::abs(r[2][j]) > 1) return true;
  }
  return false;
}

}  // namespace tlvr::crystallographic_symmetry
