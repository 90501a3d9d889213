// The texts the plot carries besides the patterns: the axis legends and the
// main title, the places and rotations of the four legend texts, and what
// the reflection marks are labelled with.
#pragma once

namespace vantor {

// "Enter plot legend:": the X and Y legends and the main title;
// change_legende on OK.
void dialog_box_legende();
// "Enter positions and rotation values:": x, y and rotation of the X, Y and
// main legends and of the file names, each stored as soon as it passes its
// check; the first failure ends the dialog (click_on_ok false).
void select_legends_positions();
// "- Reflexion text -": the reflection comments or positions (one box),
// positions and d-spacings (two boxes), or indices, positions and
// d-spacings per phase (nb_item = 4 NPHASE + 3 items). They keep their
// boxes between calls as the user left them; redraw on OK.
void reflexion_text_dialog_box1();
void reflexion_text_dialog_box_2t_d();
void reflexion_text_dialog_box3();

}  // namespace vantor
