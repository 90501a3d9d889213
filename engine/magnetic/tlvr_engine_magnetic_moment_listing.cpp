// The listing of the crystallographic components of the Fourier
// coefficients of the moments of a phase given in spherical form (modulus,
// phi, theta), as the annealing prints it after its solution of such a phase.
#include <string>

#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_magnetic_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {
namespace fio = fortran_io;
namespace mi = magnetic_internal;
constexpr int listing_unit = 7;
}  // namespace

void Write_Moment_Fourier_Components(int pattern, int phase, int offset) {
  if (!fio::is_unit_open(listing_unit) || phase < 1 || phase > Max_Phases) return;
  fio::write_formatted(listing_unit, "(/,A,/)",
                       " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  fio::write_formatted(listing_unit, "(A,/)",
                       "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  const int nat = at1(Phase_Flags, phase).Nat;
  if (nat <= 0) return;
  // The same conversion as the magnetic structure factor of spherical
  // moments: Cartesian vector, then lengths times the crystal components.
  const mi::Mat3d C = mi::Cartesian_To_Crystal(phase, pattern);
  const mi::Vec3d L = mi::Cell_Lengths(phase, pattern);
  const Atom_Parameters_Type& A = Atom_Parameters;
  for (int a = offset + 1; a <= offset + nat && a <= Max_Atoms; ++a) {
    auto v = [&](int slot) { return static_cast<double>(A.Atom_Value(a, slot)); };
    const mi::Vec3d R = mi::Axis_Components(C, L, mi::Spherical_Vector(v(6), v(7), v(8)));
    const mi::Vec3d I = mi::Axis_Components(C, L, mi::Spherical_Vector(v(9), v(10), v(11)));
    fio::write_formatted(listing_unit, "(T6,A,7F10.4)", text::pad_to(A.Atom_Label[zero_based(a)], 6), static_cast<float>(R[0]),
                         static_cast<float>(R[1]), static_cast<float>(R[2]), static_cast<float>(I[0]),
                         static_cast<float>(I[1]), static_cast<float>(I[2]), A.Atom_Value(a, 12));
  }
}

}  // namespace tlvr::engine
