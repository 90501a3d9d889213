// Stand-ins for the global searches until they are built.
#include "tlvr_engine_search.h"

namespace tlvr::engine {

void Simulated_Annealing(int mode, int limited_parameter_count) {
  if (Simulated_Annealing_Stand_In) Simulated_Annealing_Stand_In(mode, limited_parameter_count);
}

void Monte_Carlo_Search(int mode) {
  if (Monte_Carlo_Search_Stand_In) Monte_Carlo_Search_Stand_In(mode);
}

}  // namespace tlvr::engine
