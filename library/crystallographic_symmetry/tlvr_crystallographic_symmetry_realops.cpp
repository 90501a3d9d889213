// A space group re-expressed in any basis and origin, held with real
// rotations, its copy back to integer rotations, and the same group rebuilt
// from generators in the new setting.
#include <algorithm>  // max
#include <array>
#include <cmath>  // fabs, lround, round
#include <optional>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"           // get_centring_vectors, get_gensymb_from_gener, set_spacegroup
#include "tlvr_crystallographic_symmetry_internal.h"  // set_current_lattice
#include "tlvr_error_state.h"                         // raise_error
#include "tlvr_fixed_text.h"                          // trimmed, cut_to
#include "tlvr_fortran_io.h"                          // fmt
#include "tlvr_math_3d.h"                             // matrix_inverse, determ_a_r
#include "tlvr_math_general.h"                        // modulo_lat, epsg
#include "tlvr_one_based.h"                           // zero_based
#include "tlvr_string_utilities.h"                    // pack_string, frac_trans_2dig

namespace tlvr::crystallographic_symmetry {

namespace {

// Used to pass between the two ways of writing a basis change, new basis vectors as rows or as
// columns.
Mat3<float> transposed(const Mat3<float>& m) {
  Mat3<float> t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

Mat3<float> product(const Mat3<float>& a, const Mat3<float>& b) {
  Mat3<float> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Vec3<float> applied(const Mat3<float>& a, const Vec3<float>& v) {
  Vec3<float> w{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) w[i] += a[i][k] * v[k];
  return w;
}

Mat3<float> as_real(const Mat3<int>& r) {
  Mat3<float> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(r[i][j]);
  return m;
}

// Compares element by element within a tolerance, because rotations that went through S^-1 R S
// carry float rounding and would seldom match exactly.
bool equal_matrix(const Mat3<float>& a, const Mat3<float>& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(a[i][j] - b[i][j]) > math_general::epsg) return false;
  return true;
}

// Takes its vector by value, so the caller's copy stays unreduced.
Vec3<float> reduced(Vec3<float> v) {
  for (float& x : v) x = math_general::modulo_lat(x);
  return v;
}

float abs_sum(const Vec3<float>& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

// S^-1 (t + R p - p), reduced: the translation of (R, t) in the new setting.
Vec3<float> new_translation(const Mat3<float>& s_inv, const Mat3<int>& r, const Vec3<float>& t,
                            const Vec3<float>& p) {
  // With x = S x' + p, the operator x -> R x + t becomes x' -> S^-1 R S x' + S^-1 (t + R p - p).
  // For an inversion with t = 0, S the identity and p = (1/4, 0, 0), u is (-1/2, 0, 0), which is
  // the translation 1/2 along a after reduction.
  Vec3<float> u{};
  for (int i = 0; i < 3; ++i) {
    u[i] = t[i] - p[i];
    for (int k = 0; k < 3; ++k) u[i] += static_cast<float>(r[i][k]) * p[k];
  }
  return reduced(applied(s_inv, u));
}

std::string fraction_text(const Vec3<float>& v) {
  std::string text;
  string_utilities::frac_trans_2dig({v[0], v[1], v[2]}, text);
  return std::string(text::trimmed(text));
}

// Only the prefixes "it" and "IT" select the convention with the new basis vectors as columns.
// Anything else, an empty string or "It" included, means that they are the rows.
bool uses_it_convention(std::string_view matkind) { return matkind.starts_with("it") || matkind.starts_with("IT"); }

}  // namespace

std::string get_setting_info(const Mat3<float>& matrix, const Vec3<float>& origin, std::string_view matkind) {
  const Mat3<float> rows = uses_it_convention(matkind) ? transposed(matrix) : matrix;
  std::string text = get_symsymbr(rows, {0.0f, 0.0f, 0.0f});
  if (const std::size_t c = text.find(','); c != std::string::npos)
    text = "a'=" + text.substr(0, c + 1) + " b'=" + text.substr(c + 1);
  // The search runs from the end because the last comma is the one before the c part; the first
  // comma already belongs to the b' label.
  if (const std::size_t c = text.rfind(','); c != std::string::npos)
    text = text.substr(0, c + 1) + " c'=" + text.substr(c + 1);
  // Renaming comes last and over the whole text, which works because the inserted labels contain
  // no x, y or z.
  for (char& ch : text) {
    if (ch == 'x') ch = 'a';
    if (ch == 'y') ch = 'b';
    if (ch == 'z') ch = 'c';
  }
  return std::string(text::trimmed(text)) + "  -> Origin: " + fraction_text(origin);
}

// Conjugates the group with S: rotations become S^-1 R S, translations go through new_translation,
// and the lattice is found anew. The full operator list is then built from the reduced set, the
// inversion and the centring. Failures are reported through symm_error, and up to the point where
// the lattice is set they leave new_group empty.
void setting_change_nonconv(const Mat3<float>& matrix, const Vec3<float>& origin, const Group_Symmetry_Type& group,
                            Real_Operator_Group_Type& new_group, std::string_view matkind) {
  new_group = Real_Operator_Group_Type{};
  init_err_symm();
  // A group without operators (a record never built, or the empty one a
  // refused symbol leaves) has no setting to change; nor has one that lacks
  // the inversion its centring code says it has.
  const bool centric = group.Centro_Code == 0 || group.Centro_Code == 2;
  if (group.Num_Reduced < 1 || static_cast<int>(group.SymOp.size()) < group.Num_Reduced + (centric ? 1 : 0)) {
    raise_error(symm_error, symm_error_text, " The space group holds no symmetry operators to change the setting of");
    return;
  }
  std::string setting = get_setting_info(matrix, origin, matkind);
  const std::string packed = string_utilities::pack_string(group.HM_Symbol);
  // From here on the columns of s are the new basis vectors in the old basis, whichever convention
  // the caller used. Rows {1,1,0}, {-1,1,0}, {0,0,1} in the row convention give the columns
  // (1,1,0) and (-1,1,0) for a' and b'.
  const Mat3<float> s = uses_it_convention(matkind) ? matrix : transposed(matrix);
  const Mat3<float> identity{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  const bool s_is_identity = equal_matrix(s, identity);
  // Taken from matrix rather than s, which makes no difference since a transpose has the same
  // determinant. The sign may be negative, as when two axes are exchanged, so the volume tests
  // below use the absolute value.
  const float d = math_3d::determ_a_r(matrix);
  setting += " det: " + fortran_io::fmt("(F6.2)", d);
  Mat3<float> s_inv{};
  int ifail = 0;
  math_3d::matrix_inverse(s, s_inv, ifail);
  if (ifail != 0) {
    raise_error(symm_error, symm_error_text, "Inversion Matrix Failed on: Setting_Change_NonConv");
    return;
  }
  // A new cell holds |det S| times the old cell's lattice points; one that
  // would hold more than the module keeps is refused before they are
  // searched for (a row "99999999 0 0" would take for ever).
  const float old_lattice_points = static_cast<float>(std::max(group.Num_Latt, 1));
  // The test for a finite value is needed besides the size test: a NaN compares false with
  // everything and would pass as a small cell. The bound also keeps n_grid, and so the triple loop
  // over the grid, within limits.
  if (!std::isfinite(d) || std::fabs(d) * old_lattice_points > static_cast<float>(max_lattice_points)) {
    raise_error(symm_error, symm_error_text,
                " The new cell, of " + fortran_io::fmt("(F0.2)", d) +
                    " times the volume, would hold more lattice translations than the 192 held");
    return;
  }

  // The new basis vectors must be lattice translations of the group, or the
  // new cell is no cell of its lattice.
  const auto is_lattice_vector = [&](const Vec3<float>& v) {
    // Integral means within 1e-4 of whole numbers, to allow for centring components such as 1/3
    // that have no exact float.
    const auto integral = [](const Vec3<float>& u) {
      for (float x : u)
        if (std::fabs(x - std::round(x)) > 1.0e-4f) return false;
      return true;
    };
    if (integral(v)) return true;
    // A vector also qualifies when it differs from a centring translation by whole cells. In a
    // C-centred group (1/2, 1/2, 0) minus the centring vector (1/2, 1/2, 0) is zero, so it can
    // serve as a basis vector of a smaller cell.
    for (const auto& l : group.Latt_trans)
      if (integral({v[0] - l[0], v[1] - l[1], v[2] - l[2]})) return true;
    return false;
  };
  for (int j = 0; j < 3; ++j) {
    const Vec3<float> column{s[0][j], s[1][j], s[2][j]};
    if (!is_lattice_vector(column)) {
      raise_error(symm_error, symm_error_text,
                  " The new basis vector " + std::string(1, "abc"[j]) + "' " + fraction_text(column) +
                      " is no lattice translation of the group");
      return;
    }
  }

  // Lattice translations of the new cell: the old centring vectors and the
  // old basis vectors in the new basis, then, for a larger cell, the images
  // of a grid of whole old translations that the volume ratio bounds.
  std::vector<Vec3<float>> candidates;
  // Adds a translation after reduction, leaving out the zero vector, which every lattice has and
  // which is counted separately as the +1 below. The plain sum serves as a zero test only because
  // reduced components are not negative.
  const auto accept = [&](const Vec3<float>& v, bool unique) {
    const Vec3<float> r = reduced(v);
    if (r[0] + r[1] + r[2] < 2.0e-4f) return;
    if (unique)
      for (const auto& c : candidates)
        if (std::fabs(c[0] - r[0]) + std::fabs(c[1] - r[1]) + std::fabs(c[2] - r[2]) < 2.0e-4f) return;
    candidates.push_back(r);
  };
  // Starts at the second entry since the first is the zero translation.
  for (int l = 2; l <= group.Num_Latt && l <= static_cast<int>(group.Latt_trans.size()); ++l)
    accept(applied(s_inv, group.Latt_trans[zero_based(l)]), false);
  // Column j of S^-1 is the old basis vector j in new coordinates. For a doubled a axis, S =
  // diag(2,1,1), the old a becomes (1/2, 0, 0) and is kept, while b and c become whole vectors and
  // drop out.
  for (int j = 0; j < 3; ++j) accept({s_inv[0][j], s_inv[1][j], s_inv[2][j]}, false);
  const long n_grid = std::lround(std::fabs(d));
  // For an integral S, |det S| times any old translation is a translation of the new cell, so
  // multiples from 0 to |det S| - 1 along each axis reach every lattice point. Here duplicates
  // must be dropped, as many grid points reduce to the same vector: with S = diag(2,1,1) both
  // (1,0,0) and (1,1,0) give (1/2, 0, 0).
  if (std::fabs(d) > 1.0f) {
    for (long i = 0; i < n_grid; ++i)
      for (long j = 0; j < n_grid; ++j)
        for (long k = 0; k < n_grid; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          accept(applied(s_inv, {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)}), true);
          if (static_cast<int>(candidates.size()) >= max_lattice_points) {
            raise_error(symm_error, symm_error_text, " The new cell has more lattice translations than the 192 held");
            return;
          }
        }
  }
  int n_centring = static_cast<int>(candidates.size());
  char new_letter = 'P';
  get_centring_vectors(n_centring, candidates, new_letter);
  // The new cell holds |det S| times as many lattice points as the old one.
  const int old_points = group.Num_Latt < 1 ? 1 : group.Num_Latt;
  // An F cell with 4 points taken to a primitive cell of determinant 1/4 must give 1 point, that
  // is no centring vector; a P cell with its a axis doubled must give 2, that is one. A different
  // count means the search missed or invented translations.
  const float expected = static_cast<float>(old_points) * std::fabs(d);
  if (n_centring + 1 >= max_lattice_points || std::fabs(expected - static_cast<float>(n_centring + 1)) > 1.0e-3f) {
    raise_error(symm_error, symm_error_text,
                " The lattice translations of the new cell could not be found: " + std::to_string(n_centring + 1) +
                    " instead of " + fortran_io::fmt("(F0.2)", expected));
    return;
  }
  // The new lattice becomes the current lattice.
  const std::optional<detail::Lattice> lattice =
      new_letter == 'Z' ? detail::set_current_lattice("Z", n_centring, candidates)
                        : detail::set_current_lattice(std::string(1, new_letter), -1, {});
  // new_group is still empty here, since its fields are filled only after the reduced set has been
  // transformed.
  if (!lattice) return;
  const int n_points = static_cast<int>(lattice->points.size());

  // The reduced set; the identity stays as it is.
  std::vector<Real_Seitz_Operator_Type> kept;
  for (int k = 1; k <= group.Num_Reduced && k <= static_cast<int>(group.SymOp.size()); ++k) {
    const Seitz_Operator_Type& op = group.SymOp[zero_based(k)];
    // Copied rather than conjugated, so that the first operator has no rounding noise. Later steps
    // rely on the identity being first.
    if (k == 1) {
      kept.push_back({as_real(op.Rotation), op.Translation});
      continue;
    }
    // With a and b exchanged, for example, the mirror diag(-1,1,1) becomes diag(1,-1,1).
    const Mat3<float> r = product(product(s_inv, as_real(op.Rotation)), s);
    // One operator is kept for each rotation, the first one met, so m can be smaller than the old
    // Num_Reduced. The counts below therefore use m.
    bool known = false;
    for (const auto& o : kept) known = known || equal_matrix(o.Rotation, r);
    if (!known) kept.push_back({r, new_translation(s_inv, op.Rotation, op.Translation, origin)});
  }
  const int m = static_cast<int>(kept.size());

  new_group.Centro_Code = group.Centro_Code;
  new_group.Centre_Position = group.Centre_Position;
  if (group.Centro_Code != 1 && group.Num_Reduced < static_cast<int>(group.SymOp.size())) {
    // The inversion stands directly after the reduced operators, an order that the new list keeps
    // as well.
    const Seitz_Operator_Type& inversion = group.SymOp[zero_based(group.Num_Reduced + 1)];
    const Vec3<float> tc = new_translation(s_inv, inversion.Rotation, inversion.Translation, origin);
    // The centre lies at half the translation of the inversion. An inversion through the old
    // origin seen from the origin (1/4, 0, 0) has the translation 1/2 and so gets code 0 with its
    // centre at 1/4; one with t = (1/2, 0, 0) gives 1/2 - 1/4 - 1/4 = 0 and gets code 2, centre at
    // the origin.
    if (abs_sum(tc) > 0.0006f) {
      new_group.Centro_Code = 0;
      new_group.Centre_Position = {tc[0] / 2.0f, tc[1] / 2.0f, tc[2] / 2.0f};
    } else {
      new_group.Centro_Code = 2;
      new_group.Centre_Position = {0.0f, 0.0f, 0.0f};
    }
  }
  const int centric_factor = new_group.Centro_Code == 1 ? 1 : 2;

  // The lattice symbol keeps its first letter and takes the new lattice letter as its second, so
  // "mC" becomes "mP" when the new cell is primitive.
  new_group.Latt_Letter = new_letter;
  // A rhombohedral lattice stays rhombohedral (hR) on either axes.
  new_group.Latt_Symbol = group.Latt_Symbol == "hR" && (new_letter == 'P' || new_letter == 'R')
                              ? group.Latt_Symbol
                              : std::string(1, group.Latt_Symbol.empty() ? ' ' : group.Latt_Symbol[0]) + new_letter;
  new_group.Num_Latt = n_points;
  new_group.Latt_trans = lattice->points;
  new_group.Num_Reduced = m;
  // This equals the length of the list built below: 4 reduced operators, 2 lattice points and a
  // centre give 4 * 2 * 2 = 16.
  new_group.Multiplicity = m * n_points * centric_factor;
  new_group.Spg_Number = group.Spg_Number;
  new_group.Cryst_System = group.Cryst_System;
  new_group.Laue_Class = group.Laue_Class;
  new_group.Point_Group = group.Point_Group;
  new_group.Num_Generators = group.Num_Generators;
  new_group.Setting_Type = text::cut_to(setting, setting_type_width);
  new_group.Latt_Text = std::string(Latt_Texts[zero_based(lattice->type)]);
  new_group.Centro_Text =
      new_group.Centro_Code == 1 ? std::string("Acentric") : "Centric, -1 at " + fraction_text(new_group.Centre_Position);

  // The order is fixed: the m reduced operators, then their products with the inversion, then that
  // whole block again for each further lattice point. Num_Reduced is thus also the zero-based
  // index of the inversion, which the generator list below and similar_transf_sg both use.
  std::vector<Real_Seitz_Operator_Type>& ops = new_group.SymOp;
  ops = kept;
  if (centric_factor == 2) {
    const Vec3<float>& c = new_group.Centre_Position;
    for (int i = 0; i < m; ++i) {
      Real_Seitz_Operator_Type inv;
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) inv.Rotation[a][b] = -kept[i].Rotation[a][b];
        // An inversion through c maps x to 2c - x, so after (R, t) it gives (-R, 2c - t). With c =
        // 1/4 a translation of 0 becomes 1/2, and one of 1/2 becomes 0.
        inv.Translation[a] = 2.0f * c[a] - kept[i].Translation[a];
      }
      inv.Translation = reduced(inv.Translation);
      ops.push_back(inv);
    }
  }
  // The size is fixed before the loop, because ops grows while it is being copied from.
  const std::size_t base = ops.size();
  for (int l = 2; l <= n_points; ++l)
    for (std::size_t i = 0; i < base; ++i) {
      // A copy by value is needed, as push_back may move the storage that a reference would point
      // into.
      Real_Seitz_Operator_Type copy = ops[i];
      for (int a = 0; a < 3; ++a) copy.Translation[a] += lattice->points[zero_based(l)][a];
      copy.Translation = reduced(copy.Translation);
      ops.push_back(copy);
    }
  // Keeps SymopSymb parallel to SymOp, so that both can be read with the same index.
  for (const auto& op : ops) new_group.SymopSymb.push_back(get_symsymbr(op.Rotation, op.Translation, symop_symb_width));

  // The Hall symbol of the old setting, whole: cut to the field it would
  // read as another symbol.
  new_group.Hall_Symbol = "From:" + std::string(text::stripped(group.Hall_Symbol));
  // A pure shift of origin leaves the symbol as it was; the shift itself is recorded in
  // Setting_Type.
  if (s_is_identity)
    new_group.HM_Symbol = text::cut_to(packed, hm_symbol_width);
  else if (group.Spg_Number == 0)
    new_group.HM_Symbol = text::cut_to("From:" + packed, hm_symbol_width);
  else
    new_group.HM_Symbol = text::cut_to("From:" + std::string(text::stripped(group.HM_Symbol)), hm_symbol_width);

  std::vector<std::string> generators;
  const std::string lat(1, new_letter);
  // A centre at the origin can be expressed by a minus sign before the lattice letter. A centre
  // elsewhere needs the text of the inversion with its translation, the entry after the m reduced
  // ones.
  if (new_group.Centro_Code == 1) generators.push_back(lat);
  else if (new_group.Centro_Code == 2) generators.push_back("-" + lat);
  else {
    generators.push_back(lat);
    generators.push_back(new_group.SymopSymb[zero_based(m + 1)]);
  }
  // Two or three rotations form a cyclic group that its second operator generates, so the third is
  // added only from m = 4 on. With m = 1 the second entry is the inversion or a centring copy.
  if (ops.size() >= 2) generators.push_back(new_group.SymopSymb[1]);
  if (m > 3) generators.push_back(new_group.SymopSymb[2]);
  get_gensymb_from_gener(generators, static_cast<int>(generators.size()), new_group.Gen_Symbols);
}

// Transforms the group with setting_change_nonconv, then builds a new one from generators taken
// from the result, so that everything in new_group fits its integer operators. A letter in lat_ch
// replaces the centring that was found. new_group is cleared before group is read, so the two must
// be different objects.
void similar_transf_sg(const Mat3<float>& matrix, const Vec3<float>& origin, const Group_Symmetry_Type& group,
                       Group_Symmetry_Type& new_group, std::string_view matkind, std::string_view lat_ch) {
  new_group = Group_Symmetry_Type{};
  init_err_symm();
  const std::string setting = get_setting_info(matrix, origin, matkind);
  Real_Operator_Group_Type moved;
  setting_change_nonconv(matrix, origin, group, moved, matkind);
  if (symm_error) {
    // Replaces the name of the inner routine in this one message; other errors pass on as they
    // are.
    if (text::trimmed(symm_error_text) == "Inversion Matrix Failed on: Setting_Change_NonConv")
      raise_error(symm_error, symm_error_text, "Inversion Matrix Failed on: similar_SG");
    return;
  }
  const auto integral = [](const Mat3<float>& r) {
    for (const auto& row : r)
      for (float x : row)
        if (std::fabs(x - std::round(x)) > math_general::epsg) return false;
    return true;
  };
  const auto rounded = [](const Mat3<float>& r) {
    Mat3<int> m{};
    // Rounds to the nearest integer, because a cast would cut 0.9999999 down to 0.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<int>(std::lround(r[i][j]));
    return m;
  };
  const Mat3<int> identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

  // Generators: the centring translations, the reduced operators that stay
  // integral, and the inversion through the new centre. They are handed on
  // as operators: a change of setting gives rotations with entries of any
  // size, which no operator text that a user types holds.
  std::vector<Seitz_Operator_Type> generators;
  const auto centring = [&](float a, float b, float c) { generators.push_back({identity, {a, b, c}}); };
  if (!lat_ch.empty()) {
    const float third = 1.0f / 3.0f;
    // Only the first character counts, and a letter not listed, 'P' for instance, adds no centring
    // at all.
    switch (lat_ch[0]) {
      case 'A': centring(0.0f, 0.5f, 0.5f); break;
      case 'B': centring(0.5f, 0.0f, 0.5f); break;
      case 'C': centring(0.5f, 0.5f, 0.0f); break;
      case 'I': centring(0.5f, 0.5f, 0.5f); break;
      // Two vectors are enough: their sum (1, 1/2, 1/2) reduces to the third one, (0, 1/2, 1/2).
      case 'F': centring(0.5f, 0.5f, 0.0f), centring(0.5f, 0.0f, 0.5f); break;
      // Applied twice it gives (4/3, 2/3, 2/3), which reduces to the other centring vector (1/3,
      // 2/3, 2/3).
      case 'R': centring(2.0f * third, third, third); break;
      default: break;
    }
  } else {
    for (std::size_t l = 1; l < moved.Latt_trans.size(); ++l) generators.push_back({identity, moved.Latt_trans[l]});
  }
  std::vector<Seitz_Operator_Type> kept;
  const std::size_t reduced_count = static_cast<std::size_t>(moved.Num_Reduced);
  for (std::size_t k = 0; k < reduced_count; ++k) {
    const auto& op = moved.SymOp[k];
    // Operators that do not fit the new axes are left out, so the rebuilt group can be smaller. In
    // the cell a' = a, b' = a + 2b of a hexagonal lattice the threefold axis gets entries of 1/2
    // and is dropped, while the twofold axis along c stays.
    if (!integral(op.Rotation)) continue;
    kept.push_back({rounded(op.Rotation), op.Translation});
    // The identity at k = 0 is no generator, as it adds nothing to the group.
    if (k > 0) generators.push_back(kept.back());
  }
  if (moved.Centro_Code != 1 && moved.SymOp.size() > reduced_count) {
    const auto& inv = moved.SymOp[reduced_count];
    generators.push_back({rounded(inv.Rotation), inv.Translation});
  }
  // A primitive group with nothing but the identity gives no generators at all, so the identity
  // itself is handed over.
  if (generators.empty()) generators.push_back({identity, {0.0f, 0.0f, 0.0f}});
  detail::set_spacegroup_from_generators(generators, new_group);
  if (symm_error) {
    new_group = Group_Symmetry_Type{};
    return;
  }
  // The line of generator symbols, of generators whose texts read back.
  std::vector<std::string> texts;
  bool readable = true;
  for (const Seitz_Operator_Type& g : generators) {
    texts.push_back(get_symsymbi(g.Rotation, g.Translation));
    Mat3<int> r{};
    Vec3<float> t{};
    read_xsym(texts.back(), 1, r, t);
    readable = readable && !symm_error && r == g.Rotation;
  }
  // Clears the error that a text which did not read back may have left; the group itself is
  // already built and only Gen_Symbols depends on these texts.
  init_err_symm();
  if (readable) get_gensymb_from_gener(texts, static_cast<int>(texts.size()), new_group.Gen_Symbols);
  const bool has_hall_symbol = !new_group.Hall_Symbol.empty();
  // Without an imposed letter the rebuilt group holds exactly the operators
  // of the new setting that have integer rotations.
  if (lat_ch.empty()) {
    std::size_t expected = 0;
    for (const auto& op : moved.SymOp) expected += integral(op.Rotation) ? 1 : 0;
    // Both tests are needed: the count finds operators that are missing or in excess, the search
    // finds ones that differ.
    bool same = static_cast<std::size_t>(new_group.Multiplicity) == expected;
    for (const auto& op : new_group.SymOp) {
      bool found = false;
      for (const auto& o : moved.SymOp) {
        if (!integral(o.Rotation) || rounded(o.Rotation) != op.Rotation) continue;
        Vec3<float> d{};
        // Translations are compared up to whole cells, so 0.9999 and 0 count as equal: the
        // difference rounds to 1 and leaves 0.0001.
        for (int i = 0; i < 3; ++i) d[i] = op.Translation[i] - o.Translation[i];
        found = found || (std::fabs(d[0] - std::round(d[0])) < 2.0e-4f && std::fabs(d[1] - std::round(d[1])) < 2.0e-4f &&
                          std::fabs(d[2] - std::round(d[2])) < 2.0e-4f);
      }
      same = same && found;
    }
    if (!same) {
      new_group = Group_Symmetry_Type{};
      raise_error(symm_error, symm_error_text, " The group could not be rebuilt in the new setting");
      return;
    }
  }
  std::string symbol = "From(" + std::string(text::trimmed(string_utilities::pack_string(group.HM_Symbol))) + ")";
  if (!lat_ch.empty()) symbol += " Lat:" + std::string(lat_ch);
  new_group.HM_Symbol = text::cut_to(symbol, hm_symbol_width);
  // The group built has its Hall symbol, which names it again; or it has
  // none, and the "From(" symbol stays with the error that says so.
  if (has_hall_symbol)
    get_hallsymb_from_gener(new_group);
  else
    raise_error(symm_error, symm_error_text, detail::no_hall_symbol_message);
  // Also reached when the group has no Hall symbol, so here a raised error goes with a filled
  // new_group, unlike the earlier failures. The text is the one without the determinant that
  // setting_change_nonconv appends.
  new_group.Setting_Type = text::cut_to(setting, setting_type_width);
}

// Copies the fields as they stand and derives nothing anew; only the rotations change type. It
// succeeds only if every rotation is integral, otherwise group is left empty with the error
// raised.
void copy_ns_spg_to_spg(const Real_Operator_Group_Type& real_group, Group_Symmetry_Type& group) {
  group = Group_Symmetry_Type{};
  group.Asym_Unit = {};
  init_err_symm();
  // All operators are tested before anything is copied, so a refusal never leaves a partly filled
  // group.
  for (const auto& op : real_group.SymOp)
    for (const auto& row : op.Rotation)
      for (float x : row)
        if (std::fabs(x - std::round(x)) > 0.005f) {
          raise_error(symm_error, symm_error_text, "No copy was possible for SpgN to Spg");
          return;
        }
  group.Spg_Number = real_group.Spg_Number;
  group.HM_Symbol = real_group.HM_Symbol;
  group.Hall_Symbol = real_group.Hall_Symbol;
  group.Gen_Symbols = real_group.Gen_Symbols;
  group.Cryst_System = real_group.Cryst_System;
  group.Laue_Class = real_group.Laue_Class;
  group.Point_Group = real_group.Point_Group;
  group.Setting_Choice = real_group.Setting_Choice;
  group.Setting_Type = real_group.Setting_Type;
  group.Latt_Letter = real_group.Latt_Letter;
  group.Latt_Symbol = real_group.Latt_Symbol;
  group.Num_Latt = real_group.Num_Latt;
  group.Latt_trans = real_group.Latt_trans;
  group.Latt_Text = real_group.Latt_Text;
  group.Centro_Text = real_group.Centro_Text;
  group.Centro_Code = real_group.Centro_Code;
  group.Centre_Position = real_group.Centre_Position;
  group.Num_Reduced = real_group.Num_Reduced;
  group.Multiplicity = real_group.Multiplicity;
  group.Num_Generators = real_group.Num_Generators;
  group.SymopSymb = real_group.SymopSymb;
  // The order of the operators is kept, so Num_Reduced, the place of the inversion and SymopSymb
  // still match the list.
  for (const auto& op : real_group.SymOp) {
    Seitz_Operator_Type o;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) o.Rotation[i][j] = static_cast<int>(std::lround(op.Rotation[i][j]));
    o.Translation = op.Translation;
    group.SymOp.push_back(o);
  }
}

}  // namespace tlvr::crystallographic_symmetry
