// What a run keeps and what it writes again the same, as a user runs the
// bundled silicon refinement: a CIF of the user's under the report's name
// is kept (the report goes beside it), and so is a user's file under the
// name of any other output that a user's file may hold, the plot line is written back as it
// was read, two runs of one input write the same summary, and a first point
// line of the data with a word in any of its values is refused at its line,
// never taken as a heading.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

const std::string demo_pcr = file_text(demo_dir / "silicon.pcr");
const std::string demo_dat = file_text(demo_dir / "silicon.dat");

// The flags line of the single-pattern layout (line 6): Rpa is its 12th
// value, Ana its 17th.
std::string with_rpa(const std::string& pcr, int rpa) { return with_field(pcr, 6, 12, std::to_string(rpa)); }

const std::string users_cif = "data_silicon\n_cell_length_a 5.431\n_cell_length_b 5.431\n_cell_length_c 5.431\n";

bool begins_as_report(const fs::path& file) {
  return file_text(file).find("###      Pradex-generated CIF output file") == 79;
}

// With Rpa -1 the CIF report replaces only a report of the engine's: a CIF
// of the user's under its name is kept, the report goes to
// <code>_report.cif (the screen and the listing say so, the VESTA file
// imports it), run after run; where that name too holds a file of the
// user's, no report is written and the run fails, both files kept.
TEST(ConsoleEndToEndKeptFiles, TheCifReportReplacesOnlyAReportOfTheEngines) {
  {
    SCOPED_TRACE("no file under the name, then the engine's own report");
    const Program_Directory dir;
    dir.write("silicon.pcr", with_rpa(demo_pcr, -1));
    dir.write("silicon.dat", demo_dat);
    for (int run_number = 1; run_number <= 2; ++run_number) {
      const Program_Result run = dir.start(px2k, {"silicon"});
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_TRUE(begins_as_report(dir.run() / "silicon.cif"));
      EXPECT_FALSE(fs::exists(dir.run() / "silicon_report.cif"));
      EXPECT_NE(file_text(dir.run() / "silicon.vesta").find("IMPORT_STRUCTURE\nsilicon.cif\n"), std::string::npos);
    }
  }
  {
    SCOPED_TRACE("the user's CIF under the name");
    const Program_Directory dir;
    dir.write("silicon.pcr", with_rpa(demo_pcr, -1));
    dir.write("silicon.dat", demo_dat);
    dir.write("silicon.cif", users_cif);
    for (int run_number = 1; run_number <= 2; ++run_number) {
      const Program_Result run = dir.start(px2k, {"silicon"});
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(file_text(dir.run() / "silicon.cif"), users_cif);
      EXPECT_TRUE(begins_as_report(dir.run() / "silicon_report.cif"));
      const std::string said = " => silicon.cif is not a CIF report of the engine's (it does not hold the lines the "
                               "engine writes in one): it is kept, and the CIF report goes to silicon_report.cif";
      EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
      EXPECT_NE(file_text(dir.run() / "silicon.out").find(said), std::string::npos);
      EXPECT_NE(file_text(dir.run() / "silicon.vesta").find("IMPORT_STRUCTURE\nsilicon_report.cif\n"),
                std::string::npos);
    }
  }
  {
    SCOPED_TRACE("the user's files under both names");
    const Program_Directory dir;
    dir.write("silicon.pcr", with_rpa(demo_pcr, -1));
    dir.write("silicon.dat", demo_dat);
    dir.write("silicon.cif", users_cif);
    dir.write("silicon_report.cif", users_cif + "# mine too\n");
    const Program_Result run = dir.start(px2k, {"silicon"});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("as is silicon_report.cif: no CIF report is written"), std::string::npos) << run.output;
    EXPECT_EQ(file_text(dir.run() / "silicon.cif"), users_cif);
    EXPECT_EQ(file_text(dir.run() / "silicon_report.cif"), users_cif + "# mine too\n");
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), with_rpa(demo_pcr, -1));
  }
}

// Every file the run writes under a name that a file of the user's of a
// format the engine or the editor reads may hold follows the one rule of
// the CIF report: the silicon refinement with the CIF report, the SHELX
// file (Fou 2), the reflection list (Hkl 1) and the distances of phase 1
// (Jdi 3) writes each file under its name where no file stands or one of
// the engine's (run after run); a file of the user's under a name is kept,
// the run's file goes to the name with "_report" before the extension (the
// screen and the listing say so) and reads there as the engine's, run after
// run; with the user's files under both names the run writes none and
// fails, both kept.
TEST(ConsoleEndToEndKeptFiles, EveryFileUnderANameAUsersFileMayHoldIsKeptAlike) {
  const std::string pcr =
      with_further_flags(with_field(with_field(with_rpa(demo_pcr, -1), 6, 14, "1"), 6, 15, "2"), further_flags(0, 3));
  struct Case {
    std::string name, beside, what, users, engines_mark;
  };
  const std::vector<Case> cases = {
      {"silicon.cif", "silicon_report.cif", "CIF report", users_cif, "###      Pradex-generated CIF output file"},
      {"silicon_prof.cif", "silicon_prof_report.cif", "powder CIF", users_cif, "# Powder diffraction pattern number"},
      {"silicon_1_dis.cif", "silicon_1_dis_report.cif", "CIF of distances and angles", users_cif,
       "UNIT CELL INFORMATION"},
      {"silicon.ins", "silicon_report.ins", "SHELX file",
       "TITL mine\nCELL 1.5406 5.431 5.431 5.431 90 90 90\nLATT -7\nSFAC SI\nUNIT 8\nSI 1 0.125 0.125 0.125 11.0 "
       "0.01\nHKLF 4\nEND\n",
       "FMAP  2  -3  28  60  0"},
      {"silicon.hkl", "silicon_report.hkl", "reflection file", "   1   1   1  123.45    1.23\n   2   2   0   45.60    0.80\n",
       ">Phase no.: "},
  };
  {
    SCOPED_TRACE("no file of the user's");
    const Program_Directory dir;
    dir.write("silicon.pcr", pcr);
    dir.write("silicon.dat", demo_dat);
    for (int run_number = 1; run_number <= 2; ++run_number) {
      const Program_Result run = dir.start(px2k, {"silicon"});
      ASSERT_EQ(run.status, 0) << run.output;
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(file_text(dir.run() / c.name).find(c.engines_mark), std::string::npos);
        EXPECT_FALSE(fs::exists(dir.run() / c.beside));
      }
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE("the user's " + c.name);
    const Program_Directory dir;
    dir.write("silicon.pcr", pcr);
    dir.write("silicon.dat", demo_dat);
    dir.write(c.name, c.users);
    for (int run_number = 1; run_number <= 2; ++run_number) {
      const Program_Result run = dir.start(px2k, {"silicon"});
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(file_text(dir.run() / c.name), c.users);
      EXPECT_NE(file_text(dir.run() / c.beside).find(c.engines_mark), std::string::npos);
      const std::string said = " => " + c.name + " is not a " + c.what +
                               " of the engine's (it does not hold the lines the engine writes in one): it is kept, "
                               "and the " + c.what + " goes to " + c.beside;
      EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
      EXPECT_NE(file_text(dir.run() / "silicon.out").find(said), std::string::npos);
    }
    dir.write(c.beside, c.users + "! mine too\n");
    const std::string control_before = file_text(dir.run() / "silicon.pcr");
    const Program_Result run = dir.start(px2k, {"silicon"});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("as is " + c.beside + ": no " + c.what + " is written"), std::string::npos) << run.output;
    EXPECT_EQ(file_text(dir.run() / c.name), c.users);
    EXPECT_EQ(file_text(dir.run() / c.beside), c.users + "! mine too\n");
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), control_before);
  }
}

// The plot line is written back as it was read: pattern 0 plots pattern 1
// over the line's range and stays 0; a range inside the data's stays as
// given; a pattern the file does not hold is refused at its line.
TEST(ConsoleEndToEndKeptFiles, ThePlotLineIsWrittenBackAsItWasRead) {
  struct Case {
    std::string given, written;
  };
  const std::vector<Case> cases = {{"   20.000     120.000       0", "      20.000     120.000       0"},
                                   {"   30.000     100.000       1", "      30.000     100.000       1"},
                                   {"   20.000     120.000       1", "      20.000     120.000       1"}};
  const std::string plot_line = "   20.000     120.000       1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const Program_Directory dir;
    dir.write("silicon.pcr", replaced(demo_pcr, plot_line, c.given));
    dir.write("silicon.dat", demo_dat);
    const Program_Result run = dir.start(px2k, {"silicon"});
    ASSERT_EQ(run.status, 0) << run.output;
    const Lines written = lines_of(file_text(dir.run() / "silicon.pcr"));
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written.back(), c.written);
    // The rewritten file runs again and keeps the line.
    const Program_Result again = dir.start(px2k, {"silicon"});
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(lines_of(file_text(dir.run() / "silicon.pcr")).back(), c.written);
  }
  const Program_Directory dir;
  const std::string refused = replaced(demo_pcr, plot_line, "   20.000     120.000       2");
  dir.write("silicon.pcr", refused);
  dir.write("silicon.dat", demo_dat);
  const Program_Result run = dir.start(px2k, {"silicon"});
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Wrong pattern to plot"), std::string::npos) << run.output;
  EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), refused);
}

// Two runs of one input on one thread write the same summary, the analysis
// of the refinement with its expected Rp among it, but for the lines of
// the date, the time and the CPU time.
TEST(ConsoleEndToEndKeptFiles, TwoRunsOfOneInputWriteTheSameSummary) {
  std::vector<std::string> summaries;
  for (int run_number = 1; run_number <= 2; ++run_number) {
    const Program_Directory dir;
    dir.write("silicon.pcr", with_field(demo_pcr, 6, 17, "1"));  // Ana 1
    dir.write("silicon.dat", demo_dat);
    const Program_Result run = dir.start_within(px2k, {"silicon"}, 120, 4ull << 30);
    ASSERT_EQ(run.status, 0) << run.output;
    summaries.push_back(masked_run_text(file_text(dir.run() / "silicon.sum")));
    EXPECT_NE(summaries.back().find("  Expected Rp (background uncorrected): "), std::string::npos);
  }
  EXPECT_EQ(first_difference(summaries[0], summaries[1]), "");
}

// The demo's data with a word in a value of its first point line (line 7,
// after XYDATA and its five heading lines), of a middle one and of its last:
// the run is refused naming the line, the control file kept; so for a file
// of two columns.
TEST(ConsoleEndToEndKeptFiles, APointLineWithAWordIsRefusedAtItsLine) {
  const Lines data = lines_of(demo_dat);
  ASSERT_GT(data.size(), 100u);
  Lines two_columns = data;
  for (std::size_t i = 6; i < two_columns.size(); ++i) two_columns[i] = two_columns[i].substr(0, 22);
  struct Layout {
    std::string name;
    Lines lines;
    int values;
  };
  for (const Layout& layout : {Layout{"three columns", data, 3}, Layout{"two columns", two_columns, 2}}) {
    SCOPED_TRACE(layout.name);
    for (const std::size_t line : {std::size_t{7}, layout.lines.size() / 2, layout.lines.size()})
      for (int value = 0; value < layout.values; ++value)
        for (const std::string word : {"abc", "-"}) {
          Lines damaged = layout.lines;
          std::istringstream in(damaged[line - 1]);
          std::vector<std::string> values;
          for (std::string v; in >> v;) values.push_back(v);
          values[static_cast<std::size_t>(value)] = word;
          std::string rebuilt;
          for (const std::string& v : values) rebuilt += "   " + v;
          damaged[line - 1] = rebuilt;
          SCOPED_TRACE("line " + std::to_string(line) + ": \"" + rebuilt + "\"");
          const Program_Directory dir;
          dir.write("silicon.pcr", demo_pcr);
          dir.write("silicon.dat", joined(damaged));
          const Program_Result run = dir.start(px2k, {"silicon"});
          EXPECT_NE(run.status, 0) << run.output;
          EXPECT_NE(run.output.find("silicon.dat, line " + std::to_string(line)), std::string::npos) << run.output;
          EXPECT_EQ(run.output.find("Normal end"), std::string::npos);
          EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), demo_pcr);
        }
  }
}

}  // namespace
