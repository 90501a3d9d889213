// Control-file phase reader: the cell, the space group and the atoms of one
// phase block of a control file.
#include <algorithm>  // min, max, any_of
#include <array>
#include <cstdio>  // snprintf
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
using detail::adjusted;
using detail::line_at;
using detail::set_error;
using text::trimmed;
using text::trimmed_length;

namespace {

constexpr std::size_t numbers_per_line = 30;

bool is_data_line(std::string_view line) {
  const std::string_view s = adjusted(line);
  return !s.empty() && s.front() != '!';
}

bool contains(std::string_view s, std::string_view t) { return s.find(t) != std::string_view::npos; }

// A number as a message shows it ("1e+24").
std::string shown_number(float v) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", static_cast<double>(v));
  return text.data();
}

int numbers_of(std::string_view text, std::array<float, numbers_per_line>& v, std::array<int, numbers_per_line>& iv) {
  int n = 0;
  su::getnum(text, v, iv, n);
  return n;
}

// The text before its first "#" unless "#" is its first character.
std::string_view before_comment(std::string_view s) {
  const std::size_t h = s.find('#');
  return (h == std::string_view::npos || h == 0) ? s : s.substr(0, h);
}

// The first data line of from..to; 0 when there is none.
int next_data_line(Structure_Lines lines, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (is_data_line(line_at(lines, i))) return i;
  return 0;
}

}  // namespace

void read_structure_pcr(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> phase) {
  structure_notes.clear();
  atoms = Structure_Atom_List_Type{};  // no records and no count
  detail::reset_group(group);
  nlines = std::min<long long>(nlines, static_cast<long long>(lines.size()));
  std::array<float, numbers_per_line> v{};
  std::array<int, numbers_per_line> iv{};

  // The phases and the line where each starts, as the phase listing finds
  // them.
  const detail::Pcr_Phases phases =
      detail::pcr_phases(std::vector<std::string>(lines.begin(), lines.begin() + std::max(nlines, 0)));
  if (phases.declared <= 0) {
    set_error(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }
  if (!phases.complete) {
    set_error(" Locating Phases failed in this PCR. Please, check it!");
    return;
  }
  const int listed = phases.declared;
  const std::vector<int>& starts = phases.starts;
  const int k = phase.value_or(1);
  if (k < 1 || k > listed) {
    set_error(" => Phase " + std::to_string(k) + " is not in this PCR file (it holds " + std::to_string(listed) +
              ")");
    return;
  }
  const int first = at1(starts, k);
  const int last = k < listed ? at1(starts, k + 1) - 1 : nlines;
  auto find_in_block = [&](auto&& test) {
    for (int i = first; i <= last; ++i)
      if (test(adjusted(line_at(lines, i)))) return i;
    return 0;
  };

  // Cell: the data line after the comment naming alpha and gamma.
  const int cell_comment = find_in_block([](std::string_view s) { return contains(s, "alpha") && contains(s, "gamma"); });
  const int cell_line = cell_comment ? next_data_line(lines, cell_comment + 1, last) : 0;
  if (cell_line == 0 || numbers_of(before_comment(adjusted(line_at(lines, cell_line))), v, iv) != 6) {
    set_error(" => Problems reading Cell Parameters on PCR file ");
    return;
  }
  cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, detail::frame_or_default(frame));

  // Space group: the text before "<--Space".
  const int sg_line =
      find_in_block([](std::string_view s) { return !s.empty() && s.front() != '!' && contains(s, "<--Space"); });
  std::string symbol;
  if (sg_line != 0) {
    const std::string_view s = adjusted(line_at(lines, sg_line));
    // The symbol is read whole: a word after it is part of what the line
    // says, and a symbol with one is refused naming the line.
    symbol = std::string(adjusted(s.substr(0, s.find("<--Space"))));
  }
  if (trimmed_length(symbol) == 0) {
    set_error(" => Problems reading Space group on PCR file ");
    return;
  }
  if (!detail::build_group(symbol, group, {}, {},
                           " => Problems with the space group '" + su::printable_excerpt(symbol) + "' on PCR file (line " +
                               std::to_string(sg_line) + ")"))
    return;

  // The flag line: the first data line after the name (a commands block
  // passed over), Nat first, then Jbt and Isy at their places in the
  // layout of the file (single- or multi-pattern). Only the ordinary atoms
  // (Jbt 0, 2 or 6) of a phase whose group its symbol gives (Isy 0) are
  // read here; the other layouts of atom lines and symmetry only the
  // engine's control-file reader reads.
  int flags_line = 0;
  for (int i = first + 1; i <= last && flags_line == 0; ++i) {
    const std::string_view t = adjusted(line_at(lines, i));
    if (!is_data_line(t)) continue;
    if (text::starts_with_nocase(t, "COMMANDS")) {
      while (i <= last && !text::starts_with_nocase(adjusted(line_at(lines, i)), "END COMMANDS")) ++i;
      continue;
    }
    flags_line = i;
  }
  const bool multi_pattern_layout =
      std::any_of(lines.begin(), lines.begin() + nlines, [](const std::string& l) {
        return is_data_line(l) && contains(adjusted(l), "NPATT ");
      });
  const int n_flags = flags_line ? numbers_of(before_comment(adjusted(line_at(lines, flags_line))), v, iv) : 0;
  const std::size_t jbt_at = multi_pattern_layout ? 3 : 6, isy_at = multi_pattern_layout ? 4 : 8;
  if (flags_line == 0 || flags_line >= sg_line || n_flags <= static_cast<int>(isy_at)) {
    // A block without its flag line (as a multi-pattern file may hold
    // phases of no atoms) has no atoms.
    return;
  }
  const int natoms = iv[0];
  const int jbt = iv[jbt_at] < 0 ? -iv[jbt_at] : iv[jbt_at];
  const int isy = iv[isy_at];
  if (natoms <= 0) return;
  if ((jbt != 0 && jbt != 2 && jbt != 6) || isy != 0) {
    detail::reset_group(group);
    set_error(" => Phase " + std::to_string(k) + " (" + su::printable_excerpt(trimmed(adjusted(line_at(lines, first)))) +
              ") of the PCR file gives " +
              (isy != 0 ? "its symmetry operators (Isy " + std::to_string(isy) + ")"
                        : "atoms of the kind Jbt " + std::to_string(iv[jbt_at])) +
              " (line " + std::to_string(flags_line) +
              "), which only the engine's control-file reader reads: import the file through a program that "
              "reads control files as the engine does");
    return;
  }
  atom_lists::Allocate_Atom_List(natoms, atoms);

  // The atom lines follow the space-group line.
  const int header = sg_line;
  int nread = 0;
  for (int i = next_data_line(lines, header + 1, last); i != 0 && nread < natoms;) {
    std::string rest(before_comment(adjusted(line_at(lines, i))));
    std::string label, type;
    su::cutst(rest, nullptr, &label);
    su::cutst(rest, nullptr, &type);
    const int n = numbers_of(rest, v, iv);
    if (n < 5) {
      set_error(" => Problems reading Atoms on PCR file: line " + std::to_string(i));
      return;
    }
    for (std::size_t k = 0; k < 3; ++k)
      if (const std::string beyond = detail::coordinate_beyond_cells(std::array{"x", "y", "z"}[k], v[k],
                                                                     shown_number(v[k]));
          !beyond.empty()) {
        set_error(" => Problems reading Atoms on PCR file: line " + std::to_string(i) + ", " + beyond);
        return;
      }
    Structure_Atom_Type& a = at1(atoms.atom, ++nread);
    a.label = label;
    a.chem_symbol = detail::chemical_symbol_of(type);
    a.x = {v[0], v[1], v[2]};
    a.mult = detail::place_on_site(a, group);
    a.biso = v[3];
    a.occ = v[4];
    a.thermal_kind = "isotr";
    a.aniso_kind = "beta";
    const int codes = next_data_line(lines, i + 1, last);  // the codes line of the atom
    int after = codes ? codes + 1 : 0;
    if (n >= 8 && iv[7] == 2) {
      a.thermal_kind = "aniso";
      const int betas = after ? next_data_line(lines, after, last) : 0;
      if (betas != 0) {
        std::array<float, numbers_per_line> b{};
        std::array<int, numbers_per_line> bi{};
        numbers_of(adjusted(line_at(lines, betas)), b, bi);
        std::copy_n(b.begin(), 6, a.u.begin());
        const int beta_codes = next_data_line(lines, betas + 1, last);
        after = beta_codes ? beta_codes + 1 : 0;
      } else {
        after = 0;
      }
    }
    i = after ? next_data_line(lines, after, last) : 0;
  }
}

}  // namespace tlvr::structure_files
