// Real spherical and cubic harmonics and the cubic harmonics allowed by each
// cubic point group (tlvr_spherical_harmonics.cpp); spherical Bessel
// functions and Fourier-Bessel integrals of Slater-type radial functions
// (tlvr_spherical_harmonics_bessel.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::spherical_harmonics {

// ---- Module state -----------------------------------------------------------

// Error state of the module (message of at most 150 characters). Only
// pikout_lj_cubic sets it.
inline bool spher_harm_error = false;
inline std::string spher_harm_error_message;

// Clears the error flag and message.
void init_err_spher_harm();

// ---- Angular functions ------------------------------------------------------

// A harmonic (l, m, p) with p >= 1 is the cosine harmonic, p <= 0 the sine
// harmonic (0 for m = 0). Directions are angles in degrees (theta from z,
// phi from x) or Cartesian vectors of any length, normalised on use (by
// their largest component first); the zero vector has no direction and
// gives 0 but for y_00. Out-of-range indices give 0.

// Associated Legendre function P_l^m(x), with the (-1)^m sign factor.
float legendre_plm(int l, int m, float x);

// Real harmonic y_lmp of the direction (theta, phi), normalised to 1 over the sphere.
float tesseral_harmonic_angles(int l, int m, int p, float theta, float phi);

// Real harmonic y_lmp of the direction of u.
float tesseral_harmonic_vector(int l, int m, int p, const std::array<float, 3>& u);

// y_lmp of the direction of u scaled to the density normalisation of
// multipole models (0 for l or m above 10).
float tesseral_harmonic_density(int l, int m, int p, const std::array<float, 3>& u);

// Density normalisation D(l, m, c), c = 1 for cosine and 2 for sine harmonics:
// D(0,0,1) = 0.28209481, otherwise 2 over the absolute integral of y_lm;
// 0 for D(l,0,2), m > l, l above 10 and other indices out of range.
double density_normalisation(int l, int m, int c);

// Cubic harmonic K_l^j of the direction of u (j = 1, or any other j for the
// second harmonic of a degree); degrees without one give 0.
float cubic_harmonic_vector(int l, int j, const std::array<float, 3>& u);

// Cubic harmonic K_l^j of the direction (theta, phi) in degrees, for degrees
// up to 10; higher degrees give 0.
float cubic_harmonic_angles(int l, int j, float theta, float phi);

// Allowed (l, j) pairs of cubic harmonics: lj[k] = {l, j} for the pair
// numbered k+1.
using Cubic_Pairs = std::array<std::array<int, 2>, 11>;

// Stores the cubic harmonics allowed by the point group "23", "m3", "432",
// "-43m" or "m3m" in lj and their count in nlj, and lists them on unit lun
// when lun >= 1. Any other symbol sets the module's error state and leaves
// lj and nlj alone.
void pikout_lj_cubic(std::string_view group, Cubic_Pairs& lj, int& nlj, int lun = 0);

// ---- Radial functions -------------------------------------------------------

// Envelope estimate 0.5 log10(6.28 n) - n log10(1.36 x / n) of log10 |J_n(x)|.
double bessel_envelope(int n, double x);

// Start order at which |J_n(x)| falls to about 10^-mp.
int bessel_start_order_magnitude(double x, int mp);

// Start order that gives the orders 0..n about mp significant digits.
int bessel_start_order_precision(double x, int n, int mp);

// Spherical Bessel functions j_k(x) and derivatives j_k'(x) for k = 0..nm,
// by downward recurrence; sj and dj hold orders 0..n (grown to n+1 elements
// when shorter). nm < n when the orders above nm are below about 10^-200;
// their elements keep their previous contents. A negative n computes nothing
// (nm = n).
void spherical_bessel_jn(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj);

// Integral from 0 to infinity of r^(n+2) exp(-z r) j_l(k r) dr in closed
// form; 0 when n < -1, l < 0 or l > n + 1.
float slater_bessel_integral(int n, int l, float z, float k);

}  // namespace tlvr::spherical_harmonics
