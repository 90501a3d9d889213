// The phase blocks of the updated control file: the R-Bragg comments, the
// name, the commands (with the refined populations of magnetic domains), the
// flag lines of both layouts with the contributions to the patterns, the
// bond-valence lines, the space-group line and symmetry block, the atom
// lines of ordinary phases, the multiple-cell lines, the profile blocks of
// the patterns, the propagation vectors, chiral fractions and soft
// constraints.
#include <algorithm>  // clamp, min, replace
#include <array>
#include <optional>
#include <cmath>      // fabs, lround
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"  // Write_Screen_Line
#include "tlvr_engine_output.h"  // Carry_Final_Results
#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine::detail {

namespace {

namespace cs = tlvr::crystallographic_symmetry;

// The longest MAGDOM line, in characters, that domain_line will produce.
constexpr std::size_t command_width = 132;

std::string trimmed(std::string_view s) { return std::string(text::trimmed(s)); }
// Tells which of two fields shares the third flag column: Mom for Jbt of size 1 or 5, Ang for the
// others.
bool moment_field(int jbt) { return std::abs(jbt) == 1 || std::abs(jbt) == 5; }

// Nvk as the input gave it: negative for a phase whose vectors come with
// their opposites. The reading added the opposites and doubled the count of
// such a phase ("Y"), so half of it is written back, and only the vectors
// given: the next reading adds the opposites again.
int written_nvk(const Phase_Flags_Type& f) { return f.Nvk_Minus == "Y" ? -(std::abs(f.Nvk) / 2) : f.Nvk; }

// --------------------------------------------------------------- head

// The R_Bragg line of phase ph in pattern p: its head, and the line with
// the phase's current R_Bragg there.
std::string r_bragg_head(int ph, int p) {
  // The head is kept apart from the number because Carry_Final_Results searches a finished text
  // for it. Both the writing and the search go through this function, so a change of wording or
  // width stays consistent between them.
  return fortran_io::fmt("(A,I3,A,I3,A)", "!  Data for PHASE number: ", ph, "  ==> Current R_Bragg for Pattern#", p, ": ");
}
std::string r_bragg_line(int ph, int p) {
  return r_bragg_head(ph, p) + fortran_io::fmt("(F8.2)", Phase_Pattern(ph, p).R_Bragg);
}
// The writer and Carry_Final_Results share this test, so lines are looked for under the same
// condition as they are written. Both the pattern must be refined and the phase contribute to it.
bool has_r_bragg_line(int ph, int p) {
  return Pattern_Slot(p).Pattern_Refined != 0 && Phase_Pattern(ph, p).Contribution != 0;
}

void r_bragg_lines(Pcr_Text& out, int ph) {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p)
    if (has_r_bragg_line(ph, p)) out.line(r_bragg_line(ph, p));
}

// A MAGDOM line with the populations of domain k after its ":"; nothing when
// the line has no room for them.
std::optional<std::string> domain_line(const std::string& line, std::size_t colon, const Magnetic_Domain_Set_Type& set,
                                       int k) {
  // With Chirality a domain has two populations and two codewords, otherwise one of each. The word
  // after them is four characters in either case, so the values take 44 or 26 characters.
  const auto& pop = at1(set.Population, k);
  const auto& code = at1(set.Population_Code, k);
  const std::string word = set.Twin ? "TWIN" : "    ";
  const std::string values = set.Chirality
                                 ? fortran_io::fmt("(2F10.5,2F8.2,4X,A)", pop[0], pop[1], code[0], code[1], word)
                                 : fortran_io::fmt("(F10.5,F8.2,4X,A)", pop[0], code[0], word);
  // The length is what remains up to and including the colon, plus the values. With the colon at
  // index 90, the 44 characters of a chiral domain give 135, which is over 132, while the 26 of a
  // plain one give 117 and fit.
  if (colon + 1 + values.size() > command_width) return std::nullopt;
  // Whatever stood after the colon is dropped and replaced by the current numbers.
  return line.substr(0, colon + 1) + values;
}

// Repeats the command lines as they were read, except that the MAGDOM lines get the present
// populations. A phase without commands gets no COMMANDS block at all.
void command_block(Pcr_Text& out, int ph) {
  const Phase_Commands_Type& commands = at1(Phase_Commands, ph);
  if (commands.Command_Lines.empty()) return;
  out.line("COMMANDS");
  const int set_number = commands.Domain_Set;
  // The pointer stays null for a set number outside 1 to Max_Domain_Sets; MAGDOM lines are then
  // copied like the others.
  Magnetic_Domain_Set_Type* set =
      set_number >= 1 && set_number <= Max_Domain_Sets ? &at1(Magnetic_Domain_Sets, set_number) : nullptr;
  // Clears the codeword of the very last population of the set, the second one of the last domain
  // with Chirality and its only one without. This changes the shared record, and has to come
  // before domain_line reads the codewords.
  if (set && set->Domain_Count >= 1 && set->Domain_Count <= Max_Domains)
    at1(set->Population_Code, set->Domain_Count)[set->Chirality ? 1 : 0] = 0.0f;
  int k = 0;
  for (const std::string& line : commands.Command_Lines) {
    const std::size_t colon = line.find(':');
    if (set && colon != std::string::npos && string_utilities::u_case(line).find("MAGDOM") != std::string::npos) {
      // Domains are matched to lines by order alone: the k-th line with MAGDOM and a colon belongs
      // to domain k. The count goes up even when the values do not fit, so the lines after it keep
      // their own domains.
      ++k;
      if (k <= set->Domain_Count && k <= Max_Domains) {
        if (const std::optional<std::string> written = domain_line(line, colon, *set, k)) {
          out.trimmed(*written);
          continue;
        }
        // After the message control falls through to the plain copy below, so the line is not
        // lost.
        Write_Screen_Line(" => No room for the populations of magnetic domain " + std::to_string(k) +
                          " after the \":\" of its command line: the line is kept as read");
      }
    }
    out.trimmed(line);
  }
  out.line("END COMMANDS");
}

// The flags of the phase and those of its pattern share one line here, which is why only pattern 1
// is consulted.
void old_layout_flag_lines(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, 1);
  const bool mom = moment_field(f.Jbt);
  out.put("(A,A)", mom ? "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt" : "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt",
          " Irf Isy Str Furth       ATZ    Nvk Npr More");
  out.put("(3I4,3F4.1,5I4,F15.3,3I4)", f.Nat, f.Dis, mom ? f.Mom : f.Ang, pp.Pr1, pp.Pr2, pp.Pr3, f.Jbt, pp.Irf, f.Isy,
          f.Str, f.Furth, f.ATZ, written_nvk(f), pp.Npr, f.More);
  separator(out);
  // The second flag line exists only when More, the last number of the first line, is not zero.
  if (f.More == 0) return;
  out.put("(A,A)", "!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
  out.put("(6I4,4F8.4,I5,3I7)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom_Option, f.Ter, pp.Brind, pp.RMua, pp.RMub, pp.RMuc,
          pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, f.N_Domains);
  separator(out);
}

// Flags common to all patterns come first, then the list of contributions, then two lines for each
// pattern the phase contributes to.
void multi_layout_flag_lines(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const bool mom = moment_field(f.Jbt);
  out.line(mom ? "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More"
               : "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
  out.put("(7I4,F16.4,2I4)", f.Nat, f.Dis, mom ? f.Mom : f.Ang, f.Jbt, f.Isy, f.Str, f.Furth, f.ATZ, written_nvk(f),
          f.More);
  if (f.More != 0) {
    out.line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
    out.put("(6I4,I7)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom_Option, f.Ter, f.N_Domains);
  }
  const int npatt = Dimension_Limits.NPATT;
  out.put("(A,I3,A)", "!Contributions (0/1) of this phase to the", npatt, " patterns");
  std::vector<int> contributions;
  for (int p = 1; p <= npatt; ++p) contributions.push_back(Phase_Pattern(ph, p).Contribution);
  // The list has one entry for every pattern, zeros included; it tells which patterns have flag
  // lines below.
  out.put("(90I2)", contributions);
  for (int p = 1; p <= npatt; ++p) {
    // A non-const reference, because Irf may be set in the engine state before it is written.
    Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, p);
    if (pp.Contribution == 0) continue;
    // After a run a profile-matching phase takes the reflections it wrote;
    // the model as held keeps what it was given.
    if (std::abs(f.Jbt) == 2 && out.form() == Control_File_Form::End_Of_Run) pp.Irf = 2;
    out.put("(A,I3)", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", p);
    out.put("(2I4,I5,2I7)", pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift);
    out.put("(A,I3)", "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", p);
    out.put("(7F7.3)", pp.Pr1, pp.Pr2, pp.Pr3, pp.Brind, pp.RMua, pp.RMub, pp.RMuc);
  }
  separator(out);
}

void bond_valence_lines(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  if (f.Jdi != 3 && f.Jdi != 4) return;
  const Bond_Valence_Type& bv = at1(Bond_Valence, ph);
  out.line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
  out.put("(2F12.4,8X,A3)", bv.Max_dst, bv.Max_ang, text::pad_to(bv.Bvs_Calc, 3));
  // Only the exact word BVS is followed by the ion counts and names.
  if (bv.Bvs_Calc != "BVS") return;
  out.line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
  out.put("(2(I8,4X),8X,F8.2)", bv.N_cations, bv.N_anions, bv.Tolerance);
  // Each name is padded to four characters, and the count is held between 0 and
  // Max_Bond_Valence_Ions so that the list is not read past that limit.
  const auto names = [&](const auto& list, int n) {
    std::vector<std::string> items;
    for (int k = 0; k < std::clamp(n, 0, Max_Bond_Valence_Ions); ++k)
      items.push_back(text::pad_to(list[static_cast<std::size_t>(k)], 4));
    out.put("(16(A,1X))", items);
  };
  names(bv.Cation_Names, bv.N_cations);
  names(bv.Anion_Names, bv.N_anions);
  separator(out);
}

// ------------------------------------------------------------ symmetry

cs::Mat3<int> matrix_of_code(int c) {
  // A code is a one-based place in the table of reference rotations, and a minus sign negates the
  // matrix: -3 gives the element at index 2 with all nine entries reversed in sign. Code 0 and
  // codes beyond the table give the zero matrix.
  cs::Mat3<int> m{};
  const int n = std::abs(c);
  if (n < 1 || n > static_cast<int>(cs::reference_rotations.size())) return m;
  m = cs::reference_rotations[static_cast<std::size_t>(n - 1)];
  if (c < 0)
    for (auto& row : m)
      for (int& e : row) e = -e;
  return m;
}

// Row by row, the order in which the comment over the matrix lines names the elements.
std::vector<int> elements(const cs::Mat3<int>& m) {
  std::vector<int> v;
  for (const auto& row : m)
    for (int e : row) v.push_back(e);
  return v;
}

void space_group_line(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
  const std::string symbol = text::pad_to(sym.Space_Group_Symbol, space_group_symbol_width);
  // The cases are tried in this order and the first that holds wins: a phase with Mag_Below set
  // gets the magnetic text even if its symbol is a Hall symbol.
  if (sym.Mag_Below != 0) {
    out.line(symbol + " Magnetic symmetry below");
  } else if (sym.Hall_Kind == 1) {
    out.line("HALL " + symbol);
  } else if (f.Isy == 2 && sym.Centring_Count >= 2) {
    out.line(symbol + "     <--Lattice symbol and number of lattice (anti)centring translations ");
    out.line("! List of lattice centring translations or anti-translations");
    // The fourth number of a translation is stored as a float but written as an integer; lround
    // avoids the truncation a plain cast would give, so 0.9999 becomes 1.
    for (const std::array<float, 4>& t : sym.Centring_Translation)
      out.put("(3F10.5,I4)", t[0], t[1], t[2], static_cast<int>(std::lround(t[3])));
    separator(out);
  } else if (moment_field(f.Jbt)) {
    out.line(symbol + "     <--Space group symbol for hkl generation");
  } else {
    out.line(symbol + "     <--Space group symbol");
  }
}

void symmetry_block(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
  const int jbt = std::abs(f.Jbt);
  // With Isy 0 the operators are not listed; the only thing that may follow is the line of time
  // reversals.
  if (f.Isy == 0) {
    if (sym.Mag_Below == 1 && (jbt == 10 || jbt == 15)) {
      out.line("! Time Reversal Operations on Crystal Space Group");
      // One sign for each operator, and one more when Cen is not 1: Nsym 4 with Cen 2 gives five
      // numbers. The clamp keeps the copy inside the stored array.
      const int n = std::clamp(sym.Nsym + (sym.Cen != 1 ? 1 : 0), 0, static_cast<int>(sym.Time_Reversal.size()));
      out.put("(25I3)", std::vector<int>(sym.Time_Reversal.begin(), sym.Time_Reversal.begin() + n));
    }
    return;
  }
  if (jbt == 15) {
    out.line("!Nsym Cen Laue DepMat MagMat");
    out.put("(5I4)", sym.Nsym, sym.Cen, sym.Laue, sym.DepMat, sym.MagMat);
  } else if (f.Isy == -2) {
    out.line("! Nsym   Cen  Laue Ireps N_Bas");
    // In this layout MagMat goes out in the column headed Ireps.
    out.put("(5I6)", sym.Nsym, sym.Cen, sym.Laue, sym.MagMat, sym.N_Bas);
    out.line("! Real(0)-Imaginary(1) indicator for Ci");
    const int n = std::clamp(sym.N_Bas, 0, Max_Basis_Functions);
    out.put("(12I3)", std::vector<int>(sym.Basis_Kind.begin(), sym.Basis_Kind.begin() + n));
  } else {
    out.line("!Nsym Cen Laue MagMat");
    out.put("(4I4)", sym.Nsym, sym.Cen, sym.Laue, sym.MagMat);
  }
  // Every Isy but 1 has its operators as stored text lines, which are repeated as they stand. Only
  // Isy 1 goes on to the numerical matrices.
  if (f.Isy != 1) {
    separator(out);
    for (int k = 0; k < std::min(sym.Sym_Text_Count, static_cast<int>(sym.Sym_Text.size())); ++k)
      out.trimmed(sym.Sym_Text[static_cast<std::size_t>(k)]);
    separator(out);
    return;
  }
  if (sym.Nsym == 0) return;
  out.put("(A,A)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
  const std::string mag_comment = "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph";
  if (sym.MagMat != 0) out.line(mag_comment);
  if (sym.DepMat != 0) {
    // The heading of the D matrices is derived from that of the M matrices by exchanging the
    // letter: M11 becomes D11. The rest of the text has no capital M and stays the same.
    std::string dep = mag_comment;
    std::replace(dep.begin(), dep.end(), 'M', 'D');
    out.line(dep);
  }
  // The smallest of the operator count, the two stored lengths and Max_Symmetry_Operators, so each
  // array indexed by j in the loop is covered.
  const int operators = std::min({sym.Nsym, static_cast<int>(sym.Rot_Index.size()),
                                  static_cast<int>(sym.Op_Translation.size()), Max_Symmetry_Operators});
  const auto matrix_lines = [&](const Engine_Array<int, 2>& index, const Engine_Array<float, 2>& phase, int count,
                                int j) {
    // Matrix k of operator j is found at (k, j), in the index table and in the phase table alike.
    for (int k = 1; k <= std::clamp(count, 0, Max_Operator_Matrices); ++k)
      out.put("(9I4,F12.6)", elements(matrix_of_code(index(k, j))), phase(k, j));
  };
  for (int j = 1; j <= operators; ++j) {
    const cs::Mat3<int> s = matrix_of_code(at1(sym.Rot_Index, j));
    const auto& t = at1(sym.Op_Translation, j);
    out.put("(3(3I4,F12.6))", s[0][0], s[0][1], s[0][2], t[0], s[1][0], s[1][1], s[1][2], t[1], s[2][0], s[2][1],
            s[2][2], t[2]);
    // The extra matrices follow directly after their own operator, those of Dsp_Index before those
    // of Mag_Index.
    if (jbt == 15) matrix_lines(sym.Dsp_Index, sym.Dsp_Phase, sym.DepMat, j);
    if (jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15) matrix_lines(sym.Mag_Index, sym.Mag_Phase, sym.MagMat, j);
  }
}

// --------------------------------------------------------------- atoms

void ordinary_atom_lines(Pcr_Text& out, int ph, int& sash_records) {
  // The running SASH count is passed in by reference and handed on to Write_Form_Factor_Lines,
  // because the SASH records are numbered across all phases.
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Atom_Parameters_Type& A = Atom_Parameters;
  out.put("(A,A)", "!Atom   Typ       X        Y        Z     Biso", "       Occ     In Fin N_t Spc /Codes");
  if (at1(Codeword_State.Atom_Kind_Level, ph) != 0)
    out.put("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes");
  // The factors scale only the coordinates being written; the stored values and the codewords are
  // left as they are.
  const std::array<float, 3> factor = Coordinate_Factors(ph);
  const int first = First_Atom_Of_Phase(ph);
  // Two limits apply: the atoms of this phase and the size of the atom table.
  for (int n = first; n < first + f.Nat && n <= Max_Atoms; ++n) {
    const std::size_t i = zero_based(n);
    const auto& v = A.Atom_Value;
    out.put("(a,1x,a,2x,4f9.5,f10.5,3i4,i5,2x,a/13x,4f9.2,f10.2)", text::pad_to(A.Atom_Label[i], atom_label_width),
            text::pad_to(A.Atom_Type[i], atom_type_width), v(n, 1) * factor[0], v(n, 2) * factor[1],
            v(n, 3) * factor[2], v(n, 4), v(n, 5), A.In[i], A.Fin[i], A.N_t[i], A.Spc[i], trimmed(A.Atom_Remark[i]),
            Atom_Slots(A.Atom_Code, n, 1, 5));
    // Slots 13 to 18 hold the six betas. They are written here only for N_t 2; the types 4 and 5
    // are left to Write_Form_Factor_Lines, called for each atom and returning at once for the
    // others.
    const int nt = A.N_t[i];
    if (nt == 2)
      out.put("(4X,5F9.5,F10.5,/,4X,5F9.2,F10.2)", Atom_Slots(v, n, 13, 6), Atom_Slots(A.Atom_Code, n, 13, 6));
    Write_Form_Factor_Lines(out, n, sash_records);
  }
}

// The reader takes an atom block (and the multiple-cell lines after it) for
// every phase but those of type 3 and the phases of type 2 without atoms.
bool reader_takes_atom_block(const Phase_Flags_Type& f) {
  const int jbt = std::abs(f.Jbt);
  return jbt != 3 && !(jbt == 2 && f.Nat == 0);
}

void multiple_cell_lines(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  // The size of Jdi selects this block and its sign the convention named in the comment line; the
  // matrix is written row by row in the same way for both.
  if (std::abs(f.Jdi) != 2 || !reader_takes_atom_block(f)) return;
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  out.line("! Multiple Cell Transformation (origin in old cell)");
  out.line(f.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                      : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  for (int m = 0; m < 3; ++m)
    out.put("(3F6.1,F9.4)", block.Cell_Transform[m][0], block.Cell_Transform[m][1], block.Cell_Transform[m][2],
            block.Cell_Origin[m]);
}

// ------------------------------------------ vectors and soft constraints

void vectors_and_constraints(Pcr_Text& out, int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  if (f.Nvk != 0) {
    out.line("! Propagation vectors: ");
    // The number comes from written_nvk, so added opposites are left out: a stored Nvk of 4 with
    // Nvk_Minus "Y" gives -2 and two vectors. The size of the vector array is a further limit.
    const int n = std::min(std::abs(written_nvk(f)), static_cast<int>(block.K_Vector.size()));
    for (int l = 1; l <= n; ++l) {
      const auto& k = at1(block.K_Vector, l);
      out.put("(3F12.7,10X,A,I2)", k[0], k[1], k[2], "Propagation Vector ", l);
      if (l <= static_cast<int>(block.K_Vector_Code.size())) out.put("(3F12.6)", at1(block.K_Vector_Code, l));
    }
  }
  // The fraction and its codeword are profile slot 39, written for every pattern whether the phase
  // contributes to it or not.
  if (f.Chirality_Domains)
    for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
      out.line("! Chiral fraction + code");
      out.put("(2F14.5)", Profile_Parameters.Profile_Value(ph, 39, p), Profile_Parameters.Profile_Code(ph, 39, p));
    }
  const Soft_Restraints_Type& r = at1(Soft_Restraints, ph);
  const auto label = [](const std::string& s) { return text::pad_to(s, restraint_label_width); };
  // Dis, Ang and Mom only open their section; the number of rows comes from the list of restraints
  // itself.
  if (f.Dis != 0) {
    out.line("! Soft distance constraints:");
    for (const Distance_Restraint_Type& d : r.Distances)
      out.put("(2(A,1X),I3,5(1X,F10.5))", label(d.Label[0]), label(d.Label[1]), d.Code, d.Translation, d.Distance,
              d.Sigma);
  }
  if (f.Ang != 0) {
    out.line("! Soft angle constraints:");
    for (const Angle_Restraint_Type& a : r.Angles)
      out.put("(3(A,1X),I3,I4,2(1X,3F7.4),F7.2,F5.2)", label(a.Label[0]), label(a.Label[1]), label(a.Label[2]),
              a.Code[0], a.Code[1], a.Translation[0], a.Translation[1], a.Angle, a.Sigma);
  }
  if (f.Mom != 0) {
    out.line("! Soft moment constraints:");
    for (const Moment_Restraint_Type& m : r.Moments) out.put("(A2,F8.3,F8.5)", text::pad_to(m.Label, 2), m.Moment, m.Sigma);
  }
}

}  // namespace

// Atoms of all phases lie one after another in a one-based table, so the first of a phase follows
// the total of the phases before it. With 5 and 3 atoms in phases 1 and 2, phase 3 starts at atom
// 9. A negative Nat counts as none.
int First_Atom_Of_Phase(int phase) {
  int before = 0;
  for (int q = 1; q < phase; ++q) before += std::max(0, at1(Phase_Flags, q).Nat);
  return before + 1;
}

std::vector<float> Atom_Slots(const Engine_Array<float, 2>& table, int atom, int first, int n) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(table(atom, first + k));
  return v;
}

// All factors are 1 unless the phase has fractional layer coordinates; then the axis given by
// Layer_Kind, 1 to 3, gets its cell length. With kind 3 and a length of 12.5, a stored z of 0.2 is
// written as 2.5.
std::array<float, 3> Coordinate_Factors(int ph) {
  std::array<float, 3> factor{1.0f, 1.0f, 1.0f};
  const Phase_Commands_Type& commands = at1(Phase_Commands, ph);
  if (commands.Layer_Coordinates_Fractional && commands.Layer_Kind >= 1 && commands.Layer_Kind <= 3)
    factor[static_cast<std::size_t>(commands.Layer_Kind - 1)] =
        Phase_Reference_Cell(ph).Lengths[static_cast<std::size_t>(commands.Layer_Kind - 1)];
  return factor;
}

// Takes the next record in reading order. The count is raised before the test, so it advances even
// when the records have run out and nothing is written; atoms must therefore be written in the
// order they were read.
void Write_Sash_Lines(Pcr_Text& out, int& sash_records) {
  ++sash_records;
  if (sash_records > static_cast<int>(Sash_Records.size())) return;
  const Sash_Record_Type& r = at1(Sash_Records, sash_records);
  out.put("(A,I3,9F8.4)", text::pad_to(r.Sash_Type, 4), r.N_Terms, r.Frame);
  const int n = std::clamp(r.N_Terms, 0, Max_Sash_Terms);
  std::vector<int> items;
  const std::string kind = text::pad_to(r.Sash_Type, 4);
  // A record of no terms still gets its line of indices, as one term of
  // zeros: the reader always reads that line and skips blank ones, so an
  // empty line would make it take the next record for the indices.
  if (kind == "ylmp") {
    for (int t = 0; t < n; ++t) items.insert(items.end(), r.Terms[t].begin(), r.Terms[t].end());
    if (items.empty()) items = {0, 0, 0};
    out.put("(12(1X,3I3))", items);
  } else if (kind == "klj ") {
    for (int t = 0; t < n; ++t) items.insert(items.end(), {r.Terms[t][0], r.Terms[t][1]});
    if (items.empty()) items = {0, 0};
    out.put("(11(2X,2I3))", items);
  }
}

// Does nothing unless N_t is 4 or 5 in size. The fourteen parameters are slots 19 to 32, in two
// value and codeword pairs of seven, and the SASH lines come between them and the betas.
void Write_Form_Factor_Lines(Pcr_Text& out, int n, int& sash_records) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  const std::size_t i = zero_based(n);
  const int nt = A.N_t[i];
  if (std::abs(nt) != 4 && std::abs(nt) != 5) return;
  out.line("! Form-factor refinable parameters");
  out.put("(7F10.4,/,7F10.2)", Atom_Slots(A.Atom_Value, n, 19, 7), Atom_Slots(A.Atom_Code, n, 19, 7));
  out.put("(7F10.4,/,7F10.2)", Atom_Slots(A.Atom_Value, n, 26, 7), Atom_Slots(A.Atom_Code, n, 26, 7));
  if (A.Atom_Type[i] == "SASH") Write_Sash_Lines(out, sash_records);
  // The betas need N_t to be exactly 5; with -5 only the form-factor lines are written.
  if (nt == 5)
    out.put("(4X,5F9.5,F10.5,A,/,4X,5F9.2,F10.2)", Atom_Slots(A.Atom_Value, n, 13, 6), " <- Betas 11,22,33,12,13,21",
            Atom_Slots(A.Atom_Code, n, 13, 6));
}

// Puts the parts of one phase in the order of the file. The counters in records run on from phase
// to phase, so the phases have to be written in ascending order with the same counters.
void Write_Phase_Block(Pcr_Text& out, int ph, Atom_Record_Counters& records) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  r_bragg_lines(out, ph);
  out.line("!" + std::string(79, '-'));
  out.trimmed(at1(Phase_Commands, ph).Phase_Name);
  separator(out);
  command_block(out, ph);
  // The old flag layout has room for a single pattern, so both conditions are needed; the
  // many-pattern layout takes every other case.
  if (Old_Layout && Dimension_Limits.NPATT == 1)
    old_layout_flag_lines(out, ph);
  else
    multi_layout_flag_lines(out, ph);
  bond_valence_lines(out, ph);
  space_group_line(out, ph);
  symmetry_block(out, ph);
  const int jbt = std::abs(f.Jbt);
  if (f.Nat != 0 && reader_takes_atom_block(f)) {
    // Type 3 cannot arrive here, as reader_takes_atom_block turns it away; the last branch thus
    // serves the types other than 0, 2, 3, 4 and 6.
    if (jbt == 0 || jbt == 2 || jbt == 6)
      ordinary_atom_lines(out, ph, records.sash);
    else if (jbt == 4)
      Write_Molecule_Lines(out, ph, records.sash);
    else
      Write_Magnetic_Atom_Lines(out, ph, records);
  }
  // The reader takes the mode lines of such a phase whatever its atoms.
  if (jbt == 6) Write_Symmetry_Mode_Lines(out, ph);
  multiple_cell_lines(out, ph);
  // Only patterns with a contribution have a profile block, in line with the contribution list
  // among the flags.
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p)
    if (Phase_Pattern(ph, p).Contribution != 0) Write_Profile_Block(out, ph, p);
  vectors_and_constraints(out, ph);
}

}  // namespace tlvr::engine::detail

namespace tlvr::engine {

// Brings the R_Bragg lines of an already written text up to date in place and leaves the rest of
// it alone. Phases and patterns without such a line in the text are passed over.
void Carry_Final_Results(std::string& text) {
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph)
    for (int p = 1; p <= std::min(Dimension_Limits.NPATT, Max_Patterns); ++p) {
      if (!detail::has_r_bragg_line(ph, p)) continue;
      // The newline in front ties the match to the start of a line, so the same words further
      // along a line are not taken for it.
      const std::string head = "\n" + detail::r_bragg_head(ph, p);
      const std::size_t at = text.find(head);
      if (at == std::string::npos) continue;
      // When the line is the last one and has no newline, find returns npos and the minimum turns
      // that into the end of the text.
      const std::size_t end = std::min(text.find('\n', at + 1), text.size());
      // Both newlines stay: with one at 100 and the next at 160, the 59 characters from 101 to 159
      // are replaced. The new line may differ in length, since the next search starts afresh.
      text.replace(at + 1, end - at - 1, detail::r_bragg_line(ph, p));
    }
}

}  // namespace tlvr::engine
