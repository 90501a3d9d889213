// A space-group symbol that is a lattice letter alone ("P", "-P", "F") names
// no group: every console tool that reads a group refuses it, naming the
// line and saying why, and writes no results; the same input with the
// group's whole symbol runs. The windowed trindle refuses it in the table of
// its damaged jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using tool_tests::Scratch_Directory;

struct Case {
  std::string executable;
  std::vector<std::string> args;
  std::string input_name;
  std::string input;           // the input, "@" standing for the group's symbol
  std::string answers;         // standard input
  std::string letter;          // what stands for the symbol in the refused run
  std::string whole;           // what stands for it in the run that goes through
  std::string line;            // how the refusal names the line
  bool batch;                  // a run ends in error (crystal_calculator asks again)
  std::vector<std::string> listing;  // the files a refused run leaves (its listing)
};

const std::string srtio3 =
    "Title  Cubic SrTiO3\nCell  3.905 3.905 3.905 90 90 90\nSpgr  @\nAtom Sr  Sr2+  0.5 0.5 0.5  0.5\n"
    "Atom Ti  Ti4+  0.0 0.0 0.0  0.3\nAtom O   O2-   0.5 0.0 0.0  0.6\nDISTANCE\nDMAX 3.0\n";
const std::string nickel =
    "Title  Nickel\nCell 3.524 3.524 3.524 90 90 90\nSpgr @\nAtom Ni1 Ni 0 0 0 0.4 1.0\nJOBTYPE X\n"
    "PDF_R 1.0 0.25 4.0\n";
const std::string salt =
    "Title rock salt\nCell 5.64 5.64 5.64 90 90 90\nSpgr @\nAtom Na 0 0 0\nAtom Cl 0.5 0.5 0.5\nFourier fobs\n"
    "Grid 16 16 16\nFile fou salt.fou\nFile bin\nForm h k l fo fc phase\nScan 4\nEnd\n";
const std::string salt_reflections =
    "   h   k   l    Fobs   Fcalc  Phase\n 1 1 1 20.0 19.0 0\n 2 0 0 60.0 61.0 0\n 2 2 0 40.0 41.0 0\n";
const std::string cobalt =
    "TITLE P 41 at the zone centre\nSPGR @\nKVEC 0 0 0 GM\nBASIR\nATOM Co Co 0.1 0.2 0.3\n";

// crystal_calculator's menu 1, option 1, with the symbol typed: the
// answers, and a file of that name to keep the cases alike.
std::string calculator_answers(const std::string& symbol) { return "1\n1\n" + symbol + "\n\n\n0\n0\n\n"; }

std::vector<Case> cases() {
  std::vector<Case> all = {
      {KELVRA_EXECUTABLE, {"srtio3"}, "srtio3.qzf", srtio3, "\n", "P", "P m -3 m", "(line 3) (file srtio3.qzf)", true,
       {}},
      {PELVAN_EXECUTABLE, {"ni"}, "ni.qzf", nickel, "\n", "F", "F m -3 m", "(line 3) (file ni.qzf)", true,
       {"ni_pdf.out"}},
      {FOURIER_EXECUTABLE, {"salt"}, "salt.inp", salt, "\n", "F", "F m -3 m", "Line 3 of salt.inp: Spgr F", true,
       {"salt.fout"}},
      {QUELLIN_EXECUTABLE, {"co"}, "co.qzf", cobalt, "\n", "P", "P 41", "(line 2 of the input file co.qzf)", true,
       {"co.qln"}},
  };
  for (const std::string letter : {"P", "-P", "F", "I", "r"})
    all.push_back({CRYSTAL_CALCULATOR_EXECUTABLE, {}, "", "", "", letter, letter == "-P" ? "-P 1" : letter + " 1", "",
                   false, {}});
  return all;
}

std::string with_symbol(const std::string& text, const std::string& symbol) {
  std::string s = text;
  s.replace(s.find('@'), 1, symbol);
  return s;
}

TEST(LatticeLetterAlone, EveryToolRefusesItNamingTheLine) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(fs::path(c.executable).filename().string() + " with '" + c.letter + "'");
    for (const bool refused : {true, false}) {
      Scratch_Directory dir("lattice_letter");
      const std::string symbol = refused ? c.letter : c.whole;
      if (!c.input_name.empty()) tool_tests::write_file(dir / c.input_name, with_symbol(c.input, symbol));
      if (c.executable == FOURIER_EXECUTABLE) tool_tests::write_file(dir / "salt.fou", salt_reflections);
      std::vector<std::string> before = tool_tests::names_in(dir.path);
      const std::string answers = c.input_name.empty() ? calculator_answers(symbol) : c.answers;
      const auto run = tool_tests::run_program(c.executable, c.args, answers, dir.path, 120);
      const std::string said = "The symbol '" + c.letter +
                               "' is no group number, table symbol or Hall symbol: a lattice letter alone names no "
                               "group (group 1 is P 1)";
      std::string whole_output = run.output;
      for (const std::string& name : c.listing)
        if (fs::exists(dir / name)) whole_output += tool_tests::file_text(dir / name);
      if (!refused) {
        EXPECT_EQ(whole_output.find("lattice letter alone"), std::string::npos) << whole_output;
        if (c.batch) {
          EXPECT_EQ(run.status, 0) << run.output;
        }
        if (c.input_name.empty()) {
          EXPECT_NE(run.output.find("General multiplicity:"), std::string::npos);
        }
        continue;
      }
      EXPECT_NE(whole_output.find(said), std::string::npos) << whole_output;
      if (!c.line.empty()) {
        EXPECT_NE(whole_output.find(c.line), std::string::npos) << whole_output;
      }
      EXPECT_EQ(run.status, c.batch ? 1 : 0) << run.output;
      if (c.input_name.empty()) {
        // The calculator asks again and builds no group.
        EXPECT_EQ(run.output.find("General multiplicity:"), std::string::npos) << run.output;
        continue;
      }
      before.insert(before.end(), c.listing.begin(), c.listing.end());
      std::sort(before.begin(), before.end());
      EXPECT_EQ(tool_tests::names_in(dir.path), before) << "no results beside the listing";
    }
  }
}

}  // namespace
