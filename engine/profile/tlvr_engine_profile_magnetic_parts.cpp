// The magnetic intensity of a reflection by the phase's description: the
// conical model, real-space helices, basis functions or magnetic symmetry
// operators; and the magnetic part that phases of types 10 and 15 add to
// their nuclear intensity, kept apart in Magnetic_FF.
#include <cmath>

#include "tlvr_engine_magnetic.h"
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
  if (jbt == 10 && sym.MagMat >= 1 && f.Nvk == 0) {
    if (f.Isy == -2)
      Magnetic_Sf_Basis(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
    else
      Magnetic_Sf_Symmetry(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
  } else if (jbt == 15 && sym.MagMat > 0) {
    // The magnetic switch of the reflection's vector (vector 1 stands for a
    // phase without vectors).
    const std::vector<int>& used = at1(Phase_Blocks, ph).K_Used;
    int k = Reflection_Arrays.IHKL(r, p);
    if (k == 0 && f.Nvk == 0) k = 1;
    if (k >= 1 && k < static_cast<int>(used.size()) && used[static_cast<std::size_t>(k)] == 1)
      Magnetic_Sf_Symmetry(p, r, ph, sym.Nsym, f.Nat, offset, sym.Cen, x, ss, I);
  }
  Engine_Array<float, 2>& stored = Reflection_Arrays.Magnetic_FF;
  if (stored.contains({r, p})) stored(r, p) = I;
  return I;
}

}  // namespace tlvr::engine::profile_internal
