// G(r) recomputed from the stored pairs: every pair key again
// (Recalculate_Pdf) or one pair per distance of the histogram (Update_Pdf).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "pelvan.h"
#include "pelvan_testing.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

using pelvan::PDF_Pattern;
using pelvan::Pdf_Job_Settings;
using pelvan::Pairs_PDF;

// Factor of the baseline 4 pi rho0 r, which the tests subtract from or add back to the curve.
constexpr double four_pi = 4.0 * std::numbers::pi;

// The cell has right angles, so the tests can take a distance from three squared edge components.
// The shortest Fe1-O1 distance is sqrt(2.0^2 + 0.45^2 + 1.0^2) = 2.281.
const std::string two_atoms = "Cell 4 4.5 5 90 90 90\nSpgr P 1\nAtom Fe1 Fe 0 0 0 0.5 1.0\n"
                              "Atom O1 O 0.5 0.1 0.2 0.5 1.0\nPDF_R 1 0.01 6\n";

// The program's steps up to G(r), with the pairs list.
void compute(const std::string& qzf) {
  // ASSERT_FALSE needs a function returning void, so compute hands its results on through the
  // program-level data.
  const auto run = pelvan_testing::read_job(qzf);
  ASSERT_FALSE(run.ended) << run.console;
  tlvr::fortran_io::Unit_Redirect console(6);
  pelvan::Set_Radiation_Factors();
  // Has to be set before Compute_Pdf, since the tests below read the histogram in Pairs_PDF.kinds.
  Pdf_Job_Settings.write_pairs = true;
  pelvan_testing::set_shell_of_job();
  pelvan::Compute_Pdf();
}

// Scale for the tolerances: the curve passes through zero, where a relative tolerance per point
// would be too strict. An empty curve gives 0.
float largest_of(const std::vector<float>& g) {
  float m = 0.0f;
  for (const float v : g) m = std::max(m, std::fabs(v));
  return m;
}

// The redirect ends with this function, so the text returned is that of one call and nothing
// carries over into the next.
std::string captured(void (*routine)()) {
  tlvr::fortran_io::Unit_Redirect console(6);
  routine();
  return console.output();
}

TEST(PelvanRecalculation, NothingChangedGivesTheSameCurve) {
  compute(two_atoms);
  // A copy, because the recalculation writes into the same ycalc.
  const std::vector<float> first = PDF_Pattern.ycalc;
  const auto keys = Pairs_PDF.pair_keys;
  // The second call works on the keys that the first one rebuilt, so keys lost or added there
  // would show up in it.
  for (int call = 0; call < 2; ++call) {
    const std::string out = captured(pelvan::Recalculate_Pdf);
    EXPECT_EQ(out.find("oups"), std::string::npos) << out;
    EXPECT_NE(out.find(" => CPU-time used for (re)calculate PDF: "), std::string::npos);
    EXPECT_NE(out.find(" => CPU-time used to (re)construct Pairs_PDF histogram: "), std::string::npos);
    for (std::size_t k = 0; k < first.size(); ++k)
      EXPECT_NEAR(PDF_Pattern.ycalc[k], first[k], 1e-5f * largest_of(first)) << call << " " << k;
    EXPECT_EQ(Pairs_PDF.pair_keys.size(), keys.size());
  }
  // Update_Pdf puts a whole group of pairs at the distance of one pair, hence a tolerance 100
  // times wider than the one above.
  const std::string out = captured(pelvan::Update_Pdf);
  EXPECT_EQ(out.rfind(" => CPU-time used to update PDF: ", 0), 0u);
  for (std::size_t k = 0; k < first.size(); ++k)
    EXPECT_NEAR(PDF_Pattern.ycalc[k], first[k], 1e-3f * largest_of(first)) << k;
  // Without write_pairs only the curve and the keys are rebuilt.
  Pdf_Job_Settings.write_pairs = false;
  EXPECT_EQ(captured(pelvan::Recalculate_Pdf).find("Pairs_PDF histogram"), std::string::npos);
}

TEST(PelvanRecalculation, ChangedMultiplicityIsReported) {
  compute(two_atoms);
  Pdf_Job_Settings.atoms.atom[0].mult = 2;  // Fe1, the central atom of kinds 1 and 2
  const auto lines = tool_tests::lines_of(captured(pelvan::Recalculate_Pdf));
  std::vector<std::string> oups;
  for (const auto& line : lines)
    if (line.find("oups") != std::string::npos) oups.push_back(line);
  // The message comes once per pair kind, with the pair name padded to a fixed width; the kinds
  // centred on O1 stay silent.
  EXPECT_EQ(oups, (std::vector<std::string>{" oups in pair Fe1-Fe1             ", " oups in pair Fe1-O1              "}));
}

TEST(PelvanRecalculation, UpdateMovesEachGroupToItsFirstPair) {
  compute(two_atoms);
  // The shift is 0.02 * 4 = 0.08 along a. The central atoms in Pdf_Job_Settings.atoms stay where
  // they are, so the O1-O1 distances change as well as those between Fe1 and O1.
  Pdf_Job_Settings.cell_atoms.atom[1].x[0] += 0.02f;  // O1 of the cell list moves along a
  pelvan::Update_Pdf();
  // The curve of the groups, each at the new distance of its first pair with
  // its whole multiplicity, summed here from the keys.
  const auto& p = PDF_Pattern;
  const double rho0 = Pdf_Job_Settings.number_density;
  std::vector<double> expected(p.x.size(), 0.0);
  const std::array<double, 3> a{4.0, 4.5, 5.0};
  for (std::size_t k = 0; k < Pairs_PDF.kinds.size(); ++k) {
    const auto& kind = Pairs_PDF.kinds[k];
    for (int g = 0; g < kind.num_distances; ++g) {
      // The indices in a key count from 1: j goes into the cell list, i into the central atoms and
      // t into the translations of the shell.
      const auto [j, i, t, m] = pelvan::Unpack_Pair_Key(kind.keys[static_cast<std::size_t>(g)]);
      const auto& tr = pelvan::Lattice_Shell.translations[static_cast<std::size_t>(t - 1)];
      const auto& xi = Pdf_Job_Settings.atoms.atom[static_cast<std::size_t>(i - 1)].x;
      const auto& xj = Pdf_Job_Settings.cell_atoms.atom[static_cast<std::size_t>(j - 1)].x;
      double r2 = 0.0;
      // For Fe1 at the centre and O1 in the same cell this gives (0.52 * 4)^2 + 0.45^2 + 1.0^2 =
      // 5.529, so r is 2.351 after the move.
      for (int c = 0; c < 3; ++c) r2 += std::pow((tr[c] - xi[c] + xj[c]) * a[static_cast<std::size_t>(c)], 2);
      const double r = std::sqrt(r2), h = kind.fwhm[static_cast<std::size_t>(g)];
      const double w = kind.mult[static_cast<std::size_t>(g)] * pelvan::Pair_Kind_Table.amp[k];
      for (std::size_t n = 0; n < p.x.size(); ++n) {
        const double d = p.x[n] - r;
        // At 2.12 h the Gaussian has fallen to about 4e-6 of its height, so the cut hardly touches
        // the sum.
        if (std::fabs(d) > 2.12 * h) continue;
        // At d = h/2 the exponent is -0.693 and the factor one half, so h acts as the full width
        // at half height. The division by h keeps the area of a peak independent of its width.
        expected[n] += w * 0.93943727 / h * std::exp(-2.7725887 * d * d / (h * h));
      }
    }
  }
  float largest = 0.0f;
  for (std::size_t n = 0; n < p.x.size(); ++n) {
    // The peak sum becomes G(r) only here: divided by 2 r, then lowered by the baseline.
    expected[n] = expected[n] / 2.0 / p.x[n] - four_pi * rho0 * p.x[n];
    largest = std::max(largest, static_cast<float>(std::fabs(expected[n])));
  }
  for (std::size_t n = 0; n < p.x.size(); ++n) EXPECT_NEAR(p.ycalc[n], expected[n], 2e-3 * largest) << p.x[n];
}

TEST(PelvanRecalculation, UpdateWeighsTheWholeMultiplicity) {
  compute(two_atoms);
  // With every multiplicity at zero, the one group set below is the only source of peaks.
  for (auto& kind : Pairs_PDF.kinds)
    for (int& m : kind.mult) m = 0;
  const double rho0 = Pdf_Job_Settings.number_density;
  std::vector<std::vector<double>> peaks;
  for (const int m : {10000, 20000}) {
    Pairs_PDF.kinds[0].mult[0] = m;
    pelvan::Update_Pdf();
    // The baseline does not grow with the multiplicity, so it is added back; without that the two
    // curves would not differ by a factor of 2.
    std::vector<double> peak;
    for (std::size_t n = 0; n < PDF_Pattern.x.size(); ++n)
      peak.push_back(PDF_Pattern.ycalc[n] + four_pi * rho0 * PDF_Pattern.x[n]);
    peaks.push_back(peak);
  }
  double top = 0.0;
  for (std::size_t n = 0; n < peaks[0].size(); ++n) {
    // The tolerance is relative above 1 and absolute below it, where the peak has died away.
    EXPECT_NEAR(peaks[1][n], 2.0 * peaks[0][n], 1e-3 * std::max(1.0, std::fabs(peaks[0][n])));
    top = std::max(top, peaks[0][n]);
  }
  // Two flat curves would also pass the comparison, since 2 * 0 = 0; this proves that a peak was
  // there.
  EXPECT_GT(top, 100.0);
}

TEST(PelvanRecalculation, KeysThatNameNoPairAreRefused) {
  compute(two_atoms);
  const std::vector<float> before = PDF_Pattern.ycalc;
  Pairs_PDF.keys_truncated = true;
  // The order in which the two calls run is unspecified, which does no harm because both print the
  // same line.
  const std::string out = captured(pelvan::Recalculate_Pdf) + captured(pelvan::Update_Pdf);
  EXPECT_EQ(out,
            " => The pair keys hold indices beyond their fields: G(r) is left as it was\n"
            " => The pair keys hold indices beyond their fields: G(r) is left as it was\n");
  Pairs_PDF.keys_truncated = false;
  // The first index is 3, but the job has two atoms. The flag is cleared beforehand, so the
  // refusal comes from this key.
  Pairs_PDF.pair_keys.push_back(pelvan::Pack_Pair_Keys(std::vector<int>{3}, std::vector<int>{1},
                                                       std::vector<int>{1}, std::vector<int>{1})[0]);
  EXPECT_EQ(captured(pelvan::Recalculate_Pdf),
            " => A pair key names no pair of the lists: G(r) is left as it was\n");
  Pairs_PDF.kinds.clear();
  EXPECT_EQ(captured(pelvan::Update_Pdf),
            " => There is no histogram of the pairs for every pair kind: G(r) is left as it was\n");
  // Exact equality holds because a refused call must leave the curve untouched.
  EXPECT_EQ(PDF_Pattern.ycalc, before);
}

}  // namespace
