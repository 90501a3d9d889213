// The reciprocal-space grid of a numor, its cuts and projections, and the
// detector frame images of the two-dimensional detector mode.
#include "reciprocal_grid.h"

#include <algorithm>
#include <cmath>

#include "tlvr_diffractometer_geometry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"

namespace vantor2006::detector {

namespace nd = tlvr::numor_data;
namespace dg = tlvr::diffractometer_geometry;
namespace fio = tlvr::fortran_io;

namespace {

// Rounding to the nearest integer, halves away from zero.
long long nint(double x) { return std::llround(x); }

// Real h, k, l of pixel (row, column) of a frame.
std::array<float, 3> pixel_hkl(int row, int column, int frame, const nd::Crystal_Scan_Type& scan) {
  dg::Vec3f z{};
  dg::Detector_Pixel_Vector(row, column, frame, scan, z);
  // The inverse UB is read from shared state at each call, so the h, k, l of a pixel, and a grid
  // binned from them, belong to the UB in use at that moment.
  const nd::Matrix3& m = nd::Current_UB_Inv;
  std::array<float, 3> q{};
  for (int c = 0; c < 3; ++c) q[c] = m[c][0] * z[0] + m[c][1] * z[1] + m[c][2] * z[2];
  return q;
}

// The count of pixel `pixel` (from 1) of frame `frame`, 0 where the table
// has none.
float pixel_count(const nd::Crystal_Scan_Type& scan, int pixel, int frame) {
  return scan.counts.holds(pixel, frame) ? scan.counts(pixel, frame) : 0.0f;
}

}  // namespace

// min and step must be set before the call, because the axes are worked out from them; max is not
// used. Negative counts become 0, and a single axis of 0 cells leaves the grid without cells. With
// min 0.5, step 0.25 and 3 cells an axis reads 0.5, 0.75, 1.0.
void Reciprocal_Grid::allocate(int nh, int nk, int nl) {
  n_h = std::max(nh, 0);
  n_k = std::max(nk, 0);
  n_l = std::max(nl, 0);
  cells.assign(static_cast<std::size_t>(n_h) * n_k * n_l, 0.0f);
  const auto axis = [&](std::vector<float>& a, int n, int c) {
    a.resize(static_cast<std::size_t>(n));
    // One multiplication from min per value keeps rounding errors from adding up along a long
    // axis, as they would with repeated addition.
    for (int m = 1; m <= n; ++m) a[m - 1] = min[c] + static_cast<float>(m - 1) * step[c];
  };
  axis(h_axis, n_h, 0);
  axis(k_axis, n_k, 1);
  axis(l_axis, n_l, 2);
}

// Cells are centred on their axis values and reach half a step to either side. With min 0, step
// 0.25 and 4 cells, 0.6 gives 2.4, rounded to 2, plus 1: cell 3, whose axis value is 0.5. Callers
// must test each component for 0 before they pass it to index, which counts from 1.
std::array<int, 3> Grid_Cell_Of(const Reciprocal_Grid& grid, const std::array<float, 3>& hkl) {
  const std::array<int, 3> n{grid.n_h, grid.n_k, grid.n_l};
  std::array<int, 3> cell{};
  for (int c = 0; c < 3; ++c) {
    // A zero step: the axis has its one cell.
    const long long m =
        grid.step[c] > 0.0f ? nint((static_cast<double>(hkl[c]) - grid.min[c]) / grid.step[c]) + 1 : 1;
    // The range is tested on the long long, before the narrowing, so a value far outside the grid
    // cannot wrap round into a valid cell.
    cell[c] = (m >= 1 && m <= n[c]) ? static_cast<int>(m) : 0;
  }
  return cell;
}

void Complete_Empty_Cells(Reciprocal_Grid& grid) {
  // Neighbours are read from this copy, so a cell filled earlier in the loops does not feed the
  // next one and the result does not depend on the loop order.
  const std::vector<float> copy = grid.cells;
  const auto at = [&](int h, int k, int l) { return copy[grid.index(h, k, l)]; };
  // Leaving out the first and last cell keeps all six neighbours inside the grid. With fewer than
  // 3 cells along one of the axes nothing is changed.
  for (int l = 2; l <= grid.n_l - 1; ++l)
    for (int k = 2; k <= grid.n_k - 1; ++k)
      for (int h = 2; h <= grid.n_h - 1; ++h) {
        // The test looks at the value, not at the hits, so a cell that pixels did reach with a
        // mean of 0 is replaced as well. Neighbours of 6, 0, 0, 0, 0, 0 give 1; six neighbours of
        // 0 leave 0.
        if (grid.at(h, k, l) >= 0.001f) continue;
        grid.at(h, k, l) = (at(h - 1, k, l) + at(h + 1, k, l) + at(h, k - 1, l) + at(h, k + 1, l) +
                            at(h, k, l - 1) + at(h, k, l + 1)) /
                           6.0f;
      }
}

bool Build_Reciprocal_Grid(const nd::Crystal_Scan_Type& scan, Reciprocal_Grid& grid, std::ostream& out,
                           Grid_Build_Progress* progress) {
  const int nv = dg::Area_Detector_Parameters.nv, nh = dg::Area_Detector_Parameters.nh;
  const int nf = scan.n_frames;
  // The three counts are divisors in the rescaling below, so none of them may be 0 past this
  // point.
  if (nf <= 0 || nv <= 0 || nh <= 0) return false;

  // 1. Bounds: the scan's h, k, l range widened by the eight corners.
  std::array<float, 3> lo = scan.hkl_min, hi = scan.hkl_max;
  // With one frame, row or column the same corner is visited twice, which does not alter a minimum
  // or maximum.
  for (const int f : {1, nf})
    for (const int i : {1, nv})
      for (const int j : {1, nh}) {
        const std::array<float, 3> q = pixel_hkl(i, j, f, scan);
        for (int c = 0; c < 3; ++c) {
          lo[c] = std::min(lo[c], q[c]);
          hi[c] = std::max(hi[c], q[c]);
        }
      }

  // 2. Steps at the centre voxel: the largest change of each component
  // towards the next pixel of a row, of a column and the next frame (a
  // detector or scan of one pixel or frame has no next one there).
  const int ci = std::max(nv / 2, 1), cj = std::max(nh / 2, 1), cf = std::max(nf / 2, 1);
  const std::array<float, 3> centre = pixel_hkl(ci, cj, cf, scan);
  std::array<float, 3> step{};
  const auto widen = [&](int i, int j, int f) {
    if (i > nv || j > nh || f > nf) return;
    const std::array<float, 3> q = pixel_hkl(i, j, f, scan);
    // The largest of the three changes wins for each component: if h changes by 0.01 along the
    // row, 0.002 along the column and 0.03 to the next frame, its step is 0.03. A component that
    // does not change in any direction keeps step 0.
    for (int c = 0; c < 3; ++c) step[c] = std::max(step[c], std::abs(q[c] - centre[c]));
  };
  widen(ci + 1, cj, cf);
  widen(ci, cj + 1, cf);
  widen(ci, cj, cf + 1);

  // 3.-4. Ranges and initial divisions, reported.
  std::array<float, 3> range{};
  std::array<int, 3> divisions{};
  for (int c = 0; c < 3; ++c) {
    range[c] = hi[c] - lo[c];
    divisions[c] = step[c] > 0.0f ? static_cast<int>(nint(range[c] / step[c])) : 1;
  }
  // The steps in inverse angstrom: times the lengths of a*, b*, c* (the
  // columns of the UB in use).
  std::array<float, 3> step_inv_angstrom{};
  for (int c = 0; c < 3; ++c) {
    const nd::Matrix3& ub = nd::Current_UB;
    const float len = std::sqrt(ub[0][c] * ub[0][c] + ub[1][c] * ub[1][c] + ub[2][c] * ub[2][c]);
    step_inv_angstrom[c] = step[c] * len;
  }
  // Written before the rescaling, so the divisions and steps reported are the initial ones and can
  // differ from those stored in the grid.
  out << fio::list_record("       h-min(r.l.u.) : ", lo[0], lo[1], lo[2]) << '\n'
      << fio::list_record("       h-max(r.l.u.) : ", hi[0], hi[1], hi[2]) << '\n'
      << fio::list_record("     h-range(r.l.u.) : ", range[0], range[1], range[2]) << '\n'
      << fio::list_record("   Initial divisions : ", divisions[0], divisions[1], divisions[2]) << '\n'
      << fio::list_record("     h-steps(r.l.u.) : ", step[0], step[1], step[2]) << '\n'
      << fio::list_record("   h-steps(1/angstr) : ", step_inv_angstrom[0], step_inv_angstrom[1],
                          step_inv_angstrom[2])
      << '\n';

  // 5. Rescaling to about as many cells as the numor has pixels.
  const double cells = static_cast<double>(std::max(divisions[0], 1)) * std::max(divisions[1], 1) *
                       std::max(divisions[2], 1);
  // Multiplying all three steps by s divides the number of cells by s cubed, hence the cube root.
  // Divisions of 60, 50 and 40 make 120000 cells; for 10 frames of 30 x 50 pixels, 15000 in all,
  // the ratio is 8 and s is 2, so the steps double and 30 x 25 x 20 cells remain.
  const double s = std::cbrt(cells / (static_cast<double>(nf) * nh * nv));
  std::array<int, 3> n{};
  for (int c = 0; c < 3; ++c) {
    step[c] = static_cast<float>(step[c] * s);
    // Divisions are counted again from the unchanged range and the new step; an axis with step 0
    // stays at one cell whatever s is.
    n[c] = step[c] > 0.0f ? static_cast<int>(nint(range[c] / step[c])) : 1;
  }

  // 6.-7. Axes and zero cells.
  grid.min = lo;
  grid.max = hi;
  grid.step = step;
  // Must follow the assignments of min and step, from which it computes the axes.
  grid.allocate(n[0], n[1], n[2]);
  grid.built = false;
  // Runs parallel to the cells, with the same index, and counts the pixels summed into each one.
  std::vector<int> hits(grid.cells.size(), 0);

  // 8. Binning: each pixel into the cell whose axis values are nearest.
  for (int f = 1; f <= nf; ++f) {
    if (progress != nullptr) {
      // A stop here leaves sums, not means, in the cells, and the earlier contents of the grid are
      // already gone; built stays false to tell a reader so.
      if (progress->cancel.load()) return false;
      progress->frames_done.store(f - 1);
    }
    for (int i = 1; i <= nv; ++i)
      for (int j = 1; j <= nh; ++j) {
        const std::array<int, 3> cell = Grid_Cell_Of(grid, pixel_hkl(i, j, f, scan));
        // A pixel outside the grid in one component is left out of both the sum and the hits, so
        // it does not pull down the mean of an edge cell.
        if (cell[0] == 0 || cell[1] == 0 || cell[2] == 0) continue;
        const std::size_t at = grid.index(cell[0], cell[1], cell[2]);
        hits[at] += 1;
        // The fraction of a count is dropped before summing. Row 3, column 5 of a detector with 64
        // pixels per row is pixel 2 * 64 + 5 = 133. A pixel without a count adds 0 but has already
        // been counted as a hit, so it lowers the mean.
        grid.cells[at] += std::trunc(pixel_count(scan, (i - 1) * nh + j, f));
      }
  }
  if (progress != nullptr) progress->frames_done.store(nf);

  // 9.-12. Means, then the empty interior cells from their neighbours.
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
    if (hits[c] != 0) grid.cells[c] /= static_cast<float>(hits[c]);
  // Has to come after the division: both the 0.001 limit and the neighbours' average are meant for
  // means, not for sums over differing numbers of pixels.
  Complete_Empty_Cells(grid);
  grid.built = true;
  return true;
}

void Setup_Pixel_Image(int npix_x, int npix_y, Detector_Image& image) {
  image = Detector_Image{};
  image.zone = {1.0f, static_cast<float>(npix_x), 1.0f, static_cast<float>(npix_y)};
  image.npix_frame = npix_x * npix_y;
  // On this return nx and ny are still 0 from the reset, so has_cells is false, while zone and
  // npix_frame already carry the sizes passed in.
  if (npix_x <= 0 || npix_y <= 0) return;
  image.nx = npix_x;
  image.ny = npix_y;
  image.values.assign(static_cast<std::size_t>(npix_x) * npix_y, 0.0f);
  image.x_axis.resize(static_cast<std::size_t>(npix_x));
  image.y_axis.resize(static_cast<std::size_t>(npix_y));
  for (int i = 1; i <= npix_x; ++i) image.x_axis[i - 1] = static_cast<float>(i);
  for (int j = 1; j <= npix_y; ++j) image.y_axis[j - 1] = static_cast<float>(j);
}

// Works in place, so a second call would scale values already scaled. The limit of 1 for the
// logarithm keeps results from going negative: 0.5 and 1 both give 0. A scale other than 1 or 2
// changes nothing.
void Apply_Intensity_Scale(int scale, std::vector<float>& values) {
  if (scale == 1) {
    for (float& v : values) v = v >= 1.0f ? std::log(v) : 0.0f;
  } else if (scale == 2) {
    for (float& v : values) v = v > 0.0f ? std::sqrt(v) : 0.0f;
  }
}

void Sum_Detector_Frames(const nd::Crystal_Scan_Type& scan, int frame, bool projection, int scale,
                         Detector_Image& image) {
  // Clearing first lets the same image be filled again for another frame without adding to the
  // previous one.
  std::fill(image.values.begin(), image.values.end(), 0.0f);
  const int first = projection ? 1 : frame, last = projection ? scan.n_frames : frame;
  for (int f = first; f <= last; ++f)
    for (int j = 1; j <= image.ny; ++j)
      for (int i = 1; i <= image.nx; ++i) image.at(i, j) += pixel_count(scan, (j - 1) * image.nx + i, f);
  // The scale is applied to the finished sum: frames with 9 and 16 counts in a pixel give a square
  // root of 5, not 3 + 4 = 7.
  Apply_Intensity_Scale(scale, image.values);
}

void Extract_Reciprocal_Slice(const Reciprocal_Grid& grid, View_Axis view, int index, bool projection, int scale,
                              Detector_Image& image) {
  image = Detector_Image{};
  // The in-plane axes (x, y) and the viewing axis, as cell indices of the grid.
  const std::vector<float>* xa = &grid.h_axis;
  const std::vector<float>* ya = &grid.k_axis;
  int depth = grid.n_l;
  if (view == View_Axis::k) {
    ya = &grid.l_axis;
    depth = grid.n_k;
  } else if (view == View_Axis::h) {
    xa = &grid.k_axis;
    ya = &grid.l_axis;
    depth = grid.n_h;
  }
  // Turns in-plane x, y and depth d back into h, k, l order; it must agree with the axes chosen
  // above, or the values would be drawn against the wrong coordinates.
  const auto cell = [&](int x, int y, int d) {
    switch (view) {
      case View_Axis::l: return grid.at(x, y, d);
      case View_Axis::k: return grid.at(x, d, y);
      case View_Axis::h: break;
    }
    return grid.at(d, x, y);
  };
  image.nx = static_cast<int>(xa->size());
  image.ny = static_cast<int>(ya->size());
  image.x_axis = *xa;
  image.y_axis = *ya;
  image.npix_frame = image.nx * image.ny;
  // The sizes come from the axes, so an empty one is caught here, before front and back are called
  // on it for the zone.
  if (!image.has_cells()) {
    image.nx = image.ny = 0;
    return;
  }
  image.values.assign(static_cast<std::size_t>(image.nx) * image.ny, 0.0f);
  const int first = projection ? 1 : index, last = projection ? depth : index;
  // The two clamps make the loop empty for a cut outside the grid: index 0 runs from 1 to 0, and
  // depth + 1 runs from depth + 1 to depth.
  for (int d = std::max(first, 1); d <= std::min(last, depth); ++d)
    for (int y = 1; y <= image.ny; ++y)
      for (int x = 1; x <= image.nx; ++x) image.at(x, y) += cell(x, y, d);
  image.zone = {image.x_axis.front(), image.x_axis.back(), image.y_axis.front(), image.y_axis.back()};
  Apply_Intensity_Scale(scale, image.values);
}

std::string Detector_Image_Title(bool reciprocal, bool projection, View_Axis view, const Reciprocal_Grid& grid,
                                 int numor, int frame) {
  if (!reciprocal) {
    if (projection) return "2D contour plot of projection for all frames";
    return fio::fmt("(a,i7,a,i3)", "2D contour plot, Numor: ", numor, "  Frame: ", frame);
  }
  const char letter = view == View_Axis::l ? 'L' : (view == View_Axis::k ? 'K' : 'H');
  if (projection) return std::string("Reciprocal Space contour plot projection along ") + letter + ":";
  const std::vector<float>& axis =
      view == View_Axis::l ? grid.l_axis : (view == View_Axis::k ? grid.k_axis : grid.h_axis);
  // In the reciprocal view frame is the cell number along the viewing axis, not a detector frame;
  // outside the axis the title shows 0.
  const float value = frame >= 1 && frame <= static_cast<int>(axis.size()) ? axis[frame - 1] : 0.0f;
  return fio::fmt("(a,f8.3)", std::string("Reciprocal Space contour plot cut at q") + letter + ":", value);
}

std::array<std::string, 2> Detector_Axis_Titles(bool reciprocal, View_Axis view) {
  if (!reciprocal) return {"X-Horizontal PIXEL", "Y-Vertical PIXEL"};
  switch (view) {
    case View_Axis::l: return {" H-(r.l.u.)", " K-(r.l.u.)"};
    case View_Axis::k: return {" H-(r.l.u.)", " L-(r.l.u.)"};
    case View_Axis::h: break;
  }
  return {" K-(r.l.u.)", " L-(r.l.u.)"};
}

}  // namespace vantor2006::detector
