// Stand-in of the flipping ratio of phases with model magnetisation
// densities: it records its call and gives the test's value, or 1.
#include "tlvr_engine_magnetic.h"

namespace tlvr::engine {

void Multipole_Structure_Factor(int pattern, int reflection, int, int, int, int, int, const std::array<float, 3>&,
                                float s2, float& ratio) {
  Multipole_Structure_Factor_Calls.emplace_back("Multipole_Structure_Factor");
  ratio = Multipole_Structure_Factor_Value ? Multipole_Structure_Factor_Value(pattern, reflection, s2) : 1.0f;
}

}  // namespace tlvr::engine
