// Makes a powder pattern of our own with the engine: the control file
// <code>.pcr of the working directory (a calculation, Job 2) is run as the
// console engine runs it, and its calculated profile, background included,
// becomes the counts of an X, Y, sigma data file (Ins 10) after counting
// noise drawn from a fixed seed. The demo's silicon pattern and the
// end-to-end tests' patterns are made so.
//
//   generate_calculated_pattern <code> <data file> <seed> [<title>]
//
// The counts are Poisson draws around the calculated values (the seed fixes
// them); sigma is the root of the count, at least 1. Every number is written
// so that the engine's reader takes it back whole: in its column when it
// fits, else in a wider field (a count of 1e10 is no row of stars). A
// calculated value that no count can stand for (not finite, or beyond 1e15,
// where counting noise means nothing for single-precision counts) is
// refused, naming its point, and no file is written. x of the range is
// computed in double precision from the first x and the step of the control
// file (the points of a data file are kept as they are) and written
// with the decimals its step needs; a step that those digits, or the single
// precision the engine reads x in, cannot tell from 0 is refused, naming the
// two points, and no file is written.
#include <algorithm>  // max
#include <cmath>      // isfinite, sqrt, fabs, pow, nearbyint
#include <cstdint>
#include <cstdlib>  // strtoull
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"  // Final_Output_Override
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

namespace fio = tlvr::fortran_io;
using namespace tlvr::engine;

// The largest calculated intensity drawn as counts.
constexpr double largest_count = 1.0e15;
// The fewest and the most decimals x is written with.
constexpr int min_x_decimals = 4;
constexpr int max_x_decimals = 9;

int usage() {
  std::cerr << "usage: generate_calculated_pattern <code> <data file> <seed> [<title>]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage();
  const std::string code = argv[1];
  const std::string data_file = argv[2];
  char* end = nullptr;
  const std::uint64_t seed = std::strtoull(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0') return usage();
  const std::string title = argc == 5 ? argv[4] : "Pattern calculated from " + code + ".pcr";

  Control_Code = code;
  tlvr::at1(Data_Codes, 1) = code;
  tlvr::at1(Data_Extensions, 1) = ".dat";
  // The calculated profile (with its background) of pattern 1 as the cycle
  // leaves it, taken in the final output's place: the end-of-run files of the
  // calculation are not wanted.
  constexpr int pattern = 1;
  std::vector<std::pair<double, double>> profile;
  Final_Output_Override = [&profile](int) {
    const int npts = tlvr::at1(Measured_Patterns, pattern).NPTS;
    for (int i = 1; i <= npts; ++i)
      profile.emplace_back(Pattern_Points.TXV(i, pattern), static_cast<double>(Pattern_Points.YC(i, pattern)) +
                                                               static_cast<double>(Pattern_Points.BK(i, pattern)));
  };
  // An error of the run ends it through a stop box, with its message shown.
  if (const int stopped = Run_Until_Stop([] { Run_Refinement(); }); stopped != 0) return stopped;
  if (Run_Failed) {
    Write_Screen_Line(" => The calculation of " + code + ".pcr failed");
    return 1;
  }
  if (profile.size() < 2) {
    Write_Screen_Line(" => The calculation of " + code + ".pcr gave no points");
    return 1;
  }

  const int unit = Pattern_Slot(pattern).Uni;
  const char* x_meaning = unit == 1   ? "time of flight in microseconds"
                          : unit == 2 ? "energy in keV"
                                      : "2theta in degrees";
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const auto [x, calculated] = profile[i];
    if (std::isfinite(x) && std::isfinite(calculated) && calculated <= largest_count) continue;
    Write_Screen_Line(" => The calculated intensity of point " + std::to_string(i + 1) + " (x = " +
                      fio::fmt_apart("(G14.6)", x) + ") is " + fio::fmt_apart("(G14.6)", calculated) +
                      ": no counts above " + fio::fmt_apart("(G10.3)", largest_count) +
                      " are drawn; lower the scale. " + data_file + " was not written");
    return 1;
  }
  // x with the decimals its grid needs: those of its first x and of its
  // step as the control file gives them, four at least (a step of 0.00005
  // takes five), so that each point reads back where the calculation put it.
  const auto decimals_of = [](double v) {
    int d = min_x_decimals;
    for (; d < max_x_decimals; ++d) {
      const double scaled = std::fabs(v) * std::pow(10.0, d);
      if (std::fabs(scaled - std::nearbyint(scaled)) <= 1.0e-6 * scaled) break;
    }
    return d;
  };
  // The first x and the step as the control file writes them (the decimal
  // numbers the engine holds in single precision).
  const auto as_written = [](float v) { return std::stod(fio::detail::shortest_text(v)); };
  const double first_x = as_written(Pattern_Slot(pattern).Thmin), step = as_written(Pattern_Slot(pattern).Step);
  const int decimals = std::max(decimals_of(first_x), decimals_of(step));
  const std::string x_field = "F" + std::to_string(decimals + 7) + "." + std::to_string(decimals);
  const std::string x_format = "(" + x_field + ",F12.1,F10.2)";
  // The grid of the range in double precision (the engine makes its points
  // as single-precision sums, which jitter at small steps); points the
  // control file's data file gave (a grid that is not the range's) are
  // written as they are. Each x as it is written and as the engine's reader
  // takes it back must stand apart from the one before it in the direction
  // of the step.
  std::vector<double> grid(profile.size());
  bool range_grid = true;
  for (std::size_t i = 0; i < grid.size() && range_grid; ++i) {
    const float engine_x = Pattern_Slot(pattern).Thmin + static_cast<float>(i) * Pattern_Slot(pattern).Step;
    range_grid = static_cast<double>(engine_x) == profile[i].first;
  }
  for (std::size_t i = 0; i < grid.size(); ++i)
    grid[i] = range_grid ? first_x + static_cast<double>(i) * step : profile[i].first;
  const auto written_x = [&x_field](double x) { return fio::fmt("(" + x_field + ")", x); };
  float previous_read = 0.0f;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const std::string text(written_x(grid[i]));
    float read = 0.0f;
    if (fio::read_list(text, read) != 0 || !std::isfinite(read)) read = std::nanf("");
    const bool apart = i == 0 || (step > 0.0 ? read > previous_read : read < previous_read);
    if (!apart) {
      Write_Screen_Line(" => The step " + fio::detail::shortest_text(Pattern_Slot(pattern).Step) + " from " +
                        fio::detail::shortest_text(Pattern_Slot(pattern).Thmin) + " cannot be written: points " +
                        std::to_string(i) + " and " + std::to_string(i + 1) + " (x = " +
                        std::string(tlvr::text::stripped(written_x(grid[i - 1]))) + " and " +
                        std::string(tlvr::text::stripped(text)) +
                        ") read back as the same x or out of order in the " + std::to_string(decimals) +
                        " decimals written and the single precision the engine reads; take a larger step. " +
                        data_file + " was not written");
      return 1;
    }
    previous_read = read;
  }
  std::mt19937_64 random(seed);
  std::string text = "XYDATA\nTITLE " + title + "\n! Calculated by the engine, with Poisson counting noise (seed " +
                     std::to_string(seed) + ")\n! x: " + x_meaning + "; y: counts; sigma: root of the counts\n!\n!\n";
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const double x = grid[i], calculated = profile[i].second;
    const double mean = std::max(0.0, calculated);
    std::poisson_distribution<long long> counts(std::max(mean, 1.0e-6));
    const double y = static_cast<double>(counts(random));
    int unwritten = -1;
    text += fio::fmt_free_read(x_format, fio::Free_Read_Numbers::readable, unwritten, x, y,
                               std::sqrt(std::max(y, 1.0))) +
            "\n";
  }
  std::ofstream out(data_file, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    Write_Screen_Line(" => Cannot write the data file " + data_file);
    return 1;
  }
  Write_Screen_Line(" => Calculated pattern with counting noise written to " + data_file);
  return 0;
}
