// The scene file of a map run, written for a code in a scratch directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvra.h"
#include "kelvra_testing.h"
#include "tool_tests.h"

namespace kelvra {
namespace {

using tool_tests::lines_of;

// Runs the writer of the VESTA scene file once per table row and compares the complete file with
// an expected list of lines. Each row holds the typed commands and the parts of the file that
// depend on them; the test body supplies the fixed lines around those parts. The settings pass
// through the global Run, so they must be filled in before the writer is called, and the result is
// read back from disk under the same code.
struct Case {
  std::string name;
  std::vector<std::string> commands;
  // True switches the sum map off, and the density line then names the _bvel grid instead of _bvs.
  bool energy_only = false;
  std::string bound;               // line 15
  std::vector<std::string> sbond;  // the lines between SBOND and "  0 0 0 0"
  std::string polys;               // the last line
};

class Scene : public testing::Kelvra_Test {};

TEST_F(Scene, CommandsGiveBoxBondSearchesAndPolyhedra) {
  // The uneven gaps and the trailing space count, because lines are compared as exact strings.
  const std::string default_box = "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ";
  // Command words match in either case, but species do not: "POLY si" leaves the third number
  // after "Si O 0.0 1.9" at 0 where "POLY Si" makes it 1, yet both give "POLYS  1". The text after
  // the command word is kept as typed, including its leading space, and the first BOX wins over a
  // later one.
  const std::vector<Case> cases = {
      {"no commands", {}, false, default_box, {}, "POLYS  0"},
      {"a bond search drawn as polyhedra", {"CONN Si O 0.0 1.9", "POLY Si"}, false, default_box,
       {"  1  Si O 0.0 1.9  0  1  1  0  1"}, "POLYS  1"},
      {"the polyhedron species keeps its case", {"CONN Si O 0.0 1.9", "POLY si"}, false, default_box,
       {"  1  Si O 0.0 1.9  0  1  0  0  1"}, "POLYS  1"},
      {"the first box as typed", {"BOX -0.5 1.5 -0.5 1.5 -0.5 1.5", "box 0 2 0 2 0 2"}, false,
       " -0.5 1.5 -0.5 1.5 -0.5 1.5", {}, "POLYS  0"},
      {"a box without numbers", {"BOX"}, false, default_box, {}, "POLYS  0"},
      {"a command with both words is a bond search", {"conn Ti O 0 2.2 poly", "CONN Sr O 0 3.0"}, true,
       default_box, {"  1  Ti O 0 2.2 poly  0  1  0  0  1", "  2  Sr O 0 3.0  0  1  0  0  1"}, "POLYS  0"},
      {"more searches than atoms", std::vector<std::string>(5, "CONN O O 0 3"), false, default_box,
       std::vector<std::string>{"  1  O O 0 3  0  1  0  0  1", "  2  O O 0 3  0  1  0  0  1",
                                "  3  O O 0 3  0  1  0  0  1", "  4  O O 0 3  0  1  0  0  1",
                                "  5  O O 0 3  0  1  0  0  1"},
       "POLYS  0"},
  };
  tool_tests::Scratch_Directory dir("kelvra_scene");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from fresh flags keeps one row's settings out of the next, since Run outlives the
    // loop pass.
    kelvra::Run = Kelvra_Run_Flags{};
    kelvra::Run.code = (dir / "abc").string();
    // The leading space is deliberate input: the writer puts two more before it, giving the three
    // spaces expected under TITLE.
    kelvra::Run.title = " MY STRUCTURE";
    kelvra::Run.energy_map = true;
    // With both maps on, the density line names the _bvs grid, so the energy grid shows up only
    // when this is false.
    kelvra::Run.sum_map = !c.energy_only;
    kelvra::Run.pxt_cmd = c.commands;
    Write_Kelvra_Vesta(static_cast<int>(c.commands.size()));
    std::vector<std::string> expected = {"#VESTA_FORMAT_VERSION 3.1.9",
                                         " ",
                                         " ",
                                         "CRYSTAL",
                                         "TITLE",
                                         "   MY STRUCTURE",
                                         " ",
                                         "IMPORT_STRUCTURE",
                                         kelvra::Run.code + "_gen.cif",
                                         " ",
                                         "IMPORT_DENSITY 1",
                                         "+1.000000E+000 " + kelvra::Run.code + (c.energy_only ? "_bvel.pgrid" : "_bvs.pgrid"),
                                         " ",
                                         "BOUND",
                                         c.bound,
                                         "  0   0   0   0  0",
                                         "SBOND"};
    // With no searches this adds nothing, and the "  0 0 0 0" line directly follows SBOND.
    expected.insert(expected.end(), c.sbond.begin(), c.sbond.end());
    for (const char* line : {"  0 0 0 0", " ", "STYLE", "MODEL   2  1  0", "SURFS   0  1  1", "SECTS  96  0"})
      expected.push_back(line);
    expected.push_back(c.polys);
    // Comparing whole vectors also catches extra, missing or reordered lines.
    EXPECT_EQ(lines_of(tool_tests::file_text(kelvra::Run.code + "_str.vesta")), expected);
  }
}

}  // namespace
}  // namespace kelvra
