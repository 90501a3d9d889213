// The blocks of the ".tpcr" file as the engine reads them: a ring whose
// labels restart per element (C1, C2, N1, C3, C4, N2) turned into rigid
// bodies, each block put into a control file and its pattern calculated by
// px2k; the same atoms given plainly (their fractional positions) give the
// same pattern. Every block of benzene and of anisole, given in fractional
// and in Cartesian coordinates, placed by px2k puts each atom where the
// input has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tesklar_testing.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"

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

// An atom as the engine placed it: its species and fractional position.
struct Placed_Atom {
  std::string label, species;
  tesklar::Vec3f position;
};

// The atoms of the scene file px2k writes beside its run: the positions its
// rigid-body placement gave them.
std::vector<Placed_Atom> placed_atoms(const fs::path& scene) {
  std::vector<Placed_Atom> atoms;
  for (const std::string& line : lines_of(file_text(scene))) {
    std::istringstream in(line);
    std::string word;
    Placed_Atom a;
    if (in >> word && word == "ATOM" && in >> a.label >> a.species >> a.position[0] >> a.position[1] >> a.position[2])
      atoms.push_back(a);
  }
  return atoms;
}

// Each block of a molecule, read by px2k into a phase of rigid bodies, puts
// each atom where the input has it (one input atom for each placed atom, of
// its species, within 0.002 angstrom: the blocks' fields hold 0.001
// angstrom), and each atom line of the block lists that atom's own
// position. The inputs: benzene and a 16-atom anisole, each given in
// fractional coordinates and in Cartesian ones in the frame of three points
// (benzene also in spherical ones; benzene with its first atom at the
// frame's origin, anisole with its ring centred there and its atoms listed
// so that the Z-matrix numbers them anew); the truth is the fractional
// file's positions.
TEST(TesklarEngine, EveryBlockPlacesEachAtomWhereTheInputHasIt) {
  struct Case {
    std::string input;
    std::string truth;  // the file whose fractional atoms are the positions
    int atoms;
  };
  const Case cases[] = {
      {"benzene_frame", "benzene_fractional", 6},
      {"benzene_fractional", "benzene_fractional", 6},
      {"benzene_spherical", "benzene_fractional", 6},
      {"anisole_cartesian", "anisole_fractional", 16},
      {"anisole_fractional", "anisole_fractional", 16},
  };
  const auto cell = tesklar_testing::cell_of({7, 8, 9}, {90, 100, 90});
  const auto distance = [&](const tesklar::Vec3f& a, const tesklar::Vec3f& b) { return tesklar_testing::distance_in(cell, a, b); };
  constexpr float tolerance = 0.002f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string truth_text = file_text(tesklar_testing::fixture(c.truth + ".qzf"));
    const tesklar::Molecule truth = tesklar_testing::molecule_from(truth_text.substr(truth_text.find("MOLE ")));
    ASSERT_EQ(truth.n_atoms, c.atoms);
    const Scratch_Directory dir("tesklar_engine_places");
    fs::copy_file(tesklar_testing::fixture(c.input + ".qzf"), dir / "m.qzf");
    const auto made = run_program(TESKLAR_EXECUTABLE, {"m"}, "", dir.path);
    ASSERT_EQ(made.status, 0) << made.output;
    const std::vector<std::string> tpcr = lines_of(file_text(dir / "m.tpcr"));
    int code = 0;
    for (const std::string title : {" => Spherical internal coordinates r,the,phi",
                                    " => Cartesian internal coordinates xc,yc,zc",
                                    " => Z-matrix type: distance - bond angle - torsion angle"}) {
      SCOPED_TRACE(title);
      const std::vector<std::string> block = block_lines(tpcr, title, c.atoms);
      ASSERT_EQ(block.size(), 4u * static_cast<std::size_t>(c.atoms));
      std::string lines;
      for (const std::string& l : block) lines += l + "\n";
      const std::string name = "body" + std::to_string(++code);
      tool_tests::write_file(dir / (name + ".pcr"), control_file(c.atoms, 4, lines));
      const auto run = run_program(PX2K_PROGRAM, {name}, "", dir.path);
      ASSERT_EQ(run.status, 0) << run.output;
      const std::vector<Placed_Atom> placed = placed_atoms(dir / (name + "1.pxt"));
      ASSERT_EQ(placed.size(), static_cast<std::size_t>(c.atoms));
      std::vector<bool> taken(static_cast<std::size_t>(c.atoms), false);
      for (std::size_t i = 0; i < placed.size(); ++i) {
        std::size_t nearest = 0;
        float best = 1.0e9f;
        for (std::size_t j = 0; j < taken.size(); ++j) {
          if (taken[j] || truth.atom_species[j] != placed[i].species) continue;
          const float d = distance(placed[i].position, truth.atom_coord[j]);
          if (d < best) best = d, nearest = j;
        }
        EXPECT_LT(best, tolerance) << "atom " << i + 1 << " (" << placed[i].label << ")";
        if (best < tolerance) taken[nearest] = true;
        const std::string& line1 = block[4 * i];
        const tesklar::Vec3f listed{tesklar_testing::field(line1, 12, 20), tesklar_testing::field(line1, 21, 29),
                                    tesklar_testing::field(line1, 30, 38)};
        EXPECT_LT(distance(listed, placed[i].position), tolerance) << "x y z listed for atom " << i + 1;
        EXPECT_EQ(line1.substr(5, 4), tlvr::text::pad_to(placed[i].species, 4)) << "species of atom " << i + 1;
      }
    }
  }
}

}  // namespace

namespace {

// Labels that would break a rigid body are replaced by one name per atom,
// numbered in the order of the molecule as the console says, and every
// block gives each atom that name, the Z-matrix block too, which lists the
// atoms in its own order: anisole (16 atoms, first label C4) and the ring
// labelled per element.
TEST(TesklarEngine, EveryBlockNamesEachAtomAsTheConsoleSays) {
  struct Case {
    std::string name, qzf, truth;
    int atoms;
    std::string first, last;  // the names the console gives
  };
  const Case cases[] = {
      {"anisole", file_text(tesklar_testing::fixture("anisole_fractional.qzf")), "anisole_fractional", 16, "AN1",
       "AN16"},
      {"anisole in Cartesian coordinates", file_text(tesklar_testing::fixture("anisole_cartesian.qzf")),
       "anisole_fractional", 16, "AN1", "AN16"},
  };
  const auto cell = tesklar_testing::cell_of({7, 8, 9}, {90, 100, 90});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string truth_text = file_text(tesklar_testing::fixture(c.truth + ".qzf"));
    const tesklar::Molecule truth = tesklar_testing::molecule_from(truth_text.substr(truth_text.find("MOLE ")));
    const Scratch_Directory dir("tesklar_block_names");
    tool_tests::write_file(dir / "m.qzf", c.qzf);
    const auto made = run_program(TESKLAR_EXECUTABLE, {"m"}, "", dir.path);
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_NE(made.output.find("    its blocks name the atoms " + c.first + " to " + c.last +
                               ", in the order of the molecule"),
              std::string::npos)
        << made.output;
    const std::vector<std::string> tpcr = lines_of(file_text(dir / "m.tpcr"));
    for (const std::string title : {" => Spherical internal coordinates r,the,phi",
                                    " => Cartesian internal coordinates xc,yc,zc",
                                    " => Z-matrix type: distance - bond angle - torsion angle"}) {
      SCOPED_TRACE(title);
      const std::vector<std::string> block = block_lines(tpcr, title, c.atoms);
      ASSERT_EQ(block.size(), 4u * static_cast<std::size_t>(c.atoms));
      EXPECT_EQ(block[0].substr(0, 4), tlvr::text::pad_to(c.first, 4));
      for (int i = 0; i < c.atoms; ++i) {
        const std::string& line = block[static_cast<std::size_t>(4 * i)];
        const std::string name(tlvr::text::trimmed(line.substr(0, 4)));
        ASSERT_EQ(name.substr(0, 2), "AN") << line;
        // Atom n of the molecule, named ANn, stands where the input has it.
        const int n = std::stoi(name.substr(2));
        ASSERT_GE(n, 1);
        ASSERT_LE(n, c.atoms);
        const tesklar::Vec3f listed{tesklar_testing::field(line, 12, 20), tesklar_testing::field(line, 21, 29),
                                    tesklar_testing::field(line, 30, 38)};
        EXPECT_LT(tesklar_testing::distance_in(cell, listed, truth.atom_coord[static_cast<std::size_t>(n - 1)]),
                  0.002f)
            << "atom " << i + 1 << " named " << name;
      }
    }
  }
}

}  // namespace
