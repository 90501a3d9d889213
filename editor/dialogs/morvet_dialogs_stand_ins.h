// Stand-ins of the editor's parameter dialogs that later work brings: the
// Phases, Refinement, Constraints and Box/Restraints dialogs of the main
// window. Each records its call in Dialog_Stand_In_Calls and changes nothing.
#pragma once

#include <string>
#include <vector>

namespace tlvr::editor {

// "Phases_Dialog", "Refinement_Dialog", "Constraints_Dialog", "Restraints_Dialog".
inline std::vector<std::string> Dialog_Stand_In_Calls;

void Phases_Dialog();
void Refinement_Dialog();
void Constraints_Dialog();
void Restraints_Dialog();

}  // namespace tlvr::editor
