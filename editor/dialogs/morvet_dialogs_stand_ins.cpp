// The stand-ins of the parameter dialogs: each notes its call.
#include "morvet_dialogs_stand_ins.h"

namespace tlvr::editor {

namespace {
void note(const std::string& name, int first = 0, int second = 0) {
  std::string call = name;
  if (first > 0) call += " " + std::to_string(first);
  if (second > 0) call += " " + std::to_string(second);
  Dialog_Stand_In_Calls.push_back(call);
}
}  // namespace

void Rigid_Body_Atoms_Dialog(int phase) { note("Rigid_Body_Atoms_Dialog", phase); }

}  // namespace tlvr::editor
