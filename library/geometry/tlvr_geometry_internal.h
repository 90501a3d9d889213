// Pieces shared by the neighbour searches of the geometry module: vector
// arithmetic on fractional points, the shift range of a search, and the
// header lines and texts of the distance listings; the records of the
// restraint-help file and of the CIF geometry loops that the search with
// standard deviations writes at its end.
#pragma once

#include <algorithm>  // min
#include <cmath>      // fabs, floor, ceil, sqrt
#include <optional>
#include <string>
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
inline void shift_range(float xo, float y, float dmax, float rec_length, int& lo, int& hi) {
  const float reach = dmax * rec_length;
  lo = static_cast<int>(std::floor(xo - y - 1.0f - reach));
  hi = static_cast<int>(std::ceil(xo - y + reach));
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

// Every candidate image of y within dmax of xo: x1 = y + T with T a centring
// translation plus a whole-cell shift, past the plane filter and a duplicate
// test against the positions already accepted (which start with xo).
template <class Visit>
void images_within(const Vec3f& xo, const Vec3f& y, float dmax, const crystal_metrics::Cell_Type& cell,
                   const std::vector<Vec3f>& lattice, std::vector<Vec3f>& accepted, Visit&& visit) {
  const Vec3f& rec = cell.Rec_Lengths;
  int lo[3], hi[3];
  for (int m = 0; m < 3; ++m) shift_range(xo[m], y[m], dmax, rec[m], lo[m], hi[m]);
  for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
    for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
      for (int t3 = lo[2]; t3 <= hi[2]; ++t3)
        for (const Vec3f& c : lattice) {
          const Vec3f t{c[0] + static_cast<float>(t1), c[1] + static_cast<float>(t2), c[2] + static_cast<float>(t3)};
          const Vec3f x1{y[0] + t[0], y[1] + t[1], y[2] + t[2]};
          bool outside = false;
          for (int m = 0; m < 3; ++m)
            if (rec[m] > 0.0f && std::fabs(x1[m] - xo[m]) / rec[m] > dmax) outside = true;
          if (outside) continue;
          bool seen = false;
          for (const Vec3f& p : accepted)
            if (fractional_gap(p, x1) <= 0.001f) {
              seen = true;
              break;
            }
          if (seen) continue;
          const float d = cartesian_length(cell.Cr_Orth_cel, {x1[0] - xo[0], x1[1] - xo[1], x1[2] - xo[2]});
          if (d > dmax || d < 0.001f) continue;
          accepted.push_back(x1);
          if (!visit(x1, t, d)) return;
        }
}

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
