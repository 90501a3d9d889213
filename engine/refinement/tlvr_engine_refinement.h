// The least-squares refinement of a run: its cycle loop.
#pragma once

#include <functional>

namespace tlvr::engine {

// The refinement loop of a run: on return `status` is 0 when the run may go
// on to the final output, non-zero when the loop met a fatal error that it
// has reported itself.
void Run_Lsq_Cycles(int& status, int refined_parameter_count);
// Until the loop is built, Run_Lsq_Cycles is a stand-in that leaves the
// status as it is and runs this action when one is set.
inline std::function<void(int& status, int refined_parameter_count)> Run_Lsq_Cycles_Stand_In;

}  // namespace tlvr::engine
