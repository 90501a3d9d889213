// The reflections under the plot's pointer: those of the shown profile file
// (within the tick rows) and those of the HKL generator (below the first
// profile's curve), marked and labelled in a box beside the pointer, the box
// drawn again only when the set under the pointer changes; and the log
// dialog into which a click copies the profile file's reflections.
#pragma once

#include <array>

namespace vantor2006 {

inline constexpr int max_refl_candidates = 28;
using Refl_List = std::array<int, max_refl_candidates>;

// The reflections of profile ProfilePRFactive within 2 % of the window's
// width of x, in list order (at most 28), when y lies in the tick rows.
// `changed` is true when the list is not empty and differs, in its first
// `count` entries, from the list of the last label box; `clear` when it is
// empty and a box was shown. A ProfilePRFactive outside 1..nperfiles stops
// the program.
void Search_PRF_Refl(float x, float y, bool& changed, bool& clear, int& count, Refl_List& list);
// The same over the generated reflections within 1 % of the window's width
// whose intensity is above y, inside the window.
void Search_HKLGen_Refl(float x, float y, bool& changed, bool& clear, int& count, Refl_List& list);
// A pointer move at (x, y) in data units: the searches that are on (live
// mode with a shown profile file's reflections; the HKL generator's window
// with reflections) and what they show.
void Reflections_Under_Pointer(float x, float y);
// A click: the profile file's reflections found by the last move go into
// the log dialog.
void Log_Pointed_Reflections();
// Appends reflections list[0 .. count-1] of the profile file to the log
// dialog "Vantor ClipBoard", loading it (without blocking) at first use.
void Refl_ClipBoard_Append(int count, const Refl_List& list);
// Red ticks over the tick rows of the listed reflections, and magenta
// lines up to the listed generated reflections, straight into the window
// (gone at the next repaint).
void Mark_PRF_Refl(int count, const Refl_List& list);
void Mark_HKLGen_Refl(int count, const Refl_List& list);
// Forgets the lists of the last label boxes and the last move's finds.
void Reset_Reflection_Search();

}  // namespace vantor2006
