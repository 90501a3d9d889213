// The refinement: the numbering of the codes, the refined slots and their
// names, the cost function's pieces, and fits of patterns simulated by the
// program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "fendral_testing.h"

using namespace fendral_testing;
using fendral::Engine;
using fendral::Model;
namespace fs = std::filesystem;

namespace {

// A run of the whole program in this process, in the directory, with the
// console captured; the module data stay for inspection.
struct In_Process_Run {
  // Holds the return value of Stacking_Fault_Main; the tests take 0 as a completed run.
  int status = 0;
  std::string console;
};

// The input name is resolved inside dir, because the working directory is switched before the
// program starts. By default unit 5 answers a single empty line. Model, Engine, Refinement and
// Observed_Pattern keep what the run left in them, so a caller must read them before the next run
// or read() replaces them.
In_Process_Run run_here(const fs::path& dir, const std::string& input, const std::string& answers = "\n") {
  // The variable is overwritten if already set, and it stays set for the rest of the process.
  setenv("PRADEX", scattering_dir().c_str(), 1);
  // The working directory belongs to the whole process, so it is remembered here and put back
  // after the run; relative paths used later depend on that.
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  In_Process_Run r;
  {
    // Both redirections live only in this inner block, so units 5 and 6 are released before the
    // directory is restored. The console text has to be copied out before the block closes, while
    // the redirection of unit 6 still exists.
    tlvr::fortran_io::Unit_Redirect out(6);
    tlvr::fortran_io::Unit_Redirect in(5, answers);
    r.status = fendral::Stacking_Fault_Main({input});
    r.console = out.output();
  }
  fs::current_path(previous);
  return r;
}

// A free-format pattern file: a comment, the range line and the intensities.
std::string free_format_pattern(float first, float step, float last, const std::vector<double>& y) {
  // std::to_string prints six decimals, so a step of 0.05f is written as 0.050000 and the float's
  // rounding error does not reach the file.
  std::string text = "! observed pattern\n" + std::to_string(first) + " " + std::to_string(step) + " " +
                     std::to_string(last) + "\n";
  char buffer[32];
  for (std::size_t i = 0; i < y.size(); ++i) {
    // A line ends after every eighth value and after the last one. For 801 intensities that makes
    // 100 full lines and a final line with a single value.
    std::snprintf(buffer, sizeof buffer, "%.6f%s", y[i], (i + 1) % 8 == 0 || i + 1 == y.size() ? "\n" : " ");
    text += buffer;
  }
  return text;
}

// Simulates the model from 20 to 60 degrees in steps of 0.05 and writes the
// observed pattern obs.dat, scale x simulated + 10, with the flat background
// bgr.txt at 10; the simulated intensities.
std::vector<float> observed_from_simulation(const fs::path& dir, Flts_Input simulation, double scale) {
  // The input is taken by value, so changing its CALCULATION section here leaves the caller's
  // object as it was.
  simulation.with("CALCULATION", {"SIMULATION", "POWDER 20 60 0.05"});
  tool_tests::write_file(dir / "sim.flts", simulation.text());
  // A failed simulation is reported as an empty vector. Callers compare the size with 801, the
  // number of points from 20 to 60 in steps of 0.05, (60 - 20) / 0.05 + 1, so the failure stops
  // their test there.
  if (run_here(dir, "sim.flts").status != 0) return {};
  const std::vector<float> c = pattern_values(tool_tests::file_text(dir / "sim1.dat"));
  std::vector<double> y;
  // With scale 2, a simulated 100 becomes 210; taking off the background of 10 leaves 200, exactly
  // twice the calculated value. A fit should therefore find the scale that was passed in.
  for (const float v : c) y.push_back(scale * v + 10.0);
  tool_tests::write_file(dir / "obs.dat", free_format_pattern(20.0f, 0.05f, 60.0f, y));
  // Two points of equal height at the ends of the range keep the interpolated background at 10
  // throughout, matching the constant added above.
  tool_tests::write_file(dir / "bgr.txt", "20.0 10.0\n60.0 10.0\n");
  return c;
}

// Sets just the CALCULATION and EXPERIMENTAL sections; structure, layers and transitions stay as a
// new Flts_Input has them unless the test replaces them.
Flts_Input fit_input(const Lines& experimental, const Lines& calculation = {"LMA", "CORRMAX 50", "MAXFUN 200",
                                                                            "TOL 1.0E-6", "NPRINT 0"}) {
  Flts_Input input;
  input.with("CALCULATION", calculation);
  input.with("EXPERIMENTAL", experimental);
  return input;
}

// --------------------------------------------------------------- numbering

TEST(FendralCodes, NumberingIntoParametersWithoutGaps) {
  struct Case {
    std::vector<float> codes;
    std::vector<std::pair<int, float>> numbered;  // parameter number and multiplier per slot
    int np;
  };
  // A code such as 31.5 reads as ten times a number plus a multiplier, with the sign going to the
  // multiplier, so 31, 31.5 and -32 share one parameter with multipliers 1, 1.5 and -2. Gaps are
  // then closed: for 21 and 71, number 2 stays and 7 moves down to 1. Small codes such as 1 or 0.5
  // each get a free number of their own, while 0 and 0.0005 get none. Code 10 still counts as a
  // parameter although its multiplier is 0.
  const std::vector<Case> cases = {
      {{11, 21, 0, 1}, {{1, 1}, {2, 1}, {0, 0}, {3, 1}}, 3},
      {{51, 0, 2}, {{2, 1}, {0, 0}, {1, 1}}, 2},
      {{31, 31.5f, -32}, {{1, 1}, {1, 1.5f}, {1, -2}}, 1},
      {{0, 0.0005f}, {{0, 0}, {0, 0.0005f}}, 0},
      {{11, -21}, {{1, 1}, {2, -1}}, 2},
      {{10, 21}, {{1, 0}, {2, 1}}, 2},
      {{2.5f}, {{1, 1.5f}}, 1},
      {{0.5f, 1}, {{1, 0.5f}, {2, 1}}, 2},
      {{21, 71}, {{2, 1}, {1, 1}}, 2},
  };
  for (const Case& c : cases) {
    // The model is global, so it is replaced for each row; otherwise codes and numbers from the
    // previous row would still be there.
    Model = fendral::Stacking_Model{};
    Model.n_global_slots = static_cast<int>(c.codes.size());
    for (std::size_t s = 0; s < c.codes.size(); ++s) Model.global_codes[s] = c.codes[s];
    bool ok = true;
    const int np = fendral::Number_Refinement_Codes(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(np, c.np) << c.codes.front();
    for (std::size_t s = 0; s < c.codes.size(); ++s) {
      EXPECT_EQ(Model.global_param_no[s], c.numbered[s].first) << c.codes.front() << " slot " << s + 1;
      // The numbering overwrites the codes in place: after the call the code array holds the
      // multipliers, and the original codes can no longer be read from it.
      EXPECT_NEAR(Model.global_codes[s], c.numbered[s].second, 1e-6) << c.codes.front() << " slot " << s + 1;
    }
  }
  Model = fendral::Stacking_Model{};
  Model.n_global_slots = 1;
  // 400001 is ten times 40000 plus 1, and 40000 is above the limit of 32767. The value is below
  // 2^24, so a float holds it exactly and the message can print it unchanged.
  Model.global_codes[0] = 400001.0f;
  bool ok = true;
  fendral::Number_Refinement_Codes(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Model.input_error_message, "ERROR: the refinement code 400001. gives a parameter number above 32767");
}

// A simulation numbers the atom and transition codes but visits no global slot.
TEST(FendralCodes, SimulationNumbersOnlyAtomsAndTransitions) {
  Flts_Input input;
  // The last cell code, 21, sits where the two-layer model below gets its cell_gamma slot. Here it
  // must leave no refined slot, so the 11 on the atom's Biso is the only code that counts and
  // becomes the single slot.
  input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 21", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"});
  input.with("LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0.5 1", "0 0 0 11 0"});
  ASSERT_TRUE(read(input).ok);
  EXPECT_EQ(Model.n_refined_slots, 1);
  EXPECT_EQ(Model.refined_name[0], "Biso0101");
  EXPECT_EQ(Model.global_param_no[13], 0);
}

// ------------------------------------------------------------------- slots

const Lines two_layer_experimental = {"FILE obs.dat 1.0 0", "FFORMAT FREE", "BGRINTER bgr.txt"};

// Codes are shared on purpose: 21 ties the Biso of both atoms of layer 1 to one parameter, and -31
// with 31 ties two probabilities with opposite signs. Six coded values thus give four parameters.
Flts_Input two_layer_model() {
  Flts_Input input = fit_input(two_layer_experimental);
  input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 11", "SYMM UNKNOWN", "NLAYERS 2", "LWIDTH INFINITE"});
  input.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0.5 1", "0 0 0 21 0", "ATOM C 2 1/3 2/3 0.1 0.5 1",
                                   "0 0 0 21 0"}},
                     {"LAYER 2", {"LSYM NONE", "ATOM C 1 1/3 2/3 0 0.5 1", "0 0 0 0 0"}}});
  // The LT entries run 1 -> 1, 1 -> 2, 2 -> 1, 2 -> 2. The first two start at 0.7 and 0.3 and
  // leave the same layer, so the opposite codes keep their sum at 1. Code 41 stands second on its
  // line and so belongs to the 22 component of 1 -> 2.
  input.with("TRANSITIONS", {"LT 0.7 0 0 1", "-31 0 0 0", "FW 0.01 0.02 0.03 0.04 0.05 0.06", "0 0 0 0 0 0",
                             "LT 0.3 1/3 2/3 1", "31 0 0 0", "FW 0.01 0.02 0.03 0.04 0.05 0.06", "0 41 0 0 0 0",
                             "LT 0.3 2/3 1/3 1", "0 0 0 0", "LT 0.7 0 0 1", "0 0 0 0"});
  return input;
}

TEST(FendralSlots, NamesOrderAndPlaces) {
  ASSERT_TRUE(read(two_layer_model()).ok) << Model.input_error_message;
  // Slot names end in two-digit indices: the atom and then its layer for Biso, the layer left and
  // then the layer reached for alpha and FW. Biso0201 is therefore atom 2 of layer 1, not an atom
  // of layer 2.
  const std::vector<std::pair<std::string, int>> slots = {{"cell_gamma", 1}, {"Biso0101", 2}, {"Biso0201", 2},
                                                          {"alpha0101", 3},  {"alpha0102", 3}, {"FW_220102", 4}};
  ASSERT_EQ(Model.n_refined_slots, static_cast<int>(slots.size()));
  for (std::size_t k = 0; k < slots.size(); ++k) {
    EXPECT_EQ(Model.refined_name[k], slots[k].first);
    EXPECT_EQ(Model.refined_param_no[k], slots[k].second);
  }
  EXPECT_EQ(Model.refined_value[0], 120.0f);
  // Parameter 2 serves Biso0101 and Biso0201, and a shared parameter carries the name of the last
  // slot that uses it.
  EXPECT_EQ(Model.fit_vector.nampar[1], "Biso0201");
  EXPECT_EQ(Model.fit_controls.npvar, 4);

  // Loading comes before the shifts, since they act on the engine's copy of the probabilities and
  // widths and on the multipliers checked next.
  fendral::Load_Model_Into_Engine(Model);
  // Index 3 is alpha0101, coded -31, so it moves against its parameter.
  EXPECT_EQ(Engine.refined_multipliers[3], -1.0);
  // A shift of 0.01 of parameter 3 raises alpha(1->2) and lowers alpha(1->1);
  // one of 0.5 of parameter 4 changes FW_22 of 1 -> 2 alone.
  for (int p = 1; p <= 4; ++p) Model.fit_vector.pv[p - 1] = Model.param_value[p - 1];
  // The parameters were just set to their starting values, so the amount added here is the whole
  // shift. Multiplier 1 takes 0.30 to 0.31 for 1 -> 2, and multiplier -1 takes 0.70 to 0.69 for 1
  // -> 1.
  Model.fit_vector.pv[2] += 0.01f;
  Model.fit_vector.pv[3] += 0.5f;
  fendral::Apply_Final_Shifts();
  // The layer reached is the first index and the layer left the second, so (2, 1) is the
  // transition 1 -> 2.
  EXPECT_NEAR(Engine.transition_prob(2, 1), 0.31, 1e-6);
  EXPECT_NEAR(Engine.transition_prob(1, 1), 0.69, 1e-6);
  EXPECT_NEAR(Engine.transition_prob(1, 1) + Engine.transition_prob(2, 1), 1.0, 1e-6);
  EXPECT_NEAR(Engine.stacking_uncertainty_c22(2, 1), 0.52, 1e-6);
  // Both transitions were given the same FW line, so comparing 1 -> 2 with the unshifted 1 -> 1
  // shows that the other five components did not move.
  for (const auto* c : {&Engine.stacking_uncertainty_c11, &Engine.stacking_uncertainty_c33,
                        &Engine.stacking_uncertainty_c12, &Engine.stacking_uncertainty_c13,
                        &Engine.stacking_uncertainty_c23})
    EXPECT_NEAR((*c)(2, 1), (*c)(1, 1), 1e-7);
  EXPECT_NEAR(Engine.stacking_uncertainty_c22(1, 1), 0.02, 1e-7);
  // The engine holds the angle in radians, 120 x pi / 180 = 2.0944, whereas the refined value
  // checked next stays in degrees.
  EXPECT_NEAR(Engine.cell_gamma, 2.0944, 1e-4);
  EXPECT_EQ(Model.refined_value[0], 120.0f);
}

TEST(FendralSlots, AtomNamesRoundTripIntoTheEngine) {
  Model = fendral::Stacking_Model{};
  Engine = tlvr::fendral::Engine_Data{};
  // Layers count from zero here, so index 1 is layer 2. The 123 atoms give the names a three-digit
  // atom number to handle.
  Engine.actual_layers[1].atoms.resize(123);
  struct Case {
    int k, atom;
    std::string name;
    float value;
  };
  // The last two digits are the layer and whatever stands before them is the atom: 1202 is atom 12
  // of layer 2, and 12302 is atom 123 of layer 2. Slot kinds 1 and 3 are the x and z positions,
  // kind 4 is Biso.
  const std::vector<Case> cases = {{1, 12, "pos_x1202", 0.25f}, {3, 123, "pos_z12302", 0.5f}, {4, 123, "Biso12302", 1.5f}};
  for (const Case& c : cases) {
    EXPECT_EQ(fendral::Atom_Slot_Name(c.k, c.atom, 2), c.name);
    Model.n_refined_slots = 1;
    Model.refined_name[0] = c.name;
    const std::vector<float> values = {c.value};
    ASSERT_TRUE(fendral::Apply_Refined_Values(values)) << c.name;
  }
  // Positions are stored multiplied by 2 pi, so 0.25 becomes 1.5708 and 0.5 becomes pi. Biso is
  // stored as given.
  EXPECT_NEAR(Engine.actual_layers[1].atoms[11].position_2pi[0], 1.5708, 1e-4);
  EXPECT_NEAR(Engine.actual_layers[1].atoms[122].position_2pi[2], std::numbers::pi, 1e-6);
  EXPECT_EQ(Engine.actual_layers[1].atoms[122].biso, 1.5);
  // Atom 124 does not exist in a layer of 123 atoms, so applying the value must return false.
  Model.refined_name[0] = "pos_x12402";
  EXPECT_FALSE(fendral::Apply_Refined_Values(std::vector<float>{0.1f}));
}

TEST(FendralSlots, GroupFlagsFromTheNames) {
  struct Case {
    std::string name;
    std::array<bool, 6> flags;  // t_or_alpha, cell, alpha, num, Biso, structure
  };
  // Any cell, transition, layer-count, Biso or position name in the table also sets the structure
  // flag. Occupancies, FW terms, scale, zero shift, profile and background names set none; an
  // empty list of flags means all six false.
  const std::vector<Case> cases = {
      {"tx0102", {true, false, false, false, false, true}},     {"alpha0102", {true, false, true, false, false, true}},
      {"cell_gamma", {false, true, false, false, false, true}}, {"num_layers", {false, false, false, true, false, true}},
      {"Biso0101", {false, false, false, false, true, true}},   {"pos_z0101", {false, false, false, false, false, true}},
      {"Occ0101", {}}, {"FW_110101", {}}, {"Scale_Factor", {}}, {"zero_shift", {}}, {"sycos", {}}, {"U", {}},
      {"x", {}}, {"Dg", {}}, {"diameter_a", {}}, {"ChebCoeff_01", {}}, {"Bkg_Scale_01", {}},
  };
  for (const Case& c : cases) {
    // Both globals are cleared for each name, so that a flag raised by one row cannot be mistaken
    // for the result of the next.
    Model = fendral::Stacking_Model{};
    fendral::Groups = {};
    Model.n_refined_slots = 1;
    Model.refined_name[0] = c.name;
    fendral::Mark_Refined_Groups();
    const fendral::Refined_Groups& g = fendral::Groups;
    const std::array<bool, 6> got = {g.refines_t_or_alpha, g.refines_cell, g.refines_alpha,
                                     g.refines_num,        g.refines_Biso, g.refines_structure};
    EXPECT_EQ(got, c.flags) << c.name;
  }
}

TEST(FendralSlots, TooManyRefinedValuesAreAnInputError) {
  Flts_Input input = fit_input(two_layer_experimental);
  Lines layer = {"LSYM NONE"};
  // Five codes on each of 61 atoms make 305 refined values; 60 atoms would fill the 300 exactly
  // and not pass the limit.
  for (int a = 1; a <= 61; ++a) {
    layer.push_back("ATOM C " + std::to_string(a) + " 0 0 0 0.5 1");
    layer.push_back("1 1 1 1 1");
  }
  input.with("LAYER 1", layer);
  const Reading r = read(input);
  expect_outcome(r, false, "ERROR: 305 refined values, more than the 300 the refinement holds");
}

// ------------------------------------------------------------------- fits

// The scale alone, fitted to twice a simulated pattern on a flat background.
TEST(FendralFit, ScaleAgainstTwiceASimulatedPattern) {
  tool_tests::Scratch_Directory dir("fendral_scale_fit");
  ASSERT_EQ(observed_from_simulation(dir.path, Flts_Input(), 2.0).size(), 801u);
  tool_tests::write_file(dir / "fit.flts",
                         fit_input({"FILE obs.dat 1.0 11", "FFORMAT FREE", "BGRINTER bgr.txt"}).text());
  const In_Process_Run run = run_here(dir.path, "fit.flts");
  ASSERT_EQ(run.status, 0) << run.console;
  // A change of scale leaves the structure alone, so one raw spectrum has to serve all iterations
  // of the fit.
  EXPECT_EQ(Engine.raw_spectrum_builds, 1);

  // The closed form of weighted linear least squares on the fit's own spectrum.
  const auto& p = fendral::Observed_Pattern;
  // Minimising the sum of w (y - b - s c)^2 over s gives s = sum w (y - b) c / sum w c^2. The
  // spectrum c must be free of the scale for this to equal the fitted value.
  double num = 0.0, den = 0.0;
  for (int i = 0; i < p.npoints; ++i) {
    // The weight is 1 / sigma, not 1 / sigma^2, so the array is used here as a variance.
    const double w = 1.0 / p.sigma[i], ci = fendral::Refinement.spectrum[i];
    num += w * (p.y[i] - p.background[i]) * ci;
    den += w * ci * ci;
  }
  const float scale = Model.fit_vector.pv[0];
  EXPECT_NEAR(scale, 2.0, 2.0e-5);
  EXPECT_NEAR(scale, num / den, 2.0e-5);
  EXPECT_NEAR(Model.Scale_Factor, scale, 1e-6);
  // The fitted scale must also lie within its own reported standard deviation of the true value.
  EXPECT_LE(std::abs(scale - 2.0f), Model.fit_vector.spv[0]);

  const std::string listing = tool_tests::file_text(dir / "fit1.out");
  const std::string rule = " " + std::string(96, '-');
  EXPECT_TRUE(tool_tests::has_line(listing, rule));
  EXPECT_TRUE(tool_tests::has_line(
      listing, " State(  1):  Scale_Factor               1.00000       1.00000       1.00000       0.00000    1"))
      << listing;
  const std::size_t first = run.console.find(" => Iteration    0   R-Factor = ");
  EXPECT_NE(first, std::string::npos) << run.console;
  // With NPRINT 0 the State lines go to the listing but not to the console; the two-layer fit
  // below uses -1 and expects them in both.
  EXPECT_EQ(run.console.find(" State("), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "fit1.prf"));
  EXPECT_TRUE(fs::exists(dir / "fit_new.flts"));
  EXPECT_TRUE(tool_tests::has_line(run.console, " => FENDRAL ended normally...."));
}

// Two fits whose input names differ only after a dot keep their profile
// files and refined inputs apart, each named after the whole input name; a
// fit of the refined input names its outputs after the input it came from.
TEST(FendralFit, FitsOfNamesThatDifferAfterADotKeepTheirOwnFiles) {
  tool_tests::Scratch_Directory dir("fendral_dotted_fits");
  ASSERT_EQ(observed_from_simulation(dir.path, Flts_Input(), 2.0).size(), 801u);
  const std::string fit = fit_input({"FILE obs.dat 1.0 11", "FFORMAT FREE", "BGRINTER bgr.txt"}).text();
  tool_tests::write_file(dir / "fit.flts", fit);
  tool_tests::write_file(dir / "fit.v2.flts", fit);
  // The order matters: the third input is the file that the second run writes.
  for (const std::string input : {"fit.flts", "fit.v2.flts", "fit.v2_new.flts"}) {
    const In_Process_Run run = run_here(dir.path, input);
    ASSERT_EQ(run.status, 0) << input << "\n" << run.console;
  }
  // The third run drops _new and works under the name fit.v2. Number 1 is already taken by the
  // second run, so its outputs get number 2, as in fit.v22.out.
  for (const char* output : {"fit1.out", "fit1.prf", "fit_new.flts", "fit.v21.out", "fit.v21.prf", "fit.v2_new.flts",
                             "fit.v22.out", "fit.v22.prf"})
    EXPECT_TRUE(fs::exists(dir / output)) << output;
  // A fit2.prf would mean that the name had been cut at its first dot and the second fit had been
  // filed under the first. The next check rules out _new being added twice.
  EXPECT_FALSE(fs::exists(dir / "fit2.prf"));
  EXPECT_FALSE(fs::exists(dir / "fit.v2_new_new.flts"));
}

// A calculation grid that starts before the observed one and ends after it
// is interpolated onto the observed points, never taken point for point.
TEST(FendralFit, ACalculationGridOtherThanThePatternsIsInterpolated) {
  tool_tests::Scratch_Directory dir("fendral_grid_fit");
  ASSERT_EQ(observed_from_simulation(dir.path, Flts_Input(), 2.0).size(), 801u);
  tool_tests::write_file(dir / "fit.flts",
                         fit_input({"FILE obs.dat 1.0 11", "FFORMAT FREE", "BGRINTER bgr.txt"},
                                   {"LMA", "POWDER 19 61 0.05", "CORRMAX 50", "MAXFUN 200", "TOL 1.0E-6", "NPRINT 0"})
                             .text());
  const In_Process_Run run = run_here(dir.path, "fit.flts");
  ASSERT_EQ(run.status, 0) << run.console;
  // From 19 to 61 in steps of 0.05 there are 841 points, and the bound allows for one lost to
  // rounding. The first observed point lies 20 steps into this grid, so copying point for point
  // would shift the pattern by a whole degree.
  EXPECT_GE(Engine.spectrum_point_count, 840);
  EXPECT_EQ(fendral::Refinement.spectrum.size(), 801u);
  // The tolerance is ten times that of the scale test, where both grids agree.
  EXPECT_NEAR(Model.fit_vector.pv[0], 2.0, 2.0e-4);
}

// The fault probability of a two-layer stacking, simulated at 0.30, fitted
// from 0.40; both rows of probabilities keep their sum at every reported step.
TEST(FendralFit, FaultProbabilityOfTwoLayers) {
  tool_tests::Scratch_Directory dir("fendral_alpha_fit");
  // Here p is the probability of changing to the other layer type and q that of staying, with code
  // and minus as their respective codes. The caller must pass p + q = 1, because the values go
  // into the input as text.
  const auto model = [](const std::string& p, const std::string& q, const std::string& code, const std::string& minus) {
    Flts_Input input;
    // Layer 2 repeats layer 1, so the two differ through the stacking vectors of their transitions
    // and not through their atoms.
    input.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}, {"LAYER 2 = 1", {}}});
    input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM UNKNOWN", "NLAYERS 2", "LWIDTH INFINITE"});
    input.with("TRANSITIONS", {"LT " + q + " 0 0 1", minus + " 0 0 0", "LT " + p + " 1/3 2/3 1", code + " 0 0 0",
                               "LT " + p + " 2/3 1/3 1", code + " 0 0 0", "LT " + q + " 0 0 1", minus + " 0 0 0"});
    return input;
  };
  ASSERT_EQ(observed_from_simulation(dir.path, model("0.3", "0.7", "0", "0"), 1.0).size(), 801u);
  Flts_Input fit = model("0.4", "0.6", "11", "-11");  // parameter 1: alpha(1->2) and alpha(2->1) up, the stays down
  fit.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 100", "TOL 1.0E-5", "NPRINT -1"});
  // The scale keeps code 0 because the pattern was made with scale 1; the probability is then the
  // single parameter of the fit.
  fit.with("EXPERIMENTAL", {"FILE obs.dat 1.0 0", "FFORMAT FREE", "BGRINTER bgr.txt"});
  tool_tests::write_file(dir / "fit.flts", fit.text());
  // The program itself, as a subprocess: the refined probabilities are read
  // from the refined input file.
  const tool_tests::Program_Run run = fendral_run(dir.path, {"fit.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<float> alpha;
  // The refined file lists the transitions in input order, so indices 0 to 3 are 1 -> 1, 1 -> 2, 2
  // -> 1 and 2 -> 2.
  for (const std::string& line : tool_tests::lines_of(tool_tests::file_text(dir / "fit_new.flts")))
    if (line.starts_with("LT ")) alpha.push_back(std::stof(line.substr(3, 12)));
  ASSERT_EQ(alpha.size(), 4u);
  EXPECT_NEAR(alpha[1], 0.30, 0.005);  // 1 -> 2
  EXPECT_NEAR(alpha[2], 0.30, 0.005);  // 2 -> 1
  EXPECT_NEAR(alpha[0] + alpha[1], 1.0, 1e-5);
  EXPECT_NEAR(alpha[2] + alpha[3], 1.0, 1e-5);
  // The final list of the listing: the parameter (named after its last entry)
  // lies within its standard deviation of the truth, 0.6 - 0.1.
  const Lines listing = tool_tests::lines_of(tool_tests::file_text(dir / "fit1.out"));
  // The search runs backwards to reach the final list first; State lines are skipped because they
  // name the same slot in another layout.
  const auto final_line = std::find_if(listing.rbegin(), listing.rend(), [](const std::string& l) {
    return l.find("alpha0202") != std::string::npos && !l.starts_with(" State(");
  });
  ASSERT_NE(final_line, listing.rend());
  std::istringstream words(*final_line);
  std::string number, name;
  int model_no = 0;
  float value = 0.0f, sigma = 0.0f;
  words >> number >> name >> model_no >> value >> sigma;
  EXPECT_GT(sigma, 0.0f) << *final_line;
  // The parameter starts at 0.6, the value of its last entry alpha0202, and that entry has
  // multiplier -1. Bringing 1 -> 2 from 0.4 to 0.3 takes a shift of -0.1, so the parameter ends at
  // 0.5 while alpha0202 itself rises to 0.7. The printed value is thus none of the probabilities.
  EXPECT_LE(std::abs(value - 0.5f), sigma) << *final_line;
  // Every report: alpha0101 + alpha0102 = 1 and alpha0201 + alpha0202 = 1.
  int reports = 0;
  float row[4] = {};
  for (const std::string& line : tool_tests::lines_of(tool_tests::file_text(dir / "fit1.out"))) {
    if (!line.starts_with(" State(")) continue;
    const int k = std::stoi(line.substr(7, 3));
    // The fields have fixed columns: the slot number follows the seven characters of " State(",
    // and the first of the numbers after the name takes 14 columns from column 34, counted from
    // zero.
    row[k - 1] = std::stof(line.substr(34, 14));
    // Four slots are refined, so slot 4 closes a report and the row holds a full set. The values
    // are printed to five decimals, so rounding can move a sum by about 1e-5, which the tolerance
    // covers.
    if (k == 4) {
      ++reports;
      EXPECT_NEAR(row[0] + row[1], 1.0f, 2e-5f);
      EXPECT_NEAR(row[2] + row[3], 1.0f, 2e-5f);
    }
  }
  // Without this count the sums above would pass unnoticed if no State line were found.
  EXPECT_GE(reports, 2);
  // nprint -1: the State lines reach the console as well.
  EXPECT_NE(run.output.find(" State(  2):  alpha0102"), std::string::npos);
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL ended normally...."));
}

// The refined input file reads back as the same model, and a fit started
// from it begins where the first ended; refining it writes it again.
TEST(FendralFit, RefinedInputFileReadsBackAndRestarts) {
  tool_tests::Scratch_Directory dir("fendral_new_flts");
  ASSERT_EQ(observed_from_simulation(dir.path, Flts_Input(), 1.5).size(), 801u);
  Flts_Input fit = fit_input({"FILE obs.dat 1.0 11", "EXCLUDED_REGIONS 1", "30.0 31.0", "FFORMAT FREE",
                              "BGRINTER bgr.txt", "BGRCHEB 2", "0.5 0.25", "21 0"});
  fit.with("INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406", "PSEUDO-VOIGT 0.001 -0.001 0.002 0.5 100000 100000 TRIM",
                            "0 0 0 0 0 0"});
  tool_tests::write_file(dir / "x.flts", fit.text());
  const In_Process_Run first = run_here(dir.path, "x.flts");
  ASSERT_EQ(first.status, 0) << first.console;
  // These results are copied now because reading the refined file back replaces the model.
  const float final_chi2 = fendral::Refinement.last_chi2;
  const float scale = Model.Scale_Factor, cheb = Model.cheb_coeffs[0];
  const std::string text = tool_tests::file_text(dir / "x_new.flts");
  const Lines lines = tool_tests::lines_of(text);
  const auto has = [&text](const std::string& l) { return tool_tests::has_line(text, l); };
  EXPECT_TRUE(has(" Radiation      X-RAY"));
  EXPECT_TRUE(has(" Nprint      0"));
  EXPECT_TRUE(has(" BgrNum  0"));
  EXPECT_TRUE(has(" LAYER 1"));
  EXPECT_TRUE(has(" Lwidth  Infinite"));
  EXPECT_TRUE(has(" INFINITE"));
  EXPECT_TRUE(has("      120.00") || text.find("      120.00\n") != std::string::npos || text.find("120.00") != std::string::npos);
  EXPECT_EQ(text.find("BOXP"), std::string::npos);
  const auto pv = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" Pseudo-Voigt"); });
  ASSERT_NE(pv, lines.end());
  // The record fills 86 columns, and the five more are the blank and the word TRIM.
  EXPECT_EQ(pv->size(), 86u + 5u);
  EXPECT_TRUE(pv->ends_with(" TRIM"));
  EXPECT_EQ((pv + 1)->substr(0, 16), std::string(16, ' '));
  const auto atom = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" Atom "); });
  ASSERT_NE(atom, lines.end());
  EXPECT_EQ(*(atom + 1), std::string(19, ' ') + "      0.00      0.00      0.00      0.00      0.00");

  // Read back: the same values and codes.
  const Reading back = read(lines);
  ASSERT_TRUE(back.ok) << Model.input_error_message;
  EXPECT_NEAR(Model.Scale_Factor, scale, 1e-4 * scale);
  EXPECT_NEAR(Model.cheb_coeffs[0], cheb, 1e-4);
  EXPECT_EQ(Model.n_refined_slots, 2);
  EXPECT_EQ(Model.refined_name[0], "Scale_Factor");
  EXPECT_EQ(Model.refined_name[1], "ChebCoeff_01");
  EXPECT_EQ(Model.n_excluded_regions, 1);
  EXPECT_TRUE(Model.trim);

  // A fit from the refined file reports the first fit's final chi2 at iteration 0,
  // and writes its results back into the same file.
  fs::rename(dir / "x_new.flts", dir / "y_new.flts");
  // A mark at the end shows whether the run replaced the file.
  tool_tests::write_file(dir / "y_new.flts", text + "! marked\n");
  const In_Process_Run second = run_here(dir.path, "y_new.flts");
  ASSERT_EQ(second.status, 0) << second.console;
  const std::size_t at = second.console.find(" => Iteration    0   R-Factor = ");
  ASSERT_NE(at, std::string::npos);
  // The search starts at the line of iteration 0, so a later chi2 cannot be picked up; 7 is the
  // length of the label "Chi2 = ".
  const float chi2 = std::stof(second.console.substr(second.console.find("Chi2 = ", at) + 7, 12));
  // The tolerance is relative for a chi2 above 1 and an absolute 1e-3 below it, so a nearly
  // perfect fit is not held to an impossibly small difference.
  EXPECT_NEAR(chi2, final_chi2, 1e-3f * std::max(1.0f, final_chi2));
  EXPECT_EQ(tool_tests::file_text(dir / "y_new.flts").find("! marked"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "y_new_new.flts"));
  EXPECT_TRUE(fs::exists(dir / "y1.out"));
}

// The run's files: a scene file after a simulation whose PXT_CMD lines hold
// SEQ, none for a sequence naming a layer type the model has not; a
// background pattern that cannot be read ends a refinement abnormally.
TEST(FendralRun, SceneFileAndUnreadableBackgroundPattern) {
  tool_tests::Scratch_Directory dir("fendral_scene_run");
  Flts_Input scene;
  scene.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE",
                            "PXT_CMD SEQ 2 1 1", "PXT_CMD CONN C C 0.0 1.6; RADIUS C 0.5"});
  scene.with("CALCULATION", {"SIMULATION", "POWDER 20 40 0.05"});
  tool_tests::write_file(dir / "scene.flts", scene.text());
  auto run = fendral_run(dir.path, {"scene.flts"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string pxt = tool_tests::file_text(dir / "scene1.pxt");
  EXPECT_TRUE(tool_tests::has_line(pxt, "SPACEG  P 1"));
  EXPECT_TRUE(tool_tests::has_line(pxt, "CELL      2.50000     2.50000     3.00000    90.00000    90.00000   120.00000"))
      << pxt;
  // A semicolon separates commands within one PXT_CMD line, so RADIUS comes out on a line of its
  // own.
  EXPECT_TRUE(tool_tests::has_line(pxt, " RADIUS C 0.5"));
  EXPECT_TRUE(tool_tests::has_line(run.output, " => Number of layers and atoms for PX_Studio:     2    2"));

  // The sequence now names layer type 2 in a model with NLAYERS 1.
  scene.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE",
                            "PXT_CMD SEQ 2 1 2"});
  tool_tests::write_file(dir / "bad.flts", scene.text());
  run = fendral_run(dir.path, {"bad.flts"});
  EXPECT_TRUE(tool_tests::has_line(run.output,
                                   " => Error reading the sequence of layers! No PXT file will be generated ..."));
  EXPECT_FALSE(fs::exists(dir / "bad1.pxt"));
  // The wrong sequence costs just the scene file; the simulated pattern is still written.
  EXPECT_TRUE(fs::exists(dir / "bad1.dat"));

  ASSERT_EQ(observed_from_simulation(dir.path, Flts_Input(), 1.0).size(), 801u);
  // Six intensities stand against 801 observed points, so the background pattern runs out early.
  tool_tests::write_file(dir / "short.dat", "1 2 3\n4 5 6\n");
  tool_tests::write_file(dir / "fit.flts", fit_input({"FILE obs.dat 1.0 11", "FFORMAT FREE", "BGRNUM 1",
                                                      "BGRPATT short.dat 1.0 0"})
                                               .text());
  run = fendral_run(dir.path, {"fit.flts"});
  EXPECT_TRUE(tool_tests::has_line(
      run.output, " => ERROR reading short.dat: it holds fewer than the 801 intensities of the observed points"))
      << run.output;
  EXPECT_TRUE(tool_tests::has_line(run.output, " => FENDRAL was terminated abnormally!"));
  // A refinement that ends abnormally must not leave a refined input behind.
  EXPECT_FALSE(fs::exists(dir / "fit_new.flts"));
}

}  // namespace
