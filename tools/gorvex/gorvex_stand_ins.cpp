// The stand-ins of gorvex_stand_ins.h: each records its call and changes
// nothing else; the input dialog ends as cancelled unless told to end with OK.
#include "gorvex_stand_ins.h"

#include "gorvex.h"

namespace gorvex {

void Input_Dialog_Dispatch(int page) {
  stand_in("Input_Dialog_Dispatch", page);
  if (stand_in_dialog_ok) {
    Job_Modified = true;
  } else {
    Gorvex_Cancelled = true;
  }
}
void Isosurface_Command() { stand_in("Isosurface_Command"); }
void Draw_Isosurface_View() { stand_in("Draw_Isosurface_View"); }
void Track_Mouse_Move() { stand_in("Track_Mouse_Move"); }
void Iso_Limits_Dialog() { stand_in("Iso_Limits_Dialog"); }
void Levels_Dialog() { stand_in("Levels_Dialog"); }
void Reset_Isosurface_View() { stand_in("Reset_Isosurface_View"); }
void Other_View_Command(int command) { stand_in("View_Command", command); }

}  // namespace gorvex
