// The symmetry modes of a phase described by them (|Jbt| 6): the
// polarisation vectors with a warning for those that name an atom the phase
// does not have, and the amplitudes of the independent modes; and the
// transformation to a multiple cell of a phase that asks for one.
#include <algorithm>  // min, clamp
#include <cmath>      // abs
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_listing;

namespace {

constexpr int first_amplitude_slot = 97;  // amplitude k in profile slot 97 + k of pattern 1
constexpr std::size_t mode_label_width = 12;
constexpr std::size_t amplitude_name_width = 14;

// Builds the columns shared by the table and the warnings. The coefficient is left out, so the
// table appends it and a warning shows the entry without it.
std::string vector_entry(const Mode_Vector_Type& v) {
  return fio::fmt("(I8)", v.Nm) + std::string(8, ' ') + text::pad_to(v.Atm, atom_label_width) + std::string(8, ' ') +
         text::pad_to(v.Irrep, mode_label_width) + "  " + fio::fmt_apart("(3F10.6)", v.Vx, v.Vy, v.Vz);
}

// Both labels are padded to the same width before they are compared, so trailing blanks do not
// count as a difference. Only the atoms of this phase are searched, from its first atom onwards; a
// phase with no atoms gives false.
bool phase_has_atom(int ph, const std::string& label) {
  const int first = detail::first_atom_of(ph);
  const std::string wanted = text::pad_to(label, atom_label_width);
  for (int j = 0; j < detail::atom_count(ph); ++j)
    if (text::pad_to(at1(Atom_Parameters.Atom_Label, first + j), atom_label_width) == wanted) return true;
  return false;
}

}  // namespace

// Lists the vectors, then the warnings, then the amplitudes. It only reports: an entry with an
// unknown atom stays in the table, and no parameter is altered.
void Echo_Symmetry_Modes(int ph) {
  const Phase_Modes_Type& modes = at1(Symmetry_Modes.Phase, ph);
  const std::vector<std::vector<Mode_Vector_Type>>& table = Symmetry_Modes.Vector_Modes;
  // Gives the reference below something to bind to when the table has no entry for this phase. It
  // must be declared before that reference and live as long as it does.
  const std::vector<Mode_Vector_Type> none;
  const std::vector<Mode_Vector_Type>& vectors = static_cast<std::size_t>(ph) <= table.size() ? at1(table, ph) : none;
  // The count is limited to the vectors actually stored, and a negative one becomes 0. With
  // N_vector_modes 5 and 3 vectors stored, the heading below still prints 5 but 3 rows follow.
  const int entries = std::clamp(modes.N_vector_modes, 0, static_cast<int>(vectors.size()));
  to_listing("");
  to_listing(" ==>  Polarisation Vectors of Symmetry Modes for each atom ");
  to_listing(fio::fmt_apart("(A,I4)", "      Number of vector modes: ", modes.N_vector_modes));
  to_listing("");
  to_listing(" NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff");
  for (int i = 1; i <= entries; ++i) {
    const Mode_Vector_Type& v = at1(vectors, i);
    to_listing(vector_entry(v) + fio::fmt("(F12.6)", v.Coeff));
  }
  // An entry whose atom is not in the phase is left out by the mode
  // structure factors; each is reported.
  for (int i = 1; i <= entries; ++i) {
    // A second pass over the same entries keeps the warnings from breaking up the table above.
    const Mode_Vector_Type& v = at1(vectors, i);
    if (phase_has_atom(ph, v.Atm)) continue;
    const std::string label = text::pad_to(v.Atm, atom_label_width);
    to_listing("");
    to_listing("  W A R N I N G! The following polarisation vector contribution not applied ");
    to_listing(vector_entry(v));
    to_listing("  The atom label " + label + " is not in the asymmetric unit! ");
    // The screen gets the label alone; the full entry is in the listing.
    Write_Screen_Line("  W A R N I N G! The atom label " + label + " is not in the asymmetric unit! ");
  }
  // Amplitude k sits in slot 97 + k, so the largest usable k is the number of slots less 97. With
  // 120 slots, for example, at most 23 amplitudes would be listed, the last from slot 120.
  const int amplitudes = std::clamp(modes.N_Amplitudes, 0, Profile_Parameter_Slots - first_amplitude_slot);
  to_listing("");
  to_listing(" ==>   Amplitudes of Symmetry Modes  ");
  to_listing(fio::fmt_apart("(A,I4)", "       Number of independent modes: ", modes.N_Amplitudes));
  to_listing("");
  to_listing("   Amplitude_Name         Amplitude_value      Refinement_code     ");
  for (int k = 1; k <= amplitudes; ++k) {
    const int slot = first_amplitude_slot + k;
    // The mode's own name is used where the list reaches k; a shorter list falls back on the name
    // held for the same profile slot.
    const std::string name = static_cast<std::size_t>(k) <= modes.Amplitude_Name.size()
                                 ? at1(modes.Amplitude_Name, k)
                                 : Profile_Parameters.Profile_Parameter_Name(ph, slot);
    to_listing(std::string(6, ' ') + text::pad_to(name, amplitude_name_width) + "   " +
               fio::fmt("(F14.6)", Profile_Parameters.Profile_Value(ph, slot, 1)) + std::string(10, ' ') +
               fio::fmt("(F10.4)", Profile_Codeword(ph, slot, 1)));
  }
}

// Acts for Jdi 2 and -2 and returns silently for other values. The matrix is only printed here,
// not applied to coordinates.
void Echo_Multiple_Cell_Matrix(int ph) {
  const int jdi = at1(Phase_Flags, ph).Jdi;
  if (std::abs(jdi) != 2) return;
  const Phase_Block_Type& b = at1(Phase_Blocks, ph);
  to_listing(" => Transformation Matrix for Multiple Cell coordinate calculations: ");
  // The sign of Jdi changes only this line of text. The rows below are printed as stored for both
  // conventions, without transposing.
  to_listing(jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                      : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
  for (int i = 0; i < 3; ++i) {
    const auto& row = b.Cell_Transform[static_cast<std::size_t>(i)];
    // Each row ends with the origin component of the same index, so the fourth column read
    // downwards is the origin vector.
    to_listing(fio::fmt_apart("(3F6.1,F8.5)", row[0], row[1], row[2], b.Cell_Origin[static_cast<std::size_t>(i)]));
  }
}

}  // namespace tlvr::engine
