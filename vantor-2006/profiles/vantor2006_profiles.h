// vantor-2006's profiles/: the loaded profiles: the profile record and the
// profile list with the readers of profile files and raw two-axis files, and
// the runs of the engine and of the pair-distribution program whose profile
// files are read into the next slot. It uses the plot state of drawing/, the
// operations' state of operations/ and the configuration, preferences and
// main window of shell/.
#pragma once

#include "engine_runs.h"
#include "profile_list.h"
#include "profile_record.h"
