// The files of a run, opened by purpose: the unit, the names tried in turn,
// how each is opened and the message left when none opens.
#include <sys/stat.h>  // stat: device and inode of a file

#include <algorithm>   // min
#include <filesystem>  // exists, is_regular_file
#include <fstream>     // the outputs that no unit holds
#include <map>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>  // pair
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_system_helpers.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// Set by purpose 6 when the reflection list was found under one of its
// alternative names (cleared at the start of every purpose-6 call); purpose 10
// then names its list "hkl_out".
bool Hkl_Alternate_Used = Run_Record(Hkl_Alternate_Used);

// How a purpose opens its file, and the runtime's mode and status for it.
enum class Access { read, write, append, either };
struct Runtime_Access {
  fio::Open_Mode mode;
  fio::File_Status status;
};
constexpr Runtime_Access runtime_access[] = {
    {fio::Open_Mode::read, fio::File_Status::old},        // read: the file must exist
    {fio::Open_Mode::write, fio::File_Status::replace},   // write: created, replacing a file of that name
    {fio::Open_Mode::append, fio::File_Status::unknown},  // append: at the end of an existing file, else created
    {fio::Open_Mode::write, fio::File_Status::unknown},   // either: opened or created, written from its start
};

// One attempt: records the name and unit for the error reports, closes
// whatever the unit still holds, and opens. The runtime's own message of a
// failed attempt is not kept: the purpose reports in its own words.
bool try_open(int unit, const std::string& name, Access access) {
  Open_File_Name = text::cut_to(name, file_name_width);
  Open_File_Unit = unit;
  fio::close_unit(unit);
  if (access != Access::read && fio::is_kept_from_writing(name)) return false;
  const bool runtime_error = fio::fortran_io_error;
  const std::string runtime_message = fio::fortran_io_error_message;
  const Runtime_Access& how = runtime_access[static_cast<int>(access)];
  const int status = fio::open_unit(unit, name, how.mode, how.status);
  fio::fortran_io_error = runtime_error;
  fio::fortran_io_error_message = runtime_message;
  return status == 0;
}

// The first of the names that opens; false when none does.
bool open_first_of(int unit, const std::vector<std::string>& names, Access access) {
  for (const std::string& name : names)
    if (try_open(unit, name, access)) return true;
  return false;
}

// A purpose with one name (or several) whose failure is the open-error report
// of the last attempt.
void open_or_report(int unit, const std::vector<std::string>& names, Access access) {
  if (open_first_of(unit, names, access)) return;
  if (access != Access::read && fio::is_kept_from_writing(Open_File_Name)) {
    Report_Input_Overwrite(Open_File_Name);
    return;
  }
  Report_Open_Error(unit);
  // An input that is there but is no file to read (a directory, a device
  // such as /dev/zero) is said to be so.
  if (access == Access::read)
    if (const std::string refusal = system_helpers::unreadable_input_message(text::trimmed(Open_File_Name));
        !refusal.empty())
      Set_Pending_Error(Error_Message + " (" + refusal + ")");
}

bool file_exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

bool is_pattern_number(int n) { return n >= 1 && n <= Max_Patterns; }

// The purposes whose names carry the phase number, which must then be one of
// the phases 1 to 16; the profile file carries it only for options of -2 and
// below, as the phase -option, and the Fourier file for a phase named (the
// pattern's own file, that of phase 1, for none).
bool names_carry_a_phase(int purpose, int p) {
  switch (purpose) {
    case 7:
      return p != 0;
    case 6:
    case 10:
    case 15:
    case 18:
    case 19:
    case 22:
    case 24:
      return true;
    case 11:
      return p <= -2;
    default:
      return false;
  }
}

// The unit number as the messages show it, in two characters.
std::string unit_field(int unit) { return fio::fmt("(I2)", unit); }

// The extensions purpose 5 tries for a data file: the one given (".dat"
// when blank), then the other known ones.
std::vector<std::string> data_file_extensions(const std::string& given) {
  return {given.empty() ? std::string(".dat") : given,
          ".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"};
}

// Purpose 5: the data file of pattern n under its extension (".dat" when
// blank), then under the other known extensions. The extension of each
// attempt is stored before it is made, so the data reader finds the one
// that opened; when none opens, the extension the job was given is put
// back, so that the next run of the job looks for its file again from the
// start.
void open_data_file(int n, const std::string& dcode) {
  constexpr int unit = 4;
  std::string unused_extension;
  std::string& extension = is_pattern_number(n) ? at1(Data_Extensions, n) : unused_extension;
  const std::string as_given = extension;
  const std::string given = std::string(text::trimmed(extension));
  std::string unreadable;
  for (const std::string& candidate : data_file_extensions(given)) {
    extension = text::cut_to(candidate, extension_width);
    if (try_open(unit, dcode + candidate, Access::read)) return;
    if (unreadable.empty() && file_exists(dcode + candidate)) unreadable = dcode + candidate;
  }
  extension = as_given;
  // A data file that is there but does not open (a folder of its name, a
  // file that may not be read) is named, so that the user knows which.
  Set_Pending_Error(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
                    (dcode.empty() ? std::string(" ") : dcode) + " Unit:" + unit_field(unit) +
                    (unreadable.empty() ? std::string() : ": the data file " + unreadable + " cannot be read"));
}

// Purpose 6: the reflection list of phase p in pattern n.
void open_reflection_list(int n, const std::string& code, const std::string& dcode, const std::string& sfx,
                          const std::string& ph) {
  constexpr int unit = 15;
  Hkl_Alternate_Used = false;
  const bool in_data_file = is_pattern_number(n) && at1(Reflections_In_Data_File, n);
  const std::string first = in_data_file ? dcode + std::string(text::trimmed(at1(Data_Extensions, n)))
                                         : code + ph + sfx + ".hkl";
  if (try_open(unit, first, Access::read)) return;
  Hkl_Alternate_Used = true;
  if (open_first_of(unit, {dcode + sfx + ".int", "hkl" + ph + sfx + ".hkl", code + ph + sfx + ".int"}, Access::read))
    return;
  const std::string names_tried = code + ph + ".hkl," + "hkl" + ph + ".hkl," + dcode + sfx + ".int";
  Open_File_Name = text::cut_to(names_tried, file_name_width);
  Set_Pending_Error(" => Error opening a (hkl)-file: " + names_tried + " Unit:" + unit_field(unit));
}

// Purpose 12: an existing background file of the run, else an existing one
// of the data. A file of the run that exists but cannot be opened (a
// directory, no permission) does not hide the file of the data.
void open_background_file(const std::string& code, const std::string& dcode, const std::string& sfx) {
  constexpr int unit = 12;
  const std::string of_run = code + sfx + ".bac";
  const std::string of_data = dcode + ".bac";
  for (const std::string& name : {of_run, of_data})
    if (file_exists(name) && try_open(unit, name, Access::read)) return;
  Set_Pending_Error(" => Error opening a BAC-file: " + of_run + "   - or - " + of_data);
}

// The purposes whose failure is the open-error report of their last name,
// with their names for pattern n and phase (or option) p.
struct Named_Purpose {
  int purpose;
  int unit;
  Access access;
  std::vector<std::string> names;
};
std::vector<Named_Purpose> named_purposes(int n, int p) {
  const std::string code(text::trimmed(Control_Code));
  const std::string sfx = Pattern_Suffix_On ? "_" + (n > 0 ? std::to_string(n) : std::string()) : std::string();
  const std::string ph = std::to_string(p);
  const std::string prf_option = p <= -2 ? std::to_string(-p) : std::string();
  const std::string hkl_stem = Hkl_Alternate_Used ? "hkl_out" + ph : code + ph;
  return {

      {-1, 1, Access::read, {code + ".new"}},
      {1, 1, Access::read, {code + ".pcr"}},
      {3, 3, Access::write, {code + ".sym"}},
      {4, 2, Access::append, {code + ".rpa"}},
      {7, 9, Access::write, {code + (p >= 2 ? ph : std::string()) + sfx + ".fou"}},
      {8, 10, Access::write, {code + sfx + ".hkl"}},
      {9, 11, Access::append, {code + ".sav"}},
      {10, 16, Access::write, {hkl_stem + sfx + ".hkl"}},
      {11, 17, Access::write, {code + sfx + prf_option + ".prf"}},
      {14, 14, Access::write, {code + sfx + ".sim"}},
      {15, 18, Access::write, {code + ph + ".sch"}},
      {16, 19, Access::write, {code + ".new"}},
      {17, 21, Access::write, {n == 0 ? code + ".ins" : code + sfx + ".inp"}},
      {18, 22, Access::write, {code + ph + ".atm"}},
      {19, 23, Access::write, {code + ph + sfx + ".sub"}},
      {20, 24, Access::read, {code + ".shp", "global.shp"}},
      {21, 25, Access::read, {code + sfx + ".cor", "cor" + sfx + ".cor"}},
      {22, 26, Access::write, {code + ph + (n <= 1 ? std::string() : sfx) + "_cltr.int"}},
      {24, 29, Access::write, {code + ph + sfx + ".mic"}},
      {25, 31, Access::write, {code + ".spf"}},
      {26, 32, Access::write, {"edma.input"}},
  };
}

}  // namespace

void Open_Run_File(int purpose, int n, int p) {
  if (purpose == 1000) {
    Pattern_Suffix_On = true;
    return;
  }
  const std::string code(text::trimmed(Control_Code));
  const std::string dcode = is_pattern_number(n) ? std::string(text::trimmed(at1(Data_Codes, n))) : std::string();
  const std::string sfx = Pattern_Suffix_On ? "_" + (n > 0 ? std::to_string(n) : std::string()) : std::string();
  if (names_carry_a_phase(purpose, p)) {
    const long long phase = purpose == 11 ? -static_cast<long long>(p) : p;
    if (phase < 1 || phase > Max_Phases) {
      Set_Pending_Error(" => Illegal phase number " + std::to_string(phase) + " for nopf:" + std::to_string(purpose) +
                        " (phases 1 to " + std::to_string(Max_Phases) + ")");
      return;
    }
  }
  const std::string ph = std::to_string(p);

  switch (purpose) {
    case 2:
      // The listing and the summary are read by people, number by number:
      // a number that fills its field keeps a blank before it.
      open_or_report(7, {code + ".out"}, Access::write);
      if (!Error_Flag) open_or_report(8, {code + ".sum"}, Access::write);
      fio::keep_numbers_apart(7, true);
      fio::keep_numbers_apart(8, true);
      return;
    case 5:
      open_data_file(n, dcode);
      return;
    case 6:
      open_reflection_list(n, code, dcode, sfx, ph);
      return;
    case 12:
      open_background_file(code, dcode, sfx);
      return;
    case -12:
      // The background the run writes is always the run's own file: when it
      // cannot be opened the write fails under its name, never under the
      // data file's.
      if (open_first_of(12, {code + sfx + ".bac"}, Access::either)) return;
      if (fio::is_kept_from_writing(Open_File_Name))
        Report_Input_Overwrite(Open_File_Name);
      else
        Set_Pending_Error(" => Error opening a BAC-file: " + code + sfx + ".bac");
      return;
    case 13: {
      const std::string name =
          is_pattern_number(n) ? std::string(text::trimmed(at1(Resolution_File_Names, n))) : std::string();
      if (!try_open(13, name, Access::read)) Set_Pending_Error("Error opening Instrumental Resolution File: " + name);
      return;
    }
    default:
      break;
  }

  const std::vector<Named_Purpose> purposes = named_purposes(n, p);
  for (const Named_Purpose& named : purposes) {
    if (named.purpose != purpose) continue;
    open_or_report(named.unit, named.names, named.access);
    return;
  }
  Set_Pending_Error(" => Illegal option nopf:" + std::to_string(purpose));
}

void Report_Input_Overwrite(std::string_view name) {
  Set_Pending_Error(" => The output file " + std::string(text::trimmed(name)) +
                    " is an input file of the run: it is not overwritten");
}

bool Write_Output_Lines(const std::string& file, const std::vector<std::string>& lines, bool append) {
  std::ofstream out(file, append ? std::ios::binary | std::ios::app : std::ios::binary | std::ios::trunc);
  if (!out) {
    Report_Output_Not_Opened(file);
    return false;
  }
  std::string text;
  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 1;
  text.reserve(size);
  for (const std::string& l : lines) {
    text += l;
    text += '\n';
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (out) return true;
  fio::note_failed_write(file);
  return false;
}

std::string Data_File_Of_Pattern(int n) {
  if (!is_pattern_number(n)) return {};
  const std::string dcode(text::trimmed(at1(Data_Codes, n)));
  for (const std::string& candidate : data_file_extensions(std::string(text::trimmed(at1(Data_Extensions, n))))) {
    std::error_code ec;
    const std::string name = dcode + candidate;
    if (std::filesystem::is_regular_file(name, ec)) return name;
  }
  return {};
}

std::string Tof_Irf_File_Name() { return std::string(text::trimmed(Control_Code)) + "_tof.irf"; }

std::vector<std::string> Run_Output_Names(int npatt, bool resolution_table) {
  // Each name once, in the order met; the set makes the count of names, not
  // its square, the cost of the list.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  auto add = [&names, &seen](const std::string& name) {
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  };
  const std::string code(text::trimmed(Control_Code));
  add(code + ".out");
  add(code + ".sum");
  if (resolution_table) add(Tof_Irf_File_Name());
  const bool alternate = Hkl_Alternate_Used;
  for (int n = 0; n <= std::min(npatt, Max_Patterns); ++n) {
    const std::string sfx = Pattern_Suffix_On ? "_" + (n > 0 ? std::to_string(n) : std::string()) : std::string();
    add(code + sfx + ".bac");
    if (is_pattern_number(n)) add(std::string(text::trimmed(at1(Data_Codes, n))) + ".bac");
    for (bool hkl_alternate : {false, true}) {
      Hkl_Alternate_Used = hkl_alternate;
      for (int p = -Max_Phases; p <= Max_Phases; ++p)
        for (const Named_Purpose& named : named_purposes(n, p))
          if (named.access != Access::read && named.purpose != -1 && named.purpose != 1)
            for (const std::string& name : named.names) add(name);
    }
  }
  Hkl_Alternate_Used = alternate;
  return names;
}

bool Protect_Run_Inputs(int npatt, bool resolution_table) {
  struct Input {
    std::string file;
    std::string what;
  };
  std::vector<Input> inputs;
  if (const std::string control = fio::file_of_unit(1); !control.empty()) inputs.push_back({control, "the control file"});
  for (int n = 1; n <= std::min(npatt, Max_Patterns); ++n) {
    const std::string number = std::to_string(n);
    if (const std::string data = Data_File_Of_Pattern(n); !data.empty())
      inputs.push_back({data, "the data file of pattern " + number});
    const std::string irf(text::trimmed(at1(Resolution_File_Names, n)));
    std::error_code ec;
    if (!irf.empty() && std::filesystem::is_regular_file(irf, ec))
      inputs.push_back({irf, "the resolution file of pattern " + number});
  }
  for (const Input& input : inputs) fio::keep_from_writing(input.file);
  const std::vector<std::string> outputs = Run_Output_Names(npatt, resolution_table);
  // One look at each file: an output is an input when it has the input's
  // name or is the same file (a link, another path), found by the input's
  // device and inode.
  std::unordered_map<std::string, std::size_t> by_name;
  std::map<std::pair<dev_t, ino_t>, std::size_t> by_file;
  for (std::size_t k = inputs.size(); k-- > 0;) {
    by_name[inputs[k].file] = k;
    struct stat st {};
    if (::stat(inputs[k].file.c_str(), &st) == 0) by_file[{st.st_dev, st.st_ino}] = k;
  }
  const std::string new_file = std::string(text::trimmed(Control_Code)) + ".new";
  // The first output that each input meets, in the order of the outputs.
  std::vector<const std::string*> met(inputs.size(), nullptr);
  const auto meet = [&](std::size_t k, const std::string& output) {
    // The control file of a run started on code.new is written back as
    // code.new (Pcr 1) by the control-file writer itself.
    if (inputs[k].what == "the control file" && output == new_file) return;
    if (met[k] == nullptr) met[k] = &output;
  };
  for (const std::string& output : outputs) {
    if (const auto named = by_name.find(output); named != by_name.end()) meet(named->second, output);
    struct stat st {};
    if (by_file.empty() || ::stat(output.c_str(), &st) != 0) continue;
    if (const auto same = by_file.find({st.st_dev, st.st_ino}); same != by_file.end()) meet(same->second, output);
  }
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (met[k] == nullptr) continue;
    Set_Pending_Error(" => " + inputs[k].what + " " + inputs[k].file + " has the name of an output file of the run (" +
                      *met[k] + "): rename it, nothing was written");
    return false;
  }
  return true;
}

namespace {

// The first lines of a file, as far as a mark looks.
constexpr std::size_t marked_lines = 1000;

std::vector<std::string> first_lines(const std::string& file, std::size_t most) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; lines.size() < most && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool holds_mark(const std::vector<std::string>& lines, const Engine_File_Mark& mark) {
  if (mark.lines.empty() || mark.lines.size() > lines.size()) return false;
  const std::size_t last_start = mark.anywhere ? lines.size() - mark.lines.size() : 0;
  for (std::size_t start = 0; start <= last_start; ++start) {
    bool all = true;
    for (std::size_t k = 0; k < mark.lines.size() && all; ++k) all = lines[start + k].starts_with(mark.lines[k]);
    if (all) return true;
  }
  return false;
}

std::string with_report_suffix(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  const std::size_t at = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
  return name.substr(0, at) + "_report" + name.substr(at);
}

}  // namespace

bool Users_File_Holds(const std::string& name, std::span<const Engine_File_Mark> marks) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return false;
  if (std::filesystem::file_size(name, ec) == 0 && !ec) return false;
  const std::vector<std::string> lines = first_lines(name, marked_lines);
  for (const Engine_File_Mark& mark : marks)
    if (holds_mark(lines, mark)) return false;
  return true;
}

std::string Engine_Output_Name(const std::string& name, std::span<const Engine_File_Mark> marks) {
  if (!Users_File_Holds(name, marks)) return name;
  const std::string beside = with_report_suffix(name);
  return Users_File_Holds(beside, marks) ? std::string() : beside;
}

std::string Engine_Output_Name_Said(const std::string& name, std::span<const Engine_File_Mark> marks,
                                    std::string_view what) {
  const std::string chosen = Engine_Output_Name(name, marks);
  if (chosen == name) return chosen;
  const std::string kept =
      " => " + name + " is not a " + std::string(what) + " of the engine's (it does not hold the lines the engine "
      "writes in one): it is kept";
  if (!chosen.empty()) {
    Report_Screen_And_Listing(kept + ", and the " + std::string(what) + " goes to " + chosen);
  } else {
    Report_Screen_And_Listing(kept + ", as is " + with_report_suffix(name) + ": no " + std::string(what) +
        " is written (rename one of them)");
    Note_Output_Not_Opened(name);
  }
  return chosen;
}

std::vector<std::string> Remove_Earlier_Engine_File(const std::string& name, std::span<const Engine_File_Mark> marks) {
  std::vector<std::string> removed;
  for (const std::string& file : {name, with_report_suffix(name)}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)) || Users_File_Holds(file, marks) ||
        fio::is_kept_from_writing(file))
      continue;
    system_helpers::remove_earlier_results({file});
    if (!std::filesystem::exists(file, ec)) removed.push_back(file);
  }
  return removed;
}

std::string Run_File_Name(int purpose, int n, int p) {
  for (const Named_Purpose& named : named_purposes(n, p))
    if (named.purpose == purpose && named.access != Access::read && !named.names.empty()) return named.names.front();
  return {};
}

bool Open_Engine_Run_File(int purpose, int n, int p, std::span<const Engine_File_Mark> marks, std::string_view what) {
  const std::string name = Run_File_Name(purpose, n, p);
  if (name.empty() || (names_carry_a_phase(purpose, p) && (p < 1 || p > Max_Phases))) {
    Open_Run_File(purpose, n, p);
    return !Error_Flag;
  }
  const std::string chosen = Engine_Output_Name_Said(name, marks, what);
  if (chosen.empty()) return false;
  if (chosen == name) {
    Open_Run_File(purpose, n, p);
    return !Error_Flag;
  }
  for (const Named_Purpose& named : named_purposes(n, p))
    if (named.purpose == purpose) open_or_report(named.unit, {chosen}, named.access);
  return !Error_Flag;
}

}  // namespace tlvr::engine
