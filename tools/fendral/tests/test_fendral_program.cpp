// The program: the copy into the engine, the names of its outputs, the end
// of a run, the echo in the listing and the calculated pattern, with the
// program run in a scratch directory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "fendral_testing.h"

using namespace fendral_testing;
using fendral::Engine;
using fendral::Model;
namespace fs = std::filesystem;

namespace {

struct Run {
  tool_tests::Program_Run run;
  std::string listing;
};

// Runs fendral in the directory with PRADEX at the program's data.sfc.
tool_tests::Program_Run fendral_run(const fs::path& dir, const std::vector<std::string>& args,
                                    const std::string& input = "\n") {
  setenv("PRADEX", scattering_dir().c_str(), 1);
  return tool_tests::run_program(FENDRAL_EXECUTABLE, args, input, dir);
}

TEST(FendralCopy, TransitionsCellAndSymmetryReachTheEngine) {
  Flts_Input input;
  input.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}, {"LAYER 2 = 1", {}}, {"LAYER 3 = 1", {}}});
  input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM ABCDEFGHIJKLMNOP", "NLAYERS 3", "LWIDTH INFINITE"});
  Lines lt;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int t = 10 * i + j;
      lt.insert(lt.end(), {std::string("LT ") + (i == j ? "1" : "0") + " 0 0 1", "0 0 0 0"});
      std::string fw = "FW";
      for (int c = 1; c <= 6; ++c) fw += " " + std::to_string(t * 10 + c);
      lt.insert(lt.end(), {fw, "0 0 0 0 0 0"});
    }
  input.with("TRANSITIONS", lt);
  ASSERT_TRUE(read(input).ok);
  fendral::Load_Model_Into_Engine(Model);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const double base = (10 * i + j) * 10;
      EXPECT_EQ(Engine.stacking_uncertainty_c11(j, i), base + 1);
      EXPECT_EQ(Engine.stacking_uncertainty_c22(j, i), base + 2);
      EXPECT_EQ(Engine.stacking_uncertainty_c33(j, i), base + 3);
      EXPECT_EQ(Engine.stacking_uncertainty_c12(j, i), base + 4);
      EXPECT_EQ(Engine.stacking_uncertainty_c13(j, i), base + 5);  // FW_31
      EXPECT_EQ(Engine.stacking_uncertainty_c23(j, i), base + 6);  // FW_23
    }
  EXPECT_NEAR(Engine.cell_gamma, 2.0944, 1e-4);
  EXPECT_EQ(Engine.point_group_symbol, "ABCDEFGHIJKL");
  EXPECT_EQ(Engine.layer_type_count, 3);
  EXPECT_EQ(Engine.actual_layer_count, 1);
  EXPECT_EQ(Engine.layer_actual_map[2], 1);
  EXPECT_TRUE(Engine.statistical_stacking);
}

TEST(FendralNames, RootsAndScatteringPath) {
  const std::vector<std::pair<std::string, std::string>> roots = {
      {"model.flts", "model"}, {"model_new.flts", "model"}, {"my_news.flts", "my_news"},
      {"run.2/model.flts", "run.2/model"}, {"model", ""}, {"a.b.flts", "a"}};
  for (const auto& [input, root] : roots) EXPECT_EQ(fendral::Root_Name(input), root) << input;
  EXPECT_EQ(fendral::Scattering_File_Path(std::nullopt), "data.sfc");
  EXPECT_EQ(fendral::Scattering_File_Path("  "), "data.sfc");
  EXPECT_EQ(fendral::Scattering_File_Path("/opt/x"), "/opt/x/data.sfc");
  EXPECT_EQ(fendral::Scattering_File_Path("/opt/x/"), "/opt/x/data.sfc");
  EXPECT_EQ(fendral::Cpu_Time_Line(75.5), " => Total CPU-time:    1 minutes and  15.5000 seconds");
}

TEST(FendralRun, NamesOfTheOutputs) {
  tool_tests::Scratch_Directory dir("fendral_names");
  const std::string text = Flts_Input().text();
  tool_tests::write_file(dir / "model_new.flts", text);
  auto run = fendral_run(dir.path, {"model_new.flts"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(dir / "model1.out"));
  EXPECT_TRUE(fs::exists(dir / "model1.dat"));
  run = fendral_run(dir.path, {"model_new.flts"});
  EXPECT_TRUE(fs::exists(dir / "model2.out"));
  EXPECT_TRUE(fs::exists(dir / "model2.dat"));
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL ended normally...."));
  EXPECT_TRUE(tool_tests::has_line(run.output, " => Press <Enter> to finish ..."));

  Flts_Input replacing;
  replacing.with("CALCULATION", {"REPLACE_FILES", "SIMULATION", "POWDER 10 100 0.02"});
  tool_tests::write_file(dir / "model_new.flts", replacing.text());
  tool_tests::write_file(dir / "model.dat", "old");
  run = fendral_run(dir.path, {"model_new.flts"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::exists(dir / "model3.out"));
  EXPECT_NE(tool_tests::file_text(dir / "model.dat"), "old");

  fs::create_directories(dir / "run.2");
  tool_tests::write_file(dir / "run.2" / "model.flts", text);
  tool_tests::write_file(dir / "my_news.flts", text);
  fendral_run(dir.path, {"run.2/model.flts"});
  EXPECT_TRUE(fs::exists(dir / "run.2" / "model1.out"));
  fendral_run(dir.path, {"my_news.flts"});
  EXPECT_TRUE(fs::exists(dir / "my_news1.out"));

  const std::string long_name = std::string(55, 'm') + ".flts";
  tool_tests::write_file(dir / long_name, text);
  run = fendral_run(dir.path, {}, long_name + "\n\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(" => Enter the complete name of the structure input file: "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / (std::string(55, 'm') + "1.out")));
}

TEST(FendralRun, ScatteringFileAndInputErrors) {
  tool_tests::Scratch_Directory dir("fendral_errors");
  tool_tests::write_file(dir / "model.flts", Flts_Input().text());
  // PRADEX unset: data.sfc of the working directory.
  unsetenv("PRADEX");
  auto run = tool_tests::run_program(FENDRAL_EXECUTABLE, {"model.flts"}, "\n", dir.path);
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(tool_tests::has_line(run.output, " => ERROR: the scattering factor file data.sfc cannot be opened"))
      << run.output;
  EXPECT_FALSE(fs::exists(dir / "model1.out"));
  fs::copy_file(scattering_dir() + "/data.sfc", dir / "data.sfc");
  run = tool_tests::run_program(FENDRAL_EXECUTABLE, {"model.flts"}, "\n", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  setenv("PRADEX", (scattering_dir() + "/").c_str(), 1);
  run = tool_tests::run_program(FENDRAL_EXECUTABLE, {"model.flts"}, "\n", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;

  run = fendral_run(dir.path, {"x.flts"});
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(tool_tests::has_line(run.output, " => ERROR in x.flts: ERROR :  The file x.flts doesn't exist"))
      << run.output;
  EXPECT_FALSE(tool_tests::has_line(run.output, " => FENDRAL was terminated abnormally!"));
  const std::string listing = tool_tests::file_text(dir / "x1.out");
  EXPECT_EQ(listing.find("Writing input data"), std::string::npos);
  EXPECT_NE(listing.find("FENDRAL"), std::string::npos);

  Flts_Input bad_sum;
  bad_sum.with("TRANSITIONS", {"LT 0.5 0 0 1", "0 0 0 0"});
  tool_tests::write_file(dir / "sum.flts", bad_sum.text());
  run = fendral_run(dir.path, {"sum.flts"});
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL was terminated abnormally!")) << run.output;
}

TEST(FendralRun, PatternFileAndEcho) {
  tool_tests::Scratch_Directory dir("fendral_echo");
  Flts_Input input;
  input.with("CALCULATION", {"SIMULATION", "POWDER 5 90 0.02"});
  input.with("STACKING", {"RECURSIVE", "37.6", "0"});
  tool_tests::write_file(dir / "model.flts", input.text());
  const auto run = fendral_run(dir.path, {"model.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  const Lines dat = tool_tests::lines_of(tool_tests::file_text(dir / "model1.dat"));
  ASSERT_GT(dat.size(), 3u);
  EXPECT_EQ(dat[0], " !model1.dat" + std::string(21, ' '));
  EXPECT_EQ(dat[1], "      5.0000      0.0200     90.0000");
  EXPECT_EQ(dat[2].size(), 96u);
  EXPECT_EQ(dat.size(), 2u + (4251u + 7u) / 8u);
  const std::string listing = tool_tests::file_text(dir / "model1.out");
  EXPECT_TRUE(tool_tests::has_line(listing, "POWDER    0.0873    1.5708    0.0002")) << listing;
  EXPECT_TRUE(tool_tests::has_line(listing, " There are    38 layers along the fault direction"));
  EXPECT_TRUE(tool_tests::has_line(listing, " Layers are to be treated as having infinite lateral width."));
  EXPECT_EQ(listing.find("EXPERIMENTAL"), std::string::npos);
  EXPECT_NE(listing.find(" => Total CPU-time: "), std::string::npos);
}

TEST(FendralRun, EchoOfLayersAndSequences) {
  tool_tests::Scratch_Directory dir("fendral_layers");
  Flts_Input input;
  input.with_layers({{"LAYER 1", {"LSYM CENTROSYMMETRIC", "ATOM C 1 0 0 0.1 0 0.5", "0 0 0 0 0"}},
                     {"LAYER 2 = 1", {}},
                     {"LAYER 3", {"LSYM NONE", "ATOM O 1 0 0 0 0 1", "0 0 0 0 0"}}});
  input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM -1", "NLAYERS 3", "LWIDTH 20000 20000", "0 0"});
  Lines lt;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) lt.insert(lt.end(), {"LT 1/3 0 0 1", "0 0 0 0"});
  input.with("TRANSITIONS", lt);
  input.with("CALCULATION", {"SIMULATION", "POWDER 10 40 0.05"});
  tool_tests::write_file(dir / "layers.flts", input.text());
  auto run = fendral_run(dir.path, {"layers.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::string listing = tool_tests::file_text(dir / "layers1.out");
  EXPECT_TRUE(tool_tests::has_line(listing, " LAYER    2 is equivalent to fundamental LAYER    1"));
  EXPECT_EQ(listing.find("fundamental LAYER    3\n"), std::string::npos);
  EXPECT_TRUE(tool_tests::has_line(listing, "                       C   :   1.00")) << listing;
  // Layer types 1 and 2 are distinct layer 1 (C, doubled: 1.0 each), type 3 is O: C 2/3, O 1/3.
  EXPECT_TRUE(tool_tests::has_line(listing, "                       C   : 0.6667"));
  EXPECT_TRUE(tool_tests::has_line(listing, "                       O   : 0.3333"));
  EXPECT_EQ(listing.find("width along a"), std::string::npos);

  Flts_Input explicit_input;
  Lines seq = {"EXPLICIT", "SPECIFIC"};
  std::string sixty;
  for (int k = 0; k < 60; ++k) sixty += "1 ";
  seq.push_back(sixty);
  explicit_input.with("STACKING", seq);
  explicit_input.with("CALCULATION", {"SIMULATION", "POWDER 10 40 0.05"});
  tool_tests::write_file(dir / "seq.flts", explicit_input.text());
  run = fendral_run(dir.path, {"seq.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  listing = tool_tests::file_text(dir / "seq1.out");
  std::string row25 = " ";
  for (int k = 0; k < 25; ++k) row25 += "  1";
  const Lines lines = tool_tests::lines_of(listing);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), row25), 2);
  EXPECT_TRUE(tool_tests::has_line(listing, " " + [] {
    std::string s;
    for (int k = 0; k < 10; ++k) s += "  1";
    return s;
  }()));
  EXPECT_EQ(listing.find("Average crystal composition"), std::string::npos);
}

}  // namespace
