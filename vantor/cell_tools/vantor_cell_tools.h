// vantor's cell_tools/: indexing inputs, cell tools and outside programs:
// the input files of the indexing, supercell and propagation-vector
// programs, the reflection-list generator, the cell volume and the molecular
// weight, the space-group reports, the outside programs and the system
// applications. It uses common/, the pattern files, the dialogs and the
// drawing, the peaks of analysis/, the engine run, and the journal, menu
// states and program services of shell/.
#pragma once

#include "cell_calculators.h"
#include "indexing_inputs.h"
#include "outside_programs.h"
#include "propagation_vector_input.h"
#include "reflection_list_generator.h"
#include "space_group_reports.h"
#include "supercell_input.h"
#include "system_applications.h"
