// The solution files of the searches: kept solution k as <code>.so<k>, one
// control-file phase block (name, commands, flag lines, symmetry and atoms)
// for every phase, the searched atom parameters at the solution's values and
// every refinement code written as its codeword. The codewords are formed
// for the writing only: the model keeps its numbers and multipliers.
#include <algorithm>  // any_of, clamp, min
#include <array>
#include <cctype>     // toupper
#include <cmath>      // abs, fabs
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_search_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"  // Rigid_Body_Positions
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

using namespace search_detail;

namespace {

namespace fio = fortran_io;

// The files share this one unit, so each must be closed before the next is opened.
constexpr int so_unit = 50;
// Solutions beyond this number get no file, so the suffix after .so is a single digit.
constexpr int max_so_files = 9;

// The codeword of an atom parameter as the control file writes it.
float atom_codeword(int a, int s) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  // Until the codes are decoded, the code slot is passed on as it stands. Afterwards number and
  // multiplier are held apart and must be joined again for the file.
  if (!Codeword_State.Codes_Decoded) return A.Atom_Code(a, s);
  return Encode_Codeword(A.Atom_Number(a, s), A.Atom_Code(a, s));
}

// Values come back in the order the slots are listed, which lets a caller write slots that are not
// in sequence.
std::vector<float> slots(int a, std::initializer_list<int> which) {
  std::vector<float> v;
  for (int s : which) v.push_back(Atom_Parameters.Atom_Value(a, s));
  return v;
}
std::vector<float> codewords(int a, std::initializer_list<int> which) {
  std::vector<float> v;
  for (int s : which) v.push_back(atom_codeword(a, s));
  return v;
}
// Both ends are included: from 13 to 18 gives six values. The function passed in decides the unit,
// value_of giving the slot as stored and file_value giving angles in degrees.
std::vector<float> range(int from, int to, float (*of)(int, int), int a) {
  std::vector<float> v;
  for (int s = from; s <= to; ++s) v.push_back(of(a, s));
  return v;
}
float value_of(int a, int s) { return Atom_Parameters.Atom_Value(a, s); }

// The value of a rigid-body atom's slot as the control file gives it: its
// angles, which the run holds in radians, in degrees.
float file_value(int a, int s) {
  constexpr double degrees_per_radian = 57.29577951308232;
  const float v = Atom_Parameters.Atom_Value(a, s);
  // Which slots are angles is asked per atom, so the same slot may be converted for one atom and
  // not for another. An angle slot holding 1.5707964 gives 90.0; a slot not listed is returned
  // unchanged.
  for (int angle : Rigid_Body_Angle_Slots(a))
    if (angle == s) return static_cast<float>(static_cast<double>(v) * degrees_per_radian);
  return v;
}

// Padding to a fixed width keeps the numeric fields behind the label in their columns.
std::string label_of(int a) { return text::pad_to(Atom_Parameters.Atom_Label[zero_based(a)], atom_label_width); }
std::string type_of(int a) { return text::pad_to(Atom_Parameters.Atom_Type[zero_based(a)], atom_type_width); }

// Holds just the unit number and does not own the file: Write_So_File opens the unit before making
// a writer and closes it after the last phase.
class So_Writer {
 public:
  explicit So_Writer(int unit) : unit_(unit) {}
  template <class... T>
  void put(std::string_view format, const T&... items) {
    fio::write_formatted(unit_, format, items...);
  }
  void line(std::string_view text) { fio::write_formatted(unit_, "(A)", text); }

 private:
  int unit_;
};

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The commands block; the MAGDOM lines of a phase with a domain set carry
// the populations and codes of the next domain after their colon.
void write_commands(So_Writer& out, int phase) {
  const Phase_Commands_Type& pc = at1(Phase_Commands, phase);
  // The stated count is limited to the lines actually stored, so the loop cannot index past them.
  // With none, the whole block is left out, its COMMANDS and END COMMANDS lines included.
  const int count = std::min<int>(pc.Command_Count, static_cast<int>(pc.Command_Lines.size()));
  if (count <= 0) return;
  const Magnetic_Domain_Set_Type* set = Domain_Set_Of(phase);
  out.line("COMMANDS");
  int d = 0;
  for (int i = 1; i <= count; ++i) {
    std::string text = at1(pc.Command_Lines, i);
    const std::size_t colon = text.find(':');
    // The increment of d stands last in the condition so that d counts MAGDOM lines with a colon
    // and nothing else. With two domains, a third such line fails the test and is written as it
    // was stored.
    if (set && colon != std::string::npos && upper(text).find("MAGDOM") != std::string::npos &&
        ++d <= Domain_Count_Of(*set)) {
      const auto& pop = at1(set->Population, d);
      const auto& number = at1(set->Population_Number, d);
      const auto& multiplier = at1(set->Population_Code, d);
      // Number and multiplier are joined into one codeword: number 12 with multiplier 1.0 gives
      // 121.0, and number 0 leaves the bare multiplier.
      const auto code = [&](std::size_t c) { return 10.0f * static_cast<float>(number[c]) + multiplier[c]; };
      // The text up to and including the colon is kept and the rest replaced. A set with chirality
      // has two populations per domain and so two codes; otherwise the first of each is written.
      text = text.substr(0, colon + 1) +
             (set->Chirality ? fio::fmt("(2F10.5,2F8.2)", pop[0], pop[1], code(0), code(1))
                             : fio::fmt("(F10.5,F8.2)", pop[0], code(0)));
    }
    out.line(text::cut_to(text, 132));
  }
  out.line("END COMMANDS");
}

// The propagation-vector count as the control file gave it: -Nvk/2 for a
// phase whose opposite vectors the reader added.
int written_nvk(const Phase_Flags_Type& f) {
  // With the flag at Y, a count of 4 is written as -2 when the opposite vectors were added, and as
  // -4 when they were not. Any other flag leaves the count positive.
  if (f.Nvk_Minus != "Y") return f.Nvk;
  return f.K_Pairs_Completed ? -(f.Nvk / 2) : -f.Nvk;
}

void write_symmetry(So_Writer& out, int phase) {
  namespace cs = crystallographic_symmetry;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  // With Isy 0 no operators are listed. The one thing that may follow the symbol is the
  // time-reversal list, for Jbt 10 or -10 with Mag_Below at 1.
  if (f.Isy == 0) {
    if (std::abs(f.Jbt) != 10 || sym.Mag_Below != 1) return;
    out.line("! Time Reversal Operations on Crystal Space Group");
    // One value per operator, plus one more when Cen is not 1: Nsym 8 with Cen 2 gives 9 values.
    // The clamp keeps the copy below within the bound on operators.
    const int n = std::clamp(sym.Nsym + (sym.Cen != 1 ? 1 : 0), 0, Max_Symmetry_Operators + 1);
    std::vector<int> values(sym.Time_Reversal.begin(), sym.Time_Reversal.begin() + n);
    // Each line takes up to 24 values, so 30 of them go out as 24 and then 6.
    for (std::size_t from = 0; from < values.size(); from += 24)
      out.put("(24I3)", std::vector<int>(values.begin() + static_cast<long>(from),
                                         values.begin() + static_cast<long>(std::min(values.size(), from + 24))));
    return;
  }
  out.line("!Nsym Cen Laue MagMat");
  out.put("(4I4)", sym.Nsym, sym.Cen, sym.Laue, sym.MagMat);
  // For Isy other than 0 and 1 the operators are kept as text and go out as stored, trimmed, with
  // no matrices formed.
  if (f.Isy != 1) {
    for (int i = 1; i <= std::min<int>(sym.Sym_Text_Count, static_cast<int>(sym.Sym_Text.size())); ++i)
      out.line(text::trimmed(at1(sym.Sym_Text, i)));
    out.line("!");
    return;
  }
  if (sym.Nsym == 0) return;
  out.put("(A,A)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
  const bool magnetic = (std::abs(f.Jbt) == 1 || std::abs(f.Jbt) == 5 || std::abs(f.Jbt) == 10) && sym.MagMat > 0;
  if (sym.MagMat != 0) out.line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  // The operator count is held to the size of both tables read in the loop, whatever Nsym says.
  const int nops = std::min<int>({sym.Nsym, static_cast<int>(sym.Rot_Index.size()),
                                  static_cast<int>(sym.Op_Translation.size()), Max_Symmetry_Operators});
  for (int i = 1; i <= nops; ++i) {
    // The size of the index picks a reference rotation, counted from 1, and its sign multiplies
    // all nine elements: -1 gives the negative of the first rotation. An index outside the table
    // leaves the matrix at zero.
    const int index = at1(sym.Rot_Index, i);
    const int r = std::abs(index);
    const int sign = index < 0 ? -1 : 1;
    std::array<std::array<int, 3>, 3> rot{};
    if (r >= 1 && r <= static_cast<int>(cs::reference_rotations.size()))
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v) rot[u][v] = sign * cs::reference_rotations[static_cast<std::size_t>(r - 1)][u][v];
    const auto& t = at1(sym.Op_Translation, i);
    // Each row of the rotation is followed by its own translation component, the order the header
    // line above names.
    out.put("(3(3I4,F12.6))", rot[0], t[0], rot[1], t[1], rot[2], t[2]);
    if (!magnetic) continue;
    // The magnetic matrices of operator i follow its rotation line directly, one line for each k
    // with its phase.
    for (int k = 1; k <= std::min(sym.MagMat, Max_Operator_Matrices); ++k) {
      const auto m = Magnetic_Rotation(sym.Mag_Index(k, i));
      out.put("(9I4,F12.6)", m[0], m[1], m[2], sym.Mag_Phase(k, i));
    }
  }
}

void nuclear_atoms(So_Writer& out, int phase, int offset, int nat) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  out.put("(A,A)", "!Atom   Typ       X        Y        Z     Biso", "      Occ     In Fin N_t Spc /Codes");
  if (at1(Codeword_State.Atom_Kind_Level, phase) != 0)
    out.put("(A,A)", "!      beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes");
  // Betas and form-factor parameters are written with their values but with zeros on the code
  // lines, unlike the first five parameters, whose codewords are formed.
  const std::vector<float> zeros7(7, 0.0f), zeros6(6, 0.0f);
  for (int a = offset + 1; a <= offset + nat; ++a) {
    const int nt = A.N_t[zero_based(a)];
    // Every field of the atom line the reader takes.
    out.put("(A,1X,A,2X,5F9.5,4I4,/,13X,5F9.2)", label_of(a), type_of(a), range(1, 5, value_of, a),
            A.In[zero_based(a)], A.Fin[zero_based(a)], nt, A.Spc[zero_based(a)], codewords(a, {1, 2, 3, 4, 5}));
    // Shared by two cases: N_t of size 2 writes the betas alone, size 5 writes them after the
    // form-factor lines. Size 4 writes the form-factor lines without betas.
    const auto betas = [&] { out.put("(4X,6F9.5,/,4X,6F9.2)", range(13, 18, value_of, a), zeros6); };
    if (std::abs(nt) == 2) betas();
    if (std::abs(nt) == 4 || std::abs(nt) == 5) {
      out.line("! Form-factor refinable parameters");
      out.put("(4X,7F9.5,/,4X,7F9.2)", range(19, 25, value_of, a), zeros7);
      out.put("(4X,7F9.5,/,4X,7F9.2)", range(26, 32, value_of, a), zeros7);
      if (std::abs(nt) == 5) betas();
    }
  }
}

// A rigid-body phase's atoms: the positions its groups give the solution's
// origins and angles, which the atom slots hold only once a structure
// factor has placed them.
void molecule_atoms(So_Writer& out, int phase, int offset, int nat) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  // The positions are worked out from the values now in the atom slots, so solution k must already
  // have been moved there, as write_phase_block does before calling this.
  const std::vector<std::array<float, 3>> placed = Rigid_Body_Positions(phase, nat, offset);
  // Slots 1 to 3 are replaced by the placed position, atom offset + 1 taking entry 0. An atom
  // without an entry keeps its slot values. The argument to must be at least 3, since three
  // elements are overwritten.
  const auto position_first = [&](int a, int to) {
    std::vector<float> v = range(1, to, file_value, a);
    const auto i = static_cast<std::size_t>(a - offset - 1);
    if (i < placed.size())
      for (std::size_t c = 0; c < 3; ++c) v[c] = placed[i][c];
    return v;
  };
  out.line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool distances = false;
  // One atom whose slot 6 rounds to 4 is enough to change the header for the whole phase; the atom
  // lines themselves do not depend on it.
  for (int a = offset + 1; a <= offset + nat; ++a) distances = distances || Nint(std::fabs(A.Atom_Value(a, 6))) == 4;
  out.line(distances ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                     : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  const std::vector<float> zeros5(5, 0.0f), zeros3(3, 0.0f), zeros8(8, 0.0f), zeros7(7, 0.0f);
  for (int a = offset + 1; a <= offset + nat; ++a) {
    const std::string& label = A.Atom_Label[zero_based(a)];
    const std::string remark(text::trimmed(A.Atom_Remark[zero_based(a)]));
    const int mag = A.Mag[zero_based(a)], vek = A.Vek[zero_based(a)], spc = A.Spc[zero_based(a)];
    // The label decides the layout. A number of one gives the long form with slots 1 to 16,
    // another number gives the short form with slots 9 to 11, and a label without digits is
    // written as a plain atom with its N_t.
    const bool first = Label_Number_Is_One(label);
    if (!first && !Has_No_Digit(label)) {
      // Slots 6 to 8 hold whole numbers as floats here, so they are rounded into integer fields.
      out.put("(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A,/,13X,5F9.2)", label_of(a), type_of(a), position_first(a, 5),
              Nint(A.Atom_Value(a, 6)), Nint(A.Atom_Value(a, 7)), Nint(A.Atom_Value(a, 8)), spc, remark, zeros5);
      std::string internal;
      // The choice changes the decimals, not the values: fields of three decimals leave room for
      // degrees. With Vek at 1 or more and Mag outside 0 to 3, the format stays empty and no
      // second pair of lines is written.
      if (vek < 1 || mag == 1)
        internal = "(4X,3F9.5,/,4X,3F9.2)";
      else if (mag == 0 || mag == 3)
        internal = "(4X,F9.5,2F9.3,/,4X,3F9.2)";
      else if (mag == 2)
        internal = "(4X,F9.5,F9.3,F9.5,/,4X,3F9.2)";
      if (!internal.empty()) out.put(internal, range(9, 11, file_value, a), zeros3);
    } else if (!first) {
      out.put("(A,1X,A,2X,5F9.5,20X,4I3,2X,A,/,13X,5F9.2)", label_of(a), type_of(a), position_first(a, 5),
              A.N_t[zero_based(a)], 0, 0, spc, remark, zeros5);
      if (A.N_t[zero_based(a)] == 2)
        out.put("(4X,6F9.5,/,4X,6F9.2)", range(13, 18, file_value, a), std::vector<float>(6, 0.0f));
    } else {
      std::string third;
      if (vek < 1)
        third = "(4X,8F9.5,2I6,/,4X,7F9.2)";
      else if (mag == 0 || mag == 3)
        third = "(4X,F9.5,2F9.3,3F9.5,2F9.3,2I6,/,4X,7F9.2)";
      else if (mag == 1)
        third = "(4X,6F9.5,2F9.3,2I6,/,4X,7F9.2)";
      else if (mag == 2)
        third = "(4X,F9.5,F9.3,4F9.5,2F9.3,2I6,/,4X,7F9.2)";
      // With Vek at 1 or more, slots 7 and 8 get three decimals instead of five; the field width
      // stays 9, so the columns do not move.
      out.put(vek < 1 ? "(A,1X,A,2X,8F9.5,I3,2X,A,/,13X,8F9.2)" : "(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A,/,13X,8F9.2)",
              label_of(a), type_of(a), position_first(a, 8), spc, remark, zeros8);
      if (!third.empty()) out.put(third, range(9, 16, file_value, a), vek, mag, zeros7);
    }
  }
}

void nuclear_magnetic_atoms(So_Writer& out, int phase, int offset, int nat) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  const int jbt = at1(Phase_Flags, phase).Jbt;
  out.put("(A,A,/,A)", "!Atom   Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type  Spc",
          "!Line below:Codes");
  // The sign of Jbt changes just the header text; slots 6 to 12 are written the same way for both.
  if (jbt < 0)
    out.put("(A,A,/,A)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh",
            "!Line below:Codes or...");
  else
    out.put("(A,A,/,A)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh",
            "!Line below:Codes or...");
  out.put("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes");
  for (int a = offset + 1; a <= offset + nat; ++a) {
    const int nt = A.N_t[zero_based(a)];
    out.put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,2I5)", label_of(a), type_of(a), A.Mag[zero_based(a)], A.Vek[zero_based(a)],
            range(1, 5, value_of, a), nt, A.Spc[zero_based(a)]);
    out.put("(22X,5F10.2)", codewords(a, {1, 2, 3, 4, 5}));
    // N_t selects the optional lines: 1 adds the magnetic parameters, 2 the betas, and 3 both,
    // magnetic ones first. Another value adds neither.
    if (nt == 1 || nt == 3) {
      out.put("(7F10.5,A)", range(6, 12, value_of, a), " <-MagPar");
      out.put("(7F10.2)", codewords(a, {6, 7, 8, 9, 10, 11, 12}));
    }
    if (nt == 2 || nt == 3) {
      out.put("(6F10.5,A)", range(13, 18, value_of, a), " <-Betas");
      out.put("(6F10.2)", codewords(a, {13, 14, 15, 16, 17, 18}));
    }
  }
}

void magnetic_atoms(So_Writer& out, int phase, int offset, int nat) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const std::string lead = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  // These cases choose header text only. The atom lines below have one layout for all of them.
  if (f.Jbt == 1 && f.Isy == -2) {
    out.put("(A,A)", lead, "   Biso   Occ      C1      C2      C3");
    out.put("(A,A)", "!       C4     C5     C6      C7      C8    ", "  C9     MagPh");
  } else if (f.Jbt == 1) {
    out.put("(A,A)", lead, "   Biso   Occ      Rx      Ry      Rz");
    out.put("(A,A)", "!       Ix     Iy     Iz    beta11  beta22  ", "beta33   MagPh");
  } else if (f.Jbt == -1) {
    out.put("(A,A)", lead, "   Biso   Occ      Rm      Rphi  Rtheta");
    out.put("(A,A)", "!       Im   Iphi   Itheta  beta11  beta22  ", "beta33   MagPh");
  } else {
    out.put("(A,A)", lead, "   Biso   Occ      Mom     Phic   Phase");
    out.line("!     Phi & Theta  of Cone-axis + unused params");
  }
  // Slot 12 is taken out of sequence and written last, under the MagPh heading. Values and
  // codewords must list the slots in the same order, or a code would stand under another
  // parameter.
  for (int a = offset + 1; a <= offset + nat; ++a)
    out.put("(A,1X,A,I3,1X,I2,1X,5F8.5,3F8.3,/,18X,8F8.2,/,2X,6F8.3,F8.5,/,2X,7F8.2)", label_of(a), type_of(a),
            A.Mag[zero_based(a)], A.Vek[zero_based(a)], range(1, 8, value_of, a),
            codewords(a, {1, 2, 3, 4, 5, 6, 7, 8}), slots(a, {9, 10, 11, 13, 14, 15, 12}),
            codewords(a, {9, 10, 11, 13, 14, 15, 12}));
}

// Writing a block also changes the model: the atoms of the phase are left at solution k. The move
// has to come before the atom lines, which read their values from the model.
void write_phase_block(So_Writer& out, int pattern, int phase, int offset, int k) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  out.line("!");
  out.put("(A,I3,A,F8.2)", "!  Data for PHASE number: ", phase, "  ==> Current R_Bragg: ", at1(Kept_Cost, k));
  // This sets Irf in the model and outlasts the writing; the block itself gets a literal 0 in its
  // Irf column.
  if (std::abs(f.Jbt) == 2 && pp.Irf != 2) pp.Irf = 2;
  out.line(at1(Phase_Commands, phase).Phase_Name);
  out.line("!");
  write_commands(out, phase);
  out.put("(A,A)", "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth     ATZ   Nvk Npr More");
  // The restraints are not part of a solution: their counts are written 0,
  // so that the block reads without their lines.
  const auto& axis = pp.Pref_Axis[0];
  out.put("(3I4,3F4.1,5I4,F12.2,3I4)", f.Nat, 0, 0, axis[0], axis[1], axis[2], f.Jbt, 0, f.Isy, f.Str, f.Furth, f.ATZ,
          written_nvk(f), pp.Npr, f.More);
  out.line("!");
  // The extra flag line goes out just when More is not 0, matching the More value written at the
  // end of the line above.
  if (f.More != 0) {
    out.put("(A,A)", "!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp");
    out.put("(6I4,4F8.4,I4)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom_Option, f.Ter, pp.Brind, pp.RMua, pp.RMub, pp.RMuc,
            pp.Jtyp);
    out.line("!");
  }
  const std::string symbol = text::pad_to(sym.Space_Group_Symbol, space_group_symbol_width);
  out.put("(A,A)", symbol, sym.Mag_Below == 0 ? "     <--Space group symbol" : " Magnetic symmetry below");
  write_symmetry(out, phase);
  // Solution k into the atoms of the phase; profile parameters and domain
  // populations keep the model's values.
  Move_Searched_Places(pattern, phase, offset, f.Nat, true, false, false,
                       [k](int p) { return Parameter_Vector.SOLUC(p, k); });
  // Jbt values other than 0, 4, -4, 10 and -10 all take the magnetic layout.
  if (f.Jbt == 0)
    nuclear_atoms(out, phase, offset, f.Nat);
  else if (std::abs(f.Jbt) == 4)
    molecule_atoms(out, phase, offset, f.Nat);
  else if (std::abs(f.Jbt) == 10)
    nuclear_magnetic_atoms(out, phase, offset, f.Nat);
  else
    magnetic_atoms(out, phase, offset, f.Nat);
}

}  // namespace

void Write_So_File(int pattern) {
  // A count of zero or below writes no files, and 12 kept solutions would give at most 9.
  const int n = std::min(std::clamp(Search_Control.Nsolu, 0, Max_Solutions), max_so_files);
  const std::string code(text::trimmed(Control_Code));
  // Counting down makes solution 1 the last one moved into the atoms, so the model is left at it
  // when its file could be opened.
  for (int k = n; k >= 1; --k) {
    const std::string name = code + ".so" + std::to_string(k);
    // A file that cannot be opened costs just its own solution: the failure is noted, nothing is
    // moved into the atoms for it, and the loop goes on.
    if (fio::open_unit(so_unit, name, fio::Open_Mode::write, fio::File_Status::unknown) != 0) {
      Write_Screen_Line(" => Error opening file: " + name + " : solution " + std::to_string(k) + " is not written");
      Note_Output_Not_Opened(name);
      continue;
    }
    So_Writer out(so_unit);
    int offset = 0;
    for (int phase = 1; phase <= Run_Flags.Nph; ++phase) {
      write_phase_block(out, pattern, phase, offset, k);
      // The running sum gives each phase its first atom: with phases of 5 and 8 atoms, the offsets
      // are 0, 5 and then 13.
      offset += at1(Phase_Flags, phase).Nat;
    }
    // The writes before this do not check their results, so a nonzero result of the close is what
    // reports an incomplete file.
    if (fio::close_unit(so_unit) != 0)
      Write_Screen_Line(" => Error writing file: " + name + " : solution " + std::to_string(k) + " is incomplete");
  }
}

}  // namespace tlvr::engine
