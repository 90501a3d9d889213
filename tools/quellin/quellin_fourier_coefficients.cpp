// The Fourier coefficients Sk(j) of the atoms of a site as symbolic linear
// combinations u, v, w, ... of the basis functions of one irrep, with a
// common constant taken out and, when the real and imaginary parts share
// their vector, written as one complex factor with its phase; and the block
// of lines of the irrep for a magnetic phase of the engine's control file
// (SYMM, BASR and BASI per atom).
#include <cmath>  // abs, atan2, lround
#include <complex>
#include <optional>
#include <vector>

#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace quellin {

namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;
namespace su = tlvr::string_utilities;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

// Longest component expression, in characters, that too_long lets through; a longer one makes
// Write_Fourier_Coefficients give up the output of the whole irrep.
constexpr std::size_t expression_width = 40;
constexpr std::size_t line_width = 256;
// A BASR or BASI line is read by the engine's control-file reader, which
// takes lines of up to 512 characters: twelve basis functions of real-valued
// triples (as the four-dimensional irreps of hexagonal groups give) fit.
constexpr std::size_t basis_line_width = 512;
// Factor_Common_Symbol leaves the vector as it is when one component has more signs, or more
// occurrences of the symbol, than this.
constexpr std::size_t max_signs = 6;

std::string packed(std::string_view text) { return std::string(trimmed(su::pack_string(text))); }

// Symbols are two characters each, so constant m starts at offset 2m-2: m = 1 reads offsets 0 and
// 1, m = 3 reads offsets 4 and 5. Factor_Common_Symbol and simplified_coefficient rely on this
// fixed width.
std::string constant_symbol(int m) { return std::string(constant_symbols.substr(zero_based(2 * m - 1), 2)); }

// The coefficient of a term: the digit of an integer other than 1, written in full above 9.
std::string coefficient_digits(long m) { return m == 1 ? std::string() : std::to_string(m); }

// What one part (real or imaginary) of the basis functions gives at one atom:
// the BASR or BASI line and the three component expressions.
struct Part_Terms {
  std::string bas_line;
  std::array<std::string, 3> components;
  // Stays false when the part vanishes at the atom. The component strings are then left empty
  // instead of "0", and the caller must not print them.
  bool any_term = false;
};

// Walks the basis functions once and builds both outputs together. Each function adds one triple
// to the BASR or BASI line, even a zero one, so triple n belongs to function n on both lines. The
// expressions receive only the non-zero terms: a first function (1,-2,0) gives " u", "-2u" and
// "0".
Part_Terms part_terms(std::string_view keyword, int j, bool imaginary) {
  Part_Terms out;
  out.bas_line = std::string(keyword);
  for (int n = 1; n <= n_basis; ++n) {
    const char symbol = coefficient_symbols[zero_based(n)];
    std::array<float, 3> x{};
    for (int i = 1; i <= 3; ++i) {
      // Components of atom j occupy rows 3j-2 to 3j of the column, so atom 2 reads rows 4 to 6.
      const std::complex<float> z = basis_vec(3 * (j - 1) + i, n);
      x[zero_based(i)] = imaginary ? z.imag() : z.real();
    }
    // The test covers the whole triple and uses the tolerance that Basis_Functions_Projection sets
    // before the first irrep. One non-integer component sends all three to the other branch, where
    // the line shows decimals.
    if (mg::zbelongv(x)) {
      std::array<long, 3> m{};
      for (int i = 0; i < 3; ++i) {
        m[i] = std::lround(x[i]);
        if (m[i] == 0) continue;
        out.components[i] += (m[i] < 0 ? "-" + coefficient_digits(-m[i]) : "+" + coefficient_digits(m[i])) + symbol;
        out.any_term = true;
      }
      out.bas_line += fmt_readable("(3i3,a)", m[0], m[1], m[2], " ");
    } else {
      for (int i = 0; i < 3; ++i) {
        if (std::abs(x[i]) <= 0.001f) continue;
        std::string term = x[i] > 0.0f ? "+" : "-";
        // An integer component inside a mixed triple still gets plain digits. The others are
        // matched by absolute value against the table that collect_constants filled from these
        // same columns, with the same 0.001 margin, so the sign has to be put in front separately.
        if (mg::zbelongn(x[i])) {
          term += coefficient_digits(std::lround(std::abs(x[i])));
        } else {
          for (int m = 1; m <= n_const; ++m)
            if (std::abs(std::abs(x[i]) - const_values(m)) < 0.001f) {
              term += constant_symbol(m) + ".";
              break;
            }
        }
        out.components[i] += term + symbol;
        out.any_term = true;
      }
      out.bas_line += fmt_readable("(3f8.4,a)", x[0], x[1], x[2], " ");
    }
  }
  // A leading plus becomes a blank, which later packing removes. Zeros are filled in only after
  // all functions are done, because an empty component may still gain a term from a later
  // function.
  for (std::string& c : out.components) {
    if (!c.empty() && c[0] == '+') c[0] = ' ';
    if (out.any_term && trimmed(c).empty()) c = "0";
  }
  out.bas_line = std::string(trimmed(out.bas_line));
  return out;
}

// Checked before any text is assembled, so an oversized part is refused rather than cut.
bool too_long(const Part_Terms& p) {
  if (p.bas_line.size() > basis_line_width) return true;
  for (const std::string& c : p.components)
    if (c.size() > expression_width) return true;
  return false;
}

std::string factored(const Part_Terms& p) {
  return Factor_Common_Symbol(p.components[0], p.components[1], p.components[2]);
}

// Negates a vector text "x,y,z" by the leading signs of its components.
std::string negated_by_signs(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  for (int c = 0; c < 3; ++c) {
    const std::size_t comma = c < 2 ? text.find(',', start) : std::string::npos;
    const std::string component = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!component.empty() && component[0] == '-')
      out += component.substr(1);
    else if (component != "0")
      out += "-" + component;
    else
      out += component;
    if (c < 2) out += ",";
    if (comma == std::string::npos) {
      if (c < 2) return text + "#";  // fewer than three components: never equal to a vector
      break;
    }
    start = comma + 1;
  }
  return out;
}

// The value of a constant symbol among the first n_const (0 when absent).
float constant_value(std::string_view symbol) {
  for (int m = 1; m <= n_const; ++m)
    if (constant_symbol(m) == symbol) return const_values(m);
  return 0.0f;
}

std::string remove_blanks(const std::string& text) { return std::string(trimmed(su::pack_string(text))); }

// Text positions in the routines below are numbered from 1, as the
// combined forms describe them; at() gives the character or a blank.
char at(const std::string& s, std::size_t p) { return p >= 1 && p <= s.size() ? s[p - 1] : ' '; }
std::string between(const std::string& s, std::size_t first, std::size_t last) {
  // Both ends are inclusive and last is clipped to the length. The early return also keeps first -
  // 1 from wrapping around, since positions are unsigned.
  if (first < 1 || last < first || first > s.size()) return {};
  return s.substr(first - 1, std::min(last, s.size()) - first + 1);
}
void blank_range(std::string& s, std::size_t first, std::size_t last) {
  for (std::size_t p = std::max<std::size_t>(first, 1); p <= last && p <= s.size(); ++p) s[p - 1] = ' ';
}
std::size_t position(const std::string& s, char c) {
  // Returns 0 for a missing character, which is free to mean that because real positions start at
  // 1.
  const std::size_t p = s.find(c);
  return p == std::string::npos ? 0 : p + 1;
}
void insert_after_first(std::string& s, char c, std::string_view text) {
  const std::size_t p = s.find(c);
  if (p != std::string::npos) s.insert(p + 1, text);
}

// The combined form "Sk(1): (r0+i.r1).(u,v,w)" of a line whose real and
// imaginary parts share their vector (or have opposite vectors).
std::string complex_factor(const std::string& line) {
  // Expects a packed line such as "Sk(1):r0.(u,v,w)+ir1.(u,v,w)", where the first dot is at 9, the
  // i at 18 and the last dot at 21. The dots follow the two constants, so everything below is
  // located from these three positions.
  const std::size_t p1 = position(line, '.');
  const std::size_t p2 = line.rfind('.') == std::string::npos ? 0 : line.rfind('.') + 1;
  const std::size_t pi = position(line, 'i');
  // Two separate dots and an i are needed; a line with only one part, or without constants, is
  // handed back unchanged.
  if (p1 == 0 || p2 == p1 || pi == 0 || pi < 3) return line;
  const std::size_t length = trimmed(line).size();
  // In the example a is taken from positions 11 to 15 and b from 23 to 27, both "u,v,w". The
  // length conditions make a vector that is too short come out empty, which also returns the line
  // unchanged.
  const std::string a = pi >= p1 + 5 ? between(line, p1 + 2, pi - 3) : std::string();
  const std::string b = length >= p2 + 3 ? between(line, p2 + 2, length - 1) : std::string();
  if (a.empty() || b.empty()) return line;
  const bool same = a == b;
  const bool opposite = !same && remove_blanks(negated_by_signs(b)) == a;
  if (!same && !opposite) return line;
  // Pieces are blanked rather than erased so that p1, p2, pi and length stay valid until the
  // packing. The last parenthesis is kept on purpose: "Sk(1):r0+ir1)" remains, and it closes the
  // one opened after the colon, giving "Sk(1): (r0+i.r1).(u,v,w)".
  std::string s = line;
  blank_range(s, p1 + 1, pi - 2);
  blank_range(s, p2 + 1, length - 1);
  blank_range(s, p1, p1);
  blank_range(s, p2, p2);
  s = remove_blanks(s);
  insert_after_first(s, ':', " (");
  insert_after_first(s, 'i', ".");
  s += ".(" + a + ")";
  // The vector written is a, the one of the real part, so an opposite b is expressed by turning
  // the plus before i into a minus.
  if (opposite) {
    const std::size_t i = s.find('i');
    if (i != std::string::npos && i > 0) s[i - 1] = '-';
  }
  return s;
}

}  // namespace

// Takes the two characters before the first dot as the candidate and factors it out only if each
// component is "0" or has it in each signed term. So "r0.u-r0.v", "r0.w", "0" becomes
// "r0.(u-v,w,0)", while a single term without r0 returns the plain "(x,y,z)" form.
std::string Factor_Common_Symbol(std::string_view x, std::string_view y, std::string_view z) {
  const std::array<std::string, 3> components = {std::string(trimmed(x)), std::string(trimmed(y)),
                                                 std::string(trimmed(z))};
  const std::string out = "(" + components[0] + "," + components[1] + "," + components[2] + ")";
  const std::size_t dot = out.find('.');
  if (dot == std::string::npos || dot < 2) return out;
  const std::string symbol = out.substr(dot - 2, 2);
  for (const std::string& c : components) {
    std::vector<std::size_t> bounds;
    for (std::size_t p = 0; p < c.size(); ++p)
      if (c[p] == '+' || c[p] == '-') bounds.push_back(p);
    if (bounds.size() > max_signs) return out;
    std::size_t occurrences = 0;
    for (std::size_t p = c.find(symbol); p != std::string::npos; p = c.find(symbol, p + 1)) ++occurrences;
    if (occurrences > max_signs) return out;
    if (bounds.empty()) {
      if (c.find(symbol) == std::string::npos && c != "0") return out;
      continue;
    }
    // A first term without a sign needs its own bound at 0, and the end of the string closes the
    // last term. Each pair of neighbouring bounds then delimits exactly one term.
    if (bounds.front() != 0) bounds.insert(bounds.begin(), 0);
    bounds.push_back(c.size());
    for (std::size_t t = 0; t + 1 < bounds.size(); ++t)
      if (c.substr(bounds[t], bounds[t + 1] - bounds[t]).find(symbol) == std::string::npos) return out;
  }
  std::string result = symbol + ".(";
  for (std::size_t i = 0; i < 3; ++i) {
    std::string c = components[i];
    // The symbol and its dot are overwritten by three blanks, the same length, so the search can
    // go on from p; packing removes the blanks afterwards.
    for (std::size_t p = c.find(symbol + "."); p != std::string::npos; p = c.find(symbol + ".", p)) c.replace(p, 3, "   ");
    result += remove_blanks(c) + (i < 2 ? "," : ")");
  }
  return result;
}

// Runs complex_factor first, then tidies the blank after the colon and the dot after i. The phase
// form is added only when the combined factor was found.
std::string simplified_coefficient(std::string line) {
  line = complex_factor(line);
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos && colon + 1 < line.size() && line[colon + 1] != ' ') line.insert(colon + 1, " ");
  const std::size_t i = line.find('i');
  if (i != std::string::npos && at(line, i + 2) != '.') line.insert(i + 1, ".");
  // The sequence ").(" marks the combined factor. At least seven characters must precede it, or
  // the positions counted back from t would fall before the start of the line.
  const std::size_t t0 = line.find(").(");
  if (t0 != std::string::npos && t0 >= 7) {
    const std::size_t t = t0 + 1;  // numbered from 1
    // Counting back from the closing parenthesis of "(r0+i.r1)", the second constant is at t-2,
    // the sign at t-5 and the first constant at t-7. This works only because symbols are two
    // characters wide.
    const float re = constant_value(between(line, t - 7, t - 6));
    float im = constant_value(between(line, t - 2, t - 1));
    if (at(line, t - 5) == '-') im = -im;
    // The phase is in full turns: 0.5 and 0.866025 give atan2 = 1.047198, hence 0.1666667. Its
    // sign goes into the template, and the absolute value fills the ten blanks that start at
    // offset 15.
    const float phase = static_cast<float>(std::atan2(im, re) / 6.283185307179586);
    std::string exponent = phase < 0.0f ? " . exp{-2.pi.i.          }" : " . exp{ 2.pi.i.          }";
    exponent.replace(15, 10, fio::fmt("(f10.7)", std::abs(phase)));
    line = std::string(trimmed(line)) + " = " + line.substr(t + 1) + exponent;
  }
  return line;
}

// Needs the basis vectors and constants that build_basis left for the current irrep. Lines for
// both units are collected first and written only after every atom has passed the width checks, so
// a refusal leaves no partial block behind.
void Write_Fourier_Coefficients(int site) {
  const int n_atoms = site_n_atoms(site);
  std::vector<std::string> listing_lines = {
      "", " ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may "
          "be complex!)",
      "       ", "       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related ",
      "       by lattice translations are the following:"};
  const std::string group_letter = spgr_symbol.empty() ? std::string(" ") : spgr_symbol.substr(0, 1);
  std::vector<std::string> block_lines = {
      "", " ----- Block-of-lines for PCR start just below this line",
      group_letter + " -1                           <--Space group symbol for hkl generation",
      "! Nsym   Cen  Laue Ireps N_Bas ", fio::fmt("(5i6)", n_atoms, 1, 1, -1, n_basis),
      "! Real(0)-Imaginary(1) indicator for Ci"};
  // Without basis functions the loop below adds nothing, so an empty line takes the place of the
  // indicator line.
  if (n_basis == 0) block_lines.emplace_back();
  // Nine indicators go on a line; 12 functions give one line of nine and one of three.
  for (int first = 1; first <= n_basis; first += 9) {
    std::string zeros;
    for (int n = first; n <= std::min(n_basis, first + 8); ++n) zeros += "  0";
    block_lines.push_back(zeros);
  }
  bool refused = false;
  for (int j = 1; j <= n_atoms && !refused; ++j) {
    const std::string xyz = pad_to(site_atom_xyz(j, site), 60);
    block_lines.push_back("SYMM " + xyz);
    const Vec3f& x = site_atom_pos(j, site);
    listing_lines.emplace_back();
    listing_lines.push_back(fmt_readable("(a,a,a,a,3f8.4)", "       SYMM ", xyz, "   Atom: ",
                                         pad_to(site_atom_name(j, site), 8), x[0], x[1], x[2]));
    const Part_Terms re = part_terms("BASR ", j, false);
    const Part_Terms im = part_terms("BASI ", j, true);
    if (too_long(re) || too_long(im)) {
      refused = true;
      break;
    }
    block_lines.push_back(re.bas_line);
    block_lines.push_back(im.bas_line);
    const std::string head = fio::fmt("(a,i2,a)", "       Sk(", j, "): ");
    const std::string sk_text = re.any_term ? head + factored(re) : head;
    // The head alone is 15 characters, so a trimmed text of 16 or more must already hold a real
    // part, and only then is the imaginary part joined with a plus.
    std::string sk_imag_text;
    if (im.any_term)
      sk_imag_text = (trimmed(sk_text).size() >= 16 ? "  + i  " : "    i  ") + factored(im);
    // Both halves are packed before joining because complex_factor counts positions on a line
    // without blanks.
    const std::string sk_line = simplified_coefficient(packed(sk_text) + packed(sk_imag_text));
    if (sk_line.size() > line_width) {
      refused = true;
      break;
    }
    listing_lines.push_back("       " + std::string(trimmed(sk_line)));
  }
  // The warning goes to all three units and the return also skips the table of constants.
  if (refused) {
    const std::string warning =
        " => Warning! The Fourier coefficients of this representation need longer lines than the program writes: "
        "no block of lines is written for it";
    fio::write_record(console_unit, warning);
    fio::write_record(listing_unit, warning);
    fio::write_record(block_unit, warning);
    return;
  }
  for (const std::string& line : listing_lines) fio::write_record(listing_unit, line);
  // Irreps whose components are all integers have no constants and get no table. Otherwise ten
  // values go on a line, so 12 constants take two lines.
  if (n_const >= 1) {
    fio::write_record(listing_unit, "");
    fio::write_record(listing_unit, "");
    fio::write_record(listing_unit, "        Values of real constants r0,r1,...");
    for (int first = 1; first <= n_const; first += 10) {
      std::string line(10, ' ');
      for (int m = first; m <= std::min(n_const, first + 9); ++m)
        line += fio::fmt("(a,f10.6)", "    " + constant_symbol(m) + " = ", const_values(m));
      fio::write_record(listing_unit, line);
    }
    fio::write_record(listing_unit, "");
    for (std::string_view text :
         {" To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs ",
          " Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of "
          "exp{+/-2.pi.i.K.T },",
          " being T the translation associated to a symmetry operator",
          " In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...",
          " Look for common factors and conjugation operations to further simplify the expressions "})
      fio::write_record(listing_unit, "       " + std::string(text));
  }
  block_lines.push_back(" ----- End-of-block of lines for PCR ");
  for (const std::string& line : block_lines) fio::write_record(block_unit, line);
}

}  // namespace quellin
