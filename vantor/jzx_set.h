// The settings reader: every option of the store from vantor.set, each
// section first given its default, then the file's values, then checked;
// and the working-directory file vantor.dir.
#pragma once

#include <istream>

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

// The colour of row i of the pattern colour cycle.
int pattern_cycle_colour(int i);

}  // namespace vantor
