// Every tool that writes files, run as users run it: a good run, then the
// same job refused (a value damaged, a line of the input cut): none of the
// results the good run wrote stays under the names the refused run would
// have written, as if it were this run's; each such name is gone or holds
// what the refused run wrote, and the inputs stay. The listing a refused run
// writes is its own (it says why); one refused before its listing leaves
// none of the earlier run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using tool_tests::file_text;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

std::string source_file(const std::string& path) { return file_text(fs::path(TLVR_SOURCE_DIR) / path); }

// The text with its first `piece` replaced by `by` ("" when it holds none,
// so that a fixture changed under the test fails it).
std::string replaced(std::string text, const std::string& piece, const std::string& by) {
  const std::size_t at = text.find(piece);
  if (at == std::string::npos) return {};
  return text.replace(at, piece.size(), by);
}

const std::string srtio3_qzf =
    "Title  Cubic SrTiO3\nCell  3.905 3.905 3.905 90 90 90\nSpgr  P m -3 m\n"
    "Atom Sr  Sr2+  0.5 0.5 0.5  0.5\nAtom Ti  Ti4+  0.0 0.0 0.0  0.3\nAtom O   O2-   0.5 0.0 0.0  0.6\n";
const std::string srtio3_cif =
    "data_srtio3\n_cell_length_a 3.905\n_cell_length_b 3.905\n_cell_length_c 3.905\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'P m -3 m'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\nSr Sr2+ 0.5 0.5 0.5\nTi Ti4+ 0 0 0\nO O2- 0.5 0 0\n";
const std::string salt_inp =
    "Title rock salt\nCell 5.64 5.64 5.64 90 90 90\nSpgr F m -3 m\nAtom Na 0 0 0\nAtom Cl 0.5 0.5 0.5\n"
    "Fourier fobs\nGrid 16 16 16\nFile fou salt.fou\nFile bin\nForm h k l fo fc phase\nScan 4\nEnd\n";
const std::string salt_fou =
    "   h   k   l    Fobs   Fcalc  Phase\n 1 1 1 20.0 19.0 0\n 2 0 0 60.0 61.0 0\n 2 2 0 40.0 41.0 0\n";

struct Case {
  std::string what;
  std::string executable;
  std::vector<std::string> args;
  std::string answers;                                       // standard input
  std::vector<std::pair<std::string, std::string>> inputs;   // name in the folder, text
  std::string damaged;                                       // the input the refused run reads damaged
  std::function<std::string(const std::string&)> damage;     // the damaged text of it
  std::vector<std::string> results;                          // what the good run writes
};

std::vector<Case> cases() {
  const std::string nacl = source_file("tools/pelvan/tests/data/nacl.qzf");
  const std::string ku9 = source_file("library/numor_data/tests/data/ku9_077777.num");
  const auto appended = [](const std::string& line) { return [line](const std::string& t) { return t + line; }; };
  const auto replacing = [](const std::string& piece, const std::string& by) {
    return [piece, by](const std::string& t) { return replaced(t, piece, by); };
  };
  const std::vector<std::string> pelvan_results = {"n.prf", "n.xys", "n_pairs.lst"};
  const std::string graphite =
      replaced(source_file("docs/examples/graphite_faults.flts"), "  SIMULATION\n", "  SIMULATION\n  REPLACE_FILES\n");
  return {
      {"kelvra sums, DMAX 0", KELVRA_EXECUTABLE, {"sto"}, "", {{"sto.qzf", srtio3_qzf}}, "sto.qzf",
       appended("DMAX 0\n"), {"sto_sum.bvs", "sto_gen.cif"}},
      {"kelvra map, a TOL that is no number", KELVRA_EXECUTABLE, {"sto"}, "",
       {{"sto.qzf", srtio3_qzf + "MAP 6 6 6 Li+1 4.0 0.3\n"}}, "sto.qzf", appended("TOL abc\n"),
       {"sto.map", "sto_bvs.pgrid", "sto_str.vesta", "sto_gen.cif"}},
      {"kelvra CIF, a cell that is no cell", KELVRA_EXECUTABLE, {"h"}, "", {{"h.cif", srtio3_cif}}, "h.cif",
       replacing("_cell_angle_gamma 90", "_cell_angle_gamma 180"), {"h.bvs", "QZF_file.qzf"}},
      {"pelvan, DNS 0", PELVAN_EXECUTABLE, {"n"}, "\n", {{"n.qzf", nacl}}, "n.qzf", appended("DNS 0\n"),
       pelvan_results},
      {"pelvan, a formula of other species", PELVAN_EXECUTABLE, {"n"}, "\n", {{"n.qzf", nacl}}, "n.qzf",
       appended("CHEM_FORM K4 Cl4\n"), pelvan_results},
      {"pelvan, an observed file that is not there", PELVAN_EXECUTABLE, {"n"}, "\n", {{"n.qzf", nacl}}, "n.qzf",
       appended("PDFFILE nosuch.gr\n"), pelvan_results},
      {"odrin, a KU9 numor cut at line 24", ODRIN_EXECUTABLE, {"-ins", "KU9", "-num", "77777", "77777", "-dir", "data/"},
       "\n", {{"data/077777", ku9}}, "data/077777",
       replacing("        11.00000        12.00000\n", "        11.00000\n"), {"KU9_077777.xys"}},
      {"fourier, a reflection cut short", FOURIER_EXECUTABLE, {"salt"}, "\n",
       {{"salt.inp", salt_inp}, {"salt.fou", salt_fou}}, "salt.fou", replacing(" 60.0 61.0 0\n", " 60.0\n"),
       {"salt.bin", "salt.pks", "salt.vts", "salt.pdb", "salt.pgrid"}},
      {"tesklar, a cell that does not read", TESKLAR_EXECUTABLE, {"a"}, "\n",
       {{"a.qzf", source_file("tools/tesklar/tests/data/anisole_cartesian.qzf")}}, "a.qzf",
       replacing("CELL 7.0 8.0 9.0", "CELL 7.0 8.0 x"), {"a.tpcr"}},
      {"dravik, a cell that does not read", DRAVIK_EXECUTABLE, {"abc"}, "\n",
       {{"abc.sat", source_file("tools/dravik/tests/data/half_zero_half.sat")}}, "abc.sat",
       replacing("CELL 5.0 6.0 7.0", "CELL 5.0 x 7.0"), {"abc.kup"}},
      {"quellin, a propagation vector that does not read", QUELLIN_EXECUTABLE, {"abc.smb"}, "\n",
       {{"abc.smb", source_file("tools/quellin/tests/data/pm1_k_half_zero_zero.smb")}}, "abc.smb",
       replacing("KVEC 0.5 0 0", "KVEC 0.5 x 0"), {"abc.qln"}},
      {"fendral, a 2theta step that does not read", FENDRAL_EXECUTABLE, {"g.flts"}, "\n", {{"g.flts", graphite}},
       "g.flts", replacing("POWDER 10 100 0.02", "POWDER 10 100 x"), {"g.dat"}},
      // Faults found before the REPLACE_FILES line is read.
      {"fendral, a cell length that does not read", FENDRAL_EXECUTABLE, {"g.flts"}, "\n", {{"g.flts", graphite}},
       "g.flts", replacing("CELL 2.464 2.464 3.355 120", "CELL 2.464 2.464 x 120"), {"g.dat"}},
      {"fendral, a cell length below 0", FENDRAL_EXECUTABLE, {"g.flts"}, "\n", {{"g.flts", graphite}}, "g.flts",
       replacing("CELL 2.464 2.464 3.355 120", "CELL -2.464 2.464 3.355 120"), {"g.dat"}},
      {"fendral, a fixed count of 2.5 layers", FENDRAL_EXECUTABLE, {"g.flts"}, "\n", {{"g.flts", graphite}}, "g.flts",
       replacing("  RECURSIVE\n  INFINITE\n", "  RECURSIVE\n  2.5\n  0\n"), {"g.dat"}},
      {"fendral, an ATOM line removed", FENDRAL_EXECUTABLE, {"g.flts"}, "\n", {{"g.flts", graphite}}, "g.flts",
       replacing("  ATOM C 2 1/3 2/3 0 0.5 1\n", ""), {"g.dat"}},
      {"fendral, a probability above 1", FENDRAL_EXECUTABLE, {"g.flts"}, "\n", {{"g.flts", graphite}}, "g.flts",
       replacing("  LT 0.1 1/3 2/3 1\n", "  LT 1.9 1/3 2/3 1\n"), {"g.dat"}},
  };
}

TEST(RefusedRuns, AGoodRunThenARefusedOneLeavesNothingOfTheGoodRunUnderTheRefusedRunsNames) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    Scratch_Directory dir("refused_runs");
    for (const auto& [name, text] : c.inputs) {
      ASSERT_FALSE(text.empty()) << name;
      fs::create_directories((dir / name).parent_path());
      write_file(dir / name, text);
    }
    const tool_tests::Program_Run good = tool_tests::run_program(c.executable, c.args, c.answers, dir.path);
    ASSERT_EQ(good.status, 0) << good.output;
    std::vector<std::string> written;
    for (const std::string& result : c.results) {
      ASSERT_TRUE(fs::exists(dir / result)) << result << good.output;
      written.push_back(file_text(dir / result));
    }
    std::string input;
    for (const auto& [name, text] : c.inputs)
      if (name == c.damaged) input = text;
    const std::string damaged = c.damage(input);
    ASSERT_FALSE(damaged.empty());
    ASSERT_NE(damaged, input);
    write_file(dir / c.damaged, damaged);

    const tool_tests::Program_Run refused = tool_tests::run_program(c.executable, c.args, c.answers, dir.path);
    EXPECT_NE(refused.status, 0) << refused.output;
    for (std::size_t k = 0; k < c.results.size(); ++k) {
      const fs::path result = dir / c.results[k];
      EXPECT_TRUE(!fs::exists(result) || file_text(result) != written[k]) << c.results[k] << " is the good run's";
    }
    for (const auto& [name, text] : c.inputs) EXPECT_TRUE(fs::exists(dir / name)) << name;
  }
}

}  // namespace
