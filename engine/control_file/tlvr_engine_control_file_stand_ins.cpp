// Stand-ins for the steps of the control-file reading whose readers are not
// built yet: each runs its test action when one is set and reads nothing
// otherwise.
#include "tlvr_engine_control_file.h"

namespace tlvr::engine {

void Symmetry_Constraints(bool dump) {
  if (Symmetry_Constraints_Stand_In) Symmetry_Constraints_Stand_In(dump);
}

}  // namespace tlvr::engine
