// Cross sections, omega scans, zone cells and the zone surface of the
// detector mode.
#include "sections_and_surface.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "tlvr_density_maps.h"
#include "tlvr_math_general.h"
#include "tlvr_fixed_text.h"

namespace vantor2006::detector {

namespace nd = tlvr::numor_data;
namespace mg = tlvr::math_general;

namespace {

// The cell (from 1) of an increasing axis that holds x, and the offset of x
// in it (0 to 1). Outside the axis: the edge cell at offset 0 or 1. An axis
// of one value: that value at offset 0.
std::pair<int, float> cell_of(const std::vector<float>& axis, float x) {
  // Neighbouring cells share an axis value, and the lower cell takes it: on the axis 1, 2, 3, 4
  // the value 2.5 gives cell 2 at offset 0.5, and 2 gives cell 1 at offset 1. The axis must
  // increase, since the search stops at the first interval that fits.
  const int n = static_cast<int>(axis.size());
  if (n < 2) return {1, 0.0f};
  if (x <= axis[0]) return {1, 0.0f};
  if (x >= axis[n - 1]) return {n - 1, 1.0f};
  int j = 1;
  while (j < n - 1 && !(axis[j - 1] <= x && x <= axis[j])) ++j;
  const float width = axis[j] - axis[j - 1];
  // Two equal axis values give a cell of no width; offset 0 avoids dividing by it.
  return {j, width > 0.0f ? (x - axis[j - 1]) / width : 0.0f};
}

long long nint(float x) { return std::llround(static_cast<double>(x)); }

}  // namespace

std::vector<std::array<float, 2>> Section_Line_Points(const std::array<float, 2>& from,
                                                       const std::array<float, 2>& to) {
  mg::Matrix<float> xp;
  mg::points_in_line2d(from, to, section_samples, xp);
  std::vector<std::array<float, 2>> points(section_samples);
  // The library returns one point per column, x in row 1 and y in row 2, counted from 1.
  for (int i = 1; i <= section_samples; ++i) points[i - 1] = {xp(1, i), xp(2, i)};
  return points;
}

bool Has_Section_Plots(std::string_view instrument) {
  // Blanks around the name are ignored, but the comparison is exact in case and length.
  const std::string_view name = tlvr::text::trimmed(instrument);
  return name == "KS8" || name == "KR4" || name == "KS8new";
}

std::vector<float> Section_Profile(const Detector_Image& image, const std::vector<std::array<float, 2>>& points) {
  std::vector<float> profile(points.size(), 0.0f);
  // The profile keeps one value per point even without an image, so it can still be plotted
  // against the same points.
  if (!image.has_cells()) return profile;
  for (std::size_t p = 0; p < points.size(); ++p) {
    const auto [j, fx] = cell_of(image.x_axis, points[p][0]);
    const auto [k, fy] = cell_of(image.y_axis, points[p][1]);
    // On an axis of one value cell_of returns cell 1, and the upper neighbour would lie outside
    // the image; the limit makes both corners the same cell.
    const int j1 = std::min(j + 1, image.nx), k1 = std::min(k + 1, image.ny);
    profile[p] = tlvr::density_maps::Interpolate_Bilinear(fx, fy, image.at(j, k), image.at(j, k1), image.at(j1, k),
                                                          image.at(j1, k1));
  }
  return profile;
}

std::vector<float> Omega_Profile(const nd::Crystal_Scan_Type& scan, int n_frames, int scale) {
  // Only the numor's own frames: in a reciprocal view n_frames counts cuts.
  const int n = std::min(n_frames, scan.frame_values.rows >= 3 ? scan.frame_values.columns : 0);
  // A negative n_frames ends here as an empty profile instead of a huge size.
  std::vector<float> profile(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  for (int f = 1; f <= n; ++f) {
    const float counts = scan.frame_values(3, f);
    float v = counts;
    // The limit differs from Apply_Intensity_Scale: a count between 0 and 1 gives a negative
    // logarithm here, where the image would show 0.
    if (scale == 1) v = counts > 0.0f ? std::log(counts) : 0.0f;
    if (scale == 2) v = counts > 0.0f ? std::sqrt(counts) : 0.0f;
    profile[f - 1] = v;
  }
  return profile;
}

// Values from 10 to 20 give y from 9 to 22. An empty profile, or one of zeros only, has height 0
// and ends as -0.5 to 0.5, so the plot does not get an empty range.
std::array<float, 4> Profile_Range(float x_first, float x_last, const std::vector<float>& values) {
  std::array<float, 4> r{std::min(x_first, x_last), std::max(x_first, x_last), 0.0f, 0.0f};
  if (!values.empty()) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    r[2] = 0.9f * *lo;
    r[3] = 1.1f * *hi;
  }
  if (r[1] - r[0] <= 0.0f) {
    r[0] -= 0.5f;
    r[1] += 0.5f;
  }
  if (r[3] - r[2] <= 0.0f) {
    r[2] -= 0.5f;
    r[3] += 0.5f;
  }
  return r;
}

std::array<int, 4> Zone_Cells(const Detector_Image& image, bool reciprocal, const std::array<float, 4>& zone) {
  std::array<int, 4> c{};
  if (reciprocal) {
    c = {mg::locate_rb(std::span<const float>(image.x_axis), zone[0]),
         mg::locate_rb(std::span<const float>(image.x_axis), zone[1]),
         mg::locate_rb(std::span<const float>(image.y_axis), zone[2]),
         mg::locate_rb(std::span<const float>(image.y_axis), zone[3])};
  } else {
    // Nearest whole pixels, kept within int before the clipping.
    const auto round = [](float v) { return static_cast<int>(std::clamp<long long>(nint(v), -1, 1 << 30)); };
    // Limits of 2.4 and 7.6 become pixels 2 and 8.
    c = {round(zone[0]), round(zone[1]), round(zone[2]), round(zone[3])};
  }
  // Lower limits are only raised and upper ones only lowered, so a zone beyond the image comes out
  // reversed: 12 to 15 on 10 columns gives 12 to 10. Callers must check the order before using the
  // cells as loop bounds.
  c[0] = std::max(c[0], 1);
  c[1] = std::min(c[1], image.nx);
  c[2] = std::max(c[2], 1);
  c[3] = std::min(c[3], image.ny);
  return c;
}

std::optional<Zone_Surface> Build_Zone_Surface(const Detector_Image& image, bool reciprocal,
                                               const std::array<float, 4>& zone) {
  if (!image.has_cells()) return std::nullopt;
  Zone_Surface s;
  s.cells = Zone_Cells(image, reciprocal, zone);
  const auto [i1, i2, j1, j2] = s.cells;
  // Also rejects reversed limits, whose difference is negative, so w and h are at least 4 when
  // they are cast to an unsigned size below.
  if (i2 - i1 <= 2 || j2 - j1 <= 2) return std::nullopt;
  const int w = i2 - i1 + 1, h = j2 - j1 + 1;
  s.vertices.reserve(static_cast<std::size_t>(w) * h);
  for (int j = j1; j <= j2; ++j)
    for (int i = i1; i <= i2; ++i) s.vertices.push_back({image.x_axis[i - 1], image.y_axis[j - 1], image.at(i, j)});
  s.facets.reserve(static_cast<std::size_t>(w - 1) * (h - 1));
  for (int a = 1; a <= h - 1; ++a)
    for (int b = 1; b <= w - 1; ++b) {
      // Relies on the vertices being stored row by row with x fastest. For w = 4, a = 2, b = 1
      // this is vertex 5 and the facet is 5, 6, 10, 9: the corners in order round the cell, so
      // that its outline does not cross itself.
      const int k = (a - 1) * w + b;
      s.facets.push_back({k, k + 1, k + w + 1, k + w});
    }
  return s;
}

// Steps of 5 stop at the limits: 12 goes forward to 10, and 498 goes back to 500.
float Wheel_Distance(float d, bool forward) { return forward ? std::max(d - 5.0f, 10.0f) : std::min(d + 5.0f, 500.0f); }

// Both turns use the width, so equal drags across and down turn by equal angles. In an area 600
// wide a pixel is 0.3 degrees, and x falling by 100 gives 30 about y. A width of 0 or less gives
// no turn.
std::array<float, 2> Drag_Turn(const std::array<int, 2>& start, const std::array<int, 2>& now, int width) {
  const float r = width > 0 ? 180.0f / static_cast<float>(width) : 0.0f;
  return {static_cast<float>(start[0] - now[0]) * r, static_cast<float>(now[1] - start[1]) * r};
}

}  // namespace vantor2006::detector
