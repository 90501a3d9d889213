// Stand-ins of the drawing parts not built yet: the exports, the text windows
// and the reflection lists. Each records its call.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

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
