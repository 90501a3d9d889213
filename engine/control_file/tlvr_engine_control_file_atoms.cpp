// The atom block of a phase: the dispatch on the phase type, the atom lines
// of the ordinary phases with their betas, form factors and SASH records,
// the range warnings, and the multiple-cell transformation that closes the
// block of every phase.
#include <algorithm>  // max
#include <cmath>      // fabs, isfinite
#include <sstream>    // words of a line
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"  // get_site_position
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

// A ylmp term takes three integers and a klj term two, so the buffer is sized for the wider kind
// and holds either.
constexpr int sash_term_fields = 3 * Max_Sash_Terms;
// The elements of a SASH frame lie within this magnitude.
constexpr float largest_frame_element = 100.0f;

// The label as the warnings quote it: six columns, blank-padded.
std::string padded_label(int atom) {
  // This works on a copy, so the stored label keeps its own length. The padding keeps the text
  // after it in the same column whatever the label.
  std::string label = at1(Atom_Parameters.Atom_Label, atom);
  label.resize(atom_label_width, ' ');
  return label;
}


// The symmetry operators an atom names must exist in its phase's group (0
// stands for all of them).
bool check_operator_range(int phase, int atom) {
  // A group whose Multiplicity is 0 sets no upper limit, but a negative number is refused even
  // then. With Multiplicity 8, the values 0 to 8 pass and 9 ends the reading.
  const int operators = at1(Phase_Space_Group, phase).Multiplicity;
  for (const auto& [name, n] : {std::pair{"In", Atom_Parameters.In[zero_based(atom)]},
                                std::pair{"Fin", Atom_Parameters.Fin[zero_based(atom)]}}) {
    if (n >= 0 && (operators == 0 || n <= operators)) continue;
    detail::Set_Reader_Error(100, {detail::Atom_Error_Text(atom) + ": the symmetry operator " + name + " =" +
                                   fio::fmt("(I6)", n) + " is outside 0 .." + fio::fmt("(I4)", operators)});
    return false;
  }
  return true;
}

}  // namespace

namespace detail {

std::string Atom_Error_Text(int atom) { return " Atom " + std::string(text::trimmed(padded_label(atom))); }

void Warn_Atom(std::string_view prefix, int atom, std::string_view suffix) {
  Write_Screen_Line(std::string(prefix) + padded_label(atom) + std::string(suffix));
}

// Slots 1 to 3 hold the position, 4 the isotropic temperature factor and 5 the occupation, so they
// must be stored before this call. Nothing here stops the reading. The position is tested by
// magnitude, so -1.3 warns as 1.3 does, while a temperature factor of -0.5 passes without a word.
void Coordinate_And_Thermal_Warnings(int phase, int atom, bool nuclear_and_magnetic) {
  const auto& value = Atom_Parameters.Atom_Value;
  if (nuclear_and_magnetic || at1(Phase_Commands, phase).Layer_Kind == 0)
    for (int k = 1; k <= 3; ++k)
      if (std::fabs(value(atom, k)) > 1.2f)
        Warn_Atom(nuclear_and_magnetic ? " Warning!!, Fractional coordinate of atom "
                                       : " Warning!!, Fractional coordidate of atom ",
                  atom, " exceeds 1.2!");
  if (value(atom, 4) < -1.0f)
    Warn_Atom(" Warning!!, Isotropic temperature factor of atom ", atom, " is strongly negative !");
  if (value(atom, 5) < 0.0f) Warn_Atom(" Warning!!, Occupation factor of atom ", atom, " is negative !");
}

// Moves atoms onto the position the symmetry gives them. Given_Position holds a value just for the
// atoms that were moved, namely the position as typed. It is cleared first so that nothing from an
// earlier reading stays for an atom that is already on its site.
void Place_Atoms_On_Their_Sites(int phase, int first_atom, int atoms) {
  const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  auto& value = Atom_Parameters.Atom_Value;
  for (int atom = first_atom; atom < first_atom + atoms; ++atom) {
    const cs::Vec3<float> given{value(atom, 1), value(atom, 2), value(atom, 3)};
    const cs::Vec3<float> site = cs::get_site_position(given, group);
    at1(Atom_Parameters.Given_Position, atom).reset();
    if (site == given) continue;
    at1(Atom_Parameters.Given_Position, atom) = given;
    for (int k = 1; k <= 3; ++k) value(atom, k) = site[static_cast<std::size_t>(k - 1)];
  }
}

// Reads one line into n consecutive slots of the value or the codeword table, starting at first. A
// negative values makes all n fields compulsory, otherwise just that many. With first 19, n 7 and
// values 4, the line needs four numbers and messages name slots 19 to 22, yet slots 19 to 25 are
// written. The numbers pass through v, so a failed line leaves the table untouched.
bool Read_Atom_Slots(int atom, int first, std::size_t n, bool codes, int values) {
  std::vector<float> v(n, 0.0f);
  const int held = values < 0 ? static_cast<int>(n) : values;
  const std::string slots = "slots " + std::to_string(first) + " to " + std::to_string(first + held - 1);
  if (!Read_Data_Record({.fields = std::string(n, 'f'),
                         .what = std::string(codes ? "the codewords of " : "the values of ") +
                                 (first == 1 ? "the atom line" : slots),
                         .least = held},
                        v))
    return false;
  auto& table = codes ? Atom_Parameters.Atom_Code : Atom_Parameters.Atom_Value;
  for (std::size_t k = 0; k < n; ++k) table(atom, first + static_cast<int>(k)) = v[k];
  return true;
}

// Takes two lines, the six betas and then their codewords, both for slots 13 to 18. code_fields is
// 6 or 7 by the caller's layout; a seventh codeword is read but not stored.
bool Read_Betas(int atom, std::size_t code_fields) {
  if (!Read_Atom_Slots(atom, 13, 6, false)) return false;
  for (int k = 13; k <= 18; ++k)
    if (std::fabs(Atom_Parameters.Atom_Value(atom, k)) > 0.5f)
      Warn_Atom(" Warning!!, Some anisotropic Beta of atom ", atom, " exceeds 0.5!");
  // Six codewords: a seventh field, where the layout has one, may be left out.
  std::vector<float> codes(code_fields, 0.0f);
  if (!Read_Data_Record({.fields = std::string(code_fields, 'f'), .what = "the codewords of the betas", .least = 6},
                        codes))
    return false;
  for (int k = 0; k < 6; ++k) Atom_Parameters.Atom_Code(atom, 13 + k) = codes[static_cast<std::size_t>(k)];
  return true;
}

// The order is that of the lines in the file: values then codewords for slots 19 to 25, then the
// same for 26 to 32. The first line that fails stops the rest from being read.
bool Read_Form_Factor_Lines(int atom) {
  return Read_Atom_Slots(atom, 19, 7, false) && Read_Atom_Slots(atom, 19, 7, true) &&
         Read_Atom_Slots(atom, 26, 7, false) && Read_Atom_Slots(atom, 26, 7, true);
}

void Keep_Atom_Remark(int atom, std::string_view line) {
  const std::size_t hash = line.find('#');
  if (hash != std::string::npos)
    at1(Atom_Parameters.Atom_Remark, atom) = text::cut_to(line.substr(hash), atom_remark_width);
}

// Reads the frame line and the terms line. The record joins Sash_Records after both have passed
// their checks, so a refused one is never added.
bool Read_Sash_Record(int atom) {
  Sash_Record_Type record;
  std::string type;
  if (!Read_Data_Record({.fields = "4ifffffffff", .what = "the SASH line",
                         .labels = "Type N_Terms F11 F12 F13 F21 F22 F23 F31 F32 F33"},
                        type, record.N_Terms, record.Frame))
    return false;
  // The frame is a rotation: a value beyond the field the writer gives it
  // (F8.4) is no element of one.
  for (std::size_t k = 0; k < record.Frame.size(); ++k) {
    const float f = record.Frame[k];
    if (std::isfinite(f) && std::fabs(f) < largest_frame_element) continue;
    Set_Reader_Error(100, {detail::Atom_Error_Text(atom) + ": element " + std::to_string(k + 1) +
                               " of its SASH frame, " + std::string(text::trimmed(fio::fmt("(G12.5)", f))) +
                               ", lies outside -100..100",
                           " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                               " !"});
    return false;
  }
  // A true rotation adds up to at least 3, because the magnitudes in each row of unit length add
  // up to at least 1. A line of zeros gives 0 and gets ones at F11, F22 and F33, which are
  // elements 0, 4 and 8.
  float sum = 0.0f;
  for (float f : record.Frame) sum += std::fabs(f);
  // Elements that add up to less than 1 in magnitude give no frame: the
  // identity stands for it.
  if (sum < 1.0f) record.Frame[0] = record.Frame[4] = record.Frame[8] = 1.0f;
  // The type is compared in lower case, so YLMP is accepted as ylmp.
  record.Sash_Type = su::l_case(text::trimmed(type));
  const bool ylmp = record.Sash_Type == "ylmp";
  if (!ylmp && record.Sash_Type != "klj") {
    Set_Reader_Error(100, {" Error in the type of SASH! allowed types: ylmp or klj ! "});
    return false;
  }
  // This must come before the terms are read and copied, since it keeps the count within the fixed
  // size of the index buffer.
  if (record.N_Terms > Max_Sash_Terms) {
    Set_Reader_Error(100, {detail::Atom_Error_Text(atom) + ": more than 12 terms in its SASH form factor"});
    return false;
  }
  std::array<int, sash_term_fields> indices{};
  const int per_term = ylmp ? 3 : 2;
  // A record of no terms has a line of one term of zeros (a blank line
  // would be passed over).
  const int term_values = per_term * std::max(record.N_Terms, 1);
  // The format offers the largest number of fields, while least and most together demand the exact
  // count: three klj terms need 6 integers, three ylmp terms need 9.
  if (!Read_Data_Record({.fields = std::string(sash_term_fields, 'i'),
                         .what = "the SASH terms line (" + std::to_string(record.N_Terms) + " terms of " +
                                 std::to_string(per_term) + " integers, " + (ylmp ? "l m p" : "l j") + ")",
                         .least = term_values,
                         .most = term_values},
                        indices))
    return false;
  // The integers lie packed by per_term: the second klj term comes from indices 2 and 3, the
  // second ylmp term from 3 to 5.
  for (int t = 0; t < record.N_Terms; ++t)
    for (int k = 0; k < per_term; ++k) record.Terms[t][k] = indices[per_term * t + k];
  Sash_Records.push_back(record);
  // Spc now holds the position of the record in Sash_Records, counted from 1, in place of the
  // number read from the atom line.
  Atom_Parameters.Spc[zero_based(atom)] = static_cast<int>(Sash_Records.size());
  return true;
}

// The atom line is read with least set to 1, so a line short of numbers has to be caught here. For
// a line "Fe1 FE 0.1 0.2 0.3 # note" the five words before the remark leave 3 numbers, which is
// refused where 5 are asked for. A lone label counts as 0, not -1.
bool Atom_Line_Complete(int phase, int atom, std::string_view line, int numbers, std::string_view names) {
  // The words before a remark: the label, the type and the numbers.
  const std::string_view fields = line.substr(0, std::min(line.find('#'), line.size()));
  const int given = std::max(0, static_cast<int>(Data_Words(fields).size()) - 2);
  if (given >= numbers) return true;
  Set_Reader_Error(100, {Atom_Error_Text(atom) + " of phase" + fio::fmt("(I3)", phase) + ": its line gives " +
                             std::to_string(given) + " of the " + std::to_string(numbers) +
                             " numbers " + std::string(names) + " after the label and the type",
                         " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) + " !"});
  return false;
}

// The field string has one character per value, so its length is the number of values the line
// kind describes, 11 for "64fffffiiii".
bool Atom_Line_Whole(const Line_Kind& kind) {
  const int fields = static_cast<int>(kind.fields.size());
  if (Values_Of_Line_Read(kind) >= fields) return true;
  Refuse_Line_Cut_Short(kind, fields);
  return false;
}

// Looks at the next line without taking it, so that a Nat that is too large does not turn the
// following block into atoms. A line counts as foreign when its first two words both read as
// numbers: "0.5 12.3" is refused, while "1 FE" passes because its type is no number. A line of
// fewer than two words is left to the atom reader.
bool Atom_Line_Ahead(int phase, int read, int nat) {
  std::string line;
  if (!Peek_Data_Line(line)) return true;  // the end of the file is the atom reader's to report
  std::istringstream words(line);
  std::string first, second;
  float number = 0.0f;
  if (!(words >> first >> second) || !read_list_quietly(first, number) || !read_list_quietly(second, number))
    return true;
  // The line was only peeked at and is not counted yet, hence the 1.
  const int at = Control_Line_Count() + 1;
  const std::string file(text::stripped(fio::file_of_unit(1)));
  Set_Reader_Error(100, {" Phase" + fio::fmt("(I3)", phase) + " has fewer atom lines than Nat =" +
                             fio::fmt("(I5)", nat) + ": after " + std::to_string(read) + " atom(s), line" +
                             fio::fmt("(I6)", at) + (file.empty() ? std::string() : " of " + file) +
                             " is a line of another block",
                         " => Please check your input file at line: " + fio::fmt("(I6)", at) + " !"});
  return false;
}

// Each atom takes its atom line and a codeword line, then what N_t asks for: 2 adds two beta
// lines, 4 or 5 of either sign adds four form-factor lines, and a SASH type two more. Only +5 is
// followed by betas as well, so an atom with N_t 5 and no SASH takes 8 lines and one with -5 takes
// 6.
bool Read_Ordinary_Atoms(int phase, int first_atom, int atoms) {
  auto& A = Atom_Parameters;
  for (int n = first_atom; n < first_atom + atoms; ++n) {
    Reading_Context context("atom " + std::to_string(n - first_atom + 1) + " of the " + std::to_string(atoms) +
                            " of phase " + std::to_string(phase));
    if (!Atom_Line_Ahead(phase, n - first_atom, atoms)) return false;
    const std::size_t i = zero_based(n);
    std::string line, label, type;
    std::array<float, 5> values{};
    const Line_Kind atom_line{.fields = "64fffffiiii",
                              .what = "the atom line",
                              .labels = "Atom Typ X Y Z Biso Occ In Fin N_t Spc",
                              .least = 1};
    if (!Read_Data_Record_With_Line(atom_line, line, label, type, values, A.In[i], A.Fin[i], A.N_t[i], A.Spc[i]))
      return false;
    // The label is stored before the checks because their messages quote it from the table.
    A.Atom_Label[i] = text::cut_to(label, atom_label_width);
    A.Atom_Type[i] = text::cut_to(type, atom_type_width);
    if (!Atom_Line_Complete(phase, n, line, 5) || !Atom_Line_Whole(atom_line)) return false;
    // Until the label is known, the context can name the atom only by its number in the phase.
    context.rename("the lines of atom " + std::string(text::trimmed(A.Atom_Label[i])) + " of phase " +
                   std::to_string(phase));
    for (int k = 0; k < 5; ++k) A.Atom_Value(n, k + 1) = values[k];
    Keep_Atom_Remark(n, line);
    Coordinate_And_Thermal_Warnings(phase, n, false);
    if (!check_operator_range(phase, n)) return false;
    if (!Read_Atom_Slots(n, 1, 5, true)) return false;
    const int nt = A.N_t[i];
    if (nt == 2) {
      if (!Read_Betas(n, 6)) return false;
    } else if (detail::magnitude(nt) == 4 || detail::magnitude(nt) == 5) {
      if (!Read_Form_Factor_Lines(n)) return false;
      if (A.Atom_Type[i] == "SASH" && !Read_Sash_Record(n)) return false;
      if (nt == 5 && !Read_Betas(n, 6)) return false;
    }
    // For type 2 or -2 the codewords are cleared only after they were read: their lines must still
    // be in the file, or the reading would lose its place.
    if (detail::magnitude(at1(Phase_Flags, phase).Jbt) == 2)
      for (int k = 1; k <= Atom_Parameter_Slots; ++k) A.Atom_Code(n, k) = 0.0f;
  }
  return true;
}

}  // namespace detail

void Read_Atom_Lines(int phase, int atoms) {
  // An override replaces everything below, including the limit on atoms and the cell
  // transformation.
  if (Read_Atom_Lines_Override) {
    Read_Atom_Lines_Override(phase, atoms);
    return;
  }
  // Counted wide: the phases before may declare any number of atoms.
  long long before = 0;
  // The atoms of all phases share one table, so Nat of the earlier phases must be set by now.
  // After phases of 10 and 5 atoms, the third starts at atom 16; a negative Nat counts as 0.
  for (int q = 1; q < phase; ++q) before += std::max(0, at1(Phase_Flags, q).Nat);
  const int jbt = detail::magnitude(at1(Phase_Flags, phase).Jbt);
  if (atoms < 0 || before + atoms > Max_Atoms) {
    detail::Set_Reader_Error(100, {" Too many atoms: phase" + fio::fmt("(I3)", phase) + " would end at atom" +
                                   fio::fmt("(I6)", before + atoms) + ", the limit is" + fio::fmt("(I4)", Max_Atoms)});
    return;
  }
  const int first_atom = static_cast<int>(before) + 1;
  // The sign of Jbt plays no part in this choice, so -10 is read as 10. Types without a case of
  // their own go to the magnetic reader.
  switch (jbt) {
    case 0:
    case 2:
    case 6:
      if (!detail::Read_Ordinary_Atoms(phase, first_atom, atoms)) return;
      // Atoms of type 2 keep their coordinates as typed. For type 6 the move to the sites comes
      // before the symmetry mode lines are read.
      if (jbt != 2) detail::Place_Atoms_On_Their_Sites(phase, first_atom, atoms);
      if (jbt == 6 && !detail::Read_Symmetry_Mode_Lines(phase)) return;
      break;
    case 4:
      if (!detail::Read_Rigid_Body_Atoms(phase, first_atom, atoms)) return;
      break;
    case 10:
      if (!detail::Read_Multipolar_Atoms(phase, first_atom, atoms)) return;
      detail::Place_Atoms_On_Their_Sites(phase, first_atom, atoms);
      break;
    case 15:
      if (!detail::Read_Moment_Set_Atoms(phase, first_atom, atoms)) return;
      break;
    default:
      if (!detail::Read_Magnetic_Atoms(phase, first_atom, atoms)) return;
      break;
  }
  // The defaults are restored before the test on Jdi, so a phase without a transformation does not
  // keep one from an earlier reading.
  Phase_Block_Type& block = at1(Phase_Blocks, phase);
  block.Cell_Transform = Phase_Block_Type{}.Cell_Transform;
  block.Cell_Origin = {};
  if (detail::magnitude(at1(Phase_Flags, phase).Jdi) != 2) return;
  for (int r = 0; r < 3; ++r) {
    std::array<float, 4> row{};
    if (!detail::Read_Data_Record({.fields = "ffff",
                                   .what = "row " + std::to_string(r + 1) + " of the cell transformation of phase " +
                                           std::to_string(phase),
                                   .labels = "M1 M2 M3 Origin"},
                                  row))
      return;
    // The first three numbers are a row of the matrix and the fourth is the origin component of
    // the same row.
    block.Cell_Transform[r] = {row[0], row[1], row[2]};
    block.Cell_Origin[r] = row[3];
  }
}

}  // namespace tlvr::engine
