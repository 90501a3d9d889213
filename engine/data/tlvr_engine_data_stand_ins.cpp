// Stand-in for the readers of the data layouts not built yet (Ins 9, 10, 12,
// 13 and 14) and for the codes that select no layout: the program stops
// with a message naming the pattern and its Ins. Also the stand-ins of the
// reflection-list builders not built yet: each stops the run naming itself.
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

void Read_Other_Data_Format(int n) {
  const std::string text = " The data file of pattern" + fortran_io::fmt("(I3)", n) +
                           " (Ins =" + fortran_io::fmt("(I4)", Pattern_Slot(n).Ins) + ") cannot be read by this engine";
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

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
