// The grammar of the keyword lines of quellin's input (.smb, .qzf), one
// routine per line, shared by quellin's reader and gquellin's: each takes
// the text of one line and gives its values, or why the line is refused
// (the text the refusal of a keyword line gives after what the line takes).
// The callers do the rest: quellin builds and lists, gquellin fills its
// record.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quellin::smb {

// The keyword of a line: its first word, from column 1 up to the first
// blank, tab or comma, cut to 13 characters, in upper case. A line whose first
// character is "!" or "#" is a remark and a line that starts with a blank
// or a tab has no keyword: both give an empty text.
std::string keyword_of(std::string_view line);

// The text of a keyword line after its keyword, the blank, tab or comma
// that ends it and the blanks or tabs that follow, however many (the symbol of SPGR, the list of GEN, the values
// of the other lines); empty when the line holds nothing more.
std::string text_after_keyword(std::string_view line);

// What each line takes, as its refusal says it.
inline constexpr std::string_view kvec_takes =
    "three numbers or fractions (the propagation vector) and, when given, a label";
inline constexpr std::string_view atom_takes = "a label, a species and three coordinates (numbers or fractions)";
inline constexpr std::string_view subl_takes =
    "a prefix and the number of its positions (a whole number, at least 1)";
inline constexpr std::string_view position_takes = "three coordinates (numbers or fractions) from column 5";
inline constexpr std::string_view basir_takes = "the options AXIAL or POLAR, and CEL";

// Each reading below: the values of the line when `refusal` is empty, and
// otherwise why the line is refused, naming the field: "the line ends
// before the third component", "'0x' is not a number or a fraction (the
// second component)", "it holds a value too many, 'Y'". Every value is read
// whole by the rule of every keyword line (blanks, tabs or commas between
// values, a remark after "!" passed over).

// KVEC: three numbers or fractions, then at most a label that is no number.
// `label` is the last two characters of the label (a blank before a label
// of one character), empty when the line ends with its third number.
struct Kvec_Line {
  std::array<double, 3> k{};
  std::string label;
  std::string refusal;
};
Kvec_Line read_kvec_line(std::string_view values);

// ATOM: a label, a species and three coordinates (numbers or fractions).
struct Atom_Line {
  std::string label;
  std::string species;
  std::array<double, 3> xyz{};
  std::string refusal;
};
Atom_Line read_atom_line(std::string_view values);

// SUBL: a prefix and the number of positions that follow (a whole number;
// the caller sets its bounds).
struct Subl_Line {
  std::string prefix;
  int count = 0;
  std::string refusal;
};
Subl_Line read_subl_line(std::string_view values);

// A position line of a SUBL block, the whole line: three coordinates
// (numbers or fractions) from column 5; columns 1 to 4 (an "At" of the
// writer) are not read.
struct Position_Line {
  std::array<double, 3> xyz{};
  std::string refusal;
};
Position_Line read_position_line(std::string_view line);

// BASIR: its options, in any case, each a word: AXI (so AXI and AXIAL) asks
// for axial vectors, POL (POL, POLAR) for polar ones, as without either, and
// CEL for the atoms inside the cell; a word that holds none of them is no
// option, and axial and polar vectors both are refused.
struct Basir_Line {
  bool axial = false;
  bool in_cell = false;
  std::string refusal;
};
Basir_Line read_basir_line(std::string_view values);

// SPGR: the symbol (or number) of the group, the text up to a remark after
// "!" without the blanks around it, read whole as the group builder takes
// it; refused when nothing comes before the remark, or when it is longer
// than the 20 characters in which the symbol is carried on.
inline constexpr std::size_t spgr_symbol_width = 20;
inline constexpr std::string_view spgr_takes =
    "a space-group symbol or number of at most 20 characters, a remark after \"!\" aside";
struct Spgr_Line {
  std::string symbol;
  std::string refusal;
};
Spgr_Line read_spgr_line(std::string_view values);

}  // namespace quellin::smb
