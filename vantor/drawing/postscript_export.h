// The PostScript export: the plot of the last screen redraw as a one-page
// PostScript file, landscape (a Letter page turned) or portrait (its upper
// half), with the frame, graduations, patterns, error bars, legends and
// reflection labels in points.
#pragma once

#include <string>

namespace vantor {

// Mode blank: the save dialog (".EPS" added to a name without any "."), the
// message that the file was made and the viewer offered. Mode "CMD": the
// current data file's name up to its last "." and ".EPS" ("vantor_eps.EPS"
// without a dot), nothing shown. False when a file should have been written
// and was not (its box shown).
bool create_postscript_file(const std::string& mode = {});

// The whole file for the current plot, in the orientation of
// orientation_paysage; the frame fields X1PS ... coef_gr_Y_PS are set.
std::string postscript_plot();

// The lines of one marker of the type and half-size (points) at the current
// point (pixel_X, pixel_Y); style 1 adds the move back to it.
std::string postscript_marker(int type, float size, int style);
// The 16-character colour field of a colour integer (red + 256 green +
// 65536 blue): three components 0 to 1 in F5.2 and a blank.
std::string conversion_jzxcouleur_pscouleur(int colour);
// A typeface name cut to its first word (up to a blank, comma or slash);
// names beginning with "calibri" become "Arial".
void verif_ps_font(std::string& name);
// The standard PostScript font of such a name ("Family[-Italic][-Bold]..."):
// a serif, sans-serif, fixed-width or symbol family with its face.
std::string standard_ps_font(const std::string& name);
// The text as the inside of a PostScript string: trailing blanks dropped,
// blanks, parentheses and the accented letters as octal escapes; a backslash
// is doubled unless the text is one of the program's own, which carry escapes.
std::string ps_string(const std::string& text, bool program_text = false);

}  // namespace vantor
