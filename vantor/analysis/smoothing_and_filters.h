// The one plotted pattern smoothed, Fourier-filtered or differentiated into
// the computed pattern, the low-pass filter with its real and complex
// transforms, and the prompt for one integer (passes, window, regions).
#pragma once

#include <span>
#include <string>

namespace vantor {

// "Number of <word>...": one integer in a spinner field for "iterations"
// (0 to 100), "excluded regions" (0 to 10) or "points in window" (0 to 1000);
// on OK with an integer, value and click_on_ok. Whatever the answer a value
// above the row's maximum is lowered to it.
void dialog_box_enter_integer(const std::string& word, int& value);

// The current pattern smoothed nb_iter times: "smoothed_curve".
void calcul_smoothing();
// The current pattern low-pass filtered with a window of points:
// "Fourier_smoothed_curve".
void calcul_fourier_filtering();
// The first derivative of the spline through the current pattern at each of
// its points: "derivative_curve".
void calcul_derivative();

// Low-pass filter of y(1..n) (y holds `capacity` values): the signal, padded
// with zeros to the power of two m not below n + 2 pts, keeps frequency j
// with the weight 1 - (pts j / m)^2 (at least 0); the result is half the
// filtered signal. False, with a message and y unchanged, when m exceeds
// the capacity.
bool smooft(std::span<float> y, int n, float pts, int capacity);
// The transform of n real values (n a power of two) in place, packed as
// F(0), F(n/2), then the real and imaginary parts of F(1) ... F(n/2 - 1);
// isign -1 inverts it without normalising (n/2 times the signal).
void realft(std::span<float> data, int n, int isign);
// The transform of nn complex values (2 nn reals, re and im), nn a power of
// two, kernel exp(+2 pi i jk/nn) for isign 1 and exp(-...) for -1, unscaled.
void fourier(std::span<float> data, int nn, int isign);

}  // namespace vantor
