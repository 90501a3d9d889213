// The viewer's modeless dialogs: loading them once, filling them from the
// scene, and the handlers of their field changes and push buttons (the view
// panel, symmetry, box, cell, atoms and bonds with their tab pages, the
// propagation vectors, graphics, lamp and moment arrows). Every handler
// selects the dialog it works on and ends on the view panel again.
#include <array>
#include <cstring>  // strchr
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_program.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

namespace gk = gui_kit;

namespace {

// The dialogs of the viewer, in the order they are loaded; those the
// resources do not hold are left out.
constexpr int viewer_dialogs[] = {102, 103, 105, 108, 106, 107, 112, 110, 111, 117, 118, 119, 120};

// Position i here is position i of the box limits, so the order counts: apply_box_limits reads by
// it and Refresh_Dialogs writes by it. The fields come in pairs, which put_initial_values starts
// at 0 for the even positions and 1 for the odd ones.
constexpr int box_fields[6] = {1015, 1017, 1019, 1021, 1023, 1025};
// In the order a, b, c, alpha, beta, gamma, as Refresh_Dialogs writes them; apply_cell hands the
// first three and the last three to Set_Cell as two groups.
constexpr int cell_fields[6] = {1029, 1031, 1033, 1035, 1037, 1039};
// Page 114: the colour's labels and trackbars (red, green, blue, alpha).
constexpr int atom_colour_labels[4] = {1121, 1122, 1123, 1104};
// The fourth number does not follow on from the third, so the bars are reached through this table
// and not by counting up from the first. The index is that of the colour component.
constexpr int atom_colour_bars[4] = {1124, 1125, 1126, 1105};
// Page 116.
constexpr int bond_colour_labels[4] = {1159, 1160, 1161, 1162};
constexpr int bond_colour_bars[4] = {1163, 1164, 1165, 1166};
constexpr int kvector_fields[3] = {1117, 1118, 1119};
constexpr int lamp_fields[3] = {1189, 1190, 1191};
constexpr int lamp_bars[3] = {1196, 1197, 1198};
constexpr int specular_bars[3] = {1181, 1182, 1183};
constexpr const char* lattice_letters = "PABCIRF";

bool dialog_exists(int dialog) { return gk::find_dialog(gk::program_resources(), dialog) != nullptr; }

// No record of loading is kept: a dialog counts as loaded when it stands in the table and the
// resources hold it, the same test by which Load_Dialogs loads it. The answer is therefore
// meaningful only once Load_Dialogs has run. A number outside the table passes only if it is the
// view panel.
bool dialog_loaded(int dialog) {
  for (int d : viewer_dialogs)
    if (d == dialog) return dialog_exists(dialog);
  return dialog == View_Panel;
}

// A fraction as a trackbar shows it: v x 100 truncated toward zero, in
// single precision; read back as the integer / 100.
int bar_value(double v) { return static_cast<int>(static_cast<float>(v) * 100.0f); }
// The way through a bar is not exact: 0.125 is shown as 12 and comes back as 0.12. A value
// therefore loses its finer digits once it is read from its bar.
float bar_fraction(int value) { return static_cast<float>(value) / 100.0f; }

// Like the other small readers below, this asks the dialog that is selected at the moment, so the
// caller has to select the right one first.
int trackbar(int field) {
  int value = 0;
  gk::WDialogGetTrackbar(field, value);
  return value;
}

// Whether the radio button is the one selected in its group (the kit
// answers with the number of the group's selected button).
bool radio_selected(int field) {
  int selected = 0;
  gk::WDialogGetRadioButton(field, selected);
  return selected == field;
}

bool ticked(int field) {
  int checked = 0;
  gk::WDialogGetCheckBox(field, checked);
  return checked != 0;
}

std::string string_of(int field) {
  std::string text;
  gk::WDialogGetString(field, text);
  return text;
}

// The real of a field, or nothing when it does not read as a number.
std::optional<float> real_of(int field) {
  // This first call throws away an error left by an earlier kit call; without it the test after
  // the read could blame this field for something that happened before.
  gk::InfoError(1);
  float value = 0.0f;
  gk::WDialogGetReal(field, value);
  if (gk::InfoError(1) != gk::ErrNone) return std::nullopt;
  return value;
}

// The selected entry of a list of the current dialog: its number (0 none) and text.
std::pair<int, std::string> selected_entry(int list) {
  // The text is stripped so that it can be compared with the entries for new objects whatever
  // padding the list returns.
  int n = 0;
  std::string text;
  gk::WDialogGetMenu(list, n, text);
  return {n, std::string(text::stripped(text))};
}

// A list refilled: the entry selected before stays selected while the list
// still holds it, else the last entry (the one that stands for a new object).
void refill_list(int list, const std::vector<std::string>& entries) {
  // What is kept is the number, not the text. With entry 3 selected, a list that shrinks to 4
  // entries still stands on 3, which may now be another object; one that shrinks to 2 entries
  // moves to 2. A list that grows from 4 to 5 entries while standing on 4 stays on 4, which is
  // then no longer the last. The dialog of the list must be selected.
  int n = 0;
  gk::WDialogGetMenu(list, n);
  const int count = static_cast<int>(entries.size());
  gk::WDialogPutMenu(list, entries, n >= 1 && n <= count ? n : count);
}

void set_states(const int* fields, int count, int state) {
  for (int i = 0; i < count; ++i) gk::WDialogFieldState(fields[i], state);
}

void end_on_view_panel() { gk::WDialogSelect(View_Panel); }

// ---- The view panel and the symmetry dialog --------------------------------------

void view_panel_changed() {
  Run_State& run = run_state();
  gk::WDialogSelect(View_Panel);
  // The mode is counted from the number of the first radio button, so Rotate_Radio gives 1; the
  // modes of the other two depend on how far their numbers lie from it.
  for (int radio : {Rotate_Radio, Zoom_Radio, Translate_Radio})
    if (radio_selected(radio)) run.mouse_mode = radio - Rotate_Radio + 1;
  // This handler runs for every change on the panel, also for one that has nothing to do with
  // continuous reading. The old state is kept so that the timer is touched only when the box
  // really changes: switching on clears pending and starts the timer, switching off passes a
  // period of 0.
  const bool was = run.continuous_read;
  run.continuous_read = ticked(Continuous_Box);
  gk::WDialogPutString(File_Field, run.continuous_read ? Continuous_Text : run.scene_file_name);
  if (run.continuous_read && !was) {
    run.pending = false;
    gk::WMessageTimer(Continuous_Period, Continuous_Timer);
  } else if (!run.continuous_read && was) {
    gk::WMessageTimer(0, Continuous_Timer);
  }
}

// Radio button 1009 decides between entry by symbol (1007, 1008) and the other pair (1011, 1012);
// one pair is enabled while the other is disabled. The symmetry dialog must already be selected,
// and the caller returns to the view panel.
void symmetry_entry_states() {
  const bool symbol_entry = radio_selected(1009);
  for (int field : {1007, 1008}) gk::WDialogFieldState(field, symbol_entry ? gk::FieldEnabled : gk::FieldDisabled);
  for (int field : {1011, 1012}) gk::WDialogFieldState(field, symbol_entry ? gk::FieldDisabled : gk::FieldEnabled);
}

void apply_space_group_symbol() {
  gk::WDialogSelect(Symmetry_Dialog);
  const bool symbol_entry = radio_selected(1009);
  gk::WDialogFieldState(1008, symbol_entry ? gk::FieldEnabled : gk::FieldDisabled);
  gk::WDialogFieldState(1011, symbol_entry ? gk::FieldDisabled : gk::FieldEnabled);
  const std::string symbol = text::cut_to(string_of(1008), magnetic_operator_width);
  // A blank symbol leaves the space group as it is.
  if (text::stripped(symbol).empty()) return end_on_view_panel();
  // The dialog is filled again from the scene and not from what was typed, so a symbol that ends
  // in a group without operators shows up as not valid. The atom pages follow because they display
  // a multiplicity.
  Set_Space_Group(symbol);
  Fill_Symmetry_Dialog();
  Fill_Atom_Pages();
}

// ---- Box and cell ----------------------------------------------------------------------------

void apply_box_limits() {
  gk::WDialogSelect(Box_Dialog);
  // A field that does not read keeps the limit of the scene, or the default one when the scene has
  // no box. The other five are still applied, unlike in apply_cell, where one unreadable field
  // stops the whole change.
  Box_Limits b = scene().box.value_or(Default_Box_Limits);
  for (int i = 0; i < 6; ++i)
    if (const auto v = real_of(box_fields[i])) b[static_cast<std::size_t>(i)] = *v;
  Set_Box_Limits(b[0], b[1], b[2], b[3], b[4], b[5]);
  end_on_view_panel();
}

void apply_cell() {
  gk::WDialogSelect(Cell_Dialog);
  std::array<float, 6> v{};
  for (int i = 0; i < 6; ++i) {
    const auto value = real_of(cell_fields[i]);
    // A field that does not read leaves the cell as it is.
    if (!value) return end_on_view_panel();
    v[static_cast<std::size_t>(i)] = *value;
  }
  Set_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]});
  end_on_view_panel();
}

// ---- Atoms -------------------------------------------------------------------------------------

int selected_atom() {
  // The atoms dialog stays selected on return, and callers rely on it: atom_display_changed reads
  // its fields and Fill_Atom_Pages writes them without selecting the dialog themselves.
  gk::WDialogSelect(Atoms_Dialog);
  return selected_entry(Atom_List).first;
}

void atom_colour_states(int state) {
  set_states(atom_colour_labels, 4, state);
  set_states(atom_colour_bars, 4, state);
}

// One changed field becomes one change of the selected atom: only the member that belongs to the
// field is set before Modify_Atom is called. Fields other than the four named ones are taken as
// colour bars, so the caller must pass on nothing else.
void atom_display_changed(int field) {
  const int n = selected_atom();
  Atom_Change change;
  if (field == 1101) {
    // The box says that the atom is shown, hence the negation here and the 0 for a hidden atom in
    // Fill_Atom_Pages.
    change.hidden = !ticked(1101);
  } else if (field == 1103) {
    change.radius = real_of(1103);
    // A radius that does not read as a number changes nothing.
    if (!change.radius) return end_on_view_panel();
  } else if (field == 1107) {
    change.default_colour = true;
    Modify_Atom(n, change);
    // The states below go to the selected dialog, so it is selected again after Modify_Atom. The
    // pages are then refilled to let the locked bars show the colour the atom now has.
    gk::WDialogSelect(Atoms_Dialog);
    atom_colour_states(gk::FieldDisabled);
    return Fill_Atom_Pages();
  } else if (field == 1108) {
    // Choosing an own colour only unlocks the bars; the atom keeps its colour until one of them is
    // moved.
    atom_colour_states(gk::FieldEnabled);
    return end_on_view_panel();
  } else {
    // All four bars are read whichever one moved, so the components that were not touched are also
    // stored as whole hundredths.
    Colour c{};
    for (int i = 0; i < 4; ++i) c[static_cast<std::size_t>(i)] = bar_fraction(trackbar(atom_colour_bars[i]));
    change.colour = c;
  }
  Modify_Atom(n, change);
  end_on_view_panel();
}

void insert_atom() {
  gk::WDialogSelect(Atoms_Dialog);
  const auto [n, entry] = selected_entry(Atom_List);
  // The fields of the selected entry stand in for input that does not read: a bad y coordinate
  // keeps the old y while x and z are taken from the dialog, and a bad radius keeps the old
  // radius.
  const Atom_Fields old = Get_Atom(n);
  const std::string label = text::cut_to(string_of(1080), label_width);
  const std::string element = text::cut_to(string_of(1081), element_width);
  Vec3f position = old.position;
  for (int i = 0; i < 3; ++i)
    if (const auto v = real_of(1082 + i)) position[static_cast<std::size_t>(i)] = *v;
  const float radius = real_of(1103).value_or(old.radius);
  const bool hidden = !ticked(1101);
  if (entry == New_Atom_Entry) {
    Add_Atom(label, element, position, 0.5f, radius, hidden);
  } else {
    Atom_Change change;
    change.label = label;
    change.element = element;
    change.position = position;
    change.radius = radius;
    change.default_colour = radio_selected(1107);
    Modify_Atom(n, change);
  }
  // refill_list works on the selected dialog, so the atoms dialog is selected again after the
  // scene was changed.
  gk::WDialogSelect(Atoms_Dialog);
  refill_list(Atom_List, Atom_Name_List());
  Fill_Atom_Pages();
}

void delete_atom() {
  const int n = selected_atom();
  // The list has one entry more than there are atoms: with 3 atoms, entry 4 stands for a new one
  // and fails this test, as does 0 for no selection.
  if (n >= 1 && n <= static_cast<int>(scene().atoms.size())) {
    Delete_Atom(n);
    // The master list calls the deleted atom's list no more.
    Compile_Atom_Master_List();
  }
  gk::WDialogSelect(Atoms_Dialog);
  refill_list(Atom_List, Atom_Name_List());
  Fill_Atom_Pages();
}

// ---- Bonds ------------------------------------------------------------------------------------

void insert_bond() {
  gk::WDialogSelect(Bonds_Dialog);
  const auto [n, entry] = selected_entry(Bond_List);
  // The button only adds. With an existing bond selected nothing is changed.
  if (entry != New_Bond_Entry) return end_on_view_panel();
  // The values used for unreadable fields, here 1 and below 0 and 2 for the distances, are those
  // put_initial_values writes into the dialog.
  const float radius = real_of(1156).value_or(1.0f);
  const bool hidden = !ticked(1154);
  const std::string name1 = string_of(1168), name2 = string_of(1169);
  const float dmin = real_of(1149).value_or(0.0f), dmax = real_of(1150).value_or(2.0f);
  // Button 1144 makes a connection, whose two names are cut to the width of an element; otherwise
  // a bond is added and its names are passed on uncut.
  if (radio_selected(1144))
    Add_Conn(text::cut_to(text::stripped(name1), element_width), text::cut_to(text::stripped(name2), element_width),
             dmin, dmax, radius, hidden);
  else
    Add_Bond(text::stripped(name1), text::stripped(name2), dmin, dmax, radius, hidden);
  gk::WDialogSelect(Bonds_Dialog);
  refill_list(Bond_List, Bond_Name_List());
  Fill_Bond_Pages();
}

void delete_bond() {
  gk::WDialogSelect(Bonds_Dialog);
  const int n = selected_entry(Bond_List).first;
  if (n >= 1 && n <= static_cast<int>(structure().bonds.size())) {
    Delete_Bond(n);
    Compile_Bond_Master_List();
  }
  gk::WDialogSelect(Bonds_Dialog);
  refill_list(Bond_List, Bond_Name_List());
  Fill_Bond_Pages();
}

// ---- Propagation vectors --------------------------------------------------------------------

void show_selected_kvector() {
  // The vectors are optional, so both an absent and an empty list end here. The entry for a new
  // vector also writes nothing, which leaves the numbers in the fields ready for use as input.
  const auto& k = Magnetic_Structure().k_vectors;
  if (!k || k->empty()) return;
  const auto [n, entry] = selected_entry(Kvector_List);
  if (n <= 0 || n > static_cast<int>(k->size()) || entry == New_Kvector_Entry) return;
  for (int i = 0; i < 3; ++i)
    gk::WDialogPutReal(kvector_fields[i], (*k)[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i)]);
}

void insert_kvector() {
  gk::WDialogSelect(Kvector_Dialog);
  const auto [n, entry] = selected_entry(Kvector_List);
  // A component that does not read counts as 0, also when an existing vector is being replaced;
  // the old component is not kept.
  Vec3f k{};
  for (int i = 0; i < 3; ++i) k[static_cast<std::size_t>(i)] = real_of(kvector_fields[i]).value_or(0.0f);
  if (entry == New_Kvector_Entry)
    Add_K_Vector(k);
  else
    Replace_K_Vector(n, k);
  Fill_Kvector_List();
}

void delete_kvector() {
  gk::WDialogSelect(Kvector_Dialog);
  const auto [n, entry] = selected_entry(Kvector_List);
  if (n > 0 && entry != New_Kvector_Entry) Delete_K_Vector(n);
  Fill_Kvector_List();
}

// ---- Graphics, lamp, moment arrows --------------------------------------------------------

void graphics_changed(int field) {
  // The shininess is stored as the bar's whole number, the specular components as hundredths of
  // it: a bar at 40 gives 40 for the one and 0.4 for the others. The graphics dialog must be
  // selected by the caller.
  View_State& v = view();
  if (field == 1171) Set_Glyph_Quality(trackbar(1171));
  if (field == 1175) v.material_shininess = trackbar(1175);
  for (int i = 0; i < 3; ++i)
    if (field == specular_bars[i]) v.material_specular[static_cast<std::size_t>(i)] = bar_fraction(trackbar(field));
}

void lamp_changed(int field) {
  View_State& v = view();
  for (int i = 0; i < 3; ++i) {
    // A coordinate that does not read leaves the lamp where it was on that axis.
    if (field == lamp_fields[i])
      if (const auto x = real_of(field)) v.lamp_position[static_cast<std::size_t>(i)] = *x;
    if (field == lamp_bars[i]) v.light_diffuse[static_cast<std::size_t>(i)] = bar_fraction(trackbar(field));
  }
}

void apply_lamp_position() {
  gk::WDialogSelect(Lamp_Dialog);
  // OK takes over the three coordinates through the same path as a change of each field; the
  // colour bars are not read here.
  for (int field : lamp_fields) lamp_changed(field);
  end_on_view_panel();
}

void moment_changed(int field) {
  // The setters receive the whole number of the bar, not the fraction, while fill_option_dialogs
  // shows the stored fractions times 100.
  if (field == 1202) Set_Arrow_Head_Length(trackbar(1202));
  if (field == 1203) Set_Arrow_Head_Radius(trackbar(1203));
  if (field == 1207) Set_Arrow_Shaft_Radius(trackbar(1207));
}

// ---- Filling the option dialogs --------------------------------------------------------------

void fill_option_dialogs() {
  const Magnetic_Store& m = Magnetic_Structure();
  if (dialog_loaded(Kvector_Dialog) && m.lattice) {
    gk::WDialogSelect(Kvector_Dialog);
    // A blank lattice or a letter that is not in the table leaves the option as it stands.
    const char* at = *m.lattice != ' ' ? std::strchr(lattice_letters, *m.lattice) : nullptr;
    if (at) gk::WDialogPutOption(1110, static_cast<int>(at - lattice_letters) + 1);
  }
  Fill_Kvector_List();
  const View_State& v = view();
  const Glyph_Settings& g = glyphs();
  if (dialog_loaded(Graphics_Dialog)) {
    gk::WDialogSelect(Graphics_Dialog);
    gk::WDialogPutTrackbar(1171, g.sphere_slices);
    gk::WDialogPutTrackbar(1175, v.material_shininess);
    for (int i = 0; i < 3; ++i)
      gk::WDialogPutTrackbar(specular_bars[i], bar_value(v.material_specular[static_cast<std::size_t>(i)]));
  }
  if (dialog_loaded(Lamp_Dialog)) {
    gk::WDialogSelect(Lamp_Dialog);
    for (int i = 0; i < 3; ++i) {
      gk::WDialogPutReal(lamp_fields[i], v.lamp_position[static_cast<std::size_t>(i)]);
      gk::WDialogPutTrackbar(lamp_bars[i], bar_value(v.light_diffuse[static_cast<std::size_t>(i)]));
    }
  }
  if (dialog_loaded(Moment_Dialog)) {
    gk::WDialogSelect(Moment_Dialog);
    gk::WDialogPutTrackbar(1203, bar_value(g.arrow_head_radius));
    // This bar shows the head of the arrow, but the stored value is the length of the shaft, so
    // the rest up to 1 is displayed: a shaft of 0.75 puts the bar at 25.
    gk::WDialogPutTrackbar(1202, bar_value(1.0 - g.arrow_shaft_length));
    gk::WDialogPutTrackbar(1207, bar_value(g.arrow_shaft_radius));
  }
  end_on_view_panel();
}

// The initial values and states the dialogs start with.
void put_initial_values() {
  if (dialog_loaded(Symmetry_Dialog)) {
    gk::WDialogSelect(Symmetry_Dialog);
    for (int field : {1057, 1059, 1061}) gk::WDialogFieldState(field, gk::FieldReadOnly);
  }
  if (dialog_loaded(Box_Dialog)) {
    gk::WDialogSelect(Box_Dialog);
    for (int i = 0; i < 6; ++i) gk::WDialogPutReal(box_fields[i], i % 2 == 0 ? 0.0f : 1.0f, "(F7.2)");
  }
  if (dialog_loaded(Axes_Dialog)) {
    gk::WDialogSelect(Axes_Dialog);
    for (int field : {1041, 1043, 1062}) gk::WDialogPutReal(field, -0.30f, "(F8.2)");
  }
  if (dialog_loaded(Atoms_Dialog)) {
    gk::WDialogSelect(Atoms_Dialog);
    gk::WDialogFieldState(1085, gk::FieldReadOnly);
    for (int field : {1086, 1087, 1090, 1092, 1094, 1096, 1098, 1100}) gk::WDialogFieldState(field, gk::FieldDisabled);
  }
  if (dialog_loaded(Bonds_Dialog)) {
    gk::WDialogSelect(Bonds_Dialog);
    gk::WDialogPutReal(1149, 0.0f, "(F7.4)");
    gk::WDialogPutReal(1150, 2.0f, "(F7.4)");
    gk::WDialogPutReal(1156, 1.0f, "(F7.4)");
    // A ticked box means shown, so a new bond is visible unless the user clears it.
    gk::WDialogPutCheckBox(1154, 1);
  }
  if (dialog_loaded(Kvector_Dialog)) {
    gk::WDialogSelect(Kvector_Dialog);
    // The letters are numbered from 1, so 0 stands for none of them.
    gk::WDialogPutOption(1110, 0);
    for (int field : kvector_fields) gk::WDialogPutReal(field, 0.0f, "(F7.4)");
  }
  end_on_view_panel();
}

}  // namespace

// Loading comes first because the initial values are written into the fields of the loaded
// dialogs.
void Load_Dialogs() {
  for (int dialog : viewer_dialogs)
    if (dialog_exists(dialog)) gk::WDialogLoad(dialog);
  put_initial_values();
}

void Fill_Symmetry_Dialog() {
  if (!dialog_loaded(Symmetry_Dialog)) return;
  const Scene_Model& s = scene();
  gk::WDialogSelect(Symmetry_Dialog);
  if (!s.group) {
    // Without a group only the operator grid is emptied; the text fields keep what they showed.
    gk::WGridRows(1012, 0);
    return end_on_view_panel();
  }
  const auto& g = *s.group;
  // The count is held to the symbols that are stored and to a multiplicity that is not negative.
  // With 192 symbols and a multiplicity of 4, four rows are shown; a multiplicity of 0 or less
  // gives 0 and leads to the branch for a group that is not valid.
  const int n = static_cast<int>(std::min(g.SymopSymb.size(), static_cast<std::size_t>(std::max(0, g.Multiplicity))));
  if (n > 0) {
    gk::WGridRows(1012, n);
    for (int i = 1; i <= n; ++i) {
      std::string label;
      gk::IntegerToString(i, label, "(I3)");
      gk::WGridLabelRow(1012, i, label);
      gk::WGridPutCellString(1012, 1, i,
                             text::cut_to(text::trimmed(g.SymopSymb[static_cast<std::size_t>(i - 1)]), 50));
    }
    // The operators are listed for reading only, and the dialog goes back to entry by symbol, the
    // state that belongs to a disabled grid.
    gk::WDialogFieldState(1012, gk::FieldDisabled);
    gk::WDialogPutRadioButton(1009);
    const std::string symbol = text::pad_to(g.HM_Symbol, 20);
    // When the Hermann-Mauguin symbol is blank, the Hall symbol is offered in the entry field
    // instead.
    gk::WDialogPutString(1008, text::trimmed(symbol).empty() ? text::pad_to(g.Hall_Symbol, 16) : symbol);
    gk::WDialogPutString(1061, text::pad_to(g.HM_Symbol, 20));
    gk::WDialogPutString(1057, text::pad_to(g.Hall_Symbol, 16));
    gk::WDialogPutString(1059, text::pad_to(g.Cryst_System, 12));
  } else {
    gk::WDialogPutString(1008, "--Non valid--");
    for (int field : {1061, 1057, 1059}) gk::WDialogPutString(field, "-NA-");
    gk::WGridRows(1012, 1);
    gk::WGridPutCellString(1012, 1, 1, "X,Y,Z");
  }
  end_on_view_panel();
}

void Fill_Atom_Pages() {
  if (!dialog_loaded(Atoms_Dialog)) return;
  const Atom_Fields f = Get_Atom(selected_atom());
  gk::WDialogPutString(1080, std::string(text::trimmed(f.label)));
  gk::WDialogPutString(1081, std::string(text::trimmed(f.element)));
  for (int i = 0; i < 3; ++i) gk::WDialogPutReal(1082 + i, f.position[static_cast<std::size_t>(i)]);
  gk::WDialogPutInteger(1085, f.multiplicity);
  gk::WDialogPutCheckBox(1101, f.hidden ? 0 : 1);
  gk::WDialogPutReal(1103, f.radius);
  for (int i = 0; i < 4; ++i) gk::WDialogPutTrackbar(atom_colour_bars[i], bar_value(f.colour[static_cast<std::size_t>(i)]));
  gk::WDialogPutRadioButton(f.default_colour ? 1107 : 1108);
  // The labels and bars are open only while the atom has a colour of its own, so the radio button
  // and these states have to be set together.
  atom_colour_states(f.default_colour ? gk::FieldDisabled : gk::FieldEnabled);
  end_on_view_panel();
}

void Fill_Bond_Pages() {
  if (!dialog_loaded(Bonds_Dialog)) return;
  gk::WDialogSelect(Bonds_Dialog);
  const int n = selected_entry(Bond_List).first;
  const Bond_Fields f = Get_Bond(n);
  gk::WDialogPutRadioButton(f.is_conn ? 1144 : 1145);
  gk::WDialogPutString(1168, std::string(text::trimmed(f.name1)));
  gk::WDialogPutString(1169, std::string(text::trimmed(f.name2)));
  gk::WDialogPutReal(1149, f.dmin, "(F7.4)");
  gk::WDialogPutReal(1150, f.dmax, "(F7.4)");
  gk::WDialogPutCheckBox(1154, f.hidden ? 0 : 1);
  gk::WDialogPutReal(1156, f.radius, "(F7.4)");
  for (int i = 0; i < 4; ++i) gk::WDialogPutTrackbar(bond_colour_bars[i], bar_value(f.colour[static_cast<std::size_t>(i)]));
  // A bond of its own colour shows "User defined"; one coloured like its
  // atoms, and the entry of a new bond, "From atoms".
  const bool own = n >= 1 && n <= static_cast<int>(structure().bonds.size()) && f.has_colour;
  gk::WDialogPutRadioButton(own ? 1158 : 1157);
  const int state = own ? gk::FieldEnabled : gk::FieldDisabled;
  set_states(bond_colour_labels, 4, state);
  set_states(bond_colour_bars, 4, state);
  end_on_view_panel();
}

void Fill_Kvector_List() {
  if (!dialog_loaded(Kvector_Dialog)) return;
  gk::WDialogSelect(Kvector_Dialog);
  // Each vector gets a numbered line: a first vector (0.5, 0, 0) reads "1-   0.500  0.000  0.000",
  // with a blank before the 1. The closing entry keeps the list from being empty when there are no
  // vectors.
  std::vector<std::string> entries;
  const auto& k = Magnetic_Structure().k_vectors;
  if (k)
    for (std::size_t i = 0; i < k->size(); ++i)
      entries.push_back(text::pad_to(fortran_io::fmt("(I2,A,3F7.3)", static_cast<int>(i + 1), "- ", (*k)[i]), 80));
  entries.push_back(New_Kvector_Entry);
  // Unlike refill_list this does not keep the selection: after every insertion or deletion the
  // list stands on the entry for a new vector.
  gk::WDialogPutMenu(Kvector_List, entries, static_cast<int>(entries.size()));
  show_selected_kvector();
  end_on_view_panel();
}

void Refresh_Dialogs() {
  const Scene_Model& s = scene();
  gk::WDialogSelect(View_Panel);
  gk::WDialogPutString(File_Field, run_state().scene_file_name);
  Fill_Symmetry_Dialog();
  // A scene without a cell or a box leaves the numbers of the dialog as they were.
  if (dialog_loaded(Cell_Dialog) && s.cell) {
    gk::WDialogSelect(Cell_Dialog);
    const std::array<float, 6> v = {s.cell->a, s.cell->b, s.cell->c, s.cell->alpha, s.cell->beta, s.cell->gamma};
    for (int i = 0; i < 6; ++i) gk::WDialogPutReal(cell_fields[i], v[static_cast<std::size_t>(i)]);
  }
  if (dialog_loaded(Box_Dialog) && s.box) {
    gk::WDialogSelect(Box_Dialog);
    for (int i = 0; i < 6; ++i) gk::WDialogPutReal(box_fields[i], (*s.box)[static_cast<std::size_t>(i)], "(F7.2)");
  }
  // A new scene: the lists stand on the entry of a new object.
  if (dialog_loaded(Atoms_Dialog)) {
    gk::WDialogSelect(Atoms_Dialog);
    const std::vector<std::string> atoms = Atom_Name_List();
    // The menu is set before the pages are filled, because the pages show whichever entry is
    // selected.
    gk::WDialogPutMenu(Atom_List, atoms, static_cast<int>(atoms.size()));
    Fill_Atom_Pages();
  }
  if (dialog_loaded(Bonds_Dialog)) {
    gk::WDialogSelect(Bonds_Dialog);
    const std::vector<std::string> bonds = Bond_Name_List();
    gk::WDialogPutMenu(Bond_List, bonds, static_cast<int>(bonds.size()));
    Fill_Bond_Pages();
  }
  fill_option_dialogs();
}

// Most changes take effect at once. The cell is absent here because it is applied as a whole on
// OK, and the fields of the bonds dialog are read only when a bond is inserted.
void Handle_Field_Change(int dialog, int field) {
  if (!dialog_loaded(dialog)) return;
  switch (dialog) {
    case View_Panel:
      view_panel_changed();
      break;
    case Symmetry_Dialog:
      gk::WDialogSelect(Symmetry_Dialog);
      symmetry_entry_states();
      break;
    case Box_Dialog:
      apply_box_limits();
      break;
    case Atoms_Dialog:
      if (field == Atom_List) Fill_Atom_Pages();
      if (field == 1101 || field == 1103 || field == 1107 || field == 1108 || field == 1124 || field == 1125 ||
          field == 1126 || field == 1105)
        atom_display_changed(field);
      break;
    case Bonds_Dialog:
      if (field == Bond_List) Fill_Bond_Pages();
      break;
    case Kvector_Dialog:
      // show_selected_kvector reads the list of the selected dialog, so the selection has to come
      // first.
      gk::WDialogSelect(Kvector_Dialog);
      if (field == Kvector_List) show_selected_kvector();
      break;
    case Graphics_Dialog:
      gk::WDialogSelect(Graphics_Dialog);
      graphics_changed(field);
      break;
    case Lamp_Dialog:
      gk::WDialogSelect(Lamp_Dialog);
      lamp_changed(field);
      break;
    case Moment_Dialog:
      gk::WDialogSelect(Moment_Dialog);
      moment_changed(field);
      break;
    default:
      break;
  }
  end_on_view_panel();
}

void Handle_Push_Button(int dialog, int button) {
  switch (button) {
    case gk::IdOk:
      if (dialog == View_Panel) view_panel_changed();
      if (dialog == Symmetry_Dialog) apply_space_group_symbol();
      if (dialog == Box_Dialog) apply_box_limits();
      if (dialog == Cell_Dialog) apply_cell();
      if (dialog == Lamp_Dialog) apply_lamp_position();
      break;
    case gk::IdCancel:
      // Cancel hides the dialog but takes nothing back: changes already applied stay in the scene.
      // The view panel is never hidden this way.
      if (dialog != View_Panel && dialog_loaded(dialog)) {
        gk::WDialogSelect(dialog);
        gk::WDialogHide();
      }
      break;
    case Help_Button:
      Show_Help();
      break;
    case Centre_Button:
      Centre_View();
      break;
    // The number counts only when it comes from its own dialog. It is also the default button with
    // which Handle_Command shows the atoms dialog, so Enter there inserts; 1120 and 1142 play the
    // same part for the vectors and the bonds.
    case 1070:
      if (dialog == Atoms_Dialog) insert_atom();
      break;
    case 1071:
      if (dialog == Atoms_Dialog) delete_atom();
      break;
    // "Delete" of the atom page and of the propagation vectors share their
    // number: each deletes what its own dialog lists.
    case 1112:
      if (dialog == Atoms_Dialog) delete_atom();
      if (dialog == Kvector_Dialog) delete_kvector();
      break;
    case 1120:
      if (dialog == Kvector_Dialog) insert_kvector();
      break;
    case 1140:
      if (dialog == Bonds_Dialog) delete_bond();
      break;
    case 1142:
      if (dialog == Bonds_Dialog) insert_bond();
      break;
    default:
      break;
  }
  end_on_view_panel();
}

}  // namespace tlvr::viewer
