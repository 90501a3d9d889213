// The Fourier and SHELX files of a refinement, as a user takes them: the
// bundled silicon refinement with every value of Fou, the Fourier program
// run on the input the engine writes beside the reflection file (it reads
// every row, whose values are those the input's format line names), and
// the reflection list of the SHELX file of phase 1 holding that phase alone
// when a second phase is refined with it, the other phase's list in a file
// of its own.
#include <gtest/gtest.h>

#include <algorithm>  // find_if
#include <cctype>     // isdigit
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

const std::string demo_pcr = file_text(demo_dir / "silicon.pcr");
const std::string demo_dat = file_text(demo_dir / "silicon.dat");

// The flags line of the single-pattern layout (line 6): Fou is its 15th value.
std::string with_fou(const std::string& pcr, int fou) { return with_field(pcr, 6, 15, std::to_string(fou)); }

// The reflection rows of a Fourier file: its lines that begin with a number.
Lines reflection_rows(const fs::path& file) {
  Lines rows;
  for (const std::string& line : lines_of(file_text(file))) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && (std::isdigit(static_cast<unsigned char>(line[first])) || line[first] == '-'))
      rows.push_back(line);
  }
  return rows;
}

// Every value of Fou that writes the Fourier program's input: the pair runs
// (status 0, "Fourier Program finished OK"), every row of the file is a
// reflection the program uses, and each row holds the columns the input's
// format line names (six where it names none).
TEST(ConsoleEndToEndFourierFiles, EveryFourierInputRunsWithTheReflectionFileBesideIt) {
  struct Case {
    int fou;
    std::string synthesis;  // the synthesis line of the input
    std::string form;       // its format line, empty for none
  };
  const std::vector<Case> cases = {
      {3, "Fourier Fobs", "Form    h k l   A  B  fo"},  {-3, "Fourier Diff", "Form    h k l   A  B  fo"},
      {4, "Fourier Fobs", "Form    h k l fo fc phase"}, {-4, "Fourier Diff", "Form    h k l fo fc phase"},
      {5, "Fourier Fobs", ""},                          {-5, "Fourier Diff", ""},
      {6, "Fourier AABB", "Form    h k l   A  B  si"},  {-6, "Fourier AABB", "Form    h k l   A  B  si"},
      {8, "Fourier Fobs", ""},                          {-8, "Fourier Diff", ""},
      {9, "Fourier Fobs", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE("Fou " + std::to_string(c.fou));
    const Program_Directory dir;
    dir.write("silicon.pcr", with_fou(demo_pcr, c.fou));
    dir.write("silicon.dat", demo_dat);
    const Program_Result run = dir.start(px2k, {"silicon"});
    ASSERT_EQ(run.status, 0) << run.output;
    const Lines input = lines_of(file_text(dir.run() / "silicon.inp"));
    EXPECT_NE(std::find_if(input.begin(), input.end(),
                           [&](const std::string& l) { return starts_with(l, c.synthesis); }),
              input.end());
    const auto form = std::find_if(input.begin(), input.end(), [](const std::string& l) { return starts_with(l, "Form"); });
    if (c.form.empty()) {
      EXPECT_EQ(form, input.end());
    } else {
      ASSERT_NE(form, input.end());
      EXPECT_EQ(std::string(form->substr(0, c.form.size())), c.form);
    }
    const Lines rows = reflection_rows(dir.run() / "silicon.fou");
    ASSERT_GT(rows.size(), 10u);
    // h k l and the three reals of a row.
    for (const std::string& row : rows) EXPECT_EQ(numbers_in(row).size(), 3u) << row;
    const Fourier_Run map = run_fourier(dir, "silicon");
    EXPECT_EQ(map.status, 0) << map.listing;
    EXPECT_TRUE(map.finished_ok()) << map.listing;
    EXPECT_EQ(map.reflections_used, static_cast<int>(rows.size())) << map.listing;
  }
}

// Silicon and a second phase (the same structure on a cell 2 % longer, not
// refined), one cycle: with Fou 2 the reflection list beside the SHELX file of phase 1
// holds phase 1's reflections alone, each once; phase 2's go to
// silicon2.fou. So with Fou 7, whose list is
// the charge-flipping input's.
TEST(ConsoleEndToEndFourierFiles, TheShelxReflectionListHoldsPhaseOneAlone) {
  std::string two = demo_pcr;
  const std::size_t start = two.find("!-------------------------------------------------------------------------------\n!  Data for PHASE");
  const std::size_t end = two.find("!  2Th1/TOF1");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string second = two.substr(start, end - start);
  second = replaced(second, "Si\n!\n", "Si long\n!\n");
  second = replaced(second, "   5.425000   5.425000   5.425000", "   5.533500   5.533500   5.533500");
  second = replaced(second, "   31.00000   31.00000   31.00000", "    0.00000    0.00000    0.00000");
  second = replaced(second, "0.30000  0.04167   0   0   0    0\n                0.00     0.00     0.00    91.00",
                    "0.30000  0.04167   0   0   0    0\n                0.00     0.00     0.00     0.00");
  second = replaced(second, "  0.0040       0.40000", "  0.0004       0.40000");
  second = replaced(second, "    11.00000     0.000", "     0.00000     0.000");
  second = replaced(second, "     61.000     71.000     81.000", "      0.000      0.000      0.000");
  two.insert(end, second);
  two = replaced(two, "   0   5   1   0   0   0   0   0", "   0   5   2   0   0   0   0   0");
  // One cycle: the files are those of the model, refined or not.
  two = replaced(two, " 20  0.10  1.00", "  1  0.10  1.00");
  for (const int fou : {2, 7}) {
    SCOPED_TRACE("Fou " + std::to_string(fou));
    const Program_Directory dir;
    dir.write("silicon.pcr", with_fou(two, fou));
    dir.write("silicon.dat", demo_dat);
    const Program_Result run = dir.start(px2k, {"silicon"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& name : {std::string("silicon.fou"), std::string("silicon2.fou")}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(fs::exists(dir.run() / name));
      const Lines lines = lines_of(file_text(dir.run() / name));
      ASSERT_GT(lines.size(), 10u);
      std::set<std::tuple<int, int, int>> seen;
      for (const std::string& line : lines) {
        // Rows alone, h k l Fobs sigma(Fobs) in (3I4,2F8.2), as SHELX reads them.
        ASSERT_EQ(line.size(), 28u) << line;
        const std::tuple<int, int, int> hkl{std::stoi(line.substr(0, 4)), std::stoi(line.substr(4, 4)),
                                            std::stoi(line.substr(8, 4))};
        EXPECT_TRUE(seen.insert(hkl).second) << "listed twice: " << line;
      }
    }
    // Each phase's 1 1 1 in the file of that phase.
    EXPECT_NE(file_text(dir.run() / "silicon.fou").find("   1   1   1"), std::string::npos);
    EXPECT_NE(file_text(dir.run() / "silicon2.fou").find("   1   1   1"), std::string::npos);
    if (fou != 2) continue;
    // The SHELX file and its list read by cctbx as one data set of HKLF 3:
    // as many reflections as the list's lines, none twice.
    const char* const script =
        "import sys\n"
        "try:\n"
        "    from cctbx import xray\n"
        "    import iotbx.shelx.hklf\n"
        "except ImportError:\n"
        "    print('no cctbx'); sys.exit(0)\n"
        "xs = xray.structure.from_shelx(file=open('silicon.ins'))\n"
        "a = iotbx.shelx.hklf.reader(file_name='silicon.fou').as_miller_arrays(crystal_symmetry=xs.crystal_symmetry())[0]\n"
        "print(a.size(), len(set(a.indices())), xs.unit_cell().parameters()[0])\n";
    const Program_Result read = dir.start("/usr/bin/python3", {"-c", script});
    ASSERT_EQ(read.status, 0) << read.output;
    if (read.output.find("no cctbx") != std::string::npos) {
      std::cout << "cctbx is not installed here: the SHELX files were not read by it\n";
      continue;
    }
    std::istringstream words(read.output);
    std::size_t size = 0, distinct = 0;
    double a = 0.0;
    words >> size >> distinct >> a;
    EXPECT_EQ(size, lines_of(file_text(dir.run() / "silicon.fou")).size()) << read.output;
    EXPECT_EQ(distinct, size) << read.output;
    EXPECT_NEAR(a, 5.425, 0.01) << read.output;
  }
}

}  // namespace
