// Single items of QZF keyword files: cell, wavelengths, sin(theta)/lambda
// range, space-group text and setting transformation.
#include <array>
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
using detail::keyword_line;
using detail::set_error;
using text::trimmed;
using text::trimmed_length;

namespace {

// The numbers after the keyword (its first word on a line of first..last).
int keyword_numbers(Structure_Lines lines, int first, int last, std::string_view key, std::span<float> values,
                    std::string* text = nullptr) {
  // Gives how many numbers were read, 0 when the keyword is absent or nothing follows it; the
  // callers choose their defaults by this count.
  std::string rest;
  // Cleared before the search, so entries past the count are zero and not left from an earlier
  // read.
  std::fill(values.begin(), values.end(), 0.0f);
  if (keyword_line(lines, first, last, key, &rest) == 0) return 0;
  // Handed over before the numbers are read, so a caller can still parse the words when they are
  // no list of numbers; untouched when the keyword is absent.
  if (text) *text = su::l_case(rest);
  if (trimmed_length(rest) == 0) return 0;
  std::vector<int> ints(values.size());
  int n = 0;
  su::getnum(rest, values, ints, n);
  return n;
}

void store_cell(const std::array<float, 12>& v, Cell_Type& cell) {
  cell.Lengths = {v[0], v[1], v[2]};
  cell.Angles = {v[3], v[4], v[5]};
}

}  // namespace

void qzf_read_cell_line(std::string& line, Cell_Type& cell) {
  init_err_structure_files();
  std::string word;
  // Takes the keyword off the caller's own string, so the number reading below sees only what
  // follows it.
  su::cutst(line, nullptr, &word);
  if (!su::starts_with_nocase(word, "CELL")) {
    set_error(" Error reading the CELL keyword");
    return;
  }
  // Room for more than six numbers, so that a seventh shows in the count and is refused.
  std::array<float, 12> v{};
  std::array<int, 12> iv{};
  int n = 0;
  if (trimmed_length(line) != 0) su::getnum(line, v, iv, n);
  if (n != 6) {
    set_error(" Error reading the Cell Parameters");
    return;
  }
  store_cell(v, cell);
}

void qzf_read_cell(Structure_Lines lines, int first, int last, Cell_Type& cell) {
  init_err_structure_files();
  std::array<float, 12> v{}, sd{};
  std::string rest;
  int n = 0;
  if (keyword_line(lines, first, last, "cell", &rest) != 0 && trimmed_length(rest) != 0)
    su::getnum_std(rest, v, sd, n);  // standard deviations may be written
  // Also catches an absent keyword or an empty rest, where n is still 0; the cell then keeps its
  // old values.
  if (n != 6) {
    set_error(" Bad Cell Parameters...");
    return;
  }
  store_cell(v, cell);
}

void qzf_read_wave(Structure_Lines lines, int first, int last, float& lambda1, float& lambda2, float& ratio) {
  init_err_structure_files();
  std::array<float, 8> v{};
  const int n = keyword_numbers(lines, first, last, "wave", v);
  ratio = 0.0f;
  // Without numbers both wavelengths take this default with ratio 0.
  lambda1 = lambda2 = 1.54056f;
  if (n == 1) lambda1 = lambda2 = v[0];
  if (n >= 2) {
    lambda1 = v[0];
    lambda2 = v[1];
    // Two wavelengths without a ratio get 0.5: "wave 1.5406 1.5444" gives 1.5406, 1.5444 and 0.5.
    ratio = n >= 3 ? v[2] : 0.5f;
  }
}

void qzf_read_rngsl(Structure_Lines lines, int first, int last, float& lower, float& upper) {
  init_err_structure_files();
  std::array<float, 8> v{};
  const int n = keyword_numbers(lines, first, last, "rngsl", v);
  lower = 0.0f;
  upper = 1.0f;
  // A single number is the upper limit: "rngsl 0.8" gives the range 0 to 0.8.
  if (n == 1) upper = v[0];
  if (n >= 2) {
    lower = v[0];
    upper = v[1];
  }
}

void qzf_read_spacegroup(Structure_Lines lines, int first, int last, std::string& symbol, bool subgroup) {
  init_err_structure_files();
  std::string text;
  keyword_line(lines, first, last, subgroup ? "subg" : "spgr", &text);
  // The fallback serves both the group and the subgroup, and also a first keyword that has no text
  // after it.
  if (trimmed_length(text) == 0) keyword_line(lines, first, last, "spaceg", &text);
  symbol = std::string(trimmed(text));
  if (symbol.empty()) set_error(" Problems reading the Space Group symbol/number");
}

void qzf_read_trans(Structure_Lines lines, int first, int last, std::array<std::array<float, 3>, 3>& matrix,
                    std::array<float, 3>& origin) {
  init_err_structure_files();
  std::array<float, 16> v{};
  std::string text;
  // string_error is tested below, so one left by an earlier call must not be taken for this
  // line's.
  su::init_err_string();
  const int n = keyword_numbers(lines, first, last, "trans", v, &text);
  if (const std::size_t h = text.find('#'); h != std::string::npos) text.resize(h);
  if (n == 12 && !su::string_error) {
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) matrix[i][j] = v[3 * i + j];
    origin = {v[9], v[10], v[11]};
    return;
  }
  // Whatever is not twelve numbers is tried as a symbolic transformation, less its '#' comment.
  if (trimmed_length(text) != 0) {
    su::get_transf(trimmed(text), matrix, origin);
    if (su::string_error)
      set_error(" Bad matrix/origin setting in string: " + std::string(trimmed(text)) + " -> " +
                std::string(trimmed(su::string_error_message)));
    return;
  }
  // Reached when the keyword is absent or only a comment follows it; matrix and origin are left as
  // they were.
  set_error(" Bad matrix/origin setting...");
}

}  // namespace tlvr::structure_files
