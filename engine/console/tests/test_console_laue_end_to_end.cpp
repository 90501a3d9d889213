// The console engine on Laue data, as a user runs it: px2k calculates the
// intensities of a P 21/c crystal on two Laue images with the true model,
// and a second run refines them back from poor starting values (spectrum,
// scale, extinction and an oxygen position), the engine computing its own
// agreement factors and declaring convergence; the final listing and the
// files of the Laue data are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "../../integrated/tests/laue_test_data.h"
#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;
namespace lt = tlvr::engine::laue_test;

std::string laue_control_file(const std::map<std::string, std::string>& changed) {
  std::map<std::string, std::string> keys = lt::base_keys();
  keys["more_flag"] = "0";
  keys["more"] = "";
  keys["nscale"] = "    2";
  for (const auto& [k, v] : changed) keys[k] = v;
  return filled(lt::laue_pcr, keys);
}

void write_laue_files(const Program_Directory& dir, const std::vector<lt::Laue_Line>& lines) {
  for (const auto& [name, file_lines] : lt::laue_files(lines)) {
    std::string text;
    for (const std::string& l : file_lines) text += l + "\n";
    dir.write(name, text);
  }
}

const std::string listing_head = " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2";

// The calculated intensities of the observations, in the order of the
// files, from the last Laue listing of the run.
std::vector<double> calculated_intensities(const Lines& out, std::size_t count) {
  std::vector<double> values;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != listing_head) continue;
    values.clear();
    for (std::size_t k = 0; k < count && i + 2 + k < out.size(); ++k)
      values.push_back(std::stod(out[i + 2 + k].substr(35, 13)));
  }
  return values;
}

// The value of refined parameter k from the final list of the listing.
std::optional<double> parameter_value(const Lines& out, int k) {
  // "->  Parameter number    6 :   Scale1     0.20004528E+01( +/-    0.43273764E-02 )"
  static const std::regex line(R"(->  Parameter number\s+(\d+) :\s*\S+\s+([-+]?\d\.\d+E[-+]\d+)\( \+/-)");
  std::optional<double> value;
  for (const std::string& l : out) {
    std::smatch m;
    if (std::regex_search(l, m, line) && std::stoi(m[1].str()) == k) value = std::stod(m[2].str());
  }
  return value;
}

TEST(ConsoleLaue, IntensitiesThatPx2kCalculatedRefineBackToTheirModelAndLeaveTheLaueFiles) {
  const Program_Directory dir;
  std::vector<lt::Laue_Line> lines = lt::observations();

  // The true model, nothing refined: the listing gives every observation's
  // calculated intensity.
  dir.write("x.pcr", laue_control_file({}));
  write_laue_files(dir, lines);
  const Program_Result made = dir.start(px2k, {"x"});
  ASSERT_EQ(made.status, 0) << made.output;
  const std::vector<double> calculated = calculated_intensities(listing_of(dir.run() / "x.out").lines, lines.size());
  ASSERT_EQ(calculated.size(), lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    ASSERT_GT(calculated[k], 0.0) << k;
    lines[k].sigma = static_cast<float>(0.01 * calculated[k] + 0.01);
    const float noise = 0.3f * static_cast<float>(static_cast<int>((k * 7) % 5) - 2) / 2.0f;
    lines[k].intensity = static_cast<float>(calculated[k]) + noise * lines[k].sigma;
  }

  // Refined back from a spectrum off by up to 40 %, the scale by 25 %, Ext1
  // by a factor 2.5 and x of O1 by 0.008.
  const Program_Directory fit;
  fit.write("x.pcr", laue_control_file({{"ncy", " 30"},
                                         {"refined", "7"},
                                         {"spectrum_lines", lt::spectrum_points({0.9f, 0.7f, 1.3f, 1.5f, 0.45f}, 1)},
                                         {"x_o1", "0.41800"},
                                         {"c_o1", " 51.00     0.00     0.00     0.00     0.00"},
                                         {"scale", "1.50000"},
                                         {"c_scale", " 61.00       0.00"},
                                         {"ext", "   0.20000   0.00000   0.00000   0.00000   0.00000   0.00000"},
                                         {"c_ext", " 71.00  0.00  0.00  0.00  0.00  0.00  0.00"}}));
  write_laue_files(fit, lines);
  const Program_Result run = fit.start(px2k, {"x"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  const Lines out = listing_of(fit.run() / "x.out").lines;
  const std::array<int, 4> flux_points = {0, 1, 3, 4};
  for (int k = 1; k <= 4; ++k) {
    const double truth = lt::true_flux[static_cast<std::size_t>(flux_points[static_cast<std::size_t>(k - 1)])];
    const std::optional<double> v = parameter_value(out, k);
    ASSERT_TRUE(v.has_value()) << "parameter " << k << " not in the final list";
    EXPECT_NEAR(*v, truth, 0.01 * truth) << "flux point of parameter " << k;
  }
  const std::optional<double> x = parameter_value(out, 5), scale = parameter_value(out, 6),
                              ext = parameter_value(out, 7);
  ASSERT_TRUE(x && scale && ext);
  EXPECT_NEAR(*x, 0.41, 0.001);
  EXPECT_NEAR(*scale, 2.0, 0.02);
  EXPECT_NEAR(*ext, 0.5, 0.05);

  // The final listing: every observation, the summary block of the Laue
  // pattern in .out and .sum with a chi2 of the noise.
  const std::vector<double> final_values = calculated_intensities(out, lines.size());
  EXPECT_EQ(final_values.size(), lines.size());
  for (const std::string name : {"x.out", "x.sum"}) {
    const Lines file = listing_of(fit.run() / name).lines;
    long at = -1;
    for (std::size_t i = 0; i < file.size(); ++i)
      if (file[i] == "     R-Factors and Chi2 for Integrated Intensity Pattern #  1") at = static_cast<long>(i);
    ASSERT_GE(at, 0) << name;
    ASSERT_GT(file.size(), static_cast<std::size_t>(at) + 6) << name;
    const std::size_t a = static_cast<std::size_t>(at);
    EXPECT_EQ(file[a + 2], " => Phase:  1") << name;
    EXPECT_EQ(file[a + 6].substr(0, 21), " =>    Chi2(Intens): ") << name;
    const double chi2 = std::stod(file[a + 6].substr(22));
    EXPECT_GT(chi2, 0.0) << name;
    EXPECT_LT(chi2, 2.0) << name;
    EXPECT_LT(std::stod(file[a + 3].substr(22)), 2.0) << name << ": RF2";
  }
  // The bad reflections and the corrections of the last calculation.
  const Lines bad = lines_of(file_text(fit.run() / "x_bad_refl.hkl"));
  ASSERT_GE(bad.size(), 5u);
  EXPECT_EQ(bad[0], "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
  EXPECT_EQ(bad[2], "  => PCR-file:x.pcr");
  EXPECT_LT(bad.size(), 5u + lines.size() / 2);
  const Lines corrections = lines_of(file_text(fit.run() / "correction_file.inf"));
  ASSERT_EQ(corrections.size(), lines.size() + 1);
  for (std::size_t k = 2; k < corrections.size(); ++k)
    EXPECT_LE(std::stod(corrections[k - 1].substr(12, 12)), std::stod(corrections[k].substr(12, 12)));
}

}  // namespace
