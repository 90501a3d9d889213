// The run set-up: the order of its steps, the loops that hold them and its
// two early ends.
#include <cmath>  // abs
#include <optional>
#include <string>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace sc = tlvr::scattering_chemistry;

namespace {

// The unit of the symmetry file; Setup_Run closes it at step 30 when Sym is 1, after the phase
// loop has written its headers.
constexpr int symmetry_unit = 3;

// Records the step before calling the observer, so an observer that looks at Setup_Steps_Run finds
// its own step as the last entry. The test is needed because calling an empty std::function
// throws.
void enter_step(int step) {
  Setup_Steps_Run.push_back(step);
  if (Setup_Step_Observer) Setup_Step_Observer(step);
}

int pattern_count() { return Dimension_Limits.NPATT; }
int phase_count() { return Run_Flags.Nph; }

bool contributes(int phase, int n) { return Phase_Pattern(phase, n).Contribution != 0; }

bool some_pattern_has_laue_data() {
  for (int n = 1; n <= Max_Patterns; ++n)
    if (Pattern_Slot(n).Uni == 10) return true;
  return false;
}

// Steps 16 to 22 for one phase.
void set_up_phase(int ph) {
  // Phases and patterns are numbered from 1 throughout the set-up. The reference is to the stored
  // record, so a change a step routine makes to this phase's flags is seen by the later tests
  // here, while jbt keeps the value it had on entry.
  const Phase_Flags_Type& phase = at1(Phase_Flags, ph);
  const int jbt = std::abs(phase.Jbt);

  enter_step(16);
  Echo_Phase_Header(ph);
  for (int n = 1; n <= pattern_count(); ++n) {
    if (!contributes(ph, n)) continue;
    Echo_Refinement_Kind(ph, n);
    Echo_Magnetic_Domains(ph, n);
    Echo_Phase_Shape_And_Orientation(ph, n);
  }

  enter_step(17);
  Echo_Phase_Counts(ph);
  Echo_Magnetic_Counts(ph);
  Echo_Symmetry(ph, 7);
  Echo_Space_Group(ph);
  if (Run_Flags.Sym == 1) Write_Symmetry_File_Phase_Header(ph);
  // Such a phase skips steps 18 and 19, so its recorded steps go 17, 20, 21, 22. Jbt -2 with Nat 0
  // gives jbt 2 and skips them; Jbt 2 with Nat 5 enters them.
  const bool no_atoms = jbt == 3 || (jbt == 2 && phase.Nat == 0);

  if (!no_atoms) {
    enter_step(18);
    Set_Covalent_Radii(ph);
    // The tolerance is state of the mathematics library, not of this phase: 0.001 holds during
    // step 18 and step 19 puts the default back. A return placed between the two would carry 0.001
    // into the later steps.
    math_general::set_epsg(0.001f);
    if (jbt == 4) {
      List_Rigid_Body_Atoms(ph);
    } else {
      List_Initial_Atom_Parameters(ph);
      if (jbt == 10) List_Crystal_Magnetic_Atoms(ph);
      Echo_Atoms_Placed_On_Sites(ph);
    }
    if (jbt == 6) Echo_Symmetry_Modes(ph);
    if (std::abs(phase.Jdi) == 2) Echo_Multiple_Cell_Matrix(ph);
    Echo_Cell_Content(ph);

    enter_step(19);
    math_general::set_epsg_default();
  }

  enter_step(20);
  // The cell and the local axes are handled once, with the first pattern the phase contributes to:
  // a phase in patterns 2 and 3 gets them at n = 2, after that pattern's cell constraints. A phase
  // that contributes to no pattern never gets them.
  bool cell_and_axes_written = false;
  for (int n = 1; n <= pattern_count(); ++n) {
    if (!contributes(ph, n)) continue;
    Echo_Profile_Parameters(ph, n);
    if (std::abs(Phase_Pattern(ph, n).Irf) == 4 || Run_Flags.Cry == 4)
      Echo_Integrated_Phase_Parameters(ph, n);
    else
      Echo_Further_Profile_Parameters(ph, n);
    if (phase.Str < 2) Echo_Size_Strain_Models(ph, n);
    Echo_Shift_Model(ph, n);
    Set_Cell_Constraints(ph, n);
    if (!cell_and_axes_written) {
      Echo_Cell_And_Local_Axes(ph, n);
      Set_Local_Axes(ph);
      cell_and_axes_written = true;
    }
  }

  enter_step(21);
  Echo_Propagation_Vectors_And_Constraints(ph);

  enter_step(22);
  for (int n = 1; n <= pattern_count(); ++n) {
    if (!contributes(ph, n)) continue;
    Prepare_Phase_In_Pattern(ph, n);
    // The column of integrated data needs the wavelength read with them;
    // every other phase has its tables before its reflections.
    const bool integrated = std::abs(Phase_Pattern(ph, n).Irf) == 4;
    // This test is narrower than the one of step 20: in a Cry 4 run a phase with Irf 0 takes the
    // integrated echo there, yet has its tables set before its reflections here.
    if (!integrated) Set_Phase_Scattering_Tables(ph, n);
    Select_Reflection_Source(ph, n);
    if (integrated) Set_Phase_Scattering_Tables(ph, n);
    Set_Initial_Multipolar_Form_Factors(ph, n);
    List_Phase_Reflections(ph, n);
    Fold_Multiplicities(ph, n);
  }
}

}  // namespace

bool Is_Calculated_Pattern(int n) {
  const int job = Pattern_Slot(n).Job;
  return std::abs(job) >= 2 && job != 4;
}

// One calculated pattern is enough: a run that mixes it with measured patterns takes the early end
// of Setup_Run for all of them.
bool Run_Has_Calculated_Pattern() {
  for (int n = 1; n <= pattern_count(); ++n)
    if (Is_Calculated_Pattern(n)) return true;
  return false;
}

// The sign of Cry does not count: -1, 0 and 1 pass, 2 and -3 do not.
bool Run_Checks_Parameter_Numbering() { return !Run_Has_Calculated_Pattern() && std::abs(Run_Flags.Cry) < 2; }

void Fill_Setup_Tables() {
  sc::fill_element_table();
  sc::fill_dispersion_table();
  sc::fill_xray_ff_table();
  sc::fill_magnetic_ff_tables();
}

void Free_Setup_Tables() {
  sc::free_element_table();
  sc::free_dispersion_table();
  sc::free_magnetic_ff_tables();
  sc::free_xray_ff_table();
}

void Reset_Setup_Data() {
  Correction_Tables = {};
  Anomalous_Column = {};
  Phase_Cell_Matrices = {};
  Laue_Working_Tensor = {};
  Numerical_Profile = Numerical_Profile_Type{};
  Domain_Contributions_Started = false;
  Reset_Laue_Data();
  // The size is worked out from the extents while the array still exists, because the memory total
  // must fall by what the release gives back. A size that cannot be computed takes nothing off the
  // total.
  if (Background_Profile_Values.allocated()) {
    const auto bytes = Engine_Array<float, 3>::byte_size(
        {Background_Profile_Values.extent(0), Background_Profile_Values.extent(1), Background_Profile_Values.extent(2)});
    Allocated_Memory -= bytes.value_or(0);
    Background_Profile_Values.release();
  }
}

namespace {

// A refined pattern of weight 0 adds nothing to the sums of a cycle: the
// parameters it alone depends on leave the matrix singular. Said on the
// screen and in the listing before the first cycle.
void warn_weightless_patterns() {
  for (int n = 1; n <= pattern_count(); ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    if (p.Pattern_Refined == 0 || p.W_PAT > 0.0f) continue;
    const std::string text = " => W A R N I N G : Pattern#" + fio::fmt("(I3)", n) +
                             " is refined with the weight W_PAT = 0: it adds nothing to the refinement" +
                             " (give it a weight above 0 on the W_PAT line)";
    Write_Screen_Line(text);
    detail::to_listing(text);
  }
}

}  // namespace

// Steps are recorded as they are entered, even when their condition then calls nothing, and those
// inside loops repeat: with two patterns the record starts 1, 2, 3, 4, 5, 6, 4, 5, 6, 7. Both
// early returns leave the record short of 32.
void Setup_Run() {
  Setup_Steps_Run.clear();
  Reset_Setup_Data();

  enter_step(1);
  Fill_Setup_Tables();
  enter_step(2);
  // A set-up repeated over the same state finds multipliers in the codeword
  // cells: they become codewords again before the decoding.
  if (Codeword_State.Codes_Decoded) Encode_Codewords();
  Decode_Codewords();
  Save_Atom_Codewords();
  enter_step(3);
  Write_Data_File_Lines();

  // Reset_Setup_Data has just emptied the numerical profile, so a flag left true by an earlier
  // set-up would keep the profile from being read again.
  Numerical_Profile_Read = false;
  for (int n = 1; n <= pattern_count(); ++n) {
    enter_step(4);
    if (Pattern_Slot(n).Npr == 8) Read_Numerical_Profile();
    enter_step(5);
    if (Pattern_Slot(n).Cor != 0) Read_Intensity_Corrections(n);
    enter_step(6);
    Echo_Run_Conditions(n);
  }

  enter_step(7);
  Echo_Search_Counts_And_Restraints();
  enter_step(8);
  Echo_Options_And_Keyword_Block();
  enter_step(9);
  Echo_Output_Options_And_Instrument();

  for (int n = 1; n <= pattern_count(); ++n) {
    const Pattern_Flags_Type& pattern = Pattern_Slot(n);
    // A pattern with Int set and Uni other than 10 enters none of steps 10 to 13; one with Uni 10
    // enters step 10 alone, through its own routine.
    if (pattern.Int && pattern.Uni != 10) continue;
    enter_step(10);
    if (pattern.Uni == 10) {
      Set_Up_Integrated_Intensity_Pattern(n);
      continue;
    }
    Echo_Global_Parameters(n);
    enter_step(11);
    Echo_Pattern_Models(n);
    enter_step(12);
    Set_Pattern_Points(n);
    enter_step(13);
    if (pattern.Nba == 2 && pattern.Nba_Sign < 0) Check_Fourier_Filter_Size(n);
  }

  enter_step(14);
  Set_Initial_Background();
  enter_step(15);
  Set_Anomalous_Dispersion_Columns();

  for (int ph = 1; ph <= phase_count(); ++ph) set_up_phase(ph);
  Write_Anomalous_Dispersion_Notes();

  enter_step(23);
  // The observations of Laue patterns matched to their unique reflections.
  if (some_pattern_has_laue_data()) Setup_Laue_Reflection_Matching();
  // The first decoding left multipliers in the codeword cells: they become
  // codewords again (with the set-up's corrections) before the decoding.
  if (Codeword_State.Codes_Decoded) Encode_Codewords();
  Decode_Codewords();
  // The code is left above 0 on this return, which is how Run_Refinement learns of the error and
  // stops with the stored lines.
  if (Engine_Error_State.Code > 0) {
    Write_Screen_Line(" => W A R N I N G : error after modifying codes! ");
    return;
  }

  enter_step(24);
  Atom_Codes_Present();
  enter_step(25);
  if (Run_Flags.Nre != 0) Echo_Parameter_Limits();
  enter_step(26);
  if (Run_Flags.Cry == 2 || Run_Flags.Cry == 3) Echo_Global_Search_Settings();
  enter_step(27);
  if (Run_Flags.Refined_Parameter_Count > 0) List_Varied_Parameters();
  enter_step(28);
  if (fio::is_unit_open(7)) fio::write_record(7, "  ");
  // The weight matters only when cycles will really refine something, so the warning needs
  // parameters, at least one cycle and no calculated pattern.
  if (Run_Flags.Refined_Parameter_Count > 0 && Refinement_Control.NCY > 0 && !Run_Has_Calculated_Pattern())
    warn_weightless_patterns();
  Write_Screen_Line(" => End of preliminary calculations !");
  // A calculation ends here without the checks of step 29, the release of the tables or the choice
  // of modes.
  if (Run_Has_Calculated_Pattern()) return;

  enter_step(29);
  // After the return above no pattern is calculated, so here only the size of Cry decides.
  if (Run_Checks_Parameter_Numbering()) {
    Check_Normal_Matrix_Holes();
    Check_Codes_Above_Count();
  }
  if (Run_Flags.Cry == 0) Repair_Zero_Counts();
  // Declared outside the loop so that it carries over from pattern to pattern. If pattern 2 is the
  // first to raise it, pattern 1 has already been handled with it down.
  bool flipping_rescaled = false;
  for (int n = 1; n <= pattern_count(); ++n) {
    Check_Points_And_Reflections(n);
    Rescale_Flipping_Ratios(n, flipping_rescaled);
  }
  enter_step(30);
  if (Run_Flags.Sym == 1) fio::close_unit(symmetry_unit);
  enter_step(31);
  // The phase loop and the second decoding must come before this release; whatever step 32 calls
  // can no longer count on these tables.
  Free_Setup_Tables();
  enter_step(32);
  Choose_Calculation_Modes();
}

}  // namespace tlvr::engine
