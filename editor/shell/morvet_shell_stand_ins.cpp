// The stand-ins of the shell: each notes its call; the print notes the file
// and the options it was asked with.
#include "morvet_shell_stand_ins.h"

namespace tlvr::editor {

void Patterns_Dialog() { Shell_Stand_In_Calls.emplace_back("Patterns_Dialog"); }
void Output_Dialog() { Shell_Stand_In_Calls.emplace_back("Output_Dialog"); }
void Template_Dialog(std::string_view import_kind) {
  Shell_Stand_In_Calls.push_back(import_kind.empty() ? std::string("Template_Dialog")
                                                     : "Template_Dialog " + std::string(import_kind));
}
void Irf_Template_Dialog() { Shell_Stand_In_Calls.emplace_back("Irf_Template_Dialog"); }

void Print_Text_File(const std::string& file) { Print_Requests.push_back({file, 2, 85}); }

}  // namespace tlvr::editor
