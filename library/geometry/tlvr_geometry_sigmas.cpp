// Neighbours of every atom with the standard deviations of their distances,
// and the angles between neighbours with theirs.
#include <algorithm>  // min
#include <cmath>      // sqrt
#include <string>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_geometry.h"
#include "tlvr_geometry_internal.h"
#include "tlvr_math_general.h"      // to_deg, to_rad
#include "tlvr_string_utilities.h"  // setnum_std

namespace tlvr::geometry {

using namespace neighbour_search;
using atom_lists::Structure_Atom_List_Type;

namespace {

// The first five characters of a label, names of one character moved two
// columns right and names of two or three characters one, blank-padded.
std::string display_name(const std::string& label) {
  const std::string name = text::cut_to(label, 5);
  // "O" becomes "  O  " and "Fe1" becomes " Fe1 ", while "C1234A" is cut to "C1234".
  if (name.size() == 1) return text::pad_to("  " + name, 5);
  if (name.size() == 2 || name.size() == 3) return text::pad_to(" " + name, 5);
  return text::pad_to(name, 5);
}

// Sets a value and its deviation as one text, padded with blanks so that the columns of the angle
// listing stay in line.
std::string value_text(float value, float sigma, std::size_t width) {
  std::string t;
  string_utilities::setnum_std(value, sigma, t, 20);
  return text::pad_to(t, width);
}

// Kept in the same order as the rows of Neighbour_Table: around[m - 1] belongs to slot m of the
// current atom.
struct Accepted_Neighbour {
  Vec3f p;      // position
  Vec3f sigma;  // coordinate standard deviations
  restraints::Neighbour_Record record;
};

}  // namespace

// First-order error propagation for d = |M delta|, with the coordinates and cell parameters taken
// as independent. In a cubic cell of 10 with exact cell lengths, delta = (0.5, 0, 0) and
// deviations of 0.001 on both x give v = (5, 0, 0), g = 50, sum = 0.005 and sigma = 0.0141. The
// two points must differ, because the sum is divided by the distance at the end.
void Metric_Distance_Sigma(const crystal_metrics::Cell_Type& cell, const crystal_metrics::Orth_Derivs& derivatives,
                           const Vec3f& x0, const Vec3f& x1, const Vec3f& s0, const Vec3f& s1, float& distance,
                           float& sigma) {
  const Mat3f& m = cell.Cr_Orth_cel;
  const Vec3f delta{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
  const Vec3f v = times(m, delta);
  distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  float sum = 0.0f;
  for (int l = 0; l < 3; ++l) {
    // g is the distance times its derivative by coordinate l of x1. The derivative for x0 differs
    // only in sign, so the same g serves both squares.
    const float g = m[0][l] * v[0] + m[1][l] * v[1] + m[2][l] * v[2];
    sum += (g * s1[l]) * (g * s1[l]) + (g * s0[l]) * (g * s0[l]);
  }
  // Entries 0 to 2 belong to the cell lengths and 3 to 5 to the angles. The angle deviations are
  // turned from degrees into radians, so the angle derivatives have to be per radian.
  for (int p = 0; p < 6; ++p) {
    const Vec3f dd = times(derivatives[static_cast<std::size_t>(p)], delta);
    const float h = v[0] * dd[0] + v[1] * dd[1] + v[2] * dd[2];
    const float s = p < 3 ? cell.Lengths_Sig[static_cast<std::size_t>(p)]
                          : static_cast<float>(cell.Angles_Sig[static_cast<std::size_t>(p - 3)] * math_general::to_rad);
    sum += (h * s) * (h * s);
  }
  sigma = std::sqrt(sum) / distance;
}

// Fills Neighbour_Table for each atom, then forms the angles from pairs of its neighbours.
// Listing, restraint file and CIF loops are independent of each other: the records are passed on
// even when nothing is listed.
void Distances_Angles_With_Sigmas(float dmax, float dangl, const crystal_metrics::Cell_Type& cell,
                                  const Group_Symmetry_Type& group, const Structure_Atom_List_Type& atoms,
                                  int listing_unit, std::optional<int> restraint_unit, std::optional<int> cif_unit,
                                  const std::optional<std::string>& restraint_file) {
  init_err_geometry();
  const bool listing = listing_unit >= 1;
  const int unit = listing_unit;
  const int nop = std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  int capacity = 0;
  Allocate_Neighbour_Table(atoms, nop, dmax, capacity);
  if (err_geometry) return;
  const int natoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  // An angle cutoff of 0.001 or less switches the angle part off.
  const bool angles = dangl > 0.001f;
  // The group's whole general position is searched, centring copies included.
  const std::vector<Vec3f> no_centring{{0.0f, 0.0f, 0.0f}};
  std::vector<Vec3f> points(static_cast<std::size_t>(std::max(natoms, 0)));
  std::vector<std::string> names(points.size());
  for (int k = 1; k <= natoms; ++k) {
    points[zero_based(k)] = atoms.atom[zero_based(k)].x;
    names[zero_based(k)] = display_name(atoms.atom[zero_based(k)].label);
  }
  Cell_Search search;
  if (!search.prepare(cell, Cell_Search::Operators(group.SymOp).first(static_cast<std::size_t>(std::max(nop, 0))),
                      no_centring, points, dmax, [&](int k) { return atoms.atom[zero_based(k)].label; }))
    return;
  std::vector<std::vector<Neighbour_Hit>> found;
  if (!find_listable(search, points, dmax, angles ? std::min(dangl, dmax) : 0.0f, found)) return;

  // Derivatives in the frame Cr_Orth_cel was built in, so that they belong
  // to the same Cartesian vectors as the distances.
  crystal_metrics::Orth_Derivs derivatives{};
  const char frame = cell.Cart_Frame;
  crystal_metrics::get_deriv_orth_cell(cell, derivatives, std::string_view(&frame, 1));

  restraints::Outputs outputs;
  // Opened after the search has succeeded, since opening replaces an existing restraint file; the
  // error returns above leave that file as it was.
  restraints::open_outputs(outputs, group, restraint_unit, cif_unit, restraint_file);

  auto& table = Neighbour_Table;
  std::vector<Accepted_Neighbour> around;  // neighbours of the current atom, by slot
  for (int i = 1; i <= natoms; ++i) {
    const auto& centre = atoms.atom[zero_based(i)];
    const Vec3f xo = centre.x;
    const Vec3f s0 = centre.x_std;
    const std::string& name_i = names[zero_based(i)];
    restraints::Neighbour_Record centre_record;
    centre_record.label = centre.label;
    centre_record.name = name_i;
    if (listing) distance_header(unit, dmax, name_i, xo);
    const std::size_t ii = zero_based(i);
    around.clear();
    const std::vector<Neighbour_Hit>& hits = found[ii];
    const std::size_t room = std::min<std::size_t>(hits.size(), static_cast<std::size_t>(std::max(capacity, 0)));
    table.neighbour_atom[ii].reserve(room);
    table.neighbour_operator[ii].reserve(room);
    table.neighbour_distance[ii].reserve(room);
    table.neighbour_distance_sigma[ii].reserve(room);
    table.neighbour_translation[ii].reserve(room);
    int count = 0;
    for (const Neighbour_Hit& h : hits) {
      const int k = h.atom, j = h.op;
      const auto& other = atoms.atom[zero_based(k)];
      const std::string& name_k = names[zero_based(k)];
      const Vec3f s1 = other.x_std;
      const Vec3f& p = h.x1;
      const Vec3f& t = h.t;
      float d = 0.0f, sigma = 0.0f;
      Metric_Distance_Sigma(cell, derivatives, xo, p, s0, s1, d, sigma);
      // An overfull atom ends the whole search. This return does not reach close_outputs, so the
      // open restraint unit is closed here.
      if (++count > capacity) {
        raise_error(err_geometry, err_geometry_text, " => Too many distances around atom: " + name_i);
        if (outputs.restraint_unit > 0) fio::close_unit(outputs.restraint_unit);
        return;
      }
      // The five table vectors and around must grow together, because the angle loop reads them
      // all with one slot number.
      table.neighbour_atom[ii].push_back(k);
      table.neighbour_operator[ii].push_back(j);
      table.neighbour_distance[ii].push_back(d);
      table.neighbour_distance_sigma[ii].push_back(sigma);
      table.neighbour_translation[ii].push_back(t);
      const Vec3f& op_t = group.SymOp[zero_based(j)].Translation;
      around.push_back({p, s1, {j, t, {t[0] + op_t[0], t[1] + op_t[1], t[2] + op_t[2]}, other.label, name_k, d, sigma}});
      if (listing) {
        // An operator without a stored symbol is listed with a blank one instead of being read
        // past the end of the symbols.
        const std::string symop = zero_based(j) < group.SymopSymb.size()
                                      ? std::string(text::trimmed(group.SymopSymb[zero_based(j)]))
                                      : std::string();
        fio::write_formatted(unit, "(a,3i4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)", " ", i, k, j, "  (", name_i, ")-(",
                             name_k, "):", d, "   ", p, "  " + text::pad_to(shift_text(t), 40), symop);
      }
      restraints::distance_record(outputs, centre_record, around.back().record);
    }
    table.neighbour_count[ii] = count;
    if (!angles) continue;
    if (listing) angle_header(unit, name_i, xo);
    restraints::angle_help(outputs, centre.label);
    // With n starting at m + 1, each pair is taken once. The lower limit of 0.001 also keeps the
    // divisions by d1 and d2 below defined.
    for (int m = 1; m <= count; ++m) {
      const float d1 = table.neighbour_distance[ii][zero_based(m)];
      if (d1 < 0.001f || d1 > dangl) continue;
      for (int n = m + 1; n <= count; ++n) {
        const float d2 = table.neighbour_distance[ii][zero_based(n)];
        if (d2 < 0.001f || d2 > dangl) continue;
        const Accepted_Neighbour& am = around[zero_based(m)];
        const Accepted_Neighbour& an = around[zero_based(n)];
        float d3 = 0.0f, s3 = 0.0f;
        // The third side of the triangle, between the two neighbours. Two neighbours at the same
        // place are skipped next, as d3 is a divisor in the formulas below and its own deviation
        // is not defined at zero.
        Metric_Distance_Sigma(cell, derivatives, an.p, am.p, an.sigma, am.sigma, d3, s3);
        if (d3 < 0.0001f) continue;
        const float s1 = table.neighbour_distance_sigma[ii][zero_based(m)];
        const float s2 = table.neighbour_distance_sigma[ii][zero_based(n)];
        const float a0 = angle_at(cell.Cr_Orth_cel, xo, am.p, an.p);
        const float an_ = angle_at(cell.Cr_Orth_cel, an.p, xo, am.p);
        // The third angle follows from the sum of 180 degrees, so the three always agree with each
        // other.
        const float am_ = 180.0f - a0 - an_;
        const auto deg = [](float x) { return static_cast<float>(math_general::to_deg * static_cast<double>(x)); };
        // Each deviation adds the relative errors of the two sides that meet at the angle and a
        // term for the side opposite. With d1 = d2 = 2, d3 = 2.828 and all deviations 0.01, the
        // squares add to 0.0001, giving 0.01 radian or 0.573 degrees.
        const float sa0 = deg(std::sqrt((s1 / d1) * (s1 / d1) + (s2 / d2) * (s2 / d2) +
                                        (d3 * s3 / (d1 * d2)) * (d3 * s3 / (d1 * d2))));
        const float san = deg(std::sqrt((s2 / d2) * (s2 / d2) + (s3 / d3) * (s3 / d3) +
                                        (d1 * s1 / (d2 * d3)) * (d1 * s1 / (d2 * d3))));
        const float sam = deg(std::sqrt((s1 / d1) * (s1 / d1) + (s3 / d3) * (s3 / d3) +
                                        (d2 * s2 / (d1 * d3)) * (d2 * s2 / (d1 * d3))));
        // The angle at m goes before the one at n here, while the listing below writes n before m.
        restraints::angle_records(outputs, centre_record, am.record, an.record, a0, sa0, am_, sam, an_, san);
        if (!listing) continue;
        const std::string& name_m = am.record.name;
        const std::string& name_n = an.record.name;
        fio::write_record(unit, "");
        // Atm-2 is the central atom, so d12 and d23 are its distances to m and n, and d13 is the
        // side between the neighbours.
        fio::write_formatted(unit, "(A,3A21)", "     Atm-1   Atm-2   Atm-3           ", " d12 =" + value_text(d1, s1, 20),
                             "  d23 =" + value_text(d2, s2, 20), "   d13 =" + value_text(d3, s3, 20));
        const char* line = "(A,A,A,A,A,A,A,A)";
        fio::write_formatted(unit, line, "    (", name_m, ")-(", name_i, ")-(", name_n, "):", value_text(a0, sa0, 12));
        fio::write_formatted(unit, line, "    (", name_i, ")-(", name_n, ")-(", name_m, "):", value_text(an_, san, 12));
        fio::write_formatted(unit, line, "    (", name_i, ")-(", name_m, ")-(", name_n, "):", value_text(am_, sam, 12));
        fio::write_formatted(unit, "(A,A,A,3F9.5,A,A,A,3F9.5)", "         (", name_m, ") :", am.p, "  (", name_n, ") :",
                             an.p);
      }
    }
  }
  restraints::close_outputs(outputs);
}

}  // namespace tlvr::geometry
