// The scene-file reader: the line loop with its keywords, the runs of
// consecutive lines, the magnetic block with its operators (given as SYMM and
// MSYM lines or as a listing) and the Fourier components of magnetic atoms.
#include "tlvr_viewer_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>  // ssize
#include <memory>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

namespace sym = crystallographic_symmetry;
namespace sf = structure_files;
namespace su = string_utilities;

namespace {

constexpr std::size_t line_width = 256;
constexpr std::size_t argument_width = 132;
constexpr std::size_t operator_width = 80;
constexpr std::size_t word_width = 50;
constexpr int word_capacity = 10;
constexpr float box_reach = 50.0f;

// ---- Lines ---------------------------------------------------------------------

using File_Handle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The lines of a file, each cut to 256 characters without its end (a
// carriage return before the end included), up to its end or to the line
// that could not be read.
struct File_Lines {
  std::vector<std::string> lines;
  bool error = false;
  int first_binary_line = 0;  // the first line holding a byte no text holds, 0 when none
};

// A zero byte or a control character that no text file holds: all below
// the blank but the tab, the line and page ends, the carriage return and
// the end-of-file mark of old text files.
bool binary_byte(int c) {
  return c >= 0 && c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1a;
}

File_Lines read_file_lines(std::FILE* file) {
  File_Lines f;
  for (;;) {
    std::string line;
    bool any = false;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
      any = true;
      if (binary_byte(c) && f.first_binary_line == 0) f.first_binary_line = static_cast<int>(f.lines.size()) + 1;
      if (c == '\n') break;
      if (line.size() < line_width) line.push_back(static_cast<char>(c));
    }
    if (std::ferror(file)) {
      f.error = true;
      return f;
    }
    if (!any) return f;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(std::move(line));
  }
}

// The lines of the file one after the other, with one line put back at a time.
class Line_Source {
 public:
  explicit Line_Source(const std::vector<std::string>& lines) : lines_(lines) {}

  // False at the end of the lines.
  bool next(std::string& line) {
    if (back_) {
      line = std::move(*back_);
      back_.reset();
      return true;
    }
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  void put_back(std::string line) { back_ = std::move(line); }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
  std::optional<std::string> back_;
};

std::string without_leading_blanks(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(s.substr(b));
}

// ---- Keywords and values ---------------------------------------------------------

// Letters, digits and "_" continue a word: a keyword is recognised only as
// a whole word where it must begin a line.
bool word_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A line as the loop sees it: as written and in upper case, leading blanks
// removed. The keyword that says what the line is (ATOM, SYMM, K ...) is its
// first word, as every writer of scene files puts it, so that a label, a
// name or an operator text holding a keyword's letters is never read as
// that keyword; on a line that opens or closes a magnetic block the brace
// and the blanks after it come first. The options of an object line
// (COLOR, RADIUS, NODISPLAY ...) and the switches (MOLECULE, SPHERICAL ...)
// are found anywhere in the line.
struct Line {
  std::string text, upper;
  std::size_t head = 0;  // where the first word begins
  explicit Line(std::string_view raw) : text(without_leading_blanks(raw)), upper(su::u_case(text)) {
    if (!text.empty() && (text[0] == '{' || text[0] == '}')) {
      head = 1;
      while (head < text.size() && text[head] == ' ') ++head;
    }
  }
  bool comment() const { return !text.empty() && (text[0] == '!' || text[0] == '#'); }
  // An option or a switch anywhere in the line.
  bool has(std::string_view keyword) const { return upper.find(keyword) != std::string::npos; }
  // The text after the first occurrence of the option, as written.
  std::string after(std::string_view keyword) const {
    const std::size_t at = upper.find(keyword);
    return at == std::string::npos ? std::string() : text.substr(at + keyword.size());
  }
  // The line's first word is the keyword.
  bool is(std::string_view keyword) const {
    if (upper.compare(head, keyword.size(), keyword) != 0) return false;
    const std::size_t end = head + keyword.size();
    return end == upper.size() || !word_character(upper[end]);
  }
  // The argument text: what follows the line's first word, as written.
  std::string argument() const {
    std::size_t end = head;
    while (end < text.size() && word_character(text[end])) ++end;
    return text.substr(end);
  }
};

// The keywords that begin the lines of the objects, in upper case.
constexpr std::array<std::string_view, 17> line_keywords = {
    "BKG",  "BOX",  "CELL", "SPACEG",  "SPGR",  "GENR", "ATOM", "MATOM", "BOND",
    "CONN", "POLY", "LATTICE", "K", "KVECT", "SYMM", "MSYM", "SKP",
};

// The options and switches, found wherever they stand in a line (also
// inside a longer word: EDGE in EDGECOL, SPHER in SPHERICAL).
constexpr std::array<std::string_view, 22> anywhere_keywords = {
    "COLOR",   "RADIUS",     "NODISPLAY", "MULTIPLE",   "EDGECOL",  "EDGE",          "ENVELOPCOL",
    "ENVELOP", "VIEW",       "ROTXYZ",    "ROTAX",      "SPHERICAL", "SPHER",        "MOLECULE",
    "ARROW_DISP", "U,V,W",   "MX,MY,MZ",  "SHUB",       "GROUP",    "SCALE",         "MAGCENT",
    "MAG_STRUCTURE",
};

bool opens_block(const Line& line) { return (!line.text.empty() && line.text[0] == '{') || line.has("MAG_STRUCTURE"); }
bool closes_block(const Line& line) {
  return (!line.text.empty() && line.text[0] == '}') || line.has("END_MAG_STRUCTURE");
}

// A line of the grammar: a comment, a line that opens or closes a magnetic
// block, one that begins with the keyword of an object or one that holds an
// option or a switch.
bool scene_line(const std::string& raw) {
  const Line line(raw);
  if (line.comment() || opens_block(line) || closes_block(line)) return true;
  return std::any_of(line_keywords.begin(), line_keywords.end(), [&line](std::string_view k) { return line.is(k); }) ||
         std::any_of(anywhere_keywords.begin(), anywhere_keywords.end(),
                     [&line](std::string_view k) { return line.has(k); });
}

// Every stretch from a "(" to the next ")" after it replaced by blanks; cut to 132.
std::string without_parentheses(std::string text) {
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(open), text.begin() + static_cast<std::ptrdiff_t>(close) + 1,
              ' ');
  }
  if (text.size() > argument_width) text.resize(argument_width);
  return text;
}

// Reads the values in free format; true when all were read. Values read
// before a failure keep their new contents; a number too large for a real
// counts as one that does not read and leaves its value as it was.
bool read_reals(std::string_view text, std::span<float> values) {
  std::vector<float> before(values.begin(), values.end());
  int status = 0;
  {
    fortran_io::Runtime_Error_Kept kept;
    std::vector<float> read(values.begin(), values.end());
    status = fortran_io::read_list(text, read);
    std::copy(read.begin(), read.end(), values.begin());
  }
  bool finite = true;
  for (std::size_t k = 0; k < values.size(); ++k)
    if (!std::isfinite(values[k])) {
      values[k] = before[k];
      finite = false;
    }
  return status == 0 && finite;
}

template <std::size_t N>
bool read_reals(std::string_view text, std::array<float, N>& values) {
  return read_reals(text, std::span<float>(values));
}

bool read_real(std::string_view text, float& value) { return read_reals(text, std::span<float>(&value, 1)); }

// The words of an ATOM or MATOM text, at most 10 of at most 50 characters.
std::vector<std::string> atom_words(std::string_view text) {
  std::vector<std::string> words(word_capacity);
  int count = 0;
  su::getword(text, words, count);
  su::init_err_string();
  words.resize(static_cast<std::size_t>(std::max(0, count)));
  for (std::string& w : words)
    if (w.size() > word_width) w.resize(word_width);
  return words;
}

// Word 1 the label (10 characters), word 2 the element symbol.
void names_of_atom_words(const std::vector<std::string>& words, std::string& label, std::string& element) {
  label = words.size() > 0 ? text::cut_to(words[0], label_width) : std::string();
  element = Element_Of_Word(words.size() > 1 ? words[1] : std::string());
}

// ---- Lines of the QZF grammar ------------------------------------------------------

// Where the text after its first `words` words begins: words are separated
// by blanks or tabs, and one opening with a quote runs to the same quote
// followed by a blank or the end, as the QZF atom-line reader takes a label.
std::size_t after_words(std::string_view s, int words) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t pos = 0;
  for (int n = 0; n < words; ++n) {
    while (pos < s.size() && blank(s[pos])) ++pos;
    if (pos < s.size() && (s[pos] == '"' || s[pos] == '\'')) {
      const char quote = s[pos++];
      while (pos < s.size() && !(s[pos] == quote && (pos + 1 == s.size() || blank(s[pos + 1])))) ++pos;
      if (pos < s.size()) ++pos;
    } else {
      while (pos < s.size() && !blank(s[pos])) ++pos;
    }
  }
  return pos;
}

// The part of a CELL or ATOM argument text that the QZF grammar reads:
// standard deviations in parentheses dropped, as everywhere in the scene
// file (kept when asked for), and cut before the first option or switch
// (COLOR, RADIUS, NODISPLAY ...) after its first `names` words (an atom's
// label and symbol).
std::string qzf_values(std::string_view argument, int names, bool keep_deviations = false) {
  std::string text = keep_deviations ? std::string(argument) : without_parentheses(std::string(argument));
  const std::string upper = su::u_case(text);
  const std::size_t from = after_words(text, names);
  std::size_t cut = std::string::npos;
  for (std::string_view k : anywhere_keywords) cut = std::min(cut, upper.find(k, from));
  if (cut != std::string::npos) text.resize(cut);
  return text;
}

// The structure-file reader's refusal of the line it was given, its error
// state cleared; empty when it took the line.
std::string qzf_refusal() {
  if (!sf::structure_error) return {};
  std::string why(text::stripped(sf::structure_error_message));
  sf::init_err_structure_files();
  return why;
}

// An ATOM line as the QZF atom-line reader takes it: the label
// (its first 10 characters), the element of its symbol and the position;
// or that reader's refusal, naming the atom and the value.
struct Atom_Reading {
  std::string label, element;
  Vec3f position{};
  std::array<double, 3> allowance{};  // of each coordinate, as its digits give it
  std::string refusal;
};

Atom_Reading read_atom_text(std::string_view argument) {
  sf::Structure_Atom_Type atom;
  int values = 0;
  Atom_Reading r;
  sf::qzf_read_atom_line("ATOM " + qzf_values(argument, 2), atom, values, r.allowance);
  r.refusal = qzf_refusal();
  if (!r.refusal.empty()) return r;
  // The allowances with the standard deviations the line gives, as the QZF
  // readers take them: a deviation widens what the digits allow.
  sf::Structure_Atom_Type with_deviations;
  std::array<double, 3> allowance{};
  sf::qzf_read_atom_line("ATOM " + qzf_values(argument, 2, true), with_deviations, values, allowance);
  if (qzf_refusal().empty() && with_deviations.x == atom.x) r.allowance = allowance;
  r.label = text::cut_to(atom.label, label_width);
  r.element = Element_Of_Word(atom.scatterer_symbol);
  r.position = {atom.x[0], atom.x[1], atom.x[2]};
  return r;
}

// A CELL line as the QZF cell reader takes it, given as line `at` of
// `lines` (blank lines, the same count as the file's) so that a refusal
// names its line: the six values into the cell, or the refusal naming the
// value.
std::string read_cell_text(std::vector<std::string>& lines, int at, std::string_view argument, sf::Cell_Type& cell) {
  std::string& line = lines[static_cast<std::size_t>(at - 1)];
  line = "CELL " + qzf_values(argument, 0);
  sf::qzf_read_cell_sigmas(lines, at, at, cell);
  line.clear();
  return qzf_refusal();
}

// ---- Damaged lines ------------------------------------------------------------------

// The first of the named values of a free-format text that does not read
// (missing, or no number); empty when all of them read. `words` words come
// before the numbers (the names of a BOND line), `integers` integers first
// among the numbers (the k and set numbers of an SKP line).
std::string first_unread(std::string_view text, std::span<const std::string_view> names, std::size_t words = 0,
                         std::size_t integers = 0) {
  for (std::size_t n = 1; n <= names.size(); ++n) {
    std::vector<std::string> w(std::min(n, words));
    std::vector<int> i(std::min(n - w.size(), integers));
    std::vector<float> v(n - w.size() - i.size());
    int status = 0;
    {
      fortran_io::Runtime_Error_Kept kept;
      status = fortran_io::read_list(text, w, i, v);
    }
    if (status != 0 || !std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); }))
      return std::string(names[n - 1]);
  }
  return {};
}

// Why an object line is damaged: the value of its keyword that does not
// read, named; empty for a line whose values read (and for every other
// line). A damaged line refuses the file: its object would be drawn in
// another way than written (a default cell, an atom left out), and saved so.
// In a QZF file (`qzf_lines` given: as many blank lines as the file's) the
// CELL, ATOM, SPACEG and SPGR lines are read as every reader of QZF files
// reads them, and refused with its words.
std::string line_damage(const Line& line, bool in_block, std::vector<std::string>* qzf_lines, int number) {
  using Names = std::initializer_list<std::string_view>;
  const auto named = [](std::string_view keyword, std::string_view text, Names names, std::size_t words = 0,
                             std::size_t integers = 0) {
    const std::string field = first_unread(text, std::span<const std::string_view>(names.begin(), names.size()),
                                           words, integers);
    return field.empty() ? std::string() : std::string(keyword) + " gives no " + field;
  };
  if (line.is("CELL") && qzf_lines) {
    sf::Cell_Type cell;
    return read_cell_text(*qzf_lines, number, line.argument(), cell);
  }
  if (line.is("ATOM") && !in_block && qzf_lines) return read_atom_text(line.argument()).refusal;
  if ((line.is("SPACEG") || line.is("SPGR")) && qzf_lines) {
    sym::Group_Symmetry_Type group;
    sf::qzf_read_group_symbol(without_leading_blanks(line.argument()), group);
    return qzf_refusal();
  }
  // The symbol of a scene file is read whole: one the group builder refuses
  // (a word after it, a remark) would be drawn in P 1.
  if (line.is("SPACEG") || line.is("SPGR")) {
    const std::string symbol(text::stripped(text::cut_to(line.argument(), operator_width)));
    if (symbol.empty()) return {};
    sym::Group_Symmetry_Type group;
    sym::set_spacegroup(symbol, group);
    if (!sym::symm_error) return {};
    std::string why(text::stripped(sym::symm_error_text));
    sym::init_err_symm();
    return std::string(line.is("SPACEG") ? "SPACEG" : "SPGR") + " gives no space group: " + why;
  }
  if (line.is("CELL"))
    return named("CELL", without_parentheses(line.argument()), {"a", "b", "c", "alpha", "beta", "gamma"});
  if (line.is("BOX")) return named("BOX", line.argument(), {"xmin", "xmax", "ymin", "ymax", "zmin", "zmax"});
  if (line.is("BKG")) return named("BKG", line.argument(), {"red", "green", "blue", "alpha"});
  if ((line.is("ATOM") && !in_block) || line.is("MATOM")) {
    const std::string keyword = line.is("MATOM") ? "MATOM" : "ATOM";
    const std::vector<std::string> words = atom_words(without_parentheses(line.argument()));
    static constexpr std::array<std::string_view, 5> names = {"label", "element", "x", "y", "z"};
    for (std::size_t k = 0; k < names.size(); ++k) {
      float value = 0.0f;
      if (k >= words.size() || (k >= 2 && !read_real(words[k], value)))
        return keyword + " gives no " + std::string(names[k]);
    }
    return {};
  }
  if (line.is("BOND")) return named("BOND", line.argument(), {"first label", "second label", "dmin", "dmax"}, 2);
  if (line.is("CONN")) return named("CONN", line.argument(), {"first element", "second element", "dmin", "dmax"}, 2);
  if (line.is("POLY")) return named("POLY", line.argument(), {"label"}, 1);
  if (!in_block) return {};
  if (line.is("K")) return named("K", line.argument(), {"kx", "ky", "kz"});
  if (line.is("KVECT")) return named("KVECT", line.argument(), {"kx", "ky", "kz"});
  if (line.is("SKP"))
    return named("SKP", without_parentheses(line.argument()),
                 {"k number", "set number", "Re1", "Re2", "Re3", "Im1", "Im2", "Im3", "phase"}, 0, 2);
  return {};
}

struct Damaged_Line {
  int number = 0;
  std::string why;
};

// The first damaged object line of the file, with the block state the
// reader has there (an ATOM line inside a magnetic block is no object); its
// CELL, ATOM and group lines read as a QZF file's when `qzf`.
std::optional<Damaged_Line> first_damaged_line(const std::vector<std::string>& lines, bool qzf) {
  bool in_block = false;
  std::vector<std::string> qzf_lines(qzf ? lines.size() : 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line line(lines[i]);
    if (line.comment()) continue;
    if (opens_block(line)) in_block = true;
    if (closes_block(line)) in_block = false;
    if (std::string why = line_damage(line, in_block, qzf ? &qzf_lines : nullptr, static_cast<int>(i) + 1); !why.empty())
      return Damaged_Line{static_cast<int>(i) + 1, std::move(why)};
  }
  return std::nullopt;
}

// ---- The reader's state ------------------------------------------------------------

struct Reader_State {
  Colour colour = Default_Atom_Colour;
  float radius = 1.0f;
  float scale = 1.0f;
  bool in_block = false, listing = false, centre = false, spherical = false, group = false;
  bool block_content = false;  // the open block gave a lattice, vectors or operators
  bool genr_done = false, msym_expected = true, computed_msym = false;
  int atom_count = 0, magnetic_atom_count = 0;
  bool magnetic_atom_valid = false;
  bool qzf = false;        // a QZF file: its CELL, ATOM and group lines read as the QZF readers read them
  int nk = 0, nsym = 0, nset = 0;
  Vec3f extent_min = {2.0f, 2.0f, 2.0f}, extent_max = {-2.0f, -2.0f, -2.0f};
  std::vector<Vec3f> k_vectors;
  std::vector<std::string> symm;
  std::vector<std::vector<std::string>> msym;  // [operator][set]
  // The magnetic atom being read.
  Magnetic_Atom_Input matom;

  void widen_extent(const Vec3f& p) {
    for (int i = 0; i < 3; ++i) {
      extent_min[i] = std::min(extent_min[i], p[i]);
      extent_max[i] = std::max(extent_max[i], p[i]);
    }
  }
  void set_symm(int n, std::string text) {
    if (static_cast<int>(symm.size()) < n) symm.resize(static_cast<std::size_t>(n));
    symm[static_cast<std::size_t>(n - 1)] = std::move(text);
  }
  void set_msym(int n, int set, std::string text) {
    if (static_cast<int>(msym.size()) < n) msym.resize(static_cast<std::size_t>(n));
    auto& sets = msym[static_cast<std::size_t>(n - 1)];
    if (static_cast<int>(sets.size()) < set) sets.resize(static_cast<std::size_t>(set));
    sets[static_cast<std::size_t>(set - 1)] = std::move(text);
  }
  std::string msym_text(int n, int set) const {
    if (n < 1 || n > static_cast<int>(msym.size())) return {};
    const auto& sets = msym[static_cast<std::size_t>(n - 1)];
    return set >= 1 && set <= static_cast<int>(sets.size()) ? sets[static_cast<std::size_t>(set - 1)] : std::string();
  }
};

// The lattice letter of the last LATTICE line read in the file being read: a
// magnetic block without its own LATTICE line takes the one before it.
std::string& lattice_text() {
  static std::string text;
  return text;
}

// ---- View keywords ----------------------------------------------------------------

void read_view_keywords(const Line& line, Quaternion& q) {
  if (line.has("VIEW")) {
    std::array<float, 3> u{};
    if (read_reals(line.after("VIEW"), u)) {
      const float n = Vector_Norm(u);
      if (n > 1.0e-5f) {
        const Vec3f d = {u[0] / n, u[1] / n, u[2] / n};
        const float theta = math_general::acosd_sp(std::clamp(d[2], -1.0f, 1.0f));
        const Vec3f a = {-d[1], d[0], 0.0f};
        const float na = Vector_Norm(a);
        if (na > 1.0e-5f) {
          const float s = math_general::sind_sp(theta / 2.0f) / na;
          q = {math_general::cosd_sp(theta / 2.0f), s * a[0], s * a[1], s * a[2]};
        }
      }
    }
  }
  if (line.has("ROTXYZ")) {
    std::array<float, 3> r{};
    if (read_reals(line.after("ROTXYZ"), r)) {
      using math_general::cosd_sp, math_general::sind_sp;
      const Quaternion qx = {cosd_sp(r[0] / 2), sind_sp(r[0] / 2), 0, 0};
      const Quaternion qy = {cosd_sp(r[1] / 2), 0, sind_sp(r[1] / 2), 0};
      const Quaternion qz = {cosd_sp(r[2] / 2), 0, 0, sind_sp(r[2] / 2)};
      q = Quaternion_Product(Quaternion_Product(qz, qy), qx);
    }
  }
  if (line.has("ROTAX")) {
    std::array<float, 4> r{};
    if (read_reals(line.after("ROTAX"), r)) q = Quaternion_From_Axis_Angle(r[0], {r[1], r[2], r[3]});
  }
  if (line.has("SPHER")) {
    std::array<float, 2> r{};
    if (read_reals(line.after("SPHER"), r)) {
      using math_general::cosd_sp, math_general::sind_sp;
      const Vec3f a = {-sind_sp(r[0]) * sind_sp(r[1]), sind_sp(r[0]) * cosd_sp(r[1]), 0.0f};
      const float na = Vector_Norm(a);
      if (na > 1.0e-5f) {
        const float s = sind_sp(r[0] / 2.0f) / na;
        q = {cosd_sp(r[0] / 2.0f), s * a[0], s * a[1], s * a[2]};
      }
    }
  }
}

// ---- The reader ------------------------------------------------------------------------

class Scene_Reader {
 public:
  Scene_Reader(Line_Source& lines, Quaternion* view, bool qzf) : lines_(lines), view_(view) { r_.qzf = qzf; }

  void run() {
    std::string raw;
    while (lines_.next(raw)) {
      const Line line(raw);
      if (line.comment()) continue;
      if (!read_line(line)) break;
    }
    if (r_.magnetic_atom_valid) store_magnetic_atom();
    if (r_.in_block) hand_over_without_magnetic_atoms();
    // The atoms of a QZF file are placed again in the last group, as the
    // QZF readers place them in the group of the file: an atom line within
    // the allowances of its digits, another by the site tolerance.
    if (frame_after_objects_)
      for (std::size_t i = 0; i < scene().atoms.size(); ++i) {
        Scene_Atom& a = scene().atoms[i];
        if (r_.qzf) a.position = placed(a.position, i < atom_allowances_.size() ? atom_allowances_[i] : std::nullopt);
        Regenerate_Atom_Positions(a, *scene().group);
      }
    if (atom_after_bond_line_ || frame_after_objects_) rebuild_bonds();
    build_polyhedra();
  }

  const Reader_State& state() const { return r_; }

 private:
  Line_Source& lines_;
  Quaternion* view_;
  Reader_State r_;

  // A BOND or CONN line as read, with the radius and colour it takes.
  struct Bond_Line {
    bool conn = false;
    std::string name1, name2;
    float dmin = 0.0f, dmax = 0.0f, radius = 1.0f;
    bool hidden = false;
    std::optional<Colour> colour;
  };
  std::vector<Bond_Line> bond_lines_;
  // A POLY line as read, with the colour, edges and width it takes.
  struct Poly_Line {
    std::string label;
    bool hidden = false;
    std::optional<Colour> colour;
    bool edge = false;
    std::array<float, 3> edge_colour{};
    float width = 1.0f;
  };
  std::vector<Poly_Line> poly_lines_;
  // An atom came after a bond line: the bonds found then miss it.
  bool atom_after_bond_line_ = false;
  // The cell or the group changed after an atom or a bond line: the atoms'
  // positions and the bonds were found in another frame.
  bool frame_after_objects_ = false;
  void frame_changed() {
    if (!scene().atoms.empty() || !bond_lines_.empty()) frame_after_objects_ = true;
  }
  // The largest connectivity distance before any CONN line was read.
  float max_conn_distance_before_ = scene().max_conn_distance;
  // The allowances of the coordinates of each atom of the scene read from
  // an ATOM line of a QZF file, by its place in the scene's atoms; none for
  // the others.
  std::vector<std::optional<std::array<double, 3>>> atom_allowances_;

  // The position on the special position of the scene's group it lies on:
  // within the allowances of its digits when they are known, else within
  // the site tolerance of the group routines.
  static Vec3f placed(const Vec3f& position, const std::optional<std::array<double, 3>>& allowance) {
    const auto& group = scene().group;
    if (!group) return position;
    if (!allowance) return sym::get_site_position(position, *group);
    return sym::site_within(position, *group, {(*allowance)[0], (*allowance)[1], (*allowance)[2]}).position;
  }

  // One line; false when a run reached the end of the file.
  bool read_line(const Line& line) {
    // A magnetic atom without an SKP line is kept when the next one or the
    // end of its block comes, with what the lines before it set.
    if (r_.magnetic_atom_valid && (line.is("MATOM") || closes_block(line))) store_magnetic_atom();
    Scene_Model& s = scene();
    const bool was_in_block = r_.in_block;
    if (line.has("MOLECULE")) s.fit_box_to_atoms = true;
    if (line.has("U,V,W") || line.has("MX,MY,MZ") || line.has("SHUB")) r_.listing = true;
    if (line.has("ARROW_DISP")) s.arrow_offset = 0.0f;
    if (line.has("SPHERICAL")) r_.spherical = true;
    if (line.has("GROUP")) r_.group = true;
    const bool hidden = line.has("NODISPLAY");
    const bool has_colour = line.has("COLOR"), has_radius = line.has("RADIUS");
    if (has_colour) read_reals(line.after("COLOR"), r_.colour);
    if (has_radius) read_real(line.after("RADIUS"), r_.radius);
    if (was_in_block && line.has("SCALE")) read_real(line.after("SCALE"), r_.scale);
    if (view_) read_view_keywords(line, *view_);

    if (line.is("SPACEG") || line.is("SPGR")) {
      // The symbol of a QZF file is read whole, as the QZF readers take it.
      Set_Space_Group(r_.qzf ? std::string(text::stripped(line.argument()))
                             : text::cut_to(without_leading_blanks(line.argument()), operator_width));
      frame_changed();
    }

    if (line.is("GENR") && !r_.genr_done) return generator_run(line);

    if (opens_block(line)) {
      if (!r_.in_block) r_.block_content = false;
      r_.in_block = true;
    }
    if (closes_block(line)) {
      if (r_.in_block) hand_over_without_magnetic_atoms();
      r_.in_block = false;
      r_.nk = r_.nsym = r_.nset = 0;
    }
    if (line.is("BKG")) read_reals(line.argument(), view().background_colour);
    if (line.is("BOX")) {
      Box_Limits b = s.box.value_or(Default_Box_Limits);
      if (read_reals(line.argument(), b)) {
        // No further than the box dialog reaches: an extreme box would
        // have the atoms drawn in cells without end.
        for (float& x : b) x = std::clamp(x, -box_reach, box_reach);
        Set_Box_Limits(b[0], b[1], b[2], b[3], b[4], b[5]);
      }
      else
        Default_Box();
    }
    if (line.is("CELL")) cell_line(line, hidden, has_colour);
    // Outside a block a MATOM line gives a plain atom.
    if ((line.is("ATOM") || line.is("MATOM")) && !r_.in_block) atom_line(line, hidden, has_colour, has_radius);
    if (line.is("BOND") || line.is("CONN")) bond_line(line, hidden, has_colour, has_radius);
    if (line.is("POLY")) poly_line(line, hidden, has_colour, has_radius);
    if (!r_.in_block) return true;

    if (line.is("LATTICE")) {
      std::string letter = text::cut_to(without_leading_blanks(line.argument()), 2);
      if (!letter.empty() && letter[0] == '-') {
        letter = letter.substr(1, 1);
        r_.centre = true;
      }
      lattice_text() = letter;
      r_.block_content = true;
    }
    // An operator text is the rest of its SYMM or MSYM line: MAGCENT there
    // is part of the text (written back as such), not the switch.
    if (line.has("MAGCENT") && !line.is("SYMM") && !line.is("MSYM")) r_.centre = r_.block_content = true;

    if (line.is("K")) return k_run(line, "K");
    if (line.is("KVECT")) return k_run(line, "KVECT");

    if (line.is("SYMM")) {
      r_.block_content = true;
      ++r_.nsym;
      r_.nset = 0;
      r_.set_symm(r_.nsym, text::cut_to(without_leading_blanks(line.argument()), operator_width));
      r_.msym_expected = true;
    }
    if (line.is("MSYM") && r_.msym_expected) {
      if (r_.nsym >= 1 && !msym_run(line)) return false;
    } else if (r_.listing && r_.nsym == 0 && r_.nset == 0) {
      lines_.put_back(line.text);
      return operator_listing();
    }
    if (line.is("MATOM")) matom_line(line, has_colour, has_radius);
    if (line.is("SKP") && r_.magnetic_atom_valid) return skp_run(line);
    return true;
  }

  // ---- Crystal part

  bool generator_run(const Line& first) {
    std::vector<std::string> generators{text::cut_to(without_leading_blanks(first.argument()), operator_width)};
    std::string raw;
    bool more = true;
    while ((more = lines_.next(raw))) {
      const Line next(raw);
      if (!next.is("GENR")) {
        lines_.put_back(raw);
        break;
      }
      generators.push_back(text::cut_to(without_leading_blanks(next.argument()), operator_width));
    }
    Set_Space_Group(" ", generators, static_cast<int>(generators.size()));
    frame_changed();
    r_.genr_done = true;
    return more;
  }

  // The cell's colour comes from COLOR on its line (the colour the viewer
  // saves); without one the cell keeps its colour.
  void cell_line(const Line& line, bool hidden, bool has_colour) {
    std::array<float, 6> values{};
    bool read = false;
    if (r_.qzf) {
      std::vector<std::string> one_line(1);
      sf::Cell_Type cell;
      read = read_cell_text(one_line, 1, line.argument(), cell).empty();
      for (std::size_t k = 0; k < 3; ++k) {
        values[k] = cell.Lengths[k];
        values[k + 3] = cell.Angles[k];
      }
    } else {
      read = read_reals(without_parentheses(line.argument()), values);
    }
    if (read) {
      const Vec3f lengths = {values[0], values[1], values[2]}, angles = {values[3], values[4], values[5]};
      Scene_Model& s = scene();
      if (!s.library_cell) s.library_cell.emplace();
      crystal_metrics::set_crystal_cell(lengths, angles, *s.library_cell);
      Set_Cell(lengths, angles);
      if (s.cell) {
        s.cell->hidden = hidden;
        s.cell->multiple = line.has("MULTIPLE");
        if (has_colour) s.cell->colour = r_.colour;
      }
    } else {
      Set_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f});
    }
    frame_changed();
  }

  // Label, element and position of an ATOM or MATOM text; false when z does
  // not read (x and y then keep what the last atom line left).
  struct Atom_Words {
    std::string label, element;
    Vec3f position{};
    std::optional<std::array<double, 3>> allowance;  // of a QZF atom line's coordinates
  };
  Atom_Words last_atom_words_;

  bool atom_words_of(const std::string& text, Atom_Words& a) {
    const std::vector<std::string> words = atom_words(without_parentheses(text));
    a.allowance.reset();
    names_of_atom_words(words, a.label, a.element);
    for (int i = 0; i < 2; ++i)
      if (words.size() > static_cast<std::size_t>(i + 2)) read_real(words[static_cast<std::size_t>(i + 2)], a.position[i]);
    return words.size() > 4 && read_real(words[4], a.position[2]);
  }

  // An ATOM line of a QZF file as the QZF readers take it, its position on
  // a special position of the group within what its digits allow taken on
  // it, as they place it; false when they refuse it (which the check for
  // damaged lines has done before the reading).
  bool qzf_atom_words_of(const std::string& text, Atom_Words& a) {
    const Atom_Reading read = read_atom_text(text);
    if (!read.refusal.empty()) return false;
    a = {read.label, read.element, read.position, read.allowance};
    a.position = placed(a.position, a.allowance);
    return true;
  }

  void atom_line(const Line& line, bool hidden, bool has_colour, bool has_radius) {
    Atom_Words& a = last_atom_words_;
    if (!(r_.qzf && line.is("ATOM") ? qzf_atom_words_of(line.argument(), a) : atom_words_of(line.argument(), a)))
      return;
    ++r_.atom_count;
    r_.widen_extent(a.position);
    if (!has_radius) r_.radius = Default_Element_Radius(a.element);
    Add_Atom(a.label, a.element, a.position, 0.5f, r_.radius, hidden,
             has_colour ? std::optional<Colour>(r_.colour) : std::nullopt);
    atom_allowances_.resize(scene().atoms.size());
    if (!atom_allowances_.empty()) atom_allowances_.back() = a.allowance;
    atom_after_bond_line_ = atom_after_bond_line_ || !bond_lines_.empty();
  }

  void bond_line(const Line& line, bool hidden, bool has_colour, bool has_radius) {
    Bond_Line b;
    b.conn = line.is("CONN");
    if (!Read_Bond_Arguments(line.argument(), b.name1, b.name2, b.dmin, b.dmax)) return;
    if (!has_radius) r_.radius = 1.0f;
    b.radius = r_.radius;
    b.hidden = hidden;
    if (has_colour) b.colour = r_.colour;
    add_bond_record(b);
    bond_lines_.push_back(std::move(b));
  }

  void add_bond_record(const Bond_Line& b) {
    if (b.conn) {
      // The largest distance of the connectivity records the scene keeps: a
      // line whose elements match no atom is dropped and counts for nothing.
      const std::size_t records = structure().bonds.size();
      Add_Conn(text::cut_to(b.name1, element_width), text::cut_to(b.name2, element_width), b.dmin, b.dmax, b.radius,
               b.hidden, b.colour);
      if (structure().bonds.size() > records) scene().max_conn_distance = std::max(scene().max_conn_distance, b.dmax);
    } else
      Add_Bond(text::cut_to(b.name1, label_width), text::cut_to(b.name2, label_width), b.dmin, b.dmax, b.radius,
               b.hidden, b.colour);
  }

  // Every bond line again, in its order, over all the atoms read, so that
  // the bonds do not depend on whether an atom, cell or group line came
  // before or after a bond line (the writer puts the cell and group first,
  // then all atoms, then all bonds). A file in that order keeps the bonds
  // its reading found.
  void rebuild_bonds() {
    Clear_Bonds();
    scene().max_conn_distance = max_conn_distance_before_;
    for (const Bond_Line& b : bond_lines_) add_bond_record(b);
  }

  // A POLY line is kept with what it takes from its line, and its
  // polyhedra are built after the last line (build_polyhedra).
  void poly_line(const Line& line, bool hidden, bool has_colour, bool has_radius) {
    Poly_Line p;
    if (!Read_Poly_Label(line.argument(), p.label)) return;
    p.hidden = hidden;
    if (has_colour) p.colour = r_.colour;
    p.edge = line.has("EDGE");
    if (line.has("EDGECOL")) read_reals(line.after("EDGECOL"), p.edge_colour);
    p.width = has_radius ? r_.radius : 1.0f;
    poly_lines_.push_back(std::move(p));
  }

  // The polyhedra of every POLY line, in its order, over all the atoms and
  // bonds of the file: a polyhedron does not depend on whether an atom or a
  // bond line came before or after its POLY line (the writer puts the
  // polyhedra last).
  void build_polyhedra() {
    for (const Poly_Line& p : poly_lines_)
      Add_Polyhedra_Group(text::cut_to(p.label, label_width), p.hidden, p.colour, p.edge, p.edge_colour, p.width);
  }

  // ---- Magnetic block

  // One propagation vector from a K or KVECT line: zero where its values
  // do not read.
  void add_k_vector(const Line& line) {
    Vec3f k{};
    read_reals(line.argument(), k);
    ++r_.nk;
    if (static_cast<int>(r_.k_vectors.size()) < r_.nk) r_.k_vectors.resize(static_cast<std::size_t>(r_.nk));
    r_.k_vectors[static_cast<std::size_t>(r_.nk - 1)] = k;
  }

  // The first vector, and further vectors from the lines that follow while
  // they begin with the same keyword.
  bool k_run(const Line& first, std::string_view keyword) {
    r_.block_content = true;
    add_k_vector(first);
    std::string raw;
    while (lines_.next(raw)) {
      const Line next(raw);
      if (!next.is(keyword)) {
        lines_.put_back(raw);
        return true;
      }
      add_k_vector(next);
    }
    return false;
  }

  bool msym_run(const Line& first) {
    ++r_.nset;
    r_.set_msym(r_.nsym, r_.nset, text::cut_to(without_leading_blanks(first.argument()), operator_width));
    std::string raw;
    bool more = true;
    while ((more = lines_.next(raw))) {
      const Line next(raw);
      if (!next.is("MSYM")) {
        lines_.put_back(raw);
        break;
      }
      ++r_.nset;
      r_.set_msym(r_.nsym, r_.nset, text::cut_to(without_leading_blanks(next.argument()), operator_width));
    }
    r_.msym_expected = false;
    return more;
  }

  // The magnetic part of a listing line in the computed form: the axial
  // rotation det(R) s R of the operator with time reversal s, as u, v, w.
  static std::string computed_msym(const std::string& op, const std::string& w) {
    sym::Mat3<int> rotation{};
    sym::Vec3<float> translation{};
    sym::read_xsym(spatial_operator_text(op), 1, rotation, translation);
    sym::init_err_symm();
    int s = 1;
    {
      fortran_io::Runtime_Error_Kept kept;
      if (fortran_io::read_list(w, s) != 0) s = 1;
    }
    const int factor = math_3d::determ_a_i(rotation) * s;
    for (auto& row : rotation)
      for (int& x : row) x *= factor;
    std::string text = sym::get_symsymbi(rotation, {0.0f, 0.0f, 0.0f});
    for (char& c : text) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    return text + ",0.0";
  }

  bool operator_listing() {
    r_.block_content = true;
    r_.nset = 1;
    std::string raw;
    bool more = true;
    while ((more = lines_.next(raw))) {
      // The listing ends before the first magnetic atom, or where its block ends.
      if (const Line next(raw); next.is("MATOM") || closes_block(next)) {
        lines_.put_back(raw);
        break;
      }
      std::string text = without_leading_blanks(raw);
      if (!text.empty() && (text[0] == '!' || text[0] == '#')) continue;
      const std::size_t bang = text.find('!');
      if (bang != std::string::npos && bang >= 1) text.resize(bang);
      const std::vector<std::string> words = atom_words(su::l_case(text));
      const std::string op = words.size() > 1 ? words[1] : std::string();
      const std::string w = words.size() > 2 ? words[2] : std::string();
      ++r_.nsym;
      r_.set_symm(r_.nsym, text::cut_to(op, operator_width));
      const bool has_u = w.find('u') != std::string::npos, has_mx = w.find("mx") != std::string::npos;
      if (!has_u && !has_mx) r_.computed_msym = true;
      std::string magnetic;
      if (has_u && !r_.computed_msym) {
        magnetic = std::string(text::trimmed(w)) + ",0.0";
      } else if (has_mx && !r_.computed_msym) {
        for (char c : w) {
          const char t = c == 'm' ? ' ' : c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
          if (t != ' ') magnetic.push_back(t);
        }
        magnetic += ",0.0";
      } else {
        magnetic = computed_msym(op, w);
      }
      r_.set_msym(r_.nsym, 1, text::cut_to(magnetic, operator_width));
    }
    if (r_.atom_count == 0) {
      std::vector<std::string> operators;
      for (const std::string& op : r_.symm) operators.emplace_back(spatial_operator_text(op));
      Set_Space_Group(" ", operators, r_.nsym, true);
      frame_changed();
    }
    return more;
  }

  void hand_over_magnetic_structure() {
    if (r_.centre) {
      const int n = r_.nsym;
      for (int e = 1; e <= n; ++e) {
        sym::Mat3<int> rotation{};
        sym::Vec3<float> translation{};
        sym::read_xsym(spatial_operator_text(r_.symm[static_cast<std::size_t>(e - 1)]), 1, rotation, translation);
        sym::init_err_symm();
        for (auto& row : rotation)
          for (int& x : row) x = -x;
        for (float& t : translation) t = -t;
        r_.set_symm(n + e, sym::get_symsymbi(rotation, translation));
        for (int set = 1; set <= r_.nset; ++set) r_.set_msym(n + e, set, r_.msym_text(e, set));
      }
      r_.nsym = 2 * n;
    }
    Magnetic_Structure_Input call;
    call.lattice = lattice_text();
    call.nk = r_.nk;
    call.nsym = r_.nsym;
    // No operator, no operator set (a listing that ended before its first entry).
    call.nset = r_.nsym > 0 ? r_.nset : 0;
    call.k_vectors.assign(r_.k_vectors.begin(), r_.k_vectors.begin() + std::min<std::ptrdiff_t>(r_.nk, std::ssize(r_.k_vectors)));
    for (int i = 1; i <= r_.nsym; ++i) {
      call.symm_texts.push_back(i <= static_cast<int>(r_.symm.size()) ? r_.symm[static_cast<std::size_t>(i - 1)] : "");
      std::vector<std::string> sets;
      for (int set = 1; set <= r_.nset; ++set) sets.push_back(r_.msym_text(i, set));
      call.msym_texts.push_back(std::move(sets));
    }
    Set_Magnetic_Structure(call);
  }

  // A block that gave a lattice, propagation vectors or operators and ends
  // (by its closing line or the end of the file) before any magnetic atom
  // line of the reading hands them over all the same, so that a scene whose
  // magnetic atoms are gone keeps its magnetic structure; a later first
  // MATOM line hands over its own block's as usual.
  void hand_over_without_magnetic_atoms() {
    if (r_.magnetic_atom_count == 0 && r_.block_content) hand_over_magnetic_structure();
  }

  void matom_line(const Line& line, bool has_colour, bool has_radius) {
    if (r_.magnetic_atom_count == 0) hand_over_magnetic_structure();
    ++r_.magnetic_atom_count;
    Atom_Words& a = last_atom_words_;
    if (!atom_words_of(line.argument(), a)) return;
    r_.matom = Magnetic_Atom_Input{};
    r_.matom.label = a.label;
    r_.matom.element = a.element;
    r_.matom.position = a.position;
    r_.magnetic_atom_valid = true;
    if (!has_colour) r_.colour = Default_Element_Colour(a.element);
    if (r_.atom_count == 0) {
      r_.widen_extent(a.position);
      if (!has_radius) r_.radius = Default_Element_Radius(a.element);
      Add_Atom(a.label, a.element, a.position, 0.5f, r_.radius, line.has("NODISPLAY"),
               has_colour ? std::optional<Colour>(r_.colour) : std::nullopt);
      atom_after_bond_line_ = atom_after_bond_line_ || !bond_lines_.empty();
    }
    r_.matom.envelope = line.has("ENVELOP");
    r_.matom.edge = line.has("EDGE");
    std::array<float, 3> edge{};
    if (line.has("EDGECOL")) read_reals(line.after("EDGECOL"), edge);
    r_.matom.edge_colour = {edge[0], edge[1], edge[2], 1.0f};
    if (line.has("ENVELOPCOL")) {
      Colour c{};
      if (read_reals(line.after("ENVELOPCOL"), c)) r_.matom.envelope_colour = c;
    }
    if (has_radius) r_.matom.edge_width = r_.radius;
  }

  // One Fourier component from the text after SKP; nothing when its values
  // do not read.
  void add_component(const Line& line) {
    const std::string text = without_parentheses(line.argument());
    int k = 0, set = 0;
    std::array<float, 7> v{};
    int status = 0;
    {
      fortran_io::Runtime_Error_Kept kept;
      status = fortran_io::read_list(text, k, set, v);
    }
    for (float x : v)
      if (!std::isfinite(x)) status = 1;
    if (status != 0) return;
    Moment_Component_Input c;
    c.k = k;
    c.msym = set;
    Vec3f re = {v[0], v[1], v[2]}, im = {v[3], v[4], v[5]};
    if (r_.spherical) {
      re = along_cell_axes(spherical_to_cartesian(v[0], v[2], v[1]));
      im = along_cell_axes(spherical_to_cartesian(v[3], v[5], v[4]));
    }
    for (int i = 0; i < 3; ++i) c.s[static_cast<std::size_t>(i)] = {re[static_cast<std::size_t>(i)], im[static_cast<std::size_t>(i)]};
    c.phase = v[6];
    c.colour = r_.colour;
    r_.matom.components.push_back(c);
  }

  static Vec3f spherical_to_cartesian(float r, float theta, float phi) {
    Vec3f xyz{};
    math_3d::get_cart_from_spher_sp(r, theta, phi, xyz, "D");
    return xyz;
  }

  // m_i = L_i (N c)_i: N the Cartesian-to-fractional matrix of the cell, L its lengths.
  static Vec3f along_cell_axes(const Vec3f& c) {
    const auto& cell = scene().library_cell;
    if (!cell) return c;
    Vec3f m{};
    for (int i = 0; i < 3; ++i)
      m[i] = cell->Lengths[i] *
             (cell->Orth_Cr_cel[i][0] * c[0] + cell->Orth_Cr_cel[i][1] * c[1] + cell->Orth_Cr_cel[i][2] * c[2]);
    return m;
  }

  bool skp_run(const Line& first) {
    add_component(first);
    std::string raw;
    bool more = true;
    while ((more = lines_.next(raw))) {
      const Line next(raw);
      if (next.has("COLOR")) read_reals(next.after("COLOR"), r_.colour);
      if (!next.is("SKP")) {
        lines_.put_back(raw);
        break;
      }
      add_component(next);
    }
    store_magnetic_atom();
    return more;
  }

  void store_magnetic_atom() {
    r_.matom.scale = r_.scale;
    r_.matom.hidden = false;
    r_.matom.group = r_.group;
    Add_Magnetic_Atom(r_.matom);
    r_.group = false;
    r_.scale = 1.0f;
    r_.magnetic_atom_valid = false;
    r_.matom = Magnetic_Atom_Input{};
  }
};

}  // namespace

std::string Element_Of_Word(std::string_view word) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  std::size_t n = 0;
  while (n < word.size() && n < element_width && letter(word[n])) ++n;
  if (n == 0) n = std::min(word.size(), element_width);
  return text::pad_to(word.substr(0, n), element_width);
}

std::string Keyword_In(std::string_view text) {
  const std::string upper = su::u_case(text);
  for (std::string_view k : anywhere_keywords)
    if (upper.find(k) != std::string::npos) return std::string(k);
  return {};
}

void Atom_Line_Names(std::string_view text, std::string& label, std::string& element) {
  names_of_atom_words(atom_words(without_parentheses(std::string(text))), label, element);
}

bool Read_Bond_Arguments(std::string_view text, std::string& name1, std::string& name2, float& dmin, float& dmax) {
  int status = 0;
  {
    fortran_io::Runtime_Error_Kept kept;
    status = fortran_io::read_list(text, name1, name2, dmin, dmax);
  }
  return status == 0 && std::isfinite(dmin) && std::isfinite(dmax);
}

bool Read_Poly_Label(std::string_view text, std::string& label) {
  fortran_io::Runtime_Error_Kept kept;
  return fortran_io::read_list(text, label) == 0;
}

Scene_Read_Result Read_Scene_File(std::string_view file_name, Quaternion* view) {
  Scene_Read_Result result;
  const std::string name(text::trimmed(file_name));
  File_Handle file(name.empty() ? nullptr : std::fopen(name.c_str(), "rb"), &std::fclose);
  // A file that cannot be opened leaves the whole scene as it was, its
  // group too.
  if (!file) return result;
  result.opened = true;
  // A QZF file (extension .qzf, any case) is read in the same grammar, its
  // CELL, ATOM, SPACEG and SPGR lines as the QZF readers of every program
  // read them.
  std::string extension;
  su::get_extension(name, extension);
  const bool qzf = su::u_case(extension) == ".QZF";
  const File_Lines f = read_file_lines(file.get());
  file.reset();
  result.lines = static_cast<int>(f.lines.size());
  if (f.error) {
    result.read_error = true;
    result.error_line = result.lines + 1;
  }
  // A file that is no text (an image, an archive, random bytes) is no
  // scene, whatever lines of the grammar its bytes happen to make: the
  // scene stays as it was.
  if (f.first_binary_line > 0) {
    result.refused = true;
    result.not_text = true;
    result.read_error = false;
    result.error_line = f.first_binary_line;
    return result;
  }
  // A file without a line of the grammar (an empty file, another kind of
  // file) is no scene: the scene stays as it was.
  if (std::none_of(f.lines.begin(), f.lines.end(), scene_line)) {
    result.refused = true;
    return result;
  }
  // A damaged object line refuses the file before anything of the scene
  // changes.
  if (const std::optional<Damaged_Line> damaged = first_damaged_line(f.lines, qzf)) {
    result.refused = true;
    result.read_error = false;
    result.error_line = damaged->number;
    result.damage = damaged->why + " (" + std::string(text::trimmed(without_leading_blanks(f.lines[static_cast<std::size_t>(damaged->number - 1)]))) + ")";
    return result;
  }

  Scene_Model& s = scene();
  s.arrow_offset = -0.5f;
  // MOLECULE acts on the whole file: the atoms of a molecule are not
  // multiplied by the group, whether its line comes before them (as the
  // writer puts it) or after them.
  s.fit_box_to_atoms = std::any_of(f.lines.begin(), f.lines.end(), [](const std::string& raw) {
    const Line line(raw);
    return !line.comment() && line.has("MOLECULE");
  });
  s.max_conn_distance = 1.9f;
  // The cell is the file's: a file without a CELL line shows none, as in a
  // fresh window, and is saved without one; its atoms and bonds are never
  // placed in the cell of the scene before. A cell read keeps the colour the
  // user gave the cell before, unless its line gives one.
  const bool file_has_cell = std::any_of(f.lines.begin(), f.lines.end(), [](const std::string& raw) {
    const Line line(raw);
    return !line.comment() && line.is("CELL");
  });
  if (!file_has_cell && s.cell) {
    s.cell.reset();
    s.axes.reset();
    s.library_cell.reset();
    s.cell_changed = true;
  }
  Set_Space_Group("P 1");
  Default_Box();
  Clear_Atoms();
  Clear_Bonds();
  Clear_Magnetic_Atoms();
  Clear_Polyhedra_Groups();
  Clear_Magnetic_Structure();
  if (view) *view = Identity_Quaternion;
  lattice_text().clear();
  Line_Source lines(f.lines);
  Scene_Reader reader(lines, view, qzf);
  reader.run();
  if (s.fit_box_to_atoms) {
    const Reader_State& r = reader.state();
    Set_Box_Limits(r.extent_min[0], r.extent_max[0], r.extent_min[1], r.extent_max[1], r.extent_min[2], r.extent_max[2]);
  }
  return result;
}

std::string Scene_Read_Message(std::string_view file_name, const Scene_Read_Result& result) {
  const std::string name(text::trimmed(file_name));
  if (!result.opened) return " The scene file " + name + " cannot be opened";
  const std::string where = " at line " + std::to_string(result.error_line);
  if (!result.damage.empty())
    return " The scene file " + name + " is damaged at line " + std::to_string(result.error_line) + ": " +
           result.damage + "; the scene is left as it was";
  if (result.not_text)
    return " The file " + name + " is not a scene file: line " + std::to_string(result.error_line) +
           " holds a byte that no text holds; the scene is left as it was";
  if (result.refused && result.read_error)
    return " Error reading the scene file " + name + where + ": the scene is left as it was";
  if (result.refused)
    return " The file " + name + " holds no scene line (a keyword, a block or a comment): the scene is left as it was";
  if (result.read_error) return " Error reading the scene file " + name + where + ": the reading stopped there";
  return {};
}

}  // namespace tlvr::viewer
