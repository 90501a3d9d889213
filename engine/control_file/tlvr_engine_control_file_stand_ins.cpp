// Stand-ins for the steps of the control-file reading whose readers are not
// built yet: each runs its test action when one is set and reads nothing
// otherwise.
#include "tlvr_engine_control_file.h"

namespace tlvr::engine {

void Read_Resolution_File(int pattern) {
  if (Read_Resolution_File_Stand_In) Read_Resolution_File_Stand_In(pattern);
}

void Read_Laue_Pattern_Lines(int pattern) {
  if (Read_Laue_Pattern_Lines_Stand_In) Read_Laue_Pattern_Lines_Stand_In(pattern);
}

void Load_Powder_Pattern_Blocks() {
  if (Load_Powder_Pattern_Blocks_Stand_In) Load_Powder_Pattern_Blocks_Stand_In();
}

void Symmetry_Constraints(bool dump) {
  if (Symmetry_Constraints_Stand_In) Symmetry_Constraints_Stand_In(dump);
}

}  // namespace tlvr::engine
