// The program: the copy into the engine, the names of its outputs, the end
// of a run, the echo in the listing and the calculated pattern, with the
// program run in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <numbers>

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
      {"run.2/model.flts", "run.2/model"}, {"model", "model"}, {"a.b.flts", "a.b"},
      {"run.v2.flts", "run.v2"}, {"g_0.05.flts", "g_0.05"}, {"run.v2_new.flts", "run.v2"}, {"run.2/a.b", "run.2/a"}};
  for (const auto& [input, root] : roots) EXPECT_EQ(fendral::Root_Name(input), root) << input;
  EXPECT_EQ(fendral::Scattering_File_Path(std::nullopt), "data.sfc");
  EXPECT_EQ(fendral::Scattering_File_Path("  "), "data.sfc");
  EXPECT_EQ(fendral::Scattering_File_Path("/opt/x"), "/opt/x/data.sfc");
  EXPECT_EQ(fendral::Scattering_File_Path("/opt/x/"), "/opt/x/data.sfc");
  // Beside the program when the named place has no file.
  tool_tests::Scratch_Directory program("fendral_program_folder");
  fs::copy_file(scattering_dir() + "/data.sfc", program / "data.sfc");
  const std::string beside = (program / "data.sfc").string();
  EXPECT_EQ(fendral::Scattering_File_Path("/nowhere", program.path.string()), beside);
  {
    // A working directory without data.sfc.
    tool_tests::Scratch_Directory work("fendral_work_folder");
    const fs::path previous = fs::current_path();
    fs::current_path(work.path);
    EXPECT_EQ(fendral::Scattering_File_Path(std::nullopt, program.path.string()), beside);
    fs::current_path(previous);
  }
  EXPECT_EQ(fendral::Scattering_File_Path(scattering_dir(), program.path.string()), scattering_dir() + "/data.sfc");
  EXPECT_EQ(fendral::Scattering_File_Path("/nowhere", "/nowhere/either"), "/nowhere/data.sfc");
  EXPECT_EQ(fendral::Cpu_Time_Line(75.5), " => Total CPU-time:    1 minutes and  15.5000 seconds");
}

// The build's program run on the file in a folder of the user's, with PRADEX
// unset or naming that folder (which holds no data.sfc of its own).
tool_tests::Program_Run run_in_users_folder(const tool_tests::Scratch_Directory& dir, const std::string& file,
                                            bool pradex) {
  if (pradex)
    setenv("PRADEX", dir.path.c_str(), 1);
  else
    unsetenv("PRADEX");
  return tool_tests::run_program(FENDRAL_EXECUTABLE, {file}, "\n", dir.path);
}

// The page's command line "fendral model.flts" on an input of the user's.
TEST(FendralRun, ThePagesExampleRunsAsWritten) {
  for (const bool pradex : {false, true}) {
    SCOPED_TRACE(pradex ? "PRADEX at the suite's folder" : "PRADEX unset");
    tool_tests::Scratch_Directory dir("fendral_example");
    tool_tests::write_file(dir / "model.flts", Flts_Input().text());
    const auto run = run_in_users_folder(dir, "model.flts", pradex);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL ended normally....")) << run.output;
    EXPECT_TRUE(fs::exists(dir / "model1.out"));
    EXPECT_TRUE(fs::exists(dir / "model1.dat"));
  }
}

// The input that fendral's page ships and runs in its example, copied into a
// folder of the user's. The pattern has its peaks where graphite's layer
// distance and sheet give them.
TEST(FendralRun, TheShippedExampleOfThePageRunsAsWritten) {
  for (const bool pradex : {false, true}) {
    SCOPED_TRACE(pradex ? "PRADEX at the user's folder" : "PRADEX unset");
    tool_tests::Scratch_Directory dir("fendral_shipped_example");
    fs::copy_file(FENDRAL_EXAMPLE_FILE, dir / "graphite_faults.flts");
    const auto run = run_in_users_folder(dir, "graphite_faults.flts", pradex);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL ended normally....")) << run.output;
    EXPECT_TRUE(fs::exists(dir / "graphite_faults1.out"));
    const std::vector<float> y = pattern_values(tool_tests::file_text(dir / "graphite_faults1.dat"));
    ASSERT_EQ(y.size(), 4501u);  // 10 to 100 degrees by 0.02
    const auto two_theta = [](double d) { return 2.0 * std::asin(1.5406 / (2.0 * d)) * 180.0 / std::numbers::pi; };
    const double a = 2.464, c = 3.355;
    // The largest point of a window of 0.5 degrees about each reflection lies
    // within 0.06 degrees of it: 002 and 004 from c, 100 and 110 from a.
    struct Reflection {
      std::string name;
      double d;
    };
    for (const Reflection& r : {Reflection{"002", c}, {"004", c / 2}, {"100", a * std::sqrt(3.0) / 2}, {"110", a / 2}}) {
      const double expected = two_theta(r.d);
      const int centre = static_cast<int>(std::lround((expected - 10.0) / 0.02));
      int top = centre - 12;
      for (int i = centre - 12; i <= centre + 12; ++i)
        if (y[static_cast<std::size_t>(i)] > y[static_cast<std::size_t>(top)]) top = i;
      EXPECT_NEAR(10.0 + 0.02 * top, expected, 0.06) << r.name;
    }
    const auto strongest = std::distance(y.begin(), std::ranges::max_element(y));
    EXPECT_NEAR(10.0 + 0.02 * static_cast<double>(strongest), two_theta(c), 0.06) << "002 is the strongest";
  }
}

// The page's example with layers one angstrom wide, the narrowest LWIDTH
// allows: the run ends normally with a whole pattern of finite intensities.
// (What each spreading places is held to the weights summed one by one in
// the engine's tests.)
TEST(FendralRun, TheShippedExampleWithLayersOneAngstromWideEnds) {
  tool_tests::Scratch_Directory dir("fendral_narrow_example");
  std::string text = tool_tests::file_text(FENDRAL_EXAMPLE_FILE);
  const std::string infinite = "LWIDTH INFINITE";
  ASSERT_NE(text.find(infinite), std::string::npos);
  text.replace(text.find(infinite), infinite.size(), "LWIDTH 1 1\n    0 0");
  tool_tests::write_file(dir / "narrow.flts", text);
  const auto run = fendral_run(dir.path, {"narrow.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL ended normally....")) << run.output;
  const std::vector<float> y = pattern_values(tool_tests::file_text(dir / "narrow1.dat"));
  ASSERT_EQ(y.size(), 4501u);
  for (const float v : y) ASSERT_TRUE(std::isfinite(v) && v >= 0.0f) << v;
  EXPECT_GT(*std::ranges::max_element(y), 0.0f);
}

// Layers of finite width at any wavelength the line takes: the spreading of
// the origin row ends, however far its weights reach, and the pattern is
// whole and finite; where the wavelength leaves the instrument's profile no
// width, the run says so and ends in error, without a pattern.
TEST(FendralRun, FiniteLayersEndAtAnyWavelength) {
  struct Case {
    const char* wavelength;
    int status;
    const char* message;
  };
  for (const Case& c : {Case{"1500", 0, " => FENDRAL ended normally...."},
                        Case{"2000", 0, " => FENDRAL ended normally...."},
                        Case{"1e6", 0, " => FENDRAL ended normally...."},
                        Case{"1e15", 1, "   the wavelength with u, v, w, x, Dg and Dl gives no width."},
                        Case{"1e38", 1, "   the wavelength with u, v, w, x, Dg and Dl gives no width."}}) {
    SCOPED_TRACE(c.wavelength);
    tool_tests::Scratch_Directory dir("fendral_long_wave");
    Flts_Input input;
    input.with("INSTRUMENTAL", {"RADIATION X-RAY", std::string("WAVELENGTH ") + c.wavelength,
                                "GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0"});
    input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH 1,1", "0 0"});
    tool_tests::write_file(dir / "wave.flts", input.text());
    const auto run = fendral_run(dir.path, {"wave.flts"}, "\n", 120);
    ASSERT_EQ(run.status, c.status) << run.output;
    EXPECT_TRUE(tool_tests::has_line(run.output, c.message)) << run.output;
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(dir / "wave1.dat"));
      continue;
    }
    const std::vector<float> y = pattern_values(tool_tests::file_text(dir / "wave1.dat"));
    ASSERT_EQ(y.size(), 4501u);
    for (const float v : y) ASSERT_TRUE(std::isfinite(v) && v >= 0.0f) << v;
  }
}

// A request the run cannot meet fails it: an instrumental profile whose
// width is complex (a negative v), a pattern or background that cannot be
// read; the run says why, ends in error and writes no pattern.
TEST(FendralRun, AFailedRequestFailsTheRun) {
  struct Case {
    std::string name;
    Flts_Input input;
    std::string message;
  };
  Flts_Input complex;
  complex.with("INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406", "GAUSSIAN 0.001 -1 0.001 0 100000",
                                "0 0 0 0 0"});
  Flts_Input no_pattern;
  no_pattern.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001", "NPRINT 1"});
  no_pattern.with("EXPERIMENTAL", {"FILE missing.dat 1 0", "FFORMAT XYS", "BGRCHEB 1", "1", "0"});
  for (const Case& c : std::vector<Case>{
           {"complex width", complex, " ERROR: pseudo-Voigt spread function is complex at theta =  0.17453E-03"},
           {"no pattern", no_pattern, " => Reading Pattern file=missing.dat"}}) {
    SCOPED_TRACE(c.name);
    tool_tests::Scratch_Directory dir("fendral_failed_request");
    tool_tests::write_file(dir / "job.flts", c.input.text());
    const auto run = fendral_run(dir.path, {"job.flts"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(tool_tests::has_line(run.output, c.message)) << run.output;
    EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL was terminated abnormally!")) << run.output;
    EXPECT_FALSE(tool_tests::has_line(run.output, " => FENDRAL ended normally...."));
    EXPECT_FALSE(fs::exists(dir / "job1.dat"));
    EXPECT_FALSE(fs::exists(dir / "job_new.flts"));
  }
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

// A run refused at any line, before REPLACE_FILES is read as well as after
// it, leaves none of the results an earlier run wrote under the names it
// would have written, which its REPLACE_FILES, mode and PXT_CMD SEQ lines
// give: the pattern and scene of a simulation, the profile and refined
// input of a refinement. Files under names it would not have written stay.
TEST(FendralRun, ARefusedRunLeavesNoEarlierResultUnderItsNamesHoweverEarlyItsFault) {
  const std::string example = tool_tests::file_text(FENDRAL_EXAMPLE_FILE);
  const auto edited = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string simulation = edited(edited(example, "  SIMULATION\n", "  SIMULATION\n  REPLACE_FILES\n"),
                                        "  LWIDTH INFINITE\n", "  LWIDTH INFINITE\n  PXT_CMD SEQ 2 1 2\n");
  const std::string refinement =
      edited(simulation, "  SIMULATION\n  REPLACE_FILES\n  POWDER 10 100 0.02\n",
             "  REPLACE_FILES\n  LMA\n  CORRMAX 50\n  MAXFUN 20\n  TOL 0.0001\n  NPRINT 1\n") +
      "EXPERIMENTAL\n  FILE obs.dat 1 0\n  FFORMAT XYS\n  BGRCHEB 1\n  1\n  0\n";
  struct Fault {
    std::string from, to, line;
  };
  const std::vector<Fault> faults = {
      {"PSEUDO-VOIGT 0.02", "PSEUDO-VOIGT x", "at line 6"},
      {"CELL 2.464 2.464 3.355 120", "CELL 2.464 2.464 x 120", "at line 10"},
      {"CELL 2.464 2.464 3.355 120", "CELL -2.464 2.464 3.355 120", "at line 10"},
      {"  ATOM C 2 1/3 2/3 0 0.5 1\n", "", "at line 22"},
      {"  RECURSIVE\n  INFINITE\n", "  RECURSIVE\n  2.5\n  0\n", "at line 27"},
      {"  LT 0.1 1/3 2/3 1\n", "  LT 1.9 1/3 2/3 1\n", "at line 30"},
  };
  const std::vector<std::string> all = {"g.dat", "g.pxt", "g.prf", "g_new.flts"};
  struct Job {
    std::string name, text;
    std::vector<std::string> removed;  // the rest of `all` stays
  };
  for (const Job& job : {Job{"a simulation", simulation, {"g.dat", "g.pxt"}},
                         Job{"a refinement", refinement, {"g.prf", "g.pxt", "g_new.flts"}},
                         Job{"a simulation without REPLACE_FILES", edited(simulation, "  REPLACE_FILES\n", ""), {}}})
    for (const Fault& fault : faults) {
      SCOPED_TRACE(job.name + ": " + fault.to);
      tool_tests::Scratch_Directory dir("fendral_refused_early");
      for (const std::string& name : all) tool_tests::write_file(dir / name, "an earlier run's " + name + "\n");
      tool_tests::write_file(dir / "obs.dat", "the observed pattern\n");
      tool_tests::write_file(dir / "g.flts", edited(job.text, fault.from, fault.to));
      const auto run = fendral_run(dir.path, {"g.flts"});
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find(" => ERROR in g.flts: "), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(fault.line), std::string::npos) << run.output;
      for (const std::string& name : all) {
        const bool removed = std::ranges::find(job.removed, name) != job.removed.end();
        EXPECT_EQ(fs::exists(dir / name), !removed) << name;
      }
      EXPECT_TRUE(fs::exists(dir / "obs.dat"));
      EXPECT_TRUE(fs::exists(dir / "g.flts"));
    }
}

// The outputs of one run carry one number: the first for which no output of
// any kind exists, so that a stale pattern without its listing, or a
// listing without its pattern, is never taken for this run's.
TEST(FendralRun, TheOutputsOfARunShareOneNumber) {
  tool_tests::Scratch_Directory dir("fendral_one_number");
  tool_tests::write_file(dir / "model.flts", Flts_Input().text());
  tool_tests::write_file(dir / "model1.dat", "stale pattern\n");
  auto run = fendral_run(dir.path, {"model.flts"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir / "model1.out"));
  EXPECT_EQ(tool_tests::file_text(dir / "model1.dat"), "stale pattern\n");
  EXPECT_TRUE(fs::exists(dir / "model2.out"));
  EXPECT_TRUE(fs::exists(dir / "model2.dat"));
  tool_tests::write_file(dir / "model3.out", "stale listing\n");
  run = fendral_run(dir.path, {"model.flts"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir / "model3.dat"));
  EXPECT_TRUE(fs::exists(dir / "model4.out"));
  EXPECT_TRUE(fs::exists(dir / "model4.dat"));
}

// Layer widths the computation cannot hold end the run naming the line,
// with nothing computed: the crash of a very wide layer included.
TEST(FendralRun, LayerWidthsBeyondTheComputationAreRefused) {
  for (const char* width : {"LWIDTH 999999999999 300", "LWIDTH 1e12 1e12", "LWIDTH -5 300"}) {
    SCOPED_TRACE(width);
    tool_tests::Scratch_Directory dir("fendral_wide");
    Flts_Input input;
    input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1", width, "0 0"});
    tool_tests::write_file(dir / "wide.flts", input.text());
    const auto run = fendral_run(dir.path, {"wide.flts"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(" is outside 1 to 10000000 angstroms (INFINITE for wider layers) at line "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(std::string(": ") + width), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "wide1.dat"));
  }
}

TEST(FendralRun, ScatteringFileAndInputErrors) {
  tool_tests::Scratch_Directory dir("fendral_errors");
  tool_tests::write_file(dir / "model.flts", Flts_Input().text());
  // PRADEX unset: data.sfc of the working directory, else the one beside
  // the program; a program with neither says so and writes nothing.
  unsetenv("PRADEX");
  fs::create_directories(dir / "alone");
  fs::copy_file(FENDRAL_EXECUTABLE, dir / "alone" / "fendral");
  auto run = tool_tests::run_program((dir / "alone" / "fendral").string(), {"model.flts"}, "\n", dir.path);
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(tool_tests::has_line(run.output, " => ERROR: the scattering factor file data.sfc cannot be opened"))
      << run.output;
  EXPECT_FALSE(fs::exists(dir / "model1.out"));
  fs::copy_file(scattering_dir() + "/data.sfc", dir / "data.sfc");
  run = tool_tests::run_program((dir / "alone" / "fendral").string(), {"model.flts"}, "\n", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  fs::remove(dir / "data.sfc");
  setenv("PRADEX", (scattering_dir() + "/").c_str(), 1);
  run = tool_tests::run_program(FENDRAL_EXECUTABLE, {"model.flts"}, "\n", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;

  // An input that is not there is named, and nothing is written for it.
  for (const char* name : {"x.flts", "x"}) {
    run = fendral_run(dir.path, {name});
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(tool_tests::has_line(run.output, std::string(" => ERROR: the input file ") + "x.flts does not exist"))
        << run.output;
    EXPECT_FALSE(tool_tests::has_line(run.output, " => FENDRAL was terminated abnormally!"));
    EXPECT_FALSE(fs::exists(dir / "x1.out"));
    EXPECT_FALSE(fs::exists(dir / "1.out"));
  }

  // A reading fault names the file, the line and what is wrong; a wavelength
  // that is not a number would never end the engine's search for reflections.
  Flts_Input bad_sum, no_wavelength;
  bad_sum.with("TRANSITIONS", {"LT 0.5 0 0 1", "0 0 0 0"});
  no_wavelength.with("INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH nan", "GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0"});
  struct Fault {
    const Flts_Input& input;
    std::string name;
    std::string line;
  };
  for (const Fault& f : {Fault{bad_sum, "sum",
                               " => ERROR in sum.flts: ERROR: the stacking probabilities from LAYER 1 sum to 0.50000, not 1 "
                               "(section TRANSITIONS of line 21)"},
                         Fault{no_wavelength, "nan",
                               " => ERROR in nan.flts: ERROR: the value NAN at line 5 is not a finite number: WAVELENGTH "
                               "NAN"}}) {
    tool_tests::write_file(dir / (f.name + ".flts"), f.input.text());
    run = fendral_run(dir.path, {f.name + ".flts"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(tool_tests::has_line(run.output, f.line)) << run.output;
    EXPECT_FALSE(fs::exists(dir / (f.name + "1.dat")));
  }
}

// A name without an extension stands for its .flts file: the outputs are
// named from it, and no stray "1.out" is left.
// Inputs whose names differ only after a dot keep their outputs apart: a run
// names its outputs after the whole input name without its extension, and
// every pattern left in the folder is its own model's, the same as a run of
// that model alone gives.
TEST(FendralRun, OutputsAreNamedAfterTheWholeInputNameWithoutItsExtension) {
  struct Case {
    std::string input;
    double c;  // the layer distance: each model its own pattern
    std::string calculation;
    std::vector<std::string> outputs;
  };
  const Case cases[] = {
      {"run.flts", 2.0, "REPLACE_FILES", {"run1.out", "run.dat"}},
      {"run.v2.flts", 2.3, "REPLACE_FILES", {"run.v21.out", "run.v2.dat"}},
      {"run.v2.flts", 2.3, "", {"run.v22.out", "run.v22.dat"}},
      {"g_0.05.flts", 2.05, "", {"g_0.051.out", "g_0.051.dat"}},
      {"g_0.1.flts", 2.1, "", {"g_0.11.out", "g_0.11.dat"}},
      {"g_0.2.flts", 2.2, "", {"g_0.21.out", "g_0.21.dat"}},
      {"g_0.3.flts", 2.3, "", {"g_0.31.out", "g_0.31.dat"}},
      {"plane.v2.flts", 2.0, "SADP 1 2.0 0 1.0", {"plane.v21.out", "plane.v21.sadp"}},
      {"scene.v2.flts", 2.0, "PXT", {"scene.v21.out", "scene.v21.dat", "scene.v21.pxt"}},
  };
  auto model = [](const Case& c) {
    Flts_Input input;
    Lines structural = {"CELL 2.5 2.5 " + std::to_string(c.c) + " 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1",
                        "LWIDTH INFINITE"};
    Lines calculation = {"SIMULATION", "POWDER 10 60 0.05"};
    if (c.calculation == "PXT") structural.push_back("PXT_CMD SEQ 2 1 1");
    else if (c.calculation.starts_with("SADP")) calculation = {"SIMULATION", c.calculation};
    else if (!c.calculation.empty()) calculation.insert(calculation.begin(), c.calculation);
    input.with("STRUCTURAL", structural);
    input.with("CALCULATION", calculation);
    return input;
  };
  tool_tests::Scratch_Directory dir("fendral_whole_names");
  for (const Case& c : cases) {
    tool_tests::write_file(dir / c.input, model(c).text());
    const auto run = fendral_run(dir.path, {c.input});
    ASSERT_EQ(run.status, 0) << c.input << "\n" << run.output;
    for (const std::string& output : c.outputs) EXPECT_TRUE(fs::exists(dir / output)) << c.input << ": " << output;
  }
  EXPECT_FALSE(fs::exists(dir / "run1.dat"));
  EXPECT_FALSE(fs::exists(dir / "g_01.dat"));
  for (const Case& c : cases) {
    const std::string& pattern = c.outputs[1];
    if (!pattern.ends_with(".dat")) continue;
    tool_tests::Scratch_Directory alone("fendral_whole_names_alone");
    tool_tests::write_file(alone / "alone.flts", model(c).text());
    ASSERT_EQ(fendral_run(alone.path, {"alone.flts"}).status, 0);
    const std::string expected = tool_tests::file_text(alone / (c.calculation == "REPLACE_FILES" ? "alone.dat" : "alone1.dat"));
    const std::string got = tool_tests::file_text(dir / pattern);
    // The first record names the file itself.
    EXPECT_EQ(got.substr(got.find('\n')), expected.substr(expected.find('\n'))) << pattern;
  }
}

TEST(FendralRun, ANameWithoutExtensionIsItsFltsFile) {
  tool_tests::Scratch_Directory dir("fendral_no_extension");
  tool_tests::write_file(dir / "hcp0.flts", Flts_Input().text());
  const auto run = fendral_run(dir.path, {"hcp0"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(dir / "hcp01.out"));
  EXPECT_TRUE(fs::exists(dir / "hcp01.dat"));
  EXPECT_FALSE(fs::exists(dir / "1.out"));
  EXPECT_EQ(fendral::Input_File_Name("hcp0"), "hcp0.flts");
  EXPECT_EQ(fendral::Input_File_Name("run.2/hcp0"), "run.2/hcp0.flts");
  EXPECT_EQ(fendral::Input_File_Name("hcp0.txt"), "hcp0.txt");
}

// The calculated pattern keeps seven significant digits: a neutron pattern
// whose values are tenths keeps its relative intensities, which two decimals
// would flatten into a few steps.
TEST(FendralRun, TheCalculatedPatternKeepsItsDigitsAtAnyScale) {
  tool_tests::Scratch_Directory dir("fendral_digits");
  Flts_Input input;
  input.with("INSTRUMENTAL", {"RADIATION NEUTRON", "WAVELENGTH 1.5406", "GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0"});
  tool_tests::write_file(dir / "n.flts", input.text());
  const auto run = fendral_run(dir.path, {"n.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<float> y = pattern_values(tool_tests::file_text(dir / "n1.dat"));
  ASSERT_EQ(y.size(), 4501u);
  float top = 0.0f;
  for (const float v : y) top = std::max(top, v);
  ASSERT_GT(top, 0.0f);
  std::set<float> written(y.begin(), y.end()), two_decimals;
  for (const float v : y) two_decimals.insert(std::round(v * 100.0f) / 100.0f);
  EXPECT_GT(written.size(), 10 * two_decimals.size()) << "max " << top;
  for (const std::string& line : tool_tests::lines_of(tool_tests::file_text(dir / "n1.dat"))) {
    if (line.find('E') != std::string::npos) {
      EXPECT_EQ(line.size() % 14, 0u) << line;
    }
  }
}

TEST(FendralRun, PatternFileAndEcho) {
  tool_tests::Scratch_Directory dir("fendral_echo");
  Flts_Input input;
  input.with("CALCULATION", {"SIMULATION", "POWDER 5 90 0.02"});
  input.with("STACKING", {"RECURSIVE", "38", "0"});
  tool_tests::write_file(dir / "model.flts", input.text());
  const auto run = fendral_run(dir.path, {"model.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  const Lines dat = tool_tests::lines_of(tool_tests::file_text(dir / "model1.dat"));
  ASSERT_GT(dat.size(), 3u);
  EXPECT_EQ(dat[0], " !model1.dat" + std::string(21, ' '));
  EXPECT_EQ(dat[1], "      5.0000      0.0200     90.0000");
  EXPECT_EQ(dat[2].size(), 8u * 14u);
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

namespace {

// The 2 theta of the local maximum of the pattern within 0.5 degrees of `near`.
double peak_near(const std::vector<float>& y, double first, double step, double near) {
  double best = -1.0, at = 0.0;
  for (std::size_t p = 0; p < y.size(); ++p) {
    const double x = first + step * static_cast<double>(p);
    if (std::fabs(x - near) <= 0.5 && y[p] > best) best = y[p], at = x;
  }
  return at;
}

// One carbon layer stacked without faults is a hexagonal crystal: its peaks
// lie at the Bragg angles, and their integrated intensities, relative to
// the strongest, are m f^2 (1 + cos^2 2theta) / (sin^2 theta cos theta), f of
// carbon from the coefficients of data.sfc (a_i, b_i, c) and B = 0.
TEST(FendralPhysics, PeaksOfOneHexagonalLayerLieAtTheirBraggAngles) {
  tool_tests::Scratch_Directory dir("fendral_peaks");
  Flts_Input input;
  input.with("CALCULATION", {"SIMULATION", "POWDER 20 100 0.02"});
  tool_tests::write_file(dir / "hex.flts", input.text());
  const auto run = fendral_run(dir.path, {"hex.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<float> y = pattern_values(tool_tests::file_text(dir / "hex1.dat"));
  ASSERT_EQ(y.size(), 4001u);
  struct Reflection {
    int h, k, l, multiplicity;
  };
  const std::array<double, 9> carbon = {2.31, 20.8439, 1.02, 10.2075, 1.5886, 0.5687, 0.865, 51.6512, 0.2156};
  const double a = 2.5, c = 2.0, lambda = 1.5406, step = 0.02;
  std::vector<double> measured, expected;
  for (const Reflection& r : {Reflection{1, 0, 0, 6}, Reflection{0, 0, 1, 2}, Reflection{1, 0, 1, 12},
                              Reflection{1, 1, 0, 6}, Reflection{2, 0, 0, 6}}) {
    const double inverse_d2 = 4.0 * (r.h * r.h + r.h * r.k + r.k * r.k) / (3.0 * a * a) + r.l * r.l / (c * c);
    const double theta = std::asin(lambda * std::sqrt(inverse_d2) / 2.0);
    const double two_theta = 2.0 * theta * 180.0 / std::numbers::pi;
    SCOPED_TRACE(two_theta);
    EXPECT_NEAR(peak_near(y, 20.0, step, two_theta), two_theta, step);
    double sum = 0.0;
    for (std::size_t p = 0; p < y.size(); ++p)
      if (std::fabs(20.0 + step * static_cast<double>(p) - two_theta) <= 0.4) sum += y[p];
    measured.push_back(sum);
    const double s2 = inverse_d2 / 4.0;
    double f = carbon[8];
    for (std::size_t i = 0; i < 4; ++i) f += carbon[2 * i] * std::exp(-carbon[2 * i + 1] * s2);
    expected.push_back(r.multiplicity * f * f * (1.0 + std::pow(std::cos(2.0 * theta), 2)) /
                       (std::pow(std::sin(theta), 2) * std::cos(theta)));
  }
  const double measured_max = *std::max_element(measured.begin(), measured.end());
  const double expected_max = *std::max_element(expected.begin(), expected.end());
  for (std::size_t k = 0; k < measured.size(); ++k)
    EXPECT_NEAR(measured[k] / measured_max, expected[k] / expected_max, 0.02 * expected[k] / expected_max) << k;
}

TEST(FendralRun, SymmetryFoundRefusedModelAndSelectedArea) {
  tool_tests::Scratch_Directory dir("fendral_jobs");
  Flts_Input unknown;
  unknown.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM UNKNOWN", "NLAYERS 1", "LWIDTH INFINITE"});
  tool_tests::write_file(dir / "unknown.flts", unknown.text());
  auto run = fendral_run(dir.path, {"unknown.flts"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(" => Diffraction point symmetry is 6/MMM"), std::string::npos) << run.output;

  // A stacking-uncertainty factor C12 without C11 and C22 is not physical.
  Flts_Input refused;
  refused.with("TRANSITIONS", {"LT 1 0 0 1", "0 0 0 0", "FW 0 0 0 1 0 0", "0 0 0 0 0 0"});
  tool_tests::write_file(dir / "refused.flts", refused.text());
  run = fendral_run(dir.path, {"refused.flts"});
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL was terminated abnormally!")) << run.output;
  EXPECT_FALSE(fs::exists(dir / "refused1.dat"));
  // FW_31 is the a c factor C13.
  refused.with("TRANSITIONS", {"LT 1 0 0 1", "0 0 0 0", "FW 0 0 0 0 1 0", "0 0 0 0 0 0"});
  tool_tests::write_file(dir / "refused.flts", refused.text());
  run = fendral_run(dir.path, {"refused.flts"});
  EXPECT_NE(run.output.find("Non-physical interlayer uncertainty factor C13"), std::string::npos) << run.output;

  Flts_Input sadp;
  sadp.with("CALCULATION", {"SIMULATION", "SADP 1 2.0 0 1.0"});
  tool_tests::write_file(dir / "plane.flts", sadp.text());
  run = fendral_run(dir.path, {"plane.flts"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(dir / "plane1.sadp"));
  EXPECT_GT(fs::file_size(dir / "plane1.sadp"), 256u);
}

}  // namespace

namespace {

// The integrated intensity within 0.4 degrees of two_theta above the straight
// line through the pattern at the two ends of that window.
double peak_above_band(const std::vector<float>& y, double first, double step, double two_theta) {
  const auto index = [&](double x) { return static_cast<std::size_t>(std::lround((x - first) / step)); };
  const std::size_t lo = index(two_theta - 0.4), hi = index(two_theta + 0.4);
  double sum = 0.0;
  for (std::size_t p = lo; p <= hi; ++p) {
    const double band = y[lo] + (y[hi] - y[lo]) * static_cast<double>(p - lo) / static_cast<double>(hi - lo);
    sum += y[p] - band;
  }
  return sum;
}

// Two layer types of one carbon layer: staying with (0, 0, 1) with
// probability 1 - p, switching with (1/3, 2/3, 1) or (2/3, 1/3, 1) with p.
// At p = 0.5 the layer-pair correlation 1/4 + (3/4)(1 - 2p)^n leaves the rows
// h - k = 0 (mod 3) their full Bragg intensity and the others a quarter of it
// above the diffuse band. (The band of a row starts at its l = 0 position,
// so the peaks compared with a quarter have l other than 0.)
TEST(FendralPhysics, FaultedStackingKeepsAQuarterOfTheShiftedRows) {
  tool_tests::Scratch_Directory dir("fendral_faults");
  Flts_Input perfect;
  perfect.with("CALCULATION", {"SIMULATION", "POWDER 20 120 0.02"});
  Flts_Input faulted = perfect;
  faulted.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}, {"LAYER 2 = 1", {}}});
  faulted.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM UNKNOWN", "NLAYERS 2", "LWIDTH INFINITE"});
  faulted.with("TRANSITIONS", {"LT 0.5 0 0 1", "0 0 0 0", "LT 0.5 1/3 2/3 1", "0 0 0 0", "LT 0.5 2/3 1/3 1",
                               "0 0 0 0", "LT 0.5 0 0 1", "0 0 0 0"});
  tool_tests::write_file(dir / "perfect.flts", perfect.text());
  tool_tests::write_file(dir / "faulted.flts", faulted.text());
  ASSERT_EQ(fendral_run(dir.path, {"perfect.flts"}).status, 0);
  const auto run = fendral_run(dir.path, {"faulted.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<float> y1 = pattern_values(tool_tests::file_text(dir / "perfect1.dat"));
  const std::vector<float> y2 = pattern_values(tool_tests::file_text(dir / "faulted1.dat"));
  ASSERT_EQ(y1.size(), y2.size());
  struct Row {
    int h, k, l;
    double fraction, tolerance;
  };
  const double a = 2.5, c = 2.0, lambda = 1.5406;
  for (const Row& r : {Row{0, 0, 1, 1.0, 0.02}, Row{1, 1, 0, 1.0, 0.02}, Row{1, 0, 1, 0.25, 0.05},
                       Row{2, 0, 1, 0.25, 0.05}, Row{1, 0, 2, 0.25, 0.05}}) {
    const double inverse_d2 = 4.0 * (r.h * r.h + r.h * r.k + r.k * r.k) / (3.0 * a * a) + r.l * r.l / (c * c);
    const double two_theta = 2.0 * std::asin(lambda * std::sqrt(inverse_d2) / 2.0) * 180.0 / std::numbers::pi;
    SCOPED_TRACE(two_theta);
    const double ratio = peak_above_band(y2, 20.0, 0.02, two_theta) / peak_above_band(y1, 20.0, 0.02, two_theta);
    EXPECT_NEAR(ratio, r.fraction, r.tolerance * r.fraction);
  }
}

}  // namespace

namespace {

// The optimisation modes read their experimental section and the observed
// pattern; the local optimiser is a mode the run does not have, which ends
// it in error after its listing.
TEST(FendralRun, OptimisationModes) {
  tool_tests::Scratch_Directory dir("fendral_modes");
  std::string counts;
  for (int i = 0; i < 21; ++i) counts += " " + std::to_string(1000 + i);
  tool_tests::write_file(dir / "pattern.dat", "10.0 0.5 20.0 scan\n" + counts + "\n");
  const Lines experimental = {"FILE pattern.dat 1 0", "FFORMAT FREE", "BGRCHEB 1", "1", "0"};
  Flts_Input local;
  local.with("CALCULATION", {"LOCAL_OPTIMIZER SIMPLEX", "MXFUN 20", "EPS 0.1", "IOUT 0", "ACC 0.01"});
  local.with("EXPERIMENTAL", experimental);
  tool_tests::write_file(dir / "local.flts", local.text());
  auto run = fendral_run(dir.path, {"local.flts"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(tool_tests::has_line(run.output, " => Reading Pattern file=pattern.dat")) << run.output;
  EXPECT_TRUE(tool_tests::has_line(run.output, " => Problems reading mode "));
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL was terminated abnormally!"));
  const std::string listing = tool_tests::file_text(dir / "local1.out");
  EXPECT_TRUE(tool_tests::has_line(listing, " LOCAL_OPTIMIZER   SIMPLEX             ")) << listing;
  EXPECT_TRUE(tool_tests::has_line(listing, " FILE  pattern.dat         ")) << listing;

  Flts_Input lma;
  lma.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001", "NPRINT 1"});
  lma.with("EXPERIMENTAL", experimental);
  tool_tests::write_file(dir / "lma.flts", lma.text());
  run = fendral_run(dir.path, {"lma.flts"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(tool_tests::has_line(run.output, " => WARNING: No parameters are being refined!"));
  EXPECT_TRUE(tool_tests::has_line(run.output, " => Start LMA refinement"));
  // Nothing refined: the run goes on to its outputs.
  EXPECT_TRUE(fs::exists(dir / "lma_new.flts"));
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL ended normally...."));
}

// BGRINTER: the points file becomes the background of the observed pattern,
// joined by straight lines; a file that cannot be read is told on the
// console, leaves the background at zero, and ends the run in error.
TEST(FendralRun, BackgroundPointsOfTheObservedPattern) {
  tool_tests::Scratch_Directory dir("fendral_background");
  std::string counts;
  for (int i = 0; i < 21; ++i) counts += " " + std::to_string(1000 + i);
  tool_tests::write_file(dir / "pattern.dat", "10.0 0.5 20.0 scan\n" + counts + "\n");
  tool_tests::write_file(dir / "bgr.dat", "! position, background\n10.0 100\n15.0, 200\n\n20.0 150\n");
  tool_tests::write_file(dir / "bad.dat", "10.0 100\n15.0 abc\n");
  tool_tests::write_file(dir / "none.dat", "# nothing\n");
  const std::string pattern = (dir / "pattern.dat").string();
  struct Case {
    std::string pattern, points, message;
    std::vector<std::pair<int, float>> background;  // point (from 1), value
  };
  const std::vector<Case> cases = {
      {pattern, (dir / "bgr.dat").string(), "", {{1, 100}, {6, 150}, {11, 200}, {16, 175}, {21, 150}}},
      {pattern, (dir / "gone.dat").string(), " The file " + (dir / "gone.dat").string() + " doesn't exist", {}},
      {pattern, (dir / "bad.dat").string(), " Error reading background file!", {}},
      {pattern, (dir / "none.dat").string(), " No background points in the file: " + (dir / "none.dat").string(), {}},
      {(dir / "gone.dat").string(), (dir / "bgr.dat").string(), "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " " + c.points);
    Flts_Input input;
    input.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001", "NPRINT 1"});
    input.with("EXPERIMENTAL", {"FILE " + c.pattern + " 1 0", "FFORMAT FREE", "BGRINTER " + c.points});
    ASSERT_TRUE(read(input).ok);
    fendral::Observed_Pattern = {};
    tlvr::fortran_io::Unit_Redirect console(6);
    const bool loaded = fendral::Load_Observed_Pattern();
    EXPECT_EQ(loaded, c.message.empty() && c.pattern == pattern);
    const std::string out = console.output();
    EXPECT_TRUE(tool_tests::has_line(out, " => Reading Background file=" + c.points)) << out;
    if (!c.message.empty()) {
      EXPECT_TRUE(tool_tests::has_line(out, c.message)) << out;
    }
    const auto& p = fendral::Observed_Pattern;
    if (c.pattern != pattern) continue;
    ASSERT_EQ(p.npoints, 21);
    ASSERT_EQ(p.background.size(), 21u);
    if (c.background.empty()) {
      EXPECT_TRUE(std::all_of(p.background.begin(), p.background.end(), [](float b) { return b == 0.0f; }));
    }
    for (const auto& [i, value] : c.background) EXPECT_NEAR(tlvr::at1(p.background, i), value, 1e-3) << i;
    EXPECT_EQ(p.y[0], 1000.0f);  // the counts are kept as observed
  }

  // The whole run: the damaged file is told and the run ends in error, with
  // no refinement against a background that is not the file's.
  Flts_Input lma;
  lma.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001", "NPRINT 1"});
  lma.with("EXPERIMENTAL", {"FILE pattern.dat 1 0", "FFORMAT FREE", "BGRINTER bad.dat"});
  tool_tests::write_file(dir / "lma.flts", lma.text());
  auto run = fendral_run(dir.path, {"lma.flts"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(tool_tests::has_line(run.output, " => Reading Background file=bad.dat")) << run.output;
  EXPECT_TRUE(tool_tests::has_line(run.output, " Error reading background file!"));
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL was terminated abnormally!"));
  EXPECT_FALSE(fs::exists(dir / "lma_new.flts"));
  // With the good file it runs to its end.
  lma.with("EXPERIMENTAL", {"FILE pattern.dat 1 0", "FFORMAT FREE", "BGRINTER bgr.dat"});
  tool_tests::write_file(dir / "lma.flts", lma.text());
  run = fendral_run(dir.path, {"lma.flts"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL ended normally...."));
}

}  // namespace

namespace {

// The faulted crystal of the test above in its h0l image: the column of
// h = 1 (h - k = 1) is bright between its spots, the column of h = 3 (a row
// of sharp spots) dark between them.
TEST(FendralPhysics, SelectedAreaImageOfTheFaultedCrystal) {
  tool_tests::Scratch_Directory dir("fendral_image");
  Flts_Input faulted;
  faulted.with("INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 0.7", "GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0"});
  faulted.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}, {"LAYER 2 = 1", {}}});
  faulted.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM UNKNOWN", "NLAYERS 2", "LWIDTH INFINITE"});
  faulted.with("TRANSITIONS", {"LT 0.5 0 0 1", "0 0 0 0", "LT 0.5 1/3 2/3 1", "0 0 0 0", "LT 0.5 2/3 1/3 1",
                               "0 0 0 0", "LT 0.5 0 0 1", "0 0 0 0"});
  faulted.with("CALCULATION", {"SIMULATION", "SADP 1 4.0 0 1.0"});
  tool_tests::write_file(dir / "image.flts", faulted.text());
  const auto run = fendral_run(dir.path, {"image.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string bytes = tool_tests::file_text(dir / "image1.sadp");
  constexpr std::size_t width = 256;
  const std::size_t rows = bytes.size() / (2 * width);
  ASSERT_GT(rows, 10u);
  const auto pixel = [&](std::size_t row, std::size_t col) {
    const std::size_t at = 2 * (row * width + col);
    return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
  };
  // The image columns that carry samples, from the centre to the right: h = 0, 1, 2, ...
  std::vector<std::size_t> columns;
  for (std::size_t col = 127; col < width; ++col) {
    bool lit = false;
    for (std::size_t row = 0; row < rows && !lit; ++row) lit = pixel(row, col) != 0;
    if (lit) columns.push_back(col);
  }
  ASSERT_GE(columns.size(), 4u) << run.output;
  const auto median = [&](std::size_t col) {
    std::vector<int> values;
    for (std::size_t row = 0; row < rows; ++row) values.push_back(pixel(row, col));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  EXPECT_GT(median(columns[1]), 0);
  EXPECT_GT(median(columns[1]), 10 * median(columns[3]) + 10) << median(columns[3]);
}

}  // namespace
