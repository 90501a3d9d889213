// The space-group line of a phase: the symbol taken and cleaned, a symbol
// from the phase's reflection files, the magnetic announcement, a Hall
// symbol or the user centring (anti)translations, and the group built; the
// symmetry block follows.
#include <algorithm>  // min
#include <cstdlib>    // abs
#include <fstream>
#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"  // Stop_Warning_Box
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace cs = tlvr::crystallographic_symmetry;
namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

constexpr int max_matrices_per_operator = 8;

std::string phase_text(int phase) { return fio::fmt("(I2)", phase); }

// The symbol without leading blanks and runs of blanks.
std::string cleaned_symbol(std::string_view symbol) {
  std::string clean(text::stripped(symbol));
  for (std::size_t at = clean.find("  "); at != std::string::npos; at = clean.find("  ")) clean.erase(at, 1);
  return clean;
}

// A space-group line (left-adjusted) as users type it, by fields: the symbol
// is the text before its comment (from the first "<", "!" or "#") and before
// the announcement of magnetic symmetry (a word beginning with "Mag"),
// however many blanks stand between its parts, when it makes at most 20
// characters once its runs of blanks are one; a longer text holds words
// after the symbol that are no comment, and the symbol is then its first 20
// columns, the symbol's field. The rest is the text from the announcement on.
void split_space_group_line(std::string_view line, std::string& symbol, std::string& rest) {
  const std::string_view before_comment = line.substr(0, std::min(line.find_first_of("<!#"), line.size()));
  std::size_t end = before_comment.size();
  for (std::size_t at = before_comment.find("Mag"); at != std::string_view::npos;
       at = before_comment.find("Mag", at + 1)) {
    if (at > 0 && before_comment[at - 1] == ' ') {
      end = at;
      break;
    }
  }
  const std::string_view field = before_comment.substr(0, end);
  symbol = cleaned_symbol(field);
  if (symbol.size() > space_group_symbol_width) symbol = cleaned_symbol(field.substr(0, space_group_symbol_width));
  rest = std::string(before_comment.substr(end));
}

// The symbol that the second line of a reflection file states between its
// first ":" and the ";" after it, when it differs from the symbol given.
void take_symbol_from_reflection_file(const std::string& file_name, std::string& symbol) {
  std::ifstream file(file_name);
  if (!file) {
    Stop_Warning_Box(" => Error opening the file " + std::string(text::trimmed(file_name)) +
                         " when checking space group",
                     1);
    return;
  }
  std::string line;
  if (!std::getline(file, line) || !std::getline(file, line)) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t colon = line.find(':');
  const std::size_t semicolon = line.find(';');
  if (colon == std::string::npos || semicolon == std::string::npos || semicolon < colon) return;
  const std::string between = line.substr(colon + 1, semicolon - colon - 1);
  if (between.find(text::trimmed(symbol)) != std::string::npos) return;
  symbol = text::cut_to(text::stripped(between), space_group_symbol_width);
}

// The user centring (anti)translations of a Shubnikov phase whose symbol
// begins with Z or X: their number is the symbol's last word.
bool read_centring_translations(int phase, const std::string& symbol) {
  Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const std::string work = su::u_case(symbol);
  if (work.empty() || (work[0] != 'Z' && work[0] != 'X')) return true;
  const std::string trimmed(text::trimmed(work));
  const std::size_t blank = trimmed.find_last_of(' ');
  int m = 0;
  if (!read_list_quietly(blank == std::string::npos ? trimmed : trimmed.substr(blank + 1), m) || m < 0) {
    Append_Reader_Error(
        "  Error reading the number of lattice centring (anti)translations of phase " + phase_text(phase));
    return false;
  }
  if (m > Max_Centring_Translations) {
    Set_Reader_Error(100, {"  More than 48 lattice centring (anti)translations given for phase " +
                           phase_text(phase)});
    return false;
  }
  sym.Centring_Count = m + 1;
  sym.Centring_Translation.assign(static_cast<std::size_t>(m), {});
  for (std::size_t k = 0; k < sym.Centring_Translation.size(); ++k) {
    if (!Read_Data_Record({.fields = "ffff",
                           .what = "centring translation " + std::to_string(k + 1) + " of phase " + std::to_string(phase),
                           .labels = "t1 t2 t3 Time-reversal"},
                          sym.Centring_Translation[k]))
      return false;
    // A translation keeps the moments (+1) or reverses them (-1).
    const float reversal = sym.Centring_Translation[k][3];
    if (reversal != 1.0f && reversal != -1.0f) {
      Set_Reader_Error(100, {"  The time reversal of lattice centring translation " + std::to_string(k + 1) +
                                 " of phase " + phase_text(phase) + " is +1 or -1",
                             Check_Line_Text(Control_Line_Count())});
      return false;
    }
  }
  return true;
}

}  // namespace

namespace detail {

void Append_Reader_Error(std::string_view line) {
  su::findfmt_status = 100;
  su::add_message_line(su::findfmt_messages, line);
}

bool Check_Group_Built(int phase, const crystallographic_symmetry::Group_Symmetry_Type& group,
                       std::string_view what) {
  if (!group.SymOp.empty()) return true;
  Set_Reader_Error(100, {"  Error building the space group of phase " + phase_text(phase) + " from " +
                             std::string(text::cut_to(what, 60)),
                         std::string(text::trimmed(cs::symm_error_text)),
                         " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                             " !"});
  return false;
}

}  // namespace detail

void Read_Space_Group_Line(int phase) {
  Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  std::string symbol, rest;
  for (;;) {
    std::string line;
    if (!Read_Text_Line(line)) {
      Append_Reader_Error("  Error reading the space group symbol of phase " + phase_text(phase));
      return;
    }
    const std::string adjusted(text::trimmed(su::left_adjusted(line)));
    if (adjusted.empty() || adjusted[0] != '!') {
      split_space_group_line(adjusted, symbol, rest);
      break;
    }
  }

  const int jbt = std::abs(flags.Jbt);
  if (jbt == 3) {
    for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
      const std::string& file_name = Phase_Pattern(phase, p).Hkl_File_Name;
      if (!text::trimmed(file_name).empty()) take_symbol_from_reflection_file(file_name, symbol);
    }
  }
  sym.Mag_Below = 0;
  if (jbt == 2) {
    Run_Flags.Ias = 1;
    if (Run_Flags.Dum == 0) Run_Flags.Dum = 1;
  } else if (jbt == 10 || jbt == 15) {
    if (rest.starts_with("Mag")) sym.Mag_Below = 1;
  }

  cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  sym.Space_Group_Symbol = symbol;
  if (flags.Isy == 0) {
    if (su::u_case(symbol.substr(0, std::min<std::size_t>(symbol.size(), 4))) == "HALL") {
      sym.Hall_Kind = 1;
      symbol = std::string(text::stripped(symbol.size() > 4 ? std::string_view(symbol).substr(4) : ""));
      sym.Space_Group_Symbol = symbol;
      cs::set_spacegroup(symbol, group, {}, std::nullopt, "HAL");
    } else {
      sym.Hall_Kind = 0;
      cs::set_spacegroup(symbol, group);
    }
    if (!Check_Group_Built(phase, group, "the symbol " + symbol)) return;
    sym.Nsym = group.Num_Reduced;
  } else if (flags.Isy == 2) {
    if (!read_centring_translations(phase, symbol)) return;
  } else {
    sym.Hall_Kind = 2;
  }
  sym.Sym_Factor_Sq = 1;
  sym.Sym_Factor = 1.0f;
  Read_Magnetic_Symmetry(phase, sym.Space_Group_Symbol, max_matrices_per_operator);
}

std::optional<std::string> Space_Group_Symbol_Missing(int phase) {
  if (at1(Phase_Flags, phase).Isy != 0 || !text::trimmed(at1(Phase_Symmetry, phase).Space_Group_Symbol).empty())
    return std::nullopt;
  const std::string named = detail::Phase_Named(phase);
  if (text::trimmed(at1(Phase_Commands, phase).Phase_Name).empty())
    return "Phase " + std::to_string(phase) + " has no name and no space-group symbol";
  return "P" + named.substr(1) + " has no space-group symbol";
}

}  // namespace tlvr::engine
