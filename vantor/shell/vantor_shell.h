// vantor's shell/: the start-up and the main window with its menus, toolbars
// and their states, the command dispatcher with the handlers of every command
// group, the journal, the command line and batch command files, the settings
// file with the run-program table, and the starts of outside programs. It
// sits on top and uses every other folder of vantor; they use its journal,
// its menu states and its program starts.
#pragma once

#include "command_dispatcher.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "settings_reader.h"
#include "start_up.h"
