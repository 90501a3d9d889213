// The drawing parts are all built: the units that included the drawing
// stand-ins get the exports from here.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "bitmap_export.h"
#include "hpgl_export.h"
#include "postscript_export.h"
#include "vantor_params.h"
