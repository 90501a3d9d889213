// The facility's raw-data archive: its root and the extraction directory set
// from the environment or by the caller, numors found by number cycle by
// cycle, compressed numors extracted by the configured program, and the
// directories of one instrument's numors and of geometry files.
#include <cstdlib>  // getenv
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>  // getpid
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"

namespace tlvr::numor_data {

namespace {

constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
constexpr std::string_view default_uncompress_command = "7z e -y -so";
// Instrument folders of more characters are cut.
constexpr std::size_t instrument_folder_width = 8;
// The walk over the cycles ends when it reaches this year.
constexpr int first_archive_year = 72;
constexpr int cycles_per_year = 7;

void fail(std::string_view message) { raise_error(err_numor, err_numor_message, message); }

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? text::cut_to(v, directory_width) : std::string();
}

// A directory text ending with the separator (a blank one stays blank).
std::string with_separator(std::string directory) {
  directory = text::cut_to(directory, directory_width);
  if (!directory.empty() && directory.back() != separator) directory += separator;
  return directory;
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The three-character cycle folder of a year (two or four digits) and a
// cycle; empty when they do not fit four digits and one.
std::string cycle_folder(int year, int cycle) {
  if (year < 0 || year > 9999 || cycle < 0 || cycle > 9) return {};
  const std::string five = fortran_io::fmt("(I4.4,I1)", year, cycle);
  return five.substr(2);
}

// The current calendar year: the clock when one is set, else the system's.
int calendar_year() {
  return Calendar_Year_Clock ? Calendar_Year_Clock() : system_helpers::date_time_values()[0];
}

// A name that would lead out of its folder: it holds a separator of either
// kind or "..".
bool leaves_folder(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
         name.find("..") != std::string_view::npos;
}

// The folder of an instrument: the name left-adjusted, cut to 8 characters
// and lower-cased; empty for a name that would leave its folder (a
// separator of either kind or "..") or has none.
std::string instrument_folder(std::string_view instrument) {
  std::string folder = text::cut_to(text::stripped(instrument), instrument_folder_width);
  string_utilities::lcase(folder);
  return leaves_folder(folder) ? std::string() : folder;
}

// The folder of a numor's group, with its separator, for the instruments
// that keep one; empty for the others.
std::string group_folder(const std::string& instrument, const std::string& numor_text) {
  for (const char* grouped : {"kw3", "ku9", "ks8", "kg4", "kp1", "kq6"})
    if (instrument == grouped) return instrument + "_" + numor_text[1] + separator;
  return {};
}

// Runs the uncompress program on the compressed numor, its standard output
// going to a temporary file of the extraction directory that becomes the
// numor's copy only when the program ends with status 0. The copy's name, or
// empty after a failure reported through the error state.
std::string extract(const std::string& compressed, const std::string& numor_text) {
  std::vector<std::string> argv = system_helpers::command_words(Uncompress_Command);
  if (argv.empty()) argv = system_helpers::command_words(default_uncompress_command);
  argv.push_back(compressed);
  const std::string target = std::string(text::trimmed(Temp_Directory)) + numor_text;
  const std::string partial = target + ".part" + std::to_string(getpid());
  const int status = system_helpers::run_program(argv, partial);
  std::error_code ec;
  if (status != 0) {
    std::filesystem::remove(partial, ec);
    if (status < 0)
      fail(" The uncompress program '" + argv.front() + "' could not be started for the file: " + compressed);
    else
      fail(" The uncompress program ended with status " + std::to_string(status) + " for the file: " + compressed);
    return {};
  }
  std::filesystem::rename(partial, target, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    fail(" The uncompressed numor could not be stored as: " + target);
    return {};
  }
  return target;
}

}  // namespace

// ---- Archive root and extraction directory ----------------------------------------

void Init_Data_Directory() {
  Data_Directory = environment("NRXDATA");
  if (Data_Directory.empty()) Data_Directory = text::cut_to(Archive_Share_Setting, directory_width);
  Data_Directory = with_separator(Data_Directory);
  Data_Directory_Set = system_helpers::test_directory(Data_Directory);
}

void Init_Temp_Directory() {
  Temp_Directory = environment("TEMP");
  if (Temp_Directory.empty()) Temp_Directory = environment("TMP");
  if (Temp_Directory.empty()) Temp_Directory = environment("USERPROFILE");
  Temp_Directory = with_separator(Temp_Directory);
  Temp_Directory_Set = system_helpers::test_directory(Temp_Directory);
}

void Raw_Data_Directory() {
  Init_Data_Directory();
  Init_Temp_Directory();
}

void Set_Data_Directory(std::string_view path) {
  Init_Err_Numor();
  if (text::trimmed(path).empty()) {
    Data_Directory.clear();
    Data_Directory_Set = true;
    return;
  }
  Data_Directory = with_separator(std::string(text::trimmed(path)));
  Data_Directory_Set = system_helpers::test_directory(Data_Directory);
  if (!Data_Directory_Set) fail("The NRX directory: '" + Data_Directory + "' doesn't exist");
}

void Set_Uncompress_Command(std::string_view command) { Uncompress_Command = text::cut_to(command, directory_width); }

// ---- Finding a numor ------------------------------------------------------------

void Next_Cycle_Folder(std::string& folder, std::optional<bool> reset) {
  if (reset) {
    if (*reset) {
      Cycle_Year = calendar_year() % 100;
      Cycle_Number = cycles_per_year;
    }
  } else if (Cycle_Number == 1) {
    Cycle_Number = cycles_per_year;
    Cycle_Year = Cycle_Year == 0 ? 99 : Cycle_Year - 1;
  } else {
    --Cycle_Number;
  }
  folder = Cycle_Year == first_archive_year ? std::string() : cycle_folder(Cycle_Year, Cycle_Number);
}

void Scan_File_Path(int numor, std::string_view instrument, std::string& file_name, std::optional<int> year,
                    std::optional<int> cycle, std::string* path_found) {
  file_name.clear();
  if (path_found) path_found->clear();
  if (!Data_Directory_Set) Raw_Data_Directory();
  // Numors stored uncompressed need no extraction directory.
  if (!Data_Directory_Set) return;
  if (text::trimmed(Uncompress_Command).empty()) Uncompress_Command = default_uncompress_command;
  if (numor < 0 || numor > 999999) return;
  const std::string folder = instrument_folder(instrument);
  if (folder.empty()) return;
  const std::string numor_text = detail::six_digit_numor(numor);
  const std::string tail = folder + separator + group_folder(folder, numor_text) + numor_text;
  const std::string root(text::trimmed(Data_Directory));

  // A candidate found as it is, or compressed (only in cycle folders).
  const auto found = [&](const std::string& top, bool compressed_too) {
    const std::string candidate = root + top + separator + tail;
    file_name = candidate;
    if (path_found) *path_found = candidate;
    if (is_file(candidate)) return true;
    const std::string compressed = candidate + ".Z";
    if (!compressed_too || !Temp_Directory_Set || !is_file(compressed)) return false;
    if (path_found) *path_found = compressed;
    file_name = extract(compressed, numor_text);
    return true;
  };

  if (year && cycle) {
    const std::string top = cycle_folder(*year, *cycle);
    if (!top.empty() && found(top, true)) return;
  }
  if (found("data", false) || found("data-1", false)) return;
  std::string top;
  for (Next_Cycle_Folder(top, true); !top.empty(); Next_Cycle_Folder(top))
    if (found(top, true)) return;
  file_name.clear();
  if (path_found) path_found->clear();
}

// ---- Instrument directories --------------------------------------------------------

void Instrument_File_Directory(std::optional<std::string_view> working_directory,
                               std::optional<std::string_view> instrument, std::optional<int> year,
                               std::optional<int> cycle) {
  Init_Err_Numor();
  bool leaves_archive = false;
  if (working_directory) {
    Instrm_Directory = text::cut_to(*working_directory, directory_width);
    if (Instrm_Directory.empty()) return fail("Provided working directory string is empty");
    Instrm_Directory = with_separator(Instrm_Directory);
  } else if (instrument) {
    const std::string name(text::trimmed(*instrument));
    if (name.empty()) return fail("An instrument name must be at least provided");
    leaves_archive = leaves_folder(name);
    const std::string root(text::trimmed(Data_Directory));
    std::string top = "data";
    if (year && cycle) {
      const std::string five = fortran_io::fmt("(I4.4,I1)", *year, *cycle);
      top = five.substr(five.size() - 3);
    }
    // The archive names instrument folders in lower case: that folder serves
    // when the one named as given is missing.
    const std::string as_given = root + top + separator + name + separator;
    std::string lower = name;
    string_utilities::lcase(lower);
    const std::string lower_case = root + top + separator + lower + separator;
    Instrm_Directory = !system_helpers::test_directory(as_given) && system_helpers::test_directory(lower_case)
                           ? lower_case
                           : as_given;
    Instrm_Directory = text::cut_to(Instrm_Directory, directory_width);
  } else {
    return fail("A working directory or an instrument name must be at least provided.");
  }
  Instrm_Directory_Set = !leaves_archive && system_helpers::test_directory(Instrm_Directory);
  if (!Instrm_Directory_Set) {
    fail("The INSTRM directory: '" + Instrm_Directory + "' doesn't exist");
    Instrm_Directory.clear();
  }
}

void Instrument_Geometry_Directory(std::optional<std::string_view> directory) {
  if (directory && text::trimmed(*directory).empty()) Init_Err_Numor();
  if (!directory || text::trimmed(*directory).empty()) {
    Instrm_Geometry_Directory.clear();
    Instrm_Geometry_Directory_Set = true;
    return;
  }
  Instrm_Geometry_Directory = with_separator(std::string(text::trimmed(*directory)));
  Init_Err_Numor();
  Instrm_Geometry_Directory_Set = system_helpers::test_directory(Instrm_Geometry_Directory);
  if (!Instrm_Geometry_Directory_Set) {
    fail("The INSTRM Geometry directory doesn't exist, current directory assumed");
    Instrm_Geometry_Directory.clear();
  }
}

}  // namespace tlvr::numor_data
