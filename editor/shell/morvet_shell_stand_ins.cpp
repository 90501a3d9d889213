// The stand-ins of the shell: each notes its call; the print notes the file
// and the options it was asked with.
#include "morvet_shell_stand_ins.h"

namespace tlvr::editor {

void Output_Dialog() { Shell_Stand_In_Calls.emplace_back("Output_Dialog"); }

void Print_Text_File(const std::string& file) { Print_Requests.push_back({file, 2, 85}); }

}  // namespace tlvr::editor
