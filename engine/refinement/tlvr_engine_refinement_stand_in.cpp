// Stand-in for the refinement loop until the loop is built.
#include "tlvr_engine_refinement.h"

namespace tlvr::engine {

void Run_Lsq_Cycles(int& status, int refined_parameter_count) {
  if (Run_Lsq_Cycles_Stand_In) Run_Lsq_Cycles_Stand_In(status, refined_parameter_count);
}

}  // namespace tlvr::engine
