// The input of the structure-drawing programs for a phase: the Schakal form
// (Jvi 1) with the operators and the centring, the STRUPLO form (Jvi 2) with
// its fixed drawing settings.
#include <string>
#include <string_view>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"  // Set_Phase_Lattice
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

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The centring lines of the Schakal form, by the library's lattice code.
void write_centring(int u, int code) {
  // The shorter operators are padded with blanks to 19 characters, the length of the longest, so
  // the records have equal length.
  const auto dupl = [u](std::string_view t) { fio::write_record(u, "DUPL " + std::string(t)); };
  // Only the added translations are written, not the identity: code 7, centred on all faces, gives
  // three lines for its four lattice points. A code outside 2 to 7 writes nothing.
  switch (code) {
    case 2: dupl("X, 1/2+Y, 1/2+Z    "); break;
    case 3: dupl("1/2+X, Y, 1/2+Z    "); break;
    case 4: dupl("1/2+X, 1/2+Y, Z    "); break;
    case 5: dupl("1/2+X, 1/2+Y, 1/2+Z"); break;
    case 6:
      dupl("1/3+X, 2/3+Y, 2/3+Z");
      dupl("2/3+X, 1/3+Y, 1/3+Z");
      break;
    case 7:
      dupl("X, 1/2+Y, 1/2+Z    ");
      dupl("1/2+X, Y, 1/2+Z    ");
      dupl("1/2+X, 1/2+Y, Z    ");
      break;
    default: break;
  }
}

}  // namespace

// Opens the file of one phase, writes the form chosen by Jvi and closes it. A phase outside 1 to
// Max_Phases returns before anything is opened.
void Write_Sch_File(int phase) {
  if (phase < 1 || phase > Max_Phases) return;
  Open_Run_File(15, 1, phase);
  // Has to come before the first record, so that a failed open is dealt with before unit 18 is
  // written.
  Stop_On_Output_Open_Error();
  const int u = 18;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  const std::string symbol = text::pad_to(s.Space_Group_Symbol, space_group_symbol_width);
  // Cutting and then padding makes the name exactly 70 characters and the title 75, which puts the
  // lattice letter of the second form in column 79.
  const std::string title = "TITL " + text::pad_to(text::cut_to(at1(Phase_Commands, phase).Phase_Name, 70), 70);
  const std::array<float, 6> cell = Phase_Reference_Cell_Values(phase);
  const std::string cell_line =
      fio::fmt("(A,6F10.4)", "CELL ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]);
  // Atoms of all phases share one list, in phase order. With Nat 4, 6 and 3, phase 3 has offset 10
  // and owns atoms 11 to 13.
  int offset = 0;
  for (int k = 1; k < phase; ++k) offset += at1(Phase_Flags, k).Nat;
  const Atom_Parameters_Type& a = Atom_Parameters;
  const auto value = [&](int i, int k) { return a.Atom_Value(i, k); };
  // A symbol the library does not know gives no centring and no error.
  Set_Phase_Lattice(phase);
  // The error flag must be read before init_err_symm resets it, and the reset keeps an unknown
  // symbol from being taken later for a new error.
  const bool known_lattice = !cs::symm_error;
  cs::init_err_symm();
  if (f.Jvi == 1) {
    fio::write_record(u, title);
    fio::write_record(u, "Remark: " + symbol);
    fio::write_record(u, cell_line);
    if (f.Nat <= 0) fio::write_record(u, "");
    for (int i = offset + 1; i <= offset + f.Nat && i <= Max_Atoms; ++i)
      fio::write_record(u, fio::fmt("(A,1X,A,1X,3F10.5)", "ATOM", text::pad_to(at1(a.Atom_Label, i), 6),
                                    value(i, 1), value(i, 2), value(i, 3)));
    const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, phase);
    // Stops at the shorter of Nsym and the stored operator list, so a count larger than the list
    // does not read past its end.
    for (int i = 1; i <= s.Nsym && i <= static_cast<int>(g.SymOp.size()); ++i) {
      const cs::Seitz_Operator_Type& op = at1(g.SymOp, i);
      std::string line = "SYMM ";
      // Each matrix row puts its translation before its three rotation integers, 24 characters in
      // all, so the record has 77 characters with its keyword.
      for (int j = 0; j < 3; ++j)
        line += fio::fmt("(F12.6,3I4)", op.Translation[j], op.Rotation[j][0], op.Rotation[j][1], op.Rotation[j][2]);
      fio::write_record(u, line);
    }
    // Inversion through the cell centre equals inversion through the origin plus a whole lattice
    // translation, and it maps the cell onto itself.
    if (s.Cen == 2) fio::write_record(u, "DUPL  1-X,1-Y,1-Z");
    if (known_lattice && cs::Lat_Num > 1) write_centring(u, cs::Lat_Type);
    fio::write_record(u, "BOX    0.05  0.05  0.05");
    fio::write_record(u, "ADD");
    fio::write_record(u, "END");
  } else if (f.Jvi == 2) {
    fio::write_record(u, title + "   " + std::string(1, known_lattice ? cs::Lat_Symb : ' '));
    fio::write_record(u, cell_line);
    fio::write_record(u, "SPGR " + symbol);
    for (const char* line : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                             "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                             "PARA 1 1 1 1 1 1 1 3.3", "END"})
      fio::write_record(u, line);
    // Splits each label into element and number. The padding to 6 makes the fixed positions below
    // readable even for a one-letter label.
    for (int i = offset + 1; i <= offset + f.Nat && i <= Max_Atoms; ++i) {
      std::string l = text::pad_to(at1(a.Atom_Label, i), 6);
      std::string element, number;
      // O12 splits into O and 12. Fe2 goes to the other branch and gives Fe and 2. Both branches
      // yield four characters in total, so the coordinates start in the same column.
      if (is_digit(l[1])) {
        element = l.substr(0, 1);
        number = l.substr(1, 3);
      } else {
        // Without a digit in third place the number becomes 1: Fe gives Fe and 1, and FeA2 also
        // gives Fe and 1, losing its A2.
        if (!is_digit(l[2])) {
          l[2] = ' ';
          l[3] = '1';
        }
        element = l.substr(0, 2);
        number = l.substr(2, 2);
      }
      fio::write_record(u, fio::fmt("(A,1X,A,3F10.5)", element, number, value(i, 1), value(i, 2), value(i, 3)));
    }
  }
  // Reached for any Jvi: a value other than 1 or 2 leaves the opened file without records.
  fio::close_unit(u);
}

}  // namespace tlvr::engine
