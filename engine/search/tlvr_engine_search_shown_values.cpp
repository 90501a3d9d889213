// The searched quantities as the reports and logs of the searches show
// them: the rigid-body angles, which a search moves in radians, in degrees,
// as the control file gives them, and the note that names their unit.
#include <algorithm>  // min
#include <string>

#include "tlvr_engine_codewords.h"  // Rigid_Body_Angle_Parameter
#include "tlvr_engine_search_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine::search_detail {

float Shown_Value(int number, float value) {
  constexpr double degrees_per_radian = 57.29577951308232;
  if (!Rigid_Body_Angle_Parameter(number)) return value;
  return static_cast<float>(static_cast<double>(value) * degrees_per_radian);
}

std::string Angle_Unit_Note(int np) {
  const Parameter_Vector_Type& V = Parameter_Vector;
  if (!V.ILI.allocated()) return {};
  std::string names;
  for (int i = 1; i <= std::min(np, V.ILI.extent(0)); ++i)
    if (Rigid_Body_Angle_Parameter(V.ILI(i))) names += " " + std::string(text::trimmed(V.NAMPAR(V.ILI(i))));
  return names.empty() ? std::string() : "  Rigid-body angles in degrees:" + names;
}

}  // namespace tlvr::engine::search_detail
