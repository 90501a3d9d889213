// The stand-ins of the parameter dialogs: each notes its call.
#include "morvet_dialogs_stand_ins.h"

namespace tlvr::editor {

void Phases_Dialog() { Dialog_Stand_In_Calls.emplace_back("Phases_Dialog"); }
void Refinement_Dialog() { Dialog_Stand_In_Calls.emplace_back("Refinement_Dialog"); }
void Constraints_Dialog() { Dialog_Stand_In_Calls.emplace_back("Constraints_Dialog"); }
void Restraints_Dialog() { Dialog_Stand_In_Calls.emplace_back("Restraints_Dialog"); }

}  // namespace tlvr::editor
