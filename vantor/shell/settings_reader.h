// The settings reader: every option of the store from vantor.set, each
// section first given its default, then the file's values, then checked;
// and the working-directory file vantor.dir.
#pragma once

#include <istream>
#include <ostream>
#include <sstream>
#include <string>

namespace vantor {

// Reads vp.vantor_file_setup. report_irf: a missing IRF file named in the
// settings is reported in a box (the start-up passes true, the reset false).
void read_vantor_set(bool& report_irf);
// The second half of the reading (texts, fonts, outside programs, the
// actions after an engine run, vantor.dir); `exists` comes back telling
// whether vantor.dir exists when the program's directory is known.
void read_vantor_set_suite(std::istream& settings, bool& exists);
// The next line of the open file: the text after its first ":" as an
// integer colour or a colour text; a failed line read clears ok.
void read_color(std::istream& settings, int& colour, bool& ok);
// "Load a setting file": the file chosen becomes the settings file and the
// program is reset with it.
void load_setting_file();

// The next line of the open settings file, cut to the 132 characters the
// reader sees; false at the end of the file.
bool read_settings_line(std::istream& settings, std::string& line);
// Rewinds the open settings file and looks for the header line holding the
// key; the lines of the section follow.
bool find_settings_section(std::istream& settings, std::string key);

// The run-program table: [RUN PROGRAMS] (the keyed programs with their
// defaults, the user programs, the quick-launch buttons), [SYSTEM
// APPLICATIONS] and [WEB SITES] of the open settings file, rebuilt whole.
void read_run_program_sections(std::istream& settings, bool exists);
// The same sections as the settings writer writes them, after the text
// already in `out`.
void write_run_program_sections(std::ostringstream& out);

// "&Save settings": asks, keeps the previous file as the .bak and writes the
// current options to vp.vantor_file_setup.
void save_vantor_setup();
// The whole settings file of the current options.
std::string settings_file_text();

// The colour of row i of the pattern colour cycle.
int pattern_cycle_colour(int i);

}  // namespace vantor
