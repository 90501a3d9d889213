// Finite crystals against the infinite one. A crystal of N layers scatters
// as the infinite crystal convolved with the interference function of N
// layers, sin^2(pi N l) / (N sin^2(pi l)): its pair correlations weighted by
// 1 - |k|/N. numpy computes that convolution from the infinite crystal's
// intensities along a row; the engine's finite crystal (the stacking matrix
// raised to the power of its layers, beyond the thousand layers it once
// stopped at) must give it. An explicit stack of the layers of a statistical
// model scatters as that model's finite crystal, never sharper than the
// infinite one.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "tool_tests.h"

namespace {

using namespace engine_test;

// Graphite-like layers of one scatterer (f = 6, B = 0, so that the layer
// form factor is the same at every l of a row) on the hexagonal cell; the
// second layer type is the first shifted. `fault` is the probability that a
// layer repeats its own shift (an ABC fault of the AB stacking).
std::unique_ptr<Engine_Data> graphite(double fault) {
  auto e = model(2, 2.464, 2.464, 3.355, 120);
  const std::vector<Atom_Spec> sheet = {{"C", 0, 0, 0, 0.0}, {"C", 1.0 / 3, 2.0 / 3, 0, 0.0}};
  set_atoms(*e, 1, sheet);
  set_atoms(*e, 2, sheet);
  set_transition(*e, 1, 1, fault, {1.0 / 3, 2.0 / 3, 1});
  set_transition(*e, 1, 2, 1.0 - fault, {2.0 / 3, 1.0 / 3, 1});
  set_transition(*e, 2, 1, 1.0 - fault, {1.0 / 3, 2.0 / 3, 1});
  set_transition(*e, 2, 2, fault, {2.0 / 3, 1.0 / 3, 1});
  constant_scatterer(*e, 6.0);
  prepare_basics(*e);
  return e;
}

// The crystal of N layers (0: infinite) of the model, prepared.
void set_thickness(Engine_Data& e, int layers) {
  e.infinite_thickness = layers == 0;
  e.crystal_layer_count = static_cast<float>(layers);
  ASSERT_EQ(prepared(e), Preparation_Status::done);
}

double intensity(Engine_Data& e, int h, int k, double l) {
  Row_Setup(e, h, k);
  Layer_Vector f{};
  Layer_Form_Factors(e, f, e.recip_hh * h * h + e.recip_kk * k * k + e.recip_hk * h * k + e.recip_ll * l * l, l);
  bool ok = false;
  const double value = e.statistical_stacking ? INTENS(e, f, h, k, l, ok) : INTEN2(e, f, h, k, l, ok);
  EXPECT_TRUE(ok);
  return value;
}

constexpr int samples = 1 << 16;  // points of l over one period of the row

// The infinite crystal's intensities at l = j / samples convolved with the
// interference function of each N, at every `stride`-th point: numpy's
// Fourier coefficients of the row weighted by 1 - |k|/N. Empty when numpy
// is not installed.
std::vector<std::vector<double>> convolved(const std::vector<double>& infinite, const std::vector<int>& layers,
                                           int stride) {
  tool_tests::Scratch_Directory dir("fendral_interference");
  std::ostringstream values;
  values.precision(17);
  for (double v : infinite) values << v << "\n";
  tool_tests::write_file(dir / "infinite.txt", values.str());
  std::string counts;
  for (int n : layers) counts += std::to_string(n) + ", ";
  tool_tests::write_file(dir / "convolve.py",
                         "import sys\n"
                         "try:\n    import numpy as np\nexcept ImportError:\n    sys.exit(3)\n"
                         "y = np.loadtxt('infinite.txt')\n"
                         "m = len(y)\n"
                         "c = np.fft.fft(y)\n"
                         "k = np.abs(np.fft.fftfreq(m) * m)\n"
                         "for n in [" + counts + "]:\n"
                         "    w = np.clip(1.0 - k / n, 0.0, None)\n"
                         "    finite = np.fft.ifft(c * w).real\n"
                         "    print(' '.join(repr(v) for v in finite[::" + std::to_string(stride) + "]))\n");
  const tool_tests::Program_Run run = tool_tests::run_program("/usr/bin/python3", {"convolve.py"}, "", dir.path);
  if (run.status == 3 || run.status == 127 || run.status == -1) return {};
  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<std::vector<double>> out;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    out.push_back(row);
  }
  return out;
}

TEST(FiniteCrystals, AreTheInfiniteCrystalConvolvedWithTheInterferenceFunctionOfTheirLayers) {
  const std::vector<int> layers = {66, 200, 2000, 5000};
  constexpr int stride = 97;  // 676 points of each row, the Bragg positions among them
  struct Row {
    int h, k;
  };
  for (const double fault : {0.0, 0.1}) {
    for (const Row& row : {Row{0, 0}, Row{1, 0}, Row{1, 1}}) {
      SCOPED_TRACE("fault " + std::to_string(fault) + ", row " + std::to_string(row.h) + std::to_string(row.k));
      auto e = graphite(fault);
      set_thickness(*e, 0);
      std::vector<double> infinite(samples);
      for (int j = 0; j < samples; ++j) infinite[static_cast<std::size_t>(j)] = intensity(*e, row.h, row.k, static_cast<double>(j) / samples);
      const auto expected = convolved(infinite, layers, stride);
      if (expected.empty()) GTEST_SKIP() << "numpy is not installed";
      ASSERT_EQ(expected.size(), layers.size());
      double largest = 0.0;
      for (double v : infinite) largest = std::max(largest, v);
      for (std::size_t n = 0; n < layers.size(); ++n) {
        set_thickness(*e, layers[n]);
        double worst = 0.0, finite_peak = 0.0;
        for (std::size_t p = 0; p < expected[n].size(); ++p) {
          const double l = static_cast<double>(p * stride) / samples;
          const double value = intensity(*e, row.h, row.k, l);
          worst = std::max(worst, std::fabs(value - expected[n][p]));
          finite_peak = std::max(finite_peak, value);
        }
        EXPECT_LT(worst, 1e-7 * largest) << layers[n] << " layers";
        // A finite crystal is never sharper than the infinite one.
        EXPECT_LE(finite_peak, largest * (1.0 + 1e-9)) << layers[n] << " layers";
      }
    }
  }
}

// The faultless AB stack as an explicit sequence: the stacks that start
// with either layer (ABAB... and BABA..., each as likely in the statistical
// crystal) together scatter as the statistical crystal of as many layers,
// at every point of every row, and along 00l each alone does.
TEST(FiniteCrystals, AnExplicitStackScattersAsTheStatisticalCrystalOfItsLayers) {
  for (const int n : {66, 2000, 5000}) {
    SCOPED_TRACE(n);
    auto statistical = graphite(0.0);
    set_thickness(*statistical, n);
    std::array<std::unique_ptr<Engine_Data>, 2> stacks = {graphite(0.0), graphite(0.0)};
    for (std::size_t s = 0; s < 2; ++s) {
      Engine_Data& e = *stacks[s];
      e.statistical_stacking = false;
      e.explicit_stacking = true;
      for (int p = 0; p < n; ++p) e.layer_sequence[static_cast<std::size_t>(p)] = 1 + (p + static_cast<int>(s)) % 2;
      set_thickness(e, n);
    }
    struct Point {
      int h, k;
      double l;
    };
    for (const Point& p : {Point{0, 0, 1.0}, Point{0, 0, 0.9996}, Point{0, 0, 0.37}, Point{1, 0, 0.5},
                           Point{1, 0, 1.0}, Point{1, 0, 0.25}, Point{1, 1, 2.0003}, Point{2, -1, 0.71}}) {
      const double expected = intensity(*statistical, p.h, p.k, p.l);
      const double first = intensity(*stacks[0], p.h, p.k, p.l), second = intensity(*stacks[1], p.h, p.k, p.l);
      EXPECT_NEAR((first + second) / 2.0, expected, 1e-9 * (1.0 + expected)) << p.h << p.k << " " << p.l;
      if (p.h == 0 && p.k == 0) {
        EXPECT_NEAR(first, expected, 1e-9 * (1.0 + expected)) << p.l;
      }
    }
  }
}

}  // namespace
