// The run-request file: another program, or the user with an editor, asks a
// running refinement to finish after the current cycle or to stop at once.
// The file belongs to whoever writes it: the engine only reads its first line.
#include <cstdlib>     // getenv
#include <filesystem>  // exists, preferred_separator
#include <fstream>
#include <string>
#include <system_error>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine {

namespace {

constexpr std::size_t request_line_width = 256;

// $PRADEX/pradex.tmp, or pradex.tmp in the current directory when PRADEX is
// unset or blank. The variable is read at every poll.
std::string request_file_path() {
  const char* pradex = std::getenv("PRADEX");
  const std::string_view directory = pradex ? text::stripped(pradex) : std::string_view();
  if (directory.empty()) return "pradex.tmp";
  return std::string(directory) + static_cast<char>(std::filesystem::path::preferred_separator) + "pradex.tmp";
}

// The first line of the file, cut to its 256 characters; empty when the file
// is missing, empty or cannot be read (another program may be rewriting it).
std::string first_request_line(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.substr(0, request_line_width);
}

}  // namespace

void Poll_Stop_Request(int& cycle) {
  const std::string request(text::stripped(first_request_line(request_file_path())));
  if (request == "PRADEX STOP REQUIRED") Stop_Warning_Box("PRADEX INTERRUPTED", 1);
  if (request == "PRADEX FINISH REQUIRED") cycle = Refinement_Control.NCY + 1;
}

}  // namespace tlvr::engine
