// Run control of the engine: the run driver that takes one control file from
// reading to final output, and the set-up of a run after its control file is
// read. The message routines, the run files and the run timer they use are
// the engine's messages (tlvr_engine_messages.h).
#pragma once

#include <optional>

namespace tlvr::engine {

// ------------------------------------------------------------- run driver
// One run of the control file Control_Code: opens <code>.pcr (<code>.new
// when use_new_file is 1), the listing and the summary; writes their banners;
// has the control file read (passing `interactive` on), the run set up, the
// refinement or the search chosen by |Cry| made and the final output
// written; closes with the run time and the end lines. A fatal error ends the
// program through the stop box. Returns the run's error status: 0 when the
// run reached its final output, else the refinement loop's status (which it
// has reported itself).
int Run_Refinement(std::optional<int> interactive = std::nullopt, int use_new_file = 0);

// ------------------------------------------------------------- set-up
// Prepares the run after its control file is read: data, reflections,
// scattering tables and the echo of the run conditions (its steps:
// tlvr_engine_run_setup.h). Errors are left in the pending error or in the
// engine's input-error state, whose code is then above 0.
void Setup_Run();

}  // namespace tlvr::engine
