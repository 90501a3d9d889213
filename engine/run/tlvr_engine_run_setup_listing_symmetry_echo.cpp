// The symmetry echo of a phase: its operators with their numbers, symbols
// and rotation parts in the operation tables of m-3m and 6/mmm, and for
// magnetic phases the moment or displacement triplets or the basis vectors.
#include <algorithm>  // clamp, max, min, replace
#include <cstdlib>    // abs
#include <string>
#include <string_view>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"  // Set_Phase_Lattice
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

// Lists the symmetry operators of a phase and, under each one, what the magnetic model attaches to
// it. Echo_Symmetry first settles the axes, from the Laue number when the operators were read from
// file and from the space group otherwise. That choice then governs how Operator_Table_Entry turns
// signed operator numbers into table rows, which tables the lookup helpers read and how wide the
// columns are. Below an operator come either basis vectors, in basis mode, or displacement and
// moment triplets with their phases. In the space-group case the phase's Laue and Cen values are
// also updated.
constexpr int cubic_entries = 48;
constexpr int hexagonal_entries = 24;
constexpr std::size_t symbol_width = 14;
constexpr std::size_t cubic_rotation_width = 10;
constexpr std::size_t hexagonal_rotation_width = 14;
constexpr std::size_t triplet_width = 19;
constexpr std::size_t cubic_triplet_width = 13;
constexpr std::size_t structure_text_width = 25;
constexpr int vectors_per_line = 6;
constexpr int indicators_per_line = 9;

constexpr std::string_view operator_heading =
    "  No.  IT   Symmetry symbol    Rotation part     Associated Translation";

// The sign of the phase kind plays no part here, so -10 counts as magnetic just as 10 does.
bool magnetic_kind(int jbt) {
  const int j = std::abs(jbt);
  return j == 1 || j == 5 || j == 10 || j == 15;
}

// Entries count from 1. Entry 0, the answer for an unknown operator number, gives empty text that
// the caller pads to blanks. There is no upper test, so the entry must have been made with the
// same hexagonal flag: 40 is a valid cubic entry but lies beyond the 24 hexagonal ones.
std::string_view symbol_of(int entry, bool hexagonal) {
  if (entry < 1) return {};
  return hexagonal ? cs::symel_hex[static_cast<std::size_t>(entry - 1)]
                   : cs::symel_cub[static_cast<std::size_t>(entry - 1)];
}

std::string_view rotation_of(int entry, bool hexagonal) {
  if (entry < 1) return {};
  return hexagonal ? cs::xyz_hex[static_cast<std::size_t>(entry - 1)]
                   : cs::xyz_cub[static_cast<std::size_t>(entry - 1)];
}

// The moment triplet of an entry, or the displacement triplet (the moment
// components written as displacements), in the width the axes print.
std::string triplet_of(int entry, bool hexagonal, bool displacement) {
  std::string t;
  if (entry >= 1)
    t = hexagonal ? std::string(cs::mag_hex[static_cast<std::size_t>(entry - 1)])
                  : cs::mag_cub[static_cast<std::size_t>(entry - 1)];
  if (displacement) std::replace(t.begin(), t.end(), 'M', 'D');
  return text::pad_to(t, hexagonal ? triplet_width : cubic_triplet_width);
}

// The representation slots of the basis functions start after those of the
// phases before.
int first_representation_slot(int phase) {
  // The sign of MagMat only marks imaginary parts, so absolute values are summed. With 2 and -3 in
  // phases 1 and 2, phase 3 gets 5 and its first slot is 6.
  int before = 0;
  for (int k = 1; k < phase; ++k) before += std::abs(at1(Phase_Symmetry, k).MagMat);
  return before;
}

void write_basis_vectors(int unit, std::string_view lead, const Basis_Functions_Type::Table& table, int slot,
                         int op, int coefficients) {
  std::string line = " " + std::string(lead);
  for (int b = 1; b <= coefficients; ++b) {
    std::array<float, 3> v{};
    // A combination absent from the table prints as a zero vector instead of being looked up.
    if (table.contains({b, slot, op})) v = table(b, slot, op);
    // The line is flushed before the 7th, 13th and later vectors, not after the 6th, so exactly
    // six vectors leave no empty line behind. The 26 blanks match the blank plus the 25-character
    // lead, which aligns the continuation lines.
    if (b > 1 && (b - 1) % vectors_per_line == 0) {
      fio::write_record(unit, line);
      line = std::string(26, ' ');
    }
    line += "(" + fio::fmt_apart("(3F8.4)", v) + ") ";
  }
  fio::write_record(unit, line);
}

void write_indicators(int unit, const Phase_Symmetry_Type& s, bool hexagonal) {
  fio::write_record(unit, "");
  fio::write_record(unit, " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
  const int count = std::clamp(s.N_Bas, 0, Max_Basis_Functions);
  const std::string separator = hexagonal ? "  " : ",";
  std::string line = "    ";
  for (int j = 1; j <= count; ++j) {
    line += "  C" + fio::fmt("(I1)", j) + ":" + fio::fmt("(I1)", at1(s.Basis_Kind, j)) + separator;
    // Testing for the last indicator as well flushes a partly filled line once; a count of 0
    // prints the heading alone.
    if (j % indicators_per_line == 0 || j == count) {
      fio::write_record(unit, line);
      line = "    ";
    }
  }
}

}  // namespace

// Turns a signed operator number into a table row counted from 1, or 0 when the number has no row.
// On cubic axes 1 to 48 stay as they are and -1 to -24 become 25 to 48, so -3 gives 27. On
// hexagonal axes 25 to 48 become 1 to 24 and -25 to -36 become 13 to 24, so 30 gives 6 and -30
// gives 18.
int Operator_Table_Entry(int number, bool hexagonal) {
  if (hexagonal) {
    if (number >= 25 && number <= 24 + hexagonal_entries) return number - 24;
    if (number <= -25 && number >= -36) return -number - 12;
    return 0;
  }
  if (number >= 1 && number <= cubic_entries) return number;
  if (number <= -1 && number >= -24) return -number + 24;
  return 0;
}

void Echo_Symmetry(int phase, int unit) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  // Not const, because the space-group branch below stores Laue and Cen in it.
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  const bool magnetic = magnetic_kind(flags.Jbt);
  const bool basis_mode = magnetic && flags.Isy == -2;
  // A negative MagMat means that the basis functions also have imaginary parts; its absolute value
  // is the number of representations.
  const bool imaginary = basis_mode && s.MagMat < 0;
  bool hexagonal = false;

  if (flags.Isy != 0) {
    fio::write_record(unit, "");
    fio::write_record(unit, " => Symmetry operators read from file");
    fio::write_record(unit, "");
    fio::write_formatted(unit, "(A,I3,A,I3)", "  => NUMSPG:", s.Laue, " NMAGR:", s.MagMat);
    fio::write_record(unit, "");
    const std::string structure =
        text::pad_to(s.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric", structure_text_width);
    fio::write_formatted(unit, "(A,I4)", " -> The multiplicity of the general position is:", s.Nsym);
    // The longer of the two texts, with its leading blank, is exactly 20 characters, so the cut
    // removes only padding.
    fio::write_record(unit, " -> The structure is treated as" + structure.substr(0, 20));
    fio::write_record(unit, "");
    fio::write_record(unit, operator_heading);
    hexagonal = s.Laue >= 8 && s.Laue <= 12;
  } else {
    s.Laue = cs::get_laue_num(group.Laue_Class);
    // Cen is kept at 1 or more, even where the group's centring code is 0.
    s.Cen = std::max(group.Centro_Code, 1);
    const std::string structure = text::pad_to(group.Centro_Text, structure_text_width);
    fio::write_record(unit, "");
    fio::write_record(unit, " => Symmetry information on space group: " +
                                text::pad_to(s.Space_Group_Symbol, space_group_symbol_width));
    if (group.Spg_Number == 0)
      Stop_Warning_Box(" Space Group Symbol " + std::string(text::trimmed(s.Space_Group_Symbol)) +
                           " is illegal: reflections cannot be generated!",
                       1);
    Set_Phase_Lattice(phase);
    fio::write_formatted(unit, "(A,I4)", " -> The multiplicity of the general position is:", group.Multiplicity);
    fio::write_record(unit, " -> The space group is " + structure);
    // The lattice type is a value shared by the whole namespace, not a field of group, so it is
    // read after Set_Phase_Lattice has run for this phase. The clamp keeps the text index valid.
    const int lattice = std::clamp(cs::Lat_Type, 1, static_cast<int>(cs::Latt_Texts.size()));
    fio::write_record(unit, " -> Lattice type" +
                                text::pad_to(cs::Latt_Texts[static_cast<std::size_t>(lattice - 1)], cs::latt_text_width));
    fio::write_record(unit, " -> Reduced set of symmetry operators:");
    fio::write_record(unit, "");
    fio::write_record(unit, operator_heading);
    hexagonal = group.Hexagonal_Axes;
  }

  // The loop may not run past the shorter of the two operator arrays, even if Nsym is larger.
  const int operators = std::min<int>(s.Nsym, static_cast<int>(std::min(s.Rot_Index.size(), s.Op_Translation.size())));
  const int slot_base = first_representation_slot(phase);
  const std::size_t rotation_width = hexagonal ? hexagonal_rotation_width : cubic_rotation_width;
  for (int l = 1; l <= operators; ++l) {
    const int entry = Operator_Table_Entry(at1(s.Rot_Index, l), hexagonal);
    const auto& t = at1(s.Op_Translation, l);
    fio::write_formatted(unit, "(I4,A,I2,5A,3F8.4,A)", l, ": (", entry, ") ",
                         text::pad_to(symbol_of(entry, hexagonal), symbol_width), " --> ",
                         text::pad_to(rotation_of(entry, hexagonal), rotation_width), " + {", t[0], t[1], t[2], "}");
    if (basis_mode) {
      for (int u = 1; u <= std::abs(s.MagMat); ++u) {
        const int slot = slot_base + u;
        write_basis_vectors(unit, "  Basis Vectors (Real) : ", Basis_Functions.Basis_Real, slot, l, s.N_Bas);
        if (imaginary)
          write_basis_vectors(unit, "  Basis Vectors (Imag) : ", Basis_Functions.Basis_Imag, slot, l, s.N_Bas);
      }
      // In basis mode the vectors replace the triplets, so the matrix lists below are passed over.
      continue;
    }
    // Operators beyond this limit still get their main line but no triplets, since the index and
    // phase tables are addressed by operator number.
    if (l > Max_Symmetry_Operators) continue;
    // Kind 15 is also magnetic, so it prints its displacement triplets here and its moment
    // triplets after them.
    if (std::abs(flags.Jbt) == 15)
      for (int i = 1; i <= std::clamp(s.DepMat, 0, Max_Operator_Matrices); ++i) {
        const int shift = Operator_Table_Entry(s.Dsp_Index(i, l), hexagonal);
        fio::write_formatted(unit, "(A,A,I2,A,A,A,F12.4)", "    ", "  (", i, "): ", triplet_of(shift, hexagonal, true),
                             " DPhas: ", s.Dsp_Phase(i, l));
      }
    if (magnetic)
      for (int i = 1; i <= std::clamp(s.MagMat, 0, Max_Operator_Matrices); ++i) {
        const int moment = Operator_Table_Entry(s.Mag_Index(i, l), hexagonal);
        fio::write_formatted(unit, "(A,A,I2,A,A,A,F12.4)", "    ", "  (", i, "): ",
                             triplet_of(moment, hexagonal, false), " MPhas: ", s.Mag_Phase(i, l));
      }
  }
  if (basis_mode) write_indicators(unit, s, hexagonal);

  // The flag that decides the closing message is the one stored for operator Nsym. Any value other
  // than 1 or -1 ends the echo without a message.
  if (s.Nsym < 1 || s.Nsym > static_cast<int>(s.Time_Reversal.size())) return;
  const int reversal = at1(s.Time_Reversal, s.Nsym);
  if (reversal != 1 && reversal != -1) return;
  fio::write_record(unit, "");
  fio::write_record(unit, reversal == -1 ? " => The magnetic structure is non-centrosymmetric"
                                         : " => The magnetic structure is centrosymmetric");
  fio::write_record(unit, "");
}

}  // namespace tlvr::engine
