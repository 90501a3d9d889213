// Stand-in for the run set-up until the set-up is built.
#include "tlvr_engine_run.h"

namespace tlvr::engine {

void Setup_Run() {
  if (Setup_Run_Stand_In) Setup_Run_Stand_In();
}

}  // namespace tlvr::engine
