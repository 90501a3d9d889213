// The grammar of the keyword lines that quellin and gquellin share: each
// line whole, with a remark, with tabs, cut after each of its values, with
// a value too many and with a value that is no value of its field.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "quellin_smb_lines.h"

namespace {

namespace smb = quellin::smb;

// What a line routine read, written out, or "refused: " and why.
using Reading = std::function<std::string(std::string_view)>;

// The stream writes six significant digits and drops trailing zeros, so 1/4 reads back as 0.25 and
// 3e1 as 30, and the last-digit error of a double does not show in the comparison.
std::string numbers(const std::array<double, 3>& v) {
  std::ostringstream out;
  out << v[0] << ' ' << v[1] << ' ' << v[2];
  return out.str();
}

// An empty refusal is the sign of an accepted line. The text of the values is built by the caller
// in either case, but it is dropped when the line is refused, so the table never depends on what a
// refused line left in its fields.
std::string or_refused(const std::string& refusal, const std::string& read) {
  return refusal.empty() ? read : "refused: " + refusal;
}

// Takes the text after the keyword, as the ATOM, SUBL and BASIR readings do. The brackets make the
// blanks of the label visible: it is two characters wide and filled from the right, so X becomes '
// X' and GAMMA keeps only its last two letters, MA. Without a label it stays empty.
const Reading kvec = [](std::string_view t) {
  const smb::Kvec_Line l = smb::read_kvec_line(t);
  return or_refused(l.refusal, numbers(l.k) + " [" + l.label + "]");
};
const Reading atom = [](std::string_view t) {
  const smb::Atom_Line l = smb::read_atom_line(t);
  return or_refused(l.refusal, l.label + " " + l.species + " " + numbers(l.xyz));
};
// The count must be a whole number, and the refusal tells 2.5, a number but not a whole one, from
// 'four', which is no number at all.
const Reading subl = [](std::string_view t) {
  const smb::Subl_Line l = smb::read_subl_line(t);
  return or_refused(l.refusal, l.prefix + " " + std::to_string(l.count));
};
// Unlike the readings above, this one gets the line from column 1, since the routine itself skips
// the first four columns. That is why '1.5 0.1 0.2 0.3' gives 0.1 0.2 0.3 with no value too many,
// and why 'At', shorter than the skipped part, ends before x.
const Reading position = [](std::string_view t) {
  const smb::Position_Line l = smb::read_position_line(t);
  return or_refused(l.refusal, numbers(l.xyz));
};
// Without an option the vectors are polar, so an empty text is accepted. Short forms such as axi
// and POL count in any case, but a misspelt word is refused and does not fall back to polar.
const Reading basir = [](std::string_view t) {
  const smb::Basir_Line l = smb::read_basir_line(t);
  return or_refused(l.refusal, std::string(l.axial ? "axial" : "polar") + (l.in_cell ? " cell" : ""));
};
// Takes the whole line. The brackets tell an empty keyword, the answer for remark lines and lines
// that start blank, from a missing result.
const Reading keyword = [](std::string_view t) { return "[" + smb::keyword_of(t) + "]"; };
// Only the separators right after the keyword are dropped, however many blanks there are; commas
// further on stay, as in '0.5,0,0', for the routine of that keyword to split.
const Reading after_keyword = [](std::string_view t) { return "[" + smb::text_after_keyword(t) + "]"; };

TEST(QuellinSmbLines, EachLineHoldsExactlyItsValuesOrIsRefusedNamingTheField) {
  struct Case {
    // Points to one of the readings above, so that a single table can run every routine and
    // compare plain strings.
    const Reading* read;
    std::string text;
    std::string expected;
  };
  // A refusal names the first field that fails, so the lines cut short walk through the fields in
  // order. A comma separates values and is no decimal sign: '0,3' is 0 followed by 3, which makes
  // the 3 the value too many. A number must fill its whole word, so '0x' is refused and not read
  // as 0, and a fraction with denominator 0 is refused too.
  const Case cases[] = {
      // The keyword: the first word from column 1, in any case, ended by a
      // blank, a tab or a comma; none on a remark line or a line that
      // starts blank.
      {&keyword, "KVEC 0 0 0", "[KVEC]"},
      {&keyword, "kvec\t0 0 0", "[KVEC]"},
      {&keyword, "KVEC,0,0,0", "[KVEC]"},
      {&after_keyword, "SPGR,P 21/c", "[P 21/c]"},
      {&after_keyword, "KVEC,0.5,0,0", "[0.5,0,0]"},
      {&keyword, "  KVEC 0 0 0", "[]"},
      {&keyword, "\tKVEC 0 0 0", "[]"},
      {&keyword, "! KVEC 0 0 0", "[]"},
      {&keyword, "#ATOM Fe Fe 0 0 0", "[]"},
      {&keyword, "BASIS AXIAL", "[BASIS]"},
      {&keyword, "FULL_GROUP_IR    2   2  1  1", "[FULL_GROUP_IR]"},
      {&keyword, "", "[]"},
      {&after_keyword, "SPGR  P 21/c", "[P 21/c]"},
      {&after_keyword, "GEN\tx,y,z;-x,y,-z", "[x,y,z;-x,y,-z]"},
      {&after_keyword, "KVEC", "[]"},
      // KVEC
      {&kvec, "1/2 0 0.25 X", "0.5 0 0.25 [ X]"},
      {&kvec, "1/2 0 0.25 GM ! the zone boundary", "0.5 0 0.25 [GM]"},
      {&kvec, "1/2\t0\t0.25\tX", "0.5 0 0.25 [ X]"},
      {&kvec, "0 0 0 GAMMA", "0 0 0 [MA]"},
      {&kvec, "3e1 0 5e-1", "30 0 0.5 []"},
      {&kvec, "", "refused: the line ends before the first component"},
      {&kvec, "1/2", "refused: the line ends before the second component"},
      {&kvec, "1/2 0", "refused: the line ends before the third component"},
      {&kvec, "1/2 0 0.25 X Y", "refused: it holds a value too many, 'Y'"},
      {&kvec, "1/2 0 0.25 0.5", "refused: it holds a value too many, '0.5'"},
      {&kvec, "1/2 0x 0.25 X", "refused: '0x' is not a number or a fraction (the second component)"},
      {&kvec, "1/0 0 0", "refused: '1/0' is not a number or a fraction (the first component)"},
      // ATOM
      {&atom, "Mn1 Mn 0.05 1/4 3e-1", "Mn1 Mn 0.05 0.25 0.3"},
      {&atom, "Mn1 Mn 0.05 1/4 3e-1 ! a remark", "Mn1 Mn 0.05 0.25 0.3"},
      {&atom, "Mn1\tMn\t0.05\t1/4\t3e-1", "Mn1 Mn 0.05 0.25 0.3"},
      {&atom, "", "refused: the line ends before the label"},
      {&atom, "Mn1", "refused: the line ends before the species"},
      {&atom, "Mn1 Mn", "refused: the line ends before the x coordinate"},
      {&atom, "Mn1 Mn 0.05", "refused: the line ends before the y coordinate"},
      {&atom, "Mn1 Mn 0.05 1/4", "refused: the line ends before the z coordinate"},
      {&atom, "Mn1 Mn 0.05 1/4 3e-1 0.4", "refused: it holds a value too many, '0.4'"},
      {&atom, "Mn1 Mn 0.1 0.2 0,3", "refused: it holds a value too many, '3'"},
      {&atom, "Mn1 Mn 0.05 . 0.3", "refused: '.' is not a number or a fraction (the y coordinate)"},
      // SUBL
      {&subl, "Fe 4", "Fe 4"},
      {&subl, "Fe 4 ! four positions", "Fe 4"},
      {&subl, "Fe\t4", "Fe 4"},
      {&subl, "", "refused: the line ends before the prefix"},
      {&subl, "Fe", "refused: the line ends before the number of positions"},
      {&subl, "Fe 4 2", "refused: it holds a value too many, '2'"},
      {&subl, "Fe 2.5", "refused: '2.5' is not a whole number (the number of positions)"},
      {&subl, "Fe four", "refused: 'four' is not a number (the number of positions)"},
      // A position line: columns 1 to 4 are not read.
      {&position, "At   1/2 0 0.125", "0.5 0 0.125"},
      {&position, "    0.1 0.2 0.3 ! the first", "0.1 0.2 0.3"},
      {&position, "At  \t0.1\t0.2\t0.3", "0.1 0.2 0.3"},
      {&position, "1.5 0.1 0.2 0.3", "0.1 0.2 0.3"},
      {&position, "At", "refused: the line ends before the x coordinate"},
      {&position, "At   0.1", "refused: the line ends before the y coordinate"},
      {&position, "At   0.1 0.2", "refused: the line ends before the z coordinate"},
      {&position, "At   0.1 0.2 0.3 0.4", "refused: it holds a value too many, '0.4'"},
      {&position, "At   0.1 y 0.3", "refused: 'y' is not a number or a fraction (the y coordinate)"},
      // BASIR
      {&basir, "", "polar"},
      {&basir, "AXIAL CEL", "axial cell"},
      {&basir, "axi", "axial"},
      {&basir, "POL", "polar"},
      {&basir, "AXIAL ! not in the cell", "axial"},
      {&basir, "AXIAL\tCEL", "axial cell"},
      {&basir, "AXAIL", "refused: 'AXAIL' is not an option"},
      {&basir, "AXIAL POLAR", "refused: it asks for axial and for polar vectors"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the rows that differ,
  // each with its input text.
  for (const Case& c : cases) EXPECT_EQ((*c.read)(c.text), c.expected) << c.text;
}

}  // namespace
