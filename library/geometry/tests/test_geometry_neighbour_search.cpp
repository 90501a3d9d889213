// The neighbour search by cells against the search point by point (every
// atom, every operator, every whole-cell shift of the plane-spacing range),
// bit for bit, on a table of structures: centred and hexagonal groups, atoms
// on special positions, triclinic cells with small and large angles, a large
// cell with few atoms, radii larger than the cell, coincident and unreduced
// atoms, and an organic-like crystal of 143 atoms. Then every routine that
// uses the search, and the input it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "neighbour_structures.h"
#include "space_groups.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_geometry_internal.h"

namespace geo = tlvr::geometry;
namespace ns = tlvr::geometry::neighbour_search;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace al = tlvr::atom_lists;
namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
using geo::Vec3f;
using neighbour_structures::Site;
using neighbour_structures::Structure;
using tlvr::test_support::group_of;

namespace {

// ---- The search point by point --------------------------------------------------

// The shift range of the point-by-point search, along one axis.
void reference_range(float xo, float y, float dmax, float rec_length, int& lo, int& hi) {
  // A spacing of planes is 1 / rec_length, so dmax * rec_length is the limit in fractions of the
  // axis. It stays right for oblique cells, where dmax divided by the edge would be too short a
  // reach.
  const float reach = dmax * rec_length;
  // The extra 1 leaves room for a centring component between 0 and 1, which is added on top of the
  // shift. With xo 0.5, y 0, dmax 3 and rec_length 0.2 the reach is 0.6, so lo is floor(-1.1) = -2
  // and hi is ceil(1.1) = 2. Rounding outwards may admit shifts too many, which the filters drop
  // later, but none too few.
  lo = static_cast<int>(std::floor(xo - y - 1.0f - reach));
  hi = static_cast<int>(std::ceil(xo - y + reach));
}

// Every image of point y + T within dmax of xo, T a centring translation plus
// a whole-cell shift, in the order shifts t1, t2, t3 then centrings; past the
// plane filter and the duplicate test against the positions already accepted
// for the pair (which start with xo).
void reference_images(const Vec3f& xo, const Vec3f& y, int atom, int op, float dmax, const cm::Cell_Type& cell,
                      const std::vector<Vec3f>& lattice, std::vector<Vec3f>& accepted,
                      std::vector<ns::Neighbour_Hit>& hits) {
  // Reciprocal lengths serve twice here: for the shift ranges and for the plane filter.
  const Vec3f& rec = cell.Rec_Lengths;
  int lo[3], hi[3];
  for (int m = 0; m < 3; ++m) reference_range(xo[m], y[m], dmax, rec[m], lo[m], hi[m]);
  // The nesting order is part of the result. It fixes the order of the hits, which the comparison
  // checks one by one, and it decides which of two coincident images is kept, since the first one
  // wins.
  for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
    for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
      for (int t3 = lo[2]; t3 <= hi[2]; ++t3)
        for (const Vec3f& c : lattice) {
          // The translation is formed first and then added to y. It is stored in the hit as t, and
          // adding the terms in another order could change the last bit of x1, which the
          // comparison would report.
          const Vec3f t{c[0] + static_cast<float>(t1), c[1] + static_cast<float>(t2), c[2] + static_cast<float>(t3)};
          const Vec3f x1{y[0] + t[0], y[1] + t[1], y[2] + t[2]};
          bool outside = false;
          // A fractional step divided by the reciprocal length is the distance between the two
          // lattice planes, and the true distance cannot be smaller. A step of 0.9 with a
          // reciprocal length of 0.25 is 3.6, so the image is out for a limit of 3.2. An axis
          // whose reciprocal length is 0 is not tested, which avoids the division.
          for (int m = 0; m < 3; ++m)
            if (rec[m] > 0.0f && std::fabs(x1[m] - xo[m]) / rec[m] > dmax) outside = true;
          if (outside) continue;
          bool seen = false;
          // Because accepted starts with xo, this also keeps the atom from being its own
          // neighbour, and drops another atom lying on the same spot.
          for (const Vec3f& p : accepted)
            if (ns::fractional_gap(p, x1) <= 0.001f) seen = true;
          if (seen) continue;
          const float d = ns::cartesian_length(cell.Cr_Orth_cel, {x1[0] - xo[0], x1[1] - xo[1], x1[2] - xo[2]});
          // The limit itself is included: an image exactly at dmax is a hit. Images nearer than
          // 0.001 are taken as the same place. An image dropped here does not enter accepted, so
          // it cannot hide a later one.
          if (d > dmax || d < 0.001f) continue;
          accepted.push_back(x1);
          hits.push_back({atom, op, x1, t, d});
        }
}

// The neighbours of xo among the images of every point under ops (null: the
// points as they stand) and the lattice, point by point, operator by operator.
std::vector<ns::Neighbour_Hit> reference_search(const Vec3f& xo, const std::vector<Vec3f>& points,
                                                const std::vector<cs::Seitz_Operator_Type>* ops,
                                                const std::vector<Vec3f>& lattice, float dmax,
                                                const cm::Cell_Type& cell) {
  std::vector<ns::Neighbour_Hit> hits;
  std::vector<Vec3f> accepted;
  for (std::size_t k = 0; k < points.size(); ++k) {
    // The accepted positions are reset for each atom but kept across its operators. An atom on a
    // special position, such as (0, 0.5, 0.5) on an inversion centre, is thus counted once
    // although several operators lead there, under the first of them. Two different atoms on one
    // site, like Fe and Mn in the table below, are both listed as neighbours of a third.
    accepted.assign(1, xo);
    // Without operators there is one pass with the point unchanged, and its hits carry operator
    // number 1.
    const std::size_t nops = ops ? ops->size() : 1;
    for (std::size_t j = 0; j < nops; ++j) {
      const Vec3f y = ops ? ns::image_of((*ops)[j], points[k]) : points[k];
      // Atoms and operators are numbered from 1 in the hits, although the vectors count from 0.
      reference_images(xo, y, static_cast<int>(k) + 1, static_cast<int>(j) + 1, dmax, cell, lattice, accepted, hits);
    }
  }
  return hits;
}

// ---- The structures -----------------------------------------------------------------

struct Search_Case {
  std::string name;
  Structure structure;
  // Distance limits to try. The test of the routines takes the first one only, so the cheapest
  // limit belongs in front.
  std::vector<float> limits;
};

// The order of the entries matters: the last test takes entry 1 and expects its three atoms. The
// table is built at the first call and lives to the end of the program, so references to its
// entries stay valid.
const std::vector<Search_Case>& cases() {
  static const std::vector<Search_Case> table = [] {
    // Some numbers are chosen for their edge cases. In rock salt the limit 2.82 is half the edge
    // of 5.64, exactly the Na to Cl distance, so the test for the limit is met with equality.
    // Among the coincident atoms, Z lies next to a lattice point with coordinates just below 1, at
    // 1 and at minus zero, and W lies outside the cell on each axis.
    std::vector<Search_Case> c = {
        {"rock salt, F centring", {"F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, {{"Na", {0, 0, 0}}, {"Cl", {0.5f, 0.5f, 0.5f}}}},
         {2.82f, 3.0f, 7.0f}},
        {"P 21/c, an atom on the inversion centre",
         {"P 1 21/c 1", {5.1f, 7.3f, 6.2f}, {90, 104.5f, 90},
          {{"Fe1", {0.11f, 0.23f, 0.37f}}, {"O1", {0.71f, 0.05f, 0.88f}}, {"O2", {0.0f, 0.5f, 0.5f}}}},
         {3.6f, 8.0f}},
        {"C 2/c", {"C 1 2/c 1", {9.2f, 8.4f, 5.3f}, {90, 110, 90}, {{"Si", {0.3f, 0.09f, 0.27f}}, {"O", {0.0f, 0.2f, 0.25f}}}},
         {3.2f}},
        {"triclinic, small angles", {"P -1", {4.0f, 4.5f, 5.0f}, {35, 40, 45}, {{"A", {0.2f, 0.3f, 0.4f}}, {"B", {0.8f, 0.1f, 0.6f}}}},
         {4.0f, 9.0f}},
        {"triclinic, radius larger than the cell", {"P 1", {3.0f, 3.2f, 3.4f}, {30, 32, 34}, {{"X", {0.9f, 0.95f, 0.05f}}}},
         {5.0f, 11.0f}},
        // Large angles that still close a cell (their sum below 360 degrees).
        {"triclinic, large angles",
         {"P 1", {3.0f, 3.2f, 3.4f}, {120, 118, 116}, {{"X", {0.9f, 0.95f, 0.05f}}, {"Y", {0.1f, 0.5f, 0.3f}}}},
         {5.0f}},
        {"large cell, few atoms",
         {"P 1 21 1", {40.0f, 35.0f, 50.0f}, {90, 93, 90},
          {{"A1", {0.1f, 0.2f, 0.3f}}, {"A2", {0.12f, 0.22f, 0.31f}}, {"A3", {0.9f, 0.1f, 0.95f}}}},
         {3.2f, 25.0f}},
        {"spinel, special positions",
         {"F d -3 m", {8.0832f, 8.0832f, 8.0832f}, {90, 90, 90},
          {{"Mg", {0.125f, 0.125f, 0.125f}}, {"Al", {0.5f, 0.5f, 0.5f}}, {"O", {0.2624f, 0.2624f, 0.2624f}}}},
         {3.5f}},
        {"corundum, hexagonal axes",
         {"R -3 c", {4.759f, 4.759f, 12.99f}, {90, 90, 120}, {{"Al", {0, 0, 0.35216f}}, {"O", {0.30624f, 0, 0.25f}}}},
         {3.3f}},
        {"hexagonal close packing", {"P 63/m m c", {3.2f, 3.2f, 5.2f}, {90, 90, 120}, {{"Mg", {1.0f / 3, 2.0f / 3, 0.25f}}}},
         {3.3f}},
        {"anatase, body centring",
         {"I 41/a m d", {3.78f, 3.78f, 9.5f}, {90, 90, 90}, {{"Ti", {0, 0.75f, 0.125f}}, {"O", {0, 0.75f, 0.3333f}}}},
         {3.0f}},
        {"coincident, unreduced and boundary atoms",
         {"P 4/m m m", {4.0f, 4.0f, 4.0f}, {90, 90, 90},
          {{"C", {0, 0, 0}}, {"Fe", {0.5f, 0, 0}}, {"Mn", {0.5f, 0, 0}}, {"Z", {0.9999999f, 1.0f, -0.0f}},
           {"W", {-0.3f, 1.7f, 2.2f}}}},
         {2.1f, 4.0f}},
        {"organic-like crystal of 143 atoms", neighbour_structures::organic_like_143(), {3.2f, 5.0f}},
    };
    return c;
  }();
  return table;
}

cm::Cell_Type cell_of(const Structure& s) {
  cm::Cell_Type cell;
  cm::set_crystal_cell(s.lengths, s.angles, cell, std::nullopt, Vec3f{0.001f, 0.002f, 0.003f}, Vec3f{0.01f, 0.02f, 0.03f});
  return cell;
}

al::Structure_Atom_List_Type atoms_of(const Structure& s) {
  al::Structure_Atom_List_Type list;
  // The list must have its size before the loop, which writes into existing elements.
  al::Allocate_Atom_List(static_cast<int>(s.sites.size()), list);
  for (std::size_t k = 0; k < s.sites.size(); ++k) {
    list.atom[k].label = s.sites[k].label;
    list.atom[k].x = s.sites[k].x;
    // Each atom gets the same deviations, none of them zero. They play no part in which neighbours
    // are found.
    list.atom[k].x_std = {0.0002f, 0.0003f, 0.0001f};
  }
  return list;
}

// Coordinates are passed on unreduced, and position k belongs to atom number k + 1 of the hits.
std::vector<Vec3f> positions_of(const Structure& s) {
  std::vector<Vec3f> x;
  for (const Site& site : s.sites) x.push_back(site.x);
  return x;
}

// The atoms of the whole cell: every distinct image by the first nops
// operators (all by default) reduced into the cell.
std::vector<Vec3f> cell_positions(const Structure& s, const cs::Group_Symmetry_Type& g, int nops = 0) {
  // One list serves the whole structure, so coincident sites merge into one position, and the
  // result may hold fewer positions than the images of each site counted apart.
  std::vector<Vec3f> all;
  for (const Site& site : s.sites)
    for (int j = 0; j < (nops > 0 ? nops : g.Multiplicity); ++j) {
      Vec3f y = cs::applyso(g.SymOp[static_cast<std::size_t>(j)], site.x);
      // Brings a coordinate into the cell: -0.3 becomes 0.7 and 2.2 becomes 0.2. A tiny negative
      // value can round to exactly 1, so the test for duplicates below has to treat 0 and 1 as the
      // same place.
      for (float& v : y) v -= std::floor(v);
      bool seen = false;
      for (const Vec3f& p : all) {
        float gap = 0.0f;
        // Taking off the nearest whole number measures the gap across the cell boundary. For
        // 0.9999 and 0.0001 the difference of 0.9998 turns into 0.0002, within the tolerance of
        // 0.001, which applies to the sum over the three axes.
        for (int m = 0; m < 3; ++m) gap += std::fabs((p[m] - y[m]) - std::round(p[m] - y[m]));
        seen = seen || gap < 1e-3f;
      }
      if (!seen) all.push_back(y);
    }
  return all;
}

// The %a format writes a float exactly in hexadecimal, so equal text means equal bits for finite
// values. It also tells -0 from 0, which a comparison with == would not, and it makes a failure
// readable.
std::string text_of(const ns::Neighbour_Hit& h) {
  char b[200];
  std::snprintf(b, sizeof b, "atom %d op %d x1 %a %a %a t %a %a %a d %a", h.atom, h.op, h.x1[0], h.x1[1], h.x1[2],
                h.t[0], h.t[1], h.t[2], h.d);
  return b;
}

// The sizes are compared first, so that the loop cannot index past the end of want. A failed
// ASSERT leaves only this helper; the calling test goes on with its next atom.
void expect_same_hits(const std::vector<ns::Neighbour_Hit>& got, const std::vector<ns::Neighbour_Hit>& want,
                      const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t n = 0; n < got.size(); ++n) ASSERT_EQ(text_of(got[n]), text_of(want[n])) << what << ", hit " << n;
}

// A count above the number of operators gives the whole list. Callers rely on the order in SymOp,
// where the reduced operators have to come first.
std::vector<cs::Seitz_Operator_Type> first_operators(const cs::Group_Symmetry_Type& g, int n) {
  return {g.SymOp.begin(), g.SymOp.begin() + std::min<int>(n, static_cast<int>(g.SymOp.size()))};
}

// Both searches receive the same centring translations, so a difference between them comes from
// the search and not from its input.
std::vector<Vec3f> lattice_of(const cs::Group_Symmetry_Type& g) { return ns::lattice_of(g); }

// ---- The search by cells against the search point by point ----------------------------

TEST(NeighbourSearch, AgreesBitForBitWithTheSearchPointByPoint) {
  int compared = 0;
  for (const Search_Case& c : cases()) {
    const cm::Cell_Type cell = cell_of(c.structure);
    const cs::Group_Symmetry_Type g = group_of(c.structure.group);
    const std::vector<Vec3f> points = positions_of(c.structure);
    const std::vector<Vec3f> whole_cell = cell_positions(c.structure, g);
    // With Centro_Code 2 the operators taken are doubled, to bring in those with the inversion. In
    // F m -3 m this has to give 48, which the four centring translations complete to the 192 of
    // the general position.
    const int reduced = g.Centro_Code == 2 ? 2 * g.Num_Reduced : g.Num_Reduced;
    // The three ways the routines search: the reduced operators with the
    // centring translations (the listings), the whole general position (the
    // tables with standard deviations and through all operators), and a whole
    // cell through its centring translations only.
    struct Way {
      const char* name;
      std::vector<cs::Seitz_Operator_Type> ops;
      // Tells a search without operators from one with a list: if false, prepare gets no operators
      // and the reference a null pointer.
      bool moved;
      std::vector<Vec3f> lattice;
      // Points to one of the two position lists above, which outlive the ways.
      const std::vector<Vec3f>* points;
    };
    const std::vector<Way> ways = {
        {"reduced operators", first_operators(g, reduced), true, lattice_of(g), &points},
        {"general position", first_operators(g, g.Multiplicity), true, {{0.0f, 0.0f, 0.0f}}, &points},
        {"whole cell", {}, false, lattice_of(g), &whole_cell},
    };
    for (const float dmax : c.limits)
      for (const Way& way : ways) {
        ns::Cell_Search search;
        const std::optional<ns::Cell_Search::Operators> ops =
            way.moved ? std::optional<ns::Cell_Search::Operators>(way.ops) : std::nullopt;
        // The search has to be prepared for its cell, operators and limit before find is called.
        // An ASSERT is needed here, since find would have nothing to work on after a refusal.
        ASSERT_TRUE(search.prepare(cell, ops, way.lattice, *way.points, dmax, [](int) { return std::string("X"); }))
            << geo::err_geometry_text;
        // The same vector goes to each call of find and is then compared whole, so find has to
        // replace its contents and not append to them.
        std::vector<ns::Neighbour_Hit> hits;
        for (std::size_t i = 0; i < way.points->size(); ++i) {
          const Vec3f xo = (*way.points)[i];
          search.find(xo, hits);
          const auto want = reference_search(xo, *way.points, way.moved ? &way.ops : nullptr, way.lattice, dmax, cell);
          expect_same_hits(hits, want, c.name + ", " + way.name + ", dmax " + std::to_string(dmax) + ", atom " +
                                           std::to_string(i + 1));
          compared += static_cast<int>(want.size());
        }
      }
  }
  // Guards against a test that passes because both searches found nothing.
  EXPECT_GT(compared, 10000);
}

TEST(NeighbourSearch, FindsTheNeighboursOfLargeCells) {
  // The organic-like crystal has the neighbour count it was made for; a P 1
  // cell of 300 atoms at its density agrees with the search point by point.
  const Structure organic = neighbour_structures::organic_like_143();
  const cm::Cell_Type cell = cell_of(organic);
  const cs::Group_Symmetry_Type g = group_of(organic.group);
  geo::Build_Neighbour_Table(0, 3.2f, cell, g, atoms_of(organic));
  int total = 0;
  // Counts each pair from both of its ends, as the table has a row of neighbours for each atom.
  for (int n : geo::Neighbour_Table.neighbour_count) total += n;
  EXPECT_EQ(total, 1912);

  const Structure p1 = neighbour_structures::p1_cell_of(300);
  const std::vector<Vec3f> points = positions_of(p1);
  const cm::Cell_Type p1_cell = cell_of(p1);
  ns::Cell_Search search;
  // P 1 has the identity alone, so the neighbours come from the whole-cell shifts only.
  const std::vector<cs::Seitz_Operator_Type> identity = first_operators(group_of("P 1"), 1);
  const std::vector<Vec3f> none{{0, 0, 0}};
  ASSERT_TRUE(search.prepare(p1_cell, identity, none, points, 3.2f, [](int) { return std::string(); }));
  std::vector<ns::Neighbour_Hit> hits;
  // The reference visits each of the 300 points for each atom tested, so a sample is taken: atoms
  // 1, 8, 15 and so on up to 295, 43 in all.
  for (std::size_t i = 0; i < points.size(); i += 7) {
    search.find(points[i], hits);
    expect_same_hits(hits, reference_search(points[i], points, &identity, none, 3.2f, p1_cell),
                     "P 1 cell of 300 atoms, atom " + std::to_string(i + 1));
  }
}

// ---- The routines that use it ---------------------------------------------------------------

TEST(NeighbourSearch, EveryRoutineStoresTheNeighboursOfTheSearch) {
  for (const Search_Case& c : cases()) {
    if (c.structure.sites.size() > 20) continue;  // the small structures suffice here
    const cm::Cell_Type cell = cell_of(c.structure);
    const cs::Group_Symmetry_Type g = group_of(c.structure.group);
    const al::Structure_Atom_List_Type atoms = atoms_of(c.structure);
    const std::vector<Vec3f> points = positions_of(c.structure);
    const float dmax = c.limits.front();
    const int reduced = g.Centro_Code == 2 ? 2 * g.Num_Reduced : g.Num_Reduced;
    const auto listing_ops = first_operators(g, reduced);
    const auto general_ops = first_operators(g, g.Multiplicity);
    const std::vector<Vec3f> none{{0, 0, 0}};
    // A reference to the table shared by the routines. Each routine's result must be checked
    // before the next one is called, because that call stores its own.
    const auto& t = geo::Neighbour_Table;
    // Compares the shared table with the reference for one routine. The operators and lattice must
    // be those the routine itself searches with, since they determine order, operator numbers and
    // translations. The listing stores no operator, so 0 is expected there.
    const auto expect_table = [&](const char* routine, const std::vector<cs::Seitz_Operator_Type>& ops,
                                  const std::vector<Vec3f>& lattice, bool with_operator) {
      ASSERT_FALSE(geo::err_geometry) << routine << ": " << geo::err_geometry_text;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const auto want = reference_search(points[i], points, &ops, lattice, dmax, cell);
        const std::string what = c.name + ", " + routine + ", atom " + std::to_string(i + 1);
        // The count must agree before the rows are read, or the inner loop could run past their
        // end.
        ASSERT_EQ(t.neighbour_count[i], static_cast<int>(want.size())) << what;
        for (std::size_t s = 0; s < want.size(); ++s) {
          EXPECT_EQ(t.neighbour_atom[i][s], want[s].atom) << what;
          EXPECT_EQ(t.neighbour_operator[i][s], with_operator ? want[s].op : 0) << what;
          // Exact equality is meant: both sides have to come from the same float arithmetic, not
          // merely agree within a tolerance.
          EXPECT_EQ(t.neighbour_distance[i][s], want[s].d) << what;
          // The listing stores the whole translation, the others the shift
          // alone, which is the translation when no centring is added.
          EXPECT_EQ(t.neighbour_translation[i][s], want[s].t) << what;
        }
      }
    };
    // The second argument, the angle limit, is 0, so no angles are listed and only the distances
    // matter.
    geo::Print_Distances_List(dmax, 0.0f, cell, g, atoms);
    expect_table("Print_Distances_List", listing_ops, lattice_of(g), false);
    geo::Distances_Angles_With_Sigmas(dmax, 0.0f, cell, g, atoms);
    expect_table("Distances_Angles_With_Sigmas", general_ops, none, true);
    // The previous routine left a table with the same expected contents. Freeing it makes sure
    // that what is checked next was stored by Build_Neighbour_Table.
    geo::Free_Neighbour_Table();
    geo::Build_Neighbour_Table(0, dmax, cell, g, atoms);
    expect_table("Build_Neighbour_Table", general_ops, none, true);

    // The operator listing prints one line per neighbour of the listing's search.
    std::string text;
    {
      fio::Unit_Redirect out(77);
      geo::Print_Distances_Operators(77, dmax, cell, g, atoms);
      // The text has to be fetched while the redirection is still in scope.
      text = out.output();
    }
    std::size_t lines = 0, want = 0;
    // Each neighbour's line is recognised by the one ")-(" between its two atoms, so the count of
    // this mark is the count of lines. A change in the layout of the listing has to be followed
    // here.
    for (std::size_t at = text.find(")-("); at != std::string::npos; at = text.find(")-(", at + 1)) ++lines;
    for (const Vec3f& xo : points) want += reference_search(xo, points, &listing_ops, lattice_of(g), dmax, cell).size();
    EXPECT_EQ(lines, want) << c.name;

    // The whole cell through its centring translations: the atoms of the
    // reduced operators, which the centring translations complete.
    const std::vector<Vec3f> whole = cell_positions(c.structure, g, reduced);
    al::Cell_Contents_Type record;
    // Sized by the distinct positions found, which can be fewer than sites times operators when
    // atoms lie on special positions.
    al::Allocate_Cell_Contents(static_cast<int>(whole.size()), 1, dmax, record);
    for (std::size_t k = 0; k < whole.size(); ++k) {
      record.labels[k] = "A" + std::to_string(k + 1) + "_1";
      record.xyz[k] = whole[k];
    }
    geo::P1_dist(dmax, cell, g, record);
    ASSERT_FALSE(geo::err_geometry) << c.name << ": " << geo::err_geometry_text;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      // A null pointer for the operators: the positions are already images, and only centring
      // translations and shifts are still to be applied.
      const auto hits = reference_search(whole[i], whole, nullptr, lattice_of(g), dmax, cell);
      ASSERT_EQ(record.neighbour_count[i], static_cast<int>(hits.size())) << c.name;
      for (std::size_t s = 0; s < hits.size(); ++s) {
        // The stored index counts from 1, like the atom number of the hit.
        EXPECT_EQ(record.neighbour_index[i][s], hits[s].atom) << c.name;
        EXPECT_EQ(record.neighbour_distance[i][s], hits[s].d) << c.name;
        EXPECT_EQ(record.neighbour_shift[i][s], hits[s].t) << c.name;
      }
    }
  }
}

// ---- Input the search refuses ------------------------------------------------------------------

TEST(NeighbourSearch, RefusesInputItCannotSearch) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each row spoils one quantity, either an edge, a coordinate or the limit, and leaves the others
  // usable, so the message can be traced to it.
  struct Refusal {
    const char* what;
    Vec3f lengths;
    Vec3f x;
    float dmax;
    const char* message;
  };
  const char* cell_message = " => The cell has a length, angle or reciprocal length that cannot be used: no neighbour search";
  const char* atom_message = " => The coordinates of atom Q1 cannot be used for a neighbour search";
  // The texts include the printed form of the limit. 99999999 is not a float and becomes
  // 100000000, hence 1e+08, while 9999999 is exact and still fits in twelve characters. A limit of
  // 500 reaches across about 250, 200 and 167 cells along the axes of 4, 5 and 6, some 8.3 million
  // together, so it too is beyond a million.
  const Refusal refusals[] = {
      {"a cell edge 0", {0.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, 3.0f, cell_message},
      {"a cell edge of no number", {nan, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, 3.0f, cell_message},
      {"a cell edge 1e38", {4.0f, 5.0f, 1e38f}, {0.1f, 0.2f, 0.3f}, 3.0f, cell_message},
      {"a coordinate 1e38", {4.0f, 5.0f, 6.0f}, {0.1f, 1e38f, 0.3f}, 3.0f, atom_message},
      {"a coordinate -1e38", {4.0f, 5.0f, 6.0f}, {-1e38f, 0.2f, 0.3f}, 3.0f, atom_message},
      {"a coordinate of no number", {4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, nan}, 3.0f, atom_message},
      {"an infinite coordinate", {4.0f, 5.0f, 6.0f}, {0.1f, inf, 0.3f}, 3.0f, atom_message},
      {"a distance limit of no number", {4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, nan,
       " => The distance limit is not a number: no neighbour search"},
      {"an infinite distance limit", {4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, inf,
       " => The distance limit is not a number: no neighbour search"},
      {"a distance limit of 1e38", {4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, 1e38f,
       " => The distance limit       1e+38 spans more than a million cells: no neighbour search"},
      {"a distance limit of 1e9", {4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, 1e9f,
       " => The distance limit       1e+09 spans more than a million cells: no neighbour search"},
      {"a distance limit of 99999999", {4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, 99999999.0f,
       " => The distance limit       1e+08 spans more than a million cells: no neighbour search"},
      {"a distance limit of 9999999 in a cell of 4 A", {4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, 9999999.0f,
       " => The distance limit 9999999.0000 spans more than a million cells: no neighbour search"},
      {"a distance limit of 500 in a cell of 4 A", {4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f}, 500.0f,
       " => The distance limit    500.0000 spans more than a million cells: no neighbour search"},
  };
  const fs::path folder = fs::temp_directory_path() / "tlvr_neighbour_refusals";
  fs::create_directories(folder);
  const fs::path restraints = folder / "refused.tpcr";
  for (const Refusal& r : refusals) {
    cm::Cell_Type cell;
    // The unusable edges go in without a check here, as the refusal is expected from the search
    // and not from the setting of the cell.
    cm::set_crystal_cell(r.lengths, {90, 95, 90}, cell);
    const cs::Group_Symmetry_Type g = group_of("P 1 21/c 1");
    al::Structure_Atom_List_Type atoms;
    al::Allocate_Atom_List(2, atoms);
    // The first atom is usable in each row and the second takes the row's coordinates. A message
    // that names Q1 therefore shows that the search points at the right atom.
    atoms.atom[0].label = "P1";
    atoms.atom[0].x = {0.5f, 0.5f, 0.5f};
    atoms.atom[1].label = "Q1";
    atoms.atom[1].x = r.x;
    al::Cell_Contents_Type record;
    al::Allocate_Cell_Contents(2, 1, 3.0f, record);
    record.labels = {"P1_1", "Q1"};
    record.xyz = {atoms.atom[0].x, r.x};

    std::string printed;
    {
      fio::Unit_Redirect out(78);
      geo::Print_Distances_List(r.dmax, 2.0f, cell, g, atoms, 78);
      EXPECT_TRUE(geo::err_geometry) << r.what;
      EXPECT_EQ(geo::err_geometry_text, r.message) << r.what;
      // After a refusal the table still has a row for each of the two atoms, with no neighbours in
      // it, so a reader of the table does not meet old counts.
      EXPECT_EQ(geo::Neighbour_Table.neighbour_count, std::vector<int>(2, 0)) << r.what;

      // A file left by an earlier row or run would make the test for its absence fail wrongly.
      fs::remove(restraints);
      geo::Distances_Angles_With_Sigmas(r.dmax, 2.0f, cell, g, atoms, 78, 79, std::nullopt, restraints.string());
      EXPECT_EQ(geo::err_geometry_text, r.message) << r.what;
      EXPECT_FALSE(fs::exists(restraints)) << r.what << ": nothing is written for a search refused";

      // The error state outlasts a call. It is cleared here so that the text compared next can
      // only come from Build_Neighbour_Table, and again before each of the two routines that
      // follow.
      geo::init_err_geometry();
      geo::Free_Neighbour_Table();
      geo::Build_Neighbour_Table(0, r.dmax, cell, g, atoms);
      EXPECT_EQ(geo::err_geometry_text, r.message) << r.what;
      geo::init_err_geometry();
      geo::Update_Neighbour_Table(2, 0, r.dmax, cell, g, atoms);
      EXPECT_EQ(geo::err_geometry_text, r.message) << r.what;
      geo::init_err_geometry();
      geo::Print_Distances_Operators(78, r.dmax, cell, g, atoms);
      EXPECT_EQ(geo::err_geometry_text, r.message) << r.what;

      geo::P1_dist(r.dmax, cell, g, record, 78);
      EXPECT_TRUE(geo::err_geometry) << r.what;
      printed = out.output();
    }
    // The heading of a listing must not appear either: input is refused before anything is listed.
    EXPECT_EQ(printed.find("Distances less than"), std::string::npos) << r.what << printed;
    geo::init_err_geometry();
  }
  // Reached even when a check failed, because the loop uses EXPECT and not ASSERT.
  fs::remove_all(folder);
}

TEST(NeighbourSearch, RefusesASearchOfMoreImagesThanAMachineHolds) {
  // 192 operators and a cell of 1 A: at 12 A about six million images of the
  // two atoms lie within reach of each.
  cm::Cell_Type cell;
  // Shifts from -12 to 12 are 25 along each axis, or 15,625 cells. With two atoms and 192
  // operators, 384 images a cell, that makes 6.0 million, above the 4,000,000 allowed. The number
  // of cells is far below a million, so the refusal for too many cells does not come first.
  cm::set_crystal_cell({1.0f, 1.0f, 1.0f}, {90, 90, 90}, cell);
  const cs::Group_Symmetry_Type g = group_of("F m -3 m");
  al::Structure_Atom_List_Type atoms;
  al::Allocate_Atom_List(2, atoms);
  atoms.atom[0].x = {0.1f, 0.2f, 0.3f};
  atoms.atom[1].x = {0.3f, 0.2f, 0.1f};
  geo::Distances_Angles_With_Sigmas(12.0f, 0.0f, cell, g, atoms);
  EXPECT_EQ(geo::err_geometry_text,
            " => The distance limit     12.0000 reaches more than 4000000 images of the atoms: no neighbour search");
  geo::init_err_geometry();
}

TEST(NeighbourSearch, RefusesLimitsWhoseListingCouldNotBeRead) {
  // A perovskite of 3.905 A: at 15 A each of its three atoms has about 1,200
  // neighbours, whose pairs give some two million angles; a hundred atoms in
  // a cell of 5 A have more than a million neighbours within 15 A.
  cm::Cell_Type perovskite;
  // A sphere of 15 A holds about 237 cells of 59.5 cubic A, and with five atoms a cell about 1,190
  // neighbours. They form some 700,000 pairs around each atom, 2.1 million for the three.
  cm::set_crystal_cell({3.905f, 3.905f, 3.905f}, {90, 90, 90}, perovskite);
  const cs::Group_Symmetry_Type pm3m = group_of("P m -3 m");
  al::Structure_Atom_List_Type sto;
  al::Allocate_Atom_List(3, sto);
  sto.atom[0].x = {0.5f, 0.5f, 0.5f};
  sto.atom[1].x = {0.0f, 0.0f, 0.0f};
  sto.atom[2].x = {0.5f, 0.0f, 0.0f};
  cm::Cell_Type small;
  cm::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90, 90, 90}, small);
  const cs::Group_Symmetry_Type p1 = group_of("P 1");
  al::Structure_Atom_List_Type crowd;
  al::Allocate_Atom_List(100, crowd);
  // Spreads the atoms on a grid of 5 by 5 by 4 with no two on one place; n = 37 gives steps 2, 2
  // and 1, so (0.45, 0.45, 0.1). At 0.8 atoms per cubic A each has about 11,300 neighbours within
  // 15 A, 1.13 million for the hundred.
  for (int n = 0; n < 100; ++n)
    crowd.atom[static_cast<std::size_t>(n)].x = {0.05f + 0.2f * static_cast<float>(n % 5),
                                                 0.05f + 0.2f * static_cast<float>(n / 5 % 5), 0.1f * (n / 25)};
  // The references bind to the cells, groups and atom lists declared above, which must outlive the
  // table.
  struct Limit {
    const char* what;
    const cm::Cell_Type& cell;
    const cs::Group_Symmetry_Type& group;
    const al::Structure_Atom_List_Type& atoms;
    float dmax, dangl;
    const char* message;  // the start of the refusal; empty: accepted
  };
  // An angle limit of 2.1e38 is reported as 15.0000: beyond the distance limit it counts as that
  // limit, since no longer distances are found. The messages end at the first digit of the count,
  // so the exact number is left open.
  const Limit limits[] = {
      {"angles at 15 A", perovskite, pm3m, sto, 15.0f, 15.0f, " => The angle limit     15.0000 would list 2"},
      {"an angle limit beyond every distance", perovskite, pm3m, sto, 15.0f, 2.1e38f,
       " => The angle limit     15.0000 would list 2"},
      {"distances alone at 15 A", perovskite, pm3m, sto, 15.0f, 0.0f, ""},
      {"angles at 4 A", perovskite, pm3m, sto, 15.0f, 4.0f, ""},
      {"a million distances", small, p1, crowd, 15.0f, 0.0f, " => The distance limit     15.0000 would list 1"},
  };
  for (const Limit& l : limits) {
    std::string printed;
    {
      fio::Unit_Redirect out(78);
      geo::Print_Distances_List(l.dmax, l.dangl, l.cell, l.group, l.atoms, 78);
      // Copied before the state is cleared, to compare with the second routine, which has to
      // refuse or accept the same limits with the same words.
      const std::string listed = geo::err_geometry_text;
      geo::init_err_geometry();
      geo::Distances_Angles_With_Sigmas(l.dmax, l.dangl, l.cell, l.group, l.atoms);
      EXPECT_EQ(geo::err_geometry_text, listed) << l.what;
      printed = out.output();
    }
    if (*l.message == '\0') {
      EXPECT_FALSE(geo::err_geometry) << l.what << geo::err_geometry_text;
      // Shows that an accepted limit gives the full search and not a shortened one: about 1,190
      // neighbours are expected for the first atom.
      EXPECT_GT(geo::Neighbour_Table.neighbour_count[0], 1000) << l.what;
      continue;
    }
    EXPECT_TRUE(geo::err_geometry) << l.what;
    // Searching backwards from position 0 can match only at the start of the text, so this tests
    // for a prefix.
    EXPECT_EQ(geo::err_geometry_text.rfind(l.message, 0), 0u) << l.what << ": " << geo::err_geometry_text;
    EXPECT_NE(geo::err_geometry_text.find("a listing holds: give a smaller limit"), std::string::npos);
    EXPECT_EQ(printed.find("Distances less than"), std::string::npos) << l.what << ": refused before listing";
    geo::init_err_geometry();
  }
}

TEST(NeighbourSearch, LimitsThatFindNothingAreNoError) {
  const cm::Cell_Type cell = cell_of(cases()[1].structure);
  const cs::Group_Symmetry_Type g = group_of(cases()[1].structure.group);
  const al::Structure_Atom_List_Type atoms = atoms_of(cases()[1].structure);
  // Negative limits and 0 leave no room for a neighbour, and 0.0009 lies below the 0.001 under
  // which two positions count as one. Unlike +1e38, a limit of -1e38 is accepted and gives three
  // empty rows.
  for (const float dmax : {-1e38f, -3.0f, 0.0f, 0.0009f}) {
    geo::Print_Distances_List(dmax, 1.0f, cell, g, atoms);
    EXPECT_FALSE(geo::err_geometry) << dmax << geo::err_geometry_text;
    EXPECT_EQ(geo::Neighbour_Table.neighbour_count, std::vector<int>(3, 0)) << dmax;
  }
}

}  // namespace
