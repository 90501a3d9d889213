// A two-phase profile file of our own for the plot's tests: 200 points from
// 10 to 59.75 degrees on a flat background of 100 with two peaks, the
// calculated curve 30 above the observed one, reflections of both phases and
// one excluded region from 50 to 55.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "prf_fixtures.h"
#include "vantor2006_test_support.h"

namespace vantor2006_test {

inline float fixture_observed(float x) {
  return 100.0f + 900.0f * std::exp(-0.5f * std::pow((x - 40.0f) / 0.5f, 2.0f)) +
         400.0f * std::exp(-0.5f * std::pow((x - 44.0f) / 0.5f, 2.0f));
}

inline prf_fixtures::Older_File two_phase_file() {
  prf_fixtures::Older_File f;
  f.title = "Two phases CELL: 5.4 5.4 5.4";
  f.thmin = 10.0f;
  f.step = 0.25f;
  f.npts = 200;
  f.nphases = 2;
  for (int i = 0; i < f.npts; ++i) {
    const float x = f.thmin + f.step * static_cast<float>(i);
    f.y.push_back(std::round(fixture_observed(x)));
    f.calc.push_back(std::round(fixture_observed(x)) + 30.0f);
  }
  f.reflections = {{1, {1, 0, 0}, 20.0f}, {1, {1, 1, 0}, 30.0f}, {2, {1, 1, 1}, 25.0f}, {2, {2, 0, 0}, 35.0f}};
  f.regions = {{50.0f, 55.0f}};
  return f;
}

inline std::filesystem::path write_two_phase_file(const std::filesystem::path& file) {
  write_lines(file, two_phase_file().lines());
  return file;
}

// n profiles of npts points at x = 0, 1, 2, ... on one grid, in the x-space
// "2theta": intensity f(i, x) of profile i, sample temperature t(i), file
// names t1.dat, t2.dat, ...
template <class F, class T>
void profile_series(int n, int npts, F f, T t) {
  using namespace vantor2006;
  nperfiles = n;
  Plot_State.PresentXspace = "2theta";
  for (int i = 1; i <= n; ++i) {
    auto& p = Profile_Pattern(i);
    p.npoints = npts;
    p.x.resize(static_cast<std::size_t>(npts));
    p.y.resize(static_cast<std::size_t>(npts));
    for (int k = 0; k < npts; ++k) {
      p.x[static_cast<std::size_t>(k)] = static_cast<float>(k);
      p.y[static_cast<std::size_t>(k)] = f(i, static_cast<float>(k));
    }
    p.t_sample = t(i);
    Profile_Record(i).file_name = "t" + std::to_string(i) + ".dat";
  }
}

// A pixel of an image: red + 256 green + 65536 blue.
inline int pixel(const tlvr::gui_kit::Rgba_Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
  const auto* p = &image.rgba[static_cast<std::size_t>(4 * (y * image.width + x))];
  return p[0] + 256 * p[1] + 65536 * p[2];
}

// Whether a pixel within `radius` of (x, y) has the colour.
inline bool colour_near(const tlvr::gui_kit::Rgba_Image& image, int x, int y, int colour, int radius = 2) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (pixel(image, x + dx, y + dy) == colour) return true;
  return false;
}

// How many pixels of the dialog as it appears have the colour; -1 when it
// cannot be rendered (the picture goes to `file`).
inline int dialog_colour_count(int dialog, int colour, const std::filesystem::path& file) {
  tlvr::gui_kit::Rgba_Image image;
  std::string error;
  if (!tlvr::gui_kit::driver::render_dialog_png(dialog, file.string()) ||
      !tlvr::gui_kit::driver::read_png(file.string(), image, error))
    return -1;
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) count += pixel(image, x, y) == colour ? 1 : 0;
  return count;
}

}  // namespace vantor2006_test
