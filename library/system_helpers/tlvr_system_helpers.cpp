// Directory test and date stamp.
#include "tlvr_system_helpers.h"

#include <chrono>
#include <ctime>  // localtime_r, tm_gmtoff
#include <filesystem>
#include <system_error>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::system_helpers {

namespace fio = tlvr::fortran_io;

namespace {

constexpr std::size_t directory_width = 512;

// "dd/mm/yyyy  Time: hh:mm:ss.sss" of the system clock.
std::string date_and_time() {
  const std::array<int, 8> v = date_time_values();
  // The values are picked out of order, day v[2] before month v[1] and year v[0]; the offset from
  // universal time, v[3], is not printed.
  return fio::fmt("(i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2,a,i3.3)", v[2], std::string("/"), v[1],
                  std::string("/"), v[0], std::string("  Time: "), v[4], std::string(":"), v[5],
                  std::string(":"), v[6], std::string("."), v[7]);
}

}  // namespace

std::array<int, 8> date_time_values() {
  // The clock is read once, so that the seconds and the thousandths come from the same instant.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff counts seconds east of universal time: 3600 gives 60, -12600 gives -210.
  const int utc_offset_minutes = static_cast<int>(local.tm_gmtoff / 60);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, utc_offset_minutes,
          local.tm_hour,        local.tm_min,     local.tm_sec,  static_cast<int>(millis)};
}

bool test_directory(std::string_view directory) {
  std::string name = text::cut_to(text::trimmed(directory), directory_width);
  // This return also protects name.back() below, which is undefined on an empty string.
  if (text::trimmed_length(name) == 0) return false;
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (name.back() != separator) name += separator;
  // With an error code, is_directory reports a failed lookup as false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(name), ec);
}

void print_date_time(std::optional<int> unit, std::string* text) {
  // One stamp serves both outputs, so the unit and the text show the same time when both are asked
  // for.
  const std::string stamp = date_and_time();
  if (unit) {
    fio::write_record(*unit, "");
    fio::write_record(*unit, " => Date: " + stamp);
  }
  if (text) *text = "#   Date: " + stamp;
}

}  // namespace tlvr::system_helpers
