// Global searches for starting models: simulated annealing and Monte Carlo.
#pragma once

#include <functional>

namespace tlvr::engine {

// The simulated-annealing search of a run whose |Cry| is 3, over the Nre
// parameters with limits.
void Simulated_Annealing(int mode, int limited_parameter_count);
// The Monte Carlo search of a run whose |Cry| is 2.
void Monte_Carlo_Search(int mode);
// Until the searches are built, both are stand-ins that run these actions
// when they are set.
inline std::function<void(int mode, int limited_parameter_count)> Simulated_Annealing_Stand_In;
inline std::function<void(int mode)> Monte_Carlo_Search_Stand_In;

}  // namespace tlvr::engine
