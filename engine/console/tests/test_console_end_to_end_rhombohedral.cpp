// The console engine on the seven rhombohedral groups set on rhombohedral
// axes (":R"), as a user runs them: a calculation run (Cry 4) of the same
// crystal on rhombohedral and on hexagonal axes, X-rays and neutrons, gives
// for every reflection |F|^2 of the hexagonal cell, which holds three
// primitive cells, nine times that of the rhombohedral cell; the listing of
// the rhombohedral setting calls its lattice primitive and the SHELX file
// of its primitive cell says LATT 1.
#include <gtest/gtest.h>

#include <algorithm>  // find
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "console_end_to_end.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine::console_test;
namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

// A crystal of three atoms: Fe on the three-fold axis, O on a general
// position and a half-occupied Ni at the origin; {job} 0 X-rays, 1 neutrons.
const std::string crystal_pcr = R"(COMM Rhombohedral crystal {symbol}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   {fou}   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
    1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    70.0000   0.000   0.000
      0    !Number of refined parameters
Rhombohedral crystal
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
{symbol}                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     {fe}  0.40000  0.25000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O      O      {o}  0.60000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
Ni     NI     0.00000  0.00000  0.00000  0.30000  0.50000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
{cell}
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat
  1.2000  0  0  0.0  0.0  0
)";

constexpr double a_r = 5.3, alpha = 56.5;
using V3 = std::array<double, 3>;
const V3 fe_r = {0.1, 0.1, 0.1}, o_r = {0.31, 0.07, 0.22};

// Hexagonal (obverse) coordinates of a point given on rhombohedral axes.
V3 hexagonal(const V3& x) {
  return {(2.0 * x[0] - x[1] - x[2]) / 3.0, (x[0] + x[1] - 2.0 * x[2]) / 3.0, (x[0] + x[1] + x[2]) / 3.0};
}

std::string xyz(const V3& x) { return fio::fmt("(3F9.5)", x[0], x[1], x[2]); }

std::string control_file(const std::string& symbol, bool rhombohedral, int job) {
  const double pi = std::acos(-1.0);
  const double ca = std::cos(alpha * pi / 180.0);
  const std::string cell =
      rhombohedral ? fio::fmt("(6F11.6)", a_r, a_r, a_r, alpha, alpha, alpha)
                   : fio::fmt("(6F11.6)", 2.0 * a_r * std::sin(alpha * pi / 360.0),
                              2.0 * a_r * std::sin(alpha * pi / 360.0), a_r * std::sqrt(3.0 * (1.0 + 2.0 * ca)), 90.0,
                              90.0, 120.0);
  return filled(crystal_pcr, {{"symbol", symbol},
                              {"job", std::to_string(job)},
                              {"fou", rhombohedral ? "2" : "0"},
                              {"fe", xyz(rhombohedral ? fe_r : hexagonal(fe_r))},
                              {"o", xyz(rhombohedral ? o_r : hexagonal(o_r))},
                              {"cell", cell}});
}

// The listing's text of lattice k of the library's table (0 P, 5 R).
std::string text_of_lattice(std::size_t k) { return tlvr::text::pad_to(cs::Latt_Texts[k], cs::latt_text_width); }

using Hkl = std::array<int, 3>;

// |F|^2 of every reflection of the .int file of a calculation run.
std::map<Hkl, double> intensities(const fs::path& file) {
  std::map<Hkl, double> f2;
  const Lines lines = lines_of(file_text(file));
  for (std::size_t i = 5; i < lines.size(); ++i) {
    Hkl h{};
    float value = 0.0f;
    if (fio::read_formatted(lines[i], "(3i4,f13.4)", h[0], h[1], h[2], value) == 0) f2[h] = value;
  }
  return f2;
}

TEST(ConsoleEndToEndRhombohedral, RhombohedralAxesGiveAThirdOfTheHexagonalStructureFactor) {
  const std::vector<std::string> groups = {"R 3", "R -3", "R 3 2", "R 3 m", "R 3 c", "R -3 m", "R -3 c"};
  for (const std::string& group : groups)
    for (const int job : {0, 1}) {
      const std::string what = group + (job == 0 ? ", X-rays" : ", neutrons");
      const Program_Directory dir;
      dir.write("rh.pcr", control_file(group + " :R", true, job));
      dir.write("hx.pcr", control_file(group, false, job));
      for (const std::string code : {"rh", "hx"}) {
        const Program_Result run = dir.start(px2k, {code});
        ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
      }
      const Listing rh = listing_of(dir.run() / "rh.out");
      const Listing hx = listing_of(dir.run() / "hx.out");
      EXPECT_TRUE(rh.has(" -> Lattice type" + text_of_lattice(0))) << what;
      EXPECT_TRUE(hx.has(" -> Lattice type" + text_of_lattice(5))) << what;
      // The Bravais lattice is rhombohedral on either axes.
      EXPECT_TRUE(rh.has(" =>         Lattice Symbol: hR")) << what;
      EXPECT_TRUE(hx.has(" =>         Lattice Symbol: hR")) << what;
      // The SHELX file of the primitive cell: no centring.
      const Lines ins = lines_of(file_text(dir.run() / "rh.ins"));
      const bool centric = group.find('-') != std::string::npos;
      EXPECT_TRUE(std::find(ins.begin(), ins.end(), centric ? "LATT   1" : "LATT  -1") != ins.end()) << what;

      // Each hexagonal reflection on rhombohedral axes, h = (2H + K + L) / 3,
      // k = (-H + K + L) / 3, l = (-H - 2K + L) / 3, is found among the
      // images by the point group of the rhombohedral reflections listed.
      // (With anomalous scattering a reflection and its opposite differ: a
      // hexagonal reflection whose rhombohedral image is the opposite of
      // the one listed is not compared.)
      cs::Group_Symmetry_Type g;
      cs::set_spacegroup(group + " :R", g);
      ASSERT_FALSE(cs::symm_error) << cs::symm_error_text;
      std::map<Hkl, double> images;
      for (const auto& [h, f2] : intensities(dir.run() / "rh.int"))
        for (const cs::Seitz_Operator_Type& op : g.SymOp) {
          Hkl image{};
          for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
              image[static_cast<std::size_t>(j)] += h[static_cast<std::size_t>(i)] * op.Rotation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
          images[image] = f2;
          if (job == 1) images[{-image[0], -image[1], -image[2]}] = f2;
        }
      const std::map<Hkl, double> hexagonal_f2 = intensities(dir.run() / "hx.int");
      ASSERT_GT(hexagonal_f2.size(), 30u) << what;
      std::size_t compared = 0;
      for (const auto& [H, f2] : hexagonal_f2) {
        ASSERT_EQ(((-H[0] + H[1] + H[2]) % 3 + 3) % 3, 0) << what;
        const Hkl h = {(2 * H[0] + H[1] + H[2]) / 3, (-H[0] + H[1] + H[2]) / 3, (-H[0] - 2 * H[1] + H[2]) / 3};
        const auto found = images.find(h);
        if (found == images.end()) continue;
        ++compared;
        EXPECT_NEAR(f2, 9.0 * found->second, 2.0e-4 * f2 + 5.0e-4)
            << what << ": hexagonal " << H[0] << " " << H[1] << " " << H[2] << ", rhombohedral " << h[0] << " "
            << h[1] << " " << h[2];
      }
      // Every reflection when the point group holds the inversion or the
      // radiation has no anomalous part.
      if (centric || job == 1)
        EXPECT_EQ(compared, hexagonal_f2.size()) << what;
      else
        EXPECT_GE(2 * compared, hexagonal_f2.size()) << what;
    }
}

}  // namespace
