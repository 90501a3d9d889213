// The atom part of a rigid-body phase in the updated control file: the
// first atom of each body with its orientation, origin, DEG and KIND, the
// further atoms of the body with their internal coordinates, and the free
// atoms. The angles the run holds in radians are turned back into degrees,
// in the engine's data, just before they are written.
#include <cmath>    // fabs, lround
#include <cstdlib>  // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_codewords.h"  // Rigid_Body_Angle_Slots
#include "tlvr_engine_control_file.h"  // Label_Number_Is_One, Has_No_Digit
#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

constexpr double to_degrees = 57.29577951308232;

const Atom_Parameters_Type& A = Atom_Parameters;

void in_degrees(float& value) { value = static_cast<float>(static_cast<double>(value) * to_degrees); }

// The limits and steps of the search lines on group angles that the set-up
// turned into radians, each line once (its flag is cleared). The values of
// the parameters stay in radians: the final list shows them in degrees.
void limits_in_degrees() {
  Parameter_Vector_Type& pv = Parameter_Vector;
  if (!pv.ILI.allocated()) return;
  const int lines = std::min(Run_Flags.Nre, pv.ILI.extent(0));
  for (int j = 1; j <= lines; ++j) {
    const int n = pv.ILI(j);
    if (n < 1 || n > pv.VLIM1.extent(0) || !pv.VL_Ch(j)) continue;
    pv.VL_Ch(j) = false;
    for (float* v : {&pv.VLIM1(n), &pv.VLIM2(n), &pv.DVX(j)}) in_degrees(*v);
  }
}

// The angles of atom n in degrees: the orientation of a body's first atom
// (slots 7, 8, 15) and the angles among its internal coordinates.
void angles_in_degrees(int n) {
  for (int slot : Rigid_Body_Angle_Slots(n)) in_degrees(Atom_Parameters.Atom_Value(n, slot));
  // The run set-up converts the limits of the searches, Cry 2 and 3 of
  // either sign: the lines it marked.
  if (std::abs(Run_Flags.Cry) == 2 || std::abs(Run_Flags.Cry) == 3) limits_in_degrees();
}

std::vector<float> origin(int n, const std::array<float, 3>& factor) {
  return {A.Atom_Value(n, 12) * factor[0], A.Atom_Value(n, 13) * factor[1], A.Atom_Value(n, 14) * factor[2]};
}

void first_atom_of_body(Pcr_Text& out, int n, const std::array<float, 3>& factor) {
  const std::size_t i = zero_based(n);
  const int deg = A.Vek[i], kind = A.Mag[i];
  if (deg < 1) {
    out.put("(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)", label_of(n), type_of(n), values(n, 1, 8),
            A.Spc[i], remark_of(n), codes(n, 1, 8), values(n, 9, 3), origin(n, factor), values(n, 15, 2), deg, kind,
            codes(n, 9, 7));
    return;
  }
  std::string body;
  if (kind == 1)
    body = "(4X,6F9.5,2F9.3,2I6)";
  else if (kind == 0 || kind == 3)
    body = "(4X,F9.5,2F9.3,3F9.5,2F9.3,2I6)";
  else if (kind == 2)
    body = "(4X,F9.5,F9.3,4F9.5,2F9.3,2I6)";
  else
    return;
  out.put("(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A)", label_of(n), type_of(n), values(n, 1, 8), A.Spc[i], remark_of(n));
  out.put("(13X,8F9.2)", codes(n, 1, 8));
  out.put(body, values(n, 9, 3), origin(n, factor), values(n, 15, 2), deg, kind);
  out.put("(4X,7F9.2)", codes(n, 9, 7));
}

void free_atom(Pcr_Text& out, int n, const std::array<float, 3>& factor, int& sash_records) {
  const std::size_t i = zero_based(n);
  const auto& v = A.Atom_Value;
  out.put("(A,1X,A,2X,5F9.5,20X,4I3,2X,A,/,13X,5F9.2)", label_of(n), type_of(n), v(n, 1) * factor[0],
          v(n, 2) * factor[1], v(n, 3) * factor[2], v(n, 4), v(n, 5), A.N_t[i], 0, 0, A.Spc[i], remark_of(n),
          codes(n, 1, 5));
  if (A.N_t[i] == 2) out.put("(4X,6F9.5,/,4X,6F9.2)", values(n, 13, 6), codes(n, 13, 6));
  Write_Form_Factor_Lines(out, n, sash_records);
}

void further_atom_of_body(Pcr_Text& out, int n) {
  const std::size_t i = zero_based(n);
  const auto& v = A.Atom_Value;
  out.put("(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A)", label_of(n), type_of(n), values(n, 1, 5), Nint(v(n, 6)),
          Nint(v(n, 7)), Nint(v(n, 8)), A.Spc[i], remark_of(n));
  const int deg = A.Vek[i], kind = A.Mag[i];
  std::string format;
  if (deg < 1 || kind == 1)
    format = "(13X,5F9.2,/,4X,3F9.5,/,4X,3F9.2)";
  else if (kind == 0 || kind == 3)
    format = "(13X,5F9.2,/,4X,F9.5,2F9.3,/,4X,3F9.2)";
  else if (kind == 2)
    format = "(13X,5F9.2,/,4X,F9.5,F9.3,F9.5,/,4X,3F9.2)";
  else
    return;
  out.put(format, codes(n, 1, 5), values(n, 9, 3), codes(n, 9, 3));
}

}  // namespace

void Write_Molecule_Lines(Pcr_Text& out, int ph, int& sash_records) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const int first = First_Atom_Of_Phase(ph);
  const int last = std::min(first + f.Nat - 1, Max_Atoms);
  out.line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool distances = false;
  for (int n = first; n <= last; ++n) distances = distances || std::lround(std::fabs(A.Atom_Value(n, 6))) == 4;
  out.line(distances ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                     : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  const std::array<float, 3> factor = Coordinate_Factors(ph);
  for (int n = first; n <= last; ++n) {
    const std::size_t i = zero_based(n);
    const std::string& label = A.Atom_Label[i];
    const bool free = Has_No_Digit(label);
    const bool first_of_body = !free && Label_Number_Is_One(label);
    if (!free && A.Vek[i] >= 1) angles_in_degrees(n);
    if (free)
      free_atom(out, n, factor, sash_records);
    else if (first_of_body)
      first_atom_of_body(out, n, factor);
    else
      further_atom_of_body(out, n);
  }
}

}  // namespace tlvr::engine::detail
