// The command line of the console engine: the process's arguments joined,
// the control-file and data-file codes with the data file's extension, and
// the third part that asks for the final prompt or names the log.
#include <filesystem>  // path::preferred_separator
#include <string>
#include <vector>

#include "tlvr_engine_console.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace {

constexpr char path_separator = std::filesystem::path::preferred_separator;

// The word as the joined command line shows it: in double quotes when it
// holds a blank.
std::string quoted_when_blank_inside(std::string_view word) {
  if (word.find(' ') == std::string_view::npos) return std::string(word);
  return "\"" + std::string(word) + "\"";
}

std::string joined(const std::vector<std::string>& words, std::size_t first, bool quoted) {
  std::string line;
  for (std::size_t k = first; k < words.size(); ++k) {
    if (!line.empty()) line += ' ';
    line += quoted ? quoted_when_blank_inside(words[k]) : words[k];
  }
  return line;
}

}  // namespace

void Split_File_Extension(std::string_view name, std::string& code, std::string& extension) {
  const std::size_t component = name.rfind(path_separator);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (component != std::string_view::npos && dot < component)) {
    code = std::string(name);
    extension.clear();
    return;
  }
  code = std::string(name.substr(0, dot));
  extension = std::string(name.substr(dot));
}

Console_Command_Line Read_Console_Arguments(std::span<const std::string> arguments) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    const std::string_view word = text::stripped(argument);
    if (!word.empty()) words.emplace_back(word);
  }

  Console_Command_Line line;
  line.text = joined(words, 0, true);
  if (line.text.size() > console_command_line_width)
    Stop_Warning_Box(" => The command line is longer than " + std::to_string(console_command_line_width) +
                         " characters: give shorter codes",
                     1);
  if (words.empty()) return line;
  line.first_word = words[0];
  line.after_first_word = joined(words, 1, true);

  std::string unused_extension;
  Split_File_Extension(words[0], line.control_code, unused_extension);
  if (words.size() > 1) {
    line.data_given = true;
    Split_File_Extension(words[1], line.data_code, line.data_extension);
    line.data_extension = text::cut_to(line.data_extension, extension_width);
  } else {
    line.data_code = line.control_code;
  }
  line.third_part = joined(words, 2, false);
  return line;
}

}  // namespace tlvr::engine
