// Stand-ins of the reflection-list builders not built yet: each stops the
// run naming itself.
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {
void Stop_Not_Built(const std::string& what, int p, int ph) {
  const std::string text = " " + what + " is not available in this engine (pattern" + fortran_io::fmt("(I3)", p) +
                           ", phase" + fortran_io::fmt("(I3)", ph) + ")";
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}
}  // namespace

void Read_Phase_Reflections(int p, int, int ph) { Stop_Not_Built("Reading reflections", p, ph); }

void Generate_Integrated_Reflections(int, int ph, const std::optional<crystal_metrics::Mat3<float>>&) {
  Stop_Not_Built("Generating integrated reflections", 1, ph);
}

}  // namespace tlvr::engine
