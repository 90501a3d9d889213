// Every line of the ".flts" input read whole: each number of a keyword line
// and of the line of codes, values or layers after it by the keyword rule
// of the library, as the section readers take them, or the line refused
// naming it; tabs as blanks; stacks and probabilities the model can have.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fendral_testing.h"
#include "tlvr_string_utilities.h"

using namespace fendral_testing;
using fendral::Model;

namespace {

// A line under test in the body of a section: the body with the line, what
// the model holds when it is read, and the same line refused in other forms.
struct Number_Line {
  // Passed to Flts_Input::with, which replaces the first section whose header begins with this
  // text, or adds the section at the end of the file when the base input has none. EXPERIMENTAL is
  // such an added one. The names CALCULATION and EXPERIMENTAL also make the tests supply a
  // companion section.
  std::string section;
  // The size of this list is the index of the line under test in the body, so the refused forms
  // land in the right place only if it holds exactly what precedes that line. A CALCULATION row
  // must have at least one line here, because the tests look at its front to tell a simulation
  // from an optimisation.
  Lines before;  // lines of the body before the line
  // Written with unusual but valid numbers where it can be, such as 2e-2, 1.0d-2 or 10e-1, so that
  // a reader which stops at the first odd character gives a wrong value and fails the check.
  std::string line;
  // Must leave the section complete, since the body is first read as it stands and has to succeed
  // before a refusal means anything.
  Lines after;  // the codes or values lines after it, and the rest of the body
  // Runs straight after a successful reading and looks at the global Model, which the next reading
  // replaces. Some values it expects are derived: a SYMM tolerance of 2.5 percent is held as
  // 0.025, and POWDER from 10 to 100 in steps of 0.02 gives 90 / 0.02 + 1 = 4501 points. An empty
  // lambda means that the row is there for its refusals, and the body need only be read.
  std::function<void()> check;
  // Forms of the line refused, each with a part of the refusal.
  std::vector<std::pair<std::string, std::string>> refused;
  int changed = 0;  // which line the forms replace: 0 the line, k the k-th after it
};

// The shortest optimisation used here. It stands as the CALCULATION section whenever an
// EXPERIMENTAL section is under test, in place of the simulation of the base input.
const Lines lma = {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001", "NPRINT 1"};
// A profile line with its five codes, which completes an INSTRUMENTAL body when the line under
// test is an earlier one.
const Lines gauss = {"GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0"};
// The cell comes with its line of four codes; the two must stay together, because the line after
// CELL is read as its codes.
const Lines cell = {"CELL 2.5 2.5 2.0 120", "0 0 0 0"};

// Builds the table afresh on each call. Both the test of numbers and the test of separators walk
// it, so a row added here is also read with every separator run after its keyword. The parts of
// messages are joined into the rows as strings of their own, so nothing in the result refers to
// the locals below.
std::vector<Number_Line> number_lines() {
  // The checks capture this by reference and run after the function has returned. That holds
  // because m is itself a reference to the global Model, and a reading assigns a new value to that
  // object without moving it.
  auto& m = Model;
  // These four are fragments of messages, searched for anywhere in the refusal. The count that the
  // reader expected comes after "the" and is left out, so one fragment serves lines of different
  // lengths.
  const std::string too_many = "more than the";
  const std::string too_few = "fewer than the";
  const std::string no_number = "is not a number";
  // Used for counts and switches, where the spelling is free but the value is not: 1E0 and 30e-1
  // are whole, 1.5 is not.
  const std::string not_whole = "is not a whole number";
  return {
      // INSTRUMENTAL
      {"INSTRUMENTAL", {"RADIATION X-RAY"}, "WAVELENGTH 1.5406E0 1.5444 5e-1", gauss,
       [&] { EXPECT_FLOAT_EQ(m.lambda1, 1.5406f); EXPECT_FLOAT_EQ(m.ratio, 0.5f); },
       {{"WAVELENGTH 1.5 1.6 0.5 1", "ERROR reading wavelength instruction: it holds 4 values, " + too_many},
        {"WAVELENGTH 1,5406", "ERROR reading ratio"},
        {"WAVELENGTH 3/2", "ERROR reading wavelength instruction: '3/2' " + no_number},
        {"WAVELENGTH 1.5x", "'1.5x' " + no_number}}},
      {"INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406"}, "ABERRATIONS 2e-2 0.0 -1E-3",
       {"11.0 0 0", "GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0"},
       [&] { EXPECT_FLOAT_EQ(m.zero_shift, 0.02f); EXPECT_FLOAT_EQ(m.sysin, -0.001f); EXPECT_TRUE(m.use_aberrations); },
       {{"ABERRATIONS 0.02 0", "ERROR reading instrumental aberrations: it holds 2 values, " + too_few},
        {"ABERRATIONS 0.02 0 0 0", too_many}}},
      {"INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406", "ABERRATIONS 0 0 0"}, "1.1e1 0 0", gauss,
       [&] { EXPECT_EQ(m.global_codes[1], 11.0f); },
       {{"11 0", "ERROR reading the refinement codes of the instrumental aberrations: it holds 2 values, " + too_few},
        {"11 0 0 0", too_many},
        {"11 x 0", "'x' " + no_number}}},
      {"INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406"}, "PSEUDO-VOIGT 2e-2 -5E-3 1.0d-2 0 5e3 5000 TRIM",
       {"0 0 0 0 0 0"},
       [&] { EXPECT_FLOAT_EQ(m.v, -0.005f); EXPECT_FLOAT_EQ(m.Dg, 5000.0f); EXPECT_TRUE(m.trim); },
       {{"PSEUDO-VOIGT 0.02 -0.005 0.01 0 5000", "ERROR reading Pseudo-Voigt instruction: it holds 5 values, " + too_few},
        {"PSEUDO-VOIGT 0.02 -0.005 0.01 0 5000 5000 1", too_many},
        {"PSEUDO-VOIGT 0.02 -0.005 1/100 0 5000 5000", "'1/100' " + no_number}}},
      {"INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406"}, "PSEUDO-VOIGT 0.02 -0.005 0.01 0 5000 5000",
       {"0 0 0 0 0 0"}, [] {},
       {{"0 0 0 0 0 0 0", "ERROR reading the refinement codes of the Pseudo-Voigt instruction: it holds 7 values"},
        {"0 0 0 0 0", too_few}},
       1},
      {"INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406"}, "GAUSSIAN 1e-3 0 1E-3 0 1e5", {"0 0 0 0 0"},
       [&] { EXPECT_FLOAT_EQ(m.u, 0.001f); EXPECT_EQ(m.profile_type, 4); },
       {{"GAUSSIAN 0.001 0 0.001 0", "ERROR reading Gaussian/Lorentzian instruction: it holds 4 values, " + too_few},
        {"GAUSSIAN 0.001 0 0.001 0 100000 1", too_many}}},
      {"INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406"}, "LORENTZIAN 1e-3 0 1E-3 0 30e-1", {"0 0 0 0 0"},
       [&] { EXPECT_FLOAT_EQ(m.Dl, 3.0f); EXPECT_EQ(m.Dg, 100000.0f); },
       {{"LORENTZIAN 0.001 0 0.001 0 3 4", "ERROR reading Gaussian/Lorentzian instruction: it holds 6 values"}}},
      // STRUCTURAL
      {"STRUCTURAL", {}, "CELL 2.5E0 25e-1 2 1.2e2", {"0 0 0 0", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"},
       [&] { EXPECT_FLOAT_EQ(m.cell_b, 2.5f); EXPECT_FLOAT_EQ(m.global_values[13], 120.0f); },
       {{"CELL 2.5 2.5 2 120 90", "ERROR reading cell parameters: it holds 5 values, " + too_many},
        {"CELL 2.5 2.5 2", too_few},
        {"CELL 2.5 2.5 2 1/3", "'1/3' " + no_number}}},
      {"STRUCTURAL", {}, "CELL 2.5 2.5 2 120", {"0 0 0 0", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"}, [] {},
       {{"0 0 0 0 0", "ERROR reading the refinement codes of the cell parameters: it holds 5 values, " + too_many}},
       1},
      {"STRUCTURAL", cell, "SYMM -3M 2.5e0", {"NLAYERS 1", "LWIDTH INFINITE"},
       [&] { EXPECT_EQ(m.symm_code, 6); EXPECT_FLOAT_EQ(m.symm_tolerance, 0.025f); },
       {{"SYMM -3M 2.5 1", "ERROR reading the SYMM instruction: the tolerance, in percent, after the symmetry: it "
                           "holds 2 values, " + too_many},
        {"SYMM -3M 1/2", "'1/2' " + no_number}}},
      {"STRUCTURAL", cell, "NLAYERS 1E0", {"SYMM 6/MMM", "LWIDTH INFINITE"}, [&] { EXPECT_EQ(m.num_layer_types, 1); },
       {{"NLAYERS 1.5", "ERROR reading number of layer types: '1.5' " + not_whole},
        {"NLAYERS 1 2", "it holds 2 values, " + too_many},
        {"NLAYERS", "it holds no value, " + too_few}}},
      {"STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1"}, "LWIDTH 5e2 1.6E3", {"0 0"},
       [&] { EXPECT_FLOAT_EQ(m.diameter_a, 500.0f); EXPECT_FLOAT_EQ(m.diameter_b, 1600.0f); EXPECT_TRUE(m.finite_width); },
       {{"LWIDTH INFINITE 3", "ERROR reading layer width parameters: INFINITE takes no value, and the line holds 1 more"},
        {"LWIDTH 500 600 700", "the line holds 3 values, not the 2 widths along a and b"},
        {"LWIDTH 500", "the width along b is missing"},
        {"LWIDTH 500 1/2", "the width along b, 1/2, is not a number"}}},
      {"STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1"}, "LWIDTH 500 600", {"0 0"}, [] {},
       {{"0", "ERROR reading the refinement codes of layer width parameters (a finite LWIDTH takes a line of two "
              "codes after it): it holds 1 value, " + too_few},
        {"SPGR P 1", "'SPGR' " + no_number}},
       1},
      {"STRUCTURAL", cell, "AVERCELL 2.5 2.5 6.7E0 90 90 1.2e2", {"SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"},
       [&] { EXPECT_FLOAT_EQ(m.aver_cell_lengths[2], 6.7f); EXPECT_FLOAT_EQ(m.aver_cell_angles[2], 120.0f); },
       {{"AVERCELL 2.5 2.5 6.7 90 90", "ERROR reading average cell parameters: it holds 5 values, " + too_few},
        {"AVERCELL 2.5 2.5 6.7 90 90 120 1", too_many}}},
      {"STRUCTURAL", cell, "CALCAVERCELL 2e0", {"1 3", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"},
       [&] { EXPECT_EQ(m.n_aver_vectors, 2); EXPECT_EQ(m.aver_vector_list[1], 3); },
       {{"CALCAVERCELL 2.5", "'2.5' " + not_whole}}},
      {"STRUCTURAL", cell, "CALCAVERCELL 2", {"1 3", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"}, [] {},
       {{"1 3 2", "ERROR reading the transition vectors for calculating the average cell: it holds 3 values, " +
                      too_many},
        {"1 1.5", "'1.5' " + not_whole}},
       1},
      // LAYER
      {"LAYER 1", {"LSYM NONE"}, "ATOM C 1e0 1/3 2/3 1e-1 5E-1 1/2", {"0 0 0 0 0"},
       [&] {
         // Uses at so that an atom that was not stored raises an exception, which the test
         // framework reports, instead of reading past the end of the list. Among the refused forms
         // of this row, 1,5 is not a decimal: the comma parts it into two words, giving C 1 0 0 1
         // 5 0 1, which is 8 words and more than the 7.
         const fendral::Flts_Atom& a = Model.layer(1).atoms.at(0);
         // A position may be written as a fraction, so 2/3 is read as a quotient. The tolerance
         // allows for the rounding of that division in single precision.
         EXPECT_NEAR(a.pos[1], 2.0f / 3.0f, 1e-6); EXPECT_FLOAT_EQ(a.pos[2], 0.1f);
         // The occupancy takes a fraction, 1/2 giving 0.5, while the Biso just before it does not:
         // the refused form with 1/2 in that place is not a number. The rule for fractions thus
         // differs from field to field within one line.
         EXPECT_FLOAT_EQ(a.biso, 0.5f); EXPECT_FLOAT_EQ(a.occ, 0.5f); EXPECT_EQ(a.number, 1);
       },
       {{"ATOM C 1 0 0 0 0 1 1", "ERROR reading atomic parameters of atom C: it holds 8 words, more than the 7"},
        {"ATOM C 1.5 0 0 0 0 1", "ERROR reading atomic parameters: the number of atom C: '1.5' " + not_whole},
        {"ATOM C 1 0 0 0 1/2 1", "the Biso of atom C: '1/2' " + no_number},
        {"ATOM C 1 0 0 1,5 0 1", "ERROR reading atomic parameters of atom C: it holds 8 words"},
        {"ATOM C 1 0 0 0x 0 1", "ERROR reading the position of atom C: Error reading a real number!"}}},
      {"LAYER 1", {"LSYM NONE"}, "ATOM C 1 0 0 0 0 1", {"0 0 0 0 0"}, [] {},
       {{"0 0 0 0 0 0", "ERROR reading atomic parameters refinement codes: it holds 6 values, " + too_many},
        {"0 0 0 0 1/2", "'1/2' " + no_number}},
       1},
      // STACKING
      {"STACKING", {"EXPLICIT"}, "RANDOM 5e2", {}, [&] { EXPECT_EQ(m.num_layers, 500.0f); },
       {{"RANDOM 500 2", "ERROR reading the number of layers of the sequence: it holds 2 values, " + too_many},
        {"RANDOM 2.5", "'2.5' " + not_whole},
        {"RANDOM 6000", "the number of layers of the sequence, 6000, lies outside 1 to 5000"}}},
      {"STACKING", {"EXPLICIT"}, "SEMIRANDOM 2E2", {"SEQ 3 8 1 1"}, [&] { EXPECT_EQ(m.seq_last, 8); },
       {{"SEMIRANDOM 200.5", "'200.5' " + not_whole}}},
      {"STACKING", {"EXPLICIT"}, "SEMIRANDOM 200", {"SEQ 3 8e0 1 1"}, [&] { EXPECT_EQ(m.seq_last, 8); },
       {{"SEQ 3 8 1", "ERROR reading SEQ (first and last position and two layer types): it holds 3 values, " + too_few},
        {"SEQ 3 8 1 1 1", too_many},
        {"SEQ 3 8.5 1 1", "'8.5' " + not_whole}},
       1},
      {"STACKING", {"EXPLICIT"}, "SPECIFIC", {"1 1e0 10e-1"}, [&] { EXPECT_EQ(m.num_layers, 3.0f); },
       {{"1 1.5 1", "ERROR reading the SPECIFIC sequence: '1.5' " + not_whole},
        {"1 2 1", "the SPECIFIC sequence names layer 2, and the model has the layer types 1 to 1"},
        {"1 x", "'x' " + not_whole}},
       1},
      {"STACKING", {"RECURSIVE"}, "2e3", {"0"}, [&] {
         // The code on the line after is 0, so the thickness is fixed and the count must be whole;
         // 2e3 is, being 2000.
         EXPECT_EQ(m.num_layers, 2000.0f);
         // A plain count has to leave the crystal finite; only INFINITE or a count beyond the
         // limit makes it infinitely thick.
         EXPECT_FALSE(m.infinite_thickness);
       },
       {{"2000 1", "ERROR reading the number of layers in the crystal: it holds 2 values, " + too_many},
        {"INFINITE 3", "ERROR: INFINITE takes no value on its line"}}},
      {"STACKING", {"RECURSIVE"}, "200", {"1.1e1"}, [&] { EXPECT_EQ(m.global_codes[16], 11.0f); },
       {{"0 0", "ERROR reading the refinement codes of the number of layers in the crystal: it holds 2 values"}},
       1},
      // TRANSITIONS
      {"TRANSITIONS", {}, "LT 1e0 0 0 10e-1", {"0 0 0 0"},
       [&] { EXPECT_FLOAT_EQ(m.transition(1, 1).alpha, 1.0f); EXPECT_FLOAT_EQ(m.transition(1, 1).t[2], 1.0f); },
       {{"LT 1 0 0 1 0", "ERROR: LT takes alpha, tx, ty and tz: it holds 5 values"},
        {"LT 1 0 0", "ERROR: LT needs alpha, tx, ty and tz"},
        {"LT 1 0 0 1x", "ERROR reading transition vectors coordinates: Error reading a real number!"}}},
      {"TRANSITIONS", {}, "LT 1 0 0 1", {"0 0 0 0", "FW 1e-2 0 0 0 0 0", "0 0 0 0 0 0"},
       [&] { EXPECT_FLOAT_EQ(m.transition(1, 1).fw[0], 0.01f); },
       {{"0 0 0", "ERROR reading the refinement codes of LT (alpha, tx, ty and tz): it holds 3 values, " + too_few},
        {"0 0 0 1/2", "'1/2' " + no_number}},
       1},
      {"TRANSITIONS", {}, "LT 1 0 0 1", {"0 0 0 0", "FW 1e-2 0 0 0 0 0", "0 0 0 0 0 0"}, [] {},
       {{"FW 0.01 0 0 0 0 0 0", "ERROR reading fats waller parameters: it holds 7 values, " + too_many},
        {"FW 0.01 0 0 0 0 1/2", "'1/2' " + no_number}},
       2},
      // CALCULATION
      {"CALCULATION", {"SIMULATION"}, "POWDER 1e1 1.0E2 2e-2", {}, [&] { EXPECT_EQ(m.calc_points, 4501); },
       {{"POWDER 10 100", "ERROR reading 2theta ranges: it holds 2 values, " + too_few},
        {"POWDER 10 100 1/50", "'1/50' " + no_number}}},
      {"CALCULATION", {"SIMULATION"}, "SADP 1e0 1.0 0 1E0", {},
       [&] { EXPECT_EQ(m.i_plane, 1); EXPECT_EQ(m.brightness, 1.0); },
       {{"SADP 1.5 1 0 1", "ERROR reading SADP parameters (plane, upper l, scaling and brightness): '1.5' " + not_whole},
        {"SADP 1 1 0", too_few},
        {"SADP 1 1 0 1 1", too_many}}},
      {"CALCULATION", {"LMA"}, "CORRMAX 5e1", {"MAXFUN 20", "TOL 0.0001", "NPRINT 1"},
       [&] { EXPECT_EQ(m.fit_controls.corrmax, 50); }, {{"CORRMAX 50.5", "ERROR reading corrmax: '50.5' " + not_whole}}},
      {"CALCULATION", {"LMA", "CORRMAX 50"}, "MAXFUN 2E1", {"TOL 0.0001", "NPRINT 1"},
       [&] { EXPECT_EQ(m.fit_controls.icyc, 20); }, {{"MAXFUN 20 1", "ERROR reading maxfun: it holds 2 values"}}},
      {"CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20"}, "TOL 1e-4", {"NPRINT 1"},
       [&] { EXPECT_FLOAT_EQ(m.fit_controls.tol, 0.0001f); },
       {{"TOL", "ERROR reading tolerance: it holds no value"}, {"TOL 1/10000", "'1/10000' " + no_number}}},
      {"CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001"}, "NPRINT 1.0", {},
       [&] { EXPECT_EQ(m.fit_controls.nprint, 1); }, {{"NPRINT 0.5", "ERROR reading nprint: '0.5' " + not_whole}}},
      {"CALCULATION", {"LOCAL_OPTIMIZER SIMPLEX"}, "MXFUN 2e1", {"EPS 1e-1", "IOUT 0", "ACC 1e-2"},
       [&] {
         // The eps and acc compared here come from the lines after the one under test, written as
         // 1e-1 and 1e-2, so this check covers three keyword lines of the optimiser at once.
         EXPECT_EQ(m.local_optimizer.mxfun, 20); EXPECT_FLOAT_EQ(m.local_optimizer.eps, 0.1f);
         EXPECT_FLOAT_EQ(m.local_optimizer.acc, 0.01f);
       },
       {{"MXFUN 20.5", "'20.5' " + not_whole}}},
      {"CALCULATION", {"LOCAL_OPTIMIZER SIMPLEX", "MXFUN 20"}, "EPS 0.1", {"IOUT 0", "ACC 0.01"}, [] {},
       {{"EPS 0.1 0.2", "ERROR reading stopping criterion: it holds 2 values"}}},
      {"CALCULATION", {"LOCAL_OPTIMIZER SIMPLEX", "MXFUN 20", "EPS 0.1"}, "IOUT 0", {"ACC 0.01"}, [] {},
       {{"IOUT 0.5", "ERROR reading creation of output file instruction: '0.5' " + not_whole}}},
      {"CALCULATION", {"LOCAL_OPTIMIZER SIMPLEX", "MXFUN 20", "EPS 0.1", "IOUT 0"}, "ACC 0.01", {}, [] {},
       {{"ACC", "ERROR reading stopping accuracy: it holds no value"}}},
      // EXPERIMENTAL (after an LMA section)
      {"EXPERIMENTAL", {}, "FILE obs.dat 1e-3 1.1E1", {"FFORMAT XYS", "BGRINTER bgr.dat"},
       [&] { EXPECT_FLOAT_EQ(m.Scale_Factor, 0.001f); EXPECT_EQ(m.global_param_no[0], 1); },
       {{"FILE obs.dat 0.001", "ERROR reading file instruction (the file, its scale factor and the code): it holds 1 "
                               "value, " + too_few},
        {"FILE obs.dat 0.001 11 1", too_many}}},
      {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS", "BGRINTER bgr.dat"}, "EXCLUDED_REGIONS 2e0",
       {"1 2", "3e1 4E1"}, [&] { EXPECT_EQ(m.n_excluded_regions, 2); EXPECT_EQ(m.excluded_high[1], 40.0f); },
       {{"EXCLUDED_REGIONS 1.5", "ERROR reading number of excluded region: '1.5' " + not_whole}}},
      {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS", "BGRINTER bgr.dat"}, "EXCLUDED_REGIONS 2", {"1 2", "30 40"},
       [] {}, {{"30 40 50", "ERROR reading the excluded region number   2: it holds 3 values, " + too_many}}, 2},
      {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS"}, "BGRCHEB 3E0", {"1e1 5 1", "0 0 0"},
       [&] { EXPECT_EQ(m.n_cheb, 3); EXPECT_EQ(m.cheb_coeffs[0], 10.0f); },
       {{"BGRCHEB 2.5", "ERROR reading background Chebychev instruction: '2.5' " + not_whole}}},
      {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS"}, "BGRCHEB 3", {"10 5 1", "0 0 0"}, [] {},
       {{"10 5", "ERROR reading background Chebychev instruction (its coefficients): it holds 2 values, " + too_few}},
       1},
      {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS"}, "BGRCHEB 3", {"10 5 1", "0 0 0"}, [] {},
       {{"0 0 0 0", "ERROR reading background Chebychev instruction (their refinement codes): it holds 4 values"}}, 2},
      {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS"}, "BGRNUM 1e0", {"BGRPATT a.dat 5e-1 0"},
       [&] { EXPECT_EQ(m.n_bgr_patterns, 1); EXPECT_FLOAT_EQ(m.bgr_pattern_scale[0], 0.5f); },
       {{"BGRNUM 1.5", "ERROR reading number of background patterns: '1.5' " + not_whole}}},
      {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS", "BGRNUM 1"}, "BGRPATT a.dat 0.5 0", {}, [] {},
       {{"BGRPATT a.dat 1/2 0", "ERROR reading background pattern instruction: '1/2' " + no_number},
        {"BGRPATT a.dat 0.5 0 b.hkl c.hkl", "it takes the file, its scale factor and the code, and optionally a file"}}},
  };
}

// Each row is read twice over: first as written, where it must succeed and pass its check, then
// once for each refused form with just one line changed. The first pass shows that the rest of the
// input is sound, so a later refusal can only come from the changed line.
TEST(FltsNumbers, EveryNumberOfEveryLineReadsWholeOrIsRefusedNamingTheLine) {
  for (const Number_Line& c : number_lines()) {
    SCOPED_TRACE(c.section + ": " + c.line);
    Flts_Input input;
    // The base input is a simulation. An EXPERIMENTAL row needs an optimisation before it, so
    // CALCULATION is replaced; EXPERIMENTAL itself is then added at the end, after it.
    if (c.section == "EXPERIMENTAL") input.with("CALCULATION", lma);
    // An optimisation reads its experimental section.
    if (c.section == "CALCULATION" && c.before.front() != "SIMULATION")
      input.with("EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS", "BGRINTER bgr.dat"});
    // The body is put together as before, line, after. That order fixes the index used below for
    // the forms.
    Lines body = c.before;
    body.push_back(c.line);
    body.insert(body.end(), c.after.begin(), c.after.end());
    // Comes after the companion sections are set, so that the section under test has the last word
    // on its own body.
    input.with(c.section, body);
    const Reading r = read(input);
    // ASSERT leaves the whole test at the first row that cannot be read, since neither its check
    // nor its refusals would mean anything. The later rows are then not run.
    ASSERT_TRUE(r.ok) << Model.input_error_message << r.console;
    // Has to run before the loop of refused forms, as each of those readings resets the Model.
    c.check();
    for (const auto& [form, why] : c.refused) {
      SCOPED_TRACE(form);
      // A fresh copy for each form, so that faults do not add up and each message is due to one
      // line only.
      Lines bad = body;
      bad[c.before.size() + static_cast<std::size_t>(c.changed)] = form;
      Flts_Input refused = input;
      refused.with(c.section, bad);
      // Reading resets the Model, so input_error and the message below belong to this form and not
      // to an earlier one.
      const Reading rr = read(refused);
      EXPECT_FALSE(rr.ok);
      // Asks that the refusal be recorded in the Model as an input error; a reading that only
      // returned false and printed to the console would not do.
      EXPECT_TRUE(Model.input_error);
      const std::string& message = Model.input_error_message;
      // Looks for a part only, since the table leaves out the wording around it. The place and the
      // text of the line are checked separately below.
      EXPECT_NE(message.find(why), std::string::npos) << message;
      // The refusal names the line and shows it.
      EXPECT_NE(message.find(" at line "), std::string::npos) << message;
      // The message must end in the line exactly as it was written, so a refusal that names a
      // neighbouring line, such as the keyword line in place of its codes, fails here even when
      // its reason is right.
      EXPECT_TRUE(message.ends_with(": " + form)) << message;
    }
  }
}

// A tab is a blank in every line: between a keyword and its values, between
// the layer types of a SPECIFIC sequence, before a keyword. A sequence so
// written is all of its layers.
TEST(FltsLines, TabsAreBlanks) {
  // The count is a float because num_layers is one. Whole numbers of this size are exact in it, so
  // the test can compare for equality.
  struct Case {
    Lines stacking;
    float layers;
  };
  // A sequence too long to be written out by hand: 66 ones with 65 tabs between them, 131
  // characters in all.
  std::string sixty_six;
  // The tab goes before each layer except the first, so the text neither begins nor ends with one.
  // Every layer takes two characters after that, which is what makes the cut at 66 in the cases
  // fall between layers.
  for (int k = 0; k < 66; ++k) sixty_six += (k ? "\t" : "") + std::string("1");
  // Cutting at 66 characters gives 33 ones with a tab at the end of the first line, and the other
  // 33 on the second. The expected 66 therefore shows both that the tab at the end adds no layer
  // and that a sequence goes on over the next line.
  for (const Case& c : {Case{{"EXPLICIT", "SPECIFIC", "1\t1\t1\t1"}, 4.0f},
                        Case{{"EXPLICIT", "SPECIFIC", sixty_six.substr(0, 66), sixty_six.substr(66)}, 66.0f},
                        Case{{"EXPLICIT", "SPECIFIC", "1 1 1 1\t1 1"}, 6.0f},
                        Case{{"\tEXPLICIT", "\tSPECIFIC", "\t1 1"}, 2.0f},
                        Case{{"RECURSIVE", "\t66", "\t0"}, 66.0f}}) {
    SCOPED_TRACE(c.stacking.back());
    Flts_Input input;
    // The same tabbed section goes into every case, so the wavelength check below also covers a
    // tab between keyword and value and one between codes.
    input.with("INSTRUMENTAL", {"RADIATION\tX-RAY", "WAVELENGTH\t1.5406", "GAUSSIAN\t0.001 0\t0.001 0 100000",
                                "0\t0 0 0 0"});
    input.with("STACKING", c.stacking);
    const Reading r = read(input);
    ASSERT_TRUE(r.ok) << Model.input_error_message;
    // The count is what shows a tab taken wrongly: if 1 1 1 1 before the tab were read alone, the
    // third case would give 4 layers or a refusal, not 6.
    EXPECT_EQ(Model.num_layers, c.layers);
    EXPECT_FLOAT_EQ(Model.lambda1, 1.5406f);
  }
}

// A stack must have layers, and a probability is one: a SPECIFIC sequence
// of no layer, and a transition probability outside 0 to 1 (even when those
// from its layer sum to 1), are refused naming the section or the line.
TEST(FltsLines, StacksOfNoLayerAndProbabilitiesOutsideZeroToOneAreRefused) {
  // The message is compared whole, line number included, so adding a line to the base input before
  // these sections changes the numbers expected here.
  struct Case {
    std::string section;
    Lines body;
    std::string message;
  };
  const Lines two_layers = {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM -1", "NLAYERS 2", "LWIDTH INFINITE"};
  // The four LT lines run 1 -> 1, 1 -> 2, 2 -> 1, 2 -> 2. In each refused set the pair from one
  // layer still sums to 1: -0.1 + 1.1, 1.0001 - 0.0001, 4/3 - 1/3. A check of the sums alone would
  // let them through. Where both of a pair lie outside the range, the earlier line is the one
  // named.
  for (const Case& c : {
           Case{"STACKING", {"EXPLICIT", "SPECIFIC"},
                "ERROR: the SPECIFIC sequence holds no layer (its layer types follow the line SPECIFIC) (section "
                "STACKING of line 18)"},
           Case{"STACKING", {"EXPLICIT", "SPECIFIC", "! no layer", ""},
                "ERROR: the SPECIFIC sequence holds no layer (its layer types follow the line SPECIFIC) (section "
                "STACKING of line 18)"},
           Case{"TRANSITIONS", {"LT -0.1 0 0 1", "0 0 0 0", "LT 1.1 1/3 2/3 1", "0 0 0 0", "LT 0.5 0 0 1", "0 0 0 0",
                                "LT 0.5 0 0 1", "0 0 0 0"},
                "ERROR: the probability of LT 1 -> 1, -0.1, lies outside 0 to 1 at line 23: LT -0.1 0 0 1"},
           Case{"TRANSITIONS", {"LT 0 0 0 1", "0 0 0 0", "LT 1 1/3 2/3 1", "0 0 0 0", "LT 1.0001 0 0 1", "0 0 0 0",
                                "LT -1e-4 0 0 1", "0 0 0 0"},
                "ERROR: the probability of LT 2 -> 1, 1.0001, lies outside 0 to 1 at line 27: LT 1.0001 0 0 1"},
           Case{"TRANSITIONS", {"LT 1 0 0 1", "0 0 0 0", "LT 0 1/3 2/3 1", "0 0 0 0", "LT 4/3 0 0 1", "0 0 0 0",
                                "LT -1/3 0 0 1", "0 0 0 0"},
                "ERROR: the probability of LT 2 -> 1, 4/3, lies outside 0 to 1 at line 27: LT 4/3 0 0 1"},
       }) {
    SCOPED_TRACE(c.message);
    Flts_Input input;
    // With one layer type there is a single transition, and its probability could not go wrong
    // while the sum stays 1. A second type is needed for pairs.
    if (c.section == "TRANSITIONS") {
      input.with("STRUCTURAL", two_layers);
      // LAYER 2 = 1 is a header with no body of its own, so it adds one line to the file.
      input.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}, {"LAYER 2 = 1", {}}});
    }
    input.with(c.section, c.body);
    const Reading r = read(input);
    EXPECT_FALSE(r.ok);
    // Compares the full text, because the place is part of what is tested: a section for the empty
    // sequence, a line for a probability.
    EXPECT_EQ(Model.input_error_message, c.message);
  }
  // The edges of the range are probabilities.
  Flts_Input edges;
  // The counterpart of the refusals: the same two-layer model, with only values that lie on the
  // limits.
  edges.with("STRUCTURAL", two_layers);
  edges.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}, {"LAYER 2 = 1", {}}});
  // From layer 1 the probabilities are 0 and 1, from layer 2 they are 1 and 0. Each pair sums to
  // 1, so a refusal here could only come from a range check that leaves out its ends.
  edges.with("TRANSITIONS", {"LT 0 0 0 1", "0 0 0 0", "LT 1 1/3 2/3 1", "0 0 0 0", "LT 1 2/3 1/3 1", "0 0 0 0",
                             "LT 0 0 0 1", "0 0 0 0"});
  EXPECT_TRUE(read(edges).ok) << Model.input_error_message;
}

}  // namespace

namespace {

// Every keyword ends at a blank, a tab or a comma alike, the run of them
// after it one separator: each keyword line of the table above, its keyword
// followed by any run of one to three of them instead of its blank, reads as
// written with the blank.
TEST(FltsLines, EveryKeywordEndsAtABlankATabOrAComma) {
  // Counts the rows that are really tried, not the separator runs, and a keyword with several rows
  // counts once for each.
  int keyword_lines = 0;
  for (const Number_Line& c : number_lines()) {
    const std::size_t blank = c.line.find(' ');
    const std::string keyword = c.line.substr(0, blank);
    // Passes over the rows whose line is a single word, such as SPECIFIC or 2e3, which have no
    // blank to replace, and those that begin with a number, such as the codes 1.1e1 0 0, which
    // have no keyword.
    if (blank == std::string::npos || tlvr::string_utilities::keyword_number(keyword)) continue;
    ++keyword_lines;
    for (const std::string& separator : tool_tests::separator_runs()) {
      std::string line = c.line;
      // Only the first blank is replaced. The blanks between the values stay, so a failure points
      // to the end of the keyword and not to the splitting of values.
      line.replace(blank, 1, separator);
      SCOPED_TRACE(c.section + ": " + keyword + tool_tests::shown_run(separator) + c.line.substr(blank + 1));
      Flts_Input input;
      // The companion sections are the same as in the test of numbers, and for the same reason:
      // the line is read in a file that is otherwise complete.
      if (c.section == "EXPERIMENTAL") input.with("CALCULATION", lma);
      // Calling front is valid because the CALCULATION rows all have a first line in before, the
      // one that names the kind of calculation.
      if (c.section == "CALCULATION" && c.before.front() != "SIMULATION")
        input.with("EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS", "BGRINTER bgr.dat"});
      Lines body = c.before;
      body.push_back(line);
      body.insert(body.end(), c.after.begin(), c.after.end());
      input.with(c.section, body);
      const Reading r = read(input);
      ASSERT_TRUE(r.ok) << Model.input_error_message << r.console;
      // The check of the row is used unchanged, so the line must give the very values it gives
      // with a single blank, not merely be accepted.
      c.check();
    }
  }
  // Without this the test would pass in silence if the filter above came to skip every row.
  EXPECT_GE(keyword_lines, 20);
  // The keywords of the base input and of the stacking kinds alike.
  for (const std::string& separator : tool_tests::separator_runs()) {
    // RADIATION and LSYM are never the line under test in the table, so they get their separators
    // here. All the keywords of one input take the same run at once.
    Flts_Input input;
    input.with("INSTRUMENTAL", {"RADIATION" + separator + "X-RAY", "WAVELENGTH" + separator + "1.5406",
                                "GAUSSIAN" + separator + "0.001 0 0.001 0 100000", "0 0 0 0 0"});
    input.with("STRUCTURAL", {"CELL" + separator + "2.5 2.5 2.0 120", "0 0 0 0", "SYMM" + separator + "6/MMM",
                              "NLAYERS" + separator + "1", "LWIDTH" + separator + "INFINITE"});
    input.with("LAYER 1", {"LSYM" + separator + "NONE", "ATOM" + separator + "C 1 0 0 0 0 1", "0 0 0 0 0"});
    input.with("TRANSITIONS", {"LT" + separator + "1 0 0 1", "0 0 0 0"});
    // SIMULATION stands alone on its line and has no value to be parted from.
    input.with("CALCULATION", {"SIMULATION", "POWDER" + separator + "10 100 0.02"});
    SCOPED_TRACE(tool_tests::shown_run(separator));
    const Reading r = read(input);
    ASSERT_TRUE(r.ok) << Model.input_error_message << r.console;
    // These are first values after a keyword. If a run such as two commas were taken to hold an
    // empty value, everything after it would move by one place and these would be wrong.
    EXPECT_FLOAT_EQ(Model.lambda1, 1.5406f);
    EXPECT_EQ(Model.layer(1).atoms.size(), 1u);
    EXPECT_FLOAT_EQ(Model.transition(1, 1).alpha, 1.0f);
  }
}

// Two crystal kinds in one STACKING section, in both orders: the later one
// is the crystal whole, nothing of the earlier kept beside it.
TEST(FltsLines, ALaterCrystalKindTakesTheCrystalWhole) {
  // Holds a STACKING body and the whole state expected after it, so that a flag left over from the
  // earlier kind shows up.
  struct Case {
    Lines stacking;
    // The first two exclude each other in every case, and so do the last two. A SPECIFIC sequence
    // is explicit with neither random nor semirandom set.
    bool explicit_stacking, recursive_stacking, random, semirandom;
    // INFINITE gives no count of its own, so the value expected after it is still the one read
    // before, 50 or 3. Code that needs the thickness has to look at infinite first.
    float layers;
    bool infinite;
  };
  // Each pair of kinds that can leave something behind is tried: flags of a random sequence, an
  // infinite thickness, and the length of a SPECIFIC sequence. In the case 1 1 1, 1 1, RECURSIVE,
  // 100 the count must be 100, not the 5 layers listed before it.
  for (const Case& c : {
           Case{{"EXPLICIT", "RANDOM 50", "RECURSIVE", "100", "0"}, false, true, false, false, 100.0f, false},
           Case{{"RECURSIVE", "100", "0", "EXPLICIT", "RANDOM 50"}, true, false, true, false, 50.0f, false},
           Case{{"EXPLICIT", "RANDOM 50", "RECURSIVE", "INFINITE"}, false, true, false, false, 50.0f, true},
           Case{{"RECURSIVE", "INFINITE", "EXPLICIT", "RANDOM 50"}, true, false, true, false, 50.0f, false},
           Case{{"EXPLICIT", "RANDOM 50", "EXPLICIT", "SEMIRANDOM 20", "SEQ 1 2 1 1"}, true, false, false, true, 20.0f,
                false},
           Case{{"EXPLICIT", "SEMIRANDOM 20", "SEQ 1 2 1 1", "EXPLICIT", "RANDOM 50"}, true, false, true, false, 50.0f,
                false},
           // A SPECIFIC sequence ends at a later crystal kind, which is the
           // crystal whole; one after a crystal takes it whole.
           Case{{"EXPLICIT", "SPECIFIC", "1 1 1", "1 1", "RECURSIVE", "100", "0"}, false, true, false, false, 100.0f,
                false},
           Case{{"EXPLICIT", "SPECIFIC", "1 1 1", "RECURSIVE", "INFINITE"}, false, true, false, false, 3.0f, true},
           Case{{"EXPLICIT", "SPECIFIC", "1 1 1", "! a remark", "EXPLICIT", "RANDOM 50"}, true, false, true, false,
                50.0f, false},
           Case{{"EXPLICIT", "SPECIFIC", "1 1 1", "EXPLICIT", "SPECIFIC", "1 1"}, true, false, false, false, 2.0f, false},
           Case{{"RECURSIVE", "100", "0", "EXPLICIT", "SPECIFIC", "1 1 1 1"}, true, false, false, false, 4.0f, false},
       }) {
    // All the lines are joined for the trace, because several cases end in the same line and the
    // last one alone would not tell them apart.
    std::string trace;
    for (const std::string& l : c.stacking) trace += l + " / ";
    SCOPED_TRACE(trace);
    Flts_Input input;
    input.with("STACKING", c.stacking);
    const Reading r = read(input);
    ASSERT_TRUE(r.ok) << Model.input_error_message;
    EXPECT_EQ(Model.explicit_stacking, c.explicit_stacking);
    EXPECT_EQ(Model.recursive_stacking, c.recursive_stacking);
    EXPECT_EQ(Model.random_sequence, c.random);
    EXPECT_EQ(Model.semirandom_sequence, c.semirandom);
    // This flag has to follow the final kind: after RANDOM and then RECURSIVE it must be false
    // again, or a sequence would still be drawn for a crystal that has none.
    EXPECT_EQ(Model.draws_random_sequence, c.random || c.semirandom);
    EXPECT_EQ(Model.num_layers, c.layers);
    // RECURSIVE, INFINITE and then EXPLICIT must turn this off again, as an explicit stack has a
    // definite number of layers.
    EXPECT_EQ(Model.infinite_thickness, c.infinite);
  }
}

// A line of values or codes whose keyword line is left out (the ATOM line
// of its atom dropped, an LT or CELL line dropped) is refused at its line,
// in every section that has such lines, never passed over.
TEST(FltsLines, ALineOfCodesWithoutItsKeywordLineIsRefusedAtItsLine) {
  struct Case {
    std::string section;
    Lines body;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0", "0 0 0 0 0"},
            "ERROR: a line of values or refinement codes without its ATOM line at line 18: 0 0 0 0 0"},
           {"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0", "1/3 2/3 0.5 1 1"},
            "ERROR: a line of values or refinement codes without its ATOM line at line 18: 1/3 2/3 0.5 1 1"},
           {"TRANSITIONS", {"LT 1 0 0 1", "0 0 0 0", "0 0 0 0"},
            "ERROR: a line of values or refinement codes without its LT or FW line at line 24: 0 0 0 0"},
           {"STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"},
            "ERROR: a line of values or refinement codes without its CELL or LWIDTH line at line 11: 0 0 0 0"},
           {"INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5406", "GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0",
                             "0 0 0"},
            "ERROR: a line of values or refinement codes without its ABERRATIONS or profile line at line 8: 0 0 0"},
           {"STACKING", {"RECURSIVE", "100", "0", "0"},
            "ERROR: a line of values or refinement codes without its EXPLICIT or RECURSIVE line at line 22: 0"},
           // No keyword of the CALCULATION section takes such a line, nor
           // does one of EXPERIMENTAL beyond the lines its keyword takes.
           {"CALCULATION", {"SIMULATION", "POWDER 10 100 0.02", "    0 0 0"},
            "ERROR: a line of values or refinement codes without its keyword line at line 27: 0 0 0"},
           {"CALCULATION", {"SIMULATION", "    0 0 0", "POWDER 10 100 0.02"},
            "ERROR: a line of values or refinement codes without its keyword line at line 26: 0 0 0"},
           {"CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20", "1/2", "TOL 0.0001", "NPRINT 1"},
            "ERROR: a line of values or refinement codes without its keyword line at line 28: 1/2"},
           {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS", "BGRCHEB 1", "1", "0", "0 0"},
            "ERROR: a line of values or refinement codes without its BGRCHEB or EXCLUDED_REGIONS line at line 36: 0 0"},
           {"EXPERIMENTAL", {"FILE obs.dat 1 0", "FFORMAT XYS", "EXCLUDED_REGIONS 1", "10 12", "14 16", "BGRINTER b.dat"},
            "ERROR: a line of values or refinement codes without its BGRCHEB or EXCLUDED_REGIONS line at line 35: 14 "
            "16"},
       }) {
    SCOPED_TRACE(c.message);
    Flts_Input input;
    if (c.section == "EXPERIMENTAL") input.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001", "NPRINT 1"});
    // The LMA case among these has no EXPERIMENTAL section at all. The stray 1/2 is still what
    // must be reported, so the line has to be refused before a missing section is.
    input.with(c.section, c.body);
    // The messages contain " at line ", so expect_outcome compares them whole and not only by
    // their beginning.
    expect_outcome(read(input), false, c.message);
  }
}

// A crystal of fixed thickness is a whole number of layers: RECURSIVE 2.5
// with a code of 0 is refused naming its line; a count that is refined (a
// code not 0) is a value of the fit and is read as written.
TEST(FltsLines, AFixedRecursiveCountIsAWholeNumberOfLayers) {
  // An empty message on a refused case means that only the reason is checked, in the loop below,
  // and not the exact text and place.
  struct Case {
    Lines stacking;
    bool ok;
    std::string message;
  };
  // Stored as a float, 16777213.5 would round to 16777214 and pass as whole, which is why the
  // digits as written must decide. The pair 2.5 with code 0 and 2.5 with code 11 shows that the
  // code alone settles whether a half is allowed, so the count can be judged only once the line
  // after it is known.
  for (const Case& c : std::vector<Case>{
           {{"RECURSIVE", "2.5", "0"}, false,
            "ERROR reading the number of layers in the crystal: '2.5' is not a whole number (a crystal of fixed "
            "thickness is a whole number of layers) at line 20: 2.5"},
           {{"RECURSIVE", "1022.9", "0"}, false, ""},
           {{"RECURSIVE", "25e-1", "0"}, false, ""},
           {{"RECURSIVE", "3", "0"}, true, ""},
           {{"RECURSIVE", "30e-1", "0"}, true, ""},
           {{"RECURSIVE", "2.5", "11"}, true, ""},
           // Judged as written, not as a single real holds it: beyond 2^23 a
           // real has no halves, and beyond 16777214 a whole count is the
           // infinite crystal.
           {{"RECURSIVE", "16777213.5", "0"}, false, ""},
           {{"RECURSIVE", "16777214.4", "0"}, false, ""},
           {{"RECURSIVE", "16777214.5", "0"}, false, ""},
           {{"RECURSIVE", "16777215.5", "0"}, false, ""},
           {{"RECURSIVE", "16777214", "0"}, true, ""},
           {{"RECURSIVE", "16777215", "0"}, true, ""},
           {{"RECURSIVE", "1e30", "0"}, true, ""},
       }) {
    // The count and the code together name a case, since 2.5 appears with both 0 and 11.
    SCOPED_TRACE(c.stacking[1] + " " + c.stacking[2]);
    Flts_Input input;
    input.with("STACKING", c.stacking);
    const Reading r = read(input);
    expect_outcome(r, c.ok, c.message);
    if (!c.ok) {
      // Needed for the cases with an empty message, for which expect_outcome looks only at the
      // result.
      EXPECT_NE(Model.input_error_message.find("is not a whole number"), std::string::npos) << Model.input_error_message;
      // After a refusal the Model does not describe a crystal, so the checks of thickness below
      // apply to accepted counts only.
      continue;
    }
    // A whole count up to 16777214 is that crystal; a thicker one, the
    // infinite crystal, with the warning that says so.
    const double count = std::stod(c.stacking[1]);
    // The limit itself is still finite: 16777214 gives false, 16777215 gives true, as does 1e30.
    // The comparison is made on a double, which holds the counts around the limit exactly.
    EXPECT_EQ(Model.infinite_thickness, count > 16777214.0);
    // Tests both ways at once: the warning must appear beyond the limit and must not appear at or
    // below it.
    EXPECT_EQ(r.console.find("is taken as infinitely thick") != std::string::npos, count > 16777214.0) << r.console;
    // For a thicker crystal no count is compared, since only infinite_thickness describes it.
    if (count <= 16777214.0) {
      // Equality is exact because a float holds every whole number up to 2^24 = 16777216, and 2.5
      // as well, the refined count that is kept with its half.
      EXPECT_EQ(Model.num_layers, static_cast<float>(count));
    }
  }
}

}  // namespace
