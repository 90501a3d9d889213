// The reset of the engine's data before a control file is read: every record
// fresh, the few values that the reader has already set for this reading kept,
// the allocated dynamic arrays cleared over their extents. Five operations by
// data block; no storage is written by two of them with different values.
#include <algorithm>  // clamp
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

namespace {

// Phase 1 in pattern 1 starts with a scale (slot 1), widths U, V, W (slots 3
// to 5) and X (slot 15); every other profile value starts at 0.
struct Slot_Default {
  int slot;
  float value;
};
constexpr std::array<Slot_Default, 5> profile_defaults = {
    {{1, 0.001f}, {3, 0.004133f}, {4, -0.007618f}, {5, 0.006255f}, {15, 0.018961f}}};
constexpr int cell_values = 6;

// Every allocated dynamic array but SPEC_REF back to its empty contents: zero,
// false and blank texts, and Code_ph 1. WGHT keeps the defaults of its
// allocation.
void clear_engine_arrays() {
  For_Each_Engine_Array([](std::string_view name, Array_Shape, int, auto& array) {
    using T = typename std::remove_reference_t<decltype(array)>::value_type;
    if (!array.allocated() || name == "SPEC_REF") return;
    if constexpr (std::is_same_v<T, std::int8_t>)
      array.fill(1);
    else if constexpr (!std::is_same_v<T, Weight_Scheme_Type>)
      array.fill(T{});
  });
}

}  // namespace

Profile_Parameters_Type::Profile_Parameters_Type(int patterns)
    : Profile_Value({Max_Phases, Profile_Parameter_Slots, patterns}),
      Profile_Code({Max_Phases, Profile_Parameter_Slots, patterns}),
      Profile_Number({Max_Phases, Profile_Parameter_Slots, patterns}),
      Phase_Pattern_Cell({Max_Phases, cell_values, patterns}),
      Phase_Volume_Terms({Max_Phases, 3, patterns}) {
  First_Free_Slot.fill(First_Free_Slot_Default);
  Put_Profile_Defaults(*this, 1, 1);
}

void Put_Profile_Defaults(Profile_Parameters_Type& tables, int phase, int pattern) {
  if (phase != 1 || pattern != 1 || tables.Patterns() < 1) return;
  for (const Slot_Default& d : profile_defaults) tables.Profile_Value(phase, d.slot, pattern) = d.value;
}

void Reset_Run_Scalars() {
  Error_Flag = false;
  Error_Message.clear();
  Engine_Error_State = Engine_Error_State_Type{};
  // Opt and Aut are the reader's before the reset.
  Run_Flags_Type run_flags;
  run_flags.Opt = Run_Flags.Opt;
  run_flags.Aut = Run_Flags.Aut;
  Run_Flags = run_flags;
  const Refinement_Control_Type fresh;
  Refinement_Control.NCY = fresh.NCY;
  Refinement_Control.Current_Cycle = fresh.Current_Cycle;
  Refinement_Control.Cycle_Switch = fresh.Cycle_Switch;
  Refinement_Control.Divergence_Stop_Switch = fresh.Divergence_Stop_Switch;
  Refinement_Control.Chi2 = fresh.Chi2;
  // What an earlier run judged: a search, which has no cycles, judges none.
  Refinement_Control.Restraint_Squares = fresh.Restraint_Squares;
  Refinement_Control.Linear_Restraint_Squares = fresh.Linear_Restraint_Squares;
  Refinement_Control.Initial_Restraint_Term = fresh.Initial_Restraint_Term;
  Refinement_Control.Final_Restraint_Term = fresh.Final_Restraint_Term;
}

void Reset_Pattern_Data() {
  // The Chi2 of the previous run is the reader's before the reset.
  const Refinement_Control_Type fresh;
  Refinement_Control.Eps = fresh.Eps;
  Refinement_Control.R_at = fresh.R_at;
  Refinement_Control.R_an = fresh.R_an;
  Refinement_Control.R_pr = fresh.R_pr;
  Refinement_Control.R_gl = fresh.R_gl;
  Run_Flags.Plot_Pattern = Run_Flags_Type{}.Plot_Pattern;

  // The patterns in use and their weights come from the NPATT line, read
  // before the reset.
  Pattern_Flags_Table patterns = Fresh_Pattern_Flags();
  for (int p = 1; p <= Max_Patterns; ++p) {
    at1(patterns, p).Pattern_Refined = Pattern_Slot(p).Pattern_Refined;
    at1(patterns, p).W_PAT = Pattern_Slot(p).W_PAT;
  }
  Pattern_Flags = patterns;
  Vary_Fix_Lines = {};
  Laue_Patterns = {};
  // Pattern 1's data file may come from the command line, the file selection
  // or the sequential driver; the names of the other files come from the
  // control file alone.
  for (int p = 2; p <= Max_Patterns; ++p) {
    at1(Data_Codes, p).clear();
    at1(Data_Extensions, p).clear();
  }
  Resolution_File_Names = {};
  Spr_File_Names = {};
  Reflections_In_Data_File = {};
  Background_Points = Background_Points_Type{};
  Resolution_Table = Resolution_Table_Type{};
  Intensity_Factor_Guards = Intensity_Factor_Guards_Type{};
  Measured_Patterns = {};
  Correction_Tables = {};
  NREFPH = {};
  Reflection_List_Sources = {};
}

void Reset_Phase_Data() {
  Phase_Flags = {};
  Phase_Commands = {};
  Phase_Cell_Bounds = {};
  Cell_Content = Cell_Content_Type{};
  Magnetic_Domain_Sets = {};
  Phase_Symmetry = {};
  Phase_Space_Group = {};
  Basis_Functions = Basis_Functions_Type{};
  Phase_Blocks = {};
  Cone_Phi = {};
  Cone_Theta = {};
  Cone_Axis = {};
  Cone_Axis_dPhi = {};
  Cone_Axis_dTheta = {};
  Sash_Records.clear();
  Multipole_Records.clear();
  Phase_Atom_Summary = {};
  Relative_Occupancy.clear();
  Symmetry_Modes = Symmetry_Modes_Type{};
  Symmetry_Mode_Positions = Symmetry_Mode_Positions_Type{};
  Modulated_Phase_Set_Up = {};
  Modulated_Supercell = {};
  Rigid_Body_State = Rigid_Body_State_Type{};
}

void Reset_Phase_Pattern_Data() {
  Phase_Pattern_Flags = Fresh_Phase_Pattern_Flags();
  Integrated_Stats = {};
  Phase_Cell_Stored = {};
  Current_Cell = {};
  Current_Metric = {};
  Bond_Valence = {};
  Soft_Restraints = {};
  if (Reflection_Arrays.SPEC_REF.allocated()) Reflection_Arrays.SPEC_REF.fill(false);
}

void Reset_Parameter_Tables() {
  Global_Parameters = Global_Parameters_Type{};
  Codeword_State = Codeword_State_Type{};
  Additional_Scattering = Additional_Scattering_Type{};
  Object_Orientation = Object_Orientation_Type{};
  Atom_Parameters = Atom_Parameters_Type{};
  Profile_Parameters = Profile_Parameters_Type(std::clamp(Dimension_Limits.NPATT, 1, Max_Patterns));
  Search_Control = Search_Control_Type{};
  Spr_File_Data = Spr_File_Data_Type{};
  Single_Crystal_Control = Single_Crystal_Control_Type{};
  Integrated_Phase_Sums = {};
  Integrated_Header = Integrated_Header_Type{};
  Linear_Restraints.clear();
  if (Special_Reflections.Rows.allocated()) {
    Allocated_Memory -= static_cast<std::int64_t>(Special_Reflections.Rows.size() * sizeof(std::array<int, 4>));
    Special_Reflections.Rows.release();
  }
  clear_engine_arrays();
}

void Reset_Engine_Data() {
  Reset_Run_Scalars();
  Reset_Pattern_Data();
  Reset_Phase_Data();
  Reset_Phase_Pattern_Data();
  Reset_Parameter_Tables();
}

}  // namespace tlvr::engine
