// The blocks of the ".tpcr" file as the engine reads them: a ring whose
// labels restart per element (C1, C2, N1, C3, C4, N2) turned into rigid
// bodies, each block put into a control file and its pattern calculated by
// px2k; the same atoms given plainly (their fractional positions) give the
// same pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tesklar_testing.h"

namespace {

namespace fs = std::filesystem;
using tool_tests::file_text;
using tool_tests::lines_of;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;

// The benzene of the fixture with two carbons made nitrogens and the labels
// numbered per element.
std::string per_element_ring() {
  std::string qzf = file_text(tesklar_testing::fixture("benzene_frame.qzf"));
  const std::array<std::pair<std::string, std::string>, 4> renamed = {
      {{"C3   C  ", "N1   N  "}, {"C4   C  ", "C3   C  "}, {"C5   C  ", "C4   C  "}, {"C6   C  ", "N2   N  "}}};
  for (const auto& [from, to] : renamed) {
    const std::size_t at = qzf.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) qzf.replace(at, from.size(), to);
  }
  return qzf;
}

// A calculated X-ray pattern of one phase in P 1 with the cell of the
// fixture, {atoms} its atom lines and {nat}, {jbt} their count and kind.
const std::string calculation_pcr = R"(A ring, calculated
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   2   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   3  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.540560  0.00000   50.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000    80.0000   0.000   0.000
      0    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  0.00000   0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  (Polynomial of 6th degree)
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
!-------------------------------------------------------------------------------
Ring
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   {nat}   0   0 0.0 0.0 1.0   {jbt}   0   0   0   0         0.000   0   5   0
P 1                      <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
{atoms}!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  1.00000       0.40000   0.00000   0.00000   0.00000   0.00000       0
     0.000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.010000  -0.008000   0.006000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   7.000000   8.000000   9.000000  90.000000 100.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

std::string control_file(int atoms, int jbt, const std::string& atom_lines) {
  std::string pcr = calculation_pcr;
  const auto put = [&](const std::string& key, const std::string& value) {
    pcr.replace(pcr.find(key), key.size(), value);
  };
  put("{nat}", std::to_string(atoms));
  put("{jbt}", std::to_string(jbt));
  put("{atoms}", atom_lines);
  return pcr;
}

// The atom lines of the block under its title: four lines per atom after the
// five heading lines.
std::vector<std::string> block_lines(const std::vector<std::string>& tpcr, const std::string& title, int atoms) {
  const auto at = std::find(tpcr.begin(), tpcr.end(), title);
  EXPECT_NE(at, tpcr.end()) << title;
  if (at == tpcr.end() || tpcr.end() - at < 4 + 4 * atoms) return {};
  return std::vector<std::string>(at + 4, at + 4 + 4 * atoms);
}

// The calculated column of the profile file.
std::vector<double> calculated_profile(const fs::path& prf) {
  std::vector<double> values;
  for (const std::string& line : lines_of(file_text(prf))) {
    std::istringstream in(line);
    std::array<double, 5> p{};
    std::string rest;
    if (in >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] && !(in >> rest)) values.push_back(p[2]);
  }
  return values;
}

std::vector<double> pattern_of(const Scratch_Directory& dir, const std::string& code, const std::string& pcr) {
  tool_tests::write_file(dir / (code + ".pcr"), pcr);
  const auto run = run_program(PX2K_PROGRAM, {code}, "", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  return calculated_profile(dir / (code + ".prf"));
}

TEST(TesklarEngine, ARingLabelledPerElementReadsBackAsOneBodyOfTheSamePattern) {
  constexpr int atoms = 6;
  const Scratch_Directory dir("tesklar_engine_ring");
  tool_tests::write_file(dir / "ring.qzf", per_element_ring());
  const auto made = run_program(TESKLAR_EXECUTABLE, {"ring"}, "", dir.path);
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(tool_tests::has_line(
      made.output, " => Molecule # 1 (BENZ): labels that would break its rigid body in the control file: N1"))
      << made.output;
  const std::vector<std::string> tpcr = lines_of(file_text(dir / "ring.tpcr"));

  // The plain atoms: label, species, x, y, z, B and Occ of each atom's first
  // line in the block.
  const std::vector<std::string> cartesian = block_lines(tpcr, " => Cartesian internal coordinates xc,yc,zc", atoms);
  ASSERT_EQ(cartesian.size(), 4u * atoms);
  std::string plain;
  for (int i = 0; i < atoms; ++i) {
    plain += cartesian[static_cast<std::size_t>(4 * i)].substr(0, 56) + "   0   0   0    0\n";
    plain += "                0.00     0.00     0.00     0.00      0.00\n";
  }
  const std::vector<double> truth = pattern_of(dir, "plain", control_file(atoms, 0, plain));
  ASSERT_EQ(truth.size(), 3501u);
  const double top = *std::max_element(truth.begin(), truth.end());
  ASSERT_GT(top, 1.0);

  for (const std::string title : {" => Spherical internal coordinates r,the,phi",
                                  " => Cartesian internal coordinates xc,yc,zc",
                                  " => Z-matrix type: distance - bond angle - torsion angle"}) {
    SCOPED_TRACE(title);
    const std::vector<std::string> block = block_lines(tpcr, title, atoms);
    ASSERT_EQ(block.size(), 4u * atoms);
    for (int i = 0; i < atoms; ++i)
      EXPECT_EQ(block[static_cast<std::size_t>(4 * i)].substr(0, 4), "BE" + std::to_string(i + 1) + " ");
    std::string lines;
    for (const std::string& l : block) lines += l + "\n";
    const std::vector<double> body = pattern_of(dir, "body", control_file(atoms, 4, lines));
    ASSERT_EQ(body.size(), truth.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < body.size(); ++k) worst = std::max(worst, std::fabs(body[k] - truth[k]));
    EXPECT_LE(worst, 1.0e-4 * top) << "largest difference " << worst << " of a pattern whose top is " << top;
  }
}

}  // namespace
