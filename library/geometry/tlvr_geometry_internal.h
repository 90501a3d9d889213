// Pieces shared by the neighbour searches of the geometry module: vector
// arithmetic on fractional points, the shift range of a search, the search
// by cells every routine uses, and the header lines and texts of the
// distance listings; the records of the
// restraint-help file and of the CIF geometry loops that the search with
// standard deviations writes at its end.
#pragma once

#include <algorithm>  // min
#include <array>
#include <cmath>      // fabs, floor, ceil, sqrt
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_string_utilities.h"  // frac_trans_1dig

namespace tlvr::geometry::neighbour_search {

namespace fio = fortran_io;
using crystallographic_symmetry::Group_Symmetry_Type;


inline Vec3f times(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

inline float cartesian_length(const Mat3f& m, const Vec3f& d) {
  const Vec3f c = times(m, d);
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// The angle in degrees at the fractional point v between the directions to
// p and q, the differences made Cartesian by m: from the vectors by the arc
// tangent of Vector_Angle, exact also at 0 and 180 degrees, where the arc
// cosine of the law of cosines on the three distances loses a hundredth of
// a degree and more.
inline float angle_at(const Mat3f& m, const Vec3f& v, const Vec3f& p, const Vec3f& q) {
  const Vec3f a = times(m, {p[0] - v[0], p[1] - v[1], p[2] - v[2]});
  const Vec3f b = times(m, {q[0] - v[0], q[1] - v[1], q[2] - v[2]});
  return Vector_Angle(std::span<const float>(a), std::span<const float>(b));
}

inline Vec3f image_of(const crystallographic_symmetry::Seitz_Operator_Type& op, const Vec3f& x) {
  Vec3f y{};
  for (int i = 0; i < 3; ++i)
    y[i] = static_cast<float>(op.Rotation[i][0]) * x[0] + static_cast<float>(op.Rotation[i][1]) * x[1] +
           static_cast<float>(op.Rotation[i][2]) * x[2] + op.Translation[i];
  return y;
}

inline float fractional_gap(const Vec3f& a, const Vec3f& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// A label as it stands in the listings: five characters, blank-padded.
inline std::string label5(const std::string& label) { return text::pad_to(label, 5); }

inline std::string shift_text(const Vec3f& v) {
  std::string text;
  string_utilities::frac_trans_1dig(v, text);
  return text;
}

// The operators combined with the inversion, two per line of 80 characters.
inline void list_inverted_operators(const Group_Symmetry_Type& group, int unit, bool blank_before = true) {
  if (blank_before) fio::write_record(unit, "");
  fio::write_record(unit, " => Symmetry operators combined with inversion centre:");
  const int r = group.Num_Reduced;
  std::string line(80, ' ');
  bool filled = false;
  int printed = 0;
  const auto flush = [&] {
    if (filled && printed < 12) {
      fio::write_record(unit, text::trimmed(line));
      ++printed;
    }
    line.assign(80, ' ');
    filled = false;
  };
  for (int j = r + 1; j <= 2 * r; ++j) {
    const std::string text = j - 1 < static_cast<int>(group.SymopSymb.size())
                                 ? std::string(text::trimmed(group.SymopSymb[static_cast<std::size_t>(j - 1)]))
                                 : std::string();
    const std::string entry = fio::fmt("(A,I2,A,A)", " => SYMM(", j, "): ", text);
    if (j % 2 == 1) {
      line.replace(0, std::min<std::size_t>(entry.size(), 80), entry.substr(0, 80));
      filled = true;
    } else {
      line.replace(35, std::min<std::size_t>(entry.size(), 45), entry.substr(0, 45));
      filled = true;
      flush();
    }
  }
  flush();
}

inline constexpr const char* operator_columns =
    " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.";

inline void distance_header(int unit, float dmax, const std::string& label, const Vec3f& xo,
                            const char* columns = operator_columns) {
  fio::write_record(unit, "");
  fio::write_record(unit, "");
  fio::write_record(unit, "    -------------------------------------------------------------------");
  fio::write_formatted(unit, "(A,F8.4,A,A,3F8.4)", "    Distances less than", dmax, "  to atom: ", label, xo);
  fio::write_record(unit, "    -------------------------------------------------------------------");
  for (int i = 0; i < 4; ++i) fio::write_record(unit, "");
  fio::write_record(unit, columns);
  fio::write_record(unit, "");
  fio::write_record(unit, "");
}

// Lowest and highest whole-cell shift along axis m that can bring the image y
// (plus a centring translation, each component in [0, 1)) within dmax of xo:
// the bound comes from the plane spacing, so it holds in oblique cells too.
// False (lo and hi left as they were) when a bound is not a number or lies
// outside the range of an int; the search refuses such input beforehand.
inline bool shift_range(float xo, float y, float dmax, float rec_length, int& lo, int& hi) {
  const float reach = dmax * rec_length;
  const float low = std::floor(xo - y - 1.0f - reach);
  const float high = std::ceil(xo - y + reach);
  constexpr float int_limit = 2.0e9f;
  if (!(low >= -int_limit && low <= int_limit && high >= -int_limit && high <= int_limit)) return false;
  lo = static_cast<int>(low);
  hi = static_cast<int>(high);
  return true;
}

// Header of the angle block of one central atom.
inline void angle_header(int unit, const std::string& label, const Vec3f& xo) {
  fio::write_record(unit, "");
  fio::write_record(unit, "");
  fio::write_record(unit, "   -------------------------------------------------------");
  fio::write_formatted(unit, "(A,A,3F8.4)", "   -  Angles around atom: ", label, xo);
  fio::write_record(unit, "   -------------------------------------------------------");
  fio::write_record(unit, "");
}

inline std::vector<Vec3f> lattice_of(const Group_Symmetry_Type& group) {
  std::vector<Vec3f> lattice = group.Latt_trans;
  if (lattice.empty()) lattice.push_back({0.0f, 0.0f, 0.0f});
  const auto n = static_cast<std::size_t>(std::max(group.Num_Latt, 1));
  if (lattice.size() > n) lattice.resize(n);
  return lattice;
}

// One neighbour of a centre: the image x1 = y + t of point `atom` (from 1)
// by operator `op` (from 1; 1 when the points are taken as they stand), t
// the centring translation plus the whole-cell shift, at distance d.
struct Neighbour_Hit {
  int atom = 0;
  int op = 0;
  Vec3f x1{};
  Vec3f t{};
  float d = 0.0f;
};

// The neighbour search every distance routine of the module shares. The
// images of the points (each operator, then each centring translation) are
// made once, reduced into the cell and sorted into a grid of boxes no thinner
// than the search radius; the neighbours of a centre are taken from the boxes
// its window reaches, with the lattice shifts that bring them there. A centre
// gets exactly the neighbours, in the order, of a search point by point,
// operator by operator, whole-cell shift by shift (t1, t2, t3 ascending)
// and centring translation by translation: an image is dropped when
// |x1(m) - xo(m)| / a*(m) > dmax on some axis, when it lies within 0.001
// (sum of the fractional differences) of xo or of an image of the same point
// already accepted, and accepted when 0.001 <= d <= dmax, d the length of
// Cr_Orth_cel (x1 - xo) computed as that search computes it.
class Cell_Search {
 public:
  using Operators = std::span<const crystallographic_symmetry::Seitz_Operator_Type>;
  // Makes the images of points under each of ops (absent: the points as
  // they stand) with each translation of lattice. label_of(k) names point k (from 1) in a
  // refusal. False, with the error state set, for a cell without finite
  // positive lengths and reciprocal lengths, a distance limit that is not a
  // number, spans more than a million cells or reaches more than four million
  // images, or a point with a coordinate that is not finite or beyond 10000
  // in size.
  bool prepare(const crystal_metrics::Cell_Type& cell, std::optional<Operators> ops, std::span<const Vec3f> lattice, std::span<const Vec3f> points, float dmax,
               const std::function<std::string(int)>& label_of);
  // The neighbours of xo, a point of the list or one as near the cell, in
  // the order of the point-by-point search; hits is emptied first.
  void find(const Vec3f& xo, std::vector<Neighbour_Hit>& hits);

 private:
  struct Image {
    int atom = 0, op = 0, centring = 0;
    Vec3f y{};                   // the operator's image of the point
    Vec3f c{};                   // the centring translation
    std::array<int, 3> whole{};  // floor(y + c)
  };
  // An image that passed every test but the duplicate filter, with the key
  // of the point-by-point order: (atom, op), the shift, the centring.
  struct Candidate {
    std::uint64_t atom_op = 0;
    std::array<int, 3> shift{};
    int centring = 0;
    int image = 0;
    float d = 0.0f;
  };
  const crystal_metrics::Cell_Type* cell_ = nullptr;
  float dmax_ = 0.0f;
  bool none_ = true;  // no neighbour can be found
  std::array<int, 3> boxes_{};
  std::array<double, 3> window_{};  // half-width of a centre's window, in cell units
  float radius2_ = 0.0f;            // square of the widened radius of the first test
  std::vector<Image> images_;       // box by box
  std::vector<float> cx_, cy_, cz_;  // Cartesian position of each image reduced into the cell
  std::vector<int> box_start_;      // first image of each box, and the end
  std::vector<Candidate> candidates_;
  // The hits of the current atom by the box of 1/500 in fractional
  // coordinates that holds each: an image within 0.001 (sum of the
  // fractional differences) of an accepted one lies in one of the 27 boxes
  // around it, so that the duplicate filter looks at those alone.
  struct Box_Hash {
    std::size_t operator()(const std::array<std::int64_t, 3>& k) const {
      const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
      return static_cast<std::size_t>(u(k[0]) * 0x9E3779B97F4A7C15ULL ^ u(k[1]) * 0xC2B2AE3D27D4EB4FULL ^
                                      u(k[2]) * 0x165667B19E3779F9ULL);
    }
  };
  std::unordered_multimap<std::array<std::int64_t, 3>, std::size_t, Box_Hash> accepted_;
};

// The neighbours of every centre, found before anything is listed, so that
// a limit whose listing could not be read is refused with the number of
// lines it would give. False, with the error state set and hits emptied,
// when the centres have more than max_listed_distances neighbours, or when
// angle_limit exceeds 0.001 and the pairs of neighbours at 0.001 to
// angle_limit from their centre are more than max_listed_angles.
bool find_listable(Cell_Search& search, std::span<const Vec3f> centres, float dmax, float angle_limit,
                   std::vector<std::vector<Neighbour_Hit>>& hits);

}  // namespace tlvr::geometry::neighbour_search

// ---- Restraint-help file and CIF geometry loops ------------------------------
// Records per neighbour and per angle, made during the neighbour search with
// standard deviations and written at the end of the search.

namespace tlvr::geometry::restraints {

// One neighbour as the records need it.
struct Neighbour_Record {
  int op = 0;            // operator number in the group's list
  Vec3f shift{};         // whole-cell shift
  Vec3f full{};          // shift plus the operator's translation
  std::string label;     // atom label
  std::string name;      // five-character display name
  float d = 0, sigma = 0;
};

struct Outputs {
  int restraint_unit = -1;  // > 0 when the restraint file is open
  int cif_unit = -1;        // > 0 when the CIF blocks are written
  std::vector<int> rotation_number;
  std::vector<std::string> distance_table, distance_keywords, angle_keywords;
  std::vector<std::string> cif_bonds, cif_angles;
};

// Opens the restraint file (replacing it) and writes its header; writes the
// CIF header. A restraint file that cannot be opened sets the error state and
// is left out; the search goes on.
void open_outputs(Outputs& out, const crystallographic_symmetry::Group_Symmetry_Type& group,
                  std::optional<int> restraint_unit, std::optional<int> cif_unit,
                  const std::optional<std::string>& restraint_file);
void distance_record(Outputs& out, const Neighbour_Record& centre, const Neighbour_Record& k);
void angle_help(Outputs& out, const std::string& label);
void angle_records(Outputs& out, const Neighbour_Record& centre, const Neighbour_Record& m, const Neighbour_Record& n,
                   float theta0, float s0, float theta_m, float sm, float theta_n, float sn);
void close_outputs(Outputs& out);

}  // namespace tlvr::geometry::restraints
