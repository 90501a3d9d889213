// The writers of pelvan's pairs list, profile file and x-y file on records
// set by hand: names, the columns the layouts overwrite, and empty records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pelvan.h"
#include "pelvan_testing.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using tool_tests::file_text;
using tool_tests::lines_of;
using tool_tests::Scratch_Directory;

void set_pattern(const std::vector<float>& x, const std::vector<float>& g) {
  pelvan_testing::reset_module_data();
  auto& p = pelvan::PDF_Pattern;
  pelvan::Allocate_Pdf_Pattern(p, static_cast<int>(x.size()));
  p.x = x;
  p.ycalc = g;
  p.yobs = g;
}

TEST(PelvanOutput, ProfileAndXyFiles) {
  Scratch_Directory dir("pelvan_output");
  set_pattern({1.0f, 12.5f, 68.93999f, 2.99996f, 123456.5f}, {10000.0f, -1.5f, 76.5f, 0.25f, 2.0f});
  auto& job = pelvan::Pdf_Job_Settings;
  job.observed_file = "obs.qzf";
  job.pairs_file = "p.lst";
  job.formula = "SiO2";
  const std::string stem = (dir / "run").string();
  pelvan::Write_Pdf_Prf(stem);
  pelvan::Write_Pdf_Prf(stem + ".prf.keep");  // a name holding ".prf" is used as it is
  pelvan::Write_Pdf_Xys(stem + ".xys");
  EXPECT_TRUE(fs::exists(dir / "run.prf.keep"));
  const auto prf = lines_of(file_text(dir / "run.prf"));
  ASSERT_EQ(prf.size(), 11u);
  EXPECT_EQ(prf[0], "Title: Observed-Calculated PDF(r) for obs.qzf");
  EXPECT_EQ(prf[2], "Pairs file: p.lst");
  EXPECT_EQ(prf[3], "NPOINTS:      5");
  // r to four decimals;
  // a G of all 12 columns, which would join the number before it, and an r
  // too wide for its field are written whole after a blank, never glued or
  // as stars.
  EXPECT_EQ(prf[6], "     1.0000       10000    0.000000       10000");
  EXPECT_EQ(prf[7], "    12.5000   -1.500000    0.000000   -1.500000");
  // r is rounded to its decimals, not cut: the grid point 68.94 of a float
  // sum just below it, and 3 from 2.99996.
  EXPECT_EQ(prf[8], "    68.9400   76.500000    0.000000   76.500000");
  EXPECT_EQ(prf[9], "     3.0000    0.250000    0.000000    0.250000");
  // an r too wide for its field, whole after a blank.
  EXPECT_EQ(prf[10], "   123456.5    2.000000    0.000000    2.000000");
  const auto xys = lines_of(file_text(dir / "run.xys"));
  ASSERT_EQ(xys.size(), 11u);
  EXPECT_EQ(xys[1], "TITLE Calculated PDF(r) for 'SiO2'");
  EXPECT_EQ(xys[6], "       1.000        10000");
  EXPECT_EQ(xys[7], "      12.500   -1.5000000");
  EXPECT_EQ(xys[8], "      68.940   76.5000000");
  EXPECT_EQ(xys[9], "       3.000    0.2500000");
  EXPECT_EQ(xys[10], "  123456.500    2.0000000");
  // No points: the six header lines alone.
  set_pattern({}, {});
  pelvan::Pdf_Job_Settings.observed_file = (dir / "empty.xys").string();
  pelvan::Write_Pdf_Xys();
  pelvan::Write_Pdf_Prf((dir / "empty").string());
  EXPECT_EQ(lines_of(file_text(dir / "empty.xys")).size(), 6u);
  EXPECT_EQ(lines_of(file_text(dir / "empty.prf")).size(), 6u);
}

TEST(PelvanOutput, PairsList) {
  Scratch_Directory dir("pelvan_pairs");
  pelvan_testing::reset_module_data();
  auto& table = pelvan::Pair_Kind_Table;
  table.labels = {"Oxygen12-Oxygen12"};
  table.factors = {{8.0f, 8.0f}};
  table.amp = {0.5f};
  pelvan::Pairs_PDF_Type pairs;
  pairs.num_kinds = 1;
  pairs.kinds.resize(1);
  pairs.kinds[0] = {2, 1, {6, 100000}, {0, 0}, {1.5f, 2.25f}, {0.1f, 0.2f}};
  pelvan::Pdf_Job_Settings.formula = "O";
  pelvan::Pdf_Job_Settings.pairs_file = (dir / "pairs.lst").string();
  pelvan::Write_Pairs_List(pairs);
  EXPECT_EQ(file_text(dir / "pairs.lst"),
            "# List of generated pairs for given compound of formula: O\n"
            "# Number of different kind of pairs:     1\n"
            "# Number of distances for each kind: \n"
            "       2      Oxygen12-Oxygen12\n"
            "# Label      bi          bj           amp\n"
            "  Oxygen12    8.000000    8.000000     0.500000\n"
            "#   Num   Rij         fwhm        mult\n"
            "     1    1.500000    0.100000     6\n"
            "     2    2.250000    0.200000 *****\n");
  // No kinds: the first three lines.
  pairs = pelvan::Pairs_PDF_Type{};
  pelvan::Write_Pairs_List(pairs, (dir / "none.lst").string());
  EXPECT_EQ(lines_of(file_text(dir / "none.lst")).size(), 3u);
}

TEST(PelvanOutput, FilesThatCannotBeCreated) {
  Scratch_Directory dir("pelvan_locked");
  fs::create_directory(dir / "x.prf");
  set_pattern({1.0f}, {0.0f});
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect keyboard(5);
  EXPECT_THROW(pelvan::Write_Pdf_Prf((dir / "x").string()), pelvan::Run_Ended);
  EXPECT_NE(console.output().find(" => The file " + (dir / "x.prf").string() + " cannot be created"),
            std::string::npos);
}

}  // namespace
