// Copy and removal of a phase: the catalogue of every phase-indexed and
// atom-indexed item of the engine's data, and the two operations over it.
#include "tlvr_engine_phase_copy.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

namespace {

// ---- assigning one slot of a table from another
// A table of phases (or atoms) whose first index is the slot.
template <class T, std::size_t N>
void assign(std::array<T, N>& table, int to, int from) {
  at1(table, to) = at1(table, from);
}

// The same slot of every row: [pattern][phase] tables.
template <class T, std::size_t N, std::size_t M>
void assign_in_rows(std::array<std::array<T, N>, M>& table, int to, int from) {
  for (std::array<T, N>& row : table) at1(row, to) = at1(row, from);
}

// A vector held per slot (entry slot - 1): grown to hold the target when
// the source exists; a missing source leaves the target as it is.
template <class T>
void assign(std::vector<T>& table, int to, int from) {
  if (from < 1 || static_cast<std::size_t>(from) > table.size()) return;
  if (static_cast<std::size_t>(to) > table.size()) table.resize(static_cast<std::size_t>(to));
  table[static_cast<std::size_t>(to - 1)] = table[static_cast<std::size_t>(from - 1)];
}

// Every element of an engine table whose index d is `to` takes the element
// with index d `from` and the same other indices, over the whole allocated
// range of the other indices.
template <class T, std::size_t R>
void assign(Engine_Array<T, R>& table, std::size_t d, int to, int from) {
  if (!table.allocated()) return;
  if (to < table.lower(d) || to > table.upper(d) || from < table.lower(d) || from > table.upper(d)) return;
  std::size_t inner = 1;
  for (std::size_t k = 0; k < d; ++k) inner *= static_cast<std::size_t>(table.extent(k));
  const std::size_t extent = static_cast<std::size_t>(table.extent(d));
  const std::size_t outer = inner * extent == 0 ? 0 : table.size() / (inner * extent);
  const std::span<T> e = table.elements();
  const std::size_t t = static_cast<std::size_t>(to - table.lower(d)) * inner;
  const std::size_t f = static_cast<std::size_t>(from - table.lower(d)) * inner;
  for (std::size_t o = 0; o < outer; ++o) {
    const std::size_t base = o * inner * extent;
    std::copy_n(e.begin() + static_cast<std::ptrdiff_t>(base + f), inner,
                e.begin() + static_cast<std::ptrdiff_t>(base + t));
  }
}

// ---- blanking one slot of a table
template <class T, std::size_t N>
void clear_slot(std::array<T, N>& table, int to) {
  at1(table, to) = T{};
}
template <class T>
void clear_slot(std::vector<T>& table, int to) {
  if (to >= 1 && static_cast<std::size_t>(to) <= table.size()) table[static_cast<std::size_t>(to - 1)] = T{};
}
// Every element of an engine table whose index d is `to`, over the whole
// allocated range of the other indices.
template <class T, std::size_t R>
void clear_slot(Engine_Array<T, R>& table, std::size_t d, int to) {
  if (!table.allocated() || to < table.lower(d) || to > table.upper(d)) return;
  std::size_t inner = 1;
  for (std::size_t k = 0; k < d; ++k) inner *= static_cast<std::size_t>(table.extent(k));
  const std::size_t extent = static_cast<std::size_t>(table.extent(d));
  const std::size_t outer = inner * extent == 0 ? 0 : table.size() / (inner * extent);
  const std::span<T> e = table.elements();
  const std::size_t t = static_cast<std::size_t>(to - table.lower(d)) * inner;
  for (std::size_t o = 0; o < outer; ++o)
    std::fill_n(e.begin() + static_cast<std::ptrdiff_t>(o * inner * extent + t), inner, T{});
}
template <class T, std::size_t R>
void clear_slot(Engine_Array<T, R>& table, int to) {
  clear_slot(table, 0, to);
}

// What is done to one phase slot of every item of the catalogue: a copy of
// slot `from` into slot `to`, or slot `to` blanked. `slot` takes a table
// whose first index is the phase, `rows` a [pattern][phase] table, `index`
// an engine table whose index d is the phase.
struct Phase_Slot_Copy {
  int to, from;
  template <class Table>
  void slot(Table& table) const {
    assign(table, to, from);
  }
  template <class Table>
  void rows(Table& table) const {
    assign_in_rows(table, to, from);
  }
  template <class T, std::size_t R>
  void index(Engine_Array<T, R>& table, std::size_t d) const {
    assign(table, d, to, from);
  }
};
struct Phase_Slot_Clear {
  int to;
  template <class Table>
  void slot(Table& table) const {
    clear_slot(table, to);
  }
  template <class Table>
  void rows(Table& table) const {
    for (auto& row : table) clear_slot(row, to);
  }
  template <class T, std::size_t R>
  void index(Engine_Array<T, R>& table, std::size_t d) const {
    clear_slot(table, d, to);
  }
};

// ---- the catalogue
// Every value kept per phase, or per phase and pattern, handed to `op`.
template <class Op>
void for_each_phase_item(const Op& op) {
  // Flags, commands and names, the phase's symmetry and its cell.
  op.slot(Phase_Flags);
  op.slot(Phase_Commands);
  op.slot(Phase_Symmetry);
  op.slot(Phase_Space_Group);  // with its operators, centrings and texts
  op.slot(Phase_Cell);
  op.slot(Phase_Cell_Stored);
  op.slot(Phase_Cell_Bounds);
  op.slot(Phase_Cell_Matrices);
  op.slot(Phase_Blocks);  // axes, conditions, vectors, cell transformation
  op.slot(Bond_Valence);
  op.slot(Soft_Restraints);
  op.slot(Phase_Atom_Summary);
  // What the codeword decoding keeps per phase.
  op.slot(Codeword_State.Phase_Inactive);
  op.slot(Codeword_State.Atom_Kind_Level);
  op.slot(Codeword_State.No_Atom_Codes);
  // Phase in pattern: flags and settings, reflection counts, R-factors,
  // integrated-data counts and sums, shape values.
  op.rows(Phase_Pattern_Flags);
  op.rows(NREFPH);
  op.rows(Integrated_Stats);
  op.rows(Integrated_Chi2);
  op.slot(Integrated_Phase_Sums);
  op.index(Bragg_R_Factor, 0);
  op.rows(Final_Output_Results.R_Bragg_Table);
  op.rows(Final_Output_Results.Rf_Table);
  op.rows(Final_Output_Results.Sum_Iobs_Table);
  op.rows(Final_Output_Results.Bragg_Chi2_Table);
  op.slot(Final_Output_Results.Weight_Fraction);
  op.slot(Final_Output_Results.Weight_Fraction_Sd);
  for (Engine_Array<float, 2>* t :
       {&Shape_Tables.Shape_Eta, &Shape_Tables.Shape_Eta_Right, &Shape_Tables.Pvii_Norm,
        &Shape_Tables.Pvii_Width_Factor, &Shape_Tables.Pvii_Width_Factor_Bare, &Shape_Tables.Pvii_Root,
        &Shape_Tables.Pvii_Log_A, &Shape_Tables.Pvii_Log_B, &Shape_Tables.Pvii_Auxiliary,
        &Shape_Tables.Pvii_Exponent})
    op.index(*t, 0);
  op.index(Special_Reflections.Rows, 1);
  // The non-atomic parameters in every pattern with their codewords, numbers
  // and names, the cells of the phase in each pattern with their deviations
  // and volumes.
  Profile_Parameters_Type& pp = Profile_Parameters;
  op.index(pp.Profile_Value, 0);
  op.index(pp.Profile_Code, 0);
  op.index(pp.Profile_Number, 0);
  op.index(pp.Profile_Parameter_Name, 0);
  op.slot(pp.First_Free_Slot);
  op.index(pp.Phase_Pattern_Cell, 0);
  op.index(pp.Phase_Cell_Sigma, 0);
  op.index(pp.Phase_Volume_Terms, 0);
  // Magnetic and modulated phases: the cone axes, the mode description, the
  // supercell of a modulated phase.
  op.slot(Cone_Phi);
  op.slot(Cone_Theta);
  op.slot(Cone_Axis);
  op.slot(Cone_Axis_dPhi);
  op.slot(Cone_Axis_dTheta);
  op.slot(Symmetry_Modes.Phase);
  op.slot(Symmetry_Modes.Vector_Modes);
  op.slot(Symmetry_Mode_Positions.Built);
  op.slot(Modulated_Phase_Set_Up);
  op.slot(Modulated_Supercell);
  // The rigid-body set-up of the phase.
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  op.slot(rb.Rb_Prepared);
  op.slot(rb.Rb_First_Group);
  op.slot(rb.Rb_Last_Group);
  op.slot(rb.Rb_Molecules_In_Phase);
}

// Every value kept per phase, or per phase and pattern, slot `from` into
// slot `to`.
void assign_phase(int to, int from) { for_each_phase_item(Phase_Slot_Copy{to, from}); }

// Every table kept per atom, handed to `op`.
template <class Op>
void for_each_atom_table(Op&& op) {
  Atom_Parameters_Type& A = Atom_Parameters;
  op(A.Atom_Value);
  op(A.Atom_Code);
  op(A.Atom_Number);
  op(A.Saved_Atom_Code);
  op(A.Atom_Label);
  op(A.Atom_Type);
  op(A.Atom_Remark);
  op(A.In);
  op(A.Fin);
  op(A.N_t);
  op(A.Spc);
  op(A.Mag);
  op(A.Vek);
  op(A.Nki);
  op(A.Dep);
  op(A.Dvek);
  op(A.Mult);
  op(A.Covalent_Radius);
  op(A.Wave_Count);
  op(A.Wave_Integers);
  op(Additional_Scattering.Atom_Species);
  op(Object_Orientation.Set_Up);
  op(Object_Orientation.Rotation);
  op(Object_Orientation.Slots);
  op(Symmetry_Mode_Positions.X);
  op(Symmetry_Mode_Positions.Routes);
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  op(rb.Label_Prefix);
  op(rb.Label_Number);
  op(rb.Rb_Cart);
  op(rb.Rb_Sph_Coor);
  op(rb.Rb_Beta);
  op(rb.Position_Routes);
  op(rb.Beta_Routes);
}

// Every value kept per atom, slot `from` into slot `to`.
void assign_atom(int to, int from) {
  for_each_atom_table([&](auto& table) {
    if constexpr (requires { table.elements(); })
      assign(table, 0, to, from);
    else
      assign(table, to, from);
  });
}

// Every value kept per atom in slot `to` back to its value of a blank atom.
void clear_atom(int to) {
  for_each_atom_table([&](auto& table) { clear_slot(table, to); });
}

// The representation slots of the shared basis-function tables: those of a
// phase follow the slots of the phases before it (|MagMat| each).
void assign_representation(int to, int from) {
  for (Basis_Functions_Type::Table* t : {&Basis_Functions.Basis_Real, &Basis_Functions.Basis_Imag})
    assign(*t, 1, to, from);
}
int representations_before(int phase) {
  int total = 0;
  for (int k = 1; k < phase; ++k) total += std::abs(at1(Phase_Symmetry, k).MagMat);
  return total;
}

// The values of the special reflections of a phase in a pattern (five
// profile slots each) follow those of the phases before it in that pattern:
// the rows of phase ph begin after First_Free_Slot(ph) + 5 x (the rows of
// phases 1..ph-1).
constexpr int special_reflection_values = 5;
int special_rows(int phase, int pattern) { return std::max(0, Phase_Pattern(phase, pattern).Nsp_Ref); }
int special_rows_before(int phase, int pattern) {
  int total = 0;
  for (int k = 1; k < phase; ++k) total += special_rows(k, pattern);
  return total;
}
// Moves the values, codewords and numbers of `rows` special reflections of
// phase ph in pattern p from after row `from` to after row `to`, in the
// order that reads every source before it is overwritten.
void move_special_values(int ph, int p, int from, int to, int rows) {
  if (from == to || rows <= 0) return;
  Profile_Parameters_Type& pp = Profile_Parameters;
  const int first = at1(pp.First_Free_Slot, ph);
  const int n = special_reflection_values * rows;
  const auto one = [&](int k) {
    const int t = first + special_reflection_values * to + k, f = first + special_reflection_values * from + k;
    if (!pp.Profile_Value.contains({ph, std::max(t, f), p}) || std::min(t, f) < 1) return;
    pp.Profile_Value(ph, t, p) = pp.Profile_Value(ph, f, p);
    pp.Profile_Code(ph, t, p) = pp.Profile_Code(ph, f, p);
    pp.Profile_Number(ph, t, p) = pp.Profile_Number(ph, f, p);
  };
  if (to < from)
    for (int k = 1; k <= n; ++k) one(k);
  else
    for (int k = n; k >= 1; --k) one(k);
}
int profile_patterns() { return std::min(Profile_Parameters.Patterns(), Max_Patterns); }

// The form-factor records of SASH atoms and of multipolar atoms are kept in
// two lists in the order of the atoms that own them (the atom's Spc is its
// record's number); the writer of the control file takes them in that order.
// An atom owns a record of a list by its type and its kind of further
// parameters.
bool owns_record(int atom, bool sash) {
  const std::string& type = at1(Atom_Parameters.Atom_Type, atom);
  const int nt = std::abs(at1(Atom_Parameters.N_t, atom));
  if (nt != 4 && nt != 5) return false;
  if (sash) return type == "SASH";
  return type == "MULT" || type == "DIPO" || type == "QUAD" || type == "HXAP" || type == "DISP";
}
template <class Record>
bool owned_number(int atom, bool sash, const std::vector<Record>& records) {
  const int spc = at1(Atom_Parameters.Spc, atom);
  return owns_record(atom, sash) && spc >= 1 && spc <= static_cast<int>(records.size());
}
// Before the atoms of phase n (slots s1 + 1 .. s2 of the `total` in use)
// are removed: their records leave the list and the other owners are
// renumbered.
template <class Record>
void remove_records(std::vector<Record>& records, bool sash, int s1, int s2, int total) {
  std::vector<int> renumbered(records.size() + 1, 0);
  std::vector<bool> removed(records.size() + 1, false);
  for (int a = s1 + 1; a <= s2; ++a)
    if (owned_number(a, sash, records)) removed[static_cast<std::size_t>(at1(Atom_Parameters.Spc, a))] = true;
  std::vector<Record> kept;
  for (std::size_t r = 1; r <= records.size(); ++r)
    if (!removed[r]) {
      kept.push_back(records[r - 1]);
      renumbered[r] = static_cast<int>(kept.size());
    }
  for (int a = 1; a <= std::min(total, Max_Atoms); ++a) {
    if (a > s1 && a <= s2) continue;
    if (!owned_number(a, sash, records)) continue;
    int& spc = at1(Atom_Parameters.Spc, a);
    spc = renumbered[static_cast<std::size_t>(spc)];
  }
  records = std::move(kept);
}
// After the atoms of phase n (from slot `before` + 1) were appended from slot
// `total` + 1: the copies own copies of their records, at the end of the list.
template <class Record>
void append_records(std::vector<Record>& records, bool sash, int before, int total, int nat) {
  for (int j = 1; j <= nat; ++j) {
    const int from = before + j, to = total + j;
    if (!owned_number(from, sash, records)) continue;
    records.push_back(records[static_cast<std::size_t>(at1(Atom_Parameters.Spc, from) - 1)]);
    at1(Atom_Parameters.Spc, to) = static_cast<int>(records.size());
  }
}

int atoms_before(int phase) {
  int total = 0;
  for (int k = 1; k < phase; ++k) total += at1(Phase_Flags, k).Nat;
  return total;
}

bool valid_phase(int n, int nph) { return n >= 1 && n <= nph && n <= Max_Phases; }

}  // namespace

Phase_Edit_Status Copy_Phase(int n) {
  const int nph = Run_Flags.Nph;
  if (nph > Max_Phases - 1) {
    Write_Screen_Line(" => Error copying the Phase. You already have the maximum number of phases allowed!");
    return Phase_Edit_Status::phase_limit;
  }
  if (!valid_phase(n, nph)) {
    Write_Screen_Line(" => Error copying the Phase. There is no phase number " + std::to_string(n) + "!");
    return Phase_Edit_Status::phase_out_of_range;
  }
  // T and s(n) once, before Nat(Nph + 1) is written.
  const int total = atoms_before(nph + 1);
  const int before = atoms_before(n);
  const int nat = at1(Phase_Flags, n).Nat;
  if (total + nat > Max_Atoms) {
    Write_Screen_Line(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return Phase_Edit_Status::atom_limit;
  }
  const int reps = std::abs(at1(Phase_Symmetry, n).MagMat);
  const int rep_before = representations_before(n), rep_total = representations_before(nph + 1);
  const bool basis = at1(Phase_Flags, n).Isy == -2 && reps > 0;
  if (basis && rep_total + reps > Max_Representation_Slots) {
    Write_Screen_Line(
        " => Error copying the Phase. The maximum number of irreducible representations allowed was exceeded!");
    return Phase_Edit_Status::representation_limit;
  }
  for (int p = 1; p <= profile_patterns(); ++p) {
    const int rows = special_rows(n, p);
    if (rows > 0 && at1(Profile_Parameters.First_Free_Slot, n) +
                            special_reflection_values * (special_rows_before(nph + 1, p) + rows) >
                        Profile_Parameter_Slots) {
      Write_Screen_Line(" => Error copying the Phase. Too many special reflections for the new phase in pattern " +
                        std::to_string(p) + "!");
      return Phase_Edit_Status::special_reflection_limit;
    }
  }
  assign_phase(nph + 1, n);
  for (int j = 1; j <= nat; ++j) assign_atom(total + j, before + j);
  append_records(Sash_Records, true, before, total, nat);
  append_records(Multipole_Records, false, before, total, nat);
  // The special reflections of the copy follow those of all phases in use.
  for (int p = 1; p <= profile_patterns(); ++p)
    move_special_values(nph + 1, p, special_rows_before(n, p), special_rows_before(nph + 1, p), special_rows(n, p));
  if (basis)
    for (int r = 1; r <= reps; ++r) assign_representation(rep_total + r, rep_before + r);
  return Phase_Edit_Status::done;
}

Phase_Edit_Status Delete_Phase(int n) {
  const int nph = Run_Flags.Nph;
  if (nph <= 0) {
    Write_Screen_Line(" => Error deleting Phase. None phase is defined at the moment!");
    return Phase_Edit_Status::no_phase;
  }
  if (!valid_phase(n, nph)) {
    Write_Screen_Line(" => Error deleting Phase. There is no phase number " + std::to_string(n) + "!");
    return Phase_Edit_Status::phase_out_of_range;
  }
  // N, s1 and s2 (and the representation slots of phase n) once, before the
  // move of the flags moves Nat.
  const int s1 = atoms_before(n);
  const int nat = std::max(at1(Phase_Flags, n).Nat, 0);
  const int s2 = s1 + nat;
  const int reps = std::abs(at1(Phase_Symmetry, n).MagMat);
  const int rep_before = representations_before(n);
  std::vector<int> removed_rows(static_cast<std::size_t>(profile_patterns()));
  for (int p = 1; p <= profile_patterns(); ++p) at1(removed_rows, p) = special_rows(n, p);
  const int total = atoms_before(nph + 1);
  remove_records(Sash_Records, true, s1, s2, total);
  remove_records(Multipole_Records, false, s1, s2, total);
  for (int k = n; k < nph; ++k) assign_phase(k, k + 1);
  // The special reflections of the phases that moved down lose the rows of
  // phase n ahead of them.
  for (int p = 1; p <= profile_patterns(); ++p)
    for (int k = n; k < nph && at1(removed_rows, p) > 0; ++k) {
      const int now = special_rows_before(k, p);
      move_special_values(k, p, now + at1(removed_rows, p), now, special_rows(k, p));
    }
  // The atoms behind phase n close its gap (ascending, so that every source
  // is read before it is overwritten); the top Nat(n) slots keep theirs.
  if (nat > 0)
    for (int a = s1 + 1; a <= s1 + (Max_Atoms - s2); ++a) assign_atom(a, a + nat);
  if (reps > 0)
    for (int r = rep_before + 1; r + reps <= Max_Representation_Slots; ++r) assign_representation(r, r + reps);
  return Phase_Edit_Status::done;
}

Phase_Edit_Status Clear_Phase(int n) {
  if (n < 1 || n > Max_Phases) {
    Write_Screen_Line(" => Error clearing the Phase. There is no phase slot " + std::to_string(n) + "!");
    return Phase_Edit_Status::phase_out_of_range;
  }
  for_each_phase_item(Phase_Slot_Clear{n});
  // The values other than zero or blank that the reset gives the slot.
  const Phase_Pattern_Flags_Table fresh = Fresh_Phase_Pattern_Flags();
  for (int p = 1; p <= Max_Patterns; ++p) at1(at1(Phase_Pattern_Flags, p), n) = at1(at1(fresh, p), n);
  at1(Profile_Parameters.First_Free_Slot, n) = First_Free_Slot_Default;
  for (int p = 1; p <= profile_patterns(); ++p) Put_Profile_Defaults(Profile_Parameters, n, p);
  return Phase_Edit_Status::done;
}

Phase_Edit_Status Resize_Phase_Atoms(int n, int nat) {
  const int nph = Run_Flags.Nph;
  if (!valid_phase(n, nph) || nat < 0) {
    Write_Screen_Line(" => Error changing the atoms of a Phase. There is no phase number " + std::to_string(n) + "!");
    return Phase_Edit_Status::phase_out_of_range;
  }
  const int s1 = atoms_before(n);
  const int old = std::max(at1(Phase_Flags, n).Nat, 0);
  const int total = atoms_before(nph + 1);
  if (total - old + nat > Max_Atoms) {
    Write_Screen_Line(" => Error changing the atoms of a Phase. The maximum number of atoms allowed is " +
                      std::to_string(Max_Atoms) + "!");
    return Phase_Edit_Status::atom_limit;
  }
  const int delta = nat - old;
  if (delta < 0) {
    // The last atoms of the phase go with their records; the atoms behind
    // close the gap (ascending) and the slots freed at the top are blanked.
    remove_records(Sash_Records, true, s1 + nat, s1 + old, total);
    remove_records(Multipole_Records, false, s1 + nat, s1 + old, total);
    for (int a = s1 + nat + 1; a - delta <= total; ++a) assign_atom(a, a - delta);
    for (int a = total + delta + 1; a <= total; ++a) clear_atom(a);
  } else if (delta > 0) {
    // The atoms behind move up (descending, every source read before it is
    // overwritten); the new atoms of the phase start blank.
    for (int a = total + delta; a > s1 + nat; --a) assign_atom(a, a - delta);
    for (int a = s1 + old + 1; a <= s1 + nat; ++a) clear_atom(a);
  }
  at1(Phase_Flags, n).Nat = nat;
  return Phase_Edit_Status::done;
}

}  // namespace tlvr::engine
