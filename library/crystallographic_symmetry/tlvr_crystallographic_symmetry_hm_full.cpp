// Full Hermann-Mauguin symbols ("P 21/n 21/m 21/a", "P 4/m 2/m 2/m",
// "F 41/d -3 2/m"): the short symbol the settings table writes for them, and
// the test that a group has the axes the full form names beyond its short
// form.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"  // Full_Symbol_Reading, rotation_product, rotated
#include "tlvr_math_3d.h"                             // cross_product, difference, dot, scaled, times
#include "tlvr_symmetry_tables.h"                      // hm_symbol_spelling

namespace tlvr::crystallographic_symmetry::detail {

namespace {

// The words of a symbol as its spellings are compared ("2(1)/c" and
// "2_1/c" are "21/C").
std::vector<std::string> symbol_words(std::string_view symbol) {
  std::vector<std::string> words;
  std::string word;
  for (char c : symmetry_tables::hm_symbol_spelling(symbol)) {
    if (c != ' ') {
      word.push_back(c);
      continue;
    }
    words.push_back(word);
    word.clear();
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The position names the principal axis of a tetragonal, trigonal or
// hexagonal symbol: a rotation or rotoinversion of order 3, 4 or 6.
bool names_principal_axis(std::string_view part) {
  if (!part.empty() && part.front() == '-') part.remove_prefix(1);
  return !part.empty() && (part.front() == '3' || part.front() == '4' || part.front() == '6');
}

// The axis of a text "2", "21", "4", "42", "63"; nothing for any other text.
std::optional<Full_Symbol_Axis> axis_of_text(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  const int order = text[0] - '0';
  if (order != 2 && order != 4 && order != 6) return std::nullopt;
  const int screw = text.size() == 2 ? text[1] - '0' : 0;
  if (screw < 0 || screw >= order || (text.size() == 2 && screw == 0)) return std::nullopt;
  Full_Symbol_Axis axis;
  axis.order = order;
  axis.screw = screw;
  return axis;
}

// The family whose symmetry directions the positions of the parts name.
Symbol_Family family_of_parts(const std::vector<std::string>& parts) {
  if (parts.size() >= 2 && (parts[1] == "3" || parts[1] == "-3")) return Symbol_Family::cubic;
  if (names_principal_axis(parts[0])) return Symbol_Family::principal_axis;
  return Symbol_Family::orthorhombic;
}

// The symmetry direction of an axis in the group's setting.
Vec3<int> direction_of_axis(const Full_Symbol_Axis& axis, const Group_Symmetry_Type& group) {
  switch (axis.family) {
    case Symbol_Family::orthorhombic:
      return axis.position == 1 ? Vec3<int>{1, 0, 0} : axis.position == 2 ? Vec3<int>{0, 1, 0} : Vec3<int>{0, 0, 1};
    case Symbol_Family::cubic: return axis.position == 1 ? Vec3<int>{1, 0, 0} : Vec3<int>{1, -1, 0};
    case Symbol_Family::principal_axis: break;
  }
  // On rhombohedral axes the two-folds of a trigonal group are normal to [111].
  const bool rhombohedral = axis.principal_order == 3 && !group.Hexagonal_Axes;
  return axis.position == 2 && !rhombohedral ? Vec3<int>{1, 0, 0} : Vec3<int>{1, -1, 0};
}

// The rotation turns counter-clockwise seen from the tip of d: for a vector
// x off the axis, (x × Wx) · d is positive. The sign is the same in crystal
// and Cartesian coordinates of a right-handed cell.
bool turns_positively(const Mat3<int>& w, const Vec3<int>& d) {
  for (int i = 0; i < 3; ++i) {
    Vec3<int> x{};
    x[i] = 1;
    const int turn = math_3d::dot(math_3d::cross_product(x, math_3d::times(w, x)), d);
    if (turn != 0) return turn > 0;
  }
  return false;
}

// The screw part of an operator of order n: the mean of its n powers'
// translations.
Vec3<float> intrinsic_translation(const Seitz_Operator_Type& op, int n) {
  Vec3<float> sum{};
  Mat3<int> power = identity_rotation;
  for (int k = 0; k < n; ++k) {
    const Vec3<float> t = rotated(power, op.Translation);
    for (int i = 0; i < 3; ++i) sum[i] += t[i];
    power = rotation_product(power, op.Rotation);
  }
  for (float& s : sum) s /= static_cast<float>(n);
  return sum;
}

// The shortest lattice translation along the direction: d itself, or d/2
// or d/3 where a centring vector lies on the axis.
Vec3<float> shortest_translation_along(const Vec3<int>& d, const Group_Symmetry_Type& group) {
  const Vec3<float> along{static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
  for (int k : {3, 2}) {
    const Vec3<float> part = math_3d::scaled(along, 1.0f / static_cast<float>(k));
    if (is_group_lattice_vector(group, part, true)) return part;
  }
  return along;
}

bool group_has_axis(const Group_Symmetry_Type& group, const Full_Symbol_Axis& axis) {
  const Vec3<int> d = direction_of_axis(axis, group);
  const Vec3<float> period = shortest_translation_along(d, group);
  const float fraction = static_cast<float>(axis.screw) / static_cast<float>(axis.order);
  for (const Seitz_Operator_Type& op : group.SymOp) {
    if (axes_rotation(op.Rotation) != axis.order || math_3d::times(op.Rotation, d) != d) continue;
    if (axis.order > 2 && !turns_positively(op.Rotation, d)) continue;
    const Vec3<float> off =
        math_3d::difference(intrinsic_translation(op, axis.order), math_3d::scaled(period, fraction));
    if (is_group_lattice_vector(group, off, true)) return true;
  }
  return false;
}

}  // namespace

std::optional<Full_Symbol_Reading> read_full_hm_symbol(std::string_view symbol) {
  const std::size_t colon = symbol.find(':');
  const std::string suffix = colon == std::string_view::npos ? std::string() : std::string(symbol.substr(colon));
  std::vector<std::string> parts = symbol_words(symbol.substr(0, colon));
  // A lattice letter and two or three positions: a one-position symbol such
  // as "P 21/c" is its short form itself.
  if (parts.size() < 3 || parts.size() > 4 || parts[0].size() != 1) return std::nullopt;
  const std::string lattice = parts[0];
  parts.erase(parts.begin());
  int ones = 0;
  for (const std::string& p : parts) ones += p == "1" ? 1 : 0;
  if (parts.size() == 3 && ones == 2) return std::nullopt;

  const Symbol_Family family = family_of_parts(parts);
  Full_Symbol_Reading reading;
  reading.short_symbol = lattice;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    const std::size_t slash = part.find('/');
    const bool principal = k == 0 && family == Symbol_Family::principal_axis;
    if (slash == std::string::npos || principal) {
      reading.short_symbol += " " + part;
      continue;
    }
    std::optional<Full_Symbol_Axis> axis = axis_of_text(std::string_view(part).substr(0, slash));
    if (!axis) return std::nullopt;
    axis->family = family;
    axis->position = static_cast<int>(k) + 1;
    axis->principal_order = family == Symbol_Family::principal_axis ? parts[0][parts[0][0] == '-' ? 1 : 0] - '0' : 0;
    reading.axes.push_back(*axis);
    reading.short_symbol += " " + part.substr(slash + 1);
  }
  if (reading.axes.empty()) return std::nullopt;
  reading.short_symbol += suffix;
  return reading;
}

bool group_has_full_symbol_axes(const Group_Symmetry_Type& group, std::span<const Full_Symbol_Axis> axes) {
  for (const Full_Symbol_Axis& axis : axes)
    if (!group_has_axis(group, axis)) return false;
  return true;
}

}  // namespace tlvr::crystallographic_symmetry::detail
