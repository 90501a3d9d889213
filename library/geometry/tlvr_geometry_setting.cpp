// Change of setting of a structure given by the positions of its atoms.
#include <cmath>  // fabs, lround, trunc
#include <limits>
#include <new>  // bad_alloc
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"  // applyso, get_orbit
#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_geometry_internal.h"  // times
#include "tlvr_math_general.h"      // modulo_lat
#include "tlvr_string_utilities.h"  // get_logunit

namespace tlvr::geometry {

namespace cs = crystallographic_symmetry;
using neighbour_search::times;
namespace fio = fortran_io;

namespace {

// The debug listing: a free unit on "similar_debug.lis", closed when the
// call ends whichever way it ends.
class Debug_Listing {
 public:
  // A listing that is not asked for or cannot be opened leaves unit_ at -1. point() and the
  // destructor then do nothing, so the change of setting itself goes on without it.
  explicit Debug_Listing(bool on) {
    if (!on) return;
    string_utilities::get_logunit(unit_);
    if (unit_ < 1 || fio::open_unit(unit_, "similar_debug.lis", fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      fio::init_err_fortran_io();
      unit_ = -1;
      return;
    }
    fio::write_record(unit_, "  Debugging SIMILAR calculations  ");
    fio::write_record(unit_, "  ============================== ");
    fio::write_record(unit_, "");
  }
  ~Debug_Listing() {
    if (unit_ > 0) fio::close_unit(unit_);
  }
  // A copy would hold the same unit, and its destructor would close that unit a second time.
  Debug_Listing(const Debug_Listing&) = delete;
  Debug_Listing& operator=(const Debug_Listing&) = delete;
  void point(int n, const std::string& base, const Vec3f& from, const Vec3f& to) const {
    if (unit_ > 0)
      fio::write_formatted(unit_, "(I4,A,A,A,3F8.4,A,3F8.4,A)", n, "  Atom: ", text::pad_to(base, 12), " at (", from,
                           ") trasform to (", to, ")");
  }
  int unit() const { return unit_; }

 private:
  int unit_ = -1;
};

}  // namespace

// Each point x of an orbit becomes P^-1 (x - orig). The transformed points of one record are then
// split into the orbits they form under the new group, and the first point of each orbit becomes
// an atom of the list.
void Change_Setting_SG(const cs::Group_Symmetry_Type& group, const atom_lists::Site_Images_Set_Type& orbits,
                       const Mat3f& trans, const Vec3f& orig, atom_lists::Structure_Atom_List_Type& list,
                       std::string_view kind, bool debug) {
  // The list is emptied before anything can fail, so the error returns ahead of the allocation
  // leave it with no atoms.
  atom_lists::Free_Atom_List(list);
  list.natoms = 0;
  // Just the first two characters count, and both must have the same case. Any other kind, "It"
  // included, takes trans as the transposed matrix.
  const bool it = kind.size() >= 2 && (kind.substr(0, 2) == "it" || kind.substr(0, 2) == "IT");
  Mat3f p = trans;
  if (!it)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) p[i][j] = trans[j][i];
  Mat3f q{};
  int fail = 0;
  math_3d::matrix_inverse(p, q, fail);
  if (fail != 0) {
    raise_error(err_geometry, err_geometry_text, "Inversion Matrix Failed on: Change_Setting_SG");
    return;
  }
  // The listing is opened after the inversion, so a singular matrix leaves an existing
  // similar_debug.lis untouched.
  const Debug_Listing listing(debug);
  // The size of the determinant is the volume of the new cell over that of the old one. Above 1,
  // the points of one old cell no longer fill the new cell.
  const float ad = std::fabs(math_3d::determ_a_r(p));

  std::vector<Vec3f> translations;
  if (ad > 1.0001f) {
    int e[3];
    for (int k = 0; k < 3; ++k) {
      float mx = 0.0f;
      for (int r = 0; r < 3; ++r) mx = std::max(mx, std::fabs(p[r][k]));
      // The number of old cells to step through along an axis is at least one. For P = diag(2,1,1)
      // the largest entries 2, 1, 1 give e = (1,1,1), and the loops below store 7 shifts, the zero
      // shift being left out.
      e[k] = std::max(1, static_cast<int>(std::lround(mx)) - 1);
    }
    for (int t1 = 0; t1 <= e[0]; ++t1)
      for (int t2 = 0; t2 <= e[1]; ++t2)
        for (int t3 = 0; t3 <= e[2]; ++t3)
          if (t1 != 0 || t2 != 0 || t3 != 0)
            translations.push_back({static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)});
  }

  const int nrec = std::max(0, std::min<int>(orbits.natoms, static_cast<int>(orbits.atom.size())));
  int maxmult = nrec == 0 ? std::numeric_limits<int>::min() : 0;
  for (int n = 0; n < nrec; ++n) maxmult = std::max(maxmult, orbits.atom[static_cast<std::size_t>(n)].mult);
  // g caps the points kept for one record: a largest multiplicity of 4 with ad = 2 gives 16. An
  // empty orbit set gives 0 and ends in the error below.
  const int g = nrec == 0 ? 0 : static_cast<int>(std::trunc(2.0f * static_cast<float>(maxmult) * ad));
  if (g < 1) {
    raise_error(err_geometry, err_geometry_text, " Error allocating PL for " + fio::fmt("(I8)", g) + " values");
    return;
  }

  struct New_Atom {
    std::string label;
    Vec3f x;
  };
  std::vector<New_Atom> found;
  std::vector<Vec3f> points;
  // The orbit number of each point, with 0 for a point not yet assigned.
  std::vector<int> flag;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  const std::string letter(1, group.Latt_Letter == ' ' ? 'P' : group.Latt_Letter);
  const int nops = std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  try {
    for (int n = 0; n < nrec; ++n) {
      const atom_lists::Site_Images_Type& rec = orbits.atom[static_cast<std::size_t>(n)];
      const int mult = std::min<int>(rec.mult, static_cast<int>(rec.x.size()));
      const std::string first = rec.labels.empty() ? std::string() : rec.labels[0];
      // The base label stops at the first underscore, so "O1_2" gives "O1". Without an underscore,
      // find returns npos and the whole label is taken.
      const std::string base = text::cut_to(first.substr(0, first.find('_')), point_label_width);
      points.clear();
      for (int j = 0; j < mult; ++j) {
        const Vec3f& x = rec.x[static_cast<std::size_t>(j)];
        const Vec3f np = times(q, {x[0] - orig[0], x[1] - orig[1], x[2] - orig[2]});
        listing.point(static_cast<int>(points.size()) + 1, base, x, np);
        points.push_back(math_general::modulo_lat(np));
      }
      // In a larger cell the old positions are also shifted by whole old cells before they are
      // transformed. This stops as soon as the record holds g points.
      if (ad > 1.0f && !translations.empty()) {
        bool done = static_cast<int>(points.size()) >= g;
        for (int j = 0; j < mult && !done; ++j)
          for (const Vec3f& t : translations) {
            const Vec3f& x = rec.x[static_cast<std::size_t>(j)];
            const Vec3f y = math_general::modulo_lat(
                times(q, {t[0] - orig[0] + x[0], t[1] - orig[1] + x[1], t[2] - orig[2] + x[2]}));
            // A shifted position that coincides with a stored one is dropped, the test being a sum
            // of the three coordinate differences below 0.002.
            bool near = false;
            for (const Vec3f& s : points)
              if (std::fabs(s[0] - y[0]) + std::fabs(s[1] - y[1]) + std::fabs(s[2] - y[2]) < 0.002f) {
                near = true;
                break;
              }
            if (near) continue;
            points.push_back(y);
            listing.point(static_cast<int>(points.size()), base, x, y);
            if (static_cast<int>(points.size()) >= g) {
              done = true;
              break;
            }
          }
      }
      // A record without positions still gives one atom, at the origin, so its label is not lost.
      if (points.empty()) {
        found.push_back({base, {0.0f, 0.0f, 0.0f}});
        continue;
      }
      found.push_back({base, points[0]});
      flag.assign(points.size(), 0);
      int norb = 0;
      for (std::size_t i = 0; i < points.size(); ++i) {
        // A point without a number starts the next orbit. The operators then give that number to
        // the unassigned points that match an image up to a lattice translation, centring
        // included.
        if (flag[i] != 0) continue;
        flag[i] = ++norb;
        for (int k = 1; k <= nops; ++k) {
          const Vec3f y = math_general::modulo_lat(cs::applyso(group.SymOp[static_cast<std::size_t>(k - 1)], points[i]));
          for (std::size_t m = 0; m < points.size(); ++m)
            if (flag[m] == 0 && cs::lattice_trans({points[m][0] - y[0], points[m][1] - y[1], points[m][2] - y[2]}, letter))
              flag[m] = norb;
        }
      }
      // Orbit numbers rise in the order of their first points, so the first flag above cur marks
      // the first point of the next orbit. Flags 1, 1, 2, 1, 3 keep points 0, 2 and 4, labelled
      // O1, O1a and O1b. After z the letters start again at a.
      int cur = 1;
      std::size_t l = 0;
      for (std::size_t i = 1; i < points.size(); ++i)
        if (flag[i] > cur) {
          found.push_back({std::string(text::trimmed(base)) + letters[l], points[i]});
          ++cur;
          l = (l + 1) % letters.size();
        }
    }
  } catch (const std::bad_alloc&) {
    raise_error(err_geometry, err_geometry_text, " Error allocating PL for " + fio::fmt("(I8)", g) + " values");
    return;
  }

  // The list is allocated this late because the number of atoms is known only after all orbits
  // have been split.
  bool no_room = false;
  atom_lists::Allocate_Atom_List(static_cast<int>(found.size()), list, &no_room);
  if (no_room) {
    raise_error(err_geometry, err_geometry_text,
                "  Error on Allocate_Atom_List for " + fio::fmt("(I4)", static_cast<int>(found.size())) + " atoms");
    if (listing.unit() > 0)
      fio::write_record(listing.unit(),
                        "  Error on Allocate_Atom_List for " + fio::fmt("(I4)", static_cast<int>(found.size())) + " atoms");
    return;
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    atom_lists::Structure_Atom_Type& a = list.atom[i];
    a.x = found[i].x;
    a.label = text::cut_to(found[i].label, atom_lists::atom_label_width);
    int count = 0;
    std::vector<Vec3f> positions;
    // Multiplicity is counted afresh in the new group. The occupancy is its share of the general
    // position, so 4 of 8 gives 0.5; a group without multiplicity gives 0 instead of a division by
    // zero.
    cs::get_orbit(a.x, group, count, positions);
    a.mult = count;
    a.occ = group.Multiplicity > 0 ? static_cast<float>(a.mult) / static_cast<float>(group.Multiplicity) : 0.0f;
  }
}

}  // namespace tlvr::geometry
