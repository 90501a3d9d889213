// Smoothing of profiles from the Calculations menu: the five-point quadratic
// filter (LowPass_Filter1D) and the Fourier low-pass filter with a parabolic
// window, on the first profile (in place or into a new profile) or in place
// on every suitable profile, from dialog 140.
#pragma once

#include <span>

namespace vantor2006 {

inline constexpr int dialog_smoothing = 140, field_smoothing_text = 1329, field_smoothing_points = 1282,
                     radio_smooth_first = 1020, radio_smooth_all = 1021, check_smooth_new = 1330,
                     check_smooth_efficiency = 1647;

// Command 40090: the five-point quadratic smoothing.
void Smoothing_Polynomial();
// Command 40020: the Fourier low-pass filter; with a new profile it may also
// write the raw/smoothed ratio of every point into "vantor-2006.eff".
void Smoothing_Fourier();

// Low-pass filter of y[0..n-1] in place with a window of `pts` points: the
// values, padded with zeros to the power of two m not below 2n + 2 pts, are
// transformed over m/2 points; frequency i keeps the weight
// max(0, 1 - (i pts / m)^2), frequency 0 passes with unit gain. The first and
// the last value become their neighbours'. n below 3 changes nothing.
void Fourier_Smooth(std::span<float> y, int n, float pts);

// The packed real transform of n values (n a power of two) and the unscaled
// complex transform of nn interleaved values, both with the kernel
// exp(+2 pi i jk/n) forward (isign 1); the real one forward then inverse
// gives the data times n/2.
void Real_FFT(std::span<float> data, int n, int isign);
void Complex_FFT(std::span<float> data, int nn, int isign);

}  // namespace vantor2006
