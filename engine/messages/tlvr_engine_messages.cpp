// The message machinery every build shares: the banner's program line, the
// text of a message with a number, the stop that ends the program, the
// pending error, the date and time, the seed of the random generator and
// integer formats.
#include <algorithm>  // find, max
#include <chrono>
#include <cstdint>

#include "tlvr_engine_messages.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_random_generators.h"
#include "tlvr_system_helpers.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// Width of the banner's rows of asterisks after their lead.
constexpr std::size_t banner_width = 58;

// Count of clock seedings, mixed into each clock seed so that two seedings
// within one tick of the clock still differ.
std::uint32_t clock_seedings = Program_Record(clock_seedings);

// True when the first or the second character of a text is "=": such texts
// are shown without the message arrow.
bool begins_with_equals(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

}  // namespace

void Report_Screen_And_Listing(std::string_view line) {
  Write_Screen_Line(line);
  if (fio::is_unit_open(7)) fio::write_record(7, line);
}

std::string Program_Line(std::size_t lead) {
  std::string line = std::string(lead, ' ') + "** PROGRAM " + std::string(Program_Name) + " (Version " +
                     std::string(Program_Version) + ")";
  const std::string closing = " **";
  const std::size_t width = lead + banner_width;
  if (line.size() + closing.size() < width) line.append(width - closing.size() - line.size(), ' ');
  return line + closing;
}

std::string Message_Value_Text(std::string_view text, int integer_value, float real_value, int mode,
                               std::string_view real_descriptor) {
  std::string line = (begins_with_equals(text) ? "   " : " =>") + std::string(text::trimmed(text));
  const std::string real_format = "(" + std::string(real_descriptor) + ")";
  // A value too wide for its field (a Chi2 of 1e11 in F16.4, a count of
  // nine digits in I8) is written whole after a blank, never as stars.
  const auto real_text = [&real_format](float value) {
    const std::string field = fio::fmt(real_format, value);
    return field.find('*') == std::string::npos ? field : " " + fio::detail::shortest_text(value);
  };
  const auto integer_text = [](int value) {
    const std::string field = fio::fmt("(I8)", value);
    return field.find('*') == std::string::npos ? field : " " + std::to_string(value);
  };
  switch (mode) {
    case 1:
      line += integer_text(integer_value);
      break;
    case 2:
      line += real_text(real_value);
      break;
    case 3:
      line += integer_text(integer_value) + "and " + real_text(real_value);
      break;
    default:
      break;
  }
  return std::string(text::trimmed(line));
}

void Stop_Program(std::string_view text, int exit_status) {
  throw Program_Stop{std::string(text::trimmed(text)), exit_status};
}

int Run_Until_Stop(const std::function<void()>& work) {
  try {
    work();
    return 0;
  } catch (const Program_Stop& stop) {
    fio::close_unit(7);
    fio::close_unit(8);
    Report_Failed_Writes();
    fio::flush_unit(fio::stdout_unit);
    return stop.exit_status;
  }
}

bool Report_Failed_Writes() {
  const std::vector<std::string> files = fio::take_failed_writes();
  for (const std::string& file : files)
    Write_Screen_Line(fio::failed_write_report(file));
  const bool lost = !files.empty() || !Outputs_Not_Opened.empty();
  if (!Outputs_Not_Opened.empty())
    Note_Run_Failure("the output " + Outputs_Not_Opened.front() + " could not be written");
  else if (!files.empty())
    Note_Run_Failure("the output " + files.front() + " could not be written whole");
  Outputs_Not_Opened.clear();
  return lost;
}

namespace {

// A message text without its blanks and a leading arrow.
std::string_view without_arrow(std::string_view text) {
  text = text::stripped(text);
  for (std::string_view lead : {"=> ", "==> "})
    if (text.substr(0, lead.size()) == lead) text = text::stripped(text.substr(lead.size()));
  return text;
}

}  // namespace

void Note_Run_Failure(std::string_view why) {
  Run_Failed = true;
  if (!Run_Failure_Reason.empty()) return;
  Run_Failure_Reason = std::string(without_arrow(why));
}

void Keep_Last_Message_Line(std::string_view line) {
  if (!text::stripped(line).empty()) Last_Message_Line = std::string(text::stripped(line));
}

std::string Stop_Reason(std::string_view stop_text) {
  const std::string_view text = without_arrow(stop_text);
  if (text == "Program interrupted" && !Last_Message_Line.empty())
    return std::string(without_arrow(Last_Message_Line));
  // The box of a data file that does not read says only that; the line the
  // reader wrote before it names the file, the line and the fault.
  const std::string_view last = without_arrow(Last_Message_Line);
  if (text.find("check your instr parameter") != std::string_view::npos && last.starts_with("data file "))
    return std::string(last);
  return std::string(text);
}

void Note_Output_Not_Opened(std::string_view name) {
  const std::string file(text::trimmed(name));
  if (file.empty()) return;
  if (std::find(Outputs_Not_Opened.begin(), Outputs_Not_Opened.end(), file) == Outputs_Not_Opened.end())
    Outputs_Not_Opened.push_back(file);
}

void Note_Output_Not_Opened_In(std::string_view library_message) {
  constexpr std::string_view lead = "Error opening the file: ";
  const std::string_view message = text::trimmed(library_message);
  if (message.substr(0, lead.size()) == lead) Note_Output_Not_Opened(message.substr(lead.size()));
}

bool Output_Noted_Not_Opened(std::string_view name) {
  const std::string_view file = text::trimmed(name);
  return std::find(Outputs_Not_Opened.begin(), Outputs_Not_Opened.end(), file) != Outputs_Not_Opened.end();
}

void Report_Output_Not_Opened(std::string_view name) {
  // A file written again in every cycle or step of a run is said once.
  if (Output_Noted_Not_Opened(name)) return;
  Write_Screen_Line(" => Error opening file: " + std::string(text::trimmed(name)));
  Note_Output_Not_Opened(name);
}

void Stop_On_Output_Open_Error() {
  if (!Error_Flag) return;
  Note_Output_Not_Opened(Open_File_Name);
  Stop_Warning_Box(Error_Message, 1);
}

void Set_Pending_Error(std::string_view message) {
  Error_Flag = true;
  Error_Message = text::cut_to(message, error_message_width);
}

void Report_Open_Error(int unit) {
  Set_Pending_Error(" => Error opening file: " + std::string(text::trimmed(Open_File_Name)) + " Unit:" +
                    fio::fmt("(I2)", unit));
}

void Current_Date_Time(std::string& date, std::string& time) {
  Date_Time_Values = Local_Date_Time_Source ? Local_Date_Time_Source() : system_helpers::date_time_values();
  const auto& v = Date_Time_Values;
  date = fio::fmt("(I4.4,2I2.2)", v[0], v[1], v[2]);
  time = fio::fmt("(3I2.2,A,I3.3)", v[4], v[5], v[6], ".", v[7]);
  Date_Time_Text = text::cut_to("    Date: " + detail::day_month_year(date) + "  Time: " +
                                    detail::hours_minutes_seconds(time),
                                date_time_text_width);
}

void Set_Random_Seed(std::span<const int> seed) {
  namespace rg = tlvr::random_generators;
  if (!seed.empty() && seed[0] != 0) {
    rg::put_random_seed(seed);
    return;
  }
  const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const std::array<int, 2> from_clock = {static_cast<int>(static_cast<std::uint32_t>(ticks)),
                                         static_cast<int>(static_cast<std::uint32_t>(ticks >> 32) ^ ++clock_seedings)};
  rg::put_random_seed(from_clock);
}

void Int_Format(int n, std::string& format) {
  int digits = 0;
  Int_Format(n, format, digits);
}

void Int_Format(int n, std::string& format, int& digits) {
  digits = 9;
  if (n >= 0) {
    digits = 1;
    for (int limit = 10; digits < 9 && n >= limit; limit *= 10) ++digits;
  }
  format = "(a,i" + std::to_string(digits) + ")";
}

std::string Text_And_Count(std::string_view text, long long n, int width) {
  std::string out(text);
  const std::string digits = std::to_string(n);
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  if (digits.size() < w) return out + std::string(w - digits.size(), ' ') + digits;
  if (!out.empty() && out.back() != ' ') out += ' ';
  return out + digits;
}

void Empty_Plot_Refresh() {}

namespace detail {

std::string day_month_year(std::string_view date) {
  const std::string d = text::pad_to(date, 8);
  return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

std::string hours_minutes_seconds(std::string_view time) {
  const std::string t = text::pad_to(time, 10);
  return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 6);
}

}  // namespace detail

}  // namespace tlvr::engine
