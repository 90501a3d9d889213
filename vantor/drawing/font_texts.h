// The one text form of the fonts and legend positions in the settings, plot
// and graphics files.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace vantor {

// The font block: its title line and one line per text element (main title,
// X and Y legends, X and Y graduations, file names, (hkl) indices, dialog
// boxes), each "label:  " + face in 20 columns + 5 blanks + size in 3 + the
// italic, underline, strike-out and bold flags ("T"/"F") each after 10
// blanks. Kind "set" (settings file), "pgf" (graphics file), any other the
// plot-file form.
void write_text_fonts(std::ostream& out, const std::string& kind);
// A font line read by the caller: a new font of its face, size and flags
// replaces `font`; a line that does not read leaves it as it is.
void read_font_params(const std::string& line, int& font);
// The next line of `in`, "label: x y rotation": the three numbers after its
// last colon. A line that cannot be read (a number that is no finite value
// among them) clears `ok` and changes nothing; a line with nothing after its
// colon changes nothing.
void read_legende_positions(std::istream& in, float& x, float& y, float& rotation, bool& ok);

}  // namespace vantor
