// The distortion of coordination polyhedra: for every atom with at least
// three neighbours, its bonded counter-ions, the volume of their polyhedron,
// its centroid and the linear and volume measures of distortion.
#include <array>
#include <cmath>
#include <algorithm>
#include <string>
#include <vector>

#include "kelvra.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_math_3d.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace kelvra {

namespace fio = tlvr::fortran_io;
namespace geo = tlvr::geometry;
namespace m3 = tlvr::math_3d;
using tlvr::at1;
using tlvr::text::pad_to;
using tlvr::text::trimmed;
using Vec3f = m3::Vec3f;

namespace {

// Volume of the ideal polyhedron of n vertices over the cube of its mean
// distance from the centroid, n = 4 to 12.
constexpr std::array<float, 9> ideal_volume_factor = {0.5132002f, 0.8660254f, 1.3333334f, 1.58509f, 1.81571f,
                                                      2.0437f,    2.24f,       2.4f,       2.5362f};

// A charge of exactly 0 counts as positive, so an uncharged atom can be a counter-ion of an anion
// but not of another uncharged atom.
int sign_of(float charge) { return charge < 0.0f ? -1 : 1; }

// The radius of the atom's species, 0 for a species outside the list.
float radius_of(const tlvr::bond_valence::Bond_Valence_Config_Type& config, const tlvr::atom_lists::Structure_Atom_Type& a) {
  // The species number counts from 1. A radius of 0 adds nothing to the bond limit in
  // Polyhedra_Distortion, which then rests on the other atom's radius alone.
  const int s = a.aux_index[0];
  return s >= 1 && s <= static_cast<int>(config.radius.size()) ? at1(config.radius, s) : 0.0f;
}

// Reduces the vertices to the mean and spread of their distances from the centroid and to the
// offset of the central atom, and writes the ratios of these. Vertices, centre and centroid must
// be Cartesian in one frame, and n must be above 1 for the n - 1 divisor.
void write_measures(int unit, int n, const std::vector<Vec3f>& vertices, const Vec3f& centre, float volume,
                    const Vec3f& centroid, const Vec3f& baricenter, const tlvr::crystal_metrics::Cell_Type& cell) {
  // Distances run from the centroid, not from the central atom, so moving that atom off centre
  // leaves dav and sigma as they are and shows in l instead.
  float dav = 0.0f;
  for (int k = 0; k < n; ++k) dav += geo::Metric_Distance_Cart(centroid, vertices[static_cast<std::size_t>(k)]);
  dav /= static_cast<float>(n);
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float d = geo::Metric_Distance_Cart(centroid, vertices[static_cast<std::size_t>(k)]) - dav;
    sum += d * d;
  }
  // The mean comes from the same n distances, hence n - 1. Distances 1.9, 2.0 and 2.1 give a sum
  // of 0.02 and a sigma of 0.1.
  const float sigma = std::sqrt(sum / static_cast<float>(n - 1));
  const float l = geo::Metric_Distance_Cart(centroid, centre);
  // The table starts at four vertices, so n = 6 reads index 2: with dav = 2.0 the ideal volume is
  // 1.3333 * 8 = 10.667, and a real volume of 10.0 gives a discrepancy of 6.25 %. Outside 4 to 12
  // the real volume stands in, which makes the discrepancy 0.
  const float ideal = n >= 4 && n <= 12 ? ideal_volume_factor[static_cast<std::size_t>(n - 4)] * dav * dav * dav : volume;
  // Three vertices give no volume and no ideal volume: no discrepancy.
  const float discrepancy = ideal != 0.0f ? 100.0f * (ideal - volume) / ideal : 0.0f;
  // The volume eccentricity below is 1 minus the cube of this ratio: l = 0.2 and dav = 2.0 give
  // 0.9, then 1 - 0.729 = 0.271.
  const float shrink = (dav - l) / dav;
  std::string average;
  tlvr::string_utilities::setnum_std(dav, sigma, average);

  fio::write_formatted(unit, "(a,3f10.4)", " Centroid   coordinates: ", m3::times(cell.Orth_Cr_cel, centroid));
  fio::write_formatted(unit, "(a,3f10.4)", " Baricenter coordinates: ", m3::times(cell.Orth_Cr_cel, baricenter));
  fio::write_record(unit, " Average distance from Centroid: " + std::string(trimmed(average)));
  fio::write_formatted(unit, "(a,f10.3)", " Distance of the central atom to Centroid: ", l);
  fio::write_formatted(unit, "(a,f10.3)", " Linear eccentricity: ", l / dav);
  fio::write_formatted(unit, "(a,f10.3)", " Linear  asphericity: ", sigma / dav);
  fio::write_formatted(unit, "(a,f10.3)", " Linear   sphericity: ", 1.0f - sigma / dav);
  fio::write_formatted(unit, "(a,f10.3)", " Volume of  coordination Polyhedron: ", volume);
  fio::write_formatted(unit, "(a,f10.3)", " Volume of the idealized Polyhedron: ", ideal);
  fio::write_formatted(unit, "(a,f10.3)", " Volume   discrepancy factor (v%)  : ", discrepancy);
  fio::write_formatted(unit, "(a,f10.3)", " Volume eccentricity: ", 1.0f - shrink * shrink * shrink);
  fio::write_formatted(unit, "(a,f10.3)", " Volume  asphericity: ", 3.0f * sigma / dav);
  fio::write_formatted(unit, "(a,f10.3)", " Volume   sphericity: ", 1.0f - 3.0f * sigma / dav);
  fio::write_record(unit, " ");
}

}  // namespace

// Takes the contacts from the shared neighbour table, so the distance search must have filled it
// for the same atoms in the same order as config.atom. Contacts pass a charge test and a radius
// test before they become vertices.
void Polyhedra_Distortion(const tlvr::bond_valence::Bond_Valence_Config_Type& config,
                          const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group,
                          const tlvr::crystal_metrics::Cell_Type& cell, int unit) {
  const int natoms = std::min<int>(config.natoms, static_cast<int>(config.atom.size()));
  if (natoms < 1) return;
  fio::write_record(unit, "");
  fio::write_record(unit, "  -----------------------------------------------");
  fio::write_record(unit, "  ---- Distortion for Coordination Polyhedra ----");
  fio::write_record(unit, "  -----------------------------------------------");
  fio::write_record(unit, " ");

  // Atoms beyond the neighbour table (the test ion of a map run) have no
  // neighbours and are passed over.
  const geo::Neighbour_Table_Type& table = geo::Neighbour_Table;
  const int covered = std::min({natoms, table.atom_count, static_cast<int>(table.neighbour_count.size())});
  // The tolerance is a percentage: 30 gives 1.3, so radii of 0.75 and 1.40 accept contacts up to
  // 2.795.
  const float widen = 1.0f + 0.01f * config.tolerance;
  std::vector<Vec3f> vertices;
  for (int i = 1; i <= covered; ++i) {
    const int count = at1(table.neighbour_count, i);
    // This counts the contacts in the table before the charge and radius tests, so fewer than
    // three vertices may remain further down.
    if (count < 3) continue;
    const tlvr::atom_lists::Structure_Atom_Type& central = at1(config.atom, i);
    const int sign = sign_of(central.charge);
    const Vec3f centre = m3::times(cell.Cr_Orth_cel, central.x);
    fio::write_formatted(unit, "(a,a,5x,3f10.4,5x,3f10.4)", " Central Atom (Fract. & Cartesian Coord.): ",
                         std::string(trimmed(central.label)), central.x, centre);
    fio::write_formatted(unit, "(a,i3)", " Atoms around for which distances are calculated: ", count);
    fio::write_record(unit,
                      " Label         Fract. Coord.          Symm. Operator             Traslation                "
                      "     Ext. Coord.               Cartesian Coord.           Distance");
    // The vector is reused from atom to atom; without this the vertices of the previous polyhedron
    // would join the next one.
    vertices.clear();
    for (int slot = 1; slot <= count; ++slot) {
      const int j = geo::neighbour_atom(slot, i);
      if (j < 1 || j > natoms) continue;
      const tlvr::atom_lists::Structure_Atom_Type& other = at1(config.atom, j);
      if (sign_of(other.charge) == sign) continue;
      const float r = geo::neighbour_distance(slot, i);
      // The table can reach beyond bonding distance, as its cutoff is set separately from the
      // radii; a contact exactly at the limit is kept.
      if (r > (radius_of(config, central) + radius_of(config, other)) * widen) continue;
      const int op = geo::neighbour_operator(slot, i);
      const bool known_op = op >= 1 && op <= static_cast<int>(group.SymOp.size());
      const Vec3f t = geo::neighbour_translation(slot, i);
      // The operator acts first and the translation is added after it, both in fractional
      // coordinates. With -x and a translation of 1, x = 0.9 goes to -0.9 and then 0.1; the other
      // order would give -1.9. An operator number outside the list leaves the position
      // untransformed.
      Vec3f e = known_op ? tlvr::crystallographic_symmetry::applyso(at1(group.SymOp, op), other.x) : other.x;
      for (std::size_t c = 0; c < 3; ++c) e[c] += t[c];
      const Vec3f v = m3::times(cell.Cr_Orth_cel, e);
      vertices.push_back(v);
      const std::string op_text =
          op >= 1 && op <= static_cast<int>(group.SymopSymb.size()) ? std::string(trimmed(at1(group.SymopSymb, op))) : "";
      fio::write_formatted(unit, "(3x,a,t10,3f8.4,t38,a,t57,3f9.4,t90,3f8.4,5x,3f8.4,5x,f10.4)",
                           pad_to(other.label, 20), other.x, op_text, t, e, v, r);
    }
    const int n = static_cast<int>(vertices.size());
    fio::write_formatted(unit, "(a,i3)", " Coordination number: ", n);
    const float volume = m3::polyhedron_volume(n, vertices, centre);
    fio::write_formatted(unit, "(a,f8.3)", " Polyhedron volume: ", volume);
    Vec3f centroid{}, baricenter{};
    m3::get_centroid_coord(n, vertices, centroid, baricenter);
    // The flag is read straight after the centroid call. On an error the atom keeps its contact
    // list and volume in the listing but gets no measures, and the loop goes on with the next
    // atom.
    if (m3::math3d_error) {
      const std::string message = "         =>" + std::string(trimmed(m3::math3d_error_message));
      fio::write_record(console_unit, message);
      if (unit != console_unit) fio::write_record(unit, message);
      continue;
    }
    write_measures(unit, n, vertices, centre, volume, centroid, baricenter, cell);
  }
}

}  // namespace kelvra
