// Stand-in for the readers of the data layouts not built yet (Ins 9, 10, 12,
// 13 and 14) and for the codes that select no layout: the program stops
// with a message naming the pattern and its Ins.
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

}  // namespace tlvr::engine
