// System services of the kit: the environment, the current directory, file copy and delete, file
// size and last-write time.
#include <sys/stat.h>  // stat: last-write time

#include <cstdlib>  // getenv
#include <ctime>    // localtime_r
#include <filesystem>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

using namespace detail;

void IOsVariable(const std::string& name, std::string& value) {
  const char* v = std::getenv(std::string(text::trimmed(name)).c_str());
  value = v ? v : "";
}

void IOsDirName(std::string& directory) {
  std::error_code ec;
  directory = std::filesystem::current_path(ec).string();
  if (ec) set_error(ErrFileAccess);
}

void IOsDirChange(const std::string& directory) {
  std::string d(text::trimmed(directory));
  if (d.empty()) return;
  std::error_code ec;
  std::filesystem::current_path(d, ec);
  if (ec) set_error(ErrFileAccess);
}

void IOsDirMake(const std::string& directory) {
  std::error_code ec;
  std::filesystem::create_directories(std::string(text::trimmed(directory)), ec);
  if (ec) set_error(ErrFileAccess);
}

void IOsCopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(std::string(text::trimmed(from)), std::string(text::trimmed(to)),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) set_error(ErrFileAccess);
}

void IOsDeleteFile(const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::remove(std::string(text::trimmed(name)), ec)) set_error(ErrFileAccess);
}

bool IOsExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(std::string(text::trimmed(name)), ec);
}

long long IOsFileSize(const std::string& name) {
  std::error_code ec;
  auto size = std::filesystem::file_size(std::string(text::trimmed(name)), ec);
  if (ec) {
    set_error(ErrFileAccess);
    return -1;
  }
  return static_cast<long long>(size);
}

void IOsFileTime(const std::string& name, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  struct stat info {};
  std::tm local{};
  if (::stat(std::string(text::trimmed(name)).c_str(), &info) != 0 || !localtime_r(&info.st_mtime, &local)) {
    set_error(ErrFileAccess);
    year = month = day = hour = minute = second = 0;
    return;
  }
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
}

}  // namespace tlvr::gui_kit
