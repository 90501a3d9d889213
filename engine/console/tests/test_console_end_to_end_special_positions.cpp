// Atoms on special positions typed as control files and CIFs write them:
// thirds to three decimals, a coordinate a hair off a mirror. The engine
// calculates a pattern of a hexagonal or trigonal crystal with the atom on
// its site (Job 2, counting noise from a fixed seed); a refinement typed
// with the coordinates off the site, within 0.001, places the atom on it and
// says so, lists the site's multiplicity and symmetry, keeps the coordinates
// the site fixes, and converges back to the z (or x) the pattern was made
// from.
#include <gtest/gtest.h>

#include <algorithm>  // find_if
#include <iomanip>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

// One phase: the atom {label} on its site and an O at the origin's site of
// the group, with the hexagonal cell; {c_x} {c_y} {c_z} are the codes of
// the atom's coordinates under Aut 1, {nt} 2 with its betas and their codes
// in {betas}.
const std::string phase_lines = R"(Site
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
{group}                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
{label}    FE     {x}  {y}  {z}  0.50000  {occ}   0   0   {nt}    0
                {c_x}     {c_y}     {c_z}     0.00      0.00
{betas}O      O      0.00000  0.00000  0.00000  0.70000  {occ_o}   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)";

std::string control_file(const std::map<std::string, std::string>& values, bool automatic_codes) {
  std::string pcr = pattern_lines + phase_lines + profile_lines;
  pcr = replaced(pcr, "  90.000000  90.000000  90.000000", "  90.000000  90.000000 120.000000");
  // The symmetry listing (Sym 1).
  pcr = replaced(pcr, "  10   0   0   0   0   0   0\n", "  10   0   1   0   0   0   0\n");
  // A refinement (Aut 1) rewrites its control file (Pcr 1).
  if (automatic_codes) {
    pcr = replaced(pcr, "   0   0   0   0   0   0\n!Ipr", "   0   0   0   0   0   1\n!Ipr");
    pcr = replaced(pcr, "   0   0   1   0   0   0   0   0   0   0  10", "   0   0   1   0   1   0   0   0   0   0  10");
  }
  return filled(pcr, values);
}

std::map<std::string, std::string> site_values(const std::map<std::string, std::string>& changed) {
  std::map<std::string, std::string> values = {
      {"title", "A special position, Cu Ka1"},
      {"step", "0.040000"},
      {"thmax", "110.0000"},
      {"background", "120.000"},
      {"nph", "1"},
      {"lambda2", "1.540560"},
      {"ratio", "0.00000"},
      {"u", "0.010000"},
      {"v", "-0.008000"},
      {"w", "0.006000"},
      {"c_u", " 0.000"},
      {"c_v", " 0.000"},
      {"c_w", " 0.000"},
      {"a", "5.200000"},
      {"c", "6.400000"},
      {"c_a", "  0.00000"},
      {"c_c", "  0.00000"},
      {"zero", "0.00000"},
      {"c_zero", " 0.0"},
      {"c_x", "0.00"},
      {"c_y", "0.00"},
      {"c_z", "0.00"},
      {"nt", "0"},
      {"betas", ""}};
  for (const auto& [key, value] : changed) values[key] = value;
  return values;
}

// The multiplicity the symmetry listing gives the atom.
std::optional<int> listed_multiplicity(const fs::path& sym, const std::string& label) {
  static const std::regex line(R"(-> Information on Atom: (\S+)\s.*Multiplicity:\s+(\d+))");
  for (const std::string& l : lines_of(file_text(sym))) {
    std::smatch m;
    if (std::regex_search(l, m, line) && m[1] == label) return std::stoi(m[2]);
  }
  return std::nullopt;
}

TEST(ConsoleSpecialPositions, CoordinatesTypedNearASiteArePlacedOnItAndRefineBack) {
  struct Case {
    std::string group;
    int general, multiplicity, origin_multiplicity;
    std::string true_x, true_y, true_z;     // the site, for the calculation
    std::string typed_x, typed_y, typed_z;  // the refinement's start, off the site
    std::string placed;                     // the coordinates the engine takes, as it says them
    int refined;                            // 0 x, 2 z: the coordinate the site leaves free
    bool anisotropic = false;               // betas of the site, all coded 1.00
  };
  const Case cases[] = {
      {"P 63/m m c", 24, 4, 2, "0.33333", "0.66667", "0.62500", "0.33300", "0.66700", "0.61500",
       "  0.33333  0.66667  0.61500", 2},  // 4f
      {"P 63/m m c", 24, 4, 2, "0.33333", "0.66667", "0.62500", "0.33420", "0.66590", "0.61500",
       "  0.33333  0.66667  0.61500", 2},  // 4f, 0.0009 off
      {"P 63/m m c", 24, 4, 2, "0.33333", "0.66667", "0.62500", "0.33300", "0.66700", "0.61500",
       "  0.33333  0.66667  0.61500", 2, true},  // 4f, anisotropic
      {"P -3 m 1", 12, 2, 1, "0.33333", "0.66667", "0.25000", "0.33341", "0.66659", "0.24000",
       "  0.33333  0.66667  0.24000", 2},  // 2d
      {"P 63/m", 12, 4, 2, "0.33333", "0.66667", "0.07000", "0.33300", "0.66700", "0.06000",
       "  0.33333  0.66667  0.06000", 2},  // 4f
      {"P 3 2 1", 6, 2, 1, "0.33333", "0.66667", "0.30000", "0.33300", "0.66700", "0.29000",
       "  0.33333  0.66667  0.29000", 2},  // 2d
      {"P 63/m m c", 24, 6, 2, "0.04000", "0.08000", "0.25000", "0.04100", "0.08100", "0.25000",
       "  0.04050  0.08100  0.25000", 0},  // 6h x,2x,1/4, 2x off by 0.001
      {"P 6/m m m", 24, 6, 1, "0.20000", "0.40000", "0.00000", "0.20300", "0.40500", "0.00000",
       "  0.20250  0.40500  0.00000", 0},  // 6l x,2x,0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + " at " + c.typed_x + " " + c.typed_y + " " + c.typed_z);
    const Program_Directory dir;
    // The occupancy of a full site, its multiplicity over the group's.
    const auto occupancy = [&](int m) {
      std::ostringstream text;
      text << std::fixed << std::setprecision(5) << static_cast<double>(m) / c.general;
      return text.str();
    };
    // An anisotropic atom's betas, b11 = b22 = 2 b12 and b13 = b23 = 0 as
    // the three-fold axis asks, with their codes.
    const auto betas = [&](const std::string& code) {
      if (!c.anisotropic) return std::string();
      std::string codes;
      for (int k = 0; k < 6; ++k) codes += "      " + code;
      return "   0.00600   0.00600   0.00300   0.00300   0.00000   0.00000\n" + codes + "\n";
    };
    const std::map<std::string, std::string> common = {
        {"group", c.group}, {"label", "Fe1"}, {"occ", occupancy(c.multiplicity)},
        {"occ_o", occupancy(c.origin_multiplicity)}};
    auto calculation =
        site_values({{"job", "2"}, {"ncy", " 1"}, {"refined", "0"}, {"scale", "0.0050"}, {"c_scale", " 0.000"},
                     {"x", c.true_x}, {"y", c.true_y}, {"z", c.true_z}, {"betas", betas("0.00")},
                     {"nt", c.anisotropic ? "2" : "0"}});
    calculation.insert(common.begin(), common.end());
    calculate_pattern(dir, "site_calc", control_file(calculation, false), "site.dat", "29");
    auto refinement = site_values({{"job", "0"}, {"ncy", "20"}, {"refined", "0"}, {"scale", "0.0040"},
                                   {"c_scale", " 1.000"}, {"x", c.typed_x}, {"y", c.typed_y}, {"z", c.typed_z},
                                   {"c_x", "1.00"}, {"c_y", "1.00"}, {"c_z", "1.00"}, {"betas", betas("1.00")},
                                   {"nt", c.anisotropic ? "2" : "0"}});
    refinement.insert(common.begin(), common.end());
    dir.write("site.pcr", control_file(refinement, true));
    Program_Result run;
    const Listing out = converged_run(dir, {"site", "site.dat"}, "site", run);
    const std::string said = " => Atom Fe1 of phase 1, given at  " + c.typed_x + "  " + c.typed_y + "  " + c.typed_z +
                             ", lies within 0.001 of a special position of its group: it is placed there, at" +
                             c.placed;
    EXPECT_TRUE(screen_has_prefix(run, said)) << run.output;
    EXPECT_TRUE(out.has(said)) << "the listing says where the atom is placed";
    EXPECT_EQ(listed_multiplicity(dir.run() / "site.sym", "Fe1"), c.multiplicity);
    // The site leaves one coordinate free: the other two follow it or stay.
    const std::string names[] = {"X_Fe1_ph1", "Y_Fe1_ph1", "Z_Fe1_ph1"};
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(out.final_value(names[k]).has_value(), k == c.refined) << names[k] << "\n" << final_list(out.lines);
    const std::string truth[] = {c.true_x, c.true_y, c.true_z};
    expect_within_three_sigma(out.final_value(names[c.refined]), std::stod(truth[c.refined]), names[c.refined]);
    // The rewritten control file keeps the coordinates the site fixes on it.
    const Lines pcr = lines_of(file_text(dir.run() / "site.pcr"));
    const auto atom = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return starts_with(l, "Fe1 "); });
    ASSERT_TRUE(atom != pcr.end() && pcr.end() - atom > 3);
    const std::vector<double> written = numbers_in(atom->substr(atom->find("FE") + 2));
    ASSERT_GE(written.size(), 3u) << *atom;
    for (int k = 0; k < 3; ++k) {
      if (k == c.refined) continue;
      if (c.refined == 0 && k == 1) {
        EXPECT_NEAR(written[1], 2.0 * written[0], 2.0e-5) << *atom;  // y = 2x
      } else {
        EXPECT_NEAR(written[static_cast<std::size_t>(k)], std::stod(truth[k]), 1.0e-5) << *atom;
      }
    }
    if (c.anisotropic) {
      // The betas refine as the site ties them: b11 (b22 and b12 follow
      // it) and b33, b13 and b23 fixed at 0.
      for (const char* beta : {"bet11", "bet22", "bet33", "bet12", "bet13", "bet23"}) {
        const std::string name = std::string(beta) + "_Fe1_ph1";
        EXPECT_EQ(out.final_value(name).has_value(), name == "bet11_Fe1_ph1" || name == "bet33_Fe1_ph1")
            << name << "\n" << final_list(out.lines);
      }
      const std::vector<double> b = numbers_in(*(atom + 2));
      ASSERT_EQ(b.size(), 6u) << *(atom + 2);
      EXPECT_NEAR(b[1], b[0], 1.0e-6) << *(atom + 2);
      EXPECT_NEAR(b[3], 0.5 * b[0], 1.0e-6) << *(atom + 2);
      EXPECT_EQ(b[4], 0.0) << *(atom + 2);
      EXPECT_EQ(b[5], 0.0) << *(atom + 2);
    }
  }
}

}  // namespace
