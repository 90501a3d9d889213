// General numerics: module state, degree trigonometry, integer and tolerant
// scalar helpers, vector and matrix helpers.
#include "tlvr_math_general.h"

#include "tlvr_error_state.h"

namespace tlvr::math_general {

void init_err_mathgen() { clear_error(mathgen_error, mathgen_error_message); }

void set_epsg(float value) { epsg = value; }

void set_epsg_default() { epsg = epsg_default; }

}  // namespace tlvr::math_general
