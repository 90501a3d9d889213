// Stand-ins of the engine results not built yet: the profile, microstructure
// and graphics-file readers and writers, and the list of the profile files of
// a folder. A reader stand-in records its call with the format and the kind
// flags it was given and reads nothing (Lecture_ok false).
#pragma once

#include <string>

#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

inline void lecture_rietveld_file() {
  std::string detail = std::to_string(vp.Num_file_format) + " " + vp.current_file_name;
  if (vp.prof_fit_type.Pradex) detail += " Pradex";
  stand_in::record("lecture_rietveld_file", detail);
  vp.Lecture_ok = false;
}
inline void lecture_mic_file() {
  stand_in::record("lecture_mic_file", std::to_string(vp.Num_file_format) + " " + vp.current_file_name);
  vp.Lecture_ok = false;
}
inline void lecture_fichier_pgf(const std::string& kind) {
  stand_in::record("lecture_fichier_pgf",
                   kind + " " + std::to_string(vp.Num_file_format) + " " + vp.current_file_name);
  vp.Lecture_ok = false;
}
inline void save_as_pgf(const std::string& kind) { stand_in::record("save_as_pgf", kind); }
inline void dir_prf_files() { stand_in::record("dir_prf_files"); }

}  // namespace vantor
