// The program's text documents: the warning with nothing loaded, the
// settings file, the user guides and news in the editor, the sections of the
// help file, the guide windows of the engine and of the indexing programs,
// and the About box.
#pragma once

#include <string>

#include "vantor_params.h"

namespace vantor {

// "! No data on screen!" (and its log lines).
void warning_no_file();
// The settings file in a window, or the array dimensions in use without one.
void vantor_set();
// A document of the "docs" folder of a directory, or the name alone (the
// current directory) when the directory is not set.
std::string docs_path(const std::string& directory, const std::string& name);
// A document of the docs folder in the configured editor.
void edit_user_guide(const std::string& name);
// The lines of the help file from the start key up to the end key.
void vantor_ins_text(const std::string& start_key, const std::string& end_key);
// Closes the window of those lines when it is open.
void close_help_text();
// The guides of the engine and of the indexing programs in windows.
void pradex_ins_affichage();
void windic_ins_affichage();
void treor_ins_affichage();
void supercell_ins_affichage();
// The About box.
void text_about_vantor();

// The reflections of the plotted X range written to "bragg.hkl" (number,
// position, indices, phase, propagation vector) and shown in their window;
// the positions in every X space written to "reflections_positions.lst" and
// shown.
void liste_hkl();
void display_liste_reflexions();
// A line of the information window of the reflections (of the fitting
// procedure's reflections), opened on its first line.
void affichage_info_reflexions(const std::string& text);
void affichage_info_reflexions_xrf(const std::string& text);
// The text of a reflection's propagation vector (32 blanks for none).
std::string k_text(const H_Ref_Type& h);
// The previous or next reflection on the plot: its line (and those of the
// reflections at the same place) printed, and the reflection marked in red.
void affichage_reflexion_precedente();
void affichage_reflexion_suivante();
// The loaded result is a refinement profile (the engine's, format 103's,
// format 102's or a powder CIF's), whose fourth slot holds the reflections.
bool refinement_profile();
// Reflection record i, an empty one outside the store.
const H_Ref_Type& reflection_record(int i);
// The text of the About box.
std::string about_vantor_text();

}  // namespace vantor
