// The numerical peak shape of profile function 8: the table read once per
// set-up from <code>.shp, or global.shp when the run has none.
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

constexpr int profile_unit = 24;

// The numbers of free-format text: fields separated by blanks or commas.
std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

template <class T>
bool number_of(const std::string& field, T& value) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_list(field, value) == 0;
}

class Profile_File {
 public:
  explicit Profile_File(std::string name) : name_(std::move(name)) {}

  [[noreturn]] void stop(const std::string& text) const {
    fio::close_unit(profile_unit);
    Stop_Warning_Box(text, 1);
    Stop_Program(text);
  }
  [[noreturn]] void stop_reading(std::string_view what) const {
    stop(" => Error reading the numerical profile file " + name_ + ": " + std::string(what));
  }

  bool next_line(std::string& line) {
    const fio::Runtime_Error_Kept kept;
    return fio::read_record(profile_unit, line) == 0;
  }

  // The fields of a group of numbers that begins on a new line and runs
  // over as many lines as it needs; what follows its last field on its last
  // line is dropped. `wanted` gives the count once the fields read so far
  // tell it (0 while they do not).
  template <class Wanted>
  std::vector<std::string> group(Wanted wanted, std::string_view what) {
    std::vector<std::string> fields;
    std::string line;
    for (;;) {
      if (!next_line(line)) stop_reading(what);
      for (std::string& f : fields_of(line)) fields.push_back(std::move(f));
      const std::size_t count = wanted(fields);
      if (count > 0 && fields.size() >= count) {
        fields.resize(count);
        return fields;
      }
    }
  }

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace

void Read_Numerical_Profile() {
  if (Numerical_Profile_Read) return;
  Open_Run_File(20, 0, 0);
  if (Error_Flag) {
    Stop_Warning_Box(Error_Message, 1);
    Stop_Program(Error_Message);
  }
  Profile_File file(fio::file_of_unit(profile_unit));
  std::string title;
  if (!file.next_line(title)) file.stop_reading("no title line");

  int np = 0, nc = 0;
  const std::vector<std::string> head = file.group(
      [&](const std::vector<std::string>& f) -> std::size_t {
        if (f.size() < 2) return 0;
        if (!number_of(f[0], np) || !number_of(f[1], nc)) file.stop_reading("the counts NP and NC");
        const bool columns_fit = nc >= 1 && nc <= Max_Num_Prof_Tables;
        return columns_fit ? 2 + static_cast<std::size_t>(nc) : 2;
      },
      "the counts NP and NC");
  if (np > Max_Num_Prof_Points) file.stop(" => Too many points in numerical profile!");
  if (np <= 0) file.stop(" => No points in the numerical profile file " + file.name() + fio::fmt("(a,i6)", ": NP =", np));
  if (nc < 1 || nc > Max_Num_Prof_Tables)
    file.stop(" => Too many or no columns in the numerical profile file " + file.name() +
              fio::fmt("(a,i6)", ": NC =", nc));

  Numerical_Profile_Type table;
  table.Num_Prof_Npts = np;
  table.Num_Prof_Ntab = nc;
  for (int h = 1; h <= nc; ++h)
    if (!number_of(head[static_cast<std::size_t>(1 + h)], table.Num_Prof_Angles[static_cast<std::size_t>(h - 1)]))
      file.stop_reading("the column positions");
  // Each point: its abscissa, then per column the profile value and a second
  // value that nothing uses.
  const std::size_t group_size = 1 + 2 * static_cast<std::size_t>(nc);
  for (int i = 1; i <= np; ++i) {
    const std::string what = "point" + fio::fmt("(i4)", i);
    const std::vector<std::string> g =
        file.group([&](const std::vector<std::string>&) { return group_size; }, what);
    if (!number_of(g[0], table.Num_Prof_Abscissa[static_cast<std::size_t>(i - 1)])) file.stop_reading(what);
    for (int h = 1; h <= nc; ++h) {
      float second = 0.0f;
      if (!number_of(g[static_cast<std::size_t>(2 * h - 1)], table.Num_Prof_Values(i, h)) ||
          !number_of(g[static_cast<std::size_t>(2 * h)], second))
        file.stop_reading(what);
    }
  }
  fio::close_unit(profile_unit);
  Numerical_Profile = std::move(table);
  Numerical_Profile_Read = true;
}

}  // namespace tlvr::engine
