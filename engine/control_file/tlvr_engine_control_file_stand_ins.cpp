// Stand-ins for the steps of the control-file reading whose readers are not
// built yet: each runs its test action when one is set and reads nothing
// otherwise.
#include "tlvr_engine_control_file.h"

namespace tlvr::engine {

void Read_Resolution_File(int pattern) {
  if (Read_Resolution_File_Stand_In) Read_Resolution_File_Stand_In(pattern);
}

void Read_Wavelength_Lines() {
  if (Read_Wavelength_Lines_Stand_In) Read_Wavelength_Lines_Stand_In();
}

void Read_Range_Lines(const Range_Values& cycle_line_range) {
  if (Read_Range_Lines_Stand_In) Read_Range_Lines_Stand_In(cycle_line_range);
}

void Read_Background_Lines() {
  if (Read_Background_Lines_Stand_In) Read_Background_Lines_Stand_In();
}

void Read_Scattering_Factor_Lines() {
  if (Read_Scattering_Factor_Lines_Stand_In) Read_Scattering_Factor_Lines_Stand_In();
}

void Load_Powder_Pattern_Blocks() {
  if (Load_Powder_Pattern_Blocks_Stand_In) Load_Powder_Pattern_Blocks_Stand_In();
}

void Symmetry_Constraints(bool dump) {
  if (Symmetry_Constraints_Stand_In) Symmetry_Constraints_Stand_In(dump);
}

}  // namespace tlvr::engine
