// End-of-run output: the final-output driver.
#pragma once

#include <functional>

namespace tlvr::engine {

// Writes every end-of-run result of the run (updated control file, result
// files); the argument is the number of phase slots, 16.
void Final_Output(int phase_slots);
// Until the final output is built, Final_Output is a stand-in that runs this
// action when one is set.
inline std::function<void(int phase_slots)> Final_Output_Stand_In;

}  // namespace tlvr::engine
