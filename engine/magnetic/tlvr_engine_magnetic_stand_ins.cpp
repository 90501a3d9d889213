// Stand-ins of the multipolar and orbital form factors: each records its
// call and gives the test's value, or 0.
#include "tlvr_engine_magnetic.h"

namespace tlvr::engine {

namespace {

void stand_in(const char* name, int pattern, int atom, float s2, std::array<float, 2>& result) {
  Multipolar_Stand_In_Calls.emplace_back(name);
  result = {Multipolar_Stand_In_Value ? Multipolar_Stand_In_Value(pattern, atom, s2) : 0.0f, 0.0f};
}

}  // namespace

void Setup_Multipole_Atoms(int pattern, int atom, float s2, const std::array<float, 3>&, std::array<float, 2>& result) {
  stand_in("Setup_Multipole_Atoms", pattern, atom, s2, result);
}

void Radial_Form_Factors(int pattern, int, int atom, float s2, std::array<float, 2>& result) {
  stand_in("Radial_Form_Factors", pattern, atom, s2, result);
}

}  // namespace tlvr::engine
