// The QZF input of pelvan: the keywords and their replacement values, the
// thermal parameters as U, the formula checked against the atoms, the mean
// scattering length and the number density, the fatal input errors, and the
// atoms of the super-cell.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "pelvan.h"
#include "pelvan_testing.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

using pelvan::Pdf_Job_Settings;
using pelvan::PDF_Pattern;
using pelvan_testing::cubic_job;
using pelvan_testing::fixture;
using pelvan_testing::read_job;
using tool_tests::has_line;

const std::string two_atoms = "Atom Fe1 Fe 0.1 0.2 0.3 0.5 1.0\nAtom O1 O 0.4 0.1 0.7 0.5 1.0\n";
constexpr float eight_pi2 = 78.95683f;

TEST(PelvanInput, SuperCellKeyword) {
  auto run = read_job(cubic_job(two_atoms, "SUPCEL 2 3 1 N\n"));
  ASSERT_FALSE(run.ended) << run.console;
  EXPECT_EQ(Pdf_Job_Settings.cell_repeats, (std::array<int, 3>{2, 3, 1}));
  EXPECT_FLOAT_EQ(Pdf_Job_Settings.cell.Lengths[1], 12.0f);
  EXPECT_EQ(Pdf_Job_Settings.cell_atoms.natoms, 12);
  EXPECT_FALSE(Pdf_Job_Settings.write_cell_atoms);
  // Without its character item the line is ignored as a whole.
  run = read_job(cubic_job(two_atoms, "SUPCEL 2 2 2\n"));
  EXPECT_EQ(Pdf_Job_Settings.cell_repeats, (std::array<int, 3>{1, 1, 1}));
  EXPECT_FLOAT_EQ(Pdf_Job_Settings.cell.Lengths[0], 4.0f);
  // A lower-case y lists the super-cell atoms.
  run = read_job(cubic_job(two_atoms, "supcel 1 1 2 y\n"));
  EXPECT_TRUE(Pdf_Job_Settings.write_cell_atoms);
  EXPECT_TRUE(has_line(run.console, " => The generated atoms will be written in output file"));
  EXPECT_TRUE(has_line(run.listing, " => List of atoms positions generated in the super-cell"));
  EXPECT_TRUE(has_line(run.listing, "Atom O1_001_000001       O         0.400000    0.100000    0.350000     1.00000     0.00633     "
                                    "0.00633     0.00633    -0.00000    -0.00000    -0.00000"))
      << run.listing;
}

// The atoms of the cell are the orbits of the sites the structure reader
// gave them: an oxygen of P -3 m 1 written 0.532 0.062 0.151, one unit of
// its last digit off the mirror line x,2x-1,z, is general and brings its
// twelve positions; the same line written on the mirror (0.531) brings six,
// and the thirds of 0.333 0.667 the two of their axis. Each position keeps
// the chemical occupancy of its atom.
TEST(PelvanInput, TheCellHoldsTheOrbitOfTheSiteTheFileGivesEachAtom) {
  struct Case {
    const char* atom;
    int positions;
  };
  for (const Case& c : {Case{"Atom O3 O 0.532 0.062 0.151 0.5 1.0\n", 12}, Case{"Atom O3 O 0.531 0.062 0.151 0.5 1.0\n", 6},
                        Case{"Atom O3 O 0.333 0.667 0.151 0.5 1.0\n", 2}}) {
    SCOPED_TRACE(c.atom);
    const auto run = read_job("Title hexagonal test\nCell 5.0 5.0 6.0 90 90 120\nSpgr P -3 m 1\n" + std::string(c.atom) +
                              "SUPCEL 1 1 1 N\n");
    ASSERT_FALSE(run.ended) << run.console;
    ASSERT_EQ(Pdf_Job_Settings.cell_atoms.natoms, c.positions);
    for (int i = 0; i < c.positions; ++i)
      EXPECT_FLOAT_EQ(Pdf_Job_Settings.cell_atoms.atom[static_cast<std::size_t>(i)].occ, 1.0f);
  }
}

TEST(PelvanInput, KeywordValuesAndTheirReplacements) {
  struct Case {
    std::string keywords;
    std::function<bool()> holds;
    const char* what;
  };
  auto& job = Pdf_Job_Settings;
  for (const Case& c : std::vector<Case>{
           {"QMAX 3.0\n", [&] { return job.q_max == 3.0f && !job.apply_q_max; }, "QMAX 3.0 leaves it off"},
           {"qmax 25\n", [&] { return job.q_max == 25.0f && job.apply_q_max; }, "any case"},
           {"QMAX\t25\n", [&] { return job.q_max == 25.0f && job.apply_q_max; }, "a tab ends the keyword"},
           {"PDF_RANGE 1 12\nBROAD 0.01\nRCUT 0.0001\n", [&] { return job.r_cut == 12.0f; }, "r_cut from the range"},
           {"DELTAS 0.5 0\nRCUT 0\n", [&] { return job.r_cut == 0.0f && job.delta1 == 0.5f; },
            "no range: r_cut 0"},
           {"BROAD 0.01\nRCUT 0.0002\n", [&] { return job.r_cut == 0.0002f; }, "r_cut kept"},
           {"PDF_R 0 0.01 10\n",
            [&] { return PDF_Pattern.npts == 1001 && PDF_Pattern.x.size() == 1001 && PDF_Pattern.x[1000] == 10.0f &&
                         job.r_range == std::array<float, 2>{0.0f, 10.0f}; },
            "1001 points"},
           {"PDF_R 2.5 0.5 2.5\n", [&] { return PDF_Pattern.npts == 1 && PDF_Pattern.x[0] == 2.5f; },
            "one point"},
           {"DNS -1\n", [&] { return job.mass_density == -1.0f && job.number_density == 2.0f / 64.0f; },
            "DNS -1: the density of the cell"},
           {"QMAX 0\n", [&] { return job.q_max == 0.0f && !job.apply_q_max; }, "QMAX 0 leaves it off"},
           {"SCALE_FACTOR 2\nSRATIO 0.5\nDAMP 0.02 ! damping of the data\n",
            [&] { return PDF_Pattern.scale == 2.0f && job.s_ratio == 0.5f && job.q_damp == 0.02f; },
            "reals, a comment after them"},
           {"DELTAS 0.5, 0.25\n", [&] { return job.delta1 == 0.5f && job.delta2 == 0.25f; }, "values between commas"},
           {"MODIF 0.5 4 2\n",
            [&] { return job.use_modification && job.modification == std::array<float, 3>{0.5f, 4, 2}; }, "MODIF"},
           {"  TITLE Indented\n", [&] { return job.title == "Indented"; }, "the text after the keyword, indented or not"},
           {"Title Mixed Case text\n", [&] { return job.title == "Mixed Case text"; }, "texts keep their case"},
           {"PAIRFILE\n", [&] { return job.write_pairs && job.pairs_file == "pdf_pairs.dat"; }, "pairs default"},
           {"DEBUG trace.txt\n", [&] { return job.debug && job.debug_unit == 10 && job.debug_file == "trace.txt"; },
            "DEBUG"},
           {"JOBTYPE neutrons\n", [&] { return job.radiation == 1 && job.job_type == "neutrons"; }, "neutrons"},
           {"! QMAX 9\n", [&] { return job.q_max == 0.0f; }, "comment lines"},
       }) {
    const auto run = read_job(cubic_job(two_atoms, c.keywords));
    ASSERT_FALSE(run.ended) << c.what << run.console;
    EXPECT_TRUE(c.holds()) << c.what;
  }
  // What a density below 0 and a Qmax of 3 or below stand for is said.
  const auto run = read_job(cubic_job(two_atoms, "DNS -1\nQMAX -1\n"));
  ASSERT_FALSE(run.ended) << run.console;
  EXPECT_NE(run.console.find(" => Warning! DNS in line 6 of "), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("job.qzf gives a density below 0, which is none: the number density is computed from the "
                             "contents of the cell\n"),
            std::string::npos)
      << run.console;
  EXPECT_NE(run.console.find(" => Warning! QMAX in line 7 of "), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("job.qzf is 3 1/angstrom or below: no termination at Qmax is applied\n"),
            std::string::npos)
      << run.console;
}

// Every number keyword whose values do not read as the numbers it takes ends
// the run naming its line, what it takes and what it holds instead: a value
// that is no number, a decimal comma, a value missing or one too many (a
// default in their place would run another job than the one asked for).
TEST(PelvanInput, KeywordsWhoseValuesDoNotReadAreRefusedNamingTheLine) {
  struct Case {
    const char* line;
    const char* takes_and_why;
  };
  for (const Case& c : {
           Case{"SCALE_FACTOR 2x", "takes one number (the scale of G(r)): '2x' is not a number"},
           Case{"DAMP 0,05", "takes one number (the damping of the Q resolution, in 1/angstrom): it holds 2 values, "
                             "more than the 1 it takes (a decimal comma separates two values: write 0.05)"},
           Case{"QMAX abc", "takes one number (the largest Q of the data, in 1/angstrom): 'abc' is not a number"},
           Case{"DNS abc", "takes one number (the density, in g/cm3): 'abc' is not a number"},
           Case{"RCUT abc", "takes one number (the distance up to which SRATIO applies, in angstrom): 'abc' is not a "
                            "number"},
           Case{"SRATIO abc", "takes one number (the ratio of the widths up to RCUT): 'abc' is not a number"},
           Case{"BROAD abc", "takes one number (the broadening of the widths with r, in 1/angstrom): 'abc' is not a "
                             "number"},
           Case{"DELTAS abc def", "takes two numbers (the sharpening terms delta1 and delta2): 'abc' is not a number"},
           Case{"DELTAS 0.5", "takes two numbers (the sharpening terms delta1 and delta2): it holds 1 value, fewer "
                              "than the 2 it takes"},
           Case{"PDF_RANGE abc", "takes two numbers (the first and the last r of the range, in angstrom): 'abc' is "
                                 "not a number"},
           Case{"QMAX", "takes one number (the largest Q of the data, in 1/angstrom): it holds no value, fewer than "
                        "the 1 it takes"},
           Case{"QMAX 25 30", "takes one number (the largest Q of the data, in 1/angstrom): it holds 2 values, more "
                              "than the 1 it takes"},
           Case{"MODIF", "takes three numbers (the depth, the width and the centre of the modification function): it "
                         "holds no value, fewer than the 3 it takes"},
           Case{"DNS 1e", "takes one number (the density, in g/cm3): '1e' is not a number"},
           Case{"DNS 1e39", "takes one number (the density, in g/cm3): '1e39' is not a number"},
           Case{"DNS 0", "takes one number (the density, in g/cm3): a density of 0 holds no atom (give none for the "
                         "density of the cell contents)"},
       }) {
    SCOPED_TRACE(c.line);
    const auto run = read_job(cubic_job(two_atoms, std::string(c.line) + "\n"));
    EXPECT_TRUE(run.ended);
    const std::string keyword = std::string(c.line).substr(0, std::string(c.line).find(' '));
    EXPECT_NE(run.console.find("\n => " + keyword + " in line 6 of "), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("job.qzf " + std::string(c.takes_and_why) + ": " + c.line + "\n"), std::string::npos)
        << run.console;
  }
}

// A grid that cannot be had ends the run naming its line and what is wrong
// with it, before anything is allocated for it: an unreadable value, a step
// that is not above 0, a start below 0 or above the end, or more points than
// the profile file counts (the default grid would be another job).
TEST(PelvanInput, GridsThatCannotBeHadAreRefusedNamingTheLine) {
  struct Case {
    const char* line;
    const char* why;
  };
  for (const Case& c : {
           Case{"PDF_R 0.5 abc 10", "takes three numbers (the first r, the r step and the last r, in angstrom): "
                                    "'abc' is not a number"},
           Case{"PDF_R 0.1 0.01 twenty", ": 'twenty' is not a number"},
           Case{"PDF_R 0.5 0.01", ": it holds 2 values, fewer than the 3 it takes"},
           Case{"PDF_R 10 0.01 1", ": the first r 10 is above the last r 1: "},
           Case{"PDF_R 5 0 10", ": the r step 0 is not above 0: "},
           Case{"PDF_R 5 -0.1 1", ": the r step -0.1 is not above 0: "},
           Case{"PDF_R -1 0.01 5", ": the first r -1 is below 0: "},
           Case{"PDF_R 0.5 0.00001 1000", " points, more than the 999999 a pattern holds"},
           Case{"PDF_R 0.5 1e-8 10", " points, more than the 999999 a pattern holds"},
           Case{"PDF_R 0.5 0.01 1e6", " points, more than the 999999 a pattern holds"},
           Case{"PDF_R 0 0.01 1e30", " points, more than the 999999 a pattern holds"},
       }) {
    SCOPED_TRACE(c.line);
    const auto run = read_job(cubic_job(two_atoms, std::string(c.line) + "\n"));
    EXPECT_TRUE(run.ended);
    EXPECT_NE(run.console.find("=> PDF_R in line 6 of "), std::string::npos) << run.console;
    EXPECT_NE(run.console.find(c.why), std::string::npos) << run.console;
    EXPECT_NE(run.console.find(std::string(": ") + c.line + "\n"), std::string::npos) << run.console;
    EXPECT_TRUE(PDF_Pattern.x.empty());
  }
  // The largest grid a pattern holds is taken.
  const auto run = read_job(cubic_job(two_atoms, "PDF_R 0 0.01 9999.98\n"));
  ASSERT_FALSE(run.ended) << run.console;
  EXPECT_EQ(PDF_Pattern.npts, 999999);
}

TEST(PelvanInput, EchoAndMessages) {
  tool_tests::Scratch_Directory dir("pelvan_echo");
  const std::string observed = (dir / "obs.dat").string();
  std::string points;
  for (int i = 0; i < 40; ++i) points += std::to_string(1.0 + 0.5 * i) + " 0.25\n";
  tool_tests::write_file(observed, points);
  const auto run = read_job(cubic_job("Atom Fe1 Fe 0 0 0 0.001 1.0\nAtom O1 O 0.5 0.5 0.5 0.8 1.0\n",
                                      "PDFFILE " + observed + "\nPAIRFILE pairs.txt\nJOBTYPE X\nDEBUG\n"));
  ASSERT_FALSE(run.ended) << run.console;
  // The listing names the input with its extension in lower case.
  EXPECT_NE(run.listing.find("job.qzf' file\n"), std::string::npos);
  EXPECT_TRUE(has_line(run.listing, " => Observed PDF pattern is in '" + observed + "' file"));
  for (const char* line : {" => Warning! Atom Fe1 has a zero or negative Biso -> changed to Biso=0.1",
                           " => Information on calculated pairs is in 'pairs.txt' file", " => X-rays Job ....",
                           " => The calculated formula is: Fe1.000O1.000",
                           " => Number density of the compound is  0.031250"})
    EXPECT_TRUE(has_line(run.console, line)) << line << "\n" << run.console;
  EXPECT_NE(run.console.find(" => CPU-time used to read and execute statements in QZF-file: "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("trace.txt"));
  // Biso 0.1 as U on every axis, the occupancy of a full site in P 1.
  const auto& fe = Pdf_Job_Settings.atoms.atom[0];
  EXPECT_FLOAT_EQ(fe.biso, 0.1f);
  EXPECT_NEAR(fe.u[0], 0.1f / eight_pi2, 1e-7);
  EXPECT_NEAR(fe.u[3], 0.0f, 1e-9);
  EXPECT_EQ(fe.aniso_kind, "u_ij");
  EXPECT_FLOAT_EQ(fe.occ, 1.0f);
}

TEST(PelvanInput, CompositionFromTheFormula) {
  // X-rays: <b> = (26 + 8) / 2; the number density from the cell, or from the
  // mass density and the mean atomic mass.
  auto run = read_job(cubic_job(two_atoms, "CHEM_FORM FeO\n"));
  ASSERT_FALSE(run.ended);
  EXPECT_TRUE(has_line(run.console, " => The formula you've entered is: FeO"));
  EXPECT_FLOAT_EQ(Pdf_Job_Settings.mean_scattering_length, 17.0f);
  EXPECT_FLOAT_EQ(Pdf_Job_Settings.number_density, 2.0f / 64.0f);
  EXPECT_EQ(Pdf_Job_Settings.pair_count, 3);
  run = read_job(cubic_job(two_atoms, "CHEM_FORM FeO\nDNS 5.7\n"));
  const float mean_mass = (55.847f + 15.9994f) / 2.0f;
  EXPECT_NEAR(Pdf_Job_Settings.number_density, 5.7f * 6.0221f / (mean_mass * 10.0f), 1e-4f);
  // A formula is read whole, however long it is written: FeO2 with its
  // counts written to 35 decimals, the count of O standing past column 40,
  // and with blanks between its entries.
  for (const std::string& formula : {std::string("FeO2"), "Fe2." + std::string(35, '0') + "O4",
                                     "Fe 2." + std::string(40, '0') + " O 4." + std::string(40, '0')}) {
    run = read_job(cubic_job(two_atoms, "CHEM_FORM " + formula + "\n"));
    ASSERT_FALSE(run.ended) << formula << run.console;
    EXPECT_FLOAT_EQ(Pdf_Job_Settings.mean_scattering_length, (26.0f + 2.0f * 8.0f) / 3.0f) << formula;
    EXPECT_EQ(Pdf_Job_Settings.formula, formula);
  }
  // Neutrons: the mean coherent length of Fe and O (9.45 and 5.803 fm).
  run = read_job(cubic_job(two_atoms, "JOBTYPE N\nCHEM_FORM Fe2 O2\n"));
  EXPECT_NEAR(Pdf_Job_Settings.mean_scattering_length, (0.945f + 0.5803f) / 2.0f, 2e-4f);
}

TEST(PelvanInput, FatalInputErrors) {
  const std::string enter = "\n\n => Press <enter> to finish \n";
  struct Case {
    std::string text;
    std::string message;  // the console after the last line before the error
  };
  for (const Case& c : std::vector<Case>{
           {cubic_job(two_atoms, "JOBTYPE electrons\n"), "\n Don't understand the radiation type in line 6 of "},
           {cubic_job(two_atoms, "JOBTYPE\telectrons\n"), "/job.qzf: JOBTYPE\telectrons" + enter},
           {cubic_job(two_atoms, "CHEM_FORM Fe2O3Na\n"),
            "\n Error: There is a discrepancy in the number of different chemical species.\n"
            "        I've found  3 in chemical formula and  2 on the list in the qzf file.\n"
            "        The formula names Na, which no atom of the qzf file is." +
                enter},
           {cubic_job(two_atoms, "CHEM_FORM (Fe)(O)(Fe)(O)(Fe)(O)(Fe)(O)(Fe)(O)(Fe)\n"),
            " Formula too much long! Limited to  20 elements\n\n => The chemical formula "
            "(Fe)(O)(Fe)(O)(Fe)(O)(Fe)(O)(Fe)(O)(Fe) cannot be used" +
                enter},
           {cubic_job(two_atoms, "CHEM_FORM Fe0O0\n"), "\n => The chemical formula Fe0O0 holds no atom" + enter},
           {cubic_job(two_atoms, "SUPCEL 0 1 1 N\n"),
            "\n => The repetitions of the cell must lie between 1 and 99: 0 1 1" + enter},
           {cubic_job(two_atoms, "SUPCEL 100 1 1 N\n"),
            "\n => The repetitions of the cell must lie between 1 and 99: 100 1 1" + enter},
           {cubic_job("", ""), "\n => No atom in the file "},
           {"Spgr P 1\nAtom Fe1 Fe 0 0 0\n", "\n  Bad Cell Parameters... (file "},
           {"", " The file "},
       }) {
    const auto run = read_job(c.text);
    EXPECT_TRUE(run.ended) << c.text;
    const std::size_t at = run.console.find(c.message);
    EXPECT_NE(at, std::string::npos) << c.text << "\n---\n" << run.console;
  }
}

// A SUPCEL line whose repetitions cannot be read ends the run naming its line:
// the run would be another job. One whose repetitions are read but that
// lacks its character item is ignored as a whole, with a warning.
TEST(PelvanInput, SuperCellLinesThatCannotBeReadAreRefusedNamingTheLine) {
  struct Case {
    const char* line;
    const char* why;
  };
  for (const Case& c : {Case{"SUPCEL nan 2 2 N", "'nan' is not a whole number"},
                        Case{"SUPCEL 2 2 N", "'N' is not a whole number"},
                        Case{"SUPCEL 2.5 2 2 N", "'2.5' is not a whole number"},
                        Case{"SUPCEL", "it holds 0 of the three repetitions"},
                        Case{"SUPCEL two 2 2 N", "'two' is not a whole number"},
                        Case{"SUPCEL 99999999999 1 1 N", "'99999999999' is not a whole number"},
                        Case{"SUPCEL 3 3 3 Q", "its fourth item 'Q' is neither Y nor N"},
                        Case{"SUPCEL 3 3 3 N 4", "it holds 5 items, more than the four it takes"}}) {
    SCOPED_TRACE(c.line);
    const auto run = read_job(cubic_job(two_atoms, std::string(c.line) + "\n"));
    EXPECT_TRUE(run.ended);
    EXPECT_NE(run.console.find("\n => SUPCEL in line 6 of "), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("job.qzf takes three whole numbers and Y or N (the repetitions of the cell along a, b "
                               "and c, and whether the atoms of the super-cell are listed): " +
                               std::string(c.why) + ": " + c.line + "\n"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(Pdf_Job_Settings.cell_atoms.natoms, 0);
  }
  const auto run = read_job(cubic_job(two_atoms, "SUPCEL 2 2 2\n"));
  ASSERT_FALSE(run.ended) << run.console;
  EXPECT_NE(run.console.find(" => Warning! SUPCEL in line 6 of "), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("job.qzf gives no fourth item (Y or N): the line is ignored: SUPCEL 2 2 2\n"),
            std::string::npos)
      << run.console;
  EXPECT_EQ(Pdf_Job_Settings.cell_repeats, (std::array<int, 3>{1, 1, 1}));
}

// The pair kinds of the asymmetric unit, n(n+1)/2, are counted in a type that
// holds them for every n and bounded before anything is built for them:
// 46,341 atoms (whose count overflows 32 bits) and 1414 atoms are refused,
// naming the file, with nothing held; 1413 atoms are read.
TEST(PelvanInput, PairKindsAreBoundedBeforeAnythingIsHeld) {
  const auto atoms = [](int n) {
    std::string text;
    for (int k = 1; k <= n; ++k)
      text += "Atom A" + std::to_string(k) + " Fe " + std::to_string((k % 97) / 97.0) + " " +
              std::to_string((k / 97 % 89) / 89.0) + " " + std::to_string((k / 8633) / 7.0) + " 0.5 1.0\n";
    return text;
  };
  struct Case {
    int atoms;
    std::string said;
  };
  for (const Case& c : {Case{46341, "holds 46341 atoms, whose 1073767311 pair kinds are more than the 1000000"},
                        Case{1414, "holds 1414 atoms, whose 1000405 pair kinds are more than the 1000000"}}) {
    SCOPED_TRACE(c.atoms);
    const auto run = read_job(cubic_job(atoms(c.atoms), "", 40.0f));
    EXPECT_TRUE(run.ended);
    EXPECT_NE(run.console.find("\n => The asymmetric unit of "), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("job.qzf " + c.said + " a job holds (at most 1413 atoms)\n"), std::string::npos)
        << run.console;
    EXPECT_EQ(Pdf_Job_Settings.cell_atoms.natoms, 0);
    EXPECT_EQ(Pdf_Job_Settings.pair_count, 0);
  }
  const auto run = read_job(cubic_job(atoms(1413), "", 40.0f));
  ASSERT_FALSE(run.ended) << run.console;
  EXPECT_EQ(Pdf_Job_Settings.pair_count, 998991);
  // The kind table bounds the count on its own, before it holds anything.
  Pdf_Job_Settings.atoms.natoms = 46341;
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect keyboard(5);
  EXPECT_THROW(pelvan::Set_Radiation_Factors(), pelvan::Run_Ended);
  EXPECT_NE(console.output().find(" => The asymmetric unit holds 46341 atoms, whose 1073767311 pair kinds"),
            std::string::npos)
      << console.output();
  EXPECT_TRUE(pelvan::Pair_Kind_Table.kind_index.empty());
}

// ---- the atoms of the super-cell ------------------------------------------------

TEST(PelvanSuperCell, RockSaltFromItsAsymmetricUnit) {
  std::string text = tool_tests::file_text(fixture("nacl.qzf"));
  const auto run = read_job(text);
  ASSERT_FALSE(run.ended) << run.console;
  const auto& atoms = Pdf_Job_Settings.cell_atoms;
  ASSERT_EQ(atoms.natoms, 64);
  EXPECT_EQ(atoms.atom[0].label, "Na1_001_000000");
  // Cell by cell, ic fastest; within a cell Na's orbit then Cl's.
  for (int ia = 0; ia < 2; ++ia)
    for (int ib = 0; ib < 2; ++ib)
      for (int ic = 0; ic < 2; ++ic)
        for (int m = 0; m < 8; ++m) {
          const auto& a = atoms.atom[static_cast<std::size_t>(((ia * 2 + ib) * 2 + ic) * 8 + m)];
          const auto& first = atoms.atom[static_cast<std::size_t>(m)];
          const std::string cell_digits = "_0" + std::to_string(ia) + "0" + std::to_string(ib) + "0" +
                                          std::to_string(ic);
          EXPECT_EQ(a.label, first.label.substr(0, 7) + cell_digits);
          EXPECT_FLOAT_EQ(a.x[0], (2.0f * first.x[0] + static_cast<float>(ia)) / 2.0f);
          EXPECT_FLOAT_EQ(a.x[2], (2.0f * first.x[2] + static_cast<float>(ic)) / 2.0f);
          EXPECT_EQ(a.mult, 1);
          EXPECT_FLOAT_EQ(a.occ, 1.0f);
        }
  bool found = false;
  for (const auto& a : atoms.atom) found = found || a.label == "Cl1_004_010101";
  EXPECT_TRUE(found);
  // Independent truth: in unit-cell fractions the Na atoms are the 32 distinct
  // points of the face-centred lattice in the 2 x 2 x 2 block (twice each
  // coordinate is a whole number, their sum even), the Cl atoms the same
  // lattice shifted by (1/2, 1/2, 1/2).
  std::set<std::tuple<int, int, int>> na, cl;
  for (const auto& a : atoms.atom) {
    const bool is_na = a.chem_symbol == "Na";
    const float shift = is_na ? 0.0f : 0.5f;
    const float u = 4.0f * a.x[0] - shift * 2, v = 4.0f * a.x[1] - shift * 2, w = 4.0f * a.x[2] - shift * 2;
    const int iu = static_cast<int>(std::lround(u)), iv = static_cast<int>(std::lround(v)),
              iw = static_cast<int>(std::lround(w));
    EXPECT_NEAR(u, static_cast<float>(iu), 1e-5);
    EXPECT_EQ((iu + iv + iw) % 2, 0);
    (is_na ? na : cl).insert({(iu + 8) % 4, (iv + 8) % 4, (iw + 8) % 4});
  }
  EXPECT_EQ(na.size(), 32u);
  EXPECT_EQ(cl.size(), 32u);
  EXPECT_FLOAT_EQ(Pdf_Job_Settings.number_density, 64.0f / (8.0f * 5.6402f * 5.6402f * 5.6402f));
}

TEST(PelvanSuperCell, TensorRotatedWithEachOperator) {
  // P 4 in a tetragonal cell: fractional and Cartesian axes share directions,
  // so each position's U is the Cartesian rotation of U about z by the angle
  // that takes the atom there.
  const auto run = read_job(
      "Cell 5 5 7 90 90 90\nSpgr P 4\nAtom Fe1 Fe 0.1 0.2 0.3 0.5 1.0\n"
      "U_ij 0.010 0.020 0.030 0.004 0.005 0.006\n");
  ASSERT_FALSE(run.ended) << run.console;
  const auto& atoms = Pdf_Job_Settings.cell_atoms;
  ASSERT_EQ(atoms.natoms, 4);
  const double u0[3][3] = {{0.010, 0.004, 0.005}, {0.004, 0.020, 0.006}, {0.005, 0.006, 0.030}};
  for (const auto& a : atoms.atom) {
    bool matched = false;
    for (int quarter = 0; quarter < 4; ++quarter) {
      const double t = quarter * M_PI / 2.0, c = std::cos(t), s = std::sin(t);
      const double r[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
      const double x = c * 0.1 - s * 0.2, y = s * 0.1 + c * 0.2;
      auto same = [](double p, double q) { return std::fabs(std::remainder(p - q, 1.0)) < 1e-5; };
      if (!same(a.x[0], x) || !same(a.x[1], y)) continue;
      matched = true;
      double u[3][3] = {};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) u[i][j] += r[i][k] * u0[k][l] * r[j][l];
      const double expected[6] = {u[0][0], u[1][1], u[2][2], u[0][1], u[0][2], u[1][2]};
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.u[static_cast<std::size_t>(k)], expected[k], 1e-6) << a.label;
    }
    EXPECT_TRUE(matched) << a.label;
  }
}

TEST(PelvanSuperCell, LabelsThatWouldNotNameTheirParent) {
  pelvan_testing::reset_module_data();
  auto& job = Pdf_Job_Settings;
  tlvr::crystallographic_symmetry::set_spacegroup("P 1", job.space_group);
  tlvr::atom_lists::Allocate_Atom_List(1, job.atoms);
  job.atoms.atom[0].label = "Oxygen123";
  job.atoms.atom[0].mult = 1;
  job.atoms.atom[0].occ = 1.0f;
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect keyboard(5);
  EXPECT_THROW(pelvan::Build_Super_Cell_Atoms(), pelvan::Run_Ended);
  EXPECT_NE(console.output().find(" => The label Oxygen123 is longer than 8 characters"), std::string::npos);
  job.atoms.atom[0].label = "Oxygen12";
  EXPECT_NO_THROW(pelvan::Build_Super_Cell_Atoms());
  EXPECT_EQ(job.cell_atoms.atom[0].label, "Oxygen12_001_000000");
}

}  // namespace

namespace {

TEST(PelvanInput, CifModeAndUnknownModes) {
  pelvan_testing::reset_module_data();
  tool_tests::Scratch_Directory dir("pelvan_cif");
  tool_tests::write_file(dir / "job.cif",
                         "data_job\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
                         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                         "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                         "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n"
                         "Fe1 Fe 0 0 0 0.5\nO1 O 0.5 0.5 0.5 0.5\nDu1 . . . . .\n");
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect keyboard(5);
  tlvr::fortran_io::Unit_Redirect listing(Pdf_Job_Settings.out_unit);
  pelvan::Read_Pdf_Input((dir / "job").string(), "CIF");
  // No keyword lines and no expansion: the cell list is the atom list.
  EXPECT_EQ(Pdf_Job_Settings.cell_atoms, Pdf_Job_Settings.atoms);
  EXPECT_EQ(Pdf_Job_Settings.atoms.natoms, 2);
  EXPECT_NE(listing.output().find("job.cif' file"), std::string::npos);
  // The dummy atom, whose position the file does not give, is passed over
  // saying so.
  const std::string note =
      " => Warning! Atom Du1 (line 18) has no position (_atom_site_fract_x is '.'): it is not read\n";
  EXPECT_NE(console.output().find(note), std::string::npos) << console.output();
  EXPECT_NE(listing.output().find(note), std::string::npos) << listing.output();
  EXPECT_THROW(pelvan::Read_Pdf_Input((dir / "job").string(), "SHX"), pelvan::Run_Ended);
  EXPECT_NE(console.output().find("\n Don't understand the mode you want\n"), std::string::npos);
}

}  // namespace
