// The calculation without a window: the peaks of silicon against Bragg's law
// and the diamond structure, the supercell's properties, the pattern file
// and the listing of the template, and the guards of the range and widths.
#include "trindle_test_support.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tlvr_crystallographic_symmetry.h"

namespace trindle_test {
namespace {

using TrindleCalculation = Trindle_Test;
namespace t = trindle;

// Radians in one degree. The job and the pattern hold 2theta in degrees, while the standard
// trigonometric functions work in radians, so an angle is multiplied by this before a sine and
// divided by it after an arcsine.
constexpr double deg = M_PI / 180.0;

// Silicon on the 8a site of F d -3 m, neutrons of 1.56 angstrom, 2theta 20
// to 95 in steps of 0.01, no background.
void load_silicon(const fs::path& dir, const std::string& jobtype) {
  // The isotropic B after the coordinates is 0, so no thermal damping enters and |F|^2 stays at 32
  // or 64 b^2 at every angle, as the table of peaks below assumes.
  write_file(dir / "si.qzf", {"Title  Silicon", "Cell 5.4310 5.4310 5.4310 90 90 90", "Spgr F d -3 m",
                              "Jobtype   " + jobtype, "Lambda 1.56", "Pattern 20.0 0.01 95.0", "Backgd 0.0",
                              "Atom Si Si 0.125 0.125 0.125 0.0 1.0"});
  // The name is relative although the file was written into dir, so dir has to be the working
  // directory by now.
  t::Load_Powder_Pattern_Qzf("si.qzf", "si");
  // A fatal assertion leaves this helper only, not the test that called it; the tests therefore
  // look at command_state again after the calculation.
  ASSERT_EQ(t::command_state, 0);
  // The job file above has no POWfile line, so the pattern file gets its name here, before the
  // calculation writes it.
  t::job.output_data_name = "si.dat";
  // This settles the origin of the space group: with the origin at the inversion centre (1/8, 1/8,
  // 1/8) is the 8a site, with the other standard origin it is a site of 16 and the intensities
  // would not be those of silicon.
  ASSERT_EQ(tlvr::crystallographic_symmetry::get_multip_pos(t::job.atoms.atom[0].x, t::job.group), 8)
      << "silicon sits on the 8a site";
}

// For cubic cells only: d = a / sqrt(h^2 + k^2 + l^2), then lambda = 2 d sin(theta). For (111) of
// silicon d = 5.4310 / 1.7321 = 3.1356, the sine is 1.56 / 6.2712 = 0.24876 and 2theta is 28.808.
// A wavelength above 2d has no reflection and gives a NaN.
double bragg_two_theta(double a, int h, int k, int l, double lambda) {
  const double d = a / std::sqrt(static_cast<double>(h * h + k * k + l * l));
  return 2.0 * std::asin(lambda / (2.0 * d)) / deg;
}

// Rounds to the nearest point of the pattern's grid, since a quotient such as 880.9999 cut off
// would fall one point short; 28.808 on the silicon grid gives 880.8 and so point 881. The range
// is not checked: callers must keep two_theta between the first and last points of the pattern.
std::size_t index_of(double two_theta) {
  return static_cast<std::size_t>(std::lround((two_theta - t::pattern.x_min) / t::pattern.step));
}

// The 2theta of the highest point within half a degree of `near`.
double maximum_near(double near) {
  // The search starts from the left edge and moves on only to a strictly higher point, so of equal
  // heights the one at the lowest angle is given.
  std::size_t best = index_of(near - 0.5);
  for (std::size_t i = index_of(near - 0.5); i <= index_of(near + 0.5); ++i)
    if (t::pattern.calc[i] > t::pattern.calc[best]) best = i;
  return t::pattern.x[best];
}

double sum_around(double centre, double half) {
  double sum = 0.0;
  for (std::size_t i = index_of(centre - half); i <= index_of(centre + half); ++i) sum += t::pattern.calc[i];
  return sum;
}

// One family of reflections with its expected values. The ratio is the integrated intensity
// divided by that of the first peak in the table, not an absolute figure.
struct Peak {
  int h, k, l, mult;
  double f2;  // |F|^2 in units of b^2
  double published_two_theta, published_ratio;
};

const std::vector<Peak> silicon_peaks = {
    {1, 1, 1, 8, 32, 28.808, 1.0},     {2, 2, 0, 12, 64, 47.935, 1.1925}, {3, 1, 1, 24, 32, 56.892, 0.9013},
    {4, 0, 0, 6, 64, 70.126, 0.3328},  {3, 3, 1, 24, 32, 77.515, 0.5883}, {4, 2, 2, 24, 64, 89.432, 1.0223},
};

TEST_F(TrindleCalculation, SiliconPeaksStandAtBraggsAnglesWithTheDiamondIntensities) {
  load_silicon(dir, "neutrons");
  t::Calc_Powder_Pattern();
  ASSERT_EQ(t::command_state, 0);
  // Both ends of the range are points: (95 - 20) / 0.01 + 1 = 7501.
  ASSERT_EQ(t::pattern.npoints, 7501);
  double first = 0.0;
  for (const Peak& p : silicon_peaks) {
    const double two_theta = bragg_two_theta(5.4310, p.h, p.k, p.l, 1.56);
    EXPECT_NEAR(two_theta, p.published_two_theta, 5e-4);
    // The true angle falls between two grid points, so the highest point may lie up to one step of
    // 0.01 away; the last digit leaves room for rounding.
    EXPECT_NEAR(maximum_near(two_theta), two_theta, 0.0100001) << p.h << p.k << p.l;
    const double theta = two_theta / 2.0 * deg;
    // Multiplicity times |F|^2 times the Lorentz factor. Constants shared by the peaks, such as
    // the scattering length and the reciprocal volume, are left out and end up in the scale
    // `first`.
    const double expected = p.mult * p.f2 / (std::sin(theta) * std::sin(theta) * std::cos(theta));
    const double measured = sum_around(two_theta, 1.0);
    // The (111) peak fixes the scale between the summed points and the formula, so its own
    // comparison below is 1 by construction and only the other five peaks test anything there.
    if (first == 0.0) first = measured / expected;
    EXPECT_NEAR(measured / expected / first, 1.0, 0.01) << p.h << p.k << p.l;
    // The divisor is `first` times the expected (111) intensity, which is the measured (111) sum
    // again, so this compares the pattern itself with the tabulated ratios and not only with the
    // formula used above.
    EXPECT_NEAR(measured / (first * silicon_peaks[0].mult * silicon_peaks[0].f2 /
                            std::pow(std::sin(silicon_peaks[0].published_two_theta / 2 * deg), 2) /
                            std::cos(silicon_peaks[0].published_two_theta / 2 * deg)),
                p.published_ratio, 0.01 * p.published_ratio);
  }
  // The forbidden (200), by the d glide, and (222), by the site.
  const double top_311 = *std::max_element(t::pattern.calc.begin() + static_cast<long>(index_of(56.4)),
                                           t::pattern.calc.begin() + static_cast<long>(index_of(57.4)));
  // Both have index sums of 2 or 6, which are even but not multiples of 4, so the two silicon
  // sublattices cancel. The pattern is read at 33.39 and 59.67 degrees and held below a thousandth
  // of the (311) top.
  for (const auto& [h, k, l] : std::vector<std::array<int, 3>>{{2, 0, 0}, {2, 2, 2}})
    EXPECT_LT(t::pattern.calc[index_of(bragg_two_theta(5.4310, h, k, l, 1.56))], 1e-3 * top_311) << h << k << l;

  // X-rays put the peaks at the same angles.
  t::Reset_Trindle_State();
  load_silicon(dir, "X-rays");
  t::Calc_Powder_Pattern();
  ASSERT_EQ(t::command_state, 0);
  // Only the angles are compared: X-ray form factors fall with the angle, so the table's neutron
  // intensities do not apply here.
  for (const Peak& p : silicon_peaks) {
    const double two_theta = bragg_two_theta(5.4310, p.h, p.k, p.l, 1.56);
    EXPECT_NEAR(maximum_near(two_theta), two_theta, 0.0100001) << "X-rays " << p.h << p.k << p.l;
  }
}

// Each peak's area is its intensity m |F|^2 V* / (2 cos(theta) sin^2(theta)):
// the profile of every reflection alone, summed over its points.
TEST_F(TrindleCalculation, EachPeaksAreaIsItsIntensity) {
  // Runs the whole calculation once for the list of reflections, then gives each usable reflection
  // to Calc_Pattern_Profile alone, so that neighbouring peaks cannot add to its area.
  load_silicon(dir, "neutrons");
  t::Calc_Powder_Pattern();
  ASSERT_EQ(t::command_state, 0);
  int inside = 0;
  for (const auto& r : t::reflections.Ref) {
    // Stl is sin(theta) / lambda, so multiplying by the wavelength gives the sine back.
    const double theta = std::asin(r.Stl * t::job.lambda);
    if (2 * theta / deg > 90.0 || r.F_Calc < 1e-3f) continue;  // its window inside the range; not absent
    ++inside;
    trindle::Hkl_List_Type one;
    one.Num_Refs = 1;
    one.Ref = {r};
    trindle::Powder_Pattern_Type alone;
    t::Calc_Pattern_Profile(t::job, one, alone);
    double area = 0.0;
    // The sum times the step is the integral over 2theta in degrees, the unit in which the profile
    // has unit area.
    for (const float v : alone.calc) area += v * t::job.step;
    // Unlike the silicon ratios above, this is an absolute value: the reciprocal cell volume and
    // the factor 1/2 are in it, so a wrong constant in the calculation shows here although it
    // would cancel there.
    const double intensity = r.Refl_Mult * t::job.rcell_volume * r.F_Calc * r.F_Calc * 0.5 /
                             (std::cos(theta) * std::sin(theta) * std::sin(theta));
    EXPECT_NEAR(area / intensity, 1.0, 5e-3) << r.Hkl[0] << r.Hkl[1] << r.Hkl[2];
  }
  // The six families of silicon_peaks, the last being (422) at 89.43. The count also keeps the
  // loop from passing because it skipped every reflection.
  EXPECT_EQ(inside, 6);
}

// The pattern record of the template, or of its supercell.
std::vector<float> template_profile(const fs::path& dir, bool supercell, std::array<int, 3> n, float box) {
  // Starting from a reset state keeps the supercell and the job of an earlier call out of this
  // one; the settings go in after the template is loaded and before the calculation reads them.
  t::Reset_Trindle_State();
  load_template(dir);
  t::job.supercell_on = supercell;
  t::job.supercell_n = n;
  t::job.random_b = box;
  t::Calc_Powder_Pattern();
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(t::command_state, 0);
  // Returned by value, so the caller's copy stays as it is when the next calculation rewrites the
  // shared pattern.
  return t::pattern.calc;
}

TEST_F(TrindleCalculation, AnUndistortedSupercellGivesTheTemplatesPattern) {
  const std::vector<float> unit = template_profile(dir, false, {1, 1, 1}, 0.0f);
  const float top = *std::max_element(unit.begin(), unit.end());
  ASSERT_GT(top, 0.0f);
  // Every generated atom has occupancy 1 where the template's count the
  // general multiplicity 48 in: the supercell's intensities carry a factor
  // N1 N2 N3 / 48^2 (F over N cells and the reciprocal volume of N cells).
  for (const auto& n : std::vector<std::array<int, 3>>{{1, 1, 1}, {2, 1, 1}}) {
    const std::vector<float> super = template_profile(dir, true, n, 0.0f);
    ASSERT_EQ(super.size(), unit.size());
    // Undoes the factor given above: 2304 for one cell and 2304 / 2 = 1152 for 2 x 1 x 1. One
    // factor for the whole pattern works only because calc holds the peaks without the background.
    const double scale = 48.0 * 48.0 / (n[0] * n[1] * n[2]);
    double worst = 0.0;
    // Differences are taken relative to the highest point of the pattern, since a ratio at each
    // point would mean little between the peaks, where the values are close to zero.
    for (std::size_t i = 0; i < unit.size(); ++i) worst = std::max(worst, std::abs(super[i] * scale - unit[i]) / top);
    EXPECT_LT(worst, 1e-4) << n[0] << n[1] << n[2];
    // The cell holds one Sr, one Ti and three O, so 2 x 1 x 1 must give 10 atoms.
    EXPECT_EQ(t::atoms_in_use.natoms, 5 * n[0] * n[1] * n[2]);
    // The supercell lists each of its atoms, so it has to be calculated in P 1; any further
    // symmetry would count atoms more than once.
    EXPECT_EQ(t::group_in_use.Spg_Number, 1);
  }
}

TEST_F(TrindleCalculation, TheSupercellsAtomsLabelsListingAndRandomness) {
  const std::vector<float> first = template_profile(dir, true, {2, 3, 4}, 0.1f);
  std::vector<std::string> labels;
  for (const auto& a : t::atoms_in_use.atom) {
    labels.push_back(a.label);
    EXPECT_FLOAT_EQ(a.occ, 1.0f);
  }
  // The label carries the cell's three indices with two digits each, counted from 0: 000102 is
  // cell (0, 1, 2), and 010203 is (1, 2, 3), the last cell of 2 x 3 x 4.
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Sr_000102"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "O_010203"), labels.end());
  EXPECT_EQ(labels.size(), 5u * 24u);
  // Displacements stay inside the box of side 0.1 angstrom.
  const auto& sr = t::atoms_in_use.atom[0];
  // x is a fraction of the doubled cell, so times 2 it is a fraction of the single cell, where Sr
  // ideally sits at 0.5; times 3.9 it is in angstroms. An x of 0.255 would be 0.01 * 3.9 = 0.039
  // away, within half the box side, 0.05.
  EXPECT_LE(std::abs(sr.x[0] * 2 - 0.5) * 3.9, 0.05 + 1e-5);

  const std::vector<std::string> listing = file_lines(dir / "SrTiO3_Template.powder");
  auto holds = [&](const std::string& text) {
    return std::any_of(listing.begin(), listing.end(), [&](const std::string& l) { return l.starts_with(text); });
  };
  EXPECT_TRUE(holds(" -- SUPERCELL Calculations, atoms randomly generated around ideal positions"));
  EXPECT_TRUE(holds("    SuperCell :   2 x   3 x   4"));
  EXPECT_TRUE(holds(" -- Box side for atom generation in angstroms:   0.1000"));

  const std::vector<float> second = template_profile(dir, true, {2, 3, 4}, 0.1f);
  EXPECT_NE(first, second) << "two calculations differ";
  // From here the calculation is called directly, so no reset comes between setting the seed and
  // the two runs. They agree only if the seed is applied at the start of each run and not carried
  // on from the one before.
  t::supercell_seed = std::vector<int>{12345, 678};
  t::Calc_Powder_Pattern();
  const std::vector<float> seeded = t::pattern.calc;
  t::Calc_Powder_Pattern();
  EXPECT_EQ(t::pattern.calc, seeded) << "one seed repeats one";
}

TEST_F(TrindleCalculation, ThePatternFileAndListingOfTheTemplate) {
  load_template(dir);
  t::job.save_reflections = true;
  t::Calc_Powder_Pattern();
  ASSERT_EQ(t::command_state, 0);
  const std::vector<std::string> lines = file_lines(dir / "SrTiO3_Template_trindle.dat");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "!Powder diffraction pattern calculation for SrTiO3  => lambda,Ls,Gs:  1.5600 4900.0 4900.0");
  EXPECT_EQ(lines[1], "    1.0000    0.0500  140.0000");
  // From 1 to 140 in steps of 0.05 there are 2781 points; at eight to a line that makes 347 full
  // lines and a last one of five, after the two header lines.
  EXPECT_EQ(lines.size(), 2u + 348u);
  std::vector<double> values;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    // Each value takes exactly 16 characters, so the lines are cut by column and not at blanks,
    // and eight values fill the 128 characters allowed.
    EXPECT_EQ(lines[i].size() % 16, 0u);
    EXPECT_LE(lines[i].size(), 128u);
    for (std::size_t c = 0; c < lines[i].size(); c += 16) values.push_back(std::stod(lines[i].substr(c, 16)));
  }
  ASSERT_EQ(values.size(), 2781u);
  // The file holds peaks plus the background of 20, while calc holds the peaks alone. The
  // tolerance covers the four printed decimals and, for large values, the precision of a float.
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], t::pattern.calc[i] + 20.0, 1e-4 + 1e-7 * values[i]);
  EXPECT_GE(*std::min_element(values.begin(), values.end()), 20.0) << "the background is included";

  const std::vector<std::string> listing = file_lines(dir / "SrTiO3_Template.powder");
  auto holds = [&](const std::string& text) {
    return std::any_of(listing.begin(), listing.end(), [&](const std::string& l) { return l == text; });
  };
  EXPECT_TRUE(holds("              ------ PROGRAM: POWDER PATTERN CALCULATION  ------"));
  EXPECT_TRUE(holds("    * Calculates powder diffraction patterns from a *.QZF or a *.CIF file *"));
  EXPECT_TRUE(holds("        Metric information:"));
  EXPECT_TRUE(holds(" => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"));
  EXPECT_TRUE(holds(" => Peak areas: multiplicity x |F|^2 / (sin^2(Theta) cos(Theta)); no polarisation factor is "
                    "applied"));
  EXPECT_TRUE(holds(" => 2Theta range and step:    1.00000   0.05000 140.00000"));
  EXPECT_TRUE(holds("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"));
  EXPECT_FALSE(holds(" -- SUPERCELL Calculations, atoms randomly generated around ideal positions"));

  // The reflections reach s_max: the last family below sin(75)/1.56 = 0.619
  // is (332) at 0.6013, although the estimate from the general multiplicity
  // 48 has room for fewer.
  float largest = 0.0f;
  for (const auto& r : t::reflections.Ref) largest = std::max(largest, r.Stl);
  // For a cubic cell Stl is sqrt(h^2 + k^2 + l^2) / (2a); (332) gives 9 + 9 + 4 = 22, and 2a is
  // 7.8.
  EXPECT_NEAR(largest, std::sqrt(22.0f) / 7.8f, 1e-5f);
}

// The template's structure factors against the sum over the cell's five
// atoms with the published neutron scattering lengths (fm): Sr 7.02, Ti
// -3.438, O 5.803. The template's occupancies count each site's multiplicity
// against the general multiplicity 48, so the library's F is 48 times the
// cell's.
TEST_F(TrindleCalculation, TheTemplatesStructureFactorsAreTheSumOverTheCell) {
  load_template(dir);
  t::Calc_Powder_Pattern();
  ASSERT_EQ(t::command_state, 0);
  ASSERT_GT(t::reflections.Num_Refs, 20);
  for (const auto& r : t::reflections.Ref) {
    const int h = r.Hkl[0], k = r.Hkl[1], l = r.Hkl[2];
    // The square of sin(theta) / lambda, the argument of the thermal factor exp(-B s^2); (100)
    // gives 1 / 60.84 = 0.01644.
    const double s2 = (h * h + k * k + l * l) / (4.0 * 3.9 * 3.9);
    // The phase factor of an atom shifted by half a cell edge, (-1)^n. It holds for negative
    // indices too, since the remainder is then 0 or -1.
    auto sign = [](int n) { return n % 2 == 0 ? 1.0 : -1.0; };
    // Ti is at the origin, Sr at the cell centre and the three O at the middles of the edges, with
    // lengths in units of 10 fm. For (100), before damping, that is -0.702 - 0.3438 + 0.5803 =
    // -0.4655.
    const double f = 0.702 * std::exp(-0.44 * s2) * sign(h + k + l) - 0.3438 * std::exp(-0.34 * s2) +
                     0.5803 * std::exp(-0.53 * s2) * (sign(h) + sign(k) + sign(l));
    // F_Calc is compared with the modulus, as the sum may be negative. The tolerance is absolute,
    // so weak reflections, where the terms nearly cancel, are not held to a relative precision.
    EXPECT_NEAR(r.F_Calc, 48.0 * std::abs(f), 1e-4 * 48.0 * 1.2) << h << k << l;
    EXPECT_NEAR(r.Stl * r.Stl, s2, 1e-6);
  }
}

TEST_F(TrindleCalculation, OnePointAndAStructureWithoutScatteringGiveTheBackground) {
  load_template(dir);
  // Equal limits are a valid range of one point, not an error; the file then has its two header
  // lines and a single line of data.
  t::job.thmax = t::job.thmin = 30.0f;
  t::Calc_Powder_Pattern();
  ASSERT_EQ(t::command_state, 0);
  EXPECT_EQ(t::pattern.npoints, 1);
  EXPECT_EQ(file_lines(dir / "SrTiO3_Template_trindle.dat").size(), 3u);

  // The same job goes on without a reset, so the full range has to be put back before the second
  // half.
  t::job.thmin = 1.0f;
  t::job.thmax = 140.0f;
  // With no occupancy every structure factor is 0. The calculation must still succeed and write
  // the bare background in each field, without a NaN from dividing by an intensity of zero.
  for (auto& a : t::job.atoms.atom) a.occ = 0.0f;
  t::Calc_Powder_Pattern();
  ASSERT_EQ(t::command_state, 0);
  const std::vector<std::string> lines = file_lines(dir / "SrTiO3_Template_trindle.dat");
  for (std::size_t i = 2; i < lines.size(); ++i)
    for (std::size_t c = 0; c < lines[i].size(); c += 16) EXPECT_EQ(lines[i].substr(c, 16), "         20.0000");
}

TEST_F(TrindleCalculation, TheGuardsGiveTheirBoxesAndNoFile) {
  // `change` spoils one value of a freshly loaded template, and `message_start` is compared as a
  // prefix, so a case gives only as much of the message as identifies it.
  struct Case {
    std::string what;
    std::function<void()> change;
    std::string message_start;
  };
  // Numbers in the messages have four decimals and no leading zero, so a step of 1e-6 reads .0000
  // just like a step of 0. The angle 23.074 is that of (100): the sine is 1.56 / 7.8 = 0.2.
  const std::vector<Case> cases = {
      {"a step of 0", [] { t::job.step = 0.0f; }, "The 2Theta range from 1.0000 to 140.0000 in steps of .0000"},
      {"Thmax below Thmin", [] { t::job.thmax = 0.5f; }, "The 2Theta range from 1.0000 to .5000"},
      {"a negative step", [] { t::job.step = -0.05f; }, "The 2Theta range"},
      {"a step too fine", [] { t::job.step = 1e-6f; }, "The 2Theta range from 1.0000 to 140.0000 in steps of .0000 gives more than"},
      {"a negative Gaussian square", [] { t::job.w = -5.0f; }, "The width of reflection (   1   0   0) at 2Theta = 23.074"},
      {"a negative sum S", [] { t::job.x = -0.9f; }, "The width of reflection ("},
      {"a wavelength of 0", [] { t::job.lambda = 0.0f; }, "The wavelength"},
      {"a size of 0", [] { t::job.size_g = 0.0f; }, "The Lorentzian and Gaussian sizes"},
      {"a pattern file that cannot be created", [] { t::job.output_data_name = "no_such_folder/p.dat"; },
       "The pattern file no_such_folder/p.dat cannot be written"},
      {"a species without a scattering length",
       [] { t::job.atoms.atom[1].chem_symbol = t::job.atoms.atom[1].scatterer_symbol = "Qq"; },
       "The Fermi Length of Species"},
      {"a supercell beyond the integers",
       [] {
         t::job.supercell_on = true;
         // That is 10^13 cells and five times as many atoms, far beyond the 2147483647 of a 32-bit
         // integer, so the product must be checked before it is used as a count.
         t::job.supercell_n = {100000, 100000, 1000};
       },
       "Error allocating the atom list"},

  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t::Reset_Trindle_State();
    // The folder is emptied for each case, so a file left by an earlier one cannot decide the
    // checks at the end.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    load_template(dir);
    c.change();
    // The messages pile up over the cases; counting from here shows that this case adds exactly
    // one. That check is fatal because back() on an empty list is undefined.
    const std::size_t before = error_messages().size();
    t::Calc_Powder_Pattern();
    EXPECT_EQ(t::command_state, 1);
    ASSERT_EQ(error_messages().size(), before + 1);
    EXPECT_TRUE(error_messages().back().starts_with(c.message_start)) << error_messages().back();
    EXPECT_FALSE(fs::exists(dir / "SrTiO3_Template_trindle.dat"));
    EXPECT_FALSE(fs::exists(dir / "SrTiO3_Template.powder"));
  }
}

TEST_F(TrindleCalculation, ASupercellBeyondHalfTheMachinesMemoryIsRefused) {
  const double memory = static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGE_SIZE);
  // 200^3 cells of five atoms are 40 million records. Where these fit into half of the physical
  // memory the refusal is not due, and the test is skipped instead of building the list.
  if (200.0 * 200 * 200 * 5 * sizeof(tlvr::atom_lists::Structure_Atom_Type) <= memory / 2)
    GTEST_SKIP() << "this machine would hold the list";
  load_template(dir);
  t::job.supercell_on = true;
  t::job.supercell_n = {200, 200, 200};
  t::Calc_Powder_Pattern();
  EXPECT_EQ(t::command_state, 1);
  ASSERT_FALSE(error_messages().empty());
  EXPECT_EQ(error_messages().back(), "Error allocating the atom list");
  // After a refusal the list in use must count no atoms, so later code does not index atoms that
  // were not allocated.
  EXPECT_EQ(t::atoms_in_use.natoms, 0);
}

}  // namespace
}  // namespace trindle_test
