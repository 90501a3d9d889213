// Stand-in for the control-file reader until the reader is built.
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_state.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

void Read_Control_File(std::optional<int> interactive) {
  Error_Flag = false;
  Error_Message.clear();
  string_utilities::findfmt_status = 0;
  string_utilities::init_findfmt();
  if (Read_Control_File_Stand_In) Read_Control_File_Stand_In(interactive);
}

}  // namespace tlvr::engine
