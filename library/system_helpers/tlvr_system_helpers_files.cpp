// A text file replaced whole: written beside its target, then renamed over it.
#include <cstdio>  // rename, remove
#include <fstream>
#include <string>

#include <unistd.h>  // getpid

#include "tlvr_system_helpers.h"

namespace tlvr::system_helpers {

bool write_lines_whole(const std::string& path, const std::vector<std::string>& lines) {
  // A name of this process's own, so that no other file is written over.
  const std::string partial = path + "." + std::to_string(::getpid()) + ".part";
  bool written = false;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (out) {
      for (const std::string& line : lines) out << line << '\n';
      out.flush();
      written = static_cast<bool>(out);
    }
  }
  if (written) written = std::rename(partial.c_str(), path.c_str()) == 0;
  if (!written) std::remove(partial.c_str());
  return written;
}

}  // namespace tlvr::system_helpers
