// Where the refined parameters of a run are saved: the control file itself,
// or code.new when the run ended worse than it started.
#include <cstdlib>
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// Final chi2 not below 1.2 times the reference, as 5 final >= 6 reference:
// exact for single-precision values, so that equality diverts.
bool not_improved(float final_chi2, float reference) {
  return 5.0 * static_cast<double>(final_chi2) >= 6.0 * static_cast<double>(reference);
}

}  // namespace

void Save_Refined_Parameters(bool calculated_pattern) {
  Run_Flags_Type& run = Run_Flags;
  if (run.Pcr == 0) return;
  const Refinement_Control_Type& c = Refinement_Control;
  const bool divert =
      run.Pcr != 2 &&
      (c.Run_Diverged || (std::abs(run.Cry) <= 1 && !calculated_pattern && Sequential_Mode != 1 &&
                          not_improved(c.Chi2, c.Current_Global_Chi2)));
  if (divert) run.Pcr = 2;
  // The writer may leave the count of refined parameters at 0 (automatic
  // numbering turned off); the correlations, the analysis and the final
  // parameters after it need the run's count.
  const int refined = run.Refined_Parameter_Count;
  const Control_File_Save save = Write_New_Pcr();
  run.Refined_Parameter_Count = refined;
  auto report = [](const std::string& line) {
    Write_Screen_Line(line);
    if (fio::is_unit_open(listing_file_unit)) fio::write_record(listing_file_unit, line);
  };
  if (Error_Flag) {
    // The refined parameters are lost: the run fails, the other results are
    // still written.
    report(" => " + Error_Message + " (the refined parameters were not saved)");
    Error_Flag = false;
    Error_Message.clear();
    Run_Failed = true;
    return;
  }
  if (!save.unreadable.empty()) {
    // A value outgrew its field: the next run could not read it back. The
    // run fails; the control file stays as it was.
    report(" => The updated control file " + save.written.string() + " would not read back: " + save.unreadable);
    if (!save.kept.empty())
      report(" => The control file " + save.kept.string() + " is kept as it was; the refined parameters are in " +
             save.written.string());
    Run_Failed = true;
    return;
  }
  if (save.kept_read_only) {
    report(" => The control file " + save.kept.string() + " is read-only: it is kept as it was; the refined "
           "parameters are in " + save.written.string());
    return;
  }
  if (!divert) return;
  Write_Screen_Line(" W A R N I N G! ");
  Write_Screen_Line(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
  Write_Screen_Line(" Current parameters are saved in a file of extension NEW ");
}

}  // namespace tlvr::engine
