// The keyword lines of pelvan as users write them: every number read whole
// by the keyword rule of the library or the line refused, a later line
// setting its value from the input alone, the formula against the species
// of the structure, and the observed pattern a line names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pelvan.h"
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

}  // namespace
