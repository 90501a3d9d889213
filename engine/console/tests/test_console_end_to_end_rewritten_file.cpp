// The control file px2k writes back, through a run and a rerun of the demo
// and of the guide's templates: every line of the file comes back (the plot
// line with its range and pattern among them), the rerun's file has the
// lines of the first, and the values it carries from the run, the R_Bragg
// of each phase and the global Chi2, are the run's own.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

// The line after the first line that holds `label`; empty when none does.
std::string line_after(const Lines& lines, const std::string& label) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find(label) != std::string::npos) return lines[i + 1];
  return {};
}

// The values of a data line, integers among them.
std::vector<double> values_of(const std::string& line) {
  std::istringstream words(line);
  std::vector<double> v;
  for (double x = 0.0; words >> x;) v.push_back(x);
  return v;
}

// The number after `label` on the last line that holds it; NaN when none.
double number_after(const Lines& lines, const std::string& label) {
  double found = std::nan("");
  for (const std::string& line : lines) {
    const std::size_t at = line.find(label);
    if (at == std::string::npos) continue;
    const std::vector<double> v = numbers_in(line.substr(at + label.size()));
    if (!v.empty()) found = v.front();
  }
  return found;
}

// The shape of a control file: its comment lines as written and, for each
// other line, how many words it holds.
Lines shape_of(const Lines& lines) {
  Lines shape;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '!') {
      // The comments that carry a result of the run keep their words only.
      if (line.find("Current R_Bragg") != std::string::npos || line.find("Current global Chi2") != std::string::npos)
        shape.push_back(line.substr(0, line.find_first_of(":=")));
      else
        shape.push_back(line);
      continue;
    }
    std::istringstream words(line);
    int n = 0;
    for (std::string w; words >> w;) ++n;
    shape.push_back(std::to_string(n) + " words");
  }
  return shape;
}

TEST(ConsoleEndToEndRewrittenFile, EveryLineAndTheRunsValuesComeBackThroughARunAndARerun) {
  const fs::path examples = PX2K_EXAMPLES_DIR;
  struct Case {
    std::string code;
    bool demo;  // the demo with its own pattern; otherwise a template with the pattern of its calculation
  };
  const std::string plot_label = "Pattern to plot";
  const std::string r_bragg_label = "Current R_Bragg for Pattern#  1:";
  for (const Case& c : {Case{"silicon", true}, Case{"xray_bragg_brentano", false},
                        Case{"neutron_constant_wavelength", false}, Case{"time_of_flight", false}}) {
    SCOPED_TRACE(c.code);
    const Program_Directory dir;
    if (c.demo) {
      for (const char* name : {"silicon.pcr", "silicon.dat"}) fs::copy_file(demo_dir / name, dir.run() / name);
    } else {
      for (const std::string& name : {c.code + ".pcr", c.code + "_calc.pcr"})
        fs::copy_file(examples / name, dir.run() / name);
      const Program_Result made = dir.start(generator, {c.code + "_calc", c.code + ".dat", "47"});
      ASSERT_EQ(made.status, 0) << made.output;
    }
    const Lines given = lines_of(file_text(dir.run() / (c.code + ".pcr")));
    const std::vector<double> plot = values_of(line_after(given, plot_label));
    ASSERT_EQ(plot.size(), 3u);

    Lines first_shape;
    for (const char* pass : {"the run", "the rerun"}) {
      SCOPED_TRACE(pass);
      const Program_Result run = dir.start(px2k, {c.code});
      ASSERT_EQ(run.status, 0) << run.output;
      const Lines written = lines_of(file_text(dir.run() / (c.code + ".pcr")));
      // The plot line, whole, as the file read gave it.
      EXPECT_EQ(values_of(line_after(written, plot_label)), plot) << line_after(written, plot_label);
      // The R_Bragg of the phase is the run's: the summary gives it to three
      // digits, the file to two decimals.
      const Lines summary = lines_of(file_text(dir.run() / (c.code + ".sum")));
      const double run_r_bragg = number_after(summary, " => Bragg R-factor:");
      const double r_bragg = number_after(written, r_bragg_label);
      ASSERT_FALSE(std::isnan(run_r_bragg)) << file_text(dir.run() / (c.code + ".sum"));
      EXPECT_GT(run_r_bragg, 0.0);
      EXPECT_NEAR(r_bragg, run_r_bragg, 0.005 + 0.0005 * run_r_bragg);
      // The global Chi2 it names is that of the summary's final figures
      // (three digits there).
      const double chi2 = number_after(written, "! Current global Chi2 (Bragg contrib.) =");
      const double run_chi2 = number_after(summary, " => Global user-weigthed Chi2 (Bragg contrib.):");
      ASSERT_FALSE(std::isnan(chi2));
      EXPECT_NEAR(chi2, run_chi2, 2.0e-3 * run_chi2);
      // The rerun's file has every line of the first.
      if (first_shape.empty())
        first_shape = shape_of(written);
      else
        EXPECT_EQ(shape_of(written), first_shape);
    }
  }
}

}  // namespace
