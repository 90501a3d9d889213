// The copy of the atom codewords that the set-up keeps after its first
// decoding.
#include <cmath>  // fabs

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

void Save_Atom_Codewords() {
  Atom_Parameters_Type& A = Atom_Parameters;
  const auto codes = A.Atom_Code.elements();
  const auto saved = A.Saved_Atom_Code.elements();
  for (std::size_t i = 0; i < codes.size() && i < saved.size(); ++i) saved[i] = std::fabs(codes[i]);
}

}  // namespace tlvr::engine
