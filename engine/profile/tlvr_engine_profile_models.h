// The microstructure terms of one reflection of a phase in a pattern: the
// microstrain term of the squared Gaussian width (STRAIN), the size term of
// the Lorentzian width (Hkl_Condition_Broadening) and the hkl-dependent shift
// of the peak position (Anisotropic_Peak_Shift), each with its derivatives by
// the parameters of its model.
//
// The three routines share one calling pattern: the pattern, the reflection,
// its indices as reals (a propagation vector may have been added), the phase,
// the result, Q = 1/d^2 and the phase's reciprocal-metric coefficients as a
// 3 x 3 array of which only the upper triangle is read, M[0][0] = A,
// M[1][1] = B, M[2][2] = C, M[1][2] = D (kl), M[0][2] = E (hl), M[0][1] = F
// (hk), so that 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk. The
// derivative vector is optional: when given, its 21 entries are zeroed on
// entry and entry i receives the derivative by parameter i of the model.
//
//     Model_Derivatives d;
//     float w = 0.0f;
//     STRAIN(p, r, h, k, l, ph, w, q, metric, &d);   // w and d(1..15)
//     STRAIN(p, r, h, k, l, ph, w, q, metric);       // w alone
//
// The values the routines read: the pattern's unit, wavelengths and Dtt1;
// the phase's flags (Str, Strain_Model, Size_Model, ModS), Laue class, cell
// in the pattern (Phase_Pattern_Cell, its Cell_Type by Phase_Cell_In_Pattern),
// directions and conditions (Phase_Blocks); the profile slots 18-32 (strain), 38 (Shift1),
// 51-59 (size) and 64-84 (hkl-dependent shifts) of the phase in the pattern;
// the reflection's IHKL and Shift_Coefficient. All arithmetic is single
// precision and no routine allocates.
#pragma once

#include <array>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_state.h"  // Metric_Coefficients

namespace tlvr::engine {

// The derivative vector of the three routines: entry i - 1 is the derivative
// by parameter i. Callers use the first 15 entries of STRAIN.
inline constexpr int Model_Derivative_Count = 21;
using Model_Derivatives = std::array<float, Model_Derivative_Count>;

// The index that a condition model tests: x rounded to the nearest integer,
// halves away from zero.
int Nearest_Index(float x);

// The microstrain term W of the squared Gaussian width, in the units of the
// pattern's own angular factor (the caller multiplies by tan^2 theta for 2theta
// patterns), by the phase's Str: 0 the simple models, 1 the quartic forms per
// Laue class, 4 the spherical harmonics per Laue class, any other value the
// cell-variance models. A reflection number above MaxREFLX shows
// "  Too many reflections passed to STRAIN!" in the stop box, which ends the
// run. Unknown models give 0 and zero derivatives.
void STRAIN(int pattern, int reflection, float h, float k, float l, int phase, float& result, float q,
            const Metric_Coefficients& metric, Model_Derivatives* derivatives = nullptr);

// The size term w of the Lorentzian width (the caller divides by cos theta
// for 2theta patterns): the quadratic form (Str 2 or 3, or Size_Model 30),
// the broadening of classes of reflections, needles and platelets, the
// spherical-harmonic expansions (models 15 to 22 and -15 to -22, the latter
// read as model |n|) and the user conditions (models -2 to -9).
// `wavelength` (1 or 2) chooses the wavelength of a 2theta pattern.
void Hkl_Condition_Broadening(int pattern, int reflection, int wavelength, float h, float k, float l, int phase,
                              float& result, float q, const Metric_Coefficients& metric,
                              Model_Derivatives* derivatives = nullptr);

// The hkl-dependent shift of the peak position in the pattern's x unit, by
// the phase's shift model ModS: 2 the reflection's own coefficient times
// tan theta, 1 and -1 the cosine and sine of the angle to the shift
// direction, -2 to -10 the shift conditions, 101 to 114 and -102 the
// quadratic and quartic forms per Laue class. t is tan theta (2theta
// patterns), d (time of flight) or 1/d (energy dispersive). Entry 1 of the
// derivatives belongs to Shift1 for models 2, 1 and -1; entry n to the
// hkl-dependent shift parameter n (slot 63 + n) otherwise.
void Anisotropic_Peak_Shift(int pattern, int reflection, int wavelength, float h, float k, float l, int phase,
                            float t, float& result, float q, const Metric_Coefficients& metric,
                            Model_Derivatives* derivatives = nullptr);

// The set of quartic strain terms a Strain-Model of the generalised strain
// refines, as listed and written back: 1 the two-fold of -2, 2 to 8 the
// models 1, 2, 3, 4-5, 6-7, 8-12 and 13-14; 0 for a model without one.
int Strain_Term_Set(int strain_model);

}  // namespace tlvr::engine
