// Stand-ins of the set-up steps that are not built yet: each records its
// name (Record_Setup_Stub) and does nothing else.
#include <string_view>

#include "tlvr_engine_run_setup.h"

namespace tlvr::engine {

void Assign_Laue_Wavelengths() { Record_Setup_Stub("Assign_Laue_Wavelengths"); }

}  // namespace tlvr::engine
