// Peak shapes of time-of-flight neutron powder patterns with their analytic
// derivatives: back-to-back exponentials convolved with a Gaussian
// (tof_jorgensen) or a pseudo-Voigt (tof_jorgensen_vondreele), and the
// moderator pulse shape convolved with a pseudo-Voigt (tof_ikeda_carpenter);
// the complementary error function and the scaled exponential integral they
// are built from.
//
// Arguments and results are single precision; every exponential, erfc and
// exponential-integral term is evaluated in double. The shapes allocate
// nothing and compute no derivative when no record is passed. They need
// H > 0 (sigma^2 > 0) and alpha + beta > 0, and tof_ikeda_carpenter also
// beta different from alpha, 0.95 alpha and 1.05 alpha, and kappa lambda^2 > 0;
// outside these ranges they return 0 with zero derivatives.
#pragma once

#include <complex>

namespace tlvr::tof_profiles {

// When true the pseudo-Voigt shapes add their Lorentzian part; when false
// they return the Gaussian part alone and ignore eta. One switch per thread.
inline thread_local bool tof_lorentz_on = false;

// Derivatives of the returned value. tof_jorgensen writes Alpha to Fwhm,
// tof_jorgensen_vondreele Alpha to Eta, tof_ikeda_carpenter all seven; the
// fields a routine does not write keep their contents.
struct Tof_Shape_Derivs_Type {
  float Alpha = 0.0f;   // by alpha
  float Beta = 0.0f;    // by beta
  float Dt = 0.0f;      // by dt (the peak-position derivative is its negative)
  float Sigma2 = 0.0f;  // by sigma^2 (pseudo-Voigt shapes: Fwhm / (H/(4 ln2)))
  float Fwhm = 0.0f;    // by H
  float Eta = 0.0f;     // by eta
  float Kappa = 0.0f;   // by kappa
};

// erfc(x) by the rational approximation of fractional error below 1.2e-7.
double derfcc(double x);
float erfcc(float x);
// d erfc / dx = -2/sqrt(pi) exp(-x^2).
double derfccp(double x);
float erfccp(float x);

// e^v erfc(z) in closed form, with one exponential whatever the arguments:
// e^(v - z^2) erfcx(z) for z >= 0 (erfcx(z) = e^(z^2) erfc(z), by the same
// rational approximation), 2 e^v - e^v erfc(-z) below. It is finite where
// the product is, and underflows only where the product does.
double exp_times_erfc(double v, double z);

// exp(z) E1(z) of a complex argument; 1e300 at z = 0.
std::complex<double> expi_e1(std::complex<double> z);

// Back-to-back exponentials (rise alpha, decay beta) convolved with a
// Gaussian of variance sigma2, at dt = t - t_peak.
void tof_jorgensen(float dt, float alpha, float beta, float sigma2, float& value,
                   Tof_Shape_Derivs_Type* derivs = nullptr);

// The same convolved with a pseudo-Voigt of full width H and Lorentzian
// fraction eta.
void tof_jorgensen_vondreele(float dt, float alpha, float beta, float fwhm, float eta, float& value,
                             Tof_Shape_Derivs_Type* derivs = nullptr);

// Moderator pulse of the given decay constants convolved with a pseudo-Voigt;
// the product of the two wavelength factors is the wavelength in angstrom.
void tof_ikeda_carpenter(float dt, float wavelength_1, float alpha, float beta, float fwhm, float eta, float kappa,
                         float wavelength_2, float& value, Tof_Shape_Derivs_Type* derivs = nullptr);

}  // namespace tlvr::tof_profiles
