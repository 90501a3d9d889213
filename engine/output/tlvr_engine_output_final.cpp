// The final output of a run: the fixed sequence of end-of-run steps from the
// background files to the limits report.
#include <cstdlib>
#include <span>
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace detail {

void Report_Line(const std::string& line) {
  Report_Screen_And_Listing(line);
}

}  // namespace detail

namespace {

using namespace detail;

int phase_count() { return std::min(Run_Flags.Nph, Max_Phases); }

// Whether a refined pattern is a pattern calculation.
bool calculated_pattern_refined() {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p)
    if (Pattern_Is_Refined(p) && Calculated_Pattern(p)) return true;
  return false;
}

// Step 2: the background files and the reference pattern of anomalous
// differences.
int background_files() {
  int reference = 0;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    if (!Pattern_Is_Refined(p)) continue;
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    if (s.Ppl >= 2 && s.Ppl <= 4) Write_Background_File(p);
    if (s.Anm == -1) reference = p;
  }
  return reference;
}

// Step 3: the anomalous-difference files against the reference pattern.
void anomalous_differences(int reference) {
  if (reference == 0) return;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const int anm = Pattern_Slot(p).Anm;
    if (anm == 1) {
      Write_Pgf_File(p, reference, Points_Of(p), Points_Of(reference));
      Write_Screen_Line(" Calculating Anomalous_Difference_Patterns ");
    } else if (anm == 2) {
      Write_Anomalous_Difference(p, reference, Points_Of(p));
      Write_Screen_Line(" Calculating Anomalous_Simulated_Difference_Patterns ");
    }
  }
}

// Step 4: the mass terms of the phases with atoms, from their refined
// occupancies; a given ATZ that the run uses stays as given.
void phase_masses(const Cell_Mass_Routine& cell_masses) {
  if (!cell_masses) return;
  for (int ph = 1; ph <= phase_count(); ++ph) {
    const int jbt = at1(Phase_Flags, ph).Jbt;
    const int a = std::abs(jbt);
    if (jbt != 0 && a != 3 && a != 4 && a != 6 && a != 10) continue;
    if (at1(Phase_Flags, ph).ATZ_Given) continue;
    float work = 0.0f;
    cell_masses(ph, work, at1(Phase_Flags, ph).ATZ, false);
  }
}

// Step 11: the time-of-flight patterns without a resolution file export
// their peak widths; their file is opened once with its header.
void open_resolution_export() {
  Final_Output_Results_Type& r = Final_Output_Results;
  bool any = false;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const bool marked = Exports_Tof_Resolution(p);
    at1(r.Tof_Irf_Export, p) = marked;
    any = any || marked;
  }
  if (!any) return;
  int unit = -1;
  string_utilities::get_logunit(unit);
  const std::string name = Tof_Irf_File_Name();
  if (unit < 0 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    // Without its file the table is not exported; the run goes on, and
    // fails at its end.
    Report_Output_Not_Opened(name);
    r.Tof_Irf_Export.fill(false);
    return;
  }
  r.Tof_Irf_Unit = unit;
  Write_Tof_Irf_Header();
}

// Step 14: the analysis of the refinement of every measured powder pattern.
void analyse_refinement() {
  if (Run_Flags.Cry != 0) return;
  const int refined = Run_Flags.Refined_Parameter_Count;
  Final_Output_Results_Type& r = Final_Output_Results;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    if (s.Int || std::abs(s.Job) >= 2 || s.Ana == 0 || refined == 0) continue;
    Analyse_Refinement(p, Run_Flags.Nph, refined, at1(r.Bragg_Chi2_Table, p), at1(r.R_Bragg_Table, p),
                       at1(r.Rf_Table, p), at1(r.Sum_Iobs_Table, p));
  }
}

// Step 16: BK holds the background of every point of every pattern.
void recompute_background() {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const int npts = Points_Of(p);
    for (int i = 1; i <= npts; ++i) Pattern_Points.BK(i, p) = Background_At_Point(i, p);
  }
}

// Whether the final values and standard deviations of the refined
// parameters are in the listing (step 15): a run stopped by an output that
// could not be opened lists them on its way out, so that they are not lost.
bool parameters_listed = Data_Record(parameters_listed);

void list_refined_parameters() {
  if (parameters_listed || !fio::is_unit_open(listing_file_unit)) return;
  parameters_listed = true;
  List_Refined_Parameters();
}

// Steps 7 to 22, between the choice of the updated control file and its
// write.
void final_outputs(int max_phases) {
  Final_Output_Results_Type& r = Final_Output_Results;
  for (int ph = 1; ph <= phase_count(); ++ph)  // step 7
    if (std::abs(at1(Phase_Flags, ph).Jbt) == 6) Write_Mode_Structures(ph, at1(Phase_Flags, ph).Nat);
  for (int ph = 1; ph <= phase_count(); ++ph)  // step 8
    if (at1(Phase_Commands, ph).Domain_Set != 0) Write_Pxt_Domains(ph);
  if (Run_Flags.Refined_Parameter_Count >= 2 && Run_Flags.Mat != 0) List_Correlations();  // step 9

  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {  // step 10
    if (!Pattern_Is_Refined(p)) continue;
    if (Pattern_Slot(p).Ipr == -1 && Run_Flags.Cry == 0) Write_Spr_File(p, Points_Of(p));
    Final_Profiles(p);
  }

  open_resolution_export();  // step 11
  Pattern_Pass(max_phases);  // step 12

  if (r.Tof_Irf_Unit > 0) {  // step 13
    fio::close_unit(r.Tof_Irf_Unit);
    r.Tof_Irf_Unit = 0;
  }
  fio::close_unit(fourier_file_unit);
  fio::close_unit(reflection_file_unit);

  analyse_refinement();      // step 14
  list_refined_parameters();  // step 15
  recompute_background();    // step 16
  if (Run_Flags.Rpa == -1) {  // step 17
    Write_Phase_Vesta();
    Write_Cif_Files();
  }
  if (Run_Flags.Rpa < -1) Write_Sequential_Results();  // step 18
  if (Run_Flags.Rpa > 0 && fio::is_unit_open(rpa_unit)) fio::write_record(rpa_unit, std::string(80, '-'));  // 19
  fio::close_unit(rpa_unit);  // step 20
  fio::close_unit(mic_unit);
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {  // step 21
    if (Pattern_Slot(p).Ipr <= 1) continue;
    for (int ph = 1; ph <= phase_count(); ++ph)
      if (Phase_Pattern(ph, p).Contribution != 0) Write_Sub_File(p, ph);
  }
  Write_Memory_Report(listing_file_unit);  // step 22
}

}  // namespace

bool Exports_Tof_Resolution(int n) { return Pattern_Slot(n).Res == 0 && Pattern_Slot(n).Uni == 1; }

void Final_Output(int max_phases, const Cell_Mass_Routine& cell_masses) {
  if (Final_Output_Override) {
    Final_Output_Override(max_phases);
    return;
  }
  Final_Output_Results_Type& r = Final_Output_Results;
  r = Final_Output_Results_Type{};  // step 1
  r.Weight_Fraction.assign(static_cast<std::size_t>(std::max(max_phases, 0)), 0.0f);
  r.Weight_Fraction_Sd.assign(r.Weight_Fraction.size(), 0.0f);

  const bool calculated = calculated_pattern_refined();
  parameters_listed = false;
  // A stop on the way (an output that cannot be opened) keeps the control
  // file: the refined parameters go to code.new all the same.
  bool prepared = false;
  try {
    const int reference = background_files();  // step 2
    anomalous_differences(reference);          // step 3
    phase_masses(cell_masses);                 // step 4
    Save_Refined_Parameters(calculated);       // step 5: the text, written last
    prepared = true;
    fio::close_unit(control_unit);  // step 6
    final_outputs(max_phases);
  } catch (const Program_Stop&) {
    if (!prepared) Save_Refined_Parameters(calculated);
    list_refined_parameters();
    Write_Saved_Parameters(true);
    throw;
  }
  Write_Saved_Parameters();
}

}  // namespace tlvr::engine
