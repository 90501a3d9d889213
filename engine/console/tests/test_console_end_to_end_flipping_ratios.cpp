// The console engine on polarised-neutron flipping ratios of a phase whose
// atoms carry models of their magnetisation density, as a user runs it: the
// ratios of an orthorhombic crystal with an MPOL iron and a d-orbital cobalt
// calculated by the engine (a run of the true model against a file of
// dummy ratios), then refined back from poor populations, amplitudes, phase,
// charge and extinction, converging as the engine declares it to the values
// they were made from. The run ends with the magnetisation-density maps of
// the phase: the binary map read back, the VTK grid read by an outside
// reader, and the density integrating to the refined population of the
// orbital times the operators of the group.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../integrated/tests/flipping_ratio_reflections.h"
#include "console_end_to_end.h"
#include "tlvr_density_maps.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine::console_test;
namespace fio = tlvr::fortran_io;

// P 21 21 21 with Fe3+ (MPOL: <j0> and <j2> weights), a cobalt whose density
// is one d orbital (QUAD, Slater r^3 exp(-Zeff r), all five amplitudes with
// their phases) and an oxygen; neutrons of 0.84 A, Shelx-like extinction.
const std::string flipping_pcr = R"(COMM Flipping ratios of model densities
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   {fou}   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  {ncy}  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
     {refined}    !Number of refined parameters
Model densities
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0  10   4   0   0   0         0.000   0   5   0
P 21 21 21               <--Space group symbol
!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ   N_t Spc /Codes
Fe3    MPOL  0   0   0.12000  0.23000  0.34000  0.30000  1.00000   4   0
              0.00     0.00     0.00     0.00     0.00
  {p0}  {p2}  -0.20000  0.05000  0.00000  0.00000  0.00000
  {c_p0}  {c_p2}  0.00  0.00  0.00  0.00  0.00
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
  0.00  0.00  0.00  0.00  0.00  0.00  0.00
Co2    QUAD  0   0   0.61000  0.17000  0.81000  0.40000  1.00000   4   0
              0.00     0.00     0.00     0.00     0.00
  {occ}  0.60000  0.30000  20.00000  {a21}  {phi21}  0.20000
  {c_occ}  0.00  0.00  0.00  {c_a21}  {c_phi21}  0.00
  -15.00000  {a20}  10.00000  {zeff}  0.00000  0.00000  0.00000
  0.00  {c_a20}  0.00  {c_zeff}  0.00  0.00  0.00
  0  -3  0  0  0  0
  0.0  0.0  0.0  1.0
O1     O     0   0   0.45000  0.05000  0.60000  0.60000  1.00000   0   0
              0.00     0.00     0.00     0.00     0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
  {ext1}    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   1
  {c_ext1}       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   6.100000   7.200000   8.300000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
)";

const std::map<std::string, std::string> truth = {
    {"p0", "2.10000"},  {"p2", "0.40000"},     {"occ", "1.80000"},   {"a21", "0.40000"},
    {"phi21", "35.00000"}, {"a20", "0.50000"}, {"zeff", "3.50000"}, {"ext1", "2.00000"}};

const std::map<std::string, std::string> no_codes = {{"c_p0", "0.00"},  {"c_p2", "0.00"},    {"c_occ", "0.00"},
                                                     {"c_a21", "0.00"}, {"c_phi21", "0.00"}, {"c_a20", "0.00"},
                                                     {"c_zeff", "0.00"}, {"c_ext1", "0.00"}};

std::string truth_file() {
  std::map<std::string, std::string> v = truth;
  v.insert(no_codes.begin(), no_codes.end());
  v["fou"] = "0";
  v["ncy"] = "  1";
  v["refined"] = " 0";
  return filled(flipping_pcr, v);
}

// Every refined value off its truth.
std::string refinement_file() {
  std::map<std::string, std::string> v = {
      {"p0", "1.60000"},     {"p2", "0.00000"},      {"occ", "1.40000"},     {"a21", "0.60000"},
      {"phi21", "28.00000"}, {"a20", "0.30000"},     {"zeff", "3.10000"},    {"ext1", "1.00000"},
      {"c_p0", "11.00"},     {"c_p2", "21.00"},      {"c_occ", "31.00"},     {"c_a21", "41.00"},
      {"c_phi21", "51.00"},  {"c_a20", "61.00"},     {"c_zeff", "71.00"},    {"c_ext1", "81.00"},
      {"fou", "4"},          {"ncy", " 30"},         {"refined", " 8"}};
  return filled(flipping_pcr, v);
}

using tlvr::engine::flipping_test::Ratio_Line;

std::vector<Ratio_Line> reflections() { return tlvr::engine::flipping_test::Ratio_Reflections(); }

std::string ratio_file(const std::vector<Ratio_Line>& lines, float sigma) {
  return tlvr::engine::flipping_test::Ratio_File("Flipping ratios of model densities", lines, sigma);
}

// The calculated ratios of the final listing: the lines after the heading
// of the flipping ratios, in the layout (4I4,I6,8F12.4,...).
std::vector<Ratio_Line> calculated_ratios(const Lines& lines) {
  std::vector<Ratio_Line> found;
  bool in_block = false;
  for (const std::string& line : lines) {
    if (line.rfind(" => Flipping Ratios (I+/I-):", 0) == 0) {
      in_block = true;
      found.clear();
      continue;
    }
    if (!in_block) continue;
    if (line.size() < 34 + 12 || line.find_first_not_of(" -0123456789", 0) < 22) {
      if (!found.empty()) in_block = false;
      continue;
    }
    Ratio_Line r;
    try {
      for (int i = 0; i < 3; ++i) r.hkl[static_cast<std::size_t>(i)] = std::stoi(line.substr(4 * static_cast<std::size_t>(i), 4));
      r.ratio = std::stof(line.substr(34, 12));
    } catch (const std::exception&) {
      if (!found.empty()) in_block = false;
      continue;
    }
    found.push_back(r);
  }
  return found;
}

TEST(ConsoleEndToEndFlippingRatios, CalculatedRatiosRefineBackToTheirModelDensities) {
  const Program_Directory dir;
  const std::vector<Ratio_Line> wanted = reflections();
  ASSERT_GT(wanted.size(), 80u);
  dir.write("dummy.int", ratio_file(wanted, 0.01f));
  dir.write("truth.pcr", truth_file());
  const Program_Result made = dir.start(px2k, {"truth", "dummy"});
  ASSERT_EQ(made.status, 0) << made.output;
  std::vector<Ratio_Line> calculated = calculated_ratios(listing_of(dir.run() / "truth.out").lines);
  ASSERT_EQ(calculated.size(), wanted.size()) << made.output;
  // The file's q with the ratios the engine calculated; a real magnetic
  // signal.
  double spread = 0.0;
  for (std::size_t i = 0; i < calculated.size(); ++i) {
    ASSERT_EQ(calculated[i].hkl, wanted[i].hkl) << i;
    calculated[i].q = wanted[i].q;
    spread = std::max(spread, std::abs(calculated[i].ratio - 1.0));
  }
  ASSERT_GT(spread, 0.2);
  dir.write("obs.int", ratio_file(calculated, 0.0005f));

  dir.write("refine.pcr", refinement_file());
  const Program_Result run = dir.start(px2k, {"refine", "obs"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  const Listing out = listing_of(dir.run() / "refine.out");
  const std::map<std::string, double> expected = {{"FF1_Fe3", 2.1}, {"FF2_Fe3", 0.4}, {"FF1_Co2", 1.8},
                                                  {"FF5_Co2", 0.4}, {"FF6_Co2", 35.0}, {"FF9_Co2", 0.5},
                                                  {"FF11_Co2", 3.5}, {"Ext1", 2.0}};
  std::map<std::string, double> refined;
  for (const auto& [name, value] : expected) {
    const std::optional<Refined> r = final_parameter(out.lines, name);
    ASSERT_TRUE(r.has_value()) << name << " is not among the refined parameters:\n" << final_list(out.lines);
    // The observations carry four decimals of the calculated ratios.
    EXPECT_NEAR(r->value, value, 2.0e-3 * std::max(1.0, std::fabs(value))) << name;
    refined[name] = r->value;
  }

  // The maps of the phase (Fou 4): the binary map read back, the VTK grid
  // read by an outside reader with the same values, and the density of the
  // orbital integrating to its refined population times the four operators.
  for (const std::string ext : {".bin", ".vts", ".pgrid"})
    ASSERT_TRUE(fs::exists(dir.run() / ("refine_dens_1" + ext))) << ext << "\n" << run.output;
  tlvr::density_maps::Bin_Map_File map;
  {
    std::ifstream in(dir.run() / "refine_dens_1.bin", std::ios::binary);
    bool ok = false;
    tlvr::density_maps::read_bin_map_file(map, in, ok);
    ASSERT_TRUE(ok);
  }
  // 5 points per angstrom of 6.1, 7.2, 8.3: 32 (30 raised), 36, 41.
  ASSERT_EQ(map.Points, (std::array<int, 3>{32, 36, 41}));
  ASSERT_EQ(map.Atoms.natoms, 2);
  double sum = 0.0;
  for (int i = 1; i < 32; ++i)
    for (int j = 1; j < 36; ++j)
      for (int k = 1; k < 41; ++k) sum += map.Values(i, j, k);
  const double voxel = 6.1 * 7.2 * 8.3 / (31.0 * 35.0 * 40.0);
  EXPECT_NEAR(sum * voxel, 4.0 * refined["FF1_Co2"], 0.01 * 4.0 * refined["FF1_Co2"]);

  const std::string script =
      "import sys\n"
      "from vtkmodules.vtkIOXML import vtkXMLStructuredGridReader\n"
      "r = vtkXMLStructuredGridReader()\n"
      "r.SetFileName(sys.argv[1])\n"
      "r.Update()\n"
      "g = r.GetOutput()\n"
      "d = g.GetPointData().GetArray('density')\n"
      "print(*g.GetDimensions())\n"
      "for i in range(0, d.GetNumberOfTuples(), 97): print(i, repr(d.GetValue(i)))\n";
  const Program_Result read = dir.start("/usr/bin/python3", {"-c", script, "refine_dens_1.vts"});
  ASSERT_EQ(read.status, 0) << read.output;
  std::istringstream lines(read.output);
  int nx = 0, ny = 0, nz = 0;
  lines >> nx >> ny >> nz;
  EXPECT_EQ(nx, 32);
  EXPECT_EQ(ny, 36);
  EXPECT_EQ(nz, 41);
  int compared = 0;
  for (long p = 0; lines >> p;) {
    double v = 0.0;
    lines >> v;
    const int i = static_cast<int>(p % 32), j = static_cast<int>(p / 32 % 36), k = static_cast<int>(p / (32 * 36));
    EXPECT_EQ(static_cast<float>(v), map.Values(i + 1, j + 1, k + 1)) << p;
    ++compared;
  }
  EXPECT_GT(compared, 400);
}


// fcc nickel, one Ni2+ (MPOL: its <j0> weight is the moment in muB) on 4a;
// neutrons of 0.84 A, beams polarised 0.92 and 0.87, no extinction. {cry} 4
// calculates (with the single-crystal line of {closing}), 1 refines.
const std::string nickel_pcr = R"(COMM fcc Ni flipping ratios
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   {cry}   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  {ncy}  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
      {refined}    !Number of refined parameters
Nickel
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0  10   4   0   0   0         0.000   0   5   0
F m -3 m                 <--Space group symbol
!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ   N_t Spc /Codes
Ni2    MPOL  0   0   0.00000  0.00000  0.00000  0.30000  0.02083   4   0
              0.00     0.00     0.00     0.00     0.00
  {moment}  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
  {c_moment}  0.00  0.00  0.00  0.00  0.00  0.00
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
  0.00  0.00  0.00  0.00  0.00  0.00  0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   3.524000   3.524000   3.524000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
{closing})";

// The flipping ratio of fcc nickel by hand: R = I+/I-, I+- = N^2 + q M^2 +-
// 2 p+- q N M, with N = 4 b(Ni) and M = 4 x 2.695 fm x mu x <j0(s)> of Ni2+
// (the published coefficients), the Debye-Waller factors cancelling.
double nickel_ratio(const std::array<int, 3>& hkl, double mu, double q) {
  const double a = 3.524;
  const double s2 = (hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]) / (4.0 * a * a);
  const double j0 = 0.0163 * std::exp(-35.8826 * s2) + 0.3916 * std::exp(-13.2233 * s2) +
                    0.6052 * std::exp(-4.3388 * s2) - 0.0133;
  const double N = 4.0 * 10.3, M = 4.0 * 2.695 * mu * j0, plus = 0.92, minus = 0.87;
  return (N * N + q * M * M + 2.0 * plus * q * N * M) / (N * N + q * M * M - 2.0 * minus * q * N * M);
}

TEST(ConsoleEndToEndFlippingRatios, CalculationRunWritesRatiosThatRefineBackToTheMoment) {
  const Program_Directory dir;
  dir.write("calc.pcr", filled(nickel_pcr, {{"cry", "4"}, {"ncy", "  1"}, {"refined", "0"}, {"moment", "0.60000"},
                                            {"c_moment", " 0.00"},
                                            {"closing", "!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat\n"
                                                        "  0.8400  2  0  0.92  0.87  0\n"}}));
  const Program_Result made = dir.start(px2k, {"calc"});
  ASSERT_EQ(made.status, 0) << made.output;
  const Lines written = lines_of(file_text(dir.run() / "calc.int"));
  ASSERT_GT(written.size(), 12u);
  // Declared as flipping ratios (Itypdata 2) with the polarisations of the
  // calculation; each line a ratio, equal to the one by hand.
  EXPECT_EQ(written[1], "(3i4,2f13.6,i3,5f8.4)");
  EXPECT_EQ(written[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
  EXPECT_EQ(written[3], "  0.8400       2       0   0.92000   0.87000    0");
  int checked = 0;
  for (std::size_t i = 5; i < written.size(); ++i) {
    std::array<int, 3> hkl{};
    float ratio = 0.0f, sigma = 0.0f, q = 0.0f;
    int code = 0;
    ASSERT_EQ(fio::read_formatted(written[i], "(3i4,2f13.6,i3,f8.4)", hkl[0], hkl[1], hkl[2], ratio, sigma, code, q),
              0)
        << written[i];
    EXPECT_NEAR(ratio, nickel_ratio(hkl, 0.6, q), 5.0e-4) << written[i];
    ++checked;
  }
  EXPECT_GE(checked, 10);
  const std::optional<double> r111 = [&]() -> std::optional<double> {
    for (std::size_t i = 5; i < written.size(); ++i)
      if (written[i].rfind("   1   1   1", 0) == 0) return numbers_in(written[i].substr(12)).at(0);
    return std::nullopt;
  }();
  ASSERT_TRUE(r111.has_value());
  EXPECT_GT(*r111, 1.3);  // a ratio, not an F^2 of about 15

  // The file as the data of a refinement of the moment from 0.4 muB.
  dir.write("refine.pcr", filled(nickel_pcr, {{"cry", "1"}, {"ncy", " 20"}, {"refined", "1"}, {"moment", "0.40000"},
                                              {"c_moment", "11.00"}, {"closing", ""}}));
  const Program_Result run = dir.start(px2k, {"refine", "calc"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  const Listing out = listing_of(dir.run() / "refine.out");
  EXPECT_TRUE(out.has(" => Header of the Flipping Ratios file:"));
  const std::optional<Refined> moment = final_parameter(out.lines, "FF1_Ni2");
  ASSERT_TRUE(moment.has_value()) << final_list(out.lines);
  // The ratios carry six decimals.
  EXPECT_NEAR(moment->value, 0.6, 2.0e-4);
}

}  // namespace
