// Where the refined parameters of a run are saved: the control file itself,
// or code.new when the run ended worse than it started, and the write of
// that file once every other output of the run is written.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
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

std::string chi2_text(float chi2) { return std::string(text::stripped(fio::fmt("(G13.6)", chi2))); }

// The text chosen at step 5, written by Write_Saved_Parameters.
std::optional<Pending_Control_File> pending_save = Data_Record(pending_save);
// What the screen says of the control file kept, each line up to where it
// tells where the refined parameters are: said once the text was written
// (or could not be), so that the screen tells what happened. The lines about
// code.new of a run that diverged or ended worse are said the same way.
std::vector<std::string> kept_statements = Data_Record(kept_statements);
bool diverted_to_new = Data_Record(diverted_to_new);

void report(const std::string& line) {
  Report_Screen_And_Listing(line);
}

// The control file kept as it was, for the reason given.
void keep_control_file(Pending_Control_File& pending, std::string_view reason) {
  if (!pending.replaces_control_file || !pending.save.kept.empty()) return;
  Keep_Control_File(pending);
  kept_statements.push_back(" => " + std::string(reason) + ": the control file " + pending.save.kept.string() +
                            " is kept as it was");
}

// Writes the text. A control file that cannot be replaced (a folder of the
// name of its partial file, a folder that may not be written) is kept as it
// was and the text goes to code.new. The screen then says where the refined
// parameters are, or that they could not be saved; true when they were.
bool commit_and_say(Pending_Control_File& pending) {
  bool saved = Commit_New_Pcr(pending);
  if (!saved && pending.replaces_control_file && pending.save.kept.empty()) {
    const std::string why(text::stripped(Error_Message));
    const std::string failed(text::trimmed(Open_File_Name));
    Error_Flag = false;
    Error_Message.clear();
    report(" => " + why);
    Note_Run_Failure("the control file " + pending.save.written.string() + " could not be replaced: " + why);
    keep_control_file(pending, "The output " + failed + " could not be written");
    saved = Commit_New_Pcr(pending);
  }
  const std::string where = pending.save.written.string();
  if (saved) {
    if (diverted_to_new) Write_Screen_Line(" Current parameters are saved in a file of extension NEW ");
    for (const std::string& line : kept_statements) report(line + "; the refined parameters are in " + where);
  } else {
    const std::string why(text::stripped(Error_Message));
    if (kept_statements.empty()) report(" => " + why + " (the refined parameters were not saved)");
    for (const std::string& line : kept_statements)
      report(line + "; the refined parameters could not be saved: " + why);
    Note_Run_Failure(why + " (the refined parameters were not saved)");
    Error_Flag = false;
    Error_Message.clear();
  }
  kept_statements.clear();
  diverted_to_new = false;
  return saved;
}

}  // namespace

void Save_Refined_Parameters(bool calculated_pattern) {
  pending_save.reset();
  kept_statements.clear();
  diverted_to_new = false;
  Run_Flags_Type& run = Run_Flags;
  if (run.Pcr == 0) return;
  const Refinement_Control_Type& c = Refinement_Control;
  // Two rules keep the control file and send the values to code.new: a run
  // that ended at least 1.2 times worse than it started, and a run that
  // diverged; the warning says which of them holds. Worse is judged by what
  // the least squares minimise: the global Chi2 of the model saved, plus the
  // restraint terms when the run has restraints, against the same at the
  // start of the run.
  const float final_chi2 = c.Chi2 + c.Final_Restraint_Term;
  const float initial_chi2 = c.Current_Global_Chi2 + c.Initial_Restraint_Term;
  const bool worse = run.Pcr != 2 && std::abs(run.Cry) <= 1 && !calculated_pattern && Sequential_Mode != 1 &&
                     not_improved(final_chi2, initial_chi2);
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
    // The run's own reason when the cycles ended otherwise than by a
    // divergence (a limit that a later cycle's lists outgrew).
    const std::string reason =
        Run_Failure_Reason.empty() || Run_Failure_Reason.starts_with("the refinement diverged")
            ? std::string("the refinement diverged ")
            : Run_Failure_Reason;
    if (diverged) Write_Screen_Line(" Current parameters not saved to the current PCR file: " + reason);
    if (worse) {
      Write_Screen_Line(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
      const bool restrained = Run_Flags.Restraints_Present || Run_Flags.NLI >= 1;
      Write_Screen_Line(std::string(" Chi2 compared: the global Chi2 (Bragg contrib.)") +
                        (restrained ? " plus the restraint terms" : "") + ", final " + chi2_text(final_chi2) +
                        ", initial " + chi2_text(initial_chi2));
    }
    diverted_to_new = true;
  }
  if (!save.unreadable.empty()) {
    // A value outgrew its field: the next run could not read it back. The
    // run fails; the control file stays as it was.
    report(" => The updated control file " + save.written.string() + " would not read back: " + save.unreadable);
    if (!save.kept.empty()) kept_statements.push_back(" => The control file " + save.kept.string() + " is kept as it was");
    Note_Run_Failure("the updated control file " + save.written.string() + " would not read back");
    return;
  }
  if (save.kept_read_only) {
    kept_statements.push_back(" => The control file " + save.kept.string() + " is read-only: it is kept as it was");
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
  Pending_Control_File pending = std::move(*pending_save);
  pending_save.reset();
  Carry_Final_Results(pending.text);
  if (!Outputs_Not_Opened.empty())
    keep_control_file(pending, "The output " + Outputs_Not_Opened.front() + " could not be written");
  else if (!lost.empty())
    keep_control_file(pending, "The output " + lost.front() + " could not be written whole");
  else if (stopped)
    keep_control_file(pending, "The run stopped before its outputs were written");
  else if (Run_Failed && !Run_Failure_Reason.empty())
    keep_control_file(pending, "The run did not end normally (" + Run_Failure_Reason + ")");
  commit_and_say(pending);
}

}  // namespace tlvr::engine
