// Stand-ins of the drawing parts not built yet: the exports. Each records its
// call.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "jzx_bmp.h"
#include "vantor_params.h"

namespace vantor {

// The PostScript and HP-GL exports: the mode ("CMD" for a batch line) and, in batch, the file
// name. Each records its call with them and reports the file written.
inline bool create_postscript_file(const std::string& mode = {}, const std::string& name = {}) {
  stand_in::record("create_postscript_file", mode + (name.empty() ? "" : " " + name));
  return true;
}
inline void create_hpgl_file() { stand_in::record("create_hpgl_file"); }
}  // namespace vantor
