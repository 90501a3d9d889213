// Stand-in for the names of the refined parameters until they are built.
#include "tlvr_engine_codewords.h"

namespace tlvr::engine {

void Set_Parameter_Names(int count) {
  if (Set_Parameter_Names_Stand_In) Set_Parameter_Names_Stand_In(count);
}

}  // namespace tlvr::engine
