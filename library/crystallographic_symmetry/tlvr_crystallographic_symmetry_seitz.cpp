// Tables of the 48 cubic and 24 hexagonal operations, and the Seitz and
// symmetry-element symbols written from them.
#include <cmath>  // fabs
#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_fixed_text.h"                  // trimmed, stripped
#include "tlvr_one_based.h"                   // zero_based
#include "tlvr_string_utilities.h"  // get_fraction_2dig

namespace tlvr::crystallographic_symmetry {

// Turns a rotation matrix or an operation number into printable symbols by table lookup. The
// triplet, element and h-label tables of one axis system share one order, so a single number picks
// matching entries and reordering one table means reordering the others. get_symel and get_symkov
// start from a matrix, which operation_entry converts to that number; get_seitz and
// get_seitz_symbol take a number from their caller. The module flag Hexa_Axes is read afresh at
// each call, so a number keeps its meaning only while the flag stays as it was when the number was
// obtained.
const std::array<std::string_view, 48> xyz_cub = {
    "( x, y, z)", "(-x,-y, z)", "(-x, y,-z)", "( x,-y,-z)",
    "( z, x, y)", "( z,-x,-y)", "(-z,-x, y)", "(-z, x,-y)",
    "( y, z, x)", "(-y, z,-x)", "( y,-z,-x)", "(-y,-z, x)",
    "( y, x,-z)", "(-y,-x,-z)", "( y,-x, z)", "(-y, x, z)",
    "( x, z,-y)", "(-x, z, y)", "(-x,-z,-y)", "( x,-z, y)",
    "( z, y,-x)", "( z,-y, x)", "(-z, y, x)", "(-z,-y,-x)",
    "(-x,-y,-z)", "( x, y,-z)", "( x,-y, z)", "(-x, y, z)",
    "(-z,-x,-y)", "(-z, x, y)", "( z, x,-y)", "( z,-x, y)",
    "(-y,-z,-x)", "( y,-z, x)", "(-y, z, x)", "( y, z,-x)",
    "(-y,-x, z)", "( y, x, z)", "(-y, x,-z)", "( y,-x,-z)",
    "(-x,-z, y)", "( x,-z,-y)", "( x, z, y)", "(-x, z,-y)",
    "(-z,-y, x)", "(-z, y,-x)", "( z,-y,-x)", "( z, y, x)",
};

const std::array<std::string_view, 48> symel_cub = {
    "  1           ", "  2 ( 0, 0, z)", "  2 ( 0, y, 0)", "  2 ( x, 0, 0)",
    " 3+ ( x, x, x)", " 3+ (-x, x,-x)", " 3+ ( x,-x,-x)", " 3+ (-x,-x, x)",
    " 3- ( x, x, x)", " 3- ( x,-x,-x)", " 3- (-x,-x, x)", " 3- (-x, x,-x)",
    "  2 ( x, x, 0)", "  2 ( x,-x, 0)", " 4- ( 0, 0, z)", " 4+ ( 0, 0, z)",
    " 4- ( x, 0, 0)", "  2 ( 0, y, y)", "  2 ( 0, y,-y)", " 4+ ( x, 0, 0)",
    " 4+ ( 0, y, 0)", "  2 ( x, 0, x)", " 4- ( 0, y, 0)", "  2 (-x, 0, x)",
    " -1           ", "  m ( x, y, 0)", "  m ( x, 0, z)", "  m ( 0, y, z)",
    "-3+ ( x, x, x)", "-3+ (-x, x,-x)", "-3+ ( x,-x,-x)", "-3+ (-x,-x, x)",
    "-3- ( x, x, x)", "-3- ( x,-x,-x)", "-3- (-x,-x, x)", "-3- (-x, x,-x)",
    "  m ( x,-x, z)", "  m ( x, x, z)", "-4- ( 0, 0, z)", "-4+ ( 0, 0, z)",
    "-4- ( x, 0, 0)", "  m ( x, y,-y)", "  m ( x, y, y)", "-4+ ( x, 0, 0)",
    "-4+ ( 0, y, 0)", "  m (-x, y, x)", "-4- ( 0, y, 0)", "  m ( x, y, x)",
};

// The labels follow the order of xyz_cub and not their own digits: entry 2, (-x,-y, z), is h4 and
// entry 4, ( x,-y,-z), is h2.
const std::array<std::string_view, 48> kov_cub = {
    " h1", " h4", " h3", " h2", " h9", "h10", "h12", "h11",
    " h5", " h7", " h6", " h8", "h16", "h13", "h15", "h14",
    "h20", "h18", "h17", "h19", "h24", "h23", "h22", "h21",
    "h25", "h28", "h27", "h26", "h33", "h34", "h36", "h35",
    "h29", "h31", "h30", "h32", "h40", "h37", "h39", "h38",
    "h44", "h42", "h41", "h43", "h48", "h47", "h46", "h45",
};

const std::array<std::string_view, 24> xyz_hex = {
    "( x  ,   y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)", "(-x  ,  -y, z)",
    "(   y,-x+y, z)", "( x-y, x  , z)", "(   y, x  ,-z)", "( x-y,  -y,-z)",
    "(-x  ,-x+y,-z)", "(  -y,-x  ,-z)", "(-x+y,   y,-z)", "( x  , x-y,-z)",
    "(-x  ,  -y,-z)", "(   y,-x+y,-z)", "( x-y, x  ,-z)", "( x  ,   y,-z)",
    "(  -y, x-y,-z)", "(-x+y,-x  ,-z)", "(  -y,-x  , z)", "(-x+y,   y, z)",
    "( x  , x-y, z)", "(   y, x  , z)", "( x-y,  -y, z)", "(-x  ,-x+y, z)",
};

const std::array<std::string_view, 24> mag_hex = {
    "( Mx   ,    My, Mz)", "(   -My, Mx-My, Mz)", "(-Mx+My,-Mx   , Mz)", "(-Mx   ,   -My, Mz)",
    "(    My,-Mx+My, Mz)", "( Mx-My, Mx   , Mz)", "(    My, Mx   ,-Mz)", "( Mx-My,   -My,-Mz)",
    "(-Mx   ,-Mx+My,-Mz)", "(   -My,-Mx   ,-Mz)", "(-Mx+My,    My,-Mz)", "( Mx   , Mx-My,-Mz)",
    "(-Mx   ,   -My,-Mz)", "(    My,-Mx+My,-Mz)", "( Mx-My, Mx   ,-Mz)", "( Mx   ,    My,-Mz)",
    "(   -My, Mx-My,-Mz)", "(-Mx+My,-Mx   ,-Mz)", "(   -My,-Mx   , Mz)", "(-Mx+My,    My, Mz)",
    "( Mx   , Mx-My, Mz)", "(    My, Mx   , Mz)", "( Mx-My,   -My, Mz)", "(-Mx   ,-Mx+My, Mz)",
};

const std::array<std::string_view, 24> symel_hex = {
    "  1           ", " 3+ ( 0, 0, z)", " 3- ( 0, 0, z)", "  2 ( 0, 0, z)",
    " 6- ( 0, 0, z)", " 6+ ( 0, 0, z)", "  2 ( x, x, 0)", "  2 ( x, 0, 0)",
    "  2 ( 0, y, 0)", "  2 ( x,-x, 0)", "  2 ( x,2x, 0)", "  2 (2x, x, 0)",
    " -1           ", "-3+ ( 0, 0, z)", "-3- ( 0, 0, z)", "  m ( x, y, 0)",
    "-6- ( 0, 0, z)", "-6+ ( 0, 0, z)", "  m ( x,-x, z)", "  m ( x,2x, z)",
    "  m (2x, x, z)", "  m ( x, x, z)", "  m ( x, 0, z)", "  m ( 0, y, z)",
};

const std::array<std::string_view, 24> kov_hex = {
    " h1", " h3", " h5", " h4", " h6", " h2", "h11", " h9",
    " h7", " h8", "h12", "h10", "h13", "h15", "h17", "h16",
    "h18", "h14", "h23", "h21", "h19", "h20", "h24", "h22",
};

// A number valid for xyz_cub selects a different operation here: entry 2 is 4x, while entry 2 of
// xyz_cub is (-x,-y, z), the 2z found here as entry 10. The result of operation_entry must
// therefore not be used as an index into this table.
const std::array<std::string_view, 48> seitz_cub = {
    "1", "4x", "4x-1", "4y", "4y-1", "4z", "4z-1", "2x",
    "2y", "2z", "2xy", "2-xy", "2yz", "2-yz", "2xz", "2-xz",
    "3xyz", "3xyz-1", "3-xyz", "3-xyz-1", "3x-yz", "3x-yz-1", "3xy-z", "3xy-z-1",
    "-1", "-4x", "-4x-1", "-4y", "-4y-1", "-4z", "-4z-1", "mx",
    "my", "mz", "mxy", "m-xy", "myz", "m-yz", "mxz", "m-xz",
    "-3xyz", "-3xyz-1", "-3-xyz", "-3-xyz-1", "-3x-yz", "-3x-yz-1", "-3xy-z", "-3xy-z-1",
};

// The order differs from xyz_hex as well: entry 2 is 6z, while entry 2 of symel_hex is a threefold
// rotation.
const std::array<std::string_view, 24> seitz_hex = {
    "1", "6z", "3z", "2z", "3z-1", "6z-1", "2x", "2xy",
    "2y", "21", "22", "23", "-1", "-6z", "-3z", "mz",
    "-3z-1", "-6z-1", "mx", "mxy", "my", "m1", "m2", "m3",
};

// The moment text of a cubic entry is its triplet with "M" before each letter.
const std::array<std::string, 48> mag_cub = [] {
  std::array<std::string, 48> texts;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    std::string t;
    for (char c : xyz_cub[k]) {
      if (c == 'x' || c == 'y' || c == 'z') t += 'M';
      t += c;
    }
    // "(-x,-y, z)" becomes "(-Mx,-My, Mz)", 13 characters, and six blanks bring it to the 19 of
    // the mag_hex entries, so that both tables give columns of one width.
    texts[k] = text::pad_to(t, 19);
  }
  return texts;
}();

// Value k belongs to text k of trans_frac_text, so the two arrays must be changed together.
// Neighbouring values lie at least 1/24 apart.
const std::array<float, 16> trans_frac = {0.0f,       0.5f,       1.0f / 3.0f, 2.0f / 3.0f, 0.25f,  0.75f,
                                          1.0f / 6.0f, 5.0f / 6.0f, 0.125f,     0.375f,     0.625f, 0.875f,
                                          1.0f,       2.0f,       3.0f,        4.0f};
const std::array<std::string_view, 16> trans_frac_text = {" 0 ", "1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "5/6",
                                                          "1/8", "3/8", "5/8", "7/8", "1  ", "2  ", "3  ", "4  "};

namespace detail {

// Maps a rotation to its entry number in the tables of the current axes, or 0 when searchop finds
// none. The reference list holds the cubic rotations at 1 to 24 and the hexagonal ones at 25 to
// 36; the sign of index tells a plain rotation from one combined with the inversion.
int operation_entry(const Mat3<int>& rotation) {
  int index = 0;
  if (Hexa_Axes) {
    searchop(rotation, 25, 36, index);
    if (index == 0) return 0;
    // Index 28 gives entry 4, the twofold axis along z, and -28 gives entry 16, the mirror ( x, y,
    // 0).
    return index > 0 ? index - 24 : -index - 12;
  }
  searchop(rotation, 1, 24, index);
  if (index == 0) return 0;
  // Index 2 stays entry 2, and -2 becomes entry 26, the mirror ( x, y, 0).
  return index > 0 ? index : -index + 24;
}

}  // namespace detail

using detail::operation_entry;

std::string get_seitz(int n, const Vec3<float>& t) {
  const int count = Hexa_Axes ? 24 : 48;
  if (n < 1 || n > count) return {};
  const std::string_view triplet = Hexa_Axes ? xyz_hex[zero_based(n)] : xyz_cub[zero_based(n)];
  // The substr drops the first and last character of the triplet, its parentheses, and keeps the
  // inner blanks that hold the columns.
  std::string result = "{" + std::string(triplet.substr(1, triplet.size() - 2)) + "|";
  for (float tj : t) {
    for (std::size_t k = 0; k < trans_frac.size(); ++k) {
      // The tolerance is far below the spacing of the fractions, so at most one of them can match.
      // The comparison uses the magnitude and the sign is written separately: -0.5 gives "-1/2"
      // and 0.5 gives " 1/2".
      if (std::fabs(trans_frac[k] - std::fabs(tj)) < 2.0e-4f) {
        result += tj < 0.0f ? '-' : ' ';
        result += trans_frac_text[k];
        break;
      }
    }
  }
  return result + "}";
}

// Joins the label and the three stripped fractions with commas, then filters the assembled text.
// In cubic axes n = 10 with t = (0, 0, 1/2) gives "(2z|0,0,1/2)", and time_flag -1 puts the prime
// after the closing parenthesis; other values of time_flag add nothing.
std::string get_seitz_symbol(int n, int time_flag, const Vec3<float>& t) {
  const int count = Hexa_Axes ? 24 : 48;
  if (n < 1 || n > count) return {};
  const std::string_view label = Hexa_Axes ? seitz_hex[zero_based(n)] : seitz_cub[zero_based(n)];
  std::string fractions;
  for (int j = 0; j < 3; ++j) {
    if (j > 0) fractions += ',';
    fractions += text::stripped(string_utilities::get_fraction_2dig(t[j]));
  }
  std::string result;
  // Blanks and plus signs go, but minus signs stay, since labels such as "3xy-z-1" and negative
  // fractions depend on them.
  for (char c : "(" + std::string(label) + "|" + fractions + ")")
    if (c != ' ' && c != '+') result += c;
  if (time_flag == -1) result += '\'';
  return result;
}

std::string get_symel(const Mat3<int>& rotation) {
  const int k = operation_entry(rotation);
  // Entry 0 has to be caught before zero_based is applied, as it has no place in the table; the 14
  // blanks keep the column width of a found symbol.
  if (k == 0) return std::string(14, ' ');
  return std::string(Hexa_Axes ? symel_hex[zero_based(k)] : symel_cub[zero_based(k)]);
}

// The width is 14 for the element, 4 for the arrow and 3 for the label, which is where the 21
// blanks of the failed lookup come from.
std::string get_symkov(const Mat3<int>& rotation) {
  const int k = operation_entry(rotation);
  if (k == 0) return std::string(21, ' ');
  if (Hexa_Axes) return std::string(symel_hex[zero_based(k)]) + " -> " + std::string(kov_hex[zero_based(k)]);
  return std::string(symel_cub[zero_based(k)]) + " -> " + std::string(kov_cub[zero_based(k)]);
}

}  // namespace tlvr::crystallographic_symmetry
