// The keyword lines of quellin's input, each read whole by the rule of every
// keyword reader of the library.
#include "quellin_smb_lines.h"

#include <span>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

namespace quellin::smb {

namespace {

namespace su = tlvr::string_utilities;

// One value of a keyword line: its name in the refusals and what it takes.
struct Field {
  // How the word is checked: `text` takes the word as it stands, `label` refuses one that reads as
  // a number, `number` wants a number or fraction, and `whole` wants a count.
  enum Kind { text, label, number, whole };
  const char* name;
  Kind kind;
};

// Why the words of a keyword line are not its fields, each read whole: the
// line ends before a field (the first `required` must be given), a number
// is written as no number or fraction, a count as no whole number, a label
// is a number, or a word is one too many; empty when they are.
std::string fields_refusal(const std::vector<std::string>& words, std::span<const Field> fields,
                           std::size_t required) {
  // Fields are checked from left to right and the first failure is returned, so a line with
  // several faults is refused for its leftmost one.
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const Field& field = fields[f];
    if (f >= words.size()) {
      if (f < required) return std::string("the line ends before the ") + field.name;
      // The words ran out at an optional field: those before it have passed, so the line is
      // accepted. The caller must look at the word count before it reads that field.
      return {};
    }
    const std::string& word = words[f];
    const std::string written = "'" + su::printable_excerpt(word) + "'";
    const std::string of_field = std::string(" (the ") + field.name + ")";
    switch (field.kind) {
      case Field::text:
        break;
      case Field::label:
        // A number in the label's place is taken for a surplus value: "0 0 0.5 1" on a KVEC line
        // is refused because of '1'.
        if (su::keyword_number_or_fraction(word)) return "it holds a value too many, " + written;
        break;
      case Field::number:
        if (!su::keyword_number_or_fraction(word)) return written + " is not a number or a fraction" + of_field;
        break;
      case Field::whole:
        if (const std::string why = su::keyword_whole_number_refusal(word); !why.empty()) return why + of_field;
        break;
    }
  }
  if (words.size() > fields.size())
    return "it holds a value too many, '" + su::printable_excerpt(words[fields.size()]) + "'";
  return {};
}

// Three words that fields_refusal took as numbers or fractions, from `first`.
std::array<double, 3> three_values(const std::vector<std::string>& words, std::size_t first) {
  // The results are dereferenced untested, so call this only after fields_refusal came back empty
  // for fields that make these three words numbers.
  return {*su::keyword_number_or_fraction(words[first]), *su::keyword_number_or_fraction(words[first + 1]),
          *su::keyword_number_or_fraction(words[first + 2])};
}

// Shared by the ATOM and the position lines, so both name a bad coordinate in the same words.
constexpr std::array<Field, 3> coordinates{
    {{"x coordinate", Field::number}, {"y coordinate", Field::number}, {"z coordinate", Field::number}}};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string keyword_of(std::string_view line) {
  if (line.empty() || line[0] == '!' || line[0] == '#' || is_blank(line[0])) return {};
  // The cut means that two words alike in their first 13 characters give the same keyword.
  return su::u_case(tlvr::text::cut_to(su::cut_keyword_line(line).keyword, 13));
}

std::string text_after_keyword(std::string_view line) {
  std::string_view rest = su::cut_keyword_line(line).rest;
  std::size_t at = 0;
  while (at < rest.size() && is_blank(rest[at])) ++at;
  // When only blanks follow, `at` equals the size, for which substr gives an empty text and does
  // not throw.
  return std::string(rest.substr(at));
}

Kvec_Line read_kvec_line(std::string_view values) {
  static constexpr std::array<Field, 4> fields{{{"first component", Field::number},
                                                {"second component", Field::number},
                                                {"third component", Field::number},
                                                {"label", Field::label}}};
  Kvec_Line line;
  const std::vector<std::string> words = su::keyword_value_words(values);
  // Three of the four fields are required, which leaves the label optional.
  line.refusal = fields_refusal(words, fields, 3);
  if (!line.refusal.empty()) return line;
  line.k = three_values(words, 0);
  if (words.size() > 3) {
    const std::string& label = words[3];
    // "LD1" becomes "D1" and "X" becomes " X", so a label that is given fills two characters.
    line.label = label.size() >= 2 ? label.substr(label.size() - 2) : " " + label;
  }
  return line;
}

Atom_Line read_atom_line(std::string_view values) {
  static constexpr std::array<Field, 5> fields{{{"label", Field::text},
                                                {"species", Field::text},
                                                coordinates[0],
                                                coordinates[1],
                                                coordinates[2]}};
  Atom_Line line;
  const std::vector<std::string> words = su::keyword_value_words(values);
  // All five fields are required, so an empty refusal guarantees that words[0] to words[4] exist.
  line.refusal = fields_refusal(words, fields, fields.size());
  if (!line.refusal.empty()) return line;
  line.label = words[0];
  line.species = words[1];
  line.xyz = three_values(words, 2);
  return line;
}

Subl_Line read_subl_line(std::string_view values) {
  static constexpr std::array<Field, 2> fields{{{"prefix", Field::text}, {"number of positions", Field::whole}}};
  Subl_Line line;
  const std::vector<std::string> words = su::keyword_value_words(values);
  line.refusal = fields_refusal(words, fields, fields.size());
  if (!line.refusal.empty()) return line;
  line.prefix = words[0];
  // This relies on the refusal check in fields_refusal and this reader accepting the same words.
  line.count = *su::keyword_whole_number(words[1]);
  return line;
}

Position_Line read_position_line(std::string_view text) {
  Position_Line line;
  // substr throws when its start lies past the end, hence the length test; a shorter line gives no
  // words and is refused for its missing x coordinate.
  const std::vector<std::string> words = su::keyword_value_words(text.size() > 4 ? text.substr(4) : std::string_view());
  line.refusal = fields_refusal(words, coordinates, coordinates.size());
  if (line.refusal.empty()) line.xyz = three_values(words, 0);
  return line;
}

Basir_Line read_basir_line(std::string_view values) {
  Basir_Line line;
  bool polar = false;
  for (const std::string& word : su::keyword_value_words(values)) {
    const std::string upper = su::u_case(word);
    // The three tests are independent, so one word can set several options: "AXICEL" asks for
    // axial vectors and for the cell.
    const bool axial = upper.find("AXI") != std::string::npos, cell = upper.find("CEL") != std::string::npos,
               named_polar = upper.find("POL") != std::string::npos;
    // A new record is returned, so options taken from earlier words are dropped.
    if (!axial && !cell && !named_polar) return {false, false, "'" + su::printable_excerpt(word) + "' is not an option"};
    line.axial = line.axial || axial;
    line.in_cell = line.in_cell || cell;
    polar = polar || named_polar;
  }
  // Tested after the loop, so the conflict is found in either order of the words.
  if (line.axial && polar) return {false, false, "it asks for axial and for polar vectors"};
  return line;
}

Spgr_Line read_spgr_line(std::string_view values) {
  Spgr_Line line;
  // The symbol is not split into words as the other lines are, so blanks inside it are kept.
  line.symbol = std::string(su::text_before_remark(values));
  if (line.symbol.empty())
    line.refusal = "the line ends before the symbol";
  else if (line.symbol.size() > spgr_symbol_width)
    line.refusal = "'" + su::printable_excerpt(line.symbol) + "' is longer than " +
                   std::to_string(spgr_symbol_width) + " characters";
  // A symbol that is too long is still in the record, so test `refusal` before using it.
  return line;
}

}  // namespace quellin::smb
