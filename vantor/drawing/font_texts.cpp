// Font and legend-position lines.
#include "font_texts.h"

#include <cstdlib>

#include "reader_support.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

constexpr const char* FONT_COLUMNS = "    Typeface               point     italic  underline  strikeout       bold";
constexpr std::size_t FACE_WIDTH = 20;
constexpr std::size_t POSITION_LINE = 132;

// The index is the element's place in both label tables below, so the three must keep one order.
// It returns a reference to the live setting, and any index outside 0 to 6 gives the dialog box
// font.
int& font_of(int element) {
  switch (element) {
    case 0: return vp.legend_main.font;
    case 1: return vp.legend_X.font;
    case 2: return vp.legend_Y.font;
    case 3: return vp.grad_X.font;
    case 4: return vp.grad_Y.font;
    case 5: return vp.legend_filename.font;
    case 6: return vp.indices_hkl.font;
    default: return vp.dialog_box_font;
  }
}

constexpr const char* PGF_LABELS[8] = {"#    MAIN TITLE:  ", "#      X LEGEND:  ", "#      Y LEGEND:  ",
                                       "# X GRADUATIONS:  ", "# Y GRADUATIONS:  ", "#     FILE NAME:  ",
                                       "# (hkl) INDICES:  ", "#  DIALOG BOXES:  "};
// Each label ends with a colon and two blanks, which read_font_params counts on to find the face
// name.
constexpr const char* LABELS[8] = {" main title   :  ", " X legend     :  ", " Y legend     :  ", " X graduations:  ",
                                   " Y graduations:  ", " file name    :  ", " (hkl) indices:  ", " dialog boxes :  "};

std::string flag(bool b) { return b ? "T" : "F"; }

// The X legend is the 2theta legend: its trimmed text is the start of it.
bool x_legend_is_2theta() {
  const std::string x = trimmed(vp.legend_X.text);
  // Without the empty test a blank legend would pass, since comparing zero characters gives
  // equality.
  return !x.empty() && vp.legend_2theta.compare(0, x.size(), x) == 0;
}

}  // namespace

void write_text_fonts(std::ostream& out, const std::string& kind) {
  const bool pgf = kind == "pgf";
  if (kind == "set") out << "\n[TEXT FONTS]" << FONT_COLUMNS << "\n";
  else if (pgf) out << "# TEXT FONTS: " << FONT_COLUMNS << "\n";
  else out << "[TEXT FONTS]:" << FONT_COLUMNS << "\n";
  for (int k = 0; k < 8; ++k) {
    // A graphics file leaves out the (hkl) line when neither indices nor positions are written, so
    // its block has seven or eight lines.
    if (pgf && k == 6 && !(vp.indices_hkl.write || vp.write_position)) continue;
    rw::Font_Data d;
    rw::get_font_data(font_of(k), d);
    std::string face = (pgf && k == 1 && x_legend_is_2theta()) ? std::string("Symbol") : d.name;
    // The face is padded or cut to 20 characters, so that the size and flags stay in the fixed
    // columns the reader expects: "Arial" gets 15 blanks, then 5 more come from the format.
    face.resize(FACE_WIDTH, ' ');
    const int size = k == 4 ? std::abs(d.size) : d.size;
    out << fio::fmt("(2A,5X,I3,4(10X,A1))", std::string(pgf ? PGF_LABELS[k] : LABELS[k]), face, size,
                    flag(d.italic), flag(d.underline), flag(d.strikeout), flag(d.bold))
        << "\n";
  }
}

void read_font_params(const std::string& line, int& font) {
  const std::string text = trimmed(line);
  const std::size_t colon = text.rfind(':');
  const std::size_t from = colon == std::string::npos ? 0 : colon + 1;
  // Nothing but blanks after the last colon means no description, and the caller's font stays.
  if (adjustl(text.substr(from)).empty()) return;
  // The description starts after the colon and its two blanks.
  const std::string description = from + 2 <= text.size() ? text.substr(from + 2) : std::string();
  std::string name, italic, underline, strikeout, bold;
  int size = 0;
  {
    fio::Runtime_Error_Kept kept;
    if (fio::read_formatted(description, "(A20,5X,I3,4(10X,A1))", name, size, italic, underline, strikeout, bold) !=
        0)
      return;
  }
  // Reached only when the whole description was read. A flag counts as set only for a capital "T";
  // anything else, a blank included, is off.
  font = rw::select_font(trimmed(name), size, italic == "T", underline == "T", strikeout == "T", bold == "T");
}

// `ok` is only ever cleared here, so the caller must set it to true before the first call and can
// then test it once after several lines.
void read_legende_positions(std::istream& in, float& x, float& y, float& rotation, bool& ok) {
  std::string line;
  if (read_line(in, line, POSITION_LINE) != 0) {
    ok = false;
    return;
  }
  const std::size_t colon = line.rfind(':');
  const std::string after = colon == std::string::npos ? line : line.substr(colon + 1);
  if (adjustl(after).empty()) return;
  // The numbers go into locals first, so that a line failing at its third number leaves the
  // caller's first two as they were.
  float a = 0.0f, b = 0.0f, c = 0.0f;
  // A place or a rotation that is no finite number does not read.
  if (reading::list_values(after, a, b, c) != 0) {
    ok = false;
    return;
  }
  x = a, y = b, rotation = c;
}

}  // namespace vantor
