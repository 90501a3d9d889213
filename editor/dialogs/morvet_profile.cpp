// The profile parameters of a phase in a pattern.
#include "morvet_dialogs.h"

namespace tlvr::editor {
void Profile_Parameters_Dialog(int, int) {}
void Instrument_Parameters_Dialog(int) {}
}  // namespace tlvr::editor
