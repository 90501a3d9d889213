// Stand-ins of the peak profile fitting not built yet.
#pragma once

#include <string>

#include "stand_in_log.h"

namespace vantor {

// Sets the 3000 parameter values of the fitting procedure and their codes to
// zero (the full reset).
inline void reset_fitting_parameters() { stand_in::record("reset_fitting_parameters"); }

}  // namespace vantor
