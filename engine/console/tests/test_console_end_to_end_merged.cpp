// The console engine on the integrated intensities of a magnetic phase, as a
// user runs it: a calculation run (Cry 4) of an antiferromagnet writes its
// magnetic intensities as <code>.int; each reflection measured twice with a
// noise of its own is refined from a poor moment, and the final output of
// that run merges the repeats and Friedel mates
// (MAG_MERGE) into <code>_1_1_merged.int with its listing <code>_1_1.mrg; a
// third run reads the merged file as its observations and refines back from
// the poor moment, converging as the engine declares it to the moment the
// intensities were made with.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine::console_test;
namespace fio = tlvr::fortran_io;

// Fe at the origin of an orthorhombic cell with the moment (3, 1, 2) Bohr
// magnetons, reversed from cell to cell along c (k = (0, 0, 1/2)): of the
// reflections of one sin(theta)/lambda only a reflection and its Friedel
// mate share the magnetic intensity, so the merge groups only them and their
// repeats; neutrons
// (Job 1), one magnetic phase of magnetic symmetry operators, Shelx-like
// extinction of a fixed small value. {cry} 4 calculates, 1 refines; the
// scale is fixed (the magnetic intensities alone cannot tell it from the
// moment).
const std::string magnetic_pcr = R"(COMM Antiferromagnet, neutrons
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   {cry}   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  {ncy}  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    90.0000   0.000   0.000
     {refined}    !Number of refined parameters
FeO magnetic
COMMANDS
MAG_MERGE
END COMMANDS
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   1   4  -1   0   0         0.000   1   5   0
P 1                      <--Space group symbol
!Nsym Cen Laue MagMat
   1   1   1   1
!
SYMM x,y,z
MSYM u,v,w,0.0
!
!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz
Fe    MFE3  1   0  0.00000 0.00000 0.00000 {biso} 1.00000 {rx} {ry} {rz}
               0.00    0.00    0.00  {c_biso}    0.00 {c_rx} {c_ry} {c_rz}
            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000
               0.00    0.00    0.00    0.00    0.00    0.00    0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
  20.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00200    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   1
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   4.200000   4.600000   3.800000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
! Propagation vectors:
   0.0000000   0.0000000   0.5000000          Propagation Vector  1
    0.000000    0.000000    0.000000
{closing})";

std::string calculation_file() {
  return filled(magnetic_pcr, {{"cry", "4"},
                               {"ncy", "  1"},
                               {"refined", " 0"},
                               {"biso", "0.40000"},
                               {"c_biso", "  0.00"},
                               {"rx", "3.00000"},
                               {"c_rx", "  0.00"},
                               {"ry", "1.00000"},
                               {"c_ry", "  0.00"},
                               {"rz", "2.00000"},
                               {"c_rz", "  0.00"},
                               {"closing", "!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat\n  1.2000  0  0  0.0  0.0  0\n"}});
}

// The moment off by a third and more, B doubled.
std::string refinement_file() {
  return filled(magnetic_pcr, {{"cry", "1"},
                               {"ncy", " 30"},
                               {"refined", " 4"},
                               {"biso", "0.80000"},
                               {"c_biso", " 41.00"},
                               {"rx", "2.00000"},
                               {"c_rx", " 11.00"},
                               {"ry", "0.50000"},
                               {"c_ry", " 21.00"},
                               {"rz", "1.20000"},
                               {"c_rz", " 31.00"},
                               {"closing", ""}});
}

// A fixed sequence of deviates of zero mean and unit variance (the sum of
// twelve uniform numbers of a linear congruential generator, less 6).
class Deviates {
 public:
  double next() {
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) {
      state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
      sum += static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    return sum - 6.0;
  }

 private:
  std::uint64_t state_ = 20261227;
};

struct Reflection {
  int h = 0, k = 0, l = 0, ivk = 0;
  double g = 0.0;
  std::string printed;  // G as the file has it
};

// The reflection lines of an .int file of a phase with one propagation
// vector (h k l ivk G sigma cod, in its declared format), after its header
// of `header` lines.
std::vector<Reflection> reflections_of(const Lines& file, std::size_t header) {
  std::vector<Reflection> out;
  for (std::size_t i = header; i < file.size(); ++i) {
    if (file[i].empty() || file[i][0] == '!') continue;
    std::istringstream in(file[i]);
    Reflection r;
    in >> r.h >> r.k >> r.l >> r.ivk >> r.printed;
    if (!in) continue;
    r.g = std::stod(r.printed);
    out.push_back(r);
  }
  return out;
}

// What tells the merge's groups independently: sin(theta)/lambda in the
// cell (to 1e-5) and the calculated intensity as the calculation wrote it.
std::pair<long, std::string> group_key(const Reflection& r) {
  const double l = r.l + 0.5 * r.ivk;
  const double s = 0.5 * std::sqrt(r.h * r.h / (4.2 * 4.2) + r.k * r.k / (4.6 * 4.6) + l * l / (3.8 * 3.8));
  return {std::lround(s * 1.0e5), r.printed};
}

void expect_moment(const Listing& out, double tolerance_in_sigmas) {
  for (const auto& [name, truth] : std::map<std::string, double>{{"Rx_Fe", 3.0}, {"Ry_Fe", 1.0}, {"Rz_Fe", 2.0},
                                                                 {"Biso_Fe", 0.4}}) {
    const std::optional<Refined> p = final_parameter(out.lines, name);
    ASSERT_TRUE(p.has_value()) << name << " is not among the refined parameters:\n" << final_list(out.lines);
    EXPECT_GT(p->sigma, 0.0) << name;
    EXPECT_NEAR(p->value, truth, tolerance_in_sigmas * p->sigma) << name;
  }
}

TEST(ConsoleEndToEndMerged, MergedMagneticIntensitiesRefineBackToTheirMoment) {
  const Program_Directory dir;
  dir.write("calc.pcr", calculation_file());
  const Program_Result made = dir.start(px2k, {"calc"});
  ASSERT_EQ(made.status, 0) << made.output;
  const Lines calculated = lines_of(file_text(dir.run() / "calc.int"));
  // Title, format, two wavelength lines, the vector count and the vector.
  ASSERT_GT(calculated.size(), 30u);
  ASSERT_EQ(calculated[4], "    1");
  const std::vector<Reflection> truth = reflections_of(calculated, 6);
  ASSERT_GT(truth.size(), 20u);

  // Each reflection measured twice, each time with a noise of 1 % of its
  // own; sigma 1 % + 0.05. The observations of each group, by its key.
  Deviates noise;
  Lines observed(calculated.begin(), calculated.begin() + 6);
  observed.emplace_back("!  h   k   l nvk      Fobs        sigma  Cod");
  std::map<std::pair<long, std::string>, std::vector<double>> groups;
  for (const Reflection& r : truth) {
    const double sigma = 0.01 * r.g + 0.05;
    for (int repeat = 0; repeat < 2; ++repeat) {
      const float g = static_cast<float>(r.g + sigma * noise.next());
      groups[group_key(r)].push_back(std::stod(fio::fmt("(F13.4)", g)));
      observed.push_back(fio::fmt("(4I4,2F13.4,I3,2F14.4,4X,3F9.4)", std::array<int, 3>{r.h, r.k, r.l}, r.ivk, g,
                                  static_cast<float>(sigma), 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    }
  }
  std::string text;
  for (const std::string& l : observed) text += l + "\n";
  dir.write("obs.int", text);

  // The refinement of every measurement; its final output merges them.
  dir.write("afm.pcr", refinement_file());
  const Program_Result first = dir.start(px2k, {"afm", "obs"});
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_TRUE(screen_has_prefix(first, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << first.output;
  expect_moment(listing_of(dir.run() / "afm.out"), 4.0);

  ASSERT_TRUE(fs::exists(dir.run() / "afm_1_1_merged.int"));
  ASSERT_TRUE(fs::exists(dir.run() / "afm_1_1.mrg"));
  const Lines merged = lines_of(file_text(dir.run() / "afm_1_1_merged.int"));
  ASSERT_GE(merged.size(), 6u);
  EXPECT_EQ(merged[1], "(4i4,2f13.4,i3,4f8.4)");
  // One line per group whose calculated value is above 0.01 (a weak group
  // at the border may fall on either side), its mean that of the group's
  // observations (of equal sigmas).
  const std::vector<Reflection> unique = reflections_of(merged, 6);
  std::size_t strong = 0;
  for (const auto& [key, members] : groups) strong += std::stod(key.second) > 0.01 ? 1 : 0;
  EXPECT_NEAR(static_cast<double>(unique.size()), static_cast<double>(strong), 3.0);
  ASSERT_GT(unique.size(), 100u);
  std::map<std::pair<long, std::string>, std::size_t> representative;
  for (const Reflection& r : truth) representative[group_key(r)] = 0;
  for (const Reflection& u : unique) {
    const auto it = std::find_if(truth.begin(), truth.end(), [&](const Reflection& r) {
      return r.h == u.h && r.k == u.k && r.l == u.l && r.ivk == u.ivk;
    });
    ASSERT_NE(it, truth.end()) << u.h << " " << u.k << " " << u.l << " " << u.ivk;
    const std::vector<double>& members = groups[group_key(*it)];
    double mean = 0.0;
    for (double g : members) mean += g / static_cast<double>(members.size());
    EXPECT_NEAR(u.g, mean, 2.0e-4) << u.h << " " << u.k << " " << u.l << " " << u.ivk;
    ++representative[group_key(*it)];
  }
  for (const auto& [key, lines] : representative) EXPECT_LE(lines, 1u) << "one line per group";
  const Lines mrg = lines_of(file_text(dir.run() / "afm_1_1.mrg"));
  const auto count = [&](const std::string& text) {
    for (const std::string& l : mrg)
      if (starts_with(l, text)) return std::stoi(l.substr(text.size()));
    ADD_FAILURE() << "no line " << text;
    return -1;
  };
  EXPECT_EQ(count(" => Number of reflections read               : "), static_cast<int>(2 * truth.size()));
  EXPECT_EQ(count(" => Number of valid independent   reflections: "), static_cast<int>(groups.size()));
  EXPECT_EQ(count(" => Number of equivalent          reflections: "), static_cast<int>(2 * truth.size()));

  // The merged file as the observations of a run from the poor moment.
  dir.write("again.pcr", refinement_file());
  const Program_Result second = dir.start(px2k, {"again", "afm_1_1_merged"});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_TRUE(screen_has_prefix(second, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << second.output;
  const Listing out = listing_of(dir.run() / "again.out");
  expect_moment(out, 4.0);
  const std::vector<double> rf2 = factor_values(out.lines, " =>    RF2 -factor :");
  ASSERT_FALSE(rf2.empty());
  EXPECT_LT(rf2.back(), 5.0);
}

}  // namespace
