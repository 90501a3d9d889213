// The keyword lines of pelvan as users write them: every number read whole
// by the keyword rule of the library or the line refused, a later line
// setting its value from the input alone, the formula against the species
// of the structure, and the observed pattern a line names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pelvan.h"
#include "tlvr_powder_patterns.h"
#include "pelvan_testing.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using pelvan::Pdf_Job_Settings;
using pelvan::PDF_Pattern;
using pelvan_testing::cubic_job;
using pelvan_testing::read_job;

const std::string two_atoms = "Atom Fe1 Fe 0.1 0.2 0.3 0.5 1.0\nAtom O1 O 0.4 0.1 0.7 0.5 1.0\n";

// ---- every number of every keyword line --------------------------------------

// A keyword of numbers: the line with its values written in every form a
// number takes (integers, decimals, exponents with e, E and d), the values
// it stands for, and where the job holds them.
struct Number_Keyword {
  std::string keyword;
  std::string written;
  std::vector<float> values;
  std::function<std::vector<float>()> held;
  std::string takes;  // what the refusal says the keyword takes
};

std::vector<Number_Keyword> number_keywords() {
  auto& job = Pdf_Job_Settings;
  auto& p = PDF_Pattern;
  return {
      {"DNS", "5.7e0", {5.7f}, [&] { return std::vector<float>{job.mass_density}; }, "one number (the density"},
      {"PDF_R", "1e0 1.0E-2 30e-1", {1.0f, 0.01f, 3.0f}, [&] { return std::vector<float>{p.xmin, p.step, p.xmax}; },
       "three numbers (the first r, the r step and the last r"},
      {"SCALE_FACTOR", "2.5D0", {2.5f}, [&] { return std::vector<float>{p.scale}; }, "one number (the scale"},
      {"PDF_RANGE", "5e-1 1.6E1", {0.5f, 16.0f}, [&] { return std::vector<float>{job.r_range[0], job.r_range[1]}; },
       "two numbers (the first and the last r"},
      {"RCUT", "3e1", {30.0f}, [&] { return std::vector<float>{job.r_cut}; }, "one number (the distance"},
      {"SRATIO", ".5", {0.5f}, [&] { return std::vector<float>{job.s_ratio}; }, "one number (the ratio"},
      {"DAMP", "2.E-2", {0.02f}, [&] { return std::vector<float>{job.q_damp}; }, "one number (the damping"},
      {"BROAD", "1e-2", {0.01f}, [&] { return std::vector<float>{job.q_broad}; }, "one number (the broadening"},
      {"DELTAS", "5e-1,25E-2", {0.5f, 0.25f}, [&] { return std::vector<float>{job.delta1, job.delta2}; },
       "two numbers (the sharpening terms"},
      {"QMAX", "2.5e1", {25.0f}, [&] { return std::vector<float>{job.q_max}; }, "one number (the largest Q"},
      {"MODIF", "5e-1 4 +2.", {0.5f, 4.0f, 2.0f},
       [&] { return std::vector<float>{job.modification[0], job.modification[1], job.modification[2]}; },
       "three numbers (the depth, the width and the centre"},
  };
}

// Each number keyword reads its values whole in every form of a number; the
// same line with a value too many, a value too few or a fraction (which no
// keyword of pelvan takes) is refused, naming the line and what the keyword
// takes, and nothing of it is taken.
TEST(PelvanKeywords, EveryNumberOfEveryKeywordLineReadsWholeOrIsRefused) {
  for (const Number_Keyword& k : number_keywords()) {
    SCOPED_TRACE(k.keyword);
    const std::string line = k.keyword + " " + k.written;
    const auto run = read_job(cubic_job(two_atoms, line + "\n"));
    ASSERT_FALSE(run.ended) << run.console;
    const std::vector<float> held = k.held();
    ASSERT_EQ(held.size(), k.values.size());
    for (std::size_t v = 0; v < held.size(); ++v) EXPECT_FLOAT_EQ(held[v], k.values[v]) << line;

    std::vector<std::string> words;
    std::istringstream in(k.written);
    for (std::string w; in >> w;) words.push_back(w);
    std::string fewer = k.keyword;
    for (std::size_t w = 0; w + 1 < k.values.size(); ++w) fewer += " " + std::to_string(k.values[w]);
    struct Refused {
      std::string line, why;
    };
    const Refused refused[] = {
        {line + " 7", "more than the " + std::to_string(k.values.size()) + " it takes"},
        {fewer, "fewer than the " + std::to_string(k.values.size()) + " it takes"},
        {k.keyword + " 1/2" + std::string(k.values.size() > 1 ? " 1" : "") + (k.values.size() > 2 ? " 1" : ""),
         "'1/2' is not a number"},
        {k.keyword + " 3e", "'3e' is not a number"},
    };
    for (const Refused& r : refused) {
      const auto bad = read_job(cubic_job(two_atoms, r.line + "\n"));
      EXPECT_TRUE(bad.ended) << r.line;
      EXPECT_NE(bad.console.find("=> " + k.keyword + " in line 6 of "), std::string::npos) << r.line << bad.console;
      EXPECT_NE(bad.console.find(" takes " + k.takes), std::string::npos) << r.line << bad.console;
      EXPECT_NE(bad.console.find(r.why + ": " + r.line + "\n"), std::string::npos) << r.line << bad.console;
    }
  }
}

// Every keyword ends at a blank, a tab or a comma alike, and the run of
// them after it is one separator: followed by any run of one to three of
// them, a keyword of numbers reads its values (separated by the same run)
// and a keyword of a text reads its text whole.
TEST(PelvanKeywords, EveryKeywordEndsAtABlankATabOrAComma) {
  auto& job = Pdf_Job_Settings;
  struct Text_Keyword {
    std::string keyword, text;
    std::function<bool(const pelvan_testing::Read_Run&)> holds;
  };
  const std::vector<Text_Keyword> text_keywords = {
      {"TITLE", "My title", [&](const auto&) { return job.title == "My title"; }},
      {"JOBTYPE", "Neutrons", [&](const auto&) { return job.radiation == 1 && job.job_type == "Neutrons"; }},
      {"CHEM_FORM", "Fe1 O1", [&](const auto&) { return job.formula == "Fe1 O1"; }},
      {"PAIRFILE", "p.lst", [&](const auto&) { return job.write_pairs && job.pairs_file == "p.lst"; }},
      {"DEBUG", "t.txt", [&](const auto&) { return job.debug && job.debug_file == "t.txt"; }},
      {"SUPCEL", "2 1 3 N", [&](const auto&) { return job.cell_repeats == std::array<int, 3>{2, 1, 3}; }},
      // A file named that is not there refuses the line that named it.
      {"PDFFILE", "obs.gr", [&](const auto& r) { return r.ended && r.console.find("the file obs.gr does not exist") != std::string::npos; }},
      {"PDFGETFILE", "obs.gr", [&](const auto& r) { return r.ended && r.console.find("the file obs.gr does not exist") != std::string::npos; }},
  };
  for (const std::string& separator : tool_tests::separator_runs()) {
    const auto separated = [&](const std::string& values, bool every) {
      return every ? tool_tests::blanks_as(values, separator) : values;
    };
    for (const Number_Keyword& k : number_keywords()) {
      const std::string line = k.keyword + separator + separated(k.written, true);
      SCOPED_TRACE(k.keyword + tool_tests::shown_run(separator) + k.written);
      const auto run = read_job(cubic_job(two_atoms, line + "\n"));
      ASSERT_FALSE(run.ended) << run.console;
      const std::vector<float> held = k.held();
      ASSERT_EQ(held.size(), k.values.size());
      for (std::size_t v = 0; v < held.size(); ++v) EXPECT_FLOAT_EQ(held[v], k.values[v]);
    }
    for (const Text_Keyword& k : text_keywords) {
      const std::string line = k.keyword + separator + separated(k.text, k.keyword == "SUPCEL");
      SCOPED_TRACE(k.keyword + tool_tests::shown_run(separator) + k.text);
      const auto run = read_job(cubic_job(two_atoms, line + "\n"));
      EXPECT_TRUE(k.holds(run)) << run.console;
    }
  }
  // A formula that is not the structure's is refused followed by a tab as
  // by a blank, and a density of 0 alike.
  for (const std::string line : {"CHEM_FORM\tK4 Cl4", "CHEM_FORM,K4 Cl4", "DNS\t0", "DNS,0"}) {
    const auto run = read_job(cubic_job(two_atoms, line + "\n"));
    EXPECT_TRUE(run.ended) << line;
  }
}

// Two lines of one job, in both orders: the later decides it whole, as it
// alone would, nothing of the earlier kept beside it.
TEST(PelvanKeywords, ALaterLineOfAJobTakesItWhole) {
  auto& job = Pdf_Job_Settings;
  using Holds = std::function<bool(const pelvan_testing::Read_Run&)>;
  const auto names_observed = [](const std::string& keyword, const std::string& file) -> Holds {
    return [=](const pelvan_testing::Read_Run& r) {
      return r.ended && r.console.find("=> " + keyword + " in line 7 of ") != std::string::npos &&
             r.console.find("the file " + file + " does not exist") != std::string::npos;
    };
  };
  struct Pair {
    std::string a, b;
    Holds as_a, as_b;  // the job of that line alone
  };
  const Pair pairs[] = {
      {"PDFFILE one.gr", "PDFGETFILE two.gr", names_observed("PDFFILE", "one.gr"),
       names_observed("PDFGETFILE", "two.gr")},
      {"PDF_R 1 0.05 6", "PDF_RANGE 2 5",
       [&](const auto&) { return job.r_range == std::array<float, 2>{1.0f, 6.0f} && PDF_Pattern.npts == 101; },
       [&](const auto&) { return job.r_range == std::array<float, 2>{2.0f, 5.0f}; }},
      {"SUPCEL 2 2 2 Y", "SUPCEL 1 1 2 N",
       [&](const auto&) { return job.cell_repeats == std::array<int, 3>{2, 2, 2} && job.write_cell_atoms; },
       [&](const auto&) { return job.cell_repeats == std::array<int, 3>{1, 1, 2} && !job.write_cell_atoms; }},
      {"JOBTYPE Neutrons", "JOBTYPE X-rays", [&](const auto&) { return job.radiation == 1; },
       [&](const auto&) { return job.radiation == 0 && job.job_type == "X-rays"; }},
      {"MODIF 0.5 4 2", "MODIF 0.9 8 1",
       [&](const auto&) { return job.modification == std::array<float, 3>{0.5f, 4, 2}; },
       [&](const auto&) { return job.modification == std::array<float, 3>{0.9f, 8, 1}; }},
      {"QMAX 25", "QMAX 2", [&](const auto&) { return job.apply_q_max && job.q_max == 25.0f; },
       [&](const auto&) { return !job.apply_q_max && job.q_max == 2.0f; }},
  };
  for (const Pair& p : pairs) {
    for (const bool b_last : {true, false}) {
      const std::string first = b_last ? p.a : p.b, second = b_last ? p.b : p.a;
      SCOPED_TRACE(first + " then " + second);
      const auto run = read_job(cubic_job(two_atoms, first + "\n" + second + "\n"));
      EXPECT_TRUE((b_last ? p.as_b : p.as_a)(run)) << run.console;
    }
  }
}

// SUPCEL's repetitions are whole numbers: 2e0, 2.0 and 20e-1 are 2; 2.5, a
// fraction and a count of 3 beyond a whole number are refused.
TEST(PelvanKeywords, TheRepetitionsOfSupcelAreWholeNumbers) {
  for (const std::string values : {"2e0 1.0 3", "20E-1 1 3.", "2 1d0 3"}) {
    const auto run = read_job(cubic_job(two_atoms, "SUPCEL " + values + " N\n"));
    ASSERT_FALSE(run.ended) << values << run.console;
    EXPECT_EQ(Pdf_Job_Settings.cell_repeats, (std::array<int, 3>{2, 1, 3})) << values;
    EXPECT_FLOAT_EQ(Pdf_Job_Settings.cell.Lengths[2], 12.0f) << values;
  }
  for (const std::string values : {"2.5 1 1", "1/2 1 1", "2 1 2.999", "25e-1 1 1"}) {
    const auto run = read_job(cubic_job(two_atoms, "SUPCEL " + values + " N\n"));
    EXPECT_TRUE(run.ended) << values;
    EXPECT_NE(run.console.find("is not a whole number: SUPCEL " + values + " N\n"), std::string::npos)
        << values << run.console;
  }
}

// ---- a later line decides ----------------------------------------------------------

// What a job holds of its keyword lines, for comparing two readings.
std::string job_summary() {
  const auto& j = Pdf_Job_Settings;
  const auto& p = PDF_Pattern;
  std::ostringstream s;
  s << j.title << '|' << j.job_type << '|' << j.radiation << '|' << j.formula << '|' << j.mass_density << '|'
    << j.number_density << '|' << j.cell_repeats[0] << j.cell_repeats[1] << j.cell_repeats[2] << '|'
    << j.write_cell_atoms << '|' << j.r_range[0] << ',' << j.r_range[1] << '|' << j.q_max << '|' << j.apply_q_max
    << '|' << j.delta1 << ',' << j.delta2 << '|' << j.r_cut << '|' << j.s_ratio << '|' << j.q_broad << '|' << j.q_damp
    << '|' << j.use_modification << '|' << j.modification[0] << ',' << j.modification[1] << ',' << j.modification[2]
    << '|' << j.use_observed << '|' << j.pdfget_layout << '|' << j.observed_file << '|' << j.debug << '|'
    << j.debug_file << '|' << j.debug_unit << '|' << j.cell.Lengths[0] << ',' << j.cell.Lengths[1] << ','
    << j.cell.Lengths[2] << '|' << j.cell_atoms.natoms << '|' << p.npts << '|' << p.xmin << ',' << p.step << ','
    << p.xmax << '|' << p.scale;
  for (const float y : p.yobs) s << ',' << y;
  return s.str();
}

// Every keyword line sets its value from the input alone: a job of a line
// and a later line of the same keyword is the job of the later line alone
// (a Qmax of 3 or below applies no termination after one above it, a
// second SUPCEL gives the super-cell of the structure's cell, not of the
// first super-cell, SUPCEL N lists no atom after SUPCEL Y, a debug line
// without a name writes to the console again).
TEST(PelvanKeywords, ALaterLineOfAKeywordDecidesAlone) {
  tool_tests::Scratch_Directory dir("pelvan_later");
  std::string points, marked = "header\n##### start data\n#L r G dr dG\n#\n#\n#\n";
  for (int i = 0; i < 40; ++i) {
    points += std::to_string(1.0 + 0.5 * i) + " " + std::to_string(0.1 * i) + "\n";
    marked += std::to_string(1.0 + 0.5 * i) + " " + std::to_string(0.2 * i) + " 0 0.5\n";
  }
  const std::string columns = (dir / "columns.dat").string(), markers = (dir / "marked.gr").string();
  tool_tests::write_file(columns, points);
  tool_tests::write_file(markers, marked);
  struct Case {
    std::string earlier, later;
  };
  const Case cases[] = {
      {"TITLE first", "TITLE second"},
      {"SUPCEL 2 2 2 N", "SUPCEL 2 2 2 N"},
      {"SUPCEL 3 1 1 Y", "SUPCEL 1 2 1 N"},
      {"SUPCEL 2 1 1 N", "SUPCEL 1 1 1 Y"},
      {"JOBTYPE N", "JOBTYPE X"},
      {"CHEM_FORM Fe2O2", "CHEM_FORM FeO"},
      {"DNS 5.7", "DNS -1"},
      {"PDFFILE " + columns, "PDFGETFILE " + markers},
      {"PDFGETFILE " + markers, "PDFFILE " + columns},
      {"PDF_R 0 0.01 10", "PDF_R 1 0.5 20.5"},
      {"SCALE_FACTOR 2", "SCALE_FACTOR 0.5"},
      {"PDF_RANGE 1 12", "PDF_RANGE 2 8"},
      {"RCUT 3", "RCUT 0"},
      {"SRATIO 0.5", "SRATIO 1"},
      {"DAMP 0.02", "DAMP 0"},
      {"BROAD 0.01", "BROAD 0"},
      {"DELTAS 0.5 0.25", "DELTAS 0 0"},
      {"QMAX 25", "QMAX 0"},
      {"QMAX 25", "QMAX -1"},
      {"QMAX 2", "QMAX 30"},
      {"MODIF 0.5 4 2", "MODIF 0.95 10 0"},
      {"DEBUG trace.txt", "DEBUG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earlier + " / " + c.later);
    const auto alone = read_job(cubic_job(two_atoms, c.later + "\n"));
    ASSERT_FALSE(alone.ended) << alone.console;
    const std::string expected = job_summary();
    const auto both = read_job(cubic_job(two_atoms, c.earlier + "\n" + c.later + "\n"));
    ASSERT_FALSE(both.ended) << both.console;
    EXPECT_EQ(job_summary(), expected);
  }
}

// ---- as users run it -----------------------------------------------------------

using tool_tests::file_text;
using tool_tests::lines_of;

// A run of pelvan on the text as <code>.qzf in a folder of its own (each
// run its own, so that runs compared are apart), with the files it leaves
// beside it.
struct Pelvan_Run {
  tool_tests::Scratch_Directory dir{tool_tests::numbered_scratch_name("pelvan_keywords")};
  tool_tests::Program_Run run;
  Pelvan_Run(const std::string& code, const std::string& qzf,
             const std::vector<std::pair<std::string, std::string>>& files = {}) {
    tool_tests::write_file(dir / (code + ".qzf"), qzf);
    for (const auto& [name, text] : files) tool_tests::write_file(dir / name, text);
    run = tool_tests::run_program(PELVAN_EXECUTABLE, {code}, "\n", dir.path);
  }
  std::string file(const std::string& name) const { return file_text(dir / name); }
};

// The points of a profile or x-y file: the numbers of each line after the
// six header lines, read in free format as the plotting programs read them.
std::vector<std::vector<double>> points_of(const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);
  std::vector<std::vector<double>> points;
  for (std::size_t k = 6; k < lines.size(); ++k) {
    std::istringstream in(lines[k]);
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    points.push_back(values);
  }
  return points;
}

const std::string copper = "Title Copper\nCell 3.615 3.615 3.615 90 90 90\nSpgr F m -3 m\nAtom Cu1 Cu 0 0 0 0.5 1.0\n"
                           "PDF_R 1 0.01 10\n";

// The later line decides as the program runs: a Qmax of 0 after one of 25
// gives the unterminated curve (not zeros), one of 3 after 25 the same; a
// second SUPCEL line gives the curve of one.
TEST(PelvanKeywords, TheProgramRunsTheJobOfTheLaterLines) {
  struct Case {
    std::string earlier, later;
  };
  for (const Case& c : {Case{"QMAX 25", "QMAX 0"}, Case{"QMAX 25", "QMAX 3"}, Case{"QMAX 0", "QMAX 25"},
                        Case{"SUPCEL 2 2 2 N", "SUPCEL 2 2 2 N"}}) {
    SCOPED_TRACE(c.earlier + " / " + c.later);
    const Pelvan_Run alone("cu", copper + c.later + "\n");
    ASSERT_EQ(alone.run.status, 0) << alone.run.output;
    const Pelvan_Run both("cu", copper + c.earlier + "\n" + c.later + "\n");
    ASSERT_EQ(both.run.status, 0) << both.run.output;
    EXPECT_EQ(both.file("cu.xys"), alone.file("cu.xys"));
    double largest = 0.0;
    for (const auto& point : points_of(both.file("cu.xys"))) largest = std::max(largest, std::fabs(point.at(1)));
    EXPECT_GT(largest, 1.0);
  }
}

// The formula names the species of the structure: one that names another
// species, or one more, is refused naming them; a remark after it is no
// part of it.
TEST(PelvanKeywords, AFormulaOfOtherSpeciesThanTheStructuresIsRefusedNamingThem) {
  const std::string nacl = file_text(pelvan_testing::fixture("nacl.qzf"));
  struct Case {
    std::string line;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {"CHEM_FORM Na4 Cl4", 0, " => The formula you've entered is: Na4 Cl4\n"},
      {"CHEM_FORM na4cl4", 0, " => The formula you've entered is: na4cl4\n"},
      {"CHEM_FORM Na4 Cl4 ! rock salt", 0, " => The formula you've entered is: Na4 Cl4\n"},
      {"CHEM_FORM Xx4 Cl4", 1,
       "\n Error: The species of the chemical formula Xx4 Cl4 are not those of the qzf file.\n"
       "        The formula names Xx, which no atom of the qzf file is; it names no Na, which the atoms of the qzf "
       "file are.\n"},
      {"CHEM_FORM K4 Cl4", 1, "        The formula names K, which no atom of the qzf file is; it names no Na"},
      {"CHEM_FORM Na4 Cl4 O1", 1,
       "\n Error: There is a discrepancy in the number of different chemical species.\n"
       "        I've found  3 in chemical formula and  2 on the list in the qzf file.\n"
       "        The formula names O, which no atom of the qzf file is.\n"},
      {"CHEM_FORM Na4", 1, "        The formula names no Cl, which the atoms of the qzf file are.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Pelvan_Run r("nacl", nacl + c.line + "\n");
    EXPECT_EQ(r.run.status, c.status) << r.run.output;
    EXPECT_NE(r.run.output.find(c.said), std::string::npos) << r.run.output;
  }
  // Six species and the remark that counts them.
  const Pelvan_Run six("six",
                       "Cell 8 8 8 90 90 90\nSpgr P 1\nAtom O1 O 0.1 0.1 0.1 0.5 1\nAtom Si1 Si 0.3 0.1 0.1 0.5 1\n"
                       "Atom Al1 Al 0.1 0.3 0.1 0.5 1\nAtom Na1 Na 0.1 0.1 0.3 0.5 1\nAtom H1 H 0.3 0.3 0.1 0.5 1\n"
                       "Atom Mn1 Mn 0.3 0.3 0.3 0.5 1\nPDF_R 1 0.05 4\nCHEM_FORM O Si Al Na H Mn ! the six\n");
  EXPECT_EQ(six.run.status, 0) << six.run.output;
  EXPECT_NE(six.run.output.find(" => The formula you've entered is: O Si Al Na H Mn\n"), std::string::npos)
      << six.run.output;
}

// r is written with the decimals its step needs: every r of the grid on its
// point, apart from its neighbours, in the x-y and the profile file, which
// the library's pattern reader takes as points of increasing r.
TEST(PelvanKeywords, REachWrittenOnItsPointOfTheGrid) {
  const std::string nacl = file_text(pelvan_testing::fixture("nacl.qzf"));
  struct Case {
    std::string grid;
    double first, step;
    int points;
  };
  for (const Case& c : {Case{"PDF_R 2.0 0.0004 2.02", 2.0, 0.0004, 51}, Case{"PDF_R 2.0 0.00005 2.02", 2.0, 0.00005, 401},
                        Case{"PDF_R 2.0 0.01 3.0", 2.0, 0.01, 101}, Case{"PDF_R 2 0.003 2.3", 2.0, 0.003, 101}}) {
    SCOPED_TRACE(c.grid);
    const Pelvan_Run r("nacl", nacl + c.grid + "\n");
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    for (const std::string name : {"nacl.xys", "nacl.prf"}) {
      const auto points = points_of(r.file(name));
      ASSERT_EQ(points.size(), static_cast<std::size_t>(c.points)) << name;
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].at(0), c.first + c.step * static_cast<double>(i), 1e-3 * c.step) << name << " " << i;
        if (i > 0) {
          EXPECT_GT(points[i][0], points[i - 1][0]) << name << " " << i;
        }
      }
    }
    tlvr::powder_patterns::Powder_Pattern_Type pattern;
    tlvr::powder_patterns::Load_Powder_Pattern((r.dir / "nacl.xys").string(), pattern, "XYSIGMA");
    ASSERT_FALSE(tlvr::powder_patterns::Err_Patterns) << tlvr::powder_patterns::Err_Patterns_Message;
    EXPECT_EQ(pattern.npoints, c.points);
  }
  // A step of four decimals keeps the columns of the page.
  const Pelvan_Run r("nacl", nacl + "PDF_R 2.0 0.01 2.02\n");
  EXPECT_EQ(lines_of(r.file("nacl.prf")).at(6).substr(0, 11), "     2.0000");
  EXPECT_EQ(lines_of(r.file("nacl.xys")).at(6).substr(0, 12), "       2.000");
}

// A PDFFILE or PDFGETFILE line names the observed pattern the profile file
// compares with: its G and sigma beside the calculated G of the same r (that
// of the run without it); a file that is not there, cannot be read whole or
// does not hold the grid refuses the line, naming it and why.
TEST(PelvanKeywords, TheObservedPatternALineNamesIsReadIntoTheProfileFile) {
  const std::string nacl = file_text(pelvan_testing::fixture("nacl.qzf"));
  const std::string grid = "PDF_R 2.0 0.05 6.0\n";
  const Pelvan_Run plain("nacl", nacl + grid);
  ASSERT_EQ(plain.run.status, 0) << plain.run.output;
  const auto calculated = points_of(plain.file("nacl.xys"));
  ASSERT_EQ(calculated.size(), 81u);
  // The observed G: the calculated one scaled and shifted, with sigma; in
  // the column layout (three columns, then two) and the marker layout over
  // a wider range than the grid.
  std::string three = "# r G sigma\n", two = "! r G\n", marked = "a header\n##### start data\n#L r G dr dG\n#\n#\n#\n";
  const auto observed = [](double g) { return 1.1 * g + 0.05; };
  for (int i = -10; i < 91; ++i) {
    const double r = 2.0 + 0.05 * i;
    const double g = i >= 0 && i < 81 ? calculated[static_cast<std::size_t>(i)][1] : 0.0;
    std::ostringstream l3, l2, lm;
    l3 << r << " " << observed(g) << " " << 0.01 * (i + 11) << "\n";
    l2 << r << " " << observed(g) << "\n";
    lm << r << " " << observed(g) << " 0.0 " << 0.01 * (i + 11) << "\n";
    if (i >= 0 && i < 81) three += l3.str(), two += l2.str();
    marked += lm.str();
  }
  struct Case {
    std::string line, file, text;
    bool sigma_given;
  };
  for (const Case& c : {Case{"PDFFILE obs.gr", "obs.gr", three, true}, Case{"PDFFILE obs2.dat", "obs2.dat", two, false},
                        Case{"PDFGETFILE obs.getgr", "obs.getgr", marked, true}}) {
    SCOPED_TRACE(c.line);
    const Pelvan_Run r("nacl", nacl + grid + c.line + "\n", {{c.file, c.text}});
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_EQ(r.file("nacl.xys"), plain.file("nacl.xys"));
    EXPECT_EQ(lines_of(r.file("nacl.prf")).at(0), "Title: Observed-Calculated PDF(r) for " + c.file);
    const auto prf = points_of(r.file("nacl.prf"));
    ASSERT_EQ(prf.size(), 81u);
    double g_min = 1e30, g_max = -1e30;
    for (const auto& point : calculated) g_min = std::min(g_min, observed(point[1])), g_max = std::max(g_max, observed(point[1]));
    for (std::size_t i = 0; i < prf.size(); ++i) {
      const double g = calculated[i][1];
      EXPECT_NEAR(prf[i].at(1), observed(g), 2e-5 * (1.0 + std::fabs(g))) << i;
      const double sigma = c.sigma_given ? 0.01 * static_cast<double>(i + 11)
                                         : std::sqrt(observed(g) - g_min + 0.01 * (g_max - g_min));
      EXPECT_NEAR(prf[i].at(2), sigma, 2e-5 * (1.0 + sigma)) << i;
      EXPECT_NEAR(prf[i].at(3), g, 2e-6 * (1.0 + std::fabs(g))) << i;
    }
  }
  // Without PDF_R the file's points are the grid.
  std::string without_grid = nacl;
  const std::string fixture_grid = "PDF_R  0.5 0.01 10.0\n";
  ASSERT_NE(without_grid.find(fixture_grid), std::string::npos);
  without_grid.erase(without_grid.find(fixture_grid), fixture_grid.size());
  const Pelvan_Run own("nacl", without_grid + "PDFFILE obs.gr\n", {{"obs.gr", three}});
  ASSERT_EQ(own.run.status, 0) << own.run.output;
  EXPECT_EQ(points_of(own.file("nacl.prf")).size(), 81u);
  EXPECT_EQ(own.file("nacl.xys"), plain.file("nacl.xys"));

  // Refusals, each naming the line.
  std::string damaged = three, shifted = "# r G sigma\n", short_file = "# r G\n";
  damaged.replace(damaged.find("\n3 "), 1, "\n3 x\n");
  for (int i = 0; i < 81; ++i) {
    std::ostringstream l;
    l << 2.025 + 0.05 * i << " 1.0 0.1\n";
    shifted += l.str();
  }
  for (int i = 0; i < 10; ++i) short_file += std::to_string(2.0 + 0.05 * i) + " 1.0\n";
  // A marker file over a wider range than the grid: the refusal gives the
  // range of the file, not that of the grid.
  std::string wide_shifted = "##### start data\n#L r G dr dG\n#\n#\n#\n";
  for (int i = 0; i <= 120; ++i) {
    std::ostringstream l;
    l << 1.025 + 0.05 * i << " 1.0 0.0 0.1\n";
    wide_shifted += l.str();
  }
  struct Refusal {
    std::string line, file, text, said;
  };
  const Refusal refusals[] = {
      {"PDFFILE nosuchfile.gr", "", "", "the file nosuchfile.gr does not exist: PDFFILE nosuchfile.gr"},
      {"PDFFILE", "", "", "the file pdf_pattern.dat does not exist: PDFFILE"},
      {"PDFFILE obs.gr", "obs.gr", damaged, "obs.gr is not read: line 22 is no point (r, G and sigma): 'x' is not a number: 3 x"},
      {"PDFFILE obs.gr", "obs.gr", three + "\n# the end\n7.0 1 1\n",
       "line 85 holds a point (r, G and sigma) after the blank line or remark that ended the points: 7.0 1 1"},
      {"PDFFILE obs.gr", "obs.gr", three + "6.05 1 1 1\n", "line 83 is no point (r, G and sigma): it holds 4 values"},
      {"PDFFILE obs.gr", "obs.gr", shifted,
       "the grid of PDF_R has r = 2, which is no point of obs.gr (its points run from r = 2.025 to 6.025)"},
      {"PDFFILE obs.gr", "obs.gr", short_file, "it holds 10 lines from its first point on, fewer than the 31"},
      {"PDFGETFILE obs.gr", "obs.gr", three, "it holds no line \"##### start data\" before its points"},
      {"PDFGETFILE obs.getgr", "obs.getgr", wide_shifted,
       "the grid of PDF_R has r = 2, which is no point of obs.getgr (its points run from r = 1.025 to 7.025)"},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.line + " " + c.said);
    std::vector<std::pair<std::string, std::string>> files;
    if (!c.file.empty()) files.push_back({c.file, c.text});
    const Pelvan_Run r("nacl", nacl + grid + c.line + "\n", files);
    EXPECT_EQ(r.run.status, 1) << r.run.output;
    EXPECT_NE(r.run.output.find("=> " + c.line.substr(0, c.line.find(' ')) + " in line 12 of nacl.qzf takes the name "
                                                                          "of a file of observed points"),
              std::string::npos)
        << r.run.output;
    EXPECT_NE(r.run.output.find(c.said), std::string::npos) << r.run.output;
    EXPECT_FALSE(fs::exists(r.dir / "nacl.prf"));
  }
  // Without PDF_R, points at no equal steps give no grid.
  std::string uneven = three;
  uneven.replace(uneven.find("\n3 "), 3, "\n3.01 ");
  const Pelvan_Run r("nacl", without_grid + "PDFFILE obs.gr\n", {{"obs.gr", uneven}});
  EXPECT_EQ(r.run.status, 1);
  EXPECT_NE(r.run.output.find("the r of obs.gr lie at no equal steps (point 21 at r = 3.01"), std::string::npos)
      << r.run.output;
}

}  // namespace
