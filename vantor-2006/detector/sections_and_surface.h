// The one-dimensional plots and the zone surface of the two-dimensional
// detector mode, as data: the cross section of the image along a line, the
// omega scan of a numor (one total count per frame), their plot ranges, the
// cells of a zone of the image, and the quadrilateral mesh, eye distance
// and turning of the zone surface.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "reciprocal_grid.h"
#include "tlvr_numor_data.h"

namespace vantor2006::detector {

inline constexpr int section_samples = 50;

// 50 points evenly spaced from the press point to the release point.
std::vector<std::array<float, 2>> Section_Line_Points(const std::array<float, 2>& from,
                                                       const std::array<float, 2>& to);

// The instruments whose images have a cross section and an omega scan.
bool Has_Section_Plots(std::string_view instrument);

// The image sampled bilinearly at each point, in the cell of the image's
// axes that holds it (a point outside the image takes the nearest edge).
// The values are those of the image (already scaled).
std::vector<float> Section_Profile(const Detector_Image& image, const std::vector<std::array<float, 2>>& points);

// The total count (row 3 of the frame table) of each frame 1..n_frames the
// numor has, in the intensity scale (0 linear, 1 ln of counts > 0, 2 the
// square root of counts > 0; 0 otherwise).
std::vector<float> Omega_Profile(const tlvr::numor_data::Crystal_Scan_Type& scan, int n_frames, int scale);

// The plot range (x min, x max, y min, y max) of a profile: x from x_first
// to x_last ordered, y 0.9 times the smallest to 1.1 times the largest
// value; a range of zero width or height is widened by 0.5 on each side.
std::array<float, 4> Profile_Range(float x_first, float x_last, const std::vector<float>& values);

// The cells (i1, i2, j1, j2) of the image that a zone in plot units covers:
// on detector pixels the nearest whole pixels, in a reciprocal cut the
// cells of its axes that hold the limits; clipped to the image.
std::array<int, 4> Zone_Cells(const Detector_Image& image, bool reciprocal, const std::array<float, 4>& zone);

// The surface of a zone: vertices (x, y, height) row by row, and one
// quadrilateral (four vertex numbers from 1) per cell.
struct Zone_Surface {
  std::array<int, 4> cells{};  // i1, i2, j1, j2
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<int, 4>> facets;
};
// The surface, or nothing for a zone three or fewer cells across or down
// (or with its limits reversed): "You need to increase the zone to PLOT".
std::optional<Zone_Surface> Build_Zone_Surface(const Detector_Image& image, bool reciprocal,
                                               const std::array<float, 4>& zone);
inline constexpr const char* zone_too_small = "You need to increase the zone to PLOT";

// The eye distance after one wheel step forward (nearer, not below 10) or
// backward (farther, not above 500).
float Wheel_Distance(float d, bool forward);
// The turns (degrees about y, then about x) of a drag from `start` to `now`
// (window pixels) in a drawing area `width` pixels wide: 180 degrees per
// width.
std::array<float, 2> Drag_Turn(const std::array<int, 2>& start, const std::array<int, 2>& now, int width);

}  // namespace vantor2006::detector
