// The writer of the efficiency file.
#include <cstdio>
#include <fstream>

#include "qvx_efficiency.h"

namespace vantor2006 {

// Row k + 1 holds entry k of both lists; entries beyond the end of the shorter list are not
// written.
bool Write_Efficiency_File(const std::string& file, const std::vector<float>& shifts,
                           const std::vector<float>& divisors) {
  std::ofstream out(file, std::ios::trunc);
  if (!out) return false;
  for (std::size_t k = 0; k < shifts.size() && k < divisors.size(); ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%5d%14.5f%14.5f\n", static_cast<int>(k + 1), static_cast<double>(shifts[k]),
                  static_cast<double>(divisors[k]));
    out << line;
  }
  // Buffered text can still fail to reach the file, so the flush comes before the stream state is
  // returned.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace vantor2006
