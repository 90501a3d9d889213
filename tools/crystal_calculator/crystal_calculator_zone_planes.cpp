// The planes of a zone: those that meet a given plane along a zone axis at
// an angle within an interval, and the pairs of the zone's planes with
// their angles matched against observed special angles.
#include <algorithm>  // max
#include <array>
#include <cmath>  // fabs, lround
#include <vector>

#include "crystal_calculator_internal.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace crystal_calculator {

namespace cm = tlvr::crystal_metrics;
namespace m3 = tlvr::math_3d;
namespace mg = tlvr::math_general;

namespace {

// The search limit of a cell length: the nearest integer to length/dmin + 1.
int search_limit(float length, float dmin) { return static_cast<int>(std::lround(length / dmin + 1.0f)); }

}  // namespace

// Runs through a box of plane indices and lists those whose intersection with the given plane runs
// along the axis and whose face angle lies in the interval. Each round asks everything anew until
// an answer means leave.
void Planes_At_Zone_Axis() {
  static constexpr std::array<std::string_view, 3> head = {
      "    List of planes intersecting a given one at a particular Zone Axis",
      "   Forming an angle with the given plane within the interval [ang1,ang2]",
      "    ================================================================="};
  // A search box beyond this is refused as an unusable dmin.
  constexpr float largest_limit = 100.0f;
  while (true) {
    write_screen_head(head, 18);
    if (!require_cell()) return;
    cs::Vec3<int> h0{};
    cs::Vec3<int> axis{};
    float ang1 = 0.0f, ang2 = 0.0f, dmin = 0.0f;
    Answer a = ask_numbers(" => Enter the (hkl) indices of the     Plane (<cr> for exit): ",
                           " -> Error in the indices ... retry!", h0);
    // Each question is put only while the answers before it were given. A leave or again passes
    // the remaining steps untouched and is acted on once, after the last check.
    if (a == Answer::given)
      a = ask_numbers(" => Enter the [uvw] indices of the Zone Axis (<cr> for exit): ",
                      " -> Error in the indices ... retry!", axis);
    // An axis of three zeros has no direction to compare an intersection with, so it is refused
    // along with indices out of range.
    if (a == Answer::given && (axis == cs::Vec3<int>{0, 0, 0} || !indices_in_range(h0) || !indices_in_range(axis))) {
      write_line(" -> Error in the indices ... retry!");
      pause();
      a = Answer::again;
    }
    if (a == Answer::given)
      a = ask_numbers(" => Enter the angular range to consider (<cr> for exit): ", " -> Error in ang1-ang2 ... retry!",
                      ang1, ang2);
    if (a == Answer::given)
      a = ask_numbers(" => Enter the minimum d-spacing of planes (<cr> for exit): ", " -> Error in dmin ... retry!",
                      dmin);
    // A dmin of zero or less, or one so small that the box has no end,
    // sets no search box.
    if (a == Answer::given && (!(dmin > 0.0f) || Geometry_Cell.Lengths[1] / dmin > largest_limit ||
                               Geometry_Cell.Lengths[2] / dmin > largest_limit)) {
      write_line(" -> Error in dmin ... retry!");
      pause();
      a = Answer::again;
    }
    if (a == Answer::leave) return;
    if (a == Answer::again) continue;

    // With a length of 10 and a dmin of 1.5 the limit is 7.67 rounded to 8. The ratio was held to
    // 100 above, so a limit is at most 101. dmin acts only through this box.
    const int n = search_limit(Geometry_Cell.Lengths[1], dmin);
    const int l_limit = search_limit(Geometry_Cell.Lengths[2], dmin);
    // The given plane's vector and length stay the same for the whole search, so they are worked
    // out once before the loops.
    const cs::Vec3<float> c0 = cm::cart_vector("R", as_real(h0), Geometry_Cell);
    const float c0_length = m3::euclidean_length(c0);
    write_line("");
    write_line(fio::fmt("(A,3I3,A,3I3,A)", " => List of planes intersecting (", h0, ") at the zone axis: [", axis, "]"));
    int count = 0;
    // h starts at 0 because a plane with negative h is the opposite of one in the box. For h = 0
    // both senses are still visited, such as (0 1 0) and (0 -1 0).
    for (int h = 0; h <= n; ++h)
      for (int k = n; k >= -n; --k)
        for (int l = l_limit; l >= -l_limit; --l) {
          const cs::Vec3<int> hkl{h, k, l};
          // Three zeros name no plane, and their zero length would be a divisor in the angle
          // below.
          if (h == 0 && k == 0 && l == 0) continue;
          // Indices with a common factor are passed over, so (2 0 0) does not repeat the direction
          // of (1 0 0).
          if (!mg::co_prime(hkl)) continue;
          // The cross product of two planes' indices is the direction they share: (1 0 0) and (0 1
          // 0) give [0 0 1]. It may come out as a multiple of the axis, hence the test for
          // collinearity and not for equality.
          const cs::Vec3<int> line = m3::cross_product_in(h0, hkl);
          if (!mg::co_linear_i(line, axis, 3)) continue;
          const cs::Vec3<float> c = cm::cart_vector("R", as_real(hkl), Geometry_Cell);
          // The vectors are normals to the planes, and the angle between faces is the supplement
          // of that between normals: normals 60 degrees apart give 120. The interval applies to
          // this face angle.
          const float angle = 180.0f - angle_of_cosine(m3::dot(c0, c) / c0_length / m3::euclidean_length(c));
          // Both ends of the interval are included. An interval typed with the larger angle first
          // admits no plane.
          if (angle < ang1 || angle > ang2) continue;
          ++count;
          write_line(fio::fmt("(A,I5,A,3I4,A,F9.3,A)", "    #", count, "  (hkl):", hkl, "  Angle:", angle, " degrees"));
        }
    end_of_result();
  }
}

// Lists each pair of the zone's planes with the angles of their normals and faces, and gathers on
// the way the pairs near a special angle for a second table. Without special angles only the first
// table is written.
void Zone_Planes_Special_Angles() {
  static constexpr std::array<std::string_view, 2> head = {
      "      Zone axis: list of zone planes and angles, special angles",
      " ===================================================================="};
  // A pair of the zone's planes whose face angle is near special angle k.
  struct Match {
    float face_angle;
    // The row numbers and k count from 1, so they must be read back with at1.
    int first, second, k;
  };
  using tlvr::at1;
  while (true) {
    write_screen_head(head);
    if (!require_cell()) return;
    cs::Vec3<int> axis{};
    int n_angles = 0;
    Answer a = ask_numbers(" => Enter the [uvw] indices of direction (<cr> for exit): ",
                           " -> Error in the indices ... retry!", axis);
    if (a == Answer::given && !indices_in_range(axis)) {
      write_line(" -> Error in the indices ... retry!");
      pause();
      a = Answer::again;
    }
    if (a == Answer::given)
      a = ask_numbers(" => Enter the number of special inter-face angles to match (<cr> for exit): ",
                      " -> Error in n_angles ... retry!", n_angles);
    if (a == Answer::leave) return;
    if (a == Answer::again) continue;
    std::vector<float> special;
    float tolerance = 1.0f;
    // With no special angles, neither they nor the tolerance are asked for, and the dialogue goes
    // straight on to dmin.
    if (n_angles > 0) {
      for (int k = 1; k <= n_angles; ++k) {
        float angle = 0.0f;
        // Leaving at a special angle ends the whole option, not just the list of angles.
        if (!ask_free_format(fio::fmt("(A,I2,A)", " => Enter the special angle : ", k, ": "), angle)) return;
        special.push_back(angle);
      }
      std::string line;
      if (!ask_geometry_line(" => Angular tolerance in degrees (<cr> for exit): ", line)) return;
      float value = 1.0f;
      if (!read_values(line, value)) value = 1.0f;
      tolerance = std::max(1.0f, value);
    }
    float dmin = 0.0f;
    a = ask_numbers(" => Enter the minimum d-spacing of planes (<cr> for exit): ", " -> Error in dmin ... retry!",
                    dmin);
    // Written as a negated comparison so that a value that is not a number is refused too, as well
    // as zero and negative ones.
    if (a == Answer::given && !(dmin > 0.0f)) {
      write_line(" -> Error in dmin ... retry!");
      pause();
      a = Answer::again;
    }
    if (a == Answer::leave) return;
    if (a == Answer::again) continue;

    cm::Uvw_Basis_Type basis;
    bool ok = false;
    // Here dmin is the limit handed to the basis search, and again to the listing below, where
    // Index_Trapezoid_Edges passes a distance in the direct lattice.
    cm::get_basis_from_uvw(dmin, axis, Geometry_Cell, basis, ok);
    if (!ok) {
      write_line(fio::fmt("(A,3I3,A)", " => Problem in getting the basis in the reciprocal plane perpendicular to [",
                          axis, "]"));
      pause();
      continue;
    }
    Plane_Vector_List list;
    Plane_Lattice_Vectors(basis.Basis_1, basis.Basis_2, dmin, Geometry_Cell, list, Plane_Lattice::reciprocal);
    write_line("    Face indices    Face indices     Normal Angle     Face Angle");
    write_line("    ============    ============     ============     ==========");
    std::vector<Match> matches;
    // Each pair is taken once, with the later row second, so n planes give n(n-1)/2 lines; fewer
    // than two planes leave only the table's head.
    for (int i = 1; i < list.count; ++i)
      for (int j = i + 1; j <= list.count; ++j) {
        const float normal = Angle_Cart_Vectors(at1(list.cart, i), at1(list.lengths, i), at1(list.cart, j),
                                                at1(list.lengths, j));
        const float face = 180.0f - normal;
        write_line(fio::fmt("(4X,3I4,4X,3I4,6X,F10.4,6X,F10.4)", at1(list.uvw, i), at1(list.uvw, j), normal, face));
        // The search goes on after a match, so a face angle of 90.2 with special angles 90 and
        // 90.5 and a tolerance of 1 is kept twice, once for each.
        for (int k = 1; k <= static_cast<int>(special.size()); ++k)
          if (std::fabs(face - at1(special, k)) < tolerance) matches.push_back({face, i, j, k});
      }
    // The matches come out in the order of the pairs above, not grouped by special angle. When
    // nothing matched, the heading stands alone.
    if (n_angles > 0) {
      write_line("");
      write_line("    Special angles to compare with calculations");
      write_line("    ============    ============     ==============     ================");
      write_line("    Face indices    Face indices     Observed Angle     Calculated Angle");
      write_line("    ============    ============     ==============     ================");
      for (const Match& m : matches)
        write_line(fio::fmt("(4X,3I4,4X,3I4,7X,F10.4,7X,F10.4)", at1(list.uvw, m.first), at1(list.uvw, m.second),
                            at1(special, m.k), m.face_angle));
    }
    end_of_result();
  }
}

}  // namespace crystal_calculator
