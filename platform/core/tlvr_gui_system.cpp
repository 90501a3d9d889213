// System services of the kit: the environment, the current directory, file copy and delete, file
// size and last-write time, and the date and time now.
#include <sys/stat.h>  // stat: last-write time

#include <array>
#include <cstdlib>  // getenv
#include <ctime>    // localtime_r, time
#include <filesystem>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit_state.h"
#include "tlvr_gui_session_hook.h"

namespace tlvr::gui_kit {

using namespace detail;

namespace {

// Year, month, day, hour, minute and second now: those the session fixes,
// else the system clock's, local.
std::array<int, 6> date_time_now() {
  std::array<int, 6> v{};
  // A session's fixed clock replaces all six values at once, so IOsDate and IOsTime agree with
  // each other under a hook.
  if (hook::Session_Hook* session = kit().session_hook; session && session->fixed_clock(v)) return v;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, so tm_year 124 with tm_mon 2 gives
  // 2024 and 3.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

// An unset variable and one set to nothing both give an empty value, and neither sets an error.
void IOsVariable(const std::string& name, std::string& value) {
  const char* v = std::getenv(std::string(text::trimmed(name)).c_str());
  value = v ? v : "";
}

void IOsDirName(std::string& directory) {
  std::error_code ec;
  // On failure current_path returns an empty path, so the caller's string is emptied as well as
  // the error set.
  directory = std::filesystem::current_path(ec).string();
  if (ec) set_error(ErrFileAccess);
}

void IOsDirChange(const std::string& directory) {
  std::string d(text::trimmed(directory));
  // A blank name leaves the current directory as it is and is no error.
  if (d.empty()) return;
  std::error_code ec;
  // The change holds for the whole process, so relative names given to the other calls here
  // resolve against it.
  std::filesystem::current_path(d, ec);
  if (ec) set_error(ErrFileAccess);
}

void IOsDirMake(const std::string& directory) {
  std::error_code ec;
  // Missing parents are made too, and a directory that already exists sets no error.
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
  // remove also returns false, with ec clear, when nothing has that name, so deleting a missing
  // file sets the error too.
  if (!std::filesystem::remove(std::string(text::trimmed(name)), ec)) set_error(ErrFileAccess);
}

// A directory counts as existing; a failed check gives false without setting an error.
bool IOsExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(std::string(text::trimmed(name)), ec);
}

long long IOsFileSize(const std::string& name) {
  std::error_code ec;
  auto size = std::filesystem::file_size(std::string(text::trimmed(name)), ec);
  if (ec) {
    set_error(ErrFileAccess);
    // -1 tells a failure from an empty file, whose size is 0.
    return -1;
  }
  return static_cast<long long>(size);
}

void IOsFileTime(const std::string& name, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  struct stat info {};
  std::tm local{};
  // The order matters: localtime_r reads info only once stat has filled it.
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

void IOsDate(int& year, int& month, int& day) {
  const std::array<int, 6> v = date_time_now();
  year = v[0];
  month = v[1];
  day = v[2];
}

void IOsTime(int& hour, int& minute, int& second) {
  const std::array<int, 6> v = date_time_now();
  hour = v[3];
  minute = v[4];
  second = v[5];
}

}  // namespace tlvr::gui_kit
