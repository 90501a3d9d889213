// Stand-ins of the drawing parts not built yet: the texts on the plot, the
// exports, the text windows and the warning with nothing loaded. Each records its call; the texts draw nothing.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

// Title and axis legends, the file names and the reflection texts.
inline void display_legendes(tlvr::realwin::Paint& /*surface*/) { stand_in::record("display_legendes"); }
inline void display_file_name(tlvr::realwin::Paint& /*surface*/) { stand_in::record("display_file_name"); }
inline void display_reflexion_text(tlvr::realwin::Paint& /*surface*/) {
  stand_in::record("display_reflexion_text");
}
// The file-information window and the reflection list window.
inline void display_file_infos() { stand_in::record("display_file_infos"); }
inline void liste_hkl() { stand_in::record("liste_hkl"); }
// The exports.
inline void create_postscript_file() { stand_in::record("create_postscript_file"); }
inline void create_hpgl_file() { stand_in::record("create_hpgl_file"); }
inline void create_bmp_file() { stand_in::record("create_bmp_file"); }
// The reflection list of a search result, and the reflection marks stepped.
inline void display_liste_reflexions() { stand_in::record("display_liste_reflexions"); }
inline void affichage_reflexion_precedente() { stand_in::record("affichage_reflexion_precedente"); }
inline void affichage_reflexion_suivante() { stand_in::record("affichage_reflexion_suivante"); }

}  // namespace vantor
