// Where the refined parameters of a run are saved: the control file itself,
// or code.new when the run ended worse than it started, and the write of
// that file once every other output of the run is written.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

using detail::summary_file_unit;

// Final chi2 not below 1.2 times the reference, as 5 final >= 6 reference:
// exact for single-precision values, so that equality diverts.
bool not_improved(float final_chi2, float reference) {
  return 5.0 * static_cast<double>(final_chi2) >= 6.0 * static_cast<double>(reference);
}

// The text chosen at step 5, written by Write_Saved_Parameters.
std::optional<Pending_Control_File> pending_save;

void report(const std::string& line) {
  Write_Screen_Line(line);
  if (fio::is_unit_open(listing_file_unit)) fio::write_record(listing_file_unit, line);
}

// The text kept from the control file, said with the reason.
void keep_control_file(std::string_view reason) {
  Pending_Control_File& pending = *pending_save;
  if (!pending.replaces_control_file || !pending.save.kept.empty()) return;
  Keep_Control_File(pending);
  report(" => " + std::string(reason) + ": the control file " + pending.save.kept.string() +
         " is kept as it was; the refined parameters are in " + pending.save.written.string());
}

}  // namespace

void Save_Refined_Parameters(bool calculated_pattern) {
  pending_save.reset();
  Run_Flags_Type& run = Run_Flags;
  if (run.Pcr == 0) return;
  const Refinement_Control_Type& c = Refinement_Control;
  // Two rules keep the control file and send the values to code.new: a run
  // that ended at least 1.2 times worse than it started, and a run that
  // diverged; the warning says which of them holds.
  const bool worse = run.Pcr != 2 && std::abs(run.Cry) <= 1 && !calculated_pattern && Sequential_Mode != 1 &&
                     not_improved(c.Chi2, c.Current_Global_Chi2);
  const bool diverged = run.Pcr != 2 && c.Run_Diverged;
  const bool divert = worse || diverged;
  if (divert) run.Pcr = 2;
  // The writer may leave the count of refined parameters at 0 (automatic
  // numbering turned off); the correlations, the analysis and the final
  // parameters after it need the run's count.
  const int refined = run.Refined_Parameter_Count;
  pending_save = Prepare_New_Pcr();
  run.Refined_Parameter_Count = refined;
  const Control_File_Save& save = pending_save->save;
  if (divert) {
    Write_Screen_Line(" W A R N I N G! ");
    if (diverged) Write_Screen_Line(" Current parameters not saved to the current PCR file: the refinement diverged ");
    if (worse)
      Write_Screen_Line(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
    Write_Screen_Line(" Current parameters are saved in a file of extension NEW ");
  }
  if (!save.unreadable.empty()) {
    // A value outgrew its field: the next run could not read it back. The
    // run fails; the control file stays as it was.
    report(" => The updated control file " + save.written.string() + " would not read back: " + save.unreadable);
    if (!save.kept.empty())
      report(" => The control file " + save.kept.string() + " is kept as it was; the refined parameters are in " +
             save.written.string());
    Note_Run_Failure("the updated control file " + save.written.string() + " would not read back");
    return;
  }
  if (save.kept_read_only) {
    report(" => The control file " + save.kept.string() + " is read-only: it is kept as it was; the refined "
           "parameters are in " + save.written.string());
    return;
  }
}

void Write_Saved_Parameters(bool stopped) {
  if (!pending_save) return;
  // Whatever the run's listings still hold reaches their files first, so
  // that a write that fails there is known.
  for (int unit : {listing_file_unit, summary_file_unit})
    if (fio::is_unit_open(unit)) fio::flush_unit(unit);
  // The output that failed first is named: one that could not be opened, or
  // one whose writing failed; a stop for another reason says so.
  const std::vector<std::string> lost = fio::failed_writes_so_far();
  if (!Outputs_Not_Opened.empty())
    keep_control_file("The output " + Outputs_Not_Opened.front() + " could not be written");
  else if (!lost.empty())
    keep_control_file("The output " + lost.front() + " could not be written whole");
  else if (stopped)
    keep_control_file("The run stopped before its outputs were written");
  const Pending_Control_File pending = std::move(*pending_save);
  pending_save.reset();
  if (Commit_New_Pcr(pending)) return;
  // The refined parameters are lost: the run fails, the other results are
  // written.
  report(" => " + Error_Message + " (the refined parameters were not saved)");
  Note_Run_Failure(Error_Message + " (the refined parameters were not saved)");
  Error_Flag = false;
  Error_Message.clear();
}

}  // namespace tlvr::engine
