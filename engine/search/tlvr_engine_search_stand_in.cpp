// The stand-in of the simulated annealing until it is built.
#include "tlvr_engine_search.h"

namespace tlvr::engine {

void Simulated_Annealing(int mode, int limited_parameter_count) {
  if (Simulated_Annealing_Stand_In) Simulated_Annealing_Stand_In(mode, limited_parameter_count);
}

}  // namespace tlvr::engine
