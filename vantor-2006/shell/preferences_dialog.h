// The preferences dialog of vantor-2006: eight tab pages (the environment,
// the 2-D graph, the 3-D graph, the 3-D surface, the profile styles, the
// curves of a profile file, the quick view and the 2-D contour graph) over
// the preferences record, with Apply, Exit, the saves of the preferences
// file and the load of the current folder's file.
//
// The colours, line styles and a few choices are changed in an edit copy of
// the preferences while the dialog is open; Apply copies the pages and the
// edit copy back into the preferences and redraws the open plots. Written at
// once, without Apply: the two switches of the environment page, the
// choices of the outside programs and of the suite folder, and the clamp of
// the number of contour levels when the contour page is filled.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "preferences.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

inline constexpr int dialog_preferences = 115;
inline constexpr int tab_preferences = 1075;

// The pages, in the order of their tabs.
inline constexpr int page_environment = 118, page_graph2d = 111, page_graph3d = 112, page_graph3dsurf = 114,
                     page_profiles_data = 116, page_prf = 117, page_quick_view = 113, page_contour = 125;

inline constexpr int button_pref_apply = 1, button_pref_exit = 2, button_pref_save_global = 1076,
                     button_pref_save_local = 1321, button_pref_load_local = 1393;

// Page 118: the texts of the outside programs with their choosers.
inline constexpr int field_pref_suite_dir = 1232, button_pref_suite_dir = 1237;
inline constexpr int field_pref_engine = 1563, button_pref_engine = 1564;
inline constexpr int check_pref_save_context = 1235, check_pref_internal_editor = 1236;
inline constexpr int field_pref_editor = 1233, button_pref_editor = 1238;
inline constexpr int field_pref_browser = 1234, button_pref_browser = 1239;
inline constexpr int field_pref_pdf = 1387, button_pref_pdf = 1388;
inline constexpr int field_pref_cif = 1389, button_pref_cif = 1390;
inline constexpr int field_pref_ps = 1391, button_pref_ps = 1392;
inline constexpr int field_pref_compress = 1645, button_pref_compress = 1646;
inline constexpr int field_pref_console_prefix = 1576;

// Page 111.
inline constexpr int button_frame_background = 1059, swatch_frame_background = 1057;
inline constexpr int button_frame_foreground = 1060, swatch_frame_foreground = 1058;
inline constexpr int field_single_title = 1301, field_multi_title = 1283;
inline constexpr int button_title_colour = 1078, swatch_title_colour = 1077;
inline constexpr int list_title_position = 1080, list_title_font = 1079, list_title_style = 1081,
                     spin_title_size = 1088;
inline constexpr int button_xlabel_colour = 1084, swatch_xlabel_colour = 1083;
inline constexpr int list_xlabel_position = 1085, list_xlabel_font = 1086, list_xlabel_style = 1087,
                     spin_xlabel_size = 1296;
inline constexpr int button_ylabel_colour = 1090, swatch_ylabel_colour = 1292;
inline constexpr int list_ylabel_position = 1091, list_ylabel_font = 1092, list_ylabel_style = 1093,
                     spin_ylabel_size = 1298;
inline constexpr int list_legend_position = 1302, list_legend_font = 1303, list_legend_style = 1295,
                     spin_legend_size = 1297;
inline constexpr int button_xscale_colour = 1096, swatch_xscale_colour = 1095;
inline constexpr int list_xscale_format = 1098, list_xscale_font = 1294, list_xscale_style = 1099,
                     spin_xscale_size = 1100;
inline constexpr int button_yscale_colour = 1102, swatch_yscale_colour = 1101;
inline constexpr int list_yscale_format = 1103, list_yscale_font = 1104, list_yscale_style = 1105,
                     spin_yscale_size = 1304;

// Page 112.
inline constexpr int field_graph3d_title = 1284, list_graph3d_type = 1223;
inline constexpr int button_graph3d_background = 1074, swatch_graph3d_background = 1073;

// Page 114: background, lattice, minimum Z and maximum Z.
inline constexpr int field_surface_title = 1287, list_surface_kind = 1222;
inline constexpr std::array<int, 4> buttons_surface{1065, 1066, 1067, 1068};
inline constexpr std::array<int, 4> swatches_surface{1061, 1062, 1063, 1064};

// Page 116: one row per profile style, and the row "All".
struct Profile_Style_Row_Fields {
  int line_button, line_swatch, line_style, pitch, marker_button, marker_swatch, marker, marker_size, match;
};
inline constexpr std::array<Profile_Style_Row_Fields, profile_style_rows> profile_style_fields{{
    {1187, 1107, 1108, 1109, 1199, 1110, 1213, 1082, 1114},
    {1191, 1115, 1205, 1209, 1200, 1116, 1214, 1089, 1117},
    {1195, 1118, 1206, 1210, 1201, 1119, 1215, 1094, 1120},
    {1196, 1121, 1122, 1123, 1202, 1124, 1216, 1097, 1125},
    {1197, 1126, 1207, 1211, 1203, 1127, 1217, 1106, 1128},
    {1198, 1129, 1208, 1212, 1204, 1130, 1131, 1132, 1133},
    {1139, 1134, 1135, 1136, 1140, 1137, 1218, 1138, 1141},
    {1143, 1142, 1144, 1145, 1147, 1182, 1148, 1149, 1150},
    {1152, 1151, 1153, 1154, 1156, 1146, 1157, 1158, 1159},
    {1161, 1160, 1162, 1163, 1165, 1155, 1166, 1167, 1168},
    {1170, 1169, 1171, 1172, 1174, 1164, 1175, 1176, 1177},
    {1179, 1178, 1180, 1181, 1183, 1173, 1184, 1185, 1186},
}};
inline constexpr int button_all_line_colour = 1188, list_all_line_style = 1189, list_all_pitch = 1190,
                     button_all_marker_colour = 1192, list_all_marker = 1193;

// Page 117.
inline constexpr int label_prf_number = 1240, label_prf_file = 1241;
inline constexpr int button_refl_colour = 1256, swatch_refl_colour = 1252, list_refl_pitch = 1253,
                     check_refl_live = 1260;
inline constexpr int button_calc_colour = 1255, swatch_calc_colour = 1251, list_calc_style = 1243,
                     list_calc_pitch = 1242, list_calc_marker = 1244, spin_calc_marker_size = 1194;
inline constexpr int button_diff_colour = 1254, swatch_diff_colour = 1250, list_diff_style = 1249,
                     list_diff_pitch = 1248, list_diff_marker = 1247, spin_diff_marker_size = 1245;
inline constexpr int check_excl_show = 1394, button_excl_colour = 1398, swatch_excl_colour = 1399,
                     check_excl_match = 1396, check_excl_ignore_sides = 1395, check_hide_negative = 1397;

// Page 113.
inline constexpr int button_quick_background = 1071, swatch_quick_background = 1069;
inline constexpr int button_quick_foreground = 1072, swatch_quick_foreground = 1070;

// Page 125: background, foreground, minimum Z, maximum Z; the custom fill
// colours 1 to 20 with their "C" buttons; the palette.
inline constexpr int field_contour_title = 1286, list_contour_kind = 1281;
inline constexpr std::array<int, 4> buttons_contour{1277, 1278, 1279, 1280};
inline constexpr std::array<int, 4> swatches_contour{1273, 1274, 1275, 1276};
inline constexpr int list_granularity = 1442, spin_contour_levels = 1484;
inline constexpr int first_fill_swatch = 1444, first_fill_button = 1464, button_palette_a = 1506;

inline constexpr const char* no_prf_file_text = "--- No file PRF loaded --";

// The entries of the choice lists, in order.
const std::vector<std::string>& line_style_entries();        // "-None-" ... "DotDotDash"
const std::vector<std::string>& curve_line_style_entries();  // "Solid" ... "DotDotDash"
const std::vector<std::string>& pitch_entries();
const std::vector<std::string>& marker_entries();
const std::vector<std::string>& granularity_entries();

// The copy of the preferences that the colour buttons, the list reactions
// and the Match boxes change while the dialog is open: filled by
// PutFieldDialog_Pref, copied back in part by Apply. Its contour
// granularity is the one held clamped to 4, 8, ..., 20.
inline Plot_Preferences_Type Pref_Edit_State;

// Runs the dialog until Exit or a close request; `window` is made the
// current window again when it closes (the main window when none is given).
void Preferences_Dialog(int window = tlvr::gui_kit::MainWindow);
// A push button of the dialog or of its pages other than Exit.
void Preferences_Handler(int button);

// The fill of every page from the preferences (the edit copy taken first).
void PutFieldDialog_Pref();
void PutFieldSubD_Pref_Environment();
void PutFieldSubD_Pref_ProfilesData();
void PutFieldSubD_Pref_PRF();
void PutFieldSubD_Pref_Contour();
void PutFieldSubD_Pref_Graph2D();
void PutFieldSubD_Pref_Graph3D();
void PutFieldSubD_Pref_Graph3DSurf();

// The swatches of one page from the edit copy.
void PutColourSubD_Pref_ProfilesData();
void PutColourSubD_Pref_PRF();
void PutColourSubD_Pref_Contour();
void PutColourSubD_Pref_Graph2D();
void PutColourSubD_Pref_Graph3D();
void PutColourSubD_Pref_Graph3DSurf();
void PutColourSubD_Pref_QuickView();

// The Apply transfer of one page into the preferences.
void GetFieldSubD_Pref_ProfilesData();
void GetFieldSubD_Pref_Graph2D();
void GetFieldSubD_Pref_PRF();
void GetFieldSubD_Pref_QuickView();
void GetFieldSubD_Pref_Graph3D();
void GetFieldSubD_Pref_Contour();
void GetFieldSubD_Pref_Graph3DSurf();
void GetFieldSubD_Pref_Environment();

// The reaction to a field change of the dialog (the field left and the one
// entered; the same field when its value changed).
void FieldChanged_Pref(int field_left, int field_entered);
// A colour button or "Palette A"; false when the button is none of them.
bool Preferences_Colour_Button(int button);
// The first `granularity` custom fill colours of the edit copy from the
// default palette of that many colours (4, 8, 12, 16 or 20; another value
// changes nothing), then the contour swatches.
void Set_Palette_A(int granularity);
// The default palette of that many colours; empty for another count.
std::vector<int> Palette_A(int granularity);

}  // namespace vantor2006
