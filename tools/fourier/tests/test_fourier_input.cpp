// The Fourier input file read into the job: each directive with its values
// and its errors, comments and the end of the reading, the atoms of the
// directives with their sites, and damaged input files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "appended_symbols.h"
#include "fourier.h"
#include "fourier_testing.h"
#include "tool_tests.h"

namespace {

using fourier::Fourier_Job;
using fourier::Fourier_Job_Type;
using fourier_testing::run_steps;
using tool_tests::has_line;
using tool_tests::Scratch_Directory;

// The error as it stands in the listing, for comparison with a whole line.
std::string error_line(const std::string& text) { return " => Message Error: " + text; }

// One input file as text, with the error it must give and a look at the job it leaves.
struct Case {
  std::string input;
  std::string error;  // the error message, "" for a file read without error
  // Empty by default, so a case that is about the error alone can leave it out.
  std::function<void(const Fourier_Job_Type&)> check = [](const Fourier_Job_Type&) {};
};

// Runs each input on its own and examines the global job. The cases count on run_steps beginning a
// new job every time: "list atom", for example, expects kind 1 although earlier cases set other
// kinds.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string listing = run_steps(c.input);
    // The flag must agree in both directions: set when the case names an error, clear when it does
    // not.
    EXPECT_EQ(fourier::Fourier_Error, !c.error.empty()) << listing;
    if (!c.error.empty()) {
      EXPECT_TRUE(has_line(listing, error_line(c.error))) << listing;
    }
    // Also called after an error, so a case can check what was read before the line that failed.
    c.check(Fourier_Job);
  }
}

// The first four letters decide which directive a line is, in either case of letters: "fourier",
// "cells" and even "CELLAR" are taken, and an unknown name is reported with at most four letters.
// Options and values after it are checked separately, and a line with too few or too many numbers
// is an error.
TEST(FourierInput, DirectivesAndTheirValues) {
  expect_cases({
      {"Title\n", "", [](auto& j) { EXPECT_EQ(j.title, " !****  Fourier Maps Calculations Program ****!"); }},
      {"TITL My Map\n", "", [](auto& j) { EXPECT_EQ(j.title, "my map"); EXPECT_EQ(j.has_title, 1); }},
      {"fourier fobs msf sflist\n", "",
       [](auto& j) {
         // The codes of the synthesis in the cases here: 1 for fobs, 2 for fcal, 3 for diff, 4 for
         // the Patterson with fosq, 5 for that with fcsq, and 6 for both aabb and user.
         EXPECT_EQ(j.synthesis, 1);
         EXPECT_TRUE(j.signed_fobs);
         EXPECT_TRUE(j.list_reflections);
         EXPECT_FALSE(j.use_mem_density);
       }},
      {"FOUR PATT FOSQ\n", "", [](auto& j) { EXPECT_EQ(j.synthesis, 4); }},
      {"four patt fcsq\n", "", [](auto& j) { EXPECT_EQ(j.synthesis, 5); }},
      {"four fcal\n", "", [](auto& j) { EXPECT_EQ(j.synthesis, 2); }},
      {"four diff\n", "", [](auto& j) { EXPECT_EQ(j.synthesis, 3); }},
      {"four aabb\n", "", [](auto& j) { EXPECT_EQ(j.synthesis, 6); }},
      {"four user\n", "", [](auto& j) { EXPECT_EQ(j.synthesis, 6); EXPECT_EQ(j.has_synthesis, 1); }},
      {"four patt\n", "Patterson type wrong"},
      {"four fobx\n", "Fourier Synthesis Type Wrong"},
      {"f000 12.5\n", "", [](auto& j) { EXPECT_FLOAT_EQ(j.f000, 12.5f); EXPECT_FLOAT_EQ(j.scale, 1.0f); }},
      {"f000 12.5 0.5\n", "", [](auto& j) { EXPECT_FLOAT_EQ(j.f000, 12.5f); EXPECT_FLOAT_EQ(j.scale, 0.5f); }},
      {"f000 1\nf000\n", "", [](auto& j) { EXPECT_FLOAT_EQ(j.f000, 0.0f); }},
      {"f000 1 2 3\n", "F000 Parameters in Input File"},
      {"cells 10 11 12 90 100 90\n", "",
       [](auto& j) {
         // Index 1 is the second length and the second angle, values that differ from their
         // neighbours, so an exchange of the numbers would be noticed.
         EXPECT_EQ(j.has_cell, 1);
         EXPECT_FLOAT_EQ(j.cell.Lengths[1], 11.0f);
         EXPECT_FLOAT_EQ(j.cell.Angles[1], 100.0f);
       }},
      {"cell 10 10 10 90 90\n", "Cell Parameters in Input File"},
      // Values no cell has are refused, not taken as others.
      {"cell 10 10 10 0 0 0\n",
       "Cell Parameters in Input File: the cell value 0 of alpha is not a cell angle (above 0 and below 180 degrees)"},
      {"cell 0 10 10 90 90 90\n",
       "Cell Parameters in Input File: the cell value 0 of a is not a cell length (above 0 and below 10000 angstrom)"},
      {"cell 10 10 10 90 90 180\n",
       "Cell Parameters in Input File: the cell value 180 of gamma is not a cell angle (above 0 and below 180 degrees)"},
      {"spgr p 21/c\n", "",
       [](auto& j) {
         // The symbol is stored in upper case, unlike the title, which is stored in lower case.
         // The group built from it has 4 general positions.
         EXPECT_EQ(j.group_symbol, "P 21/C");
         EXPECT_EQ(j.has_group, 1);
         EXPECT_EQ(j.group.Multiplicity, 4);
       }},
      {"grid 32 48 64\n", "", [](auto& j) { EXPECT_EQ(j.grid, (std::array<int, 3>{32, 48, 64})); }},
      {"grid 32 48\n", "In Grid values"},
      {"grid 0 0 0\n", "In Grid values: the divisions are whole numbers of at least 1, not 0"},
      {"grid 16 -16 16\n", "In Grid values: the divisions are whole numbers of at least 1, not -16"},
      {"grid 2.5 16 16\n", "In Grid values: the divisions are whole numbers of at least 1, not 2.5"},
      {"grid 1 1 1\n", "", [](auto& j) { EXPECT_EQ(j.grid, (std::array<int, 3>{1, 1, 1})); }},
      // A synthesis whose amplitudes the columns do not hold is refused at
      // the form directive; the default columns hold every one.
      {"four fobs\nform h k l\n",
       "The synthesis takes the observed amplitudes (fo), and the format instructions give no column of them"},
      {"form h k l fc ph\nfour diff\n",
       "The synthesis takes the observed amplitudes (fo), and the format instructions give no column of them"},
      {"form h k l fo\nfour fcalc\n",
       "The synthesis takes the calculated amplitudes (fc, or a and b), and the format instructions give no column "
       "of them"},
      {"form h k l fo fc\nfour aabb\n",
       "The synthesis takes the parts A and B (a, b), and the format instructions give no column of them"},
      {"form h k l a b\nfour patt fcsq\n", ""},
      {"form h k l fo\nfour patt fosq\n", ""},
      {"four fobs\n", ""},
      // A word that is no number is never passed over, after the numbers or
      // in their place; a comment after them is no value.
      {"grid 32 48 64 x\n", "In Grid values"},
      {"cell 10 10 10 90 90 90 ! the cell of the map\n", "", [](auto& j) { EXPECT_EQ(j.has_cell, 1); }},
      {"cell 10 10 10 90 90 9O\n", "Cell Parameters in Input File"},
      {"f000 abc\n", "F000 Parameters in Input File"},
      {"f000 12.5 0,5\n", "F000 Parameters in Input File"},
      {"scan 10x\n", "You need indicate the number of peaks to found..."},
      {"list dist abc\n", "In List Dist values"},
      {"refl smax 0.4 x\n", "Write the value for Smax"},
      {"scan 10\n", "", [](auto& j) { EXPECT_EQ(j.n_peaks, 10); EXPECT_EQ(j.has_scan, 1); }},
      {"scan\n", "You need indicate the number of peaks to found..."},
      {"refl sran 0.5 0.1\n", "",
       [](auto& j) {
         // The two limits may be given in either order; 0.5 0.1 is stored as a minimum of 0.1 and
         // a maximum of 0.5.
         EXPECT_FLOAT_EQ(j.s_min, 0.1f);
         EXPECT_FLOAT_EQ(j.s_max, 0.5f);
         EXPECT_EQ(j.has_limits, 1);
       }},
      {"refl smax 0.4\nrefl smin 0.05\nrefl sigm 3\n", "",
       [](auto& j) {
         // Each of these lines sets its own limit and leaves the others alone, so three lines add
         // up.
         EXPECT_FLOAT_EQ(j.s_max, 0.4f);
         EXPECT_FLOAT_EQ(j.s_min, 0.05f);
         EXPECT_FLOAT_EQ(j.sigma_cut, 3.0f);
       }},
      {"refl sran 0.5\n", "You must write the values for (Smax-Smin) range"},
      {"refl smax 1 2\n", "Write the value for Smax"},
      {"refl smin\n", "Write the value for Smin"},
      {"refl sigm a\n", "Write the value for Sigma"},
      {"refl sxxx 1\n", "In reflections limits"},
      {"list dist 3.0 1.2\n", "",
       [](auto& j) {
         // Distances given as 3.0 1.2 are put in order too. "list dist" by itself takes 1.0 and
         // 2.5, but a single distance is refused.
         EXPECT_FLOAT_EQ(j.dist_min, 1.2f);
         EXPECT_FLOAT_EQ(j.dist_max, 3.0f);
         EXPECT_EQ(j.list_kind, 2);
       }},
      {"list dist\n", "", [](auto& j) { EXPECT_FLOAT_EQ(j.dist_min, 1.0f); EXPECT_FLOAT_EQ(j.dist_max, 2.5f); }},
      {"list atom\nlist dist 1 3 100\n", "",
       [](auto& j) {
         // The kinds add up over the lines: 1 for atom, 2 for dist, 3 for both. The optional third
         // number of dist is the largest angle.
         EXPECT_EQ(j.list_kind, 3);
         EXPECT_FLOAT_EQ(j.angle_max, 100.0f);
       }},
      {"list dist 2\n", "In List Dist values"},
      {"list bonds\n", "In List command..."},
      {"file bin\n", "", [](auto& j) { EXPECT_EQ(j.write_binary, 1); }},
      {"file bin MyMap\n", "", [](auto& j) { EXPECT_EQ(j.binary_file, "MyMap.bin"); }},
      {"file bin out.map\n", "", [](auto& j) { EXPECT_EQ(j.binary_file, "out.map"); }},
      {"file hkl x.hkl\n", "In File command..."},
      {"file atom\n", "In File command..."},
      {"file fou no_such_file.fou\n", "Opening the HKL - F's Data File: no_such_file.fou"},
      {"file atom no_such_file.atm\n", "Opening the ATM Data File: no_such_file.atm"},
      {"xyzw\n", "Unknown command name: xyzw"},
      {"CELLAR 1\nab\n", "Cell Parameters in Input File"},
      {"ab\n", "Unknown command name: ab"},
  });
}

// The nine numbers may begin on the directive's own line or on the next one, one row per line or
// all together. The last three cases tell the errors apart: an incomplete row on the directive's
// line, an incomplete row on a later line, and a file that ends before the third row.
TEST(FourierInput, MatrixRowsFromTheLineAndTheLinesAfterIt) {
  const std::array<std::array<float, 3>, 3> rows{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  expect_cases({
      {"tran matr\n1 2 3\n 4 5 6\n7 8 9\nscan 2\n", "",
       [&](auto& j) {
         // The scan line after the matrix is read as a directive again, so the rows take exactly
         // three lines.
         EXPECT_EQ(j.transform, rows);
         EXPECT_EQ(j.n_peaks, 2);
       }},
      {"tran matr 1 2 3\n4 5 6\n7 8 9\n", "", [&](auto& j) { EXPECT_EQ(j.transform, rows); }},
      {"tran matr 1 2 3 4 5 6 7 8 9\n", "", [&](auto& j) { EXPECT_EQ(j.transform, rows); }},
      {"tran other\n", "",
       [](auto& j) {
         // Any word other than "matr" marks the transformation as given and leaves the matrix all
         // zero.
         EXPECT_EQ(j.has_transform, 1);
         EXPECT_EQ(j.transform, (std::array<std::array<float, 3>, 3>{}));
       }},
      {"tran matr 1 2\n", "In U transformation matrix"},
      {"tran matr\n1 2 3\n4 5\n", "Invalid format for transformation U matrix"},
      {"tran matr\n1 2 3\n", "Reading the Matrix..."},
  });
}

// The reading goes past comments, empty lines and leading blanks. It stops at "end" or at the
// first error, and what was read up to there remains in the job.
TEST(FourierInput, CommentsEndAndTheFirstErrorStopTheReading) {
  expect_cases({
      {"! a comment\n\n     scan 3\n   ! another\nlist atom\n", "",
       [](auto& j) {
         // Neither the empty line nor the comments, at the margin or indented, stand in the way of
         // the two directives.
         EXPECT_EQ(j.n_peaks, 3);
         EXPECT_EQ(j.list_kind, 1);
       }},
      {"scan 3\nend\nscan 4\n", "", [](auto& j) { EXPECT_EQ(j.n_peaks, 3); }},
      {"scan 3\nendless 4\n", "Unknown command name: endl"},
      {"scan 3\nxyzw\nscan 4\n", "Unknown command name: xyzw", [](auto& j) { EXPECT_EQ(j.n_peaks, 3); }},
  });
  // The line of the error is named after its message.
  const std::string listing = run_steps("scan 3\n\ngrid 1\n");
  // The empty line counts, so the number is that of the line in the file as an editor shows it.
  EXPECT_TRUE(has_line(listing, " => Line 3 of job.inp: grid 1")) << listing;
  // A check of the columns against the synthesis names the form directive.
  const std::string columns = run_steps("form h k l\nscan 3\nfour fobs\n");
  EXPECT_TRUE(has_line(columns, " => Line 1 of job.inp: form h k l")) << columns;
}

// Label, coordinates and an optional occupancy. The values of the site are worked out once the
// whole input has been read, which is why the spgr line may follow the atoms.
TEST(FourierInput, AtomsOfTheDirectives) {
  expect_cases({
      {"atom Fe1 0.1 0.2 0.3 0.5\natom Oxygen2 0.5 0.5 0.5\n", "",
       [](auto& j) {
         // An ASSERT, since the checks below index the atoms.
         ASSERT_EQ(j.atoms.natoms, 2);
         EXPECT_EQ(j.has_atoms, 1);
         const auto& fe = j.atoms.atom[0];
         EXPECT_EQ(fe.label, "Fe1");
         // The element comes from the label without its digits.
         EXPECT_EQ(fe.chem_symbol, "Fe");
         EXPECT_EQ(fe.x, (tlvr::math_3d::Vec3f{0.1f, 0.2f, 0.3f}));
         EXPECT_FLOAT_EQ(fe.occ, 0.5f);
         EXPECT_TRUE(fe.active);
         EXPECT_EQ(j.atoms.atom[1].label, "Oxyg");  // labels of four characters
         // Without an occupancy on the line and without a group, the value stays 0.
         EXPECT_FLOAT_EQ(j.atoms.atom[1].occ, 0.0f);
       }},
      {"atom 1.5 0 0 0\n", "Name of the atom not found"},
      {"atom Fe1 0.1 0.2\n", "Coordinates of the atom are wrong"},
      {"atom\n", "Coordinates of the atom are wrong"},
      // Sites once the group is known: the occupancy of an atom without one
      // is its site's share of the general position.
      {"atom Na 0 0 0\natom Cl 0.1 0.2 0.3\nspgr P -1\n", "",
       [](auto& j) {
         // The origin of P -1 is a centre of inversion: the site holds 1 of the 2 general
         // positions, so the occupancy is 1 / 2 = 0.5. The other atom is in a general position and
         // gets 2 / 2 = 1.
         EXPECT_EQ(j.atoms.atom[0].mult, 1);
         EXPECT_FLOAT_EQ(j.atoms.atom[0].occ, 0.5f);
         EXPECT_EQ(j.atoms.atom[1].mult, 2);
         EXPECT_FLOAT_EQ(j.atoms.atom[1].occ, 1.0f);
       }},
  });
}

TEST(FourierInput, TheAtomAfterTheLastIsSkippedAndTheReadingGoesOn) {
  std::string input;
  // The <= makes max_atoms + 1 atoms, just one more than the job holds.
  for (int i = 0; i <= fourier::max_atoms; ++i) input += "atom C" + std::to_string(i) + " 0.1 0.2 0.3\n";
  input += "scan 7\n";
  const std::string listing = run_steps(input);
  // An atom too many is a warning, not an error; the count stays at the limit.
  EXPECT_FALSE(fourier::Fourier_Error);
  EXPECT_EQ(Fourier_Job.atoms.natoms, fourier::max_atoms);
  EXPECT_TRUE(has_line(listing, " => You have exceeded the maximum number of atoms, skipping...")) << listing;
  // The scan line stands after the skipped atom, so its value shows that the reading went on.
  EXPECT_EQ(Fourier_Job.n_peaks, 7);
}

TEST(FourierInput, ColumnsOfTheReflectionFile) {
  using Columns = std::array<int, 9>;  // h k l Fobs Fcalc sigma phase A B
  // An entry is the place of the word on the form line, from 1, and 0 if the word is not there. An
  // unknown word such as "x" or "hk" refuses the line.
  expect_cases({
      {"form h k l fo fc ph\n", "", [](auto& j) { EXPECT_EQ(j.columns, (Columns{1, 2, 3, 4, 5, 0, 6, 0, 0})); }},
      {"FORM H K L A B\n", "", [](auto& j) { EXPECT_EQ(j.columns, (Columns{1, 2, 3, 0, 0, 0, 0, 4, 5})); }},
      {"form fobs sigma l k h phase fo\n", "",
       [](auto& j) {
         // Places on this line: fobs 1, sigma 2, l 3, k 4, h 5, phase 6, fo 7. Both "fobs" and
         // "fo" name the observed amplitude and the later one counts, so the fourth entry is 7 and
         // not 1.
         EXPECT_EQ(j.columns, (Columns{5, 4, 3, 7, 0, 2, 6, 0, 0}));
         EXPECT_EQ(j.has_form, 1);
       }},
      {"form h k l x\n", "In the format instructions"},
      {"form hk k l\n", "In the format instructions"},
      {"form\n", "You are using an incorrect format for reading data..."},
  });
}

// The names are put in by full path and must come back exactly as written, capitals included,
// although the directives themselves are read in either case.
TEST(FourierInput, FilesOfTheJob) {
  Scratch_Directory dir("fourier_input_files");
  const std::string atoms = (dir / "Atoms.atm").string();
  // The content is no density file. The cases below still expect no error, since this far into the
  // job the file need only exist.
  const std::string mem = (dir / "MyMap.mem").string();
  const std::string hkl = (dir / "Data.fou").string();
  tool_tests::write_file(atoms, "Fe1 0 0 0\n");
  tool_tests::write_file(mem, "map\n");
  tool_tests::write_file(hkl, "1 0 0 10 10 0\n");
  expect_cases({
      {"file fou " + hkl + "\nfile atom " + atoms + "\n", "",
       [&](auto& j) {
         // file_kind adds 1 for a reflection file and 2 for an atoms file, so both together give
         // 3.
         EXPECT_EQ(j.reflection_file, hkl);
         EXPECT_EQ(j.atoms_file, atoms);
         EXPECT_EQ(j.file_kind, 3);
       }},
      {"file atom " + atoms + "\n", "", [](auto& j) { EXPECT_EQ(j.file_kind, 2); }},
      // Atoms of directives after the atoms file are taken (the file's
      // replace them when it is read); before it they are refused.
      {"file atom " + atoms + "\natom O1 0 0 0\n", "", [](auto& j) { EXPECT_EQ(j.atoms.natoms, 1); }},
      {"atom O1 0 0 0\nfile atom " + atoms + "\n", "Atom command incompatible with atoms file"},
      {"four fobs mem " + mem + "\n", "",
       [&](auto& j) {
         // The last case gives the same name in small letters. No file has that name where the
         // file system tells the cases apart, so the error shows that the name was not changed on
         // the way.
         EXPECT_TRUE(j.use_mem_density);
         EXPECT_EQ(j.mem_file, mem);
       }},
      {"four fobs mem " + (dir / "mymap.mem").string() + "\n",
       "File with Maximum Entropy Density doesn't exist!"},
  });
}

// A line is cut at column 80, and a name cut there would be another file's name. Such a line is
// therefore refused as a whole, with its number.
TEST(FourierInput, AFileNamePastColumn80IsRefusedWithItsLine) {
  Scratch_Directory dir("fourier_long_name");
  const std::string name = (dir / std::string(90, 'x')).string();
  tool_tests::write_file(name, "1 0 0 10 10 0\n");
  // "file fou " takes 9 columns, which leaves 71 for the name. A file of that shortened name is
  // put in place, so a program that cut the line without a word would find it and go on without
  // error.
  tool_tests::write_file(name.substr(0, 80 - 9), "cut name\n");
  for (const std::string& line : {"file fou " + name, "four fobs mem " + name}) {
    SCOPED_TRACE(line);
    // The scan line in front makes the tested line number 2, which the message must give.
    const std::string listing = run_steps("scan 2\n" + line + "\n");
    EXPECT_TRUE(fourier::Fourier_Error);
    EXPECT_TRUE(has_line(listing, error_line("Reading instructions on Input File"))) << listing;
    EXPECT_TRUE(has_line(listing, " => Line 2 of job.inp holds a file name past column 80")) << listing;
    // The refused line leaves nothing in the job, neither the kind of file nor the use of the
    // density.
    EXPECT_EQ(Fourier_Job.file_kind, 0);
    EXPECT_FALSE(Fourier_Job.use_mem_density);
  }
  // Other long lines are cut at column 80.
  run_steps("titl " + std::string(100, 'a') + "\n");
  // The long title, unlike a file name, is no error.
  EXPECT_FALSE(fourier::Fourier_Error);
  // "titl " takes 5 of the 80 columns, so 75 of the 100 letters remain.
  EXPECT_EQ(Fourier_Job.title, std::string(75, 'a'));
}

// Random damage to an input that uses many of the directives. There is no expected result for a
// single trial, only rules that hold for any input: an error comes with a message, and the atoms
// stay within their limit.
TEST(FourierInput, DamagedInputFilesEndInAMessageOrAreRead) {
  const std::string good =
      "titl damaged\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\natom Cl 0.5 0.5 0.5\n"
      "four fobs msf\ntran matr\n1 0 0\n0 1 0\n0 0 1\nrefl sran 0.1 0.6\nform h k l fo fc ph\nlist dist 1 3 90\n"
      "grid 32 32 32\nscan 5\nf000 10 2\nfile bin\nend\n";
  // A fixed seed, so a failing trial can be repeated; the damaged text is printed with the
  // failure.
  std::mt19937 random(75);
  for (int trial = 0; trial < 300; ++trial) {
    // The second argument goes through 1 to 5 from trial to trial.
    const std::string damaged = tool_tests::damaged_copy(good, 1 + trial % 5, random);
    const std::string listing = run_steps(damaged, 3);
    if (fourier::Fourier_Error) {
      EXPECT_NE(listing.find(" => Message Error: "), std::string::npos) << damaged;
    }
    // Checked after an error too, since the atoms read before it are still in the job.
    EXPECT_LE(Fourier_Job.atoms.natoms, fourier::max_atoms);
  }
}

}  // namespace

namespace {

// Every directive ends at a blank, a tab or a comma alike, the run of them
// after it one separator, and so does each word of its values: each line
// below, written with any run of one to three of them, reads as written
// with blanks.
TEST(FourierInput, EveryDirectiveEndsAtABlankATabOrAComma) {
  // The reflection file has to exist, because "file fou" with a name that cannot be opened is an
  // error.
  Scratch_Directory dir("fourier_separators");
  const std::string reflections = (dir / "r.fou").string();
  tool_tests::write_file(reflections, "1 0 0 10 10 0\n");
  // A directive as written with single blanks, and what it must set in the job however the blanks
  // are exchanged.
  struct Line_Case {
    std::string line;  // words separated by one blank
    std::function<void(const Fourier_Job_Type&)> check;
  };
  const std::vector<Line_Case> lines = {
      {"titl My Map", [](auto& j) { EXPECT_EQ(j.title, "my map"); }},
      {"cell 10 11 12 90 100 90", [](auto& j) { EXPECT_FLOAT_EQ(j.cell.Lengths[2], 12.0f); EXPECT_EQ(j.has_cell, 1); }},
      {"f000 12.5 0.5", [](auto& j) { EXPECT_FLOAT_EQ(j.f000, 12.5f); EXPECT_FLOAT_EQ(j.scale, 0.5f); }},
      {"atom Na 0 0.5 0 1", [](auto& j) { ASSERT_EQ(j.atoms.natoms, 1); EXPECT_FLOAT_EQ(j.atoms.atom[0].x[1], 0.5f); }},
      {"four patt fcsq", [](auto& j) { EXPECT_EQ(j.synthesis, 5); }},
      {"four fobs msf sflist", [](auto& j) { EXPECT_TRUE(j.signed_fobs); EXPECT_TRUE(j.list_reflections); }},
      {"refl sran 0.1 0.6", [](auto& j) { EXPECT_FLOAT_EQ(j.s_min, 0.1f); EXPECT_FLOAT_EQ(j.s_max, 0.6f); }},
      {"refl sigm 3", [](auto& j) { EXPECT_FLOAT_EQ(j.sigma_cut, 3.0f); }},
      {"grid 16 16 30", [](auto& j) { EXPECT_EQ(j.grid, (std::array<int, 3>{16, 16, 30})); }},
      {"form h k l fo fc ph", [](auto& j) { EXPECT_EQ(j.columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0})); }},
      {"file fou " + reflections, [](auto& j) { EXPECT_EQ(j.file_kind, 1); }},
      {"file bin out", [](auto& j) { EXPECT_EQ(j.write_binary, 1); EXPECT_EQ(j.binary_file, "out.bin"); }},
      {"list dist 3.0 1.2", [](auto& j) { EXPECT_FLOAT_EQ(j.dist_min, 1.2f); EXPECT_FLOAT_EQ(j.dist_max, 3.0f); }},
      {"scan 4", [](auto& j) { EXPECT_EQ(j.n_peaks, 4); }},
  };
  // Every line is tried with every run of separators, each time as a job of its own.
  for (const std::string& separator : tool_tests::separator_runs()) {
    for (const Line_Case& c : lines) {
      // A title and a file name are texts: only the words before them.
      const std::size_t end = c.line.starts_with("file fou") ? 8 : c.line.starts_with("titl") ? 4 : c.line.size();
      // end bounds the part in which blanks are exchanged: 8 for the words "file fou", 4 for
      // "titl", and the whole line for the others. Past it a comma or a tab would be part of the
      // name or the title.
      const std::string line = tool_tests::blanks_as(c.line, separator, end);
      SCOPED_TRACE(c.line + ", " + tool_tests::shown_run(separator));
      const std::string listing = run_steps("spgr P 1\n" + line + "\n");
      EXPECT_FALSE(fourier::Fourier_Error) << listing;
      c.check(Fourier_Job);
    }
    // The group symbol is the text after the directive, blanks within it.
    const std::string listing = run_steps(std::string("spgr") + separator + "p 21/c\n");
    // Only the separator after "spgr" is changed here; the blank inside "p 21/c" belongs to the
    // symbol and must still be there in the result.
    EXPECT_FALSE(fourier::Fourier_Error) << listing;
    EXPECT_EQ(Fourier_Job.group_symbol, "P 21/C");
  }
}

// Two four lines, in both orders: the later one is the map whole, none of
// the options of the earlier kept beside it.
TEST(FourierInput, ALaterFourLineIsTheMapWhole) {
  // The mem option needs a file that exists, whatever is in it, to be accepted.
  Scratch_Directory dir("fourier_four_lines");
  const std::string mem = (dir / "map.mem").string();
  tool_tests::write_file(mem, "map\n");
  // Two four lines, and for each the check of the job when that line comes last.
  struct Pair {
    std::string a, b;
    std::function<void(const Fourier_Job_Type&)> as_a, as_b;  // the job of that line alone
  };
  const auto fobs_with_options = [](const Fourier_Job_Type& j) {
    EXPECT_EQ(j.synthesis, 1);
    EXPECT_TRUE(j.signed_fobs);
    EXPECT_TRUE(j.list_reflections);
  };
  // Makes the check for a four line without options: its own synthesis, and every option back at
  // its default, including the name of the density file.
  const auto plain = [](int synthesis) {
    return [synthesis](const Fourier_Job_Type& j) {
      EXPECT_EQ(j.synthesis, synthesis);
      EXPECT_FALSE(j.signed_fobs);
      EXPECT_FALSE(j.list_reflections);
      EXPECT_FALSE(j.use_mem_density);
      EXPECT_EQ(j.mem_file, "");
    };
  };
  // The last pair has the same synthesis on both lines, so only the msf option tells whether the
  // earlier line was dropped.
  const std::vector<Pair> pairs = {
      {"four fobs msf sflist", "four fcal", fobs_with_options, plain(2)},
      {"four fobs msf sflist", "four patt fosq", fobs_with_options, plain(4)},
      {"four fobs mem " + mem, "four diff",
       [&](const Fourier_Job_Type& j) { EXPECT_TRUE(j.use_mem_density); EXPECT_EQ(j.mem_file, mem); }, plain(3)},
      {"four fobs msf", "four fobs", [](const Fourier_Job_Type& j) { EXPECT_TRUE(j.signed_fobs); }, plain(1)},
  };
  for (const Pair& p : pairs) {
    // With b_last the text is a then b and the job must be that of b alone; otherwise the lines
    // change places and the job must be that of a.
    for (const bool b_last : {true, false}) {
      const std::string text = (b_last ? p.a + "\n" + p.b : p.b + "\n" + p.a) + "\n";
      SCOPED_TRACE(text);
      const std::string listing = run_steps(text);
      // An ASSERT, since after an error the job would not show which of the two lines was kept.
      ASSERT_FALSE(fourier::Fourier_Error) << listing;
      (b_last ? p.as_b : p.as_a)(Fourier_Job);
    }
  }
}

}  // namespace

namespace {

// Every symbol of the table with a word, a remark or a "!" appended, on the
// Spgr line: a "!" begins a remark, so the symbol before it builds the group
// it builds alone; a word after the symbol is refused with it, naming the
// line (a text that is itself a symbol of the table aside).
TEST(FourierInput, ASymbolIsReadWholeUpToARemark) {
  // Both kinds are counted so that the limits at the end can tell a real pass from a loop that had
  // nothing to test.
  int refused = 0, remarks = 0;
  for (const auto& c : tlvr::test_support::appended_symbols()) {
    // Symbol and word together make another symbol of the table, which is rightly accepted, so the
    // case says nothing about refusal.
    if (c.whole_is_a_symbol) continue;
    const std::string listing = run_steps("spgr " + c.text + "\n");
    if (c.remark) {
      // Three runs are needed, because each one replaces the global group: the symbol alone is run
      // and its operators are kept as texts, then the text with the remark is run again and
      // compared with them.
      run_steps("spgr " + c.symbol + "\n");
      const auto alone = tlvr::test_support::operator_texts(Fourier_Job.group);
      run_steps("spgr " + c.text + "\n");
      // The flag is that of the latest run, the one with the remark.
      ASSERT_FALSE(fourier::Fourier_Error) << c.text << listing;
      EXPECT_EQ(tlvr::test_support::operator_texts(Fourier_Job.group), alone) << c.text;
      ++remarks;
      continue;
    }
    EXPECT_TRUE(fourier::Fourier_Error) << c.text;
    // The line is quoted whole, with the appended word, so the user sees what was refused and not
    // just the part that is a symbol.
    EXPECT_NE(listing.find("Line 1 of job.inp: spgr " + c.text), std::string::npos) << c.text << listing;
    // Counts only the lines that were in fact refused, so an accepted one also lowers the total
    // checked below.
    refused += fourier::Fourier_Error ? 1 : 0;
  }
  // Lower limits on the number of cases: with a table that came back empty or much shorter, the
  // loop alone would pass.
  EXPECT_GT(refused, 3600);
  EXPECT_GT(remarks, 2400);
}

}  // namespace
