// Stand-ins of the end-of-run writers that are not built yet. Each records
// its call (its name and arguments) so that the order of the final output
// can be followed; none writes a file.
#include <sstream>
#include <string>

#include "tlvr_engine_output.h"

namespace tlvr::engine {

namespace {

template <class... Args>
void record(const char* name, const Args&... args) {
  std::ostringstream call;
  call << name;
  ((call << ' ' << args), ...);
  End_Of_Run_Writer_Calls.push_back(call.str());
  if (End_Of_Run_Writer_Observer) End_Of_Run_Writer_Observer(End_Of_Run_Writer_Calls.back());
}

}  // namespace

void Magnetization_Density_Maps(int phase, int atom_offset, int atoms) {
  record("Magnetization_Density_Maps", phase, atom_offset, atoms);
}

}  // namespace tlvr::engine
