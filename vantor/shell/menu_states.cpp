// Menu and toolbar states: what may be used follows what is loaded.
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "vantor_params.h"

namespace vantor {

namespace {

constexpr int ENABLED = rw::MF_ENABLED;
constexpr int GREYED = rw::MF_GRAYED;

void set(int command, int state) { set_menu_state(command, state); }
// Both ends are included. Numbers without a menu entry do no harm, as set_menu_state passes over
// them.
void set_range(int first, int last, int state) {
  for (int id = first; id <= last; ++id) set(id, state);
}
void set_if(int command, bool enabled) { set(command, enabled ? ENABLED : GREYED); }
// The entry that opens a submenu.
void set_popup(const std::vector<rw::Menu_Item>& submenu, int state) {
  if (rw::Menu_Item* e = submenu_entry(submenu)) rw::update_menu_item(*e, state);
}
// The button is found by command 612 and hidden rather than greyed. Whoever changes the state of
// menu entry 612 has to call this too, or the two disagree.
void profile_fit_button(bool shown) {
  if (rw::Toolbar_Item* b = toolbar_button(menu_module().powder_toolbar, 612))
    rw::update_toolbar_item(*b, shown ? rw::TBSTATE_ENABLED : rw::TBSTATE_HIDDEN);
}
// The bounds are positions in the bar counted from 1, not command identifiers, so inserting a
// button shifts the ranges used by the callers. Positions past the end of the bar are ignored.
void toolbar_range(int first, int last, bool shown) {
  auto& bar = menu_module().powder_toolbar;
  for (int position = first; position <= last && position <= static_cast<int>(bar.size()); ++position)
    rw::update_toolbar_item(bar[tlvr::zero_based(position)], shown ? rw::TBSTATE_ENABLED : rw::TBSTATE_HIDDEN);
}

}  // namespace

void set_menu_state(int command, int state) {
  if (rw::Menu_Item* e = menu_entry(command)) rw::update_menu_item(*e, state);
}

// A toggle: the flag holds the state now on screen, and the call shows the buttons if it was false
// and hides them if it was true.
void modif_powder_toolbar() {
  toolbar_range(10, 22, !vp.powder_toolbar_enabled);
  vp.powder_toolbar_enabled = !vp.powder_toolbar_enabled;
}

// Toggles the two neighbouring buttons of a group, 43 and 44 for "hkl". To reach a known state,
// set the group's flag to the opposite first. An unknown group changes nothing.
void modif_toolbar(const std::string& group) {
  const std::string g = trimmed(group);
  bool* flag = nullptr;
  int first = 0;
  if (g == "hkl") flag = &vp.hkl_buttons, first = 43;
  else if (g == "prf") flag = &vp.PRF_buttons, first = 46;
  else if (g == "dist") flag = &vp.dist_buttons, first = 49;
  if (!flag) return;
  toolbar_range(first, first + 1, !*flag);
  *flag = !*flag;
}

int effacer_ecran(rw::Paint& paint) {
  // All four flags are raised so that the toggles below can only hide their buttons and leave the
  // flags false.
  vp.powder_toolbar_enabled = vp.hkl_buttons = vp.PRF_buttons = vp.dist_buttons = true;
  modif_powder_toolbar();
  modif_toolbar("hkl");
  modif_toolbar("prf");
  modif_toolbar("dist");
  const int window = menu_module().fenetre_principale;
  if (rw::window_exists(window)) {
    rw::start_autopaint(window, paint);
    rw::end_autopaint(paint);
  }
  return 0;
}

// The fixed starting state, independent of what vp holds. modification_menus builds on it: several
// entries it enables, such as 204 and 207 to 210, are greyed again only here.
void redefinition_menus() {
  Menu_Module& m = menu_module();
  set(110, ENABLED);
  set(113, GREYED);
  set(114, GREYED);
  set(116, GREYED);
  set(117, GREYED);
  set_popup(m.file_save_data_as_menu, GREYED);
  set_popup(m.file_save_graphics_menu, GREYED);
  set_range(119, 123, GREYED);
  set(125, GREYED);
  set(126, GREYED);
  set_range(127, 129, ENABLED);
  set(130, GREYED);
  set_range(132, 134, GREYED);
  set_range(201, 205, GREYED);
  for (int id : {213, 216, 217, 218, 219}) set(id, GREYED);
  set_range(207, 211, GREYED);
  set_range(306, 311, GREYED);
  set(316, GREYED);
  set_range(302, 305, GREYED);
  set_range(401, 409, GREYED);
  set_range(417, 419, GREYED);
  set_range(411, 416, GREYED);
  set_range(501, 512, GREYED);
  set_range(601, 605, GREYED);
  set_popup(m.DATA_SMOOTH_menu, GREYED);
  set_range(608, 613, GREYED);
  set(616, GREYED);
  set_range(617, 620, GREYED);
  set(626, GREYED);
  profile_fit_button(false);
  for (int id : {606, 607, 621, 622}) set(id, GREYED);
  set_range(701, 709, GREYED);
  set_range(800, 806, GREYED);
  set(820, GREYED);
  set_range(807, 812, GREYED);
  set_range(813, 819, GREYED);
}

// Derives the states from vp and may be called after any change of the plot. The order of the
// steps matters: a range is often enabled whole and single entries are then corrected, so the last
// call for an entry decides.
void modification_menus() {
  Menu_Module& m = menu_module();
  const Vantor_Params& v = vp;
  // 1. Something loaded.
  if (v.Npat >= 1) {
    for (int id : {115, 116, 117}) set(id, ENABLED);
    set_popup(m.file_save_data_as_menu, ENABLED);
    set_popup(m.file_save_graphics_menu, ENABLED);
    set_range(127, 130, ENABLED);
    set_popup(m.file_export_as_menu, ENABLED);
    set(16385, ENABLED);
    // Entries 121 and 122 are only provisionally enabled; step 2 greys them again unless a single
    // pattern is plotted in 2theta with X_space 1.
    set_range(119, 122, ENABLED);
    set(125, ENABLED);
    set(126, ENABLED);
    set_range(132, 134, ENABLED);
    set_if(117, v.sup == 1 || v.nb_pattern_to_plot == 1);
  }
  // 2.
  if (!(v.nb_pattern_to_plot == 1 && v.data_2theta && v.X_space == 1)) {
    set(121, GREYED);
    set(122, GREYED);
  }
  // 3-5.
  if (v.Npat > 1) set(113, ENABLED);
  if (v.quendo_calcul) {
    set(125, ENABLED);
    set(126, ENABLED);
  }
  if (v.file_type.multi_detector) {
    set(114, ENABLED);
    // Overrules the test on Npat just above: with five patterns loaded but three sections to plot,
    // 113 ends grey.
    set_if(113, v.nb_section_to_plot == 1);
  }
  // 6-9. Plot.
  if (v.Npat >= 1) {
    for (int id : {201, 202, 213}) set(id, ENABLED);
    for (int id : {216, 217, 218, 219}) set_if(id, v.X_space == 1);
  }
  if (v.Npat >= 2) {
    set(204, ENABLED);
    set_range(207, 210, ENABLED);
    set_if(211, !(v.file_type.XRF || v.prof_fit_type.Pradex));
  }
  if (v.X_space == 1 && v.data_2theta) set(203, ENABLED);
  set(205, ENABLED);
  // Has to come before the tick below, because the plain state written here would replace it.
  set_if(213, !(v.file_type.multi_detector || v.prof_fit_type.Pradex));
  // The error bars keep their tick while they are drawn.
  if (v.trace_sigma && v.Npat >= 1 && !(v.file_type.multi_detector || v.prof_fit_type.Pradex))
    set(213, rw::MF_CHECKED);
  set_if(216, !v.prof_fit_type.Pradex);
  // 10. Options.
  set_range(306, 311, ENABLED);
  set(316, ENABLED);
  set_range(302, 305, ENABLED);
  // 11. Points selection.
  if (!v.file_type.MIC) {
    set_range(401, 409, ENABLED);
    set_popup(m.save_as_menu, ENABLED);
    set_range(411, 416, ENABLED);
    // Exceptions to the range enabled above. With three patterns that are not Pradex, 401 and 402
    // end grey and 403 to 409 stay usable.
    if (v.Npat != 1) set(401, GREYED);
    set_if(402, v.prof_fit_type.Pradex);
    for (int id : {417, 418, 419}) set_if(id, v.peak_search || v.background_search);
  }
  // 12-14. X space.
  set_if(501, !v.prof_fit_type.Pradex);
  if (!v.file_type.MIC) {
    // The single crystal case is tested first, so it greys the entries even when X_space is 1. For
    // other X_space values they keep the state they had.
    if (v.PX_Xtal && !v.sintheta_plot) set_range(502, 507, GREYED);
    else if (v.X_space == 1) set_range(502, 507, ENABLED);
    if (v.nb_pattern_to_plot == 1) {
      if (v.data_2theta) set(512, ENABLED);
    } else {
      set(512, GREYED);
    }
  }
  // The two plots offer opposite entries: what one greys of 508, 510 and 511 the other can open.
  // With neither plot the four entries are left as they were.
  if (v.WHP_plot) {
    set(508, GREYED);
    if (v.nb_pattern_to_plot == 1) set(509, ENABLED);
    set(510, ENABLED);
    set(511, GREYED);
  } else if (v.ASS_plot) {
    set(508, ENABLED);
    set(509, GREYED);
    set(510, GREYED);
    if (v.nb_pattern_to_plot == 1) set(511, ENABLED);
  }
  // 15-16. Calculations.
  if (!v.file_type.MIC) {
    set_if(601, v.nb_pattern_to_plot >= 2);
    set_if(603, v.nb_pattern_to_plot >= 2);
    set_if(602, v.nb_pattern_to_plot == 2);
    for (int id : {604, 608, 609}) set(id, ENABLED);
    if (v.nb_pattern_to_plot == 1) {
      set(605, ENABLED);
      set_popup(m.DATA_SMOOTH_menu, ENABLED);
      set(606, ENABLED);
      set(607, ENABLED);
      set_range(601, 605, ENABLED);
      set_popup(m.DATA_SMOOTH_menu, ENABLED);
      set_range(608, 612, ENABLED);
      set(616, ENABLED);
      set_range(617, 620, ENABLED);
      set(627, ENABLED);
      profile_fit_button(true);
      // The range above has just enabled 612. It is withdrawn, menu entry and button together,
      // unless the file is a single scan or X_space is 1, 6 or 7.
      if (!(v.file_type.single_scan || v.X_space == 1 || v.X_space == 6 || v.X_space == 7)) {
        set(612, GREYED);
        profile_fit_button(false);
      }
      set(621, ENABLED);
      set(622, ENABLED);
    } else {
      set(605, GREYED);
      set_popup(m.DATA_SMOOTH_menu, GREYED);
      for (int id : {610, 611, 612, 616}) set(id, GREYED);
      set_range(617, 620, GREYED);
      set(627, GREYED);
      profile_fit_button(false);
      set(621, GREYED);
      set(622, GREYED);
    }
    set_if(613, v.file_type.XRF || v.quendo_calcul);
    set(626, GREYED);
  } else {
    // For this file type 626 is the only entry decided in this step; the other calculations keep
    // the grey of redefinition_menus.
    set_if(626, v.Npat == 1);
  }
  // 17. Profile plots.
  if (v.prof_fit_type.JANA2000_2006 || v.prof_fit_type.Pradex) {
    // There is no branch that greys these entries for other file types; that rests on
    // redefinition_menus.
    set_range(701, 706, ENABLED);
    set_if(707, v.PX_Xtal && !v.sintheta_plot);
    set(708, ENABLED);
    set(709, ENABLED);
  }
  // 18-22. Text.
  set_if(800, v.nb_pattern_to_plot == 1 || v.file_type.RIETVELD);
  set_if(801, v.file_type.RIETVELD || v.file_type.MIC || v.peak_search || v.file_type.XRF || v.reflexion_file);
  // Needs both the 2theta axis and a source of positions: a peak search alone is enough at X_space
  // 1, but not at X_space 2.
  set_if(802, v.X_space == 1 && v.data_2theta && (v.file_type.XRF || v.file_type.RIETVELD || v.peak_search));
  set(803, v.legend_filename.write ? rw::MF_CHECKED : ENABLED);
  set_range(804, 806, ENABLED);
  set(820, ENABLED);
  set_range(807, 812, ENABLED);
  set_range(813, 818, ENABLED);
  // Left out of the range above because it depends on the indices being written; otherwise it
  // keeps its earlier state.
  if (v.indices_hkl.write) set(819, ENABLED);
}

}  // namespace vantor
