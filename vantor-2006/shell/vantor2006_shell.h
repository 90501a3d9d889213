// vantor-2006's shell/: the main program, the start-up configuration and the
// stop, the main window with its handler of commands, mouse and repaint, the
// starts of the suite's and outside programs, the file commands (profile and
// pattern files, numors, lists, exports, the input of pelvan) and the
// preferences with their file and dialog. It sits on top and uses the other
// folders; they use its configuration, its preferences and its main window.
#pragma once

#include "file_commands.h"
#include "main_window.h"
#include "pattern_loading.h"
#include "pelvan_input.h"
#include "preferences.h"
#include "preferences_dialog.h"
#include "program_stop.h"
#include "start_up_configuration.h"
