// Stand-ins for the final output and the scene file of a phase until they
// are built.
#include "tlvr_engine_output.h"

namespace tlvr::engine {

void Final_Output(int phase_slots) {
  if (Final_Output_Stand_In) Final_Output_Stand_In(phase_slots);
}

void Write_Pxt_File(int phase, int atom_offset, int unit, int magnetic_selector) {
  if (Write_Pxt_File_Stand_In) Write_Pxt_File_Stand_In(phase, atom_offset, unit, magnetic_selector);
}

}  // namespace tlvr::engine
