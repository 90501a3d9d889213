// Stand-ins for the parts of gorvex that come later: the input-data dialog,
// the isosurface view, the dialogs of the graphics
// window and its view commands. Each records its call (name and argument) in
// stand_in_calls, so that tests see which one a command reached; none changes
// the job or the view, and the input dialog ends as if cancelled unless a
// test asks otherwise.
#pragma once

#include <string>
#include <vector>

namespace gorvex {

inline std::vector<std::string> stand_in_calls;
// The answer of the input-data dialog stand-in: true ends it with OK.
inline bool stand_in_dialog_ok = false;

inline void stand_in(const std::string& name, int argument = 0) {
  stand_in_calls.push_back(name + " " + std::to_string(argument));
}

// The input-data dialog on a page (0: all pages, new job).
void Input_Dialog_Dispatch(int page);
// The isosurface view and the mouse.
void Isosurface_Command();
void Draw_Isosurface_View();
void Track_Mouse_Move();
// The graphics dialogs.
void Iso_Limits_Dialog();  // the limits of the isosurface view
void Levels_Dialog();
void Reset_Isosurface_View();  // the isosurface rebuilt over the whole map
// The view commands of the toolbars besides the section direction, the
// layer steps and the show of the layers (the command number).
void Other_View_Command(int command);

}  // namespace gorvex
