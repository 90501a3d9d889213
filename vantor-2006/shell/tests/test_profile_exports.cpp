// The exports of the shown profile as free-format and XY files, read back by
// the library's pattern readers; the XY export over profiles of any values.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "plot_state.h"
#include "file_commands.h"
#include "offsets_and_scaling.h"
#include "pattern_loading.h"
#include "profile_list.h"
#include "profile_operations.h"
#include "scan_file_cases.h"
#include "property_values.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fixed_text.h"
#include "tlvr_powder_patterns.h"
#include "x_space.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::box_messages;
using vantor2006_test::file_text;
using vantor2006_test::Vantor2006_Test;
namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace pp = tlvr::powder_patterns;
namespace fio = tlvr::fortran_io;

std::vector<std::string> lines_of(const fs::path& file) { return tool_tests::lines_of(file_text(file)); }

class Exports : public Vantor2006_Test {
 protected:
  // A profile in the next slot: n points from x0 by step, y = peak * f(i).
  int add_profile(const std::string& title, int n, float x0, float step, float peak, bool variances = true,
                  float offset = 0.0f) {
    const int slot = ++nperfiles;
    auto& p = Profile_Pattern(slot);
    p.title = title;
    p.scattering_variable = "2theta";
    p.npoints = n;
    p.x.clear();
    p.y.clear();
    p.sigma.clear();
    for (int i = 0; i < n; ++i) {
      p.x.push_back(x0 + step * static_cast<float>(i));
      p.y.push_back(offset + peak * static_cast<float>(std::exp(-0.02 * (i - n / 2) * (i - n / 2))));
      p.sigma.push_back(4.0f);
    }
    p.alloc_x = p.alloc_y = true;
    p.alloc_sigma = variances;
    if (!variances) p.sigma.clear();
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    Profile_Record(slot).kind = variances ? "DATA" : "RAW";
    return slot;
  }
  void answer_xys(float xmin, float xmax, float a, float b) {
    drv::answer("Export Data as *.xys", [=](const drv::Prompt_Info&) {
      gk::WDialogPutReal(field_xys_xmin, xmin);
      gk::WDialogPutReal(field_xys_xmax, xmax);
      gk::WDialogPutReal(field_xys_a, a);
      gk::WDialogPutReal(field_xys_b, b);
      return drv::Prompt_Reply(gk::IdOk);
    });
  }
};

TEST_F(Exports, TheFileNameTakesTheExtensionOnlyWithoutAnyPoint) {
  add_profile("p", 25, 10.0f, 0.1f, 80.3f);
  fs::create_directories(work / "d.x");
  struct Case {
    std::string typed, written;
  };
  for (const Case& c : {Case{"out", "out.dat"}, Case{"d.x/out", "d.x/out"}, Case{"run.01", "run.01"}}) {
    drv::answer_file("Export Pattern File", (work / c.typed).string());
    Export_Dat_File();
    EXPECT_TRUE(fs::exists(work / c.written)) << c.typed;
  }
  answer_xys(0.0f, 100.0f, 0.0f, 0.0f);
  drv::answer_file("Export Pattern File", (work / "xy").string());
  Export_Xys_File();
  ASSERT_TRUE(fs::exists(work / "xy.xys"));
  EXPECT_EQ(lines_of(work / "xy.xys")[3], "! File name: " + (work / "xy.xys").string());
}

TEST_F(Exports, TheFreeFormatFileReadsBackWithDecimalsByTheLargestValue) {
  struct Case {
    float peak, offset;
    int decimals;
  };
  for (const Case c : {Case{80.3f, 0, 4}, Case{12345.6f, 0, 1}, Case{4.0f, -10.0f, 1}, Case{999.4f, 0, 3},
                       Case{1500.0f, 0, 2}}) {
    SCOPED_TRACE(c.peak);
    Reset_All();
    add_profile("first", 12, 5.0f, 0.5f, 1.0f);
    const int slot = add_profile("Second one", 25, 10.0f, 0.1f, c.peak, true, c.offset);
    Plot_State.ProfileShown[0] = false;  // the second profile is the first shown
    const fs::path file = work / "shown.dat";
    drv::answer_file("Export Pattern File", file.string());
    drv::answer_button("Overwrite DAT file?", 1);
    Export_Dat_File();
    const auto lines = lines_of(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "      10.000000       0.100000      12.400000  Second one");
    EXPECT_EQ(lines[1].size(), 80u);
    EXPECT_EQ(lines[2].size(), 80u);
    EXPECT_EQ(lines[3].size(), 40u);
    const std::string first = lines[1].substr(0, 8);
    const auto point = first.find('.');
    ASSERT_NE(point, std::string::npos) << first;
    EXPECT_EQ(first.size() - point - 1, static_cast<std::size_t>(c.decimals)) << first;

    if (c.offset < 0.0f) continue;
    pp::Powder_Pattern_Type back;
    pp::Load_Powder_Pattern(file.string(), back);
    ASSERT_FALSE(pp::Err_Patterns) << pp::Err_Patterns_Message;
    ASSERT_EQ(back.npoints, 25);
    EXPECT_NEAR(back.x_min, 10.0f, 1e-5);
    EXPECT_NEAR(back.step, 0.1f, 1e-5);
    // The resampled grid meets the points up to the rounding of x in single
    // precision, the values then the written decimals.
    const float written = 0.6f * std::pow(10.0f, -static_cast<float>(c.decimals));
    for (int i = 0; i < 25; ++i) {
      const float y = Profile_Pattern(slot).y[i];
      EXPECT_NEAR(back.y[i], y, written + 1e-5f * std::fabs(y)) << i;
    }
  }
  Plot_State.ProfileShown[0] = true;
}

TEST_F(Exports, UnevenStepsAreResampledKeepingTheIntegral) {
  const int slot = ++nperfiles;
  auto& p = Profile_Pattern(slot);
  p.title = "uneven";
  for (int i = 0; i <= 400; ++i) {
    const double t = i / 400.0;
    const float x = static_cast<float>(20.0 + 10.0 * (t + 0.15 * std::sin(3.14159265 * t)));  // steps from 0.015 to 0.035
    p.x.push_back(x);
    p.y.push_back(static_cast<float>(1000.0 * std::exp(-0.5 * std::pow((x - 25.0) / 0.8, 2)) + 50.0));
  }
  p.npoints = static_cast<int>(p.x.size());
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.alloc_x = p.alloc_y = true;
  const auto trapezoid = [](const std::vector<double>& x, const std::vector<double>& y) {
    double s = 0.0;
    for (std::size_t i = 1; i < x.size(); ++i) s += 0.5 * (x[i] - x[i - 1]) * (y[i] + y[i - 1]);
    return s;
  };
  drv::answer_file("Export Pattern File", (work / "even.dat").string());
  Export_Dat_File();
  pp::Powder_Pattern_Type back;
  pp::Load_Powder_Pattern((work / "even.dat").string(), back);
  ASSERT_FALSE(pp::Err_Patterns) << pp::Err_Patterns_Message;
  ASSERT_EQ(back.npoints, p.npoints);
  const double before = trapezoid(p.x, p.y), after = trapezoid(back.x, back.y);
  EXPECT_NEAR(after / before, 1.0, 1e-3);
}

TEST_F(Exports, TheXyFileReadsBackInItsRangeWithTheBackgroundTakenOff) {
  add_profile("xy profile", 25, 10.0f, 0.1f, 500.0f);
  const auto& p = Profile_Pattern(1);
  // A = B = 0: the measured intensities; the sigma column the square root
  // of the variances.
  answer_xys(p.x_min, p.x_max, 0.0f, 0.0f);
  drv::answer_file("Export Pattern File", (work / "all.xys").string());
  Export_Xys_File();
  const auto lines = lines_of(work / "all.xys");
  ASSERT_EQ(lines.size(), 31u);
  const std::vector<std::string> header = {"XYDATA", "TITLE: xy profile", "! File saved from Vantor-2006",
                                           "! File name: " + (work / "all.xys").string(),
                                           "! Scattering variable: 2theta", "! 2theta     Intensity"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), header);
  // The columns of F14.4, 2X, 2F16.4, with the decimals a value needs to
  // read back as itself.
  EXPECT_EQ(lines[6].substr(0, 16), tlvr::fortran_io::fmt("(F14.4)", p.x[0]) + "  ");
  EXPECT_EQ(std::stof(lines[6].substr(16)), p.y[0]) << lines[6];
  EXPECT_EQ(lines[6].substr(lines[6].size() - 16), "          2.0000");
  pp::Powder_Pattern_Type back;
  pp::Load_Powder_Pattern((work / "all.xys").string(), back, "XYSIGMA");
  ASSERT_FALSE(pp::Err_Patterns) << pp::Err_Patterns_Message;
  ASSERT_EQ(back.npoints, 25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(back.y[i], p.y[i]) << i;

  // A range and a linear background.
  answer_xys(10.45f, 11.05f, 2.0f, -1.0f);
  drv::answer_file("Export Pattern File", (work / "part.xys").string());
  Export_Xys_File();
  const auto part = lines_of(work / "part.xys");
  ASSERT_EQ(part.size(), 6u + 6u);
  EXPECT_EQ(part[6].substr(0, 14), "       10.5000");
  EXPECT_NEAR(std::stof(part[6].substr(16, 16)), p.y[5] - (2.0f * p.x[5] - 1.0f), 1e-3);

  // Xmin above every abscissa: the header alone.
  answer_xys(50.0f, 60.0f, 0.0f, 0.0f);
  drv::answer_file("Export Pattern File", (work / "none.xys").string());
  Export_Xys_File();
  EXPECT_EQ(lines_of(work / "none.xys").size(), 6u);
}

// A measured 2theta profile of 6,001 points converted to d, Q and s: the
// export names the quantity written, the axis names it too, and the file
// reads back with every abscissa, intensity and deviation as it was, none of
// the close d values written equal.
TEST_F(Exports, AConvertedProfileReadsBackWithEveryPointAndNamesItsQuantity) {
  struct Case {
    std::string target, legend;
  };
  for (const Case& c : {Case{"d-space", "d-spacing (\u00c5)"}, Case{"q-space", "Q (\u00c5-1)"},
                        Case{"s-space", "s (\u00c5-1)"}}) {
    SCOPED_TRACE(c.target);
    Reset_All();
    const int slot = add_profile("measured", 6001, 5.0f, 0.02f, 1234.567f, true, 57.999f);
    auto& p = Profile_Pattern(slot);
    p.conversion[0] = 1.5406f;
    for (std::size_t i = 0; i < p.sigma.size(); ++i) p.sigma[i] = p.y[i] * 1.0123f;
    Set_Xspace("2theta");
    int flag = 1;
    std::string message;
    Change_Xspace(c.target, flag, message);
    ASSERT_EQ(flag, 0) << message;
    EXPECT_EQ(Plot_State.XLegend, c.legend);
    EXPECT_EQ(std::string(tlvr::text::trimmed(p.x_legend)), c.legend) << "the axis takes the profile's legend first";
    answer_xys(p.x.front(), p.x.back(), 0.0f, 0.0f);
    const fs::path file = work / (c.target + ".xys");
    drv::answer_file("Export Pattern File", file.string());
    Export_Xys_File();
    const auto lines = lines_of(file);
    ASSERT_EQ(lines.size(), 6u + 6001u);
    EXPECT_EQ(lines[4], "! Scattering variable: " + c.target);
    EXPECT_EQ(lines[5], "! " + c.target + "     Intensity");
    pp::Powder_Pattern_Type back;
    pp::Load_Powder_Pattern(file.string(), back, "XYSIGMA");
    ASSERT_FALSE(pp::Err_Patterns) << pp::Err_Patterns_Message;
    ASSERT_EQ(back.npoints, 6001);
    for (int i = 0; i < 6001; ++i) {
      ASSERT_EQ(back.x[i], p.x[i]) << lines[6 + i];
      ASSERT_EQ(back.y[i], p.y[i]) << lines[6 + i];
      const double deviation = std::sqrt(p.sigma[i]);
      ASSERT_EQ(back.sigma[i], deviation * deviation) << lines[6 + i];
    }
  }
}

// An XY export in each x-space opened again by the program, as a new user
// opens it: the profile comes back in the space its file names, with every
// abscissa, intensity and deviation as they were.
TEST_F(Exports, EveryExportReopensInItsOwnSpaceWithEveryPoint) {
  struct Case {
    std::string read_in, space;
  };
  for (const Case& c : {Case{"2theta", "2theta"}, Case{"TOF", "TOF"}, Case{"2theta", "d-space"},
                        Case{"2theta", "q-space"}, Case{"2theta", "s-space"}, Case{"TOF", "d-space"},
                        Case{"TOF", "q-space"}}) {
    SCOPED_TRACE(c.read_in + " shown in " + c.space);
    Reset_All();
    Plot_State.PresentXspace = "----";
    const bool tof = c.read_in == "TOF";
    const int slot = tof ? add_profile("flight", 3001, 5000.0f, 10.3f, 4321.5f, true, 12.25f)
                         : add_profile("angle", 3001, 5.0f, 0.02f, 1234.567f, true, 57.999f);
    auto& p = Profile_Pattern(slot);
    p.scattering_variable = c.read_in;
    p.conversion[0] = tof ? 7012.5f : 1.5406f;
    p.conversion[1] = tof ? -1.75f : 0.0f;
    for (std::size_t i = 0; i < p.sigma.size(); ++i) p.sigma[i] = p.y[i] * 1.0123f;
    Set_Xspace(c.read_in);
    if (c.space != c.read_in) {
      int flag = 1;
      std::string message;
      Change_Xspace(c.space, flag, message);
      ASSERT_EQ(flag, 0) << message;
    }
    const Powder_Pattern_Type before = p;
    answer_xys(p.x.front(), p.x.back(), 0.0f, 0.0f);
    const fs::path file = work / (c.read_in + "_in_" + c.space + ".xys");
    drv::answer_file("Export Pattern File", file.string());
    Export_Xys_File();

    Reset_All();
    Plot_State.PresentXspace = "----";
    Open_Pattern_Files(file.string());
    ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    EXPECT_EQ(Plot_State.PresentXspace, c.space);
    const auto& back = Profile_Pattern(1);
    EXPECT_EQ(std::string(tlvr::text::trimmed(back.scattering_variable)), c.space);
    ASSERT_EQ(back.npoints, before.npoints);
    for (int i = 0; i < before.npoints; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ASSERT_EQ(back.x[k], before.x[k]) << i;
      ASSERT_EQ(back.y[k], before.y[k]) << i;
      const double deviation = std::sqrt(before.sigma[k]);
      ASSERT_EQ(back.sigma[k], deviation * deviation) << i;
    }
  }
}

// Reopened beside profiles already shown: into the same space taken as it
// is, into another reciprocal space converted, into 2theta refused with the
// reason and the profiles shown kept.
TEST_F(Exports, AnExportJoinsTheReciprocalSpacesOnly) {
  const auto exported = [&](const std::string& space) {
    Reset_All();
    Plot_State.PresentXspace = "----";
    auto& p = Profile_Pattern(add_profile("angle", 201, 20.0f, 0.25f, 800.0f));
    p.conversion[0] = 1.5406f;
    Set_Xspace("2theta");
    int flag = 1;
    std::string message;
    Change_Xspace(space, flag, message);
    answer_xys(p.x.front(), p.x.back(), 0.0f, 0.0f);
    const fs::path file = work / (space + ".xys");
    drv::answer_file("Export Pattern File", file.string());
    Export_Xys_File();
    return file;
  };
  const fs::path d = exported("d-space"), q = exported("q-space");
  Reset_All();
  Plot_State.PresentXspace = "----";
  Open_Pattern_Files(d.string());
  Open_Pattern_Files(d.string());
  Open_Pattern_Files(q.string());
  ASSERT_EQ(nperfiles, 3);
  EXPECT_EQ(Plot_State.PresentXspace, "d-space");
  for (int i = 0; i < 201; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_EQ(Profile_Pattern(2).x[k], Profile_Pattern(1).x[k]) << i;
    EXPECT_NEAR(Profile_Pattern(3).x[k], Profile_Pattern(1).x[k], 2e-6f * Profile_Pattern(1).x[k]) << i;
    EXPECT_EQ(Profile_Pattern(3).y[k], Profile_Pattern(1).y[k]) << i;
  }

  Reset_All();
  Plot_State.PresentXspace = "----";
  add_profile("shown", 12, 10.0f, 1.0f, 50.0f);
  Set_Xspace("2theta");
  Open_Pattern_Files(d.string());
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
  EXPECT_EQ(box_messages("Error Message").back(),
            "Present space: 2theta, file in d-space,\nIt is not possible to merge different scattering variables");
}

// Files opened as a user opens them and exported with the limits the
// dialog proposes: every point is written (a grid file whose header range
// ends a little below its last x, a column file whose x descend), and the
// export opens again with every point as it was shown.
TEST_F(Exports, TheProposedLimitsExportEveryPointAndTheExportReopens) {
  std::string grid = "grid file of 1680 points\nsecond line\n  -10.0  0.1  157.9\n";
  for (int i = 0; i < 1680; ++i) {
    grid += fio::fmt("(F8.0)", static_cast<float>(100 + (i * 37) % 251));
    if (i % 10 == 9) grid += "\n";
  }
  std::string down = "! Initial file:   /data/si.dat\n! X_data : d-spacing\n!     X         Y        sig_Y\n";
  for (int i = 0; i < 300; ++i)
    down += fio::fmt("(3F12.4)", 4.5f - 0.0125f * static_cast<float>(i), 200.0f + 0.5f * i, 3.0f + 0.25f * i) + "\n";
  struct Case {
    std::string name, text;
    int format, points;
  };
  for (const Case& c : {Case{"grid.dat", grid, 7, 1680}, Case{"down.xy", down, 9, 300}}) {
    SCOPED_TRACE(c.name);
    Reset_All();
    Plot_State.PresentXspace = "----";
    tool_tests::write_file(work / c.name, c.text);
    drv::answer("Format of the data file", [&c](const drv::Prompt_Info&) {
      gk::WDialogPutRadioButton(radio_format_first + c.format - 1);
      return drv::Prompt_Reply(gk::IdOk);
    });
    Open_Pattern_Files((work / c.name).string());
    ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    const Powder_Pattern_Type shown = Profile_Pattern(1);
    ASSERT_EQ(shown.npoints, c.points);
    drv::answer("Export Data as *.xys", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::IdOk); });
    const fs::path file = work / (c.name + ".xys");
    drv::answer_file("Export Pattern File", file.string());
    Export_Xys_File();
    ASSERT_EQ(lines_of(file).size(), 6u + static_cast<std::size_t>(c.points));

    Reset_All();
    Plot_State.PresentXspace = "----";
    Open_Pattern_Files(file.string());
    ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    const auto& back = Profile_Pattern(1);
    ASSERT_EQ(back.npoints, c.points);
    for (std::size_t i = 0; i < static_cast<std::size_t>(c.points); ++i) {
      ASSERT_EQ(back.x[i], shown.x[i]) << i;
      ASSERT_EQ(back.y[i], shown.y[i]) << i;
      const double deviation = std::sqrt(shown.sigma[i]);
      ASSERT_EQ(back.sigma[i], deviation * deviation) << i;
    }
  }
}

TEST_F(Exports, ARawProfileHasTheCountingStatisticsAsSigma) {
  add_profile("raw", 12, 10.0f, 0.1f, 400.0f, false);
  answer_xys(0.0f, 100.0f, 0.0f, 0.0f);
  drv::answer_file("Export Pattern File", (work / "raw.xys").string());
  Export_Xys_File();
  const auto lines = lines_of(work / "raw.xys");
  ASSERT_EQ(lines.size(), 18u);
  for (int i = 0; i < 12; ++i) {
    std::istringstream fields(lines[6 + i]);
    double x = 0.0, y = 0.0, sigma = 0.0;
    ASSERT_TRUE(fields >> x >> y >> sigma) << lines[6 + i];
    EXPECT_EQ(sigma, std::sqrt(Profile_Pattern(1).y[i])) << i;
  }
}

TEST_F(Exports, NothingIsWrittenOnNoOnTooFewPointsOnCancelOrWithoutAShownProfile) {
  // No profile shown: no dialog, no chooser.
  Export_Dat_File();
  Export_Xys_File();
  EXPECT_TRUE(drv::prompts().empty());

  add_profile("one point", 1, 10.0f, 0.1f, 50.0f);
  const fs::path old = work / "old.dat";
  tool_tests::write_file(old, "old contents\r\n");
  drv::answer_file("Export Pattern File", old.string());
  drv::answer_button("Overwrite DAT file?", 1);
  Export_Dat_File();
  EXPECT_EQ(box_messages("Error Message"), std::vector<std::string>{"Number of Points to Save was Wrong!"});
  EXPECT_EQ(file_text(old), "old contents\r\n");

  add_profile("more", 25, 10.0f, 0.1f, 50.0f);
  Plot_State.ProfileShown[0] = false;
  drv::answer_file("Export Pattern File", old.string());
  drv::answer_button("Overwrite DAT file?", 2);
  Export_Dat_File();
  EXPECT_EQ(file_text(old), "old contents\r\n");
  bool asked = false;
  for (const auto& prompt : drv::prompts())
    if (prompt.title == "Overwrite DAT file?") {
      asked = true;
      EXPECT_EQ(prompt.message, "The file exist,\nDo you want overwrite it?");
      EXPECT_EQ(prompt.default_button, 2);
    }
  EXPECT_TRUE(asked);

  drv::answer("Export Data as *.xys", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::IdCancel); });
  Export_Xys_File();
  drv::answer("Export Pattern File", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  Export_Dat_File();
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work)) ++files;
  EXPECT_EQ(files, 1u);
  Plot_State.ProfileShown[0] = true;
}

}  // namespace

// A profile holding a value that is no finite number (an intensity, or a
// variance for the XY file) is exported to neither format: the refusal
// names the point, and the earlier file of the name is kept.
TEST_F(Exports, AProfileHoldingAValueThatIsNoNumberIsNotExported) {
  struct Case {
    bool xys;
    bool in_variance;
  };
  for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.xys) + std::to_string(c.in_variance));
    Reset_All();
    auto& p = Profile_Pattern(add_profile("p", 25, 10.0f, 0.1f, 80.3f));
    if (c.in_variance)
      p.sigma[3] = std::numeric_limits<double>::quiet_NaN();
    else
      p.y[3] = std::numeric_limits<float>::quiet_NaN();
    const fs::path file = work / (c.xys ? "kept.xys" : "kept.dat");
    tool_tests::write_file(file, "an earlier file\n");
    if (c.xys) answer_xys(0.0f, 100.0f, 0.0f, 0.0f);
    drv::answer_file("Export Pattern File", file.string());
    drv::answer_button(c.xys ? "Overwrite XY file?" : "Overwrite DAT file?", 1);
    if (c.xys) {
      Export_Xys_File();
    } else {
      Export_Dat_File();
    }
    EXPECT_EQ(file_text(file), "an earlier file\n");
    ASSERT_FALSE(box_messages("Error Message").empty());
    EXPECT_EQ(box_messages("Error Message").back(), "Point 4 holds a value that is not a finite number: nothing written");
  }
}

// ---------------------------------------------------------------------------
// The XY export over its whole input space.

namespace {

// Every deviation above zero, from 1e-30 to 1e30, is kept as written: read
// from a column file, exported and read back, and through a difference of
// profiles, whose variance is the sum of the two (here twice the one).
TEST_F(Exports, EveryPositiveSigmaIsKeptAsWrittenHoweverSmallOrLarge) {
  const std::vector<std::string> written = {"1e-30", "1e-25", "3.3e-21", "1e-20", "1e-5", "1",
                                            "1e5",   "1e20",  "1e30"};
  std::string text;
  for (std::size_t k = 0; k < written.size(); ++k)
    text += fio::fmt("(F5.1)", 10.0f + 0.5f * static_cast<float>(k)) + " " + std::to_string(100 + k) + " " +
            written[k] + "\n";
  tool_tests::write_file(work / "wide.xye", text);
  Open_Pattern_Files((work / "wide.xye").string());
  ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  const auto& p = Profile_Pattern(1);
  ASSERT_EQ(p.npoints, static_cast<int>(written.size()));
  for (std::size_t k = 0; k < written.size(); ++k)
    EXPECT_EQ(std::sqrt(p.sigma[k]), std::stod(written[k])) << written[k];
  // The export writes each deviation as it was read.
  answer_xys(p.x.front(), p.x.back(), 0.0f, 0.0f);
  drv::answer_file("Export Pattern File", (work / "wide.xys").string());
  Export_Xys_File();
  std::vector<double> exported;
  for (const std::string& line : lines_of(work / "wide.xys")) {
    if (line.empty() || line[0] == '!' || line.rfind("XYDATA", 0) == 0 || line.rfind("TITLE", 0) == 0) continue;
    std::istringstream fields(line);
    double x = 0, y = 0, sigma = 0;
    if (fields >> x >> y >> sigma) exported.push_back(sigma);
  }
  ASSERT_EQ(exported.size(), written.size());
  for (std::size_t k = 0; k < written.size(); ++k) EXPECT_EQ(exported[k], std::stod(written[k])) << written[k];
  // The difference of the profile less itself: variances 2 sigma^2.
  drv::answer("Difference of profiles", [](const drv::Prompt_Info&) {
    gk::WDialogPutOption(list_minuend, 1);
    gk::WDialogPutOption(list_subtrahend, 1);
    return drv::Prompt_Reply(gk::IdOk);
  });
  int status = 1;
  std::string message;
  Difference_Profiles(status, message);
  ASSERT_EQ(status, 0) << message;
  for (std::size_t k = 0; k < written.size(); ++k) {
    const double sigma = std::stod(written[k]);
    EXPECT_EQ(Profile_Pattern(2).sigma[k], 2.0 * sigma * sigma) << written[k];
  }
}

// Every value of a column file, x, y and sigma at seventeen significant
// digits from 1e-30 to 1e30, kept as written through the reading and the
// XY export (the 16777217, 123456789.123, 1e20, 1e30 and the root
// of 75 among them), and through an offset of the intensities.
TEST_F(Exports, EveryValueAtSeventeenDigitsIsExportedAsWritten) {
  const std::vector<scan_file_cases::Written_Point>& written = scan_file_cases::seventeen_digit_points();
  const std::string text = scan_file_cases::seventeen_digit_file();
  tool_tests::write_file(work / "wide17.xye", text);
  Open_Pattern_Files((work / "wide17.xye").string());
  ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  const auto exported = [&](const std::string& name) {
    std::vector<std::array<double, 3>> points;
    for (const std::string& line : lines_of(work / name)) {
      std::istringstream fields(line);
      double x = 0, y = 0, sigma = 0;
      if (!line.empty() && line[0] != '!' && fields >> x >> y >> sigma) points.push_back({x, y, sigma});
    }
    return points;
  };
  const auto& p = Profile_Pattern(1);
  answer_xys(static_cast<float>(p.x.front()), static_cast<float>(p.x.back()), 0.0f, 0.0f);
  drv::answer_file("Export Pattern File", (work / "wide17.xys").string());
  Export_Xys_File();
  const std::vector<std::array<double, 3>> back = exported("wide17.xys");
  ASSERT_EQ(back.size(), written.size());
  for (std::size_t k = 0; k < written.size(); ++k) {
    const std::array<std::string, 3> w = {written[k].x, written[k].y, written[k].sigma};
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(back[k][c], std::stod(w[c])) << w[c];
  }
  // An offset of the intensities as typed, 0.5: each y + 0.5 in double
  // precision, the sigmas as they were.
  Offset_Profile(1, 0.0f, 0.5f);
  answer_xys(static_cast<float>(p.x.front()), static_cast<float>(p.x.back()), 0.0f, 0.0f);
  drv::answer_file("Export Pattern File", (work / "moved17.xys").string());
  Export_Xys_File();
  const std::vector<std::array<double, 3>> moved = exported("moved17.xys");
  ASSERT_EQ(moved.size(), written.size());
  for (std::size_t k = 0; k < written.size(); ++k) {
    EXPECT_EQ(moved[k][1], std::stod(written[k].y) + 0.5) << written[k].y;
    EXPECT_EQ(moved[k][2], std::stod(written[k].sigma)) << written[k].sigma;
  }
}

class ExportProperties : public Exports {
 protected:
  // The shown profile given n points: x increasing from 10^-3 to 10^2 by
  // steps that grow with x (into the 10^26 over a long profile),
  // intensities of either sign and variances over the magnitudes 10^-30 to
  // 10^30.
  Powder_Pattern_Type& any_profile(int n) {
    auto& p = Profile_Pattern(add_profile("any", n, 10.0f, 0.1f, 100.0f));
    const std::vector<float> x = property_values::increasing_x(n);
    for (std::size_t k = 0; k < x.size(); ++k) {
      p.x[k] = x[k];
      p.y[k] = property_values::any_signed_magnitude();
      p.sigma[k] = property_values::any_magnitude();
    }
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    Plot_State.PresentXspace = "----";
    return p;
  }
};

}  // namespace

// The export of any profile, read back by the library's reader vantor-2006
// opens it with, gives the floats written: x, y, and the variances as the
// squares of the deviations written.
RC_GTEST_FIXTURE_PROP(ExportProperties, XysFilesReadBackAsTheFloatsWritten, ()) {
  const int count = *rc::gen::inRange(1, 80);
  const Powder_Pattern_Type written = any_profile(count);
  answer_xys(written.x.front(), written.x.back(), 0.0f, 0.0f);
  const fs::path file = work / "any.xys";
  drv::answer_file("Export Pattern File", file.string());
  Export_Xys_File();
  pp::Powder_Pattern_Type back;
  pp::Load_Powder_Pattern(file.string(), back, "XYSIGMA");
  if (pp::Err_Patterns) RC_FAIL(pp::Err_Patterns_Message);
  RC_ASSERT(back.npoints == count);
  // Every deviation written reads back as written, however small.
  for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
    RC_ASSERT(back.x[k] == written.x[k]);
    RC_ASSERT(back.y[k] == written.y[k]);
    const double d = std::sqrt(written.sigma[k]);
    RC_ASSERT(back.sigma[k] == d * d);
  }
  RC_ASSERT(drv::failures().empty());
}

// A profile holding a value that is no finite number is not exported: the
// refusal names the point, and an earlier file of the name is kept.
RC_GTEST_FIXTURE_PROP(ExportProperties, AValueThatIsNoFiniteNumberIsNeverWritten, ()) {
  const int count = *rc::gen::inRange(1, 80);
  Powder_Pattern_Type& p = any_profile(count);
  const auto k = static_cast<std::size_t>(*rc::gen::inRange(0, count));
  const float bad = *rc::gen::element(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity());
  const float low = p.x.front(), high = p.x.back();
  if (*rc::gen::arbitrary<bool>()) {
    p.y[k] = bad;
  } else {
    p.sigma[k] = bad;
  }
  const fs::path file = work / "kept.xys";
  tool_tests::write_file(file, "an earlier file\n");
  answer_xys(low, high, 0.0f, 0.0f);
  drv::answer_file("Export Pattern File", file.string());
  drv::answer_button("Overwrite XY file?", 1);
  Export_Xys_File();
  RC_ASSERT(file_text(file) == "an earlier file\n");
  const std::vector<std::string> said = box_messages("Error Message");
  RC_ASSERT(!said.empty());
  RC_ASSERT(said.back().find("Point " + std::to_string(k + 1) + " ") != std::string::npos);
}
