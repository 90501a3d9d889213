// Stand-in body of the engine's stop box until the run folder provides the
// message routines with their console, windowed and recording bodies: the
// trimmed text as one line on the error stream, then the end of the program
// when the stop flag is set.
#include <cstdio>   // fflush, fputc, fwrite, stderr
#include <cstdlib>  // exit

#include "tlvr_engine_output_internal.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine {

void Stop_Warning_Box(std::string_view text, int stop) {
  const std::string_view shown = text::trimmed(text);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  if (stop != 0) std::exit(0);
}

}  // namespace tlvr::engine
