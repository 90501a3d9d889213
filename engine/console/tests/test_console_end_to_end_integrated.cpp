// The console engine on single-crystal data, as a user runs it: a
// calculation run (Cry 4) of a small monoclinic structure writes its
// integrated intensities as <code>.int, with agreement factors of 0; a
// refinement from perturbed positions, displacement parameters, scale and
// extinction reads that file as its observations and converges, as the
// engine declares it, to the values the intensities were made from.
#include <gtest/gtest.h>

#include <algorithm>  // find_if
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console_end_to_end.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine::console_test;
namespace fio = tlvr::fortran_io;

// P 21/c with Fe (anisotropic, an anomalous scatterer of Cu radiation) and
// two oxygens on general positions; X-rays (Job 0), Shelx-like isotropic
// extinction. {cry} 4 calculates, 1 refines.
const std::string crystal_pcr = R"(COMM P21/c crystal, X-rays
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   0   0   0   0   0   0   0   {cry}   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  {ncy}  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
     {refined}    !Number of refined parameters
P21/c phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
P 1 21/c 1               <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     {x_fe}  {y_fe}  {z_fe}  0.00000  1.00000   0   0   2    0
              {c_fe}      0.00      0.00
  {b11}  {b22}  {b33}  {b12}  {b13}  {b23}
  {c_b}
O1     O      {x_o1}  0.12000  0.07000  {b_o1}  1.00000   0   0   0    0
              {c_o1}
O2     O      0.77000  {y_o2}  0.21000  {b_o2}  1.00000   0   0   0    0
              {c_o2}
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
  {scale}    0.00000    0.00000    0.00000    0.00000    0.00000    1
  {c_scale}       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
  {ext1}    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   1
  {c_ext1}       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   5.200000   6.100000   7.300000  90.000000 104.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
{closing})";

const std::map<std::string, std::string> truth = {
    {"x_fe", "0.12000"}, {"y_fe", "0.23000"}, {"z_fe", "0.34000"}, {"b11", "0.00500"}, {"b22", "0.00350"},
    {"b33", "0.00250"},  {"b12", "0.00030"},  {"b13", "0.00060"},  {"b23", "-0.00020"}, {"x_o1", "0.41000"},
    {"b_o1", "0.80000"}, {"y_o2", "0.38000"}, {"b_o2", "0.90000"}, {"scale", "2.00000"}, {"ext1", "0.01000"}};

std::string calculation_file() {
  std::map<std::string, std::string> v = truth;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"cry", "4"},
           {"ncy", "  1"},
           {"refined", " 0"},
           {"c_fe", "  0.00     0.00     0.00"},
           {"c_b", "0.00 0.00 0.00 0.00 0.00 0.00"},
           {"c_o1", "  0.00     0.00     0.00     0.00     0.00"},
           {"c_o2", "  0.00     0.00     0.00     0.00     0.00"},
           {"c_scale", "  0.00"},
           {"c_ext1", "  0.00"},
           {"closing", "!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat\n  1.5406  0  0  0.0  0.0  0\n"}})
    v[key] = value;
  return filled(crystal_pcr, v);
}

// Every refined value off its truth: positions by 0.005 to 0.01, the betas by
// a third, the isotropic B by 0.3 to 0.4, the scale by 25 %, the extinction
// parameter by a factor 3.
std::string refinement_file() {
  std::map<std::string, std::string> v = {
      {"cry", "1"},
      {"ncy", " 25"},
      {"refined", "15"},
      {"x_fe", "0.11500"},
      {"y_fe", "0.23600"},
      {"z_fe", "0.33500"},
      {"c_fe", " 11.00    21.00    31.00"},
      {"b11", "0.00350"},
      {"b22", "0.00450"},
      {"b33", "0.00180"},
      {"b12", "0.00000"},
      {"b13", "0.00100"},
      {"b23", "0.00000"},
      {"c_b", "41.00 51.00 61.00 71.00 81.00 91.00"},
      {"x_o1", "0.41800"},
      {"c_o1", "101.00     0.00     0.00   111.00     0.00"},
      {"b_o1", "1.20000"},
      {"y_o2", "0.37200"},
      {"c_o2", "  0.00   121.00     0.00   131.00     0.00"},
      {"b_o2", "0.50000"},
      {"scale", "1.50000"},
      {"c_scale", "141.00"},
      {"ext1", "0.00300"},
      {"c_ext1", "151.00"},
      {"closing", ""}};
  return filled(crystal_pcr, v);
}

TEST(ConsoleEndToEndIntegrated, CalculatedSingleCrystalIntensitiesRefineBackToTheirStructure) {
  const Program_Directory dir;
  dir.write("calc.pcr", calculation_file());
  const Program_Result made = dir.start(px2k, {"calc"});
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_TRUE(fs::exists(dir.run() / "calc.int"));
  const Lines written = lines_of(file_text(dir.run() / "calc.int"));
  ASSERT_GT(written.size(), 100u);
  EXPECT_EQ(written[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(written[2], "!  Lambda  Itypdata  iPow ");
  EXPECT_EQ(written[3], "  1.5406       0       0");
  // The calculation is its own observation: every factor 0.
  const Listing calc = listing_of(dir.run() / "calc.out");
  for (const std::string prefix :
       {" =>    RF2 -factor :", " =>    RF2w-factor :", " =>    RF  -factor :", " =>    Chi2(Intens):"}) {
    const std::vector<double> v = factor_values(calc.lines, prefix);
    ASSERT_FALSE(v.empty()) << prefix;
    EXPECT_EQ(v.back(), 0.0) << prefix;
  }

  dir.write("refine.pcr", refinement_file());
  const Program_Result run = dir.start(px2k, {"refine", "calc"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  const Listing out = listing_of(dir.run() / "refine.out");
  const std::map<std::string, double> expected = {
      {"X_Fe", 0.12},     {"Y_Fe", 0.23},     {"Z_Fe", 0.34},     {"bet11_Fe", 0.005},  {"bet22_Fe", 0.0035},
      {"bet33_Fe", 0.0025}, {"bet12_Fe", 0.0003}, {"bet13_Fe", 0.0006}, {"bet23_Fe", -0.0002}, {"X_O1", 0.41},
      {"Biso_O1", 0.8},   {"Y_O2", 0.38},     {"Biso_O2", 0.9},   {"Scale1", 2.0},    {"Ext1", 0.01}};
  for (const auto& [name, value] : expected) {
    const std::optional<Refined> refined = final_parameter(out.lines, name);
    ASSERT_TRUE(refined.has_value()) << name << " is not among the refined parameters:\n" << final_list(out.lines);
    // The observations are exact to their last written digit.
    EXPECT_NEAR(refined->value, value, 1.0e-5 + 1.0e-4 * std::fabs(value)) << name;
  }
  const std::vector<double> rf2 = factor_values(out.lines, " =>    RF2 -factor :");
  ASSERT_FALSE(rf2.empty());
  EXPECT_LT(rf2.back(), 1.0e-3);
}

// The intensities of the crystal calculated by px2k (Cry 4) in the run
// directory: the lines of calc.int.
Lines calculated_intensities(const Program_Directory& dir) {
  dir.write("calc.pcr", calculation_file());
  const Program_Result made = dir.start(px2k, {"calc"});
  EXPECT_EQ(made.status, 0) << made.output;
  return lines_of(file_text(dir.run() / "calc.int"));
}

// The reflection lines of an integrated-intensity file (h, k, l, the
// observation, its sigma, the scale code and the rest of the line) after
// its five header lines.
struct Int_Reflection {
  std::array<int, 3> hkl{};
  double observed = 0.0, sigma = 0.0;
  int code = 0;
  std::string rest;
};
std::vector<Int_Reflection> int_reflections(const Lines& file) {
  std::vector<Int_Reflection> r;
  for (std::size_t i = 5; i < file.size(); ++i) {
    const std::string& l = file[i];
    Int_Reflection x;
    for (std::size_t c = 0; c < 3; ++c) x.hkl[c] = std::stoi(l.substr(4 * c, 4));
    x.observed = std::stod(l.substr(12, 13));
    x.sigma = std::stod(l.substr(25, 13));
    x.code = std::stoi(l.substr(38, 3));
    x.rest = l.substr(41);
    r.push_back(x);
  }
  return r;
}
std::string int_file(const Lines& file, const std::vector<Int_Reflection>& reflections) {
  std::string text;
  for (std::size_t i = 0; i < 5; ++i) text += file[i] + "\n";
  for (const Int_Reflection& x : reflections)
    text += fio::fmt("(3I4,2F13.4,I3)", x.hkl, x.observed, x.sigma, x.code) + x.rest + "\n";
  return text;
}

// The files the format's writers wrote, read back as a user's run reads
// them: the calculation's .int with its four reals after the code, with two
// of them (as an earlier build wrote it) and with none, and the same
// reflections as a reflection file of the Hkl 4 layout (its format line
// declaring three reals its lines do not give). Each refines, as the whole
// file does, to the structure the intensities were made from: the reals a
// line leaves out are blank columns, read as 0.
TEST(ConsoleEndToEndIntegrated, TheFilesTheFormatsWritersWriteReadBackWithTheRealsTheyGive) {
  const Program_Directory dir;
  const Lines calculated = calculated_intensities(dir);
  const std::vector<Int_Reflection> reflections = int_reflections(calculated);
  ASSERT_GT(reflections.size(), 40u);
  const auto cut_lines = [&](std::size_t columns) {
    Lines file = calculated;
    for (std::size_t i = 5; i < file.size(); ++i) file[i] = file[i].substr(0, std::min(file[i].size(), columns));
    return file;
  };
  // The Hkl 4 layout: (3i4,2f14.4,i4), its lines to the code.
  Lines hkl4 = {calculated[0], "(3i4,2f14.4,i4,3f8.4)", calculated[2], calculated[3], calculated[4]};
  for (const Int_Reflection& x : reflections)
    hkl4.push_back(fio::fmt("(3I4,2F14.4,I4)", x.hkl, x.observed, x.sigma, x.code));
  struct Case {
    std::string name;
    Lines file;
  };
  const std::vector<Case> cases = {{"the four reals after the code", calculated},
                                   {"two reals after the code", cut_lines(57)},
                                   {"no real after the code", cut_lines(41)},
                                   {"a reflection file of the Hkl 4 layout", hkl4}};
  const std::string refine = refinement_file();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("calc.int", joined(c.file));
    dir.write("refine.pcr", refine);
    const Program_Result run = dir.start(px2k, {"refine", "calc"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
    const Listing out = listing_of(dir.run() / "refine.out");
    for (const auto& [name, value] : std::map<std::string, double>{
             {"X_Fe", 0.12}, {"X_O1", 0.41}, {"Biso_O2", 0.9}, {"Scale1", 2.0}, {"Ext1", 0.01}}) {
      const std::optional<Refined> refined = final_parameter(out.lines, name);
      ASSERT_TRUE(refined.has_value()) << name << "\n" << final_list(out.lines);
      EXPECT_NEAR(refined->value, value, 1.0e-5 + 1.0e-4 * std::fabs(value)) << name;
    }
  }
}

// The control file with output flag k of the line after "!Ipr Ppl Ioc"
// (0 Ipr ... 4 Pcr ... 14 Fou) set to the value.
std::string with_output_flag(std::string pcr, std::size_t k, int value) {
  const std::string head = "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  const std::size_t at = pcr.find(head);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return pcr;
  pcr.replace(at + head.size() + 4 * k, 4, fio::fmt("(I4)", value));
  return pcr;
}

// The scale lines of the crystal: 24 factors in four lines of six with
// their codewords.
std::string twenty_four_scale_lines(const std::vector<double>& scale, const std::vector<double>& codes) {
  std::string text = "!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale\n";
  for (std::size_t first = 0; first < 24; first += 6) {
    if (first > 0) text += "!   Scale" + std::to_string(first + 1) + " .. Scale" + std::to_string(first + 6) + "\n";
    for (std::size_t j = first; j < first + 6; ++j) text += fio::fmt("(F11.5)", scale[j]);
    text += (first == 0 ? "    24\n" : "\n");
    for (std::size_t j = first; j < first + 6; ++j) text += fio::fmt("(F11.2)", codes[j]);
    text += "\n";
  }
  return text;
}

// 24 scale factors, as a data set measured in 24 batches has them: the
// intensities the engine calculated (Cry 4, scale 2) are given the scale
// codes 1 to 24 in turn and the scale of their code, Sc_j = 1 + j/20; a
// refinement of the 24 factors alone from 1.0, written as a hand-made file
// writes them (zeros on the x-Lambda/2 line after the cell), refines every
// one of them back. The control file it rewrites (Pcr 1) holds the 24
// refined factors and starts a run that converges at once to them again.
TEST(ConsoleEndToEndIntegrated, TwentyFourScaleFactorsRefineBack) {
  const Program_Directory dir;
  const Lines calculated = calculated_intensities(dir);
  std::vector<Int_Reflection> reflections = int_reflections(calculated);
  ASSERT_GT(reflections.size(), 96u);
  std::vector<double> batch_scale, start(24, 1.0), codes;
  for (int j = 1; j <= 24; ++j) {
    batch_scale.push_back(1.0 + j / 20.0);
    codes.push_back(10.0 * j + 1.0);
  }
  for (std::size_t i = 0; i < reflections.size(); ++i) {
    Int_Reflection& x = reflections[i];
    x.code = static_cast<int>(i % 24) + 1;
    x.observed *= batch_scale[static_cast<std::size_t>(x.code - 1)] / 2.0;
  }
  dir.write("batches.int", int_file(calculated, reflections));

  std::map<std::string, std::string> v = truth;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"cry", "1"}, {"ncy", " 20"}, {"refined", "24"}, {"c_fe", "  0.00     0.00     0.00"},
           {"c_b", "0.00 0.00 0.00 0.00 0.00 0.00"}, {"c_o1", "  0.00     0.00     0.00     0.00     0.00"},
           {"c_o2", "  0.00     0.00     0.00     0.00     0.00"}, {"c_ext1", "  0.00"}, {"c_scale", "  0.00"},
           {"closing", ""}})
    v[key] = value;
  std::string pcr = filled(crystal_pcr, v);
  const std::size_t from = pcr.find("!   Scale1"), to = pcr.find("!   Ext1");
  ASSERT_NE(from, std::string::npos);
  pcr.replace(from, to - from, twenty_four_scale_lines(start, codes));
  ASSERT_NE(pcr.find("!  Lambda/2    Chiral   ...\n   0.00000    0.00000    0.00000    0.00000    0.00000\n"),
            std::string::npos);
  dir.write("batches.pcr", with_output_flag(pcr, 4, 1));  // Pcr 1: the control file is rewritten

  for (int run_number = 1; run_number <= 2; ++run_number) {
    SCOPED_TRACE(run_number == 1 ? "from 1.0" : "from the rewritten control file");
    const Program_Result run = dir.start(px2k, {"batches", "batches"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
    EXPECT_EQ(run.output.find("Hole"), std::string::npos) << run.output;
    const Listing out = listing_of(dir.run() / "batches.out");
    for (int j = 1; j <= 24; ++j) {
      const std::string name = "Scale" + std::to_string(j);
      const std::optional<Refined> refined = final_parameter(out.lines, name);
      ASSERT_TRUE(refined.has_value()) << name << " is not among the refined parameters:\n" << final_list(out.lines);
      EXPECT_NEAR(refined->value, batch_scale[static_cast<std::size_t>(j - 1)],
                  2.0e-4 * batch_scale[static_cast<std::size_t>(j - 1)])
          << name;
      EXPECT_GT(refined->sigma, 0.0) << name;
    }
    if (run_number == 1) {
      // The rewritten control file: the last six factors on their line.
      const Lines rewritten = lines_of(file_text(dir.run() / "batches.pcr"));
      const auto head = std::find_if(rewritten.begin(), rewritten.end(),
                                     [](const std::string& l) { return starts_with(l, "!   Sc19       Sc20"); });
      ASSERT_NE(head, rewritten.end()) << file_text(dir.run() / "batches.pcr");
      const std::vector<double> last = numbers_in(*(head + 1));
      ASSERT_EQ(last.size(), 6u) << *(head + 1);
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(last[k], batch_scale[18 + k], 1.0e-3) << *(head + 1);
    }
  }
}

// The Fourier file (Fou 1: h, k, l, Fc, phase, Fo, sigma(F)) of a refinement
// against observations given with sigma(F^2) = 5 % of F^2: every line holds
// sigma(F) = sigma(F^2)/(2F), 2.5 % of its F.
TEST(ConsoleEndToEndIntegrated, TheFourierFileHoldsTheDeviationOfF) {
  const Program_Directory dir;
  const Lines calculated = calculated_intensities(dir);
  ASSERT_GT(calculated.size(), 100u);
  std::vector<Int_Reflection> reflections = int_reflections(calculated);
  for (Int_Reflection& x : reflections) x.sigma = 0.05 * x.observed;
  dir.write("obs.int", int_file(calculated, reflections));
  dir.write("refine.pcr", with_output_flag(refinement_file(), 14, 1));  // Fou 1
  const Program_Result run = dir.start(px2k, {"refine", "obs"});
  ASSERT_EQ(run.status, 0) << run.output;
  const Lines fourier = lines_of(file_text(dir.run() / "refine.fou"));
  ASSERT_GT(fourier.size(), 100u);
  EXPECT_TRUE(starts_with(fourier[0], " Phase no.:   1 P21/c phase"));
  for (std::size_t i = 1; i < fourier.size(); ++i) {
    const std::vector<double> v = numbers_in(fourier[i]);
    ASSERT_EQ(v.size(), 4u) << fourier[i];
    const double fo = v[2], sigma_f = v[3];
    EXPECT_NEAR(sigma_f, 0.025 * fo, 6.0e-5 + 1.0e-5 * fo) << fourier[i];
  }
}

// A refinement started with the displacement parameter of O1 far below
// anything physical (-45 A^2) overflows its calculated intensities in cycle
// 2: the run stops there as diverged, and its listing holds no value that is
// not finite but the chi2 the divergence message names; the final output
// writes the parameters the first cycle calculated, the last with finite
// agreement factors.
TEST(ConsoleEndToEndIntegrated, ADivergingRunStopsAtItsFirstCycleThatIsNotFinite) {
  const Program_Directory dir;
  calculated_intensities(dir);
  std::string diverging = refinement_file();
  const std::string b = "  1.20000  1.00000";
  ASSERT_NE(diverging.find(b), std::string::npos);
  diverging.replace(diverging.find(b), b.size(), " -45.0000  1.00000");
  dir.write("refine.pcr", diverging);
  const Program_Result run = dir.start(px2k, {"refine", "calc"});
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("==> Strong DIVERGENCE!!, at cycle no.:       2"), std::string::npos) << run.output;
  EXPECT_FALSE(screen_has_prefix(run, " => Convergence reached")) << run.output;
  const Listing out = listing_of(dir.run() / "refine.out");
  EXPECT_TRUE(out.has(" => The agreement factors of cycle 2 are not finite: the run ends with the parameters of "
                      "cycle 1, the last with finite values"))
      << run.output;
  for (const std::string& line : out.lines) {
    if (starts_with(line, " => Chi2__Current:")) continue;
    EXPECT_EQ(line.find("Infinity"), std::string::npos) << line;
    EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
  }
  const std::optional<Refined> biso = final_parameter(out.lines, "Biso_O1");
  ASSERT_TRUE(biso.has_value()) << final_list(out.lines);
  EXPECT_NEAR(biso->value, -45.0, 1.0e-4);
  const std::optional<Refined> scale = final_parameter(out.lines, "Scale1");
  ASSERT_TRUE(scale.has_value());
  EXPECT_NEAR(scale->value, 1.5, 1.0e-5);
}

// A reflection file that does not hold what a run needs is refused naming
// the file and the line, and the run writes nothing: a damaged line in the
// middle (once the silent end of the data), an intensity that is no finite
// number, the batch numbers of a SHELX file read as scale codes when the
// control file gives one scale, and a line cut short in the middle or at the
// end of the file (once read with sigma 0, or the intensity cut to its
// first digits).
TEST(ConsoleEndToEndIntegrated, AReflectionLineThatCannotBeUsedStopsTheRunNamingTheFileAndLine) {
  const Program_Directory dir;
  const Lines calculated = calculated_intensities(dir);
  const std::vector<Int_Reflection> reflections = int_reflections(calculated);
  ASSERT_GT(reflections.size(), 40u);
  const std::size_t middle = reflections.size() / 2;
  const int line = static_cast<int>(5 + middle + 1);
  struct Case {
    const char* name;
    std::string damaged_line;  // "" when only the codes change
    bool batches;
    std::string said;
    std::size_t cut = 0;  // the line cut to this many characters
    bool last = false;    // the last reflection line instead of the middle one
  };
  const int last_line = static_cast<int>(calculated.size());
  const std::vector<Case> cases = {
      {"a damaged number", "   1   1   1      5200x.5    1260.8700  1", false,
       "calc.int, line " + std::to_string(line) + ": the line does not read by the format"},
      {"a nan intensity", "   1   1   1          nan       2.0000  1", false,
       "calc.int, line " + std::to_string(line) + ", reflection     1    1    1: the observation NaN"},
      {"an intensity of 1e38", "   1   1   1    1.000E+38       2.0000  1", false,
       "the observation 0.10000E+39 is no finite number within 1.8E+19"},
      {"batch numbers", "", true,
       "calc.int, line 7, reflection " + fio::fmt("(3I5)", reflections[1].hkl) +
           ": its code 2 names scale factor 2, but phase 1 declares 1 scale factor in pattern 1"},
      {"a line cut after its intensity", "", false,
       "calc.int, line " + std::to_string(line) +
           ": the line ends at column 25, inside or before the field of its sigma (columns 26-38 of the format",
       25},
      {"a line cut inside its intensity", "", false,
       "calc.int, line " + std::to_string(line) +
           ": the line ends at column 18, inside or before the field of the observation (columns 13-25", 18},
      {"the last line cut after its intensity", "", false,
       "calc.int, line " + std::to_string(last_line) + ": the line ends at column 25", 25, true},
      // A field up to the code left blank, the columns kept (once an
      // observation of 0, a sigma of 0 or an excluded reflection), and a
      // sigma below zero.
      {"a blank observation", "   1   1   1" + std::string(13, ' '), false,
       "calc.int, line " + std::to_string(line) +
           ": the field of the observation (columns 13-25 of the format (3i4,2f13.4,i3,4f8.4)) holds no number"},
      {"a blank sigma", "   1   1   1       5.0000" + std::string(13, ' '), false,
       "calc.int, line " + std::to_string(line) + ": the field of its sigma (columns 26-38 of the format"},
      {"a blank code", "   1   1   1       5.0000       2.0000   ", false,
       "calc.int, line " + std::to_string(line) + ": the field of the code (columns 39-41 of the format"},
      {"a sigma below zero", "   1   1   1       5.0000      -0.1000  1", false,
       "calc.int, line " + std::to_string(line) + ", reflection     1    1    1: the standard deviation -0.10000 is below zero"},
  };
  const std::string refine = refinement_file();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines file = calculated;
    if (c.batches) {
      std::vector<Int_Reflection> batches = reflections;
      for (std::size_t i = 0; i < batches.size(); ++i) batches[i].code = static_cast<int>(i % 24) + 1;
      file = lines_of(int_file(calculated, batches));
    } else if (c.cut > 0) {
      std::string& cut = file.at(static_cast<std::size_t>((c.last ? last_line : line) - 1));
      cut = cut.substr(0, c.cut);
    } else {
      // The damaged fields in place of the line's first ones, its other
      // fields as written.
      std::string& damaged = file.at(static_cast<std::size_t>(line - 1));
      damaged = c.damaged_line + damaged.substr(std::min(damaged.size(), c.damaged_line.size()));
    }
    dir.write("calc.int", joined(file));
    dir.write("refine.pcr", refine);
    const Program_Result run = dir.start(px2k, {"refine", "calc"});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Normal end"), std::string::npos) << run.output;
    EXPECT_EQ(file_text(dir.run() / "refine.pcr"), refine);
    EXPECT_FALSE(fs::exists(dir.run() / "refine.new"));
  }
}

// A refinement of intensities with Hkl 1, 2 or 3 writes no reflection file
// (an empty one once) and says why: the reflections, observed and
// calculated, are in the listing. A reflection file an earlier run of the
// engine left under the name (the empty one of an earlier build, the list
// of a powder refinement of the same code, and its "_report" twin) is
// removed, and the run says so; a file of the user's under the name (the
// crystal's intensities as a SHELX .hkl) is kept.
TEST(ConsoleEndToEndIntegrated, ARefinementOfIntensitiesWritesNoReflectionFileAndSaysWhy) {
  struct Earlier {
    std::string what, text, beside;
    bool removed;
  };
  const std::string engines_list =
      ">Phase no.:   1 Calc             42 reflections, N&T:        0    0.00    (The # of eff. reflections may be "
      "lower)\n!  SPGR: P 21/c;  CELL:      5.00000     6.00000     7.00000    90.00000   100.00000    90.00000\n";
  const std::string users_data = "   1   1   1  123.45    1.23\n   2   0   0   45.60    0.80\n";
  const std::vector<Earlier> earlier = {
      {"no file", "", "", true},
      {"an empty file of an earlier build", "", "", true},
      {"the list of an earlier run, and its twin", engines_list, engines_list, true},
      {"the user's data", users_data, "", false},
  };
  const Program_Directory dir;
  calculated_intensities(dir);
  for (const int hkl : {1, 2, 3})
    for (std::size_t e = 0; e < earlier.size(); ++e) {
      const Earlier& before = earlier[e];
      SCOPED_TRACE("Hkl " + std::to_string(hkl) + ", " + before.what);
      fs::remove(dir.run() / "refine.hkl");
      fs::remove(dir.run() / "refine_report.hkl");
      if (e > 0) dir.write("refine.hkl", before.text);
      if (!before.beside.empty()) dir.write("refine_report.hkl", before.beside);
      dir.write("refine.pcr", with_output_flag(refinement_file(), 13, hkl));
      const Program_Result run = dir.start(px2k, {"refine", "calc"});
      ASSERT_EQ(run.status, 0) << run.output;
      const std::string said = " => Hkl " + std::to_string(hkl) +
                               " of pattern 1: no reflection file is written for integrated intensities";
      EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
      EXPECT_NE(file_text(dir.run() / "refine.out").find(said), std::string::npos);
      EXPECT_FALSE(fs::exists(dir.run() / "refine_report.hkl"));
      const std::string removed = " => The reflection file refine.hkl of an earlier run is removed";
      if (before.removed) {
        EXPECT_FALSE(fs::exists(dir.run() / "refine.hkl"));
        EXPECT_EQ(run.output.find(removed) != std::string::npos, e > 0) << run.output;
      } else {
        EXPECT_EQ(file_text(dir.run() / "refine.hkl"), before.text);
        EXPECT_EQ(run.output.find(removed), std::string::npos) << run.output;
      }
    }
}

// The Fourier program's input of a refinement of intensities and the
// reflection file beside it run as a pair, for every value of Fou that
// writes the input (Fou 5 merges the equivalent reflections first).
TEST(ConsoleEndToEndIntegrated, TheFourierInputOfIntensitiesRunsWithItsReflectionFile) {
  const Program_Directory dir;
  calculated_intensities(dir);
  for (const int fou : {3, -3, 4, 5, 6, -6, 8}) {
    SCOPED_TRACE("Fou " + std::to_string(fou));
    dir.write("refine.pcr", with_output_flag(refinement_file(), 14, fou));
    const Program_Result run = dir.start(px2k, {"refine", "calc"});
    ASSERT_EQ(run.status, 0) << run.output;
    if (fou == 5) {
      EXPECT_TRUE(fs::exists(dir.run() / "refine.mrg"));
    }
    const Lines rows = lines_of(file_text(dir.run() / "refine.fou"));
    ASSERT_GT(rows.size(), 50u);
    // h k l and three reals on each row.
    for (const std::string& row : rows) EXPECT_EQ(numbers_in(row).size(), 3u) << row;
    const Fourier_Run map = run_fourier(dir, "refine");
    EXPECT_EQ(map.status, 0) << map.listing;
    EXPECT_TRUE(map.finished_ok()) << map.listing;
    EXPECT_EQ(map.reflections_used, static_cast<int>(rows.size())) << map.listing;
  }
}

}  // namespace
