// The readers of engine results, gathered for the command handlers. Every
// reader is built (the profile files in jzx_prf.h, the sequential results
// and series in jzx_seq.h and jzx_seq_series.h); no stand-in is left here.
#pragma once

#include <functional>
#include <string>

#include "pattern_loader.h"
#include "microstructure_files.h"
#include "graphics_file.h"
#include "profile_file_reader.h"
#include "powder_cif_profiles.h"
#include "engine_run.h"
#include "sequential_refinements.h"
#include "sequential_series.h"
#include "stand_in_log.h"
#include "vantor_params.h"

