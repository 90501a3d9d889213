// Least squares: the Levenberg-Marquardt core on a large problem with an
// analytic Jacobian, and one Marquardt cycle of a many-parameter curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tlvr_optimization_lsq.h"

namespace {

using namespace tlvr::optimization_lsq;

// m residuals of a sum of n damped cosines fitted to data made from known
// amplitudes: f_i = y_i - sum_k x_k cos(k t_i) exp(-t_i / (k + 1)).
struct Cosine_Sum {
  int m, n;
  std::vector<float> t, y;
  Column_Matrix<float> basis;

  // Tabulates the basis once, so that a model call costs only multiplications and additions. The
  // data use the amplitudes 1/k, and t runs from 6/m to 6. The matrix is indexed from 1 and the
  // vectors from 0, hence the i - 1.
  Cosine_Sum(int m_, int n_) : m(m_), n(n_), t(m_), y(m_), basis(m_, n_) {
    for (int i = 1; i <= m; ++i) {
      t[i - 1] = 6.0f * static_cast<float>(i) / static_cast<float>(m);
      float s = 0.0f;
      for (int k = 1; k <= n; ++k) {
        basis(i, k) = std::cos(static_cast<float>(k) * t[i - 1]) * std::exp(-t[i - 1] / static_cast<float>(k + 1));
        s += basis(i, k) / static_cast<float>(k);
      }
      // The small ripple is not part of the model, so the residuals do not vanish at the solution.
      y[i - 1] = s + 0.01f * std::sin(37.0f * static_cast<float>(i));
    }
  }
};

void BM_lmder_10000_by_30(benchmark::State& state) {
  const Cosine_Sum p(10000, 30);
  // The flag selects the work: 1 fills the residuals, 2 the Jacobian, and the other array is left
  // untouched. As the model is linear in x, the Jacobian is minus the basis whatever x is.
  const Residuals_Jacobian_Model<float> model = [&p](int m, int n, std::span<const float> x, std::span<float> f,
                                                     Column_Matrix<float>& j, int& iflag) {
    if (iflag == 1)
      for (int i = 1; i <= m; ++i) {
        float s = 0.0f;
        for (int k = 1; k <= n; ++k) s += x[k - 1] * p.basis(i, k);
        f[i - 1] = p.y[i - 1] - s;
      }
    if (iflag == 2)
      for (int k = 1; k <= n; ++k)
        for (int i = 1; i <= m; ++i) j(i, k) = -p.basis(i, k);
  };
  // Lives outside the loop because the counter reads it afterwards; it then holds the value from
  // the last iteration.
  int nfev = 0;
  for (auto _ : state) {
    // Each iteration starts again from zero amplitudes. Keeping x would start the later fits at
    // the solution and time much less work.
    std::vector<float> x(30, 0.0f), f;
    Column_Matrix<float> jac(10000, 30);
    std::vector<int> perm;
    int info = 0, njev = 0;
    lmder(model, 10000, 30, x, f, jac, 1e-5f, 1e-5f, 0.0f, 3100, 1, 100.0f, 0, info, nfev, njev, perm);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["nfev"] = nfev;
}
BENCHMARK(BM_lmder_10000_by_30)->Unit(benchmark::kMillisecond);

void BM_marquardt_cycle_5000_by_20(benchmark::State& state) {
  const int n = 5000, np = 20;
  std::vector<float> x(n), y(n), w(n, 1.0f), yc(n);
  for (int i = 0; i < n; ++i) {
    x[i] = 10.0f * static_cast<float>(i) / static_cast<float>(n);
    float s = 0.0f;
    for (int k = 1; k <= np; ++k) s += std::sin(0.3f * static_cast<float>(k) * x[i]) / static_cast<float>(k);
    y[i] = s;
  }
  // The derivative with respect to a[k] is the sine itself, stored only when the caller passes d.
  // Since k counts from 0, k + 1 gives the same harmonics 1 to 20 that made the data.
  const Curve_Model model = [](int, float xi, float& value, std::span<const float> a,
                               std::optional<std::span<float>> d) {
    float s = 0.0f;
    for (std::size_t k = 0; k < a.size(); ++k) {
      const float b = std::sin(0.3f * static_cast<float>(k + 1) * xi);
      s += a[k] * b;
      if (d) (*d)[k] = b;
    }
    value = s;
  };
  Fit_Controls_Type c;
  c.npvar = np;
  // Not a local variable: the names stay set after the benchmark, one blank name of 40 characters
  // for each of the np parameters.
  free_names.assign(np, std::string(40, ' '));
  for (auto _ : state) {
    // Parameters and flamda are reset in each iteration, so the same first cycle is timed each
    // time. The data were made with 1/k, so 0.5 is right only for k = 2.
    std::vector<float> a(np, 0.5f), sa;
    float flamda = 0.001f, chi2 = 0;
    int ifail = 0, trials = 0;
    curfit_v1(model, x, y, w, n, c, a, sa, flamda, yc, chi2, ifail, trials);
    benchmark::DoNotOptimize(a.data());
  }
}
BENCHMARK(BM_marquardt_cycle_5000_by_20)->Unit(benchmark::kMillisecond);

}  // namespace
