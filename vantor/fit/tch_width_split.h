// The Thompson-Cox-Hastings split of a pseudo-Voigt width into its Gaussian
// and Lorentzian parts: the two relations as functions whose roots are the
// parts, Brent's root search, and the work quantities the relations read
// (the width being split, its mixing, the Lorentzian width found so far).
//   eta = 1.36603 q - 0.47719 q^2 + 0.11116 q^3, q = HL / H;
//   H^5 = HG^5 + 2.69269 HG^4 HL + 2.42843 HG^3 HL^2 + 4.47163 HG^2 HL^3
//         + 0.07842 HG HL^4 + HL^5.
#pragma once

#include <functional>

namespace vantor {

// The quantities of the peak being split, shared with the resolution
// routines: h the FWHM, eta its mixing, hl and hg the Lorentzian and Gaussian
// FWHM, ratio = hl / h.
struct Tch_Work {
  float h = 0, eta = 0, hl = 0, hg = 0, ratio = 0;
};
inline Tch_Work tch;

// eta - (1.36603 q - 0.47719 q^2 + 0.11116 q^3).
float feta(float q);
// h - (the TCH polynomial of g and hl)^(1/5).
float fgau(float g);
// The TCH FWHM of a Gaussian and a Lorentzian FWHM.
float tch_fwhm(float hg, float hl);

// A root of f in [x1, x2] by Brent's method (at most 100 iterations). When
// f has the same sign at both ends the box " Wrong values to apply T.C.H.
// formulae !!" is shown and Lecture_ok becomes false (else true); the search
// goes on and its last estimate is returned in both cases.
float zbrent(const std::function<float(float)>& f, float x1, float x2, float tol);

// The split of tch.h with mixing tch.eta: tch.ratio, tch.hl and tch.hg.
// False (Lecture_ok false) when a root search found no sign change; with
// `second_search_tested` false only the first search can fail it.
bool tch_split(bool second_search_tested = true);

}  // namespace vantor
