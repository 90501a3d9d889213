// vantor's common/: what every part of the plotting program uses: the one
// store of patterns, options and states (vantor_params.h) with its
// allocation and start values, the bridge to the GUI kit with its Latin-1
// texts, the small text, number and file routines, and the numerics of the
// pattern operations. It uses the library and the kit; only the full reset
// reaches up (to the menus, the settings and the fit data it resets), and the
// read-error report writes to the journal of shell/.
#pragma once

#include "pattern_numerics.h"
#include "small_routines.h"
#include "store_setup.h"
#include "vantor_kit.h"
#include "vantor_params.h"
