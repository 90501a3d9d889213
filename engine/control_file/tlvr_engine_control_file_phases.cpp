// The phase blocks of the control file: the loop over the phases, and the
// first records of each block, its name line and its commands block with
// the magnetic-domain sets of its MAGDOM lines.
#include <algorithm>  // min
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_crystallographic_symmetry.h"  // read_msymm, read_xsym
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"  // Write_Screen_Line
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"  // determ_a_i
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

constexpr std::size_t phase_name_width = 164;
constexpr std::size_t command_line_width = 132;
constexpr int max_command_lines = 20;

std::string phase_number_text(int phase) { return fio::fmt("(I3)", phase); }

void phase_error(std::string_view text, int phase) {
  detail::Set_Reader_Error(100, {std::string(text) + phase_number_text(phase)});
}

// The end of the file inside the block of phase n: the message of the reader
// with the line the file ends at and what it held, the phases asked for and
// the line to check.
void phase_ends_error(std::string_view text, int phase, std::string_view what, int check) {
  const int line = detail::Phase_Count_Line();
  detail::Set_Reader_Error(
      100, {std::string(text) + phase_number_text(phase),
            " => The control file ends at line " + std::to_string(detail::Control_Line_Count()) + std::string(what),
            " => Nph =" + detail::Count_Text(Run_Flags.Nph, 0) + (line > 0 ? " (line " + std::to_string(line) + ")" : "") +
                " asks for " + std::to_string(Run_Flags.Nph) + " phase blocks",
            " => Please check your input file at line: " + fio::fmt("(I6)", check) + " !"});
}

// The upper-cased copy with its leading blanks removed, in which keywords are
// sought.
std::string keyword_copy(std::string_view line) { return su::u_case(text::trimmed(su::left_adjusted(line))); }

// A CONTENT line: up to 16 pairs of a chemical symbol and a number after
// the keyword, which starts at `at` of the left-adjusted line, however the
// line is indented. A line that cannot be read is passed over with the
// reader's state as it was.
void read_content_line(int phase, const std::string& raw, std::size_t at) {
  const int status_before = su::findfmt_status;
  const su::Message_Lines_Type messages_before = su::findfmt_messages;
  const std::string adjusted = su::left_adjusted(raw);
  std::string fields = adjusted.size() > at + 7 ? adjusted.substr(at + 7) : std::string();
  std::string format;
  std::string mask;
  for (int k = 0; k < Cell_Content_Type::Max_Species; ++k) mask += "2i";
  su::findfmt(0, fields, mask, format, 0);
  const bool found = su::findfmt_status == 0;
  su::findfmt_status = status_before;
  su::findfmt_messages = messages_before;
  if (!found) return;
  std::array<std::string, Cell_Content_Type::Max_Species> symbols;
  std::array<int, Cell_Content_Type::Max_Species> numbers{};
  std::vector<fio::detail::In_Target> targets;
  for (int k = 0; k < Cell_Content_Type::Max_Species; ++k) {
    symbols[k] = "  ";
    targets.emplace_back(&symbols[k]);
    targets.emplace_back(&numbers[k]);
  }
  {
    const fio::Runtime_Error_Kept kept;
    if (fio::detail::read_items(fields, format, targets) != 0) return;
  }
  Cell_Content_Type content;
  content.Species_Symbol = symbols;
  content.Species_Number = numbers;
  while (content.Species_Count < Cell_Content_Type::Max_Species && numbers[content.Species_Count] != 0) {
    const int k = content.Species_Count++;
    std::string symbol(2, ' ');
    int z = 0;
    scattering_chemistry::element_symbol_of(symbols[k], symbol, &z);
    content.Species_Symbol[k] = symbol;
    content.Species_Z[k] = z;
  }
  Cell_Content = content;
  at1(Phase_Commands, phase).Content_Given = true;
}

// The magnetic-domain set that the MAGDOM lines of a block fill: the set
// after the last one taken by an earlier phase (4 and above: none is left),
// and the domains read so far.
struct Domain_Reading {
  int set = 1;
  int domains = 0;
  std::vector<int> lines;  // the line of each domain of the set
};

Domain_Reading domain_reading_of(int phase) {
  Domain_Reading r;
  for (int k = 1; k < phase; ++k)
    if (at1(Phase_Commands, k).Domain_Set > 0) r.set = at1(Phase_Commands, k).Domain_Set + 1;
  return r;
}

// A MAGDOM or MAGDOMT line (the keyword at `at` of the copy): one more domain
// of the phase's set, its rotation (a magnetic operator, or an operator with
// its translation after MAGDOMT) before the ":" and its populations with
// their codewords after it.
bool read_domain_line(int phase, const std::string& raw, const std::string& copy, std::size_t at,
                      Domain_Reading& reading) {
  if (reading.set > Max_Domain_Sets) {
    if (reading.domains++ == 0)
      Write_Screen_Line(" Three magnetic domain sets are taken: the MAGDOM lines of phase" + phase_number_text(phase) +
                        " are not used");
    return true;
  }
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, reading.set);
  at1(Phase_Commands, phase).Domain_Set = reading.set;
  const int d = ++reading.domains;
  set.Domain_Count = d;
  if (copy.find("TWIN") != std::string::npos) set.Twin = true;
  const bool translated = copy.compare(at, 7, "MAGDOMT") == 0;
  const std::size_t colon = copy.find(':');
  const std::size_t first = at + (translated ? 8 : 7);
  // The word TWIN marks the set wherever it stands; the operator is the rest
  // of the text before the ":", as typed (copy is the line left-adjusted and
  // upper-cased, character for character).
  const std::string typed(text::trimmed(su::left_adjusted(raw)));
  std::string operator_text = colon != std::string::npos && colon > first ? typed.substr(first, colon - first) : "";
  if (const std::size_t twin = su::u_case(operator_text).find("TWIN"); twin != std::string::npos)
    operator_text.erase(twin, 4);
  float domain_phase = 0.0f;
  cs::Mat3<int>& rotation = at1(set.Domain_Rotation, d);
  cs::Vec3<float>& translation = at1(set.Domain_Translation, d);
  translation = {0.0f, 0.0f, 0.0f};
  const int line = detail::Control_Line_Count();
  reading.lines.push_back(line);
  if (colon != std::string::npos) {
    // A MAGDOM operator reads as an MSYM line does, a MAGDOMT operator as a
    // SYMM line; what does not is refused with the line.
    std::string reason;
    bool read = true;
    if (translated) {
      set.Translated = true;
      cs::read_xsym(text::trimmed(operator_text), 1, rotation, translation);
      read = !cs::symm_error && math_3d::determ_a_i(rotation) != 0;
      reason = cs::symm_error ? std::string(text::trimmed(cs::symm_error_text)) : " The rotation of the operator is singular";
      cs::init_err_symm();
    } else {
      read = detail::Read_Magnetic_Operator(operator_text, rotation, domain_phase, true, reason);
    }
    if (!read) {
      detail::Set_Reader_Error(100, {reason, " Operator of the magnetic domain" + std::string(translated ? " (MAGDOMT) " : " ") +
                                                 std::string(text::trimmed(operator_text)) + " of phase" +
                                                 phase_number_text(phase) + ", line: " + fio::fmt("(I6)", line)});
      return false;
    }
  }
  if (domain_phase > 0.001f) set.Chirality = true;
  const std::string_view populations =
      colon == std::string::npos ? std::string_view(copy) : std::string_view(copy).substr(colon + 1);
  std::array<float, 2>& population = at1(set.Population, d);
  std::array<float, 2>& code = at1(set.Population_Code, d);
  const bool read = set.Chirality
                        ? detail::read_list_quietly(populations, population[0], population[1], code[0], code[1])
                        : detail::read_list_quietly(populations, population[0], code[0]);
  if (!read) {
    detail::Set_Reader_Error(100, {" Error reading population of magnetic domains. Phase: " + phase_number_text(phase),
                                   detail::Check_Line_Text(line)});
    return false;
  }
  // The populations and their codes, and nothing more before a remark.
  std::size_t values = 0;
  for (const std::string& word : detail::Data_Words(populations)) {
    if (word[0] == '!' || word[0] == '#') break;
    ++values;
  }
  const std::size_t expected = set.Chirality ? 4 : 2;
  if (values > expected) {
    detail::Set_Reader_Error(
        100, {" The magnetic domain of phase" + phase_number_text(phase) + " gives " + std::to_string(values) +
                  " values after its \":\", where it holds " + std::to_string(expected) +
                  (set.Chirality ? " (Population1 Population2 Code1 Code2)" : " (Population Code)") + ": a value too many",
              detail::Check_Line_Text(line)});
    return false;
  }
  return true;
}

// The keywords of one command line of phase n; false with the reader's error
// set.
bool apply_command_keywords(int phase, const std::string& raw, const std::string& copy, Domain_Reading& domains) {
  Phase_Commands_Type& commands = at1(Phase_Commands, phase);
  if (const std::size_t at = copy.find("CONTENT"); at != std::string::npos) read_content_line(phase, raw, at);
  for (const auto& [keyword, kind] : {std::pair{"LAYER_A", 1}, {"LAYER_B", 2}, {"LAYER_C", 3}}) {
    const std::size_t at = copy.find(keyword);
    if (at == std::string::npos) continue;
    int order = 0;
    if (!detail::read_list_quietly(std::string_view(copy).substr(at + 7), order)) {
      phase_error(" Error reading the order of the supercell in layered structure. Phase: ", phase);
      return false;
    }
    commands.Layer_Kind = kind;
    commands.Supercell_Order = order;
    return true;
  }
  if (copy.find("MAG_MERGE") != std::string::npos) {
    commands.Mag_Merge = true;
  } else if (copy.find("EFF_MOMENT") != std::string::npos) {
    commands.Eff_Moment = true;
  } else if (copy.find("SAVE_MAG_STRF") != std::string::npos) {
    commands.Save_Mag_Strf = true;
  } else if (const std::size_t at = copy.find("MAGDOM"); at != std::string::npos) {
    return read_domain_line(phase, raw, copy, at, domains);
  }
  return true;
}

bool read_phase_name(int phase) {
  std::string line;
  do {
    if (!detail::Read_Text_Line(line)) {
      phase_ends_error(" Error reading the phase name in PCR file. Phase: ", phase,
                       ", before the block of phase " + std::to_string(phase), detail::Control_Line_Count() + 1);
      return false;
    }
  } while (!line.empty() && line[0] == '!');
  at1(Phase_Commands, phase).Phase_Name = text::cut_to(line, phase_name_width);
  return true;
}

bool read_commands_block(int phase, Domain_Reading& domains) {
  std::string line, copy;
  do {
    if (!detail::Read_Text_Line(line)) {
      // The last line was taken as the phase's name.
      const std::string name(text::stripped(at1(Phase_Commands, phase).Phase_Name));
      phase_ends_error(" Error reading the command lines of Phase: ", phase,
                       ", the line taken as the name of phase " + std::to_string(phase) + ": \"" +
                           text::cut_to(name, 40) + "\"",
                       detail::Control_Line_Count());
      return false;
    }
    line = text::cut_to(line, command_line_width);
    copy = keyword_copy(line);
  } while (!copy.empty() && (copy[0] == '!' || copy[0] == '#'));
  if (copy.compare(0, 8, "COMMANDS") != 0) {
    detail::Give_Back_Line();
    return true;
  }
  std::vector<std::string> stored;
  int count = 0;
  domains = domain_reading_of(phase);
  for (;;) {
    if (!detail::Read_Text_Line(line)) {
      const int last = detail::Control_Line_Count();
      detail::Set_Reader_Error(100, {" Error reading the command lines of Phase: " + phase_number_text(phase),
                                     " => The control file ends at line " + std::to_string(last) +
                                         " inside the COMMANDS block of phase " + std::to_string(phase) +
                                         ", before its END line",
                                     " => Please check your input file at line: " + fio::fmt("(I6)", last) + " !"});
      return false;
    }
    line = text::cut_to(line, command_line_width);
    copy = keyword_copy(line);
    if (copy.compare(0, 3, "END") == 0) break;
    ++count;
    if (count > max_command_lines) continue;
    stored.push_back(line);
    if (!apply_command_keywords(phase, line, copy, domains)) return false;
  }
  if (count > max_command_lines) {
    detail::Set_Reader_Error(100, {" Too many command lines for Phase: " + phase_number_text(phase) +
                                   " # limited to: " + phase_number_text(max_command_lines)});
    return false;
  }
  Phase_Commands_Type& commands = at1(Phase_Commands, phase);
  commands.Command_Lines = stored;
  commands.Command_Count = count;
  return true;
}

// The domains of the phase's MAGDOM and MAGDOMT lines turn the moments by
// their rotation: each must be a rotation of the phase's group, known once
// its symmetry block is read; one that is not is refused naming its line.
// The matrices of a TWIN set transform the reflections instead and may be
// any matrix of the twin law.
bool domains_of_group(int phase, const Domain_Reading& domains) {
  if (domains.set > Max_Domain_Sets || domains.domains == 0) return true;
  const Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, domains.set);
  if (set.Twin) return true;
  for (int d = 1; d <= std::min({domains.domains, Max_Domains, static_cast<int>(domains.lines.size())}); ++d) {
    std::string reason;
    const cs::Mat3<int>& m = at1(set.Domain_Rotation, d);
    if (detail::Group_Rotation_Index(phase, m, reason) != 0) continue;
    std::string written(text::trimmed(cs::get_symsymbi(m, {0.0f, 0.0f, 0.0f})));
    if (!set.Translated)
      for (char& c : written)
        if (c >= 'x' && c <= 'z') c = static_cast<char>('u' + (c - 'x'));
    detail::Set_Reader_Error(100, {reason, " Operator of the magnetic domain " + written + " of phase" +
                                               phase_number_text(phase) + " is no rotation of the group, line: " +
                                               fio::fmt("(I6)", at1(domains.lines, d))});
    return false;
  }
  return true;
}

}  // namespace

void Read_Phase_Commands(int phase, int& atoms) {
  if (!read_phase_name(phase)) return;
  Domain_Reading domains;
  if (!read_commands_block(phase, domains)) return;
  Read_Phase_Flag_Lines(phase);
  if (detail::Reader_Failed() || !domains_of_group(phase, domains)) return;
  atoms = at1(Phase_Flags, phase).Nat;
}

void Read_Phase_Blocks() {
  if (Read_Phase_Blocks_Override) {
    Read_Phase_Blocks_Override();
    return;
  }
  Run_Flags.Restraints_Present = false;
  Run_Flags.Integrated_Mode = false;
  for (int n = 1; n <= Run_Flags.Nph; ++n) {
    Phase_Flags_Type& flags = at1(Phase_Flags, n);
    flags.Special_Form_Factor_Atoms = 0;
    int atoms = 0;
    const detail::Reading_Context context("the block of phase " + std::to_string(n) + " of " +
                                          std::to_string(Run_Flags.Nph));
    Read_Phase_Commands(n, atoms);
    if (detail::Reader_Failed()) return;
    const int jbt = detail::magnitude(flags.Jbt);
    if (jbt != 3 && !(jbt == 2 && flags.Nat == 0)) {
      Read_Atom_Lines(n, atoms);
      if (detail::Reader_Failed()) return;
    }
    Read_Phase_Parameters(n);
    if (detail::Reader_Failed()) return;
    Read_Soft_Constraints(n);
    if (detail::Reader_Failed()) return;
  }
}

}  // namespace tlvr::engine
