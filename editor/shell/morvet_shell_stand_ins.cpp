// The stand-in of the shell: the print notes the file and the options it
// was asked with.
#include "morvet_shell_stand_ins.h"

namespace tlvr::editor {

void Print_Text_File(const std::string& file) { Print_Requests.push_back({file, 2, 85}); }

}  // namespace tlvr::editor
