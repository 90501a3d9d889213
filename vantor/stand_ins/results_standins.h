// The readers of engine results, gathered for the command handlers. Every
// reader is built (the profile files in jzx_prf.h, the sequential results
// and series in jzx_seq.h and jzx_seq_series.h); no stand-in is left here.
#pragma once

#include <functional>
#include <string>

#include "jzx_file.h"
#include "jzx_mic.h"
#include "jzx_pgf.h"
#include "jzx_prf.h"
#include "jzx_prf_cif.h"
#include "jzx_px.h"
#include "jzx_seq.h"
#include "jzx_seq_series.h"
#include "stand_in_log.h"
#include "vantor_params.h"

