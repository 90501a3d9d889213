// The rule of the kind of a propagation vector, the group of a vector, its
// star and coset decomposition, and the report of that group.
#include "tlvr_propagation_vectors.h"

#include <algorithm>
#include <cmath>    // fabs, round
#include <cstdlib>  // labs
#include <numeric>  // gcd
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"   // hr_r, hkl_equalr

namespace tlvr::propagation_vectors {

using reflections_utilities::hkl_equalr;
using reflections_utilities::hr_r;

namespace {

char lattice_letter(std::string_view lattice) {
  const std::string_view t = text::stripped(lattice);
  if (t.empty()) return ' ';
  const char c = t[0];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool even(long n) { return n % 2 == 0; }

constexpr long twelfths_per_unit = 12;  // lcm of the denominators 1..4
static_assert(largest_commensurate_denominator == 4, "twelfths hold the fractions of denominators 1 to 4");
// Components beyond this are taken as no fraction: their twelfths would not
// fit a long, and no propagation vector reaches them.
constexpr double largest_component = 1.0e6;

// The twelfths of the fraction m/n (n = 1..4) that u stands for.
std::optional<long> twelfths_of(float u) {
  const double x = u;
  if (!(std::fabs(x) < largest_component)) return std::nullopt;
  for (int n = 1; n <= largest_commensurate_denominator; ++n) {
    const double m = std::round(x * n);
    if (std::fabs(x - m / n) <= static_cast<double>(commensurate_tolerance))
      return static_cast<long>(m) * (twelfths_per_unit / n);
  }
  return std::nullopt;
}

// The integer vector u is a vector of the reciprocal lattice of the lattice.
bool reciprocal_lattice_vector(const std::array<long, 3>& u, std::string_view lattice,
                               std::span<const Vec3<float>> centring) {
  const long u1 = u[0], u2 = u[1], u3 = u[2];
  switch (lattice_letter(lattice)) {
    case 'P': return true;
    case 'A': return even(u2 + u3);
    case 'B': return even(u1 + u3);
    case 'C': return even(u1 + u2);
    case 'I': return even(u1 + u2 + u3);
    case 'R': return (-u1 + u2 + u3) % 3 == 0;
    case 'F': return even(u1 + u2) && even(u2 + u3) && even(u1 + u3);
    case 'Z': {
      // An unconventional centring: the product with every centring vector
      // must be an integer.
      if (centring.empty()) return u1 == 0 && u2 == 0 && u3 == 0;
      for (const Vec3<float>& t : centring) {
        const double p = static_cast<double>(u1) * t[0] + static_cast<double>(u2) * t[1] + static_cast<double>(u3) * t[2];
        if (std::fabs(p - std::round(p)) > static_cast<double>(commensurate_tolerance)) return false;
      }
      return true;
    }
    default: return false;
  }
}

// The whole multiple of the twelfths t, when each is whole.
std::optional<std::array<long, 3>> whole_of_twelfths(const std::array<long, 3>& t) {
  std::array<long, 3> u{};
  for (std::size_t c = 0; c < 3; ++c) {
    if (t[c] % twelfths_per_unit != 0) return std::nullopt;
    u[c] = t[c] / twelfths_per_unit;
  }
  return u;
}

using math_3d::difference;
Vec3<float> negated(const Vec3<float>& a) { return {-a[0], -a[1], -a[2]}; }

std::span<const Vec3<float>> centring_of(const Group_Symmetry_Type& spg) {
  return lattice_letter(std::string_view(&spg.Latt_Letter, 1)) == 'Z' ? std::span<const Vec3<float>>(spg.Latt_trans)
                                                                       : std::span<const Vec3<float>>();
}

std::string symbol_of(const Group_Symmetry_Type& spg, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > spg.SymopSymb.size()) return {};
  return std::string(text::trimmed(spg.SymopSymb[static_cast<std::size_t>(n - 1)]));
}

}  // namespace

std::optional<std::array<long, 3>> k_twelfths(const Vec3<float>& k) {
  std::array<long, 3> t{};
  for (std::size_t c = 0; c < 3; ++c) {
    const std::optional<long> u = twelfths_of(k[c]);
    if (!u) return std::nullopt;
    t[c] = *u;
  }
  return t;
}

bool k_stands_for_zero(const Vec3<float>& k) {
  const std::optional<std::array<long, 3>> t = k_twelfths(k);
  return t && (*t)[0] == 0 && (*t)[1] == 0 && (*t)[2] == 0;
}

Vec3<float> k_commensurate_point(const Vec3<float>& k) {
  const std::optional<std::array<long, 3>> t = k_twelfths(k);
  if (!t) return k;
  Vec3<float> point{};
  for (std::size_t c = 0; c < 3; ++c)
    point[c] = static_cast<float>(static_cast<double>((*t)[c]) / static_cast<double>(twelfths_per_unit));
  return point;
}

std::optional<std::array<int, 3>> k_repeat_cells(const Vec3<float>& k) {
  const std::optional<std::array<long, 3>> t = k_twelfths(k);
  if (!t) return std::nullopt;
  std::array<int, 3> cells{};
  for (std::size_t c = 0; c < 3; ++c)
    cells[c] = static_cast<int>(twelfths_per_unit / std::gcd(std::labs((*t)[c]), twelfths_per_unit));
  return cells;
}

bool k_equivalent_mod_lattice(const Vec3<float>& k1, const Vec3<float>& k2, std::string_view lattice,
                              std::span<const Vec3<float>> centring) {
  const std::optional<std::array<long, 3>> t1 = k_twelfths(k1), t2 = k_twelfths(k2);
  if (t1.has_value() != t2.has_value()) return false;
  if (t1) {
    const std::optional<std::array<long, 3>> u =
        whole_of_twelfths({(*t1)[0] - (*t2)[0], (*t1)[1] - (*t2)[1], (*t1)[2] - (*t2)[2]});
    return u && reciprocal_lattice_vector(*u, lattice, centring);
  }
  // Two incommensurate vectors, each within the tolerance of the point the
  // other stands for.
  const Vec3<float> d = difference(k1, k2);
  std::array<long, 3> u{};
  for (std::size_t c = 0; c < 3; ++c) {
    const double x = d[c];
    if (!(std::fabs(x) < largest_component)) return false;
    const double whole = std::round(x);
    if (std::fabs(x - whole) > 2.0 * static_cast<double>(commensurate_tolerance)) return false;
    u[c] = static_cast<long>(whole);
  }
  return reciprocal_lattice_vector(u, lattice, centring);
}

bool k_matches_minus_k(const Vec3<float>& k, std::string_view lattice, std::span<const Vec3<float>> centring) {
  return k_equivalent_mod_lattice(k, negated(k), lattice, centring);
}

bool k_on_reciprocal_lattice(const Vec3<float>& k, std::string_view lattice, std::span<const Vec3<float>> centring) {
  return k_equivalent_mod_lattice(k, {0.0f, 0.0f, 0.0f}, lattice, centring);
}

bool k_in_star(const Vec3<float>& k1, const Vec3<float>& k2, const Group_Symmetry_Type& spg) {
  const std::string_view letter(&spg.Latt_Letter, 1);
  const std::span<const Vec3<float>> centring = centring_of(spg);
  const int n = std::min(spg.Centro_Code == 1 ? spg.Num_Reduced : 2 * spg.Num_Reduced, static_cast<int>(spg.SymOp.size()));
  const Vec3<float> k = k_commensurate_point(k1);
  if (n < 1) return k_equivalent_mod_lattice(k, k2, letter, centring);
  for (int l = 0; l < n; ++l)
    if (k_equivalent_mod_lattice(hr_r(k, spg.SymOp[static_cast<std::size_t>(l)]), k2, letter, centring)) return true;
  return false;
}

void build_k_group(const Vec3<float>& given, const Group_Symmetry_Type& spg, Kvector_Group_Type& gk) {
  const Vec3<float> k = k_commensurate_point(given);
  gk = Kvector_Group_Type{};
  gk.Parent_Group = spg;
  const std::string_view letter(&spg.Latt_Letter, 1);
  const std::span<const Vec3<float>> centring = centring_of(spg);
  gk.Num_Gk = 1;
  gk.Op_Index[0] = 1;
  gk.Op_Index[max_gk_entries - 1] = 1;
  gk.Coset_Table[0][0] = 1;
  gk.Num_Arms = 1;
  gk.Star_Arms[0] = k;
  std::array<int, max_star_arms> rows{};
  rows.fill(1);
  const bool acentric = spg.Centro_Code == 1;
  int n = acentric ? spg.Num_Reduced : 2 * spg.Num_Reduced;
  n = std::clamp(n, 1, std::min(static_cast<int>(spg.SymOp.size()), max_star_arms));
  if (acentric || n <= spg.Num_Reduced) {
    gk.Minus_K_Equiv = k_equivalent_mod_lattice(k, negated(k), letter, centring);
  } else {
    const Vec3<float> inverted = hr_r(k, spg.SymOp[static_cast<std::size_t>(spg.Num_Reduced)]);
    gk.Minus_K_Equiv = k_equivalent_mod_lattice(inverted, k, letter, centring);
  }
  for (int l = 2; l <= n; ++l) {
    const Vec3<float> image = hr_r(k, spg.SymOp[static_cast<std::size_t>(l - 1)]);
    if (k_equivalent_mod_lattice(image, k, letter, centring)) {
      gk.Op_Index[static_cast<std::size_t>(gk.Num_Gk)] = l;
      gk.Coset_Table[static_cast<std::size_t>(gk.Num_Gk)][0] = l;
      ++gk.Num_Gk;
      continue;
    }
    bool matched = false;
    for (int i = 1; i < gk.Num_Arms; ++i) {
      if (!k_equivalent_mod_lattice(image, gk.Star_Arms[static_cast<std::size_t>(i)], letter, centring)) continue;
      int& row = rows[static_cast<std::size_t>(i)];
      gk.Coset_Table[static_cast<std::size_t>(row)][static_cast<std::size_t>(i)] = l;
      ++row;
      matched = true;
      break;
    }
    if (matched) continue;
    gk.Star_Arms[static_cast<std::size_t>(gk.Num_Arms)] = image;
    gk.Op_Index[static_cast<std::size_t>(max_gk_entries - 1 - gk.Num_Arms)] = l;
    gk.Coset_Table[0][static_cast<std::size_t>(gk.Num_Arms)] = l;
    ++gk.Num_Arms;
  }
}

bool k_in_operator_images(const Vec3<float>& k1, const Vec3<float>& k2, const Kvector_Group_Type& gk,
                          std::optional<bool> with_minus) {
  const bool minus = with_minus.value_or(false) && gk.Minus_K_Equiv && gk.Parent_Group.Centro_Code != 2;
  const std::size_t n_ops = gk.Parent_Group.SymOp.size();
  for (int i = 0; i < std::min(gk.Num_Gk, max_gk_entries); ++i) {
    const int op = gk.Op_Index[static_cast<std::size_t>(i)];
    if (op < 1 || static_cast<std::size_t>(op) > n_ops) continue;
    const Vec3<float> image = hr_r(k1, gk.Parent_Group.SymOp[static_cast<std::size_t>(op - 1)]);
    if (hkl_equalr(k2, image) || (minus && hkl_equalr(k2, negated(image)))) return true;
  }
  return false;
}

void print_k_group(const Kvector_Group_Type& gk, int unit) {
  using fortran_io::fmt;
  using fortran_io::write_record;
  const Group_Symmetry_Type& g = gk.Parent_Group;
  const Vec3<float>& kv = gk.Star_Arms[0];
  const std::string_view letter(&g.Latt_Letter, 1);
  const std::span<const Vec3<float>> centring = centring_of(g);
  write_record(unit, "");
  write_record(unit, "      PROPAGATION VECTOR GROUP INFORMATION");
  write_record(unit, "      ====================================");
  write_record(unit, "");
  write_record(unit, fmt("(' => The input propagation vector is: K=(',3F8.4,' )')", kv));
  write_record(unit, gk.Minus_K_Equiv ? " => K .. IS .. equivalent to -K " : " => K .. IS NOT .. equivalent to -K ");
  write_record(unit, " => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  write_record(unit, "    The list of equivalent k-vectors are also given on the right of operators.     ");
  write_record(unit, fmt("(' => The star of K is formed by the following ',I3,' vectors:')", gk.Num_Arms));
  write_record(unit, "");
  std::size_t width = 0;
  for (int i = 1; i <= std::min(g.Multiplicity, static_cast<int>(g.SymopSymb.size())); ++i)
    width = std::max(width, symbol_of(g, i).size());
  const int arms = std::clamp(gk.Num_Arms, 0, max_star_arms);
  for (int i = 1; i <= arms; ++i) {
    const Vec3<float>& arm = gk.Star_Arms[static_cast<std::size_t>(i - 1)];
    const int n = gk.Op_Index[static_cast<std::size_t>(max_gk_entries - i)];
    const std::string prefix = k_equivalent_mod_lattice(negated(kv), arm, letter, centring) ? "  Eqv. -K: "
                                                                                             : std::string(11, ' ');
    const std::string label = text::pad_to(fmt(i < 10 ? "('k_',I1)" : "('k_',I2)", i), 4);
    write_record(unit, "");
    write_record(unit, prefix + label + fmt("(' = (',3F8.4,' )    Op: (',I3,') ')", arm, n) + symbol_of(g, n));
    for (int j = 2; j <= max_star_arms; ++j) {
      const int m = gk.Coset_Table[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)];
      if (m == 0) break;
      Vec3<float> image{};
      if (m >= 1 && static_cast<std::size_t>(m) <= g.SymOp.size()) image = hr_r(kv, g.SymOp[static_cast<std::size_t>(m - 1)]);
      write_record(unit, std::string(49, ' ') + fmt("('Op: (',I3,') ')", m) + text::pad_to(symbol_of(g, m), width) +
                             fmt("('  -> ( ',3F8.4,' )')", image));
    }
  }
  write_record(unit, "");
  write_record(unit, " => G_k has the following symmetry operators: ");
  write_record(unit, "");
  for (int i = 1; i <= std::clamp(gk.Num_Gk, 0, max_gk_entries); ++i) {
    const int op = gk.Op_Index[static_cast<std::size_t>(i - 1)];
    write_record(unit, fmt("('    ',I3,' SYMM(',I3,') = ')", i, op) + symbol_of(g, op));
  }
  if (!gk.Minus_K_Equiv && g.Centro_Code == 1) {
    write_record(unit, "");
    write_record(unit, " => The original space group is non-centrosymmetric and K is not equivalent to -K");
    write_record(unit, "    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
    write_record(unit, "    vector k=-K should be included in applications where final vector components have ");
    write_record(unit, "    to be real values.   ");
    write_record(unit, "");
  }
}

}  // namespace tlvr::propagation_vectors
