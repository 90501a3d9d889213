// Random deviates of the common continuous and discrete distributions, built
// on the platform's uniform generator, and the seeding of that generator.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tlvr::random_generators {

// ---- Module state -----------------------------------------------------------

// Error state of the module (message of at most 150 characters). A generator
// that validates its parameters clears it on entry and sets it when a
// parameter is invalid; it then returns 0 without drawing a deviate.
inline bool random_error = false;
inline std::string random_error_message;

// Clears the error flag and message.
void init_err_random();

// ---- Uniform source ---------------------------------------------------------

// A single-precision uniform deviate in [0, 1) from the platform generator.
float random_uniform();

// Number of 32-bit integers in the platform generator's seed.
int random_seed_size();

// Puts a seed of random_seed_size() integers (missing ones count as 0, extra
// ones are ignored); the same seed gives the same stream of uniforms.
void put_random_seed(std::span<const int> seed);

// Prompts on standard output for random_seed_size() integers, reads them
// list-directed from unit `in`, echoes them on unit `out` and puts them as
// the seed. A failed read leaves the seed as it was and sets the error state.
void seed_random_generator(int in = 5, int out = 6);

// ---- Continuous deviates ----------------------------------------------------

// `first` = true computes the set-up values of new parameters; with false the
// values of the last set-up are used (a generator never set up sets itself up).

// Standard normal deviate (ratio of uniforms with quadratic bounds).
float random_normal();

// Standard normal deviate: method 2 Box-Muller, 3 Kinderman-Monahan ratio of
// uniforms. Another method sets the error state and gives 0.
float random_normal_by_method(int method);

// Exponential deviate of mean 1.
float random_exponential();

// Gamma deviate of shape s > 0, scale 1.
float random_gamma(float s, bool first);

// Gamma deviate of shape s > 1 (Best's rejection method).
float random_gamma_large_shape(float s, bool first);

// Gamma deviate of shape 0 < s < 1 (switching method).
float random_gamma_small_shape(float s, bool first);

// Chi-squared deviate of ndf degrees of freedom.
float random_chi_squared(int ndf, bool first);

// Beta deviate of shapes aa, bb > 0 (Cheng's log-logistic method).
float random_beta(float aa, float bb, bool first);

// Student t deviate of m >= 1 degrees of freedom; the set-up follows m.
float random_student_t(int m);

// Weibull deviate of shape a.
float random_weibull(float a);

// Standard Cauchy deviate.
float random_cauchy();

// Deviate of density proportional to x^(h-1) exp(-b (x + 1/x) / 2), h >= 0, b > 0.
float random_inverse_gaussian(float h, float b, bool first);

// Normal vector x of mean h(1..n) and covariance d, packed by columns of its
// upper triangle: element (i, j), i <= j, at d(j (j-1)/2 + i). With `first`
// the lower-triangular Cholesky factor is stored in f, packed by columns:
// element (i, j), j <= i, at f((j-1)(2n-j)/2 + i); otherwise f is used as
// given (and built when it is shorter than n(n+1)/2). ier = 1 when the
// covariance is not positive definite (x is then not set).
void random_multivariate_normal(int n, std::span<const float> h, std::span<const float> d, std::vector<float>& f,
                                bool first, std::vector<float>& x, int& ier);

// Von Mises angle in [-pi, pi] of concentration 0 <= k < 10.
float random_von_Mises(float k, bool first);

// Integral of exp(k cos x) from a to b (6-point Gauss-Legendre).
float von_mises_integral(float a, float b, double k);

// ---- Discrete deviates ------------------------------------------------------

// ln |Gamma(x)|; 0 at 0 and the negative integers.
double log_gamma(double x);

// Probability of r successes in n trials of probability p.
float binomial_probability(int n, float p, int r);

// Binomial deviate by inversion from the mode.
int random_binomial_inversion(int n, float p, bool first);

// Binomial deviate: inversion when n min(p, 1-p) < 30, BTPE otherwise.
int random_binomial_btpe(int n, float pp, bool first);

// Poisson deviate: product of uniforms below a mean of 30, normal
// approximations above; 0 for a negative mean.
int random_poisson(float mu);

// Poisson deviate by the product of uniforms.
int random_poisson_product(float mu);

// Poisson deviate from a normal deviate of method 2 or 3; mode <= 0 the plain
// normal approximation, mode 1 the square-root one, other modes 0.
int random_poisson_normal(float mu, int method, int mode);

// Negative binomial deviate of sk > 0 and 0 < p < 1.
int random_negative_binomial(float sk, float p);

// order(1..n) := a random permutation of 1..n (order grown to n when shorter).
void random_permutation(std::vector<int>& order, int n);

}  // namespace tlvr::random_generators
