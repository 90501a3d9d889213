// The small text, number and line routines every part of the program uses:
// case and character edits, paths and extensions, colour texts, the
// value(esd) notation, the shortest decimal form of a single-precision value,
// column counts with the "-NaN" check, comment-skipping and keyword reads of
// a text file, the common read-error report, display ranges and a pause.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

namespace vantor {

// ---- text helpers (texts are trimmed std::strings inside the program)
using tlvr::string_utilities::l_case;  // the letters A-Z of a copy lowered
using tlvr::string_utilities::u_case;
inline void lower_case(std::string& text) { tlvr::string_utilities::lcase(text); }
inline void upper_case(std::string& text) { tlvr::string_utilities::ucase(text); }
// Without trailing blanks; without leading and trailing blanks.
inline std::string trimmed(std::string_view s) { return std::string(tlvr::text::trimmed(s)); }
inline std::string adjustl(std::string_view s) { return std::string(tlvr::text::stripped(s)); }
// Whether the line holds blanks and tabs alone (a blank line however typed).
inline bool blank_line(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// One line of a text file (a final carriage return dropped, the UTF-8
// byte-order mark some editors put before the first line dropped too, cut to
// `width` characters when given): 0, or -1 at the end of the file.
int read_line(std::istream& in, std::string& line, std::size_t width = 0);

// While the text begins with the character: drop it, then left-align.
void remove_character_left(char c, std::string& text);
// Removes one character per occurrence of `what` (its first character).
void without_car(std::string& text, std::string_view what);
// A copy with every occurrence of the substring removed (a blank substring
// removes the blanks inside the text).
std::string remove_car(std::string_view text, std::string_view substring);
// Replaces every occurrence of `old_text` (before the text's trailing
// blanks) by `new_text`, in place, left to right in one pass: the text put
// in is not searched again. The text grows no longer than it was.
void replace_car(std::string& text, std::string_view old_text, std::string_view new_text);
// The first character is a letter.
bool test_alpha_character(std::string_view text);
// A name holding no "." gets the extension (with its dot).
void test_extension(std::string& name, std::string_view extension);
// Splits a path at its last separator: the directory keeps the separator.
void get_name_directory(std::string_view path, std::string& name, std::string& directory);
// «RGB(r,g,b)» to r + 256 g + 65536 b; false (colour unchanged) on failure,
// a part outside 0 to 255 included.
bool decode_rgb_color(std::string_view text, int& colour);
// The colour as «RGB(  r,  g,  b)», 16 characters.
std::string get_rgb_color(int colour);
// A value in the edit descriptor of its field (e.g. "(I3)", "(F4.1)"), or,
// when the field cannot hold it, the value whole after a blank: a
// free-format reader takes either as the same number, and nothing is
// written as stars.
std::string fitted(std::string_view format, int value);
std::string fitted(std::string_view format, float value);
// The same for a field that follows another without a blank between them:
// a value that fills its field gets a blank before it.
template <class T>
std::string fitted_apart(std::string_view format, T value) {
  const std::string text = fitted(format, value);
  return !text.empty() && text.front() == ' ' ? text : " " + text;
}
char verif_logical_item(bool flag);
// «value(esd)»: the text is left-aligned in place.
void get_value_esd(std::string& text, float& value, float& esd);

// ---- number formatting
int determ_format(float value, int max_decimals = 8);
// "(Iw)" or "(Fw.d)": the narrowest edit descriptor of the value.
std::string format_ecriture(float value, int decimals);
std::string transf_variable_text_formate(float value);
// A value that no 32-bit integer or field of 16 columns holds, as a text
// that reads back as it: the digits of a whole value below 10^15, else the
// exponent form of the fewest digits that read back ("1.5E+16").
std::string wide_value_text(float value);
// The same for a value computed in double (a graduation): the digits of a
// whole value below 10^15, else the exponent form of the fewest digits (of
// at most 15) that read as it to the 15 digits a double holds, so that
// 3 x 1e37 is "3E+37".
std::string wide_value_text(double value);
std::string chaine_caractere(float value);

// ---- lines, errors, ranges
// Number of blank-separated items (a quoted title one item); sets Lecture_ok
// (false for a blank line or a "-NaN" item, with its box).
int nombre_de_colonnes(std::string_view line);
// The next line not beginning with "!" after left-alignment, left-aligned;
// at the end of the file a blank line and -1.
int get_texte(std::istream& in, std::string& line);
// Reads lines from the current position until one holds the keyword (case
// ignored); found only when that line does not begin with "!" or "#". The
// keyword comes back lowered, the line left-aligned and lowered.
void recherche(std::istream& in, std::string& keyword, bool& found, std::string& line);
// The report after a read, by vp.ier: sets Lecture_ok; a positive status
// shows the error box and logs it.
void gestion_des_erreurs(std::string_view file_name, std::optional<std::string_view> message = std::nullopt);
// A display range brought back to the data and opened when of zero width.
void test_min_max(float& xmin, float& xmax, float& ymin, float& ymax);
// The first point of the pattern shown beyond x.
void determine_indice(float x, int& index);

// The pause: `wait` returns after that many seconds of the clock, the kit
// serving its messages meanwhile. The clock (seconds, monotonic) and the
// serving can be replaced by tests; an empty function gives the default back.
void wait(float seconds);
void set_wait_clock(std::function<double()> clock);
void set_wait_serving(std::function<void()> serve);

}  // namespace vantor
