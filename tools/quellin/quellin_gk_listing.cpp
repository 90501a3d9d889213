// The listing of G_k and its irreps: every operator in its standard form
// (translations in [0, 1)) with the phase correction of its matrices that
// the change of translation implies, its x,y,z form, symmetry-element,
// international and Seitz symbols, the matrices in numeric form and in the
// symbolic form module:phase with the table of phase constants; then the
// determinants and characters the site analysis reads.
#include <cctype>  // isdigit
#include <cmath>   // cos, floor, lround, sin
#include <map>

#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace quellin {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
namespace su = tlvr::string_utilities;
namespace mg = tlvr::math_general;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

constexpr float two_pi = 6.2831853f;
// This tolerance serves two quantities: the distance between phases counted in fractions of 2 pi,
// and the size of an imaginary part below which an element gets no phase symbol.
constexpr float phase_match = 0.001f;

// Seitz translation letters of the fractions 1/2 ... 7/8.
constexpr std::array<std::string_view, 11> fraction_texts = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                             "5/6", "1/8", "3/8", "5/8", "7/8"};
// Paired by position with fraction_texts, so both lists must keep the same length and order: 1/2
// gives p, 1/4 gives s and 7/8 gives z.
constexpr std::string_view fraction_letters = "pqrstuvwxyz";
// Letters given to new phases, in this order.
constexpr std::string_view phase_letters = "abcdefghkmnopqrstuvw";

// The distinct complex phases met in the matrices with their symbols.
struct Phase_Entry {
  // In fractions of 2 pi, within [0, 1); the value of the first element met stands for the later
  // ones that match it.
  float phase;
  std::string symbol;  // two characters
};

void listing(std::string_view text) { fio::write_record(listing_unit, text); }

// The fractional part of a phase in fractions of 2 pi, in [0, 1).
float reduced_phase(float p) {
  // Taking the floor rather than cutting the decimals also brings negative phases into range:
  // -0.25 gives 0.75.
  float r = p - std::floor(p);
  // For a tiny negative p the float difference can round up to exactly 1; this step turns it into
  // 0 and keeps the upper bound open.
  if (r >= 1.0f) r -= 1.0f;
  return r;
}

std::string without_blanks(std::string_view text) { return std::string(trimmed(su::pack_string(text))); }

// The Seitz symbol {orientation|translation letters} of an operator.
std::string seitz_symbol(const std::string& symbol, const std::string& intl, const std::string& kov) {
  // Translation part from the three components of the x,y,z form.
  const std::size_t first = symbol.find(',');
  // The first and last commas delimit the three components. With fewer than two commas they
  // coincide or are absent, and the translation part stays empty.
  const std::size_t last = symbol.rfind(',');
  std::string fields;
  if (first != std::string::npos && last != first) {
    for (const std::string& component :
         {symbol.substr(0, first), symbol.substr(first + 1, last - first - 1), symbol.substr(last + 1)}) {
      // The slash marks a fractional translation. From x,-y,z+1/2 the fields become 0, 0 and p,
      // which end up as |00p} once the blanks are taken out.
      const std::size_t slash = component.find('/');
      if (slash == std::string::npos) {
        fields += " 0";
        continue;
      }
      // The fraction is found by walking outwards from the slash over the digits on both sides: in
      // z+1/2 this isolates 1/2 and leaves the character before it as the sign.
      std::size_t begin = slash;
      while (begin > 0 && std::isdigit(static_cast<unsigned char>(component[begin - 1]))) --begin;
      std::size_t end = slash + 1;
      while (end < component.size() && std::isdigit(static_cast<unsigned char>(component[end]))) ++end;
      const std::string fraction = component.substr(begin, end - begin);
      // Only a minus is kept; a plus becomes a blank and disappears when the field is packed.
      const char sign = begin > 0 && component[begin - 1] == '-' ? '-' : ' ';
      // The question mark remains when the fraction is none of the tabulated ones, so the symbol
      // still shows that a translation is there.
      char letter = '?';
      for (std::size_t f = 0; f < fraction_texts.size(); ++f)
        if (fraction == fraction_texts[f]) letter = fraction_letters[f];
      fields += std::string(1, sign) + letter;
    }
  }
  // Rotation part: the orientation label of the element.
  std::string label = kov.substr(0, kov.find("->"));
  // Only the first two commas, those between the three direction indices, become blanks; a later
  // one stays. A label 3(1,1,1) thus becomes 3_111 after packing.
  int commas = 0;
  for (char& c : label) {
    if (c == '(') c = '_';
    else if (c == ')') c = ' ';
    else if (c == ',' && commas < 2) {
      c = ' ';
      ++commas;
    }
  }
  (void)intl;
  return tlvr::text::cut_to("{" + without_blanks(label) + without_blanks("|" + fields + "}"), 15);
}

// One part of a numeric cell: without decimals when integral.
std::string number_text(float x) {
  // The blanks with which the fixed-width formats pad the number are left in; numeric_cell packs
  // them out.
  if (mg::zbelongn(x)) return fio::fmt("(i4)", static_cast<int>(std::lround(x)));
  return fio::fmt("(f8.4)", x);
}

// Builds the cell as real part, then imaginary part with an i. The pair 0.5 and -0.866 gives
// 0.5000-0.8660i, while 0 and 1 give just i.
std::string numeric_cell(float re, float im) {
  std::string cell;
  if (mg::negligibler(im)) {
    cell = number_text(re);
  } else {
    // A negligible real part is left out only when there is an imaginary part; a zero element
    // takes the other branch and is still written as 0.
    const bool with_re = !mg::negligibler(re);
    if (with_re) cell = number_text(re);
    std::string imaginary;
    if (mg::zbelongn(im) && std::lround(im) == 1)
      imaginary = "i";
    else if (mg::zbelongn(im) && std::lround(im) == -1)
      imaginary = "-i";
    else
      imaginary = without_blanks(number_text(im)) + "i";
    // A negative imaginary part brings its own minus, so a joining plus is needed only for a
    // positive one that follows a real part.
    if (with_re && im > 0.0f) imaginary = "+" + imaginary;
    cell += imaginary;
  }
  cell = without_blanks(cell);
  // The blank takes the place a minus sign would occupy.
  if (cell.empty() || cell[0] != '-') cell = " " + cell;
  return cell;
}

// The symbolic cell: module:symbol for a complex value, the real value
// otherwise.
std::string symbolic_cell(float module, float re, float im, const std::string& symbol) {
  // The sign of a complex value is carried by its phase symbol, so the module is written unsigned
  // and, when not whole, with one decimal.
  if (!mg::negligibler(im)) {
    const std::string m = mg::zbelongn(module) ? std::to_string(std::lround(module)) : fio::fmt("(f0.1)", module);
    return without_blanks(m) + ":" + symbol;
  }
  // Real values keep their sign here: module 1 with phase 0.5 is listed as -1, without any symbol.
  if (mg::zbelongn(re)) return std::to_string(std::lround(re));
  return fio::fmt("(f6.3)", re);
}

// A text in a field of w characters: right-justified when shorter, its
// first w characters when longer.
std::string in_field(const std::string& text, std::size_t w) {
  if (text.size() >= w) return text.substr(0, w);
  return std::string(w - text.size(), ' ') + text;
}

// Adding half a turn to a phase multiplies its factor by -1, so the partner's symbol is the same
// letter with the other sign. Symbols that begin with a digit come back unchanged.
std::string flipped(const std::string& symbol) {
  if (symbol.size() == 2 && symbol[0] == ' ') return "-" + symbol.substr(1);
  if (symbol.size() == 2 && symbol[0] == '-') return " " + symbol.substr(1);
  return symbol;
}

// A two-character symbol of the n-th new phase (from 1): the letters a .. w,
// then pairs of a digit and a letter that no other phase uses.
std::string new_phase_symbol(std::size_t n) {
  // The twenty letters leave out i, which phase_symbol gives to the quarter turn.
  if (n <= phase_letters.size()) return std::string(" ") + phase_letters[n - 1];
  // Counts from 0 the phases beyond the single letters: n = 21 gives 1a, and n = 45 gives extra
  // 24, hence digit 2 and the fifth letter, 2e.
  const std::size_t extra = n - phase_letters.size() - 1;
  const std::size_t digit = extra / phase_letters.size() + 1;
  // Two characters hold one digit and one letter, which is enough up to n = 200.
  if (digit > 9) return "??";
  return std::string(1, static_cast<char>('0' + digit)) + phase_letters[extra % phase_letters.size()];
}

// A plain symbol has its first character free for a sign; in a digit and letter pair that place is
// taken.
bool is_plain_symbol(const std::string& s) { return s.size() == 2 && (s[0] == ' ' || s[0] == '-'); }

// The symbol of a complex phase p, added to the list when it is new.
std::string phase_symbol(float p, std::vector<Phase_Entry>& phases) {
  // The first entry within the tolerance wins, so a phase once listed keeps its symbol for the
  // whole run of the list.
  const Phase_Entry* known = nullptr;
  for (const Phase_Entry& e : phases)
    if (std::fabs(e.phase - p) <= phase_match) {
      known = &e;
      break;
    }
  if (known) return known->symbol;
  // The number counts every entry, including those named i or by the sign of a partner. Letters
  // may therefore be skipped, but two entries never draw the same new letter.
  std::string symbol = new_phase_symbol(phases.size() + 1);
  // Quarter and three-quarter turns are the factors i and -i, and these replace the letter just
  // drawn.
  if (std::fabs(p - 0.25f) <= phase_match) symbol = " i";
  if (std::fabs(p - 0.75f) <= phase_match) symbol = "-i";
  for (const Phase_Entry& e : phases)
    if (std::fabs(std::fabs(p - e.phase) - 0.5f) <= phase_match) {
      // A phase half a turn from a listed one takes that entry's letter with the sign changed: if
      // 0.125 is a, then 0.625 becomes -a. When the partner has a digit symbol the new phase keeps
      // its own.
      if (is_plain_symbol(e.symbol)) symbol = flipped(e.symbol);
      break;
    }
  phases.push_back({p, symbol});
  return symbol;
}

struct Operator_Texts {
  std::string intl;   // op_intl_symbol, 40 characters
  std::string seitz;  // op_seitz, 15 characters
};

}  // namespace

// Works in place on the shared operator and irrep tables, so k, the operators and the irreps must
// be set before the call. The first loop over operators has to finish before the symbolic table
// starts, because it fills the headings, the symbols and the corrected phases used there; the
// characters come last for the same reason.
void List_Gk_Irreps() {
  listing("");
  listing(" " + std::string(58, '-'));
  fio::write_formatted(listing_unit, "(a,i3)", " => Number of elements of G_k: ", n_ops);
  fio::write_formatted(listing_unit, "(a,i3)", " => Number of irreducible representations of G_k: ", n_irreps);
  {
    std::vector<int> dims;
    for (int nu = 1; nu <= n_irreps; ++nu) dims.push_back(irrep_dim(nu));
    std::string line = " => Dimensions: ";
    for (std::size_t i = 0; i < dims.size(); ++i) {
      // Twenty dimensions go on a line; the sixteen blanks of a continuation are as wide as the
      // heading, so the columns stay aligned.
      if (i > 0 && i % 20 == 0) {
        listing(line);
        line = std::string(16, ' ');
      }
      line += fio::fmt("(i2)", dims[i]);
    }
    listing(line);
  }
  listing("");
  listing(" => Symmetry elements of G_k and irreps:");
  listing("    Symmetry elements reduced to the standard form (positive translations < 1) ");
  listing("    The matrices of IRreps have been multiplied by the appropriate phase factor");
  listing("");

  std::vector<Operator_Texts> texts(static_cast<std::size_t>(n_ops));
  // Kept in order of first appearance, which fixes both the letters given and the order of the
  // closing list of constants.
  std::vector<Phase_Entry> phases;
  // Symbols of the complex elements, by irrep, operator, row and column.
  std::map<std::array<int, 4>, std::string> symbols;

  for (int g = 1; g <= n_ops; ++g) {
    Vec3f t = op_trans(g);
    // Changes t itself and returns the lattice vector that was added to it, which the phase
    // correction below needs.
    const Vec3f n = reduce_into_cell(t);
    op_trans(g) = t;
    // A lattice translation n acts as exp(2 pi i k.n), so moving the operator by n adds k.n to the
    // phase of its matrices. With k = (1/2, 0, 0) and a translation of -1/2 along x, n is (1, 0,
    // 0) and the shift 0.5 reverses the sign of the matrix.
    op_phase_shift(g) = kvec[0] * n[0] + kvec[1] * n[1] + kvec[2] * n[2];
    const Mat3i& r = op_rot(g);
    // Made from the reduced translation, so that the symbol agrees with the stored operator.
    op_symbol(g) = cs::get_symsymbi(r, t, 30);
    const std::string kov = pad_to(cs::get_symkov(r), 30);
    cs::init_err_symm();
    Operator_Texts& text = texts[zero_based(g)];
    text.intl = pad_to(cs::symmetry_symbol_xyz(op_symbol(g), 40), 40);
    text.seitz = seitz_symbol(std::string(trimmed(op_symbol(g))), text.intl, kov);

    listing(" -> " + op_label(g) + ":  " + pad_to(op_symbol(g), 25) + ": " + kov + "  Int. symbol: " +
            std::string(trimmed(text.intl)));
    fio::write_formatted(listing_unit, "(a,f8.4)", "    Phase factor for correcting input data:", op_phase_shift(g));
    for (int nu = 1; nu <= n_irreps; ++nu) {
      const int d = irrep_dim(nu);
      fio::write_formatted(listing_unit, "(a,i2,a)", "    Matrix of IRrep(", nu, "):");
      for (int a = 1; a <= d; ++a) {
        std::string row = std::string(20, ' ');
        int in_line = 0;
        for (int b = 1; b <= d; ++b) {
          const float p = reduced_phase(irrep_phase(a, b, nu, g) + op_phase_shift(g));
          // The corrected phase replaces the input one, so the shift must not be added again
          // further down.
          irrep_phase(a, b, nu, g) = p;
          const float m = irrep_module(a, b, nu, g);
          const float re = m * std::cos(two_pi * p);
          const float im = m * std::sin(two_pi * p);
          // Real elements, and zero ones whatever their phase, get no symbol; otherwise the list
          // of constants would fill with phases the table never shows.
          if (std::fabs(im) > phase_match) symbols[{nu, g, a, b}] = phase_symbol(p, phases);
          // Six cells fill a line; a longer matrix row runs on under the same indent.
          if (in_line == 6) {
            listing(row);
            row = std::string(20, ' ');
            in_line = 0;
          }
          row += " " + std::string(trimmed(numeric_cell(re, im))) + " ";
          ++in_line;
        }
        listing(row);
      }
    }
  }

  // The symbolic table.
  listing("");
  listing("    " + std::string(77, '='));
  listing("    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
  listing("    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
  listing("    " + std::string(77, '='));
  listing("   ");
  listing("   In this section the translations associated to Seitz symbols are simplified as");
  {
    std::string fractions = "      ";
    std::string letters = "      ";
    for (std::size_t f = 0; f < fraction_texts.size(); ++f) {
      fractions += in_field(std::string(fraction_texts[f]), 3) + "  ";
      letters += in_field(std::string(1, fraction_letters[f]), 3) + "  ";
    }
    listing(fractions);
    listing(letters);
  }
  listing("   ");
  listing("   The rotational part of the Seitz symbols gives the orientation of the symmetry element");
  listing("   as it is labelled in the published numbering of the point operations. The international");
  listing("   symbols may be truncated in the table below. The complete international symbols can be found in the previous list.");
  // Each operator column is 14 characters wide, and one more such width covers the irrep labels.
  const std::string separator(static_cast<std::size_t>(n_ops + 1) * 14, '-');
  listing(separator);
  listing("  Ireps               Symmetry operators ->");
  {
    std::string intl = "    v     ";
    std::string seitz = "    v     ";
    std::string numbers = "    v     ";
    for (int g = 1; g <= n_ops; ++g) {
      intl += pad_to(texts[zero_based(g)].intl, 14);
      seitz += pad_to(texts[zero_based(g)].seitz, 14);
      numbers += fio::fmt("(a,i2,a)", "   Symm(", g, ")   ");
    }
    listing(intl);
    listing(seitz);
    listing(numbers);
  }
  listing(separator);
  for (int nu = 1; nu <= n_irreps; ++nu) {
    const int d = irrep_dim(nu);
    // Integer division shares one operator column among d cells: widths 12, 6, 4, 3 and 2 for d =
    // 1, 2, 3, 4 and 6, which with the two closing blanks make 14 each time. Longer texts are cut
    // by in_field, so for d = 3 the value -0.500 is shown as -0.5.
    const std::size_t w = static_cast<std::size_t>(11 / d + 1);
    listing("");
    for (int a = 1; a <= d; ++a) {
      // The blanks of the later rows match the eleven characters of the irrep label.
      std::string row = a == 1 ? fio::fmt("(a,i2,a)", " IRrep(", nu, "):") : std::string(11, ' ');
      for (int g = 1; g <= n_ops; ++g) {
        for (int b = 1; b <= d; ++b) {
          const float p = irrep_phase(a, b, nu, g);
          const float m = irrep_module(a, b, nu, g);
          const float re = m * std::cos(two_pi * p);
          const float im = m * std::sin(two_pi * p);
          // The key is the one used while the matrices were listed; real elements are absent from
          // the map, and their cell is written without a symbol.
          const auto symbol = symbols.find({nu, g, a, b});
          row += in_field(symbolic_cell(m, re, im, symbol == symbols.end() ? "  " : symbol->second), w);
        }
        row += "  ";
      }
      listing(row);
    }
  }

  // The constants.
  listing(" ");
  listing(" ");
  listing(" " + std::string(62, '-'));
  listing(" List of constants and phase factors defined in the above table");
  listing(" " + std::string(62, '-'));
  listing(" ");
  fio::write_formatted(listing_unit, "(a,f8.5,a,f8.5,a,f8.5,a)", " The propagation vector is k=(", kvec[0], ",",
                       kvec[1], ",", kvec[2], ")");
  for (const Phase_Entry& e : phases) {
    std::string exponent = su::get_fraction_2dig(e.phase);
    // A leading plus gives way to a blank, so the width of the exponent does not change.
    if (!exponent.empty() && exponent[0] == '+') exponent[0] = ' ';
    fio::write_formatted(listing_unit, "(a,a,a,f8.5,a,f8.5,a,f8.5,a,a)", "  Phase factor: ", e.symbol,
                         " = exp{2.pi.i.", e.phase, "} = (", std::cos(two_pi * e.phase), ",",
                         std::sin(two_pi * e.phase), ")     Exponent(fraction 2pi) = ", exponent);
  }

  // Determinants and characters with the corrected phases.
  for (int g = 1; g <= n_ops; ++g) {
    // This is +1 for a proper rotation and -1 for an operation containing an inversion or
    // reflection, the extra sign by which axial and polar vectors differ.
    op_det(g) = tlvr::math_3d::determ_a_i(op_rot(g));
    for (int nu = 1; nu <= n_irreps; ++nu) {
      float re = 0.0f;
      float im = 0.0f;
      for (int a = 1; a <= irrep_dim(nu); ++a) {
        // The trace is summed as real and imaginary parts from module and phase: two diagonal
        // elements of module 1 with phases 0.25 and 0.75 cancel to a character of 0.
        re += irrep_module(a, a, nu, g) * std::cos(two_pi * irrep_phase(a, a, nu, g));
        im += irrep_module(a, a, nu, g) * std::sin(two_pi * irrep_phase(a, a, nu, g));
      }
      irrep_char_re(nu, g) = re;
      irrep_char_im(nu, g) = im;
    }
  }
}

}  // namespace quellin
