// The drag tools of the plot in plot modes "single" and "multi": the plot
// window dragged by the pointer, a dragged x band that becomes an excluded
// region, and the arrows by which the chosen profiles are offset or scaled
// in x or y. Each reads the message in Root_Mouse; all but the drag tool
// end by giving the mouse back to the plot (MoveMode 0).
#pragma once

#include <string>
#include <vector>

namespace vantor2006 {

// MoveMode 1: a left drag inside the window moves it by half the pointer's
// way against it; a right press ends the tool.
void MouseMovement_DragPlot();
// MoveMode 2: a hatched band dragged over x; at the release its limits
// become an excluded region (one profile) or the presets of the dialog that
// adds one to the ticked profiles.
void MouseMovement_SelExclReg();
// MoveMode 3: an arrow dragged from a start to an end; after the question
// the selected profiles (selection[i - 1] == 1) move by its x and y.
void MouseMovement_OffsetAlign(const std::vector<int>& selection);
// MoveModes 4 and 5: a reference line first (a click), then an arrow from a
// pivot to an end; after the question the selected profiles' y (or x) are
// multiplied by end / pivot.
void MouseMovement_ScalingY(const std::vector<int>& selection);
void MouseMovement_ScalingX(const std::vector<int>& selection);

// The equation of a scaling: "X' = " (or "Y' = "), the factor and 0 each
// written (F12.4) left-adjusted, with the axis letter between them.
std::string Scaling_Equation(char axis, float factor);

}  // namespace vantor2006
