// The magnetic intensity of a reflection by the phase's description: the
// conical model, real-space helices, basis functions or magnetic symmetry
// operators; the magnetic part that phases of types 10 and 15 add to their
// nuclear intensity, kept apart in Magnetic_FF; and the magnetic structure
// factor of a reflection beyond the data range.
#include <algorithm>  // min, max
#include <cmath>
#include <cstdint>
#include <cstdlib>  // abs

#include "tlvr_engine_data.h"  // Lattice_Propagation_Vector
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"

namespace tlvr::engine::profile_internal {

float Full_Magnetic_Intensity(int p, int r, int ph, const std::array<int, 3>& H, const std::array<float, 3>& x,
                              float ss) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
  const int offset = Atom_Offset(ph);
  float I = 0.0f;
  if (std::abs(f.Jbt) == 5)
    Magnetic_Sf_Conical(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, H, x, ss, I);
  else if (f.Hel == 2)
    Magnetic_Sf_Helix(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
  else if (f.Isy == -2)
    Magnetic_Sf_Basis(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
  else
    Magnetic_Sf_Symmetry(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
  return I;
}

float Reduced_Magnetic_Intensity(int p, int r, int ph, const std::array<float, 3>& x, float ss) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
  const int offset = Atom_Offset(ph);
  const int jbt = std::abs(f.Jbt);
  float I = 0.0f;
  if (jbt == 10 && sym.MagMat >= 1 && Fundamentals_Take_Moments(ph)) {
    if (f.Isy == -2)
      Magnetic_Sf_Basis(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
    else
      Magnetic_Sf_Symmetry(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
  } else if (jbt == 15 && sym.MagMat > 0) {
    // The magnetic switch of the reflection's vector: vector 1 stands for a
    // phase without vectors; a reflection without vector of a phase with
    // vectors takes the switches of its vectors of the reciprocal lattice.
    const std::vector<int>& used = at1(Phase_Blocks, ph).K_Used;
    const auto switched = [&](int k) {
      return k >= 1 && k < static_cast<int>(used.size()) && used[static_cast<std::size_t>(k)] == 1;
    };
    const int k = Reflection_Arrays.IHKL(r, p);
    bool on = switched(k);
    if (k == 0 && f.Nvk == 0) on = switched(1);
    for (int v = 1; k == 0 && !on && v <= f.Nvk; ++v) on = switched(v) && Lattice_Propagation_Vector(ph, v);
    if (on) Magnetic_Sf_Symmetry(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
  }
  Engine_Array<float, 2>& stored = Reflection_Arrays.Magnetic_FF;
  if (stored.contains({r, p})) stored(r, p) = I;
  return I;
}

}  // namespace tlvr::engine::profile_internal

namespace tlvr::engine {

namespace pi = profile_internal;

int Last_Reflection_Reached(int p) {
  const std::int64_t maxr = Dimension_Limits.MaxREFLX;
  if (maxr <= 0 || !Pattern_Points.KR.contains({1, p})) return 0;
  const int npts = std::min(at1(Measured_Patterns, p).NPTS, Pattern_Points.KR.extent(0));
  int last = 0;
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t K = Pattern_Points.KR(i, p);
    if (K == maxr) continue;
    last = std::max(last, static_cast<int>((K / maxr) % maxr));
  }
  return last;
}

float Magnetic_Reflection_Vector(int p, int r) {
  const Reflection_Code code = Unpack_Reflection_Code(Reflection_Arrays.IREFS(r, p));
  const int ph = code.phase;
  if (ph < 1 || ph > std::min(Run_Flags.Nph, Max_Phases)) return 0.0f;
  const pi::Scattering_Vector v = pi::Reflection_Vector(code, r, p, ph);
  const float s2 = pi::Inverse_D2(pi::Phase_Metric(ph, p), v.x);
  if (!(s2 > 0.0f)) return 0.0f;
  const float ss = s2 / 4.0f;
  const int jbt = std::abs(at1(Phase_Flags, ph).Jbt);
  if (jbt == 1 || jbt == 5 || (jbt == 10 && v.satellite))
    pi::Full_Magnetic_Intensity(p, r, ph, code.hkl, v.x, ss);
  else if (jbt == 10 || jbt == 15)
    pi::Reduced_Magnetic_Intensity(p, r, ph, v.x, ss);
  return 1.0f / std::sqrt(s2);
}

}  // namespace tlvr::engine
