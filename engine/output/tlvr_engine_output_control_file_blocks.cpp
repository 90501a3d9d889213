// The blocks of a control file that the writer of the updated file does not
// write yet, found in the run's data, so that such a run stops before it
// refines instead of leaving an incomplete control file at its end.
#include <algorithm>  // min
#include <optional>
#include <string>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

std::optional<std::string> Unwritable_Control_File_Block() {
  const int npatt = std::min(Dimension_Limits.NPATT, Max_Patterns);
  for (int p = 1; p <= npatt; ++p)
    if (Pattern_Slot(p).Uni == 10) return "the Laue or single-crystal block of pattern " + std::to_string(p);
  return std::nullopt;
}

}  // namespace tlvr::engine
