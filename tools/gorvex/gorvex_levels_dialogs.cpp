// The levels of the contour views: their number and range in density or in
// sigma units, the colour set of the levels with the user's own colours,
// and the line type and width of each level.
#include <algorithm>
#include <cmath>
#include <limits>

#include "gorvex.h"
#include "tlvr_gui_kit.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;

namespace {

constexpr int dialog_levels = 114;
constexpr int field_count = 1088, field_minimum = 1089, field_maximum = 1090, field_increment = 1183;
constexpr int radio_density = 1179, radio_sigma = 1180;
constexpr int button_colours = 1243, button_style = 1244;

constexpr int dialog_colours = 112;
constexpr int radio_set_1 = 1219;  // then 1220 (Set #2) and 1221 (Set User)
constexpr int first_user_cell = 1222;  // the 20 cells of the user set, level 1 first

constexpr int dialog_type = 117;
constexpr int field_level = 1246, field_width = 1245;
constexpr int radio_solid = 1247;  // then Dots, Dashes, Dot/Dash: types 1 to 4
constexpr int button_finish = 1251;

constexpr const char* number_format = "(f10.4)";

// The widths and types recorded in the line-type dialog, kept from one
// opening to the next; 0 where none was recorded.
std::array<int, 20> recorded_width{}, recorded_type{};

constexpr int rgb(const std::array<int, 3>& c) { return c[0] + 256 * c[1] + 65536 * c[2]; }

// The next push button of a shown dialog (its loop), 0 when the main window
// is to close; a field change of the dialog comes back as its field's
// negative number. The window is redrawn from its bitmap when exposed.
int next_dialog_event(int dialog) {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::CloseRequest && m.win == gk::MainWindow) return 0;
    if (kind == gk::PushButton && m.win == dialog) return m.value1;
    if (kind == gk::FieldChanged && m.win == dialog) return -m.value1;
    if ((kind == gk::Expose || kind == gk::Resize) && View_Bitmap != 0) {
      gk::WindowSelect(gk::MainWindow);
      gk::IGrSelect(gk::DrawWin);
      gk::WBitmapPut(View_Bitmap, 0, 0);
      gk::WDialogSelect(dialog);
    }
  }
}

void paint_user_cell(int level, const std::array<int, 3>& colour) {
  gk::WDialogColour(first_user_cell + level - 1, -1, rgb(colour));
}

// The colour-set dialog, opened from the levels dialog.
void Levels_Colours_Dialog() {
  gk::WDialogLoad(dialog_colours);
  gk::WDialogSelect(dialog_colours);
  gk::WDialogPutRadioButton(radio_set_1 + std::clamp(Colour_Set_Choice, 1, 3) - 1);
  auto edited = User_Level_Colours;
  if (User_Colours_Defined)
    for (int l = 1; l <= 20; ++l) paint_user_cell(l, edited[static_cast<std::size_t>(l - 1)]);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  bool cell_edited = false;
  int button = 0;
  for (;;) {
    button = next_dialog_event(dialog_colours);
    gk::WDialogSelect(dialog_colours);
    if (button == 0 || button == gk::IdOk || button == gk::IdCancel) break;
    if (button < first_user_cell || button >= first_user_cell + 20) continue;
    int selected = 0;
    gk::WDialogGetRadioButton(radio_set_1, selected);
    if (selected != radio_set_1 + 2) continue;  // the cells answer only for the user set
    const std::size_t l = static_cast<std::size_t>(button - first_user_cell);
    int colour = rgb(edited[l]);
    gk::WSelectColour(colour);
    gk::WDialogSelect(dialog_colours);
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) continue;
    edited[l] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    paint_user_cell(static_cast<int>(l) + 1, edited[l]);
    cell_edited = true;
  }
  if (button == gk::IdOk) {
    int selected = radio_set_1;
    gk::WDialogGetRadioButton(radio_set_1, selected);
    const int choice = std::clamp(selected - radio_set_1 + 1, 1, 3);
    const bool choice_changed = choice != Colour_Set_Choice;
    Colour_Set_Choice = choice;
    if (choice == 3) {
      User_Level_Colours = edited;
      User_Colours_Defined = true;
    }
    Install_Level_Colours(choice);
    if (choice_changed || (choice == 3 && cell_edited)) Settings_Changed = true;
  }
  gk::WDialogUnload(dialog_colours);
  gk::IGrFillPattern(gk::FillOutline);
  gk::WindowSelect(gk::MainWindow);
  gk::IGrSelect(gk::DrawWin);
}

// The line-type dialog, opened from the levels dialog: OK records the width
// and type of the level shown and stays open, Finish records and closes.
void Levels_Type_Dialog() {
  gk::WDialogLoad(dialog_type);
  gk::WDialogSelect(dialog_type);
  gk::WDialogPutInteger(field_level, 1);
  gk::WDialogPutInteger(field_width, std::clamp(Level_Style[0].width, 1, 5));
  gk::WDialogPutRadioButton(radio_solid + std::clamp(Level_Style[0].line_type, 1, 4) - 1);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_dialog_event(dialog_type);
    gk::WDialogSelect(dialog_type);
    if (button == 0 || button == gk::IdCancel) break;
    if (button != gk::IdOk && button != button_finish) continue;
    int level = 0, width = 0, type = radio_solid;
    gk::InfoError(1);
    gk::WDialogGetInteger(field_level, level);
    gk::WDialogGetInteger(field_width, width);
    gk::WDialogGetRadioButton(radio_solid, type);
    if (gk::InfoError(1) != gk::ErrNone || level < 1 || level > 20) continue;  // stays open with the text typed
    recorded_width[static_cast<std::size_t>(level - 1)] = width;
    recorded_type[static_cast<std::size_t>(level - 1)] = std::clamp(type - radio_solid + 1, 1, 4);
    if (button == button_finish) break;
  }
  gk::WDialogUnload(dialog_type);
  bool changed = false;
  for (std::size_t l = 0; l < 20; ++l) {
    auto& style = Level_Style[l];
    if (recorded_width[l] > 0 && recorded_width[l] != style.width) style.width = recorded_width[l], changed = true;
    if (recorded_type[l] > 0 && recorded_type[l] != style.line_type) style.line_type = recorded_type[l], changed = true;
  }
  if (changed) Settings_Changed = true;
  gk::WindowSelect(gk::MainWindow);
}

void put_levels_fields(int count, float low, float high) {
  gk::WDialogPutInteger(field_count, count);
  gk::WDialogPutReal(field_minimum, low, number_format);
  gk::WDialogPutReal(field_maximum, high, number_format);
  gk::WDialogPutReal(field_increment, std::abs(high - low) / static_cast<float>(std::max(1, count)), number_format);
}

}  // namespace

int kit_line_type(int level_line_type) {
  switch (level_line_type) {
    case 2: return gk::DottedLine;
    case 3: return gk::DashedLine;
    case 4: return gk::DotDashLine;
    default: return gk::SolidLine;
  }
}

void Levels_Dialog() {
  if (Plot_Kind == 4) {
    Iso_Level_Dialog();
    return;
  }
  const int old_count = Level_Count;
  const bool old_sigma = Sigma_Levels, old_user = User_Levels;
  if (!User_Levels && !Plot_Grid.empty()) {
    const auto [lo, hi] = std::minmax_element(Plot_Grid.begin(), Plot_Grid.end());
    Level_Density_Min = Level_Sigma_Min = *lo;
    Level_Density_Max = Level_Sigma_Max = *hi;
  }
  const float old_density_min = Level_Density_Min, old_density_max = Level_Density_Max;
  const float old_sigma_min = Level_Sigma_Min, old_sigma_max = Level_Sigma_Max;
  // The sigma range in units of the map's standard deviation; a flat map,
  // whose deviation is 0, shows its densities as they are.
  const float sigma = std::abs(Map_Sigma) > std::numeric_limits<float>::min() ? Map_Sigma : 1.0f;
  const float shown_sigma_min = old_sigma_min / sigma, shown_sigma_max = old_sigma_max / sigma;

  gk::WDialogLoad(dialog_levels);
  gk::WDialogSelect(dialog_levels);
  if (Sigma_Levels) {
    gk::WDialogPutRadioButton(radio_sigma);
    put_levels_fields(Level_Count, shown_sigma_min, shown_sigma_max);
  } else {
    gk::WDialogPutRadioButton(radio_density);
    put_levels_fields(Level_Count, old_density_min, old_density_max);
  }
  gk::WDialogFieldState(button_style, Plot_Kind == 1 ? gk::FieldEnabled : gk::FieldDisabled);
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  bool ok = false;
  int count = Level_Count;
  float low = 0.0f, high = 0.0f;
  bool sigma_chosen = Sigma_Levels;
  for (;;) {
    const int event = next_dialog_event(dialog_levels);
    gk::WDialogSelect(dialog_levels);
    if (event == 0 || event == gk::IdCancel) break;
    if (event == -radio_density) {
      put_levels_fields(Level_Count, old_density_min, old_density_max);
    } else if (event == -radio_sigma) {
      put_levels_fields(Level_Count, shown_sigma_min, shown_sigma_max);
    } else if (event == button_colours) {
      Levels_Colours_Dialog();
      gk::WDialogSelect(dialog_levels);
    } else if (event == button_style) {
      Levels_Type_Dialog();
      gk::WDialogSelect(dialog_levels);
    } else if (event == gk::IdOk) {
      gk::InfoError(1);
      gk::WDialogGetInteger(field_count, count);
      gk::WDialogGetReal(field_minimum, low);
      gk::WDialogGetReal(field_maximum, high);
      if (gk::InfoError(1) != gk::ErrNone) continue;  // stays open with the text typed
      int selected = radio_density;
      gk::WDialogGetRadioButton(radio_density, selected);
      sigma_chosen = selected == radio_sigma;
      ok = true;
      break;
    }
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(dialog_levels);
  gk::WindowSelect(gk::MainWindow);
  if (ok) {
    Level_Count = std::clamp(count, 1, 20);
    if (sigma_chosen) {
      Level_Sigma_Min = low * sigma;
      Level_Sigma_Max = high * sigma;
    } else {
      Level_Density_Min = low;
      Level_Density_Max = high;
    }
    Sigma_Levels = sigma_chosen;
    User_Levels = true;
  } else {
    Level_Count = old_count;
    Sigma_Levels = old_sigma;
    User_Levels = old_user;
    Level_Density_Min = old_density_min;
    Level_Density_Max = old_density_max;
    Level_Sigma_Min = old_sigma_min;
    Level_Sigma_Max = old_sigma_max;
  }
  Draw_Contour_Map();
}

}  // namespace gorvex
