// Stand-ins of the editor's parameter dialogs that later work brings: the
// dialogs the pages of the Refinement dialog open besides the nuclear atoms,
// the profile and the instrument parameters, the background and the
// micro-absorption (the atoms of rigid-body phases). Each
// records its call, with the phase it was given, in Dialog_Stand_In_Calls and
// changes nothing.
#pragma once

#include <string>
#include <vector>

namespace tlvr::editor {

// The calls: the name and its number: "Rigid_Body_Atoms_Dialog 2", ...
inline std::vector<std::string> Dialog_Stand_In_Calls;

void Rigid_Body_Atoms_Dialog(int phase);

}  // namespace tlvr::editor
