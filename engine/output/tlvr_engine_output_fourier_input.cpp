// The input file of the suite's Fourier-map program for the first phase of
// a pattern: title, cell, atoms with normalised occupancies, space group,
// kind of synthesis, the reflection file and its columns, and the program's
// instructions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"  // Fourier_Program_Columns
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_structure_inputs_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

void Write_Fourier_Input(int pattern) {
  using namespace structure_inputs;
  Open_Run_File(17, pattern, 0);
  Stop_On_Output_Open_Error();
  const int u = 21;
  const auto put = [](std::string_view line) { fio::write_record(u, line); };
  put("  ! Template file to be used with the program FOURIER");
  put("  ! Title of the job");
  put("Titl  " + Run_Title_Text());
  put("");
  put("  ! Cell parameters");
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(1, pattern);
  put(fio::fmt("(A,2X,6F10.4)", "Cell", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
               cell.Angles[1], cell.Angles[2]));
  put("");
  const int nat = std::min(at1(Phase_Flags, 1).Nat, Max_Atoms);
  const Atom_Parameters_Type& a = Atom_Parameters;
  if (nat > 0) {
    put("  ! Atoms in the asymmetric unit ");
    const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, 1);
    const auto x = [&](int i) { return cs::Vec3<float>{a.Atom_Value(i, 1), a.Atom_Value(i, 2), a.Atom_Value(i, 3)}; };
    // Chemical occupancies; an atom whose position has no multiplicity in
    // the group is reported and counts as empty.
    std::vector<float> w(static_cast<std::size_t>(nat), 0.0f);
    for (int i = 1; i <= nat; ++i) {
      const int m = cs::get_multip_pos(x(i), g);
      if (m == 0 || g.Multiplicity == 0) {
        Write_Screen_Line(" => Fourier input: the position of atom " + std::string(text::trimmed(at1(a.Atom_Label, i))) +
                          " has no multiplicity in the group; its occupancy is written as 0");
        continue;
      }
      at1(w, i) = a.Atom_Value(i, 5) / (static_cast<float>(m) / static_cast<float>(g.Multiplicity));
    }
    float norm = w[0];
    if (nat >= 2) {
      const auto x1 = x(1), x2 = x(2);
      if (std::fabs(x1[0] - x2[0]) + std::fabs(x1[1] - x2[1]) + std::fabs(x1[2] - x2[2]) < 0.001f) norm += w[1];
    }
    for (int i = 1; i <= nat; ++i) {
      const float occ = norm != 0.0f ? at1(w, i) / norm : at1(w, i);
      put(fio::fmt("(A,A,4F10.5)", "Atom  ", text::pad_to(at1(a.Atom_Label, i), 6), a.Atom_Value(i, 1),
                   a.Atom_Value(i, 2), a.Atom_Value(i, 3), occ));
    }
  }
  put("");
  put("  ! Space group symbol");
  put("Spgr " + text::pad_to(at1(Phase_Symmetry, 1).Space_Group_Symbol, space_group_symbol_width));
  put("");
  put("  ! Type of Fourier synthesis ");
  const int jbt = std::abs(at1(Phase_Flags, 1).Jbt);
  const int fou = Pattern_Slot(pattern).Fou;
  const Fourier_Columns columns = Fourier_Program_Columns(fou);
  // The rows of |Fou| 6 are the parts of the map themselves (Fobs with the
  // calculated phase, or with -6 the calculated structure), of which no
  // difference or Patterson map can be made.
  if (columns == Fourier_Columns::map_parts_and_sigma)
    put("Fourier AABB ");
  else if (jbt == 2 || jbt == 3)
    put("Fourier Patt FOSQ");
  else
    put(fou < 0 ? "Fourier Diff " : "Fourier Fobs ");
  put("");
  put("  ! Name of the Fourier-reflection file");
  std::string name(text::trimmed(Control_Code));
  if (Dimension_Limits.NPATT != 1) name += "_" + std::to_string(pattern);
  put("File  fou " + name + ".fou");
  put("");
  // The columns of the rows the file holds: a row of a value more than the
  // format names would be refused by the program. Without the line, the
  // program takes h k l fo fc phase, the rows of the other values.
  put("  ! Format of the Fourier-reflection file");
  if (columns == Fourier_Columns::parts_and_fobs) {
    put("Form    h k l   A  B  fo ");
    put("");
  } else if (columns == Fourier_Columns::map_parts_and_sigma) {
    put("Form    h k l   A  B  si ");
    put("");
  } else if (std::abs(fou) == 4) {
    put("Form    h k l fo fc phase");
    put("");
  }
  put("  ! List distances");
  put("List   dist  0.6  2.6");
  put("");
  put("  ! Standard output binary file");
  put("File   bin");
  put("");
  put("  ! Peak search ");
  put(fio::fmt("(A,I3)", "Scan ", std::max(at1(Phase_Flags, 1).Nat, 5)));
  put("");
  put("  ! End of file");
  put("End ");
  fio::close_unit(u);
}

}  // namespace tlvr::engine
