// The item-record face's services of the system: programs started from an
// argument vector (waiting ones keep the windows painted), file copy and
// deletion, lower case and a file's time.
#include <sys/stat.h>  // stat: the nanoseconds of the last write

#include "tlvr_fixed_text.h"
#include "tlvr_gui_items_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::realwin {

namespace gk = tlvr::gui_kit;

bool spawn(const std::vector<std::string>& argv, bool wait, int* status) {
  gk::IOsCommand(argv, wait ? gk::ProcBlocked : 0);
  bool started = gk::InfoOsCommand(gk::CommandStarted) == 1;
  gk::InfoError(1);  // the start's own error is told here
  if (status) {
    *status = started ? gk::InfoOsCommand(gk::CommandExitStatus) : gk::StatusAbnormalEnd;
  } else if (!started) {
    const std::string where = gk::command_not_found_text();
    message_box("Unable to spawn process: " + (argv.empty() ? std::string() : argv.front()) +
                    (where.empty() ? std::string() : ": " + where),
                "Error", MB_ICONSTOP);
  }
  return started;
}

bool copy_file(const std::string& from, const std::string& to) {
  gk::InfoError(1);
  gk::IOsCopyFile(from, to);
  return gk::InfoError(1) == gk::ErrNone;
}

bool delete_file(const std::string& name) {
  gk::InfoError(1);
  gk::IOsDeleteFile(name);
  return gk::InfoError(1) == gk::ErrNone;
}

std::string lower_case(const std::string& text) { return string_utilities::l_case(text); }

bool get_file_time(const std::string& name, File_Time& time) {
  gk::InfoError(1);
  gk::IOsFileTime(name, time.year, time.month, time.day, time.hour, time.minute, time.second);
  if (gk::InfoError(1) != gk::ErrNone) return false;
  struct stat info {};
  time.millisecond = ::stat(std::string(tlvr::text::trimmed(name)).c_str(), &info) == 0
                         ? static_cast<int>(info.st_mtim.tv_nsec / 1000000)
                         : 0;
  return true;
}

}  // namespace tlvr::realwin
