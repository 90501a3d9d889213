// The atom part of a magnetic phase in the updated control file: the
// nuclear-and-magnetic layout (|Jbt| 10) with its moment, beta and model
// lines, the layout of |Jbt| 15 with its further moment sets, and the compact
// layout of four lines per atom of every other magnetic kind, whose comment
// lines name the description of the moments (Cartesian, spherical, helix,
// basis functions, cone).
#include <algorithm>  // clamp
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

const Atom_Parameters_Type& A = Atom_Parameters;

// The atom line of the two wide layouts (coordinates as stored) with the
// codewords of slots 1-5; `last` is Spc or Nki.
void wide_atom_line(Pcr_Text& out, int n, int last) {
  const std::size_t i = zero_based(n);
  out.put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,2I5,2X,A)", label_of(n), type_of(n), A.Mag[i], A.Vek[i], values(n, 1, 5),
          A.N_t[i], last, remark_of(n));
  out.put("(22X,5F10.2)", codes(n, 1, 5));
}

// ------------------------------------------------------------ |Jbt| 10

void nuclear_and_magnetic_layout(Pcr_Text& out, int ph, Atom_Record_Counters& records) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  out.put("(A,A)", "!Atom   Typ    Mag Vek      X         Y    ",
          "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  if (f.Jbt < 0 && f.Hel == 2)
    out.put("(A,A)", "!       Mr       Mi        Chi        Phi   ", "   Theta   unused      MagPh  / Line below:Codes");
  else if (f.Jbt < 0)
    out.put("(A,A)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh  / Line below:Codes");
  else if (f.Isy == -2)
    out.put("(A,A)", "!       C1       C2        C3        C4   ", "     C5        C6      MagPh  / Line below:Codes");
  else
    out.put("(A,A)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh  / Line below:Codes");
  out.put("(A,A)", "!      beta11   beta22   beta33   beta12", "   beta13   beta23  / Line below:Codes");
  const int first = First_Atom_Of_Phase(ph);
  for (int n = first; n < first + f.Nat && n <= Max_Atoms; ++n) {
    const std::size_t i = zero_based(n);
    wide_atom_line(out, n, A.Spc[i]);
    const int nt = A.N_t[i];
    if (nt == 1 || nt == 3)
      out.put("(2X,7F10.5,A,/,2X,7F10.2)", values(n, 6, 7), " <-MagPar", codes(n, 6, 7));
    if (nt == 2 || nt == 3) out.put("(2X,6F10.5,A,/,2X,6F10.2)", values(n, 13, 6), " <-Betas", codes(n, 13, 6));
    // The reader takes the model lines for 4, 5 and -5, the betas after
    // them for 5 alone.
    if (nt == 4 || nt == 5 || nt == -5) Write_Model_Atom_Lines(out, n, records);
  }
}

// ------------------------------------------------------------ |Jbt| 15

void moment_set_layout(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  out.put("(A,A,A,/,A)", "!Atom   Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type", " Nki",
          "!Line below:Codes");
  if (f.Jbt < 0)
    out.put("(A,A,A,/,A)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh", "  Dep  Dvek",
            "!Line below:Codes");
  else
    out.put("(A,A,A,/,A)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh", "  Dep  Dvek",
            "!Line below:Codes ");
  out.put("(A,A)", "!      beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes");
  const int first = First_Atom_Of_Phase(ph);
  for (int n = first; n < first + f.Nat && n <= Max_Atoms; ++n) {
    const std::size_t i = zero_based(n);
    wide_atom_line(out, n, A.Nki[i]);
    // The lines after the codes line as the reader takes them: a form
    // factor (with betas for 5), betas alone for 2, the moment otherwise.
    const int nt = A.N_t[i];
    if (nt == 4 || nt == 5) {
      out.put("(7F10.5,A,/,7F10.2)", values(n, 19, 7), " <-FormFactor", codes(n, 19, 7));
      out.put("(7F10.5,/,7F10.2)", values(n, 26, 7), codes(n, 26, 7));
      if (nt == 5) out.put("(6F10.5,A,/,6F10.2)", values(n, 13, 6), " <-Betas", codes(n, 13, 6));
    } else if (nt == 2) {
      out.put("(6F10.5,A,/,6F10.2)", values(n, 13, 6), " <-Betas", codes(n, 13, 6));
    } else if (nt != 0) {
      out.put("(7F10.5,A,/,7F10.2)", values(n, 6, 7), " <-MagPar", codes(n, 6, 7));
    }
    const int sets = std::clamp(A.Nki[i], 0, Max_Further_Moment_Sets);
    for (int k = 1; k <= sets; ++k) {
      const int slot = 19 + 7 * (k - 1);
      const std::size_t j = static_cast<std::size_t>(k - 1);
      out.put("(7F10.5,2I5,A,/,7F10.2)", values(n, slot, 7), A.Dep[i][j], A.Dvek[i][j], " <-DepPar",
              codes(n, slot, 7));
    }
  }
}

// -------------------------------------------------------- compact layout

void compact_layout(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const char* head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (f.Jbt == 1 && f.Isy == -2) {
    out.put("(A,A)", head, "   Biso    Occ      C1      C2      C3");
    out.line("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (f.Jbt == 1) {
    out.put("(A,A)", head, "   Biso    Occ      Rx      Ry      Rz");
    out.put("(A,A)", "!     Ix     Iy     Iz    beta11  beta22  ", "beta33    MagPh");
  } else if (f.Jbt == -1 && f.Hel == 2) {
    out.put("(A,A)", head, "   Biso    Occ      Mr       Mi     Chi");
    out.line("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else if (f.Jbt == -1) {
    out.put("(A,A)", head, "   Biso    Occ      Rm      Rphi  Rtheta");
    out.line("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else {
    out.put("(A,A)", head, "   Biso    Occ      Mom     Phic   Phase");
    out.line("!   Phi & Theta  of Cone-axis + unused params");
  }
  const std::array<float, 3> factor = Coordinate_Factors(ph);
  const int first = First_Atom_Of_Phase(ph);
  for (int n = first; n < first + f.Nat && n <= Max_Atoms; ++n) {
    const std::size_t i = zero_based(n);
    const auto& v = A.Atom_Value;
    const auto& c = A.Atom_Code;
    out.put("(a,1x,a,i3,1x,i2,1x,4f8.5,f9.5,3f8.3,2x,a/tr18,4f8.2,f9.2,3f8.2/tr2,6f8.3,f9.5/tr2,6f8.2,f9.2)",
            label_of(n), type_of(n), A.Mag[i], A.Vek[i], v(n, 1) * factor[0], v(n, 2) * factor[1],
            v(n, 3) * factor[2], v(n, 4), v(n, 5), v(n, 6), v(n, 7), v(n, 8), remark_of(n), codes(n, 1, 8), v(n, 9),
            v(n, 10), v(n, 11), v(n, 13), v(n, 14), v(n, 15), v(n, 12), c(n, 9), c(n, 10), c(n, 11), c(n, 13),
            c(n, 14), c(n, 15), c(n, 12));
  }
}

}  // namespace

void Write_Magnetic_Atom_Lines(Pcr_Text& out, int ph, Atom_Record_Counters& records) {
  const int jbt = std::abs(at1(Phase_Flags, ph).Jbt);
  if (jbt == 10)
    nuclear_and_magnetic_layout(out, ph, records);
  else if (jbt == 15)
    moment_set_layout(out, ph);
  else
    compact_layout(out, ph);
}

}  // namespace tlvr::engine::detail
