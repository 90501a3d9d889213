// Input files that can or cannot be read, text files read as lines when
// they are text, and a text file replaced whole: written beside its target,
// then renamed over it.
#include <cerrno>
#include <cstdio>  // fopen, rename, remove
#include <filesystem>
#include <fstream>
#include <iterator>  // istreambuf_iterator
#include <string>
#include <system_error>

#include <unistd.h>  // getpid

#include "tlvr_system_helpers.h"

namespace tlvr::system_helpers {

namespace {

// The reason of a refused opening, in the words of the messages.
std::string reason_of(int error) {
  if (error == EACCES || error == EPERM) return "no read permission";
  if (error == EISDIR) return "it is a directory";
  return std::generic_category().message(error);
}

}  // namespace

Input_File_State input_file_state(std::string_view name, std::string* reason) {
  namespace fs = std::filesystem;
  const std::string path(name);
  const auto unreadable = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return Input_File_State::unreadable;
  };
  if (path.empty()) return Input_File_State::missing;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) {
    // A folder on the way that cannot be entered hides what is in it.
    if (error == std::errc::permission_denied) return unreadable("no permission to enter its folder");
    return Input_File_State::missing;
  }
  if (!fs::exists(status)) return Input_File_State::missing;
  if (fs::is_directory(status)) return unreadable("it is a directory");
  // A device or a pipe is no file of data: one such as /dev/zero would be
  // read without end.
  if (fs::is_character_file(status) || fs::is_block_file(status))
    return unreadable("it is a device, not a regular file");
  if (fs::is_fifo(status)) return unreadable("it is a pipe, not a regular file");
  if (fs::is_socket(status)) return unreadable("it is a socket, not a regular file");
  if (!fs::is_regular_file(status)) return unreadable("it is not a regular file");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return unreadable(reason_of(errno));
  std::fclose(file);
  return Input_File_State::readable;
}

std::string unreadable_input_message(std::string_view name) {
  std::string reason;
  if (input_file_state(name, &reason) != Input_File_State::unreadable) return {};
  return "The file " + std::string(name) + " cannot be read: " + reason;
}

std::string read_text_lines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const std::string why = unreadable_input_message(path);
    return why.empty() ? "The file " + path + " cannot be opened" : why;
  }
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return "The file " + path + " cannot be read";
  std::vector<std::string> read;
  std::string line;
  for (const char c : content) {
    const auto u = static_cast<unsigned char>(c);
    if (u == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      read.push_back(std::move(line));
      line.clear();
      continue;
    }
    // A control byte that no text holds: all below the blank but the tab,
    // the carriage return, the vertical tab, the page end and the end-of-file
    // mark of old text files.
    if (u < 32 && u != '\t' && u != '\r' && u != '\v' && u != '\f' && u != 0x1a)
      return "The file " + path + " is not a text file (a control byte in line " + std::to_string(read.size() + 1) + ")";
    line += c;
  }
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    read.push_back(std::move(line));
  }
  lines = std::move(read);
  return {};
}

bool write_lines_whole(const std::string& path, const std::vector<std::string>& lines) {
  // A name of this process's own, so that no other file is written over.
  const std::string partial = path + "." + std::to_string(::getpid()) + ".part";
  bool written = false;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (out) {
      for (const std::string& line : lines) out << line << '\n';
      out.flush();
      written = static_cast<bool>(out);
    }
  }
  if (written) written = std::rename(partial.c_str(), path.c_str()) == 0;
  if (!written) std::remove(partial.c_str());
  return written;
}

void remove_earlier_results(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ignored)))
      std::filesystem::remove(name, ignored);
  }
}

}  // namespace tlvr::system_helpers
