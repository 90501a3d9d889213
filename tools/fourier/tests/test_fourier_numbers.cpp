// Every number of every directive read by the one rule of the suite's
// keyword readers: whole ("3e1" is 30), as many as the directive takes, a
// whole-number field refusing fractions and values beyond the integers,
// each refusal naming the line and the field; and a refused run after a good
// one leaves none of the earlier run's results under its names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fourier.h"
#include "fourier_testing.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using fourier::Fourier_Job_Type;
using fourier_testing::run_steps;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

struct Case {
  std::string input;
  std::string error;  // the error message, "" for a line read without error
  std::string why;    // the line after it: the field and what it holds
  std::function<void(const Fourier_Job_Type&)> check = [](const Fourier_Job_Type&) {};
};

TEST(FourierNumbers, EveryDirectiveReadsItsNumbersWholeOrRefusesThem) {
  const std::vector<Case> cases = {
      // Grid: three whole numbers, exponents as their values.
      {"grid 16 16 3e1\n", "", "", [](auto& j) { EXPECT_EQ(j.grid, (std::array<int, 3>{16, 16, 30})); }},
      {"grid 1e2 16 16\n", "", "", [](auto& j) { EXPECT_EQ(j.grid[0], 100); }},
      {"grid 16 16 1.6E1\n", "", "", [](auto& j) { EXPECT_EQ(j.grid[2], 16); }},
      {"grid 30e-1 16.0 16\n", "", "", [](auto& j) { EXPECT_EQ(j.grid, (std::array<int, 3>{3, 16, 16})); }},
      {"grid 16,16,16\n", "", "", [](auto& j) { EXPECT_EQ(j.grid[1], 16); }},
      {"grid\t16\t16\t16\n", "", "", [](auto& j) { EXPECT_EQ(j.grid[2], 16); }},
      {"grid 2.5 16 16\n", "In Grid values: the divisions are whole numbers of at least 1, not 2.5", "Nx '2.5' is not a whole number"},
      {"grid 16 16 1.6e0\n", "In Grid values: the divisions are whole numbers of at least 1, not 1.6e0", "Nz '1.6e0' is not a whole number"},
      {"grid 2147483648 16 16\n", "In Grid values: the divisions are whole numbers of at least 1, not 2147483648",
       "Nx '2147483648' is beyond the largest whole number, 2147483647"},
      {"grid 1e9 16 16\n", "", "", [](auto& j) { EXPECT_EQ(j.grid[0], 1000000000); }},
      {"grid 1/2 16 16\n", "In Grid values", "'1/2' is not a number"},
      {"grid 16 16\n", "In Grid values", "it holds 2 values, fewer than the 3 it takes"},
      {"grid 16 16 16 16\n", "In Grid values", "it holds 4 values, more than the 3 it takes"},
      // Cell: six numbers.
      {"cell 5.64e0 564e-2 5.64 9e1 90 90\n", "", "",
       [](auto& j) {
         EXPECT_FLOAT_EQ(j.cell.Lengths[1], 5.64f);
         EXPECT_FLOAT_EQ(j.cell.Angles[0], 90.0f);
       }},
      {"cell 5 5 5 90 90\n", "Cell Parameters in Input File", "it holds 5 values, fewer than the 6 it takes"},
      {"cell 5 5 5 90 90 90 90\n", "Cell Parameters in Input File", "it holds 7 values, more than the 6 it takes"},
      {"cell 5 5 5 90 90 1/2\n", "Cell Parameters in Input File", "'1/2' is not a number"},
      // F000 and scale: at most two numbers.
      {"f000 1.25e1 5E-1\n", "", "",
       [](auto& j) {
         EXPECT_FLOAT_EQ(j.f000, 12.5f);
         EXPECT_FLOAT_EQ(j.scale, 0.5f);
       }},
      {"f000 1 2 3\n", "F000 Parameters in Input File", "it holds 3 values, more than the 2 it takes"},
      // Atoms: x, y, z and at most the occupancy.
      {"atom Na 5e-1 0 0 2.5E-1\n", "", "",
       [](auto& j) {
         EXPECT_FLOAT_EQ(j.atoms.atom[0].x[0], 0.5f);
         EXPECT_FLOAT_EQ(j.atoms.atom[0].occ, 0.25f);
       }},
      {"atom Na 0 0\n", "Coordinates of the atom are wrong", "it holds 2 values, fewer than the 3 it takes"},
      {"atom Na 0 0 0 1 1\n", "Coordinates of the atom are wrong", "it holds 5 values, more than the 4 it takes"},
      {"atom Na 0 0 1/2\n", "Coordinates of the atom are wrong", "'1/2' is not a number"},
      // Scan: one whole number.
      {"scan 1e1\n", "", "", [](auto& j) { EXPECT_EQ(j.n_peaks, 10); }},
      {"scan 2.5\n", "You need indicate the number of peaks to found...", "'2.5' is not a whole number"},
      {"scan 10 2\n", "You need indicate the number of peaks to found...", "it holds 2 values, more than the 1 it takes"},
      // Limits of the reflections.
      {"refl smax 5e-1\n", "", "", [](auto& j) { EXPECT_FLOAT_EQ(j.s_max, 0.5f); }},
      {"refl sran 1e-1 0.5\n", "", "", [](auto& j) { EXPECT_FLOAT_EQ(j.s_min, 0.1f); }},
      {"refl sigm 3 4\n", "Write the value for Sigma", "it holds 2 values, more than the 1 it takes"},
      {"refl sran 0.5\n", "You must write the values for (Smax-Smin) range", "it holds 1 value, fewer than the 2 it takes"},
      // Distance lists: none, two or three numbers.
      {"list dist 3e0 1.2\n", "", "", [](auto& j) { EXPECT_FLOAT_EQ(j.dist_max, 3.0f); }},
      {"list dist 1 2 3 4\n", "In List Dist values", "it holds 4 values, where it takes none, 2 or 3"},
      // Transformation matrix: 3 or 9 numbers on the line, 3 on each row.
      {"tran matr 1e0 0 0 0 1 0 0 0 1\n", "", "", [](auto& j) { EXPECT_FLOAT_EQ(j.transform[0][0], 1.0f); }},
      {"tran matr 1 0 0 0\n", "In U transformation matrix", "it holds 4 values, where it takes none, 3 or 9"},
      {"tran matr 1 0 0\n0 1\n", "Invalid format for transformation U matrix", "it holds 2 values, fewer than the 3 it takes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string listing = run_steps(c.input);
    EXPECT_EQ(fourier::Fourier_Error, !c.error.empty()) << listing;
    if (!c.error.empty()) {
      EXPECT_TRUE(has_line(listing, " => Message Error: " + c.error)) << listing;
      EXPECT_TRUE(has_line(listing, " => " + c.why)) << listing;
      // The line is named with what it holds.
      EXPECT_NE(listing.find(" of job.inp: "), std::string::npos) << listing;
    }
    c.check(fourier::Fourier_Job);
  }
}

const std::string salt_job =
    "Title rock salt\nCell 5.64 5.64 5.64 90 90 90\nSpgr F m -3 m\nAtom Na 0 0 0\nAtom Cl 0.5 0.5 0.5\n"
    "Fourier fobs\nGrid 16 16 16\nFile fou salt.fou\nFile bin\nForm h k l fo fc phase\nScan 4\nEnd\n";
const std::string salt_reflections =
    "   h   k   l    Fobs   Fcalc  Phase\n 1 1 1 20.0 19.0 0\n 2 0 0 60.0 61.0 0\n 2 2 0 40.0 41.0 0\n";

std::string with_grid(const std::string& grid_line) {
  std::string job = salt_job;
  job.replace(job.find("Grid 16 16 16"), 13, grid_line);
  return job;
}

// The page's salt.inp with its grid written with exponents runs on the grid
// written; one beyond the integers is refused at its line with the value as
// written.
TEST(FourierNumbers, ThePagesExampleWithItsGridInEveryNotation) {
  struct Run_Case {
    std::string grid;
    int status;
    std::string line;  // a line of the listing
  };
  for (const Run_Case& c : std::vector<Run_Case>{
           {"Grid 16 16 3e1", 0, " => The grid 16 16 30 is taken as 16 x 16 x 32 (powers of two for the transform)"},
           {"Grid 1.6E1 16 16", 0, "       Fourier Program finished OK"},
           {"Grid 2147483648 16 16", 1, " => Nx '2147483648' is beyond the largest whole number, 2147483647"},
           {"Grid 2.5 16 16", 1, " => Nx '2.5' is not a whole number"}}) {
    SCOPED_TRACE(c.grid);
    Scratch_Directory dir("fourier_grid_notations");
    write_file(dir / "salt.inp", with_grid(c.grid));
    write_file(dir / "salt.fou", salt_reflections);
    const auto run = run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path);
    EXPECT_EQ(run.status, c.status) << run.output;
    const std::string listing = file_text(dir / "salt.fout");
    EXPECT_TRUE(has_line(listing, c.line)) << listing;
    if (c.status != 0) {
      EXPECT_TRUE(has_line(listing, " => Line 7 of salt.inp: " + c.grid)) << listing;
    }
  }
}

// A run refused after a good one leaves the listing that says why and none
// of the good run's results under its names.
TEST(FourierNumbers, ARefusedRunAfterAGoodOneLeavesNoEarlierResult) {
  const std::vector<std::string> results = {"salt.bin", "salt.pks", "salt.vts", "salt.pdb", "salt.pgrid"};
  for (const std::string refused_grid : {"Grid 16 16 3.5", "Grid 16 16", "Grid 0 16 16"}) {
    SCOPED_TRACE(refused_grid);
    Scratch_Directory dir("fourier_refused_after_good");
    write_file(dir / "salt.inp", salt_job);
    write_file(dir / "salt.fou", salt_reflections);
    ASSERT_EQ(run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path).status, 0);
    for (const std::string& name : results) ASSERT_TRUE(fs::exists(dir / name)) << name;
    write_file(dir / "salt.inp", with_grid(refused_grid));
    const auto run = run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has_line(file_text(dir / "salt.fout"), "       Fourier Program finished in Error"));
    for (const std::string& name : results) EXPECT_FALSE(fs::exists(dir / name)) << name;
    // The inputs stay.
    EXPECT_TRUE(fs::exists(dir / "salt.inp"));
    EXPECT_TRUE(fs::exists(dir / "salt.fou"));
  }
}

// A reflection file's index is a whole number: 1.5 is no index of a
// reflection, and an exponent is read as its value.
TEST(FourierNumbers, ReflectionIndicesAreWholeNumbers) {
  Scratch_Directory dir("fourier_indices");
  write_file(dir / "salt.fou", "   h   k   l    Fobs   Fcalc  Phase\n 1 1 1 20.0 19.0 0\n 2e0 0 0 6e1 61.0 0\n");
  write_file(dir / "bad.fou", "   h   k   l    Fobs   Fcalc  Phase\n 1 1 1 20.0 19.0 0\n 1.5 0 0 60.0 61.0 0\n");
  std::string job = salt_job;
  ASSERT_EQ(run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path).status, 1);  // no salt.inp yet
  write_file(dir / "salt.inp", job);
  EXPECT_EQ(run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path).status, 0);
  job.replace(job.find("salt.fou"), 8, "bad.fou");
  write_file(dir / "salt.inp", job);
  const auto run = run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path);
  EXPECT_EQ(run.status, 1);
  const std::string listing = file_text(dir / "salt.fout");
  EXPECT_TRUE(has_line(listing, " => Message Error: In the Reflections File")) << listing;
  EXPECT_TRUE(has_line(listing, " => The index in column 1 is no whole number: '1.5' is not a whole number")) << listing;
  EXPECT_TRUE(has_line(listing, " => Line 3 of bad.fou:  1.5 0 0 60.0 61.0 0")) << listing;
}

// Columns without phases give a map of phases 0, said alike in every group;
// columns that give phases (or A and B) are not said to lack them.
TEST(FourierNumbers, AFormWithoutPhasesSaysWhichPhasesItTakesInEveryGroup) {
  const std::string no_phases =
      " => The format instructions give no column of phases (ph, or a and b): every phase is taken as 0";
  struct Run_Case {
    std::string group, form;
    bool said;
  };
  for (const Run_Case& c : std::vector<Run_Case>{{"P 2 3", "Form h k l fo", true},
                                                 {"P 1", "Form h k l fo", true},
                                                 {"F m -3 m", "Form h k l fo fc", true},
                                                 {"P 1", "Form h k l fo fc ph", false},
                                                 {"P 2 3", "Form h k l fo a b", false}}) {
    SCOPED_TRACE(c.group + " / " + c.form);
    Scratch_Directory dir("fourier_no_phases");
    std::string job = salt_job;
    job.replace(job.find("F m -3 m"), 8, c.group);
    job.replace(job.find("Form h k l fo fc phase"), 22, c.form);
    write_file(dir / "salt.inp", job);
    // Each reflection holds the columns the form names.
    const auto columns = static_cast<std::size_t>(std::count(c.form.begin(), c.form.end(), ' '));
    std::string reflections;
    for (const std::string& line : tool_tests::lines_of(salt_reflections)) {
      std::istringstream words(line);
      std::string kept, w;
      for (std::size_t k = 0; k < columns && words >> w; ++k) kept += " " + w;
      reflections += (line.find('h') != std::string::npos ? line : kept) + "\n";
    }
    write_file(dir / "salt.fou", reflections);
    const auto run = run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string listing = file_text(dir / "salt.fout");
    EXPECT_EQ(has_line(listing, no_phases), c.said) << listing;
  }
}

}  // namespace
