// The observed PDF files: the marker layout with its r range, the column
// layout with two or three columns, and tables of numbers with comments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pelvan.h"
#include "pelvan_testing.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

using pelvan::PDF_Pattern;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

// A marker file: two header lines, the marker, four "#" lines and points
// r = 0.01, 0.02, ... 3.00 with G = sin(r), a discarded column and sd 0.1.
std::string marker_file() {
  std::string text = "some header\nanother line\n##### start data\n#O0 \n#L r G dr dG\n#\n#\n";
  char line[80];
  for (int i = 1; i <= 300; ++i) {
    // G is rounded to six decimals, so a value read back can differ from sin(r) by up to 5e-7. At
    // r = 1.00 the file holds 0.841471, close enough to sin(1) for the float comparison of yobs[0]
    // below.
    std::snprintf(line, sizeof line, "%.2f %.6f 0.0 0.1\n", 0.01 * i, std::sin(0.01 * i));
    text += line;
  }
  return text;
}

// The reads share the global PDF_Pattern, which is reset just once, at the start. Their order
// therefore matters: the refused range is checked against the single point left by the read before
// it.
TEST(PelvanObserved, MarkerLayoutKeepsAnRange) {
  Scratch_Directory dir("pelvan_marker");
  write_file(dir / "g.dat", marker_file());
  const std::string name = (dir / "g.dat").string();
  pelvan_testing::reset_module_data();
  bool read = false;
  // The lower limit lies between the points 1.00 and 1.01, and the range is expected to start at
  // the one below it. From 1.00 to 2.00 in steps of 0.01 that makes 101 points.
  pelvan::Read_Marked_Pdf_File(name, 1.005f, 2.0f, read);
  ASSERT_TRUE(read);
  const auto& p = PDF_Pattern;
  EXPECT_EQ(p.npts, 101);
  EXPECT_FLOAT_EQ(p.xmin, 1.0f);
  EXPECT_FLOAT_EQ(p.xmax, 2.0f);
  EXPECT_NEAR(p.step, 0.01f, 1e-6f);
  EXPECT_FLOAT_EQ(p.yobs[0], std::sin(1.0f));
  EXPECT_FLOAT_EQ(p.sigma[50], 0.1f);
  EXPECT_NEAR(p.ymax, 1.0f, 1e-6f);  // sin(1.57) written with six decimals
  // Data ending below the upper limit: every point to the last one read.
  pelvan::Read_Marked_Pdf_File(name, 2.5f, 9.0f, read);
  // From 2.50 to 3.00 there are 0.50 / 0.01 + 1 = 51 points, and xmax becomes the last r read, not
  // the limit of 9.
  EXPECT_EQ(PDF_Pattern.npts, 51);
  EXPECT_FLOAT_EQ(PDF_Pattern.xmax, 3.0f);
  // One point in the range: no step.
  pelvan::Read_Marked_Pdf_File(name, 1.005f, 1.0f, read);
  ASSERT_TRUE(read);
  // The lower limit is above the upper one here, yet the point 1.00 counts, since a lower limit of
  // 1.005 reaches down to it as in the first read.
  EXPECT_EQ(PDF_Pattern.npts, 1);
  EXPECT_EQ(PDF_Pattern.step, 0.0f);
  // No point in the range: not read, and the record as it was.
  const auto before = PDF_Pattern.x;
  pelvan::Read_Marked_Pdf_File(name, 2.0f, 1.0f, read);
  EXPECT_FALSE(read);
  EXPECT_EQ(PDF_Pattern.x, before);
  // No marker.
  write_file(dir / "none.dat", "1 2 3 4\n");
  pelvan::Read_Marked_Pdf_File((dir / "none.dat").string(), 0.0f, 9.0f, read);
  EXPECT_FALSE(read);
}

// Writes lines_after_first + 1 points from r = 1 in steps of 0.1, with G = r * r, or G = 2
// throughout if equal is set. With 30 the last point is r = 4, G = 16.
std::string column_file(int lines_after_first, bool three, bool equal = false) {
  std::string text = "! observed G(r)\n# r G\n";
  for (int i = 0; i <= lines_after_first; ++i) {
    const float r = 1.0f + 0.1f * static_cast<float>(i);
    text += std::to_string(r) + " " + std::to_string(equal ? 2.0f : r * r) + (three ? " 0.05\n" : "\n");
  }
  return text;
}

TEST(PelvanObserved, ColumnLayout) {
  Scratch_Directory dir("pelvan_columns");
  struct Case {
    int after_first;
    bool three, read;
  };
  // The cases stand on either side of the smallest length accepted: 29 lines after the first make
  // 30 points and are refused, 30 make 31 and are read.
  for (const Case& c : std::vector<Case>{{29, false, false}, {30, false, true}, {30, true, true}}) {
    write_file(dir / "c.dat", column_file(c.after_first, c.three));
    pelvan_testing::reset_module_data();
    // Starts as the opposite of the expected answer, so a reader that leaves the flag alone fails
    // the check.
    bool read = !c.read;
    pelvan::Read_Column_Pdf_File((dir / "c.dat").string(), read);
    EXPECT_EQ(read, c.read) << c.after_first;
    if (!read) continue;
    const auto& p = PDF_Pattern;
    EXPECT_EQ(p.npts, c.after_first + 1);
    EXPECT_FLOAT_EQ(p.ymin, 1.0f);
    EXPECT_NEAR(p.ymax, 16.0f, 1e-4f);
    if (c.three) {
      EXPECT_FLOAT_EQ(p.sigma[3], 0.05f);
    } else {
      // The square-root rule: the smallest G gets sqrt of 1 % of the range.
      EXPECT_NEAR(p.sigma[0], std::sqrt(0.15f), 1e-5f);
      // Point 10 has r = 2 and G = 4. The smallest G is 1 and the range 16 - 1 = 15, of which 1 %
      // is 0.15, so sigma is sqrt(3.15), about 1.775.
      EXPECT_NEAR(p.sigma[10], std::sqrt(4.0f - 1.0f + 0.15f), 1e-4f);
    }
  }
  // Equal G values: standard deviations of zero; a trailing comment ends the points.
  write_file(dir / "e.dat", column_file(35, false, true) + "# end\n");
  bool read = false;
  pelvan::Read_Column_Pdf_File((dir / "e.dat").string(), read);
  ASSERT_TRUE(read);
  EXPECT_EQ(PDF_Pattern.npts, 36);
  for (int k = 0; k < 36; ++k) EXPECT_EQ(PDF_Pattern.sigma[static_cast<std::size_t>(k)], 0.0f);
  write_file(dir / "comments.dat", "! a\n# b\n");
  // The flag is still true from the read before, so this also shows that a file without points
  // clears it.
  pelvan::Read_Column_Pdf_File((dir / "comments.dat").string(), read);
  EXPECT_FALSE(read);
}

// The shape holds the rows and then the columns, as floats. It starts at -1, which no count can
// be, so a shape the reader never set shows up in a comparison.
struct Table_Run {
  pelvan::Data_Table table;
  std::array<float, 2> shape{-1, -1};
  std::string console;
};

Table_Run table_of(const std::string& text, std::optional<std::string_view> delimiter = std::nullopt) {
  Scratch_Directory dir("pelvan_table");
  write_file(dir / "t.dat", text);
  Table_Run run;
  // Unit 6 is redirected before the read, so that the messages of the reader are caught for the
  // tests to compare.
  tlvr::fortran_io::Unit_Redirect console(6);
  pelvan::Read_Observed_Pdf((dir / "t.dat").string(), run.table, run.shape, delimiter);
  run.console = console.output();
  return run;
}

TEST(PelvanObserved, Tables) {
  // The header, the blank line, the "_loop" line and the remark between the rows give no row, and
  // a run of blanks or a tab separates values as one blank does.
  auto run = table_of("# header\n\n_loop\n1 2 3\n4   5\t6\n! a comment among the rows\n7 8 9\n");
  EXPECT_EQ(run.shape, (std::array<float, 2>{3, 3}));
  EXPECT_EQ(run.table, (pelvan::Data_Table{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  EXPECT_NE(run.console.find("  => Finished reading the file '"), std::string::npos);
  run = table_of("1.5, 2.5, 3.5\n4.5, 5.5,\n", ",");
  EXPECT_EQ(run.shape, (std::array<float, 2>{2, 3}));
  EXPECT_EQ(run.table[0], (std::vector<float>{1.5f, 2.5f, 3.5f}));
  // The second row ends after its second comma, and its missing third value is filled with 0 to
  // keep the table rectangular.
  EXPECT_EQ(run.table[1], (std::vector<float>{4.5f, 5.5f, 0.0f}));
  run = table_of("# only\n! comments\n");
  EXPECT_EQ(run.shape, (std::array<float, 2>{0, 1}));
  // The whole console text is compared, so any further message for a file without rows fails here.
  EXPECT_EQ(run.console, "\n  Warning: didn''t read everytning!!!\n\n");
  run = table_of("1 x 3\n");
  // A word that is no number becomes 0 in its own column, so the 3 after it keeps its place.
  EXPECT_EQ(run.table, (pelvan::Data_Table{{1, 0, 3}}));
}

TEST(PelvanObserved, LongTables) {
  std::string text;
  for (int i = 1; i <= 10003; ++i) text += std::to_string(i) + " 1\n";
  const auto run = table_of(text);
  const std::string warning = "\n  Warning: the file seems to have over 10000 lines !!!\n\n";
  std::size_t n = 0;
  for (std::size_t at = run.console.find(warning); at != std::string::npos; at = run.console.find(warning, at + 1)) ++n;
  // Rows 10001, 10002 and 10003 lie beyond the limit, which accounts for three warnings. The limit
  // only warns: the checks below expect all 10003 rows to be kept.
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(run.shape, (std::array<float, 2>{10003, 2}));
  EXPECT_EQ(run.table.back()[0], 10003.0f);
}

TEST(PelvanObserved, MissingFileEndsTheRun) {
  Scratch_Directory dir("pelvan_missing");
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect keyboard(5);
  bool read = true;
  // A file that cannot be opened ends the run by an exception, unlike one with too few points,
  // which only sets the flag to false.
  EXPECT_THROW(pelvan::Read_Column_Pdf_File((dir / "absent.dat").string(), read), pelvan::Run_Ended);
  EXPECT_NE(console.output().find(" => The file " + (dir / "absent.dat").string() + " cannot be opened"),
            std::string::npos);
}

TEST(PelvanObserved, DamagedFilesAreReadSafely) {
  const std::string good = marker_file();
  // The fixed seed repeats the same sequence of damage in each run, so a failing trial can be
  // reproduced.
  std::mt19937 random(131);
  Scratch_Directory dir("pelvan_damaged_observed");
  for (int trial = 0; trial < 30; ++trial) {
    write_file(dir / "d.dat", tool_tests::damaged_copy(good, trial % 7, random));
    tlvr::fortran_io::Unit_Redirect console(6);
    bool read = false;
    // Damage may still leave a file readable, so the flag is not checked after either read. The
    // trial asks only that the readers return without throwing and that the row count of the table
    // agrees with its shape.
    pelvan::Read_Marked_Pdf_File((dir / "d.dat").string(), 0.5f, 2.0f, read);
    pelvan::Read_Column_Pdf_File((dir / "d.dat").string(), read);
    pelvan::Data_Table table;
    std::array<float, 2> shape{};
    pelvan::Read_Observed_Pdf((dir / "d.dat").string(), table, shape);
    EXPECT_EQ(table.size(), static_cast<std::size_t>(shape[0]));
  }
}

}  // namespace
