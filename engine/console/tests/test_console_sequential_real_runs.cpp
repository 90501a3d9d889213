// The sequential mode of px2k on real runs of the demo's silicon: the screen
// names the engine's version, each file's Chi2 line gives the Chi2 in
// exponent form, a temperature file that cannot be read is said on the
// screen and in the log, and the HKL option keeps the per-phase reflection
// files that the runs write (those of profile-matching phases). A run of a
// series that does not end normally -- it stops on a damaged data line or on
// a fault of its control file, or an output it keeps cannot be written -- is
// marked under its line, in the log and in the .seq, the series goes on with
// the next file and ends as its runs did.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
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

// The demo over four data files, with one fault put in at a time. Each run
// that did not end normally has its line under the run's Chi2 line (it is
// listed without a Chi2: it gives no result; a run whose kept copy failed
// after it ended normally keeps its Chi2 and its block), in the log and
// in the .seq (Rpa -3), where the runs that ended normally have their
// blocks, and keeps no output under its data file's name; the series runs
// every file and ends with status 1 and the files that failed; without a
// fault it ends normally. What stood under the name of the run's listing
// and the run did not write (a folder, a link) is left as it is.
TEST(ConsoleSequentialRealRuns, EveryRunThatDoesNotEndNormallyIsMarked) {
  struct Case {
    std::string fault;
    std::vector<std::string> failed;  // the data files of the runs that failed
    std::string why;                  // what each of their lines says
    bool without_chi2 = false;        // the runs that failed did not end normally themselves
  };
  const std::vector<std::string> all = {"si1.dat", "si2.dat", "si3.dat", "si4.dat"};
  const std::vector<Case> cases = {
      {"none", {}, ""},
      {"damaged data line", {"si2.dat"}, "the run stopped: data file si2.dat, line 301, a data line", true},
      {"hole in the matrix", all, "the run stopped: Hole(s) in the Normal Matrix", true},
      {"kept profile unwritable", {"si2.dat"}, "the output si2.prf could not be written (a copy of si.prf)"},
      {"run's profile unwritable", all, "the output si.prf could not be written", true},
      {"a folder in the place of the listing", all, "the run stopped: Error opening file: si.out Unit: 7", true},
      {"a link in the place of the listing", {}, ""},
      {"a data file missing", {"si2.dat"},
       "the data file si2.dat does not exist (a series given without an extension reads .dat files: give the "
       "extension with the code of the data files, e.g. si.xy)",
       true},
      {"a data file that cannot be read", {"si3.dat"},
       "the run stopped: Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=si3 Unit: 4: the "
       "data file si3.dat cannot be read",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Program_Directory dir;
    std::string pcr = with_field(file_text(demo_dir / "silicon.pcr"), 6, 12, "-3");
    if (c.fault == "hole in the matrix")
      pcr = replaced(pcr, "      9    !Number of refined parameters", "     10    !Number of refined parameters");
    dir.write("si.pcr", pcr);
    std::string data = file_text(demo_dir / "silicon.dat");
    for (const char* name : {"si1.dat", "si2.dat", "si3.dat", "si4.dat"}) {
      std::string text = data;
      if (c.fault == "damaged data line" && std::string(name) == "si2.dat") {
        Lines lines = lines_of(text);
        lines.at(300) = "   35.0000       1x4.0     12.00";
        text.clear();
        for (const std::string& l : lines) text += l + "\n";
      }
      if (c.fault == "a data file missing" && std::string(name) == "si2.dat") continue;
      dir.write(name, text);
      if (c.fault == "a data file that cannot be read" && std::string(name) == "si3.dat") {
        fs::remove(dir.run() / name);
        fs::create_directories(dir.run() / name);  // a folder of the data file's name
      }
    }
    if (c.fault == "kept profile unwritable") fs::create_directories(dir.run() / "si2.prf" / "inside");
    if (c.fault == "run's profile unwritable") fs::create_directories(dir.run() / "si.prf" / "inside");
    if (c.fault == "a folder in the place of the listing") fs::create_directories(dir.run() / "si.out" / "inside");
    if (c.fault == "a link in the place of the listing") {
      dir.write("user_listing.txt", "the user's\n");
      fs::create_symlink("user_listing.txt", dir.run() / "si.out");
    }
    const Program_Result run = dir.start(px2k, {"seq", "si", "si", "1", "4", "ynnnnn"});
    const Lines screen = run.lines();

    // The line of every file, and under it the mark of a run that failed.
    for (const char* name : {"si1.dat", "si2.dat", "si3.dat", "si4.dat"}) {
      const auto line = std::find_if(screen.begin(), screen.end(), [&](const std::string& l) {
        return l.find("## Pradex processing " + std::string(name)) != std::string::npos;
      });
      ASSERT_NE(line, screen.end()) << name << "\n" << run.output;
      const bool failed = std::find(c.failed.begin(), c.failed.end(), name) != c.failed.end();
      const bool marked = line + 1 != screen.end() && (line + 1)->starts_with("      => The run did not end normally: ");
      EXPECT_EQ(marked, failed) << name << "\n" << run.output;
      if (failed && marked) {
        EXPECT_EQ(*(line + 1), "      => The run did not end normally: " + c.why) << name;
      }
      EXPECT_EQ(line->ends_with(": no Chi2"), failed && c.without_chi2) << *line;
      // A run that failed keeps no profile under its data file's name.
      const std::string kept = std::string(name).substr(0, 3) + ".prf";
      if (failed) {
        EXPECT_FALSE(fs::is_regular_file(dir.run() / kept)) << kept;
      }
    }
    const Lines log = lines_of(file_text(dir.run() / "si.log"));
    const Lines seq = lines_of(file_text(dir.run() / "si.seq"));
    for (const char* name : {"si1.dat", "si2.dat", "si3.dat", "si4.dat"}) {
      const bool failed = std::find(c.failed.begin(), c.failed.end(), name) != c.failed.end();
      const std::string mark = "ABNORMAL_END  " + std::string(name) + ": " + c.why;
      EXPECT_EQ(std::count(seq.begin(), seq.end(), mark), failed ? 1 : 0) << name;
      EXPECT_EQ(std::count(log.begin(), log.end(),
                           " => The run on " + std::string(name) + " did not end normally: " + c.why),
                failed ? 1 : 0)
          << name;
    }
    // A run that stopped before its final output wrote its block has none;
    // one whose kept copy failed after the run has its block.
    for (const char* code : {"si1", "si2", "si3", "si4"}) {
      const bool block = c.fault == "kept profile unwritable" ||
                         std::find(c.failed.begin(), c.failed.end(), std::string(code) + ".dat") == c.failed.end();
      EXPECT_EQ(std::count(seq.begin(), seq.end(), "NEW_REFINEMENT       " + std::string(code)), block ? 1 : 0)
          << code;
    }
    if (c.fault == "a link in the place of the listing") {
      EXPECT_TRUE(fs::is_symlink(dir.run() / "si.out"));
      EXPECT_TRUE(fs::is_regular_file(dir.run() / "user_listing.txt"));
    }
    if (c.failed.empty()) {
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(screen.back(), " => Normal end...Details in si.log file") << run.output;
      for (const char* kept : {"si1.prf", "si2.prf", "si3.prf", "si4.prf"}) EXPECT_TRUE(fs::is_regular_file(dir.run() / kept));
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.output;
    std::string files;
    for (const std::string& f : c.failed) files += (files.empty() ? "" : ", ") + f;
    EXPECT_EQ(screen.back(), " => Abnormal end: " + std::to_string(c.failed.size()) +
                                                " of the 4 runs did not end normally (" + files +
                                                ")...Details in si.log file")
        << run.output;
    // What the user put in the place of an output is left as it is.
    for (const char* folder : {"si2.prf", "si.prf", "si.out"})
      if (fs::is_directory(dir.run() / folder)) {
        EXPECT_TRUE(fs::exists(dir.run() / folder / "inside")) << folder;
      }
  }
}

// The demo's pattern as an FXYE bank of a GSAS file (x in hundredths of a
// degree), read with Ins 12.
std::string fxye_of_demo() {
  std::string text = "Silicon, the demo's pattern as a GSAS bank\n";
  std::vector<std::array<double, 3>> points;
  for (const std::string& line : lines_of(file_text(demo_dir / "silicon.dat"))) {
    std::istringstream words(line);
    std::array<double, 3> p{};
    if (line.empty() || line[0] == '!' || !(words >> p[0] >> p[1] >> p[2])) continue;
    points.push_back(p);
  }
  char record[96];
  std::snprintf(record, sizeof record, "BANK 1 %zu %zu CONS 2000.0 5.0 0 0 FXYE\n", points.size(), points.size());
  text += record;
  for (const auto& p : points) {
    std::snprintf(record, sizeof record, "%12.2f %12.2f %12.2f\n", 100.0 * p[0], p[1], p[2]);
    text += record;
  }
  return text;
}

// A series of three files of each kind (the demo's X-Y-sigma files, read
// without an extension given, so .dat, with the .seq begun anew or added
// to; an FXYE series given with its extension), with one member missing,
// damaged or unreadable at the first, the middle and the last place: every
// run that failed has its one ABNORMAL_END line in the .seq in its place,
// between the blocks of the runs before and after it, and every other run
// its block.
TEST(ConsoleSequentialRealRuns, EveryFailedRunOfASeriesHasItsLineInItsPlaceInTheSeq) {
  struct Kind {
    std::string name;
    std::string rpa;        // of the control file
    std::string extension;  // of the data files; given with the series' code when not .dat
    std::string data;       // the text of a sound member
    int damaged_line;       // the line a damaged member has garbled
  };
  const std::string demo_data = file_text(demo_dir / "silicon.dat");
  const std::vector<Kind> kinds = {{"X-Y-sigma, the .seq added to", "0", ".dat", demo_data, 301},
                                   {"X-Y-sigma, the .seq begun anew", "-3", ".dat", demo_data, 301},
                                   {"FXYE", "-3", ".gss", fxye_of_demo(), 300}};
  struct Fault {
    std::string name;
    std::string why;  // the start of the reason its line gives
  };
  const std::vector<Fault> faults = {{"missing", "the data file si"}, {"damaged", "the run stopped: data file si"},
                                     {"unreadable", "the run stopped: "}};
  for (const Kind& kind : kinds) {
    std::string pcr = with_field(file_text(demo_dir / "silicon.pcr"), 6, 12, kind.rpa);
    pcr = with_field(pcr, 12, 1, "3");  // three cycles a run
    if (kind.extension == ".gss") pcr = with_field(pcr, 6, 11, "12");
    for (const Fault& fault : faults)
      for (int failed = 1; failed <= 3; ++failed) {
        SCOPED_TRACE(kind.name + ", member " + std::to_string(failed) + " " + fault.name);
        const Program_Directory dir;
        dir.write("si.pcr", pcr);
        // A .seq of an earlier series: added to, or begun anew.
        dir.write("si.seq", "NEW_REFINEMENT       an_earlier_series\n");
        for (int k = 1; k <= 3; ++k) {
          const std::string name = "si" + std::to_string(k) + kind.extension;
          std::string text = kind.data;
          if (k == failed && fault.name == "missing") continue;
          if (k == failed && fault.name == "damaged") {
            Lines lines = lines_of(text);
            lines.at(static_cast<std::size_t>(kind.damaged_line - 1)) = "   35.0000       1x4.0     12.00";
            text = joined(lines);
          }
          dir.write(name, text);
          if (k == failed && fault.name == "unreadable") {
            fs::remove(dir.run() / name);
            fs::create_directories(dir.run() / name);
          }
        }
        const std::string code = kind.extension == ".dat" ? "si" : "si" + kind.extension;
        const Program_Result run = dir.start(px2k, {"seq", "si", code, "1", "3", "nnnnnn"});
        EXPECT_EQ(run.status, 1) << run.output;
        // The marks of the .seq in their order: the blocks and the lines of
        // the failed runs.
        Lines marks;
        for (const std::string& line : lines_of(file_text(dir.run() / "si.seq")))
          if (line.starts_with("NEW_REFINEMENT") || line.starts_with("ABNORMAL_END")) marks.push_back(line);
        Lines expected;
        if (kind.rpa == "0") expected.push_back("NEW_REFINEMENT       an_earlier_series");
        for (int k = 1; k <= 3; ++k) {
          const std::string name = "si" + std::to_string(k) + kind.extension;
          expected.push_back(k == failed ? "ABNORMAL_END  " + name + ": " : "NEW_REFINEMENT       si" + std::to_string(k));
        }
        ASSERT_EQ(marks.size(), expected.size()) << file_text(dir.run() / "si.seq") << run.output;
        for (std::size_t m = 0; m < marks.size(); ++m) {
          EXPECT_TRUE(marks[m].starts_with(expected[m])) << marks[m] << " where " << expected[m] << " stands";
          if (expected[m].starts_with("ABNORMAL_END")) {
            EXPECT_NE(marks[m].find(": " + fault.why), std::string::npos) << marks[m];
          }
        }
        if (fault.name == "damaged") {
          const std::string at = "line " + std::to_string(kind.damaged_line);
          EXPECT_NE(file_text(dir.run() / "si.seq").find(at), std::string::npos) << file_text(dir.run() / "si.seq");
        }
      }
  }
}

}  // namespace
