// The sequential mode of px2k on real runs of the demo's silicon: the screen
// names the engine's version, each file's Chi2 line gives the Chi2 in
// exponent form, a temperature file that cannot be read is said on the
// screen and in the log, and the HKL option keeps the per-phase reflection
// files that the runs write (those of profile-matching phases).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "console_end_to_end.h"
#include "tlvr_engine_console.h"

namespace {

using namespace tlvr::engine::console_test;

// The demo's silicon as a profile-matching phase (Jbt 2, no atoms), the
// scale fixed and the other parameters renumbered 1 to 7.
std::string profile_matching_demo() {
  std::string pcr = file_text(demo_dir / "silicon.pcr");
  pcr = replaced(pcr, "      9    !Number of refined parameters", "      7    !Number of refined parameters");
  pcr = replaced(pcr, "  0.00000   21.0  0.00000", "  0.00000   11.0  0.00000");
  pcr = replaced(pcr, "     41.00      51.00       0.00", "     21.00      31.00       0.00");
  pcr = replaced(pcr, "   1   0   0 0.0 0.0 1.0   0   0", "   0   0   0 0.0 0.0 1.0   2   0");
  pcr = replaced(pcr, "Si     SI     0.12500  0.12500  0.12500  0.30000  0.04167   0   0   0    0\n"
                      "                0.00     0.00     0.00    91.00      0.00\n",
                 "");
  pcr = replaced(pcr, "    11.00000     0.000", "     0.00000     0.000");
  pcr = replaced(pcr, "     61.000     71.000     81.000", "     41.000     51.000     61.000");
  pcr = replaced(pcr, "   31.00000   31.00000   31.00000", "   71.00000   71.00000   71.00000");
  return pcr;
}

TEST(ConsoleSequentialRealRuns, VersionChi2TemperatureAndTheKeptReflectionFiles) {
  for (const bool profile_matching : {false, true}) {
    SCOPED_TRACE(profile_matching ? "profile matching" : "Rietveld");
    const Program_Directory dir;
    if (profile_matching)
      dir.write("si.pcr", profile_matching_demo());
    else
      fs::copy_file(demo_dir / "silicon.pcr", dir.run() / "si.pcr");
    for (const char* name : {"si1.dat", "si2.dat"}) fs::copy_file(demo_dir / "silicon.dat", dir.run() / name);
    const Program_Result run =
        dir.start(px2k, {"seq", "si", "si", "1", "2", "nynnnn", "-temp", "missing_temperatures.dat"});
    ASSERT_EQ(run.status, 0) << run.output;
    const Lines screen = run.lines();
    const std::string tag(tlvr::engine::Console_Build_Tag());
    EXPECT_NE(std::find(screen.begin(), screen.end(),
                        "    -- Running Pradex (Version 5.60 - " + tag + ") in sequential mode ... "),
              screen.end())
        << run.output;

    // Each file's line: the Chi2 in exponent form from column 69, then the
    // temperature that could not be read.
    const std::string unreadable =
        " => Unable to read the temperature of pattern   1:  missing_temperatures.dat (the file cannot be opened)";
    static const std::regex exponent_form(R"( 0\.\d{3}E[+-]\d\d$)");
    int files = 0;
    for (std::size_t i = 0; i < screen.size(); ++i) {
      if (screen[i].find("## Pradex processing si") == std::string::npos) continue;
      ++files;
      const std::string& line = screen[i];
      ASSERT_GE(line.size(), 80u) << line;
      EXPECT_EQ(line.substr(59, 9), ": Chi2 = ") << line;
      EXPECT_TRUE(std::regex_search(line, exponent_form)) << line;
      const double chi2 = numbers_in(line.substr(68))[0];
      EXPECT_GT(chi2, 0.5) << line;
      EXPECT_LT(chi2, 2.0) << line;
      ASSERT_LT(i + 1, screen.size());
      EXPECT_EQ(screen[i + 1], unreadable);
    }
    EXPECT_EQ(files, 2) << run.output;
    const Lines log = lines_of(file_text(dir.run() / "si.log"));
    EXPECT_EQ(std::count(log.begin(), log.end(), unreadable), 2) << file_text(dir.run() / "si.log");

    // The per-phase reflection file of each run kept under its data file's
    // name: a profile-matching phase writes one, a Rietveld phase none.
    for (const char* kept : {"si1_1.hkl", "si2_1.hkl"})
      EXPECT_EQ(fs::exists(dir.run() / kept), profile_matching) << kept;
  }
}

}  // namespace
