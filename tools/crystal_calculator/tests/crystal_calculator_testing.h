// Helpers of the calculator's tests: the program run as a subprocess with a
// script of answers, the lines of what it wrote, and the routines' own
// output captured from unit 6.
#pragma once

#include <algorithm>  // rotate, swap
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "crystal_calculator.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace crystal_calculator_testing {

using tool_tests::lines_of;

inline std::string fixture(const std::string& name) {
  return std::string(CRYSTAL_CALCULATOR_TEST_DATA_DIR) + "/" + name;
}

// The program run in `directory` with the answers, one per line (the last
// line ended too); the end of the script ends its input.
inline tool_tests::Program_Run run_calculator(const std::vector<std::string>& answers,
                                              const std::filesystem::path& directory) {
  std::string script;
  for (const std::string& a : answers) script += a + "\n";
  return tool_tests::run_program(CRYSTAL_CALCULATOR_EXECUTABLE, {}, script, directory);
}

// What a routine of the program writes on unit 6 while it reads the
// answers (one per line) from unit 5; the end of the answers is the end of
// its input.
inline std::string run_dialogue(void (*routine)(), const std::vector<std::string>& answers) {
  std::string script;
  for (const std::string& a : answers) script += a + "\n";
  crystal_calculator::input_ended = false;
  tlvr::fortran_io::Unit_Redirect in(crystal_calculator::keyboard_unit, script);
  tlvr::fortran_io::Unit_Redirect out(crystal_calculator::screen_unit);
  routine();
  tlvr::fortran_io::flush_unit(crystal_calculator::screen_unit);
  return out.output();
}

// The answers of a run that goes to the Space Groups menu, takes `option`
// with the answers after it, and leaves both menus.
inline std::vector<std::string> space_group_script(const std::string& option, const std::vector<std::string>& answers) {
  std::vector<std::string> script{"1", option};
  script.insert(script.end(), answers.begin(), answers.end());
  return script;
}

inline const std::string pause_line = " => Press <enter> to continue ...";

// How often the part stands in the text.
inline int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline int pauses(const std::string& text) { return occurrences(text, pause_line); }

// How many lines of the text equal the line.
inline int count_lines(const std::string& text, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines_of(text)) n += l == line ? 1 : 0;
  return n;
}

// How many lines of the text begin with the prefix.
inline int count_lines_starting(const std::string& text, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines_of(text)) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The line that follows the first line beginning with the prefix ("" when
// there is none).
inline std::string line_after(const std::string& text, const std::string& prefix) {
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t k = 0; k + 1 < lines.size(); ++k)
    if (lines[k].rfind(prefix, 0) == 0) return lines[k + 1];
  return "";
}

// The operator texts of the " => SYMM(i): text" entries of a report or a
// listing, in the order printed.
inline std::vector<std::string> printed_operators(const std::string& out) {
  std::vector<std::string> ops;
  for (std::size_t at = out.find(" => SYMM("); at != std::string::npos; at = out.find(" => SYMM(", at + 1)) {
    const std::size_t start = out.find("): ", at) + 3;
    ops.push_back(out.substr(start, out.find_first_of(" \n", start) - start));
  }
  return ops;
}

// A small unimodular matrix and an origin in twelfths, drawn from a seed:
// the axes permuted (the lattice vectors kept, which most groups have a
// Hall symbol on), or sheared by rows added to others (which most have
// none on).
struct Drawn_Setting {
  std::array<std::array<int, 3>, 3> p{};
  std::array<int, 3> origin_twelfths{};
};

inline Drawn_Setting drawn_setting(std::uint32_t& seed, bool sheared) {
  const auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  Drawn_Setting s;
  s.p = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Row operations keep the determinant 1: rows added to or taken from
  // others, and two rows exchanged with one sign turned.
  for (int k = 0; k < (sheared ? 3 : 0); ++k) {
    const int i = next(3), j = (i + 1 + next(2)) % 3, sign = next(2) == 0 ? 1 : -1;
    for (int c = 0; c < 3; ++c) s.p[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] +=
        sign * s.p[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
  }
  if (next(2) == 0) {
    std::swap(s.p[0], s.p[1]);
    for (int& v : s.p[2]) v = -v;
  }
  if (next(2) == 0) std::rotate(s.p.begin(), s.p.begin() + 1, s.p.end());
  for (int& t : s.origin_twelfths) t = next(12);
  return s;
}

inline std::string row_text(const std::array<int, 3>& r) {
  return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]);
}

inline std::string origin_text(const std::array<int, 3>& t) {
  return std::to_string(t[0]) + "/12 " + std::to_string(t[1]) + "/12 " + std::to_string(t[2]) + "/12";
}

// The text after a label on its line ("" when the label is not printed).
inline std::string printed_after(const std::string& out, const std::string& label) {
  const std::size_t at = out.find(label);
  if (at == std::string::npos) return "";
  const std::size_t from = at + label.size();
  return std::string(tlvr::text::trimmed(out.substr(from, out.find('\n', from) - from)));
}

inline const std::string hall_label = " =>            Hall Symbol: ";
inline const std::string calculated_label = "   Calculated Hall Symbol : ";

// The operators the library generates from some texts (none when it
// refuses them).
inline std::set<std::string> generated_by(const std::vector<std::string>& generators) {
  namespace cs = tlvr::crystallographic_symmetry;
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup(" ", g, generators, static_cast<int>(generators.size()), "GEN");
  if (cs::symm_error) return {};
  std::set<std::string> ops;
  for (int k = 0; k < g.Multiplicity; ++k)
    ops.insert(std::string(tlvr::text::trimmed(g.SymopSymb[static_cast<std::size_t>(k)])));
  return ops;
}

// Printed operators, in their order, as generators: each that the ones
// before do not give.
inline std::vector<std::string> generators_of(const std::vector<std::string>& printed) {
  std::vector<std::string> generators;
  std::set<std::string> reached = {"x,y,z"};
  for (const std::string& op : printed) {
    if (reached.count(op)) continue;
    generators.push_back(op);
    reached = generated_by(generators);
    if (reached.empty()) return {};
  }
  return generators;
}

// What option 10 prints for group `number` moved to a drawn setting.
inline std::string moved_by_option_10(int number, const Drawn_Setting& s) {
  return run_dialogue(crystal_calculator::Group_In_New_Basis,
                      {std::to_string(number), row_text(s.p[0]), row_text(s.p[1]), row_text(s.p[2]),
                       origin_text(s.origin_twelfths), "", ""});
}

}  // namespace crystal_calculator_testing
