// The lattice translations of pelvan's spherical shell: every cell of the
// (super-)cell lattice whose atoms can pair with the central cell's at a
// distance of the r range, the origin first, by ascending length.
#include <algorithm>  // max
#include <cmath>      // sqrt, round, isfinite
#include <vector>

#include "pelvan.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace pelvan {

namespace {

Vec3f cartesian(const Cell_Type& cell, const Vec3f& v) {
  Vec3f t{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[r] += cell.Cr_Orth_cel[r][c] * v[c];
  return t;
}

float length_of(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Half-width of the search box along an axis of the given length.
int half_box(float r_out, float length) {
  return static_cast<int>(std::round(static_cast<double>(r_out) / static_cast<double>(length))) + 2;
}

}  // namespace

void Set_Shell_Indices(const Cell_Type& cell, float rmin, float r0, Lattice_Shell_Type& shell) {
  shell.translations.clear();
  shell.n_cells = 0;
  float d = 0.0f;
  for (const Vec3f& diagonal : {Vec3f{1, 1, 1}, Vec3f{-1, 1, 1}, Vec3f{1, -1, 1}, Vec3f{1, 1, -1}})
    d = std::max(d, length_of(cartesian(cell, diagonal)));
  const float r_out = r0 + d;
  const float r_in = std::max(rmin - d, 0.1f);

  // The cells the shell reaches are counted before its lists are made: a
  // shell of more than a million cells is refused, as every search over the
  // cells within a distance is.
  const auto& l = cell.Lengths;
  if (!(l[0] > 0.0f && l[1] > 0.0f && l[2] > 0.0f) ||
      !(tlvr::crystal_metrics::cells_within_reach(cell, r_out) <= tlvr::crystal_metrics::most_cells_within_reach))
    fatal_error("=> The spherical shell of radius " + tlvr::fortran_io::fmt("(F0.2)", r_out) +
                " angstrom around the cell reaches more than a million cells: give a shorter r range (PDF_R) "
                "or a smaller super-cell");
  const int ma = half_box(r_out, l[0]), mb = half_box(r_out, l[1]), mc = half_box(r_out, l[2]);

  std::vector<Vec3f> candidates{Vec3f{0.0f, 0.0f, 0.0f}};
  std::vector<float> squares{0.0f};
  const float in2 = r_in * r_in, out2 = r_out * r_out;
  for (int i = -ma; i <= ma; ++i)
    for (int j = -mb; j <= mb; ++j)
      for (int k = -mc; k <= mc; ++k) {
        const Vec3f v{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        const Vec3f t = cartesian(cell, v);
        const float s = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
        if (s < in2 || s > out2) continue;
        candidates.push_back(v);
        squares.push_back(s);
      }

  std::vector<int> order;
  tlvr::math_general::sort_r(squares, static_cast<int>(squares.size()), order);
  shell.n_cells = static_cast<int>(candidates.size());
  shell.translations.reserve(candidates.size());
  for (const int m : order) shell.translations.push_back(tlvr::at1(candidates, m));
}

}  // namespace pelvan
