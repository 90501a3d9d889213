// The images of the two-dimensional detector mode: the reciprocal-space grid
// built from every pixel of every frame of a single-crystal numor, its cuts
// and projections along H, K or L, the image of one detector frame or the
// sum of all frames, the intensity scales and the image titles.
//
// Pixel order, one everywhere: the counts of a frame hold the pixel of
// detector row `row` and column `column` at (row - 1) * (pixels per row) +
// column, and the scattering vector of that pixel is the library's
// Detector_Pixel_Vector(row, column, frame, scan).
#pragma once

#include <array>
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "tlvr_numor_data.h"

namespace vantor2006::detector {

// Mean counts on a regular h, k, l grid (cells counted from 1, h fastest).
struct Reciprocal_Grid {
  int n_h = 0, n_k = 0, n_l = 0;
  std::vector<float> h_axis, k_axis, l_axis;  // [m - 1]: value of cell m
  std::vector<float> cells;                   // n_h * n_k * n_l
  std::array<float, 3> min{}, max{}, step{};  // per h, k, l
  bool built = false;

  float& at(int h, int k, int l) { return cells[index(h, k, l)]; }
  float at(int h, int k, int l) const { return cells[index(h, k, l)]; }
  std::size_t index(int h, int k, int l) const {
    return static_cast<std::size_t>(h - 1) +
           static_cast<std::size_t>(n_h) * (static_cast<std::size_t>(k - 1) +
                                            static_cast<std::size_t>(n_k) * static_cast<std::size_t>(l - 1));
  }
  // Allocates n_h x n_k x n_l zero cells and the axes from min and step.
  void allocate(int nh, int nk, int nl);
};

// The progress of a build another thread may watch: the frames binned so
// far, and a request to stop.
struct Grid_Build_Progress {
  std::atomic<int> frames_done{0};
  std::atomic<bool> cancel{false};
};

// Builds the grid from the numor with the stored detector geometry and the
// current instrument's inverse UB; writes the six lines of bounds, ranges,
// divisions and steps to `out`. A step of 0 on an axis gives it one cell; a
// pixel the numor's table lacks counts 0. False (grid untouched) for a numor
// without frames or a detector geometry without pixels; false too, with the
// grid left unbuilt, when the progress asks to stop (looked at frame by
// frame).
bool Build_Reciprocal_Grid(const tlvr::numor_data::Crystal_Scan_Type& scan, Reciprocal_Grid& grid,
                           std::ostream& out, Grid_Build_Progress* progress = nullptr);

// The grid's cell of h, k, l (nearest axis value, from 1 in each
// component); 0 in a component outside the grid.
std::array<int, 3> Grid_Cell_Of(const Reciprocal_Grid& grid, const std::array<float, 3>& hkl);

// Every interior cell whose value is below 0.001 takes the mean of its six
// face neighbours as they were before the completion; border cells stay.
void Complete_Empty_Cells(Reciprocal_Grid& grid);

// One image of the mode: values(i, j) with the x index i fastest, the
// coordinates of its columns and rows, its zone (x min, x max, y min,
// y max) and its number of points.
struct Detector_Image {
  int nx = 0, ny = 0;
  std::vector<float> values;
  std::vector<float> x_axis, y_axis;
  std::array<float, 4> zone{};
  int npix_frame = 0;

  float& at(int i, int j) { return values[static_cast<std::size_t>(j - 1) * nx + (i - 1)]; }
  float at(int i, int j) const { return values[static_cast<std::size_t>(j - 1) * nx + (i - 1)]; }
  // An image with at least one cell along each axis.
  bool has_cells() const { return nx > 0 && ny > 0; }
};

// The pixel grid of a detector of npix_x x npix_y pixels: zero values,
// axes 1..n, zone (1, npix_x, 1, npix_y). Nothing allocated for no pixels.
void Setup_Pixel_Image(int npix_x, int npix_y, Detector_Image& image);

enum class View_Axis { h, k, l };
// 0 linear, 1 natural logarithm of values >= 1 (others 0), 2 square root
// of values > 0 (others 0).
void Apply_Intensity_Scale(int scale, std::vector<float>& values);

// The frame (projection false) or the sum of frames 1..n_frames of the
// numor into the pixel image (sized by Setup_Pixel_Image), then the scale.
// Pixels or frames the numor's table lacks count 0.
void Sum_Detector_Frames(const tlvr::numor_data::Crystal_Scan_Type& scan, int frame, bool projection, int scale,
                         Detector_Image& image);

// The cut at cell `index` along the viewing axis, or the projection along
// it, as a new image with the two in-plane axes; then the scale. A cut
// outside the grid gives zeros; an axis without cells gives an image
// without cells (zone zero).
void Extract_Reciprocal_Slice(const Reciprocal_Grid& grid, View_Axis view, int index, bool projection, int scale,
                              Detector_Image& image);

// The graph title of the image view.
std::string Detector_Image_Title(bool reciprocal, bool projection, View_Axis view, const Reciprocal_Grid& grid,
                                 int numor, int frame);

// The axis titles of the image view: detector pixels, or the two in-plane
// axes of the cut.
std::array<std::string, 2> Detector_Axis_Titles(bool reciprocal, View_Axis view);

}  // namespace vantor2006::detector
