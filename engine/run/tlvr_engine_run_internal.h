// Machinery the run units share: the pieces of the date and time texts.
#pragma once

#include <string>
#include <string_view>

namespace tlvr::engine::detail {

// "dd/mm/yyyy" of a date "yyyymmdd" as Current_Date_Time returns it.
std::string day_month_year(std::string_view date);
// "hh:mm:ss.sss" of a time "hhmmss.sss" as Current_Date_Time returns it.
std::string hours_minutes_seconds(std::string_view time);

}  // namespace tlvr::engine::detail
