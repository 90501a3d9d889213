// Stand-ins of the program's own later parts: the log window and file, the
// close routine, the settings writer, the run-program table of the settings,
// the handlers of the Plot, Options, Points, X space, Calculations, profile
// plot, Text, External applications, Tools, Help and toolbar commands, and
// the batch command files. Each records its call (stand_in_log.h); the part
// that builds them replaces these bodies and keeps the names.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "stand_in_log.h"

namespace vantor {

// One line of the journal (the log window and vantor.log); the stand-in
// records the line as given.
inline void write_log_file(std::string_view text) { stand_in::record("write_log_file", std::string(text)); }

// The close routine of the main window: the stand-in lets the window close.
inline bool shutdown_check(int& /*window*/) {
  stand_in::record("shutdown_check");
  return true;
}

// "&Save settings": writes vantor.set.
inline void save_vantor_setup() { stand_in::record("save_vantor_setup"); }

// The [RUN PROGRAMS], [SYSTEM APPLICATIONS] and [WEB SITES] sections of the
// open settings file (the stream is rewound by the reader before each
// section); the stand-in reads nothing and leaves the tables as they are.
inline void read_run_program_sections(std::istream& /*settings*/, bool exists) {
  stand_in::record("read_run_program_sections", exists ? "file" : "no file");
}

// The handlers of the command groups other than File (Plot 201-220,
// Options 302-316, Points 401-419, X space 501-512, Calculations 601-627,
// profile plot 701-709, Text 800-820, External applications 901-949, Tools
// 1001-1009, Help 1101-1139, toolbar buttons 2001-2033): the stand-in records
// the command and reports it handled.
inline bool other_command_handler(int command) {
  stand_in::record("other_command_handler", std::to_string(command));
  return true;
}

// A batch command file named on the command line.
inline void run_command_file(const std::string& name) { stand_in::record("run_command_file", name); }

}  // namespace vantor
