// Operating-system services: whether a directory exists, and the date and
// time stamp written at the head of output files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tlvr::system_helpers {

// True when a directory of that name exists (a final separator makes no
// difference); false for a blank name and for a name that denotes a file.
// Names longer than 512 characters are cut.
bool test_directory(std::string_view directory);

// The local date and time as eight integers: year, month, day of the month,
// difference from universal time in minutes, hour, minute, second and
// thousandths of a second.
std::array<int, 8> date_time_values();

// The stamp of the current date and time. With a unit: an empty line and
// " => Date: dd/mm/yyyy  Time: hh:mm:ss.sss". With a text: "#   Date: " and
// the same date and time.
void print_date_time(std::optional<int> unit = std::nullopt, std::string* text = nullptr);

}  // namespace tlvr::system_helpers
