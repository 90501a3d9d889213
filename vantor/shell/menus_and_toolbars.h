// The main window's records: the menu bar of 11 menus (306 entries in 35
// arrays), the powder and single-crystal toolbars, the status bar, and the
// routines that set them up, switch the toolbars, keep the menu and toolbar
// states in step with what is loaded, and paint the start screen.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tlvr_realwin.h"

namespace vantor {

namespace rw = tlvr::realwin;

struct Menu_Module {
  int fenetre_principale = 0;  // the main window
  int introduction_brush = 0;
  int nb_status_in_status_bar = 6;
  std::vector<rw::Status_Item> status_bar = std::vector<rw::Status_Item>(6);
  // The 35 menu arrays, sized once (their entries are handed to the kit whole,
  // and submenus are reached through their entries).
  std::vector<rw::Menu_Item> menu_bar, file_menu, file_mic_menu, file_save_data_as_menu, file_save_graphics_menu,
      file_export_as_menu, plot_menu, plot_3D_menu, option_menu, option_Y_scale_menu, option_back_color_menu,
      points_menu, save_as_menu, Xspace_menu, calcul_menu, DATA_SMOOTH_menu, FIT_doublet_menu, DATA_BG_menu,
      PRF_menu, text_menu, text_color_menu, text_font_menu, Command_menu, Command_edit_menu,
      Command_user_progr_menu, tools_menu, help_menu, user_guide_menu, user_guide_menu_vantor,
      user_guide_menu_pradex, user_guide_menu_Quellin, user_guide_menu_Norlen, vantor_news_menu, pradex_news_menu,
      links_to_menu;
  std::vector<rw::Toolbar_Item> powder_toolbar = std::vector<rw::Toolbar_Item>(59);
  std::vector<rw::Toolbar_Item> single_crystal_toolbar = std::vector<rw::Toolbar_Item>(23);
  rw::Tool_Bitmap std_tool_bitmap;
  Menu_Module();
  Menu_Module(const Menu_Module&) = delete;
  Menu_Module& operator=(const Menu_Module&) = delete;
};
Menu_Module& menu_module();

// Every menu array in the order of the menu tree, for counting and lookups.
std::vector<std::vector<rw::Menu_Item>*> all_menu_arrays();
// The entry carrying a command (nullptr when none does), and the entry that
// opens a submenu array.
rw::Menu_Item* menu_entry(int command);
rw::Menu_Item* submenu_entry(const std::vector<rw::Menu_Item>& submenu);
// The button of a command in a toolbar.
rw::Toolbar_Item* toolbar_button(std::vector<rw::Toolbar_Item>& toolbar, int command);

// The two public sites of the "Links to" menu: text, help and address.
struct Fixed_Link {
  int command;
  const char* text;
  const char* help;
  const char* address;
};
const std::vector<Fixed_Link>& fixed_links();

// The window title and the texts of the log box.
std::string main_window_title();

void menu_definition();
void powder_toolbar_definition();
void single_crystal_toolbar_definition();
void set_powder_toolbar();
void set_single_crystal_toolbar();

// The status bar layouts.
void general_status_bar();
void new_status();
void clear_status();
// The paint routine of the start screen.
int introduction_proc(rw::Paint& paint);

// Menu and toolbar states.
// The state of the entry carrying the command (nothing when none does).
void set_menu_state(int command, int state);
void modification_menus();
void redefinition_menus();
void modif_powder_toolbar();
void modif_toolbar(const std::string& group);
int effacer_ecran(rw::Paint& paint);

}  // namespace vantor
