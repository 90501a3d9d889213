// The menu tree and the toolbars as tables, one record per entry.
#include "menus_and_toolbars.h"

#include <algorithm>
#include <utility>

#include "small_routines.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

using Menu_Array = std::vector<rw::Menu_Item> Menu_Module::*;

// Texts composed from the settings when menu_definition runs.
enum class Composed { none, user_file, pradex_help, user_progr, web_site, fixed_link, help_files };

// One row of a menu table. sub and id decide what the row is: a non-null sub makes it a submenu,
// else id 0 makes it a separator, else it is a command. menu_definition tests them in that order.
// The initialisers let the helpers below fill in leading fields and leave the others at their
// defaults.
struct Entry {
  // The command number that menu_entry searches for. Submenu rows keep 0 just as separators do, so
  // 0 alone does not identify a separator.
  int id = 0;
  // Points at a string literal, so rows own no memory and copy cheaply. For user_file, user_progr,
  // web_site and fixed_link rows menu_definition replaces this text.
  const char* text = "";
  const char* help = "";
  // The state the entry starts in. menu_definition writes it again on each run, which discards a
  // state that was changed in the record meanwhile.
  bool greyed = false;
  // A pointer to a member of Menu_Module, not to a vector. The table can therefore be built before
  // a Menu_Module exists, which the constructor relies on, since it reads the table to size the
  // arrays.
  Menu_Array sub = nullptr;
  // Selects the case in menu_definition that overrides the text, the help or the state; with none,
  // the literals of the row are used as they stand.
  Composed composed = Composed::none;
  // Position in the settings table or link list that the composed case reads. It counts from 1 for
  // user_file, user_progr and web_site, but from 0 for fixed_link. pradex_help and help_files
  // ignore it.
  int index = 0;
};

// One letter keeps the rows of the tables short. Leaving the argument out gives an entry that
// starts enabled.
constexpr bool G = true;  // starts greyed
// Recognised by its null sub together with id 0, so a command row must not use id 0: it would be
// drawn as a separator and its texts would be dropped.
const Entry SEP{};         // a separator

// Builds a plain command row. sub stays null and composed stays none, so menu_definition takes the
// text, help and state straight from the row.
Entry item(int id, const char* text, const char* help, bool greyed = false) { return Entry{id, text, help, greyed}; }
// Builds a row that opens another array. Its id is fixed at 0, so menu_entry cannot find it;
// submenu_entry looks it up by its array instead. save_as_menu is the one submenu in the tables
// that starts greyed.
Entry submenu(Menu_Array sub, const char* text, const char* help, bool greyed = false) {
  return Entry{0, text, help, greyed, sub};
}
// Builds a command whose wording or state depends on the settings. greyed is fixed at false, so
// these entries start enabled, or checked in the help_files case. The text and help given here
// survive where the case does not replace them: row 917 keeps its text and gets a new help, row
// 1125 keeps both.
Entry composed(int id, Composed c, int index, const char* text = "", const char* help = "") {
  return Entry{id, text, help, false, nullptr, c, index};
}

using M = Menu_Module;

// Every menu array with its entries, in the order of the tree. Texts are
// Latin-1 ("\xC5" is the angstrom sign).
const std::vector<std::pair<Menu_Array, std::vector<Entry>>>& menu_tables() {
  // Built once, at the first call, and kept until the program ends, so references to it stay
  // valid. The constructor sizes just the arrays listed here, so a new menu needs a member in
  // Menu_Module, a pair in this table and a submenu row that leads to it. Command ids must be
  // unique across the pairs, because menu_entry returns the first match. In the texts, a
  // hexadecimal escape swallows every hex digit that follows it, so "\xC5" has to be followed by
  // something else, such as ")" or "-".
  static const std::vector<std::pair<Menu_Array, std::vector<Entry>>> tables = {
      {&M::menu_bar,
       {submenu(&M::file_menu, "&File", "File and high-level functions"),
        submenu(&M::plot_menu, "&Plot", "Plot on screen"),
        submenu(&M::option_menu, "&Options", "Graphic options"),
        submenu(&M::points_menu, "Points &Selection", "Select and save points"),
        submenu(&M::Xspace_menu, "&X space", "Change the X space"),
        submenu(&M::calcul_menu, "&Calculations", "Calculation on the data"),
        submenu(&M::PRF_menu, "&Rietveld plot options", "Rietveld files plot options"),
        submenu(&M::text_menu, "&Text", "text display"),
        submenu(&M::Command_menu, "&External applications", "External applications"),
        submenu(&M::tools_menu, "&Tools", "Some crystallographic tools"),
        submenu(&M::help_menu, "&Help", "Help and About")}},
      {&M::file_menu,
       {item(101, "&Open pattern file", "Open pattern file"),
        item(102, "Open &raw data file", "Open raw data file"),
        item(103, "Open &Rieveld/profile file", "Open a file for a Rietveld plot"),
        submenu(&M::file_mic_menu, "Open &Microstructural file", "Open a file for microstructural analysis"),
        item(109, "open XYY &multicolumns file", "Open a multicolumns file with TAB separator (.XYY file)"),
        item(110, "open &Buffer file", "Buffer file contains a file name list"),
        item(111, "open .&Jzx file", "Open a Vantor file.JZX"),
        item(112, "open .&Pgf file", "Open a Vantor file.PGF"),
        item(113, "&Select files", "select loaded files to plot", G),
        item(114, "&select section", "select sections to plot", G),
        item(115, "&View file", "View text of data file"),
        item(116, "file &Infos", "Display infos about files", G),
        SEP,
        item(117, "save Sup file", "Save data created by the calculation option", G),
        submenu(&M::file_save_data_as_menu, "save data as ...", "Save data"),
        submenu(&M::file_save_graphics_menu, "save graphics &as", "Save graphics"),
        SEP,
        item(127, "&Reset", "Reset all the arrays"),
        item(128, "Load a setting file", "Load a particular Vantor settings file"),
        item(129, "&Save settings", "Save Vantor settings in Vantor.set"),
        SEP,
        item(130, "&Print", "Print plot", G),
        submenu(&M::file_export_as_menu, "&Export graphics", "Export graphics"),
        SEP,
        item(16385, "E&xit", "Exit the Vantor program")}},
      {&M::file_mic_menu,
       {item(105, "Open &PX_MIC file", "Open a MIC file (created by Pradex)"),
        item(106, "Open &WHP file", "Open a WHP file for a Williamson Hall Plot"),
        item(107, "Open &ASS file", "Open a ASS file for Average Size Strain plot"),
        item(108, "Open &IPC file", "Open a IPC file (created by Vantor)")}},
      {&M::file_save_data_as_menu,
       {item(119, "save data as multicolumns file", "Save data in a multicolumns format", G),
        item(120, "save data as XYY file", "Save data in a multicolumns format with one X and several Y columns", G),
        item(121, "save data as XY file", "Save data in a 2 columns XY format", G),
        item(122, "save data as INSTRM_0 file", "Save data in a free format (INSTRM=0)", G),
        item(123, "save UXD file as single scans",
             "Save individual scans from multiple scan UXD file (INSTRM10 format)", G)}},
      {&M::file_save_graphics_menu,
       {item(125, "Save as .&Jzx file", "Save Vantor plot in a file.JZX", G),
        item(126, "Save as .&Pgf file", "Save Vantor plot in a file.PGF", G)}},
      {&M::file_export_as_menu,
       {item(132, "export as PostScript file", "Save as PostScript file (.EPS)", G),
        item(133, "export as HPGL file", "Save as HPGL file (.HPG)", G),
        item(134, "export as BMP file", "Save as Bitmap file (.BMP)", G)}},
      {&M::plot_menu,
       {item(201, "&Focus", "Change X extrema", G),
        item(202, "&Zoom", "Change X and Y extrema", G),
        SEP,
        item(203, "&Zero shift on 2Theta", "Zero shift on 2Theta", G),
        item(204, "&Shift on X,Y", "X and Y plot shifts", G),
        item(205, "&Offset on X,Y", "X and Y offset", G),
        SEP,
        submenu(&M::plot_3D_menu, "plot  3D", "Plot in a pseudo-3D mode"),
        SEP,
        item(212, "&Frame width", "Enter the frame width"),
        SEP,
        item(213, "&Error bars", "Plot the Y's sigma as error bars", G),
        SEP,
        item(216, "e&xcluded regions", "Enter excluded regions", G),
        item(217, "excluded regions &color", "Select a color for the excluded regions", G),
        SEP,
        item(218, "draw &horizontal line", "Draw an horizontal line (Y constant)", G),
        item(219, "draw &vertical line", "Draw an vertical line (X constant)", G),
        SEP,
        item(220, "selected (hkl) reflexion", "Select and display (hkl) reflexion (single crystal data)", G)}},
      {&M::plot_3D_menu,
       {item(207, "plot  3D -", "Plot in a pseudo-3D mode (default negative parameters)", G),
        item(208, "plot &3D +", "Plot in a pseudo-3D mode (default positive parameters)", G),
        item(209, "&Hidden part", "Plot or not the hidden parts", G),
        item(210, "&3d lines", "Plot or not 3D lines", G),
        item(211, "&Reverse order", "Reverse plot order", G)}},
      {&M::option_menu,
       {submenu(&M::option_Y_scale_menu, "Y scale", "Change Y scale"),
        item(306, "&Graduations", "Select number of graduations", G),
        item(307, "Grid", "Plot X,Y grid", G),
        item(308, "Patterns &Colors", "Change the text colors", G),
        item(309, "Patterns &Markers", "Select type and size of markers", G),
        item(310, "Patterns &Style", "Select style plot", G),
        item(311, "Patterns &Pen width", "Select the pen width", G),
        submenu(&M::option_back_color_menu, "Background colors", "Change background colors"),
        item(316, "Frame features", "Change frame features", G)}},
      {&M::option_Y_scale_menu,
       {item(302, "Linear Y scale", "Plot data with linear Y scale", G),
        item(303, "Log Y scale", "Plot data with log Y scale", G),
        item(304, "SQRT(Y) scale", "Plot data with SRQT(Y) scale", G),
        item(305, "I.Q2 scale", "Plot data as a I(Q).Q2 curve", G)}},
      {&M::option_back_color_menu,
       {item(312, "Background &Screen color", "Change the screen color in the background"),
        item(313, "Background &Text color", "Change the text color in the background"),
        item(314, "Background &Plot color", "Change the background plot color"),
        item(315, "&Frame color", "Change the frame color")}},
      {&M::points_menu,
       {item(401, "Automatic peak search", "Search Bragg peaks on pattern", G),
        item(402, "Automatic satellites search (on .PRF file)", "Search satellite peaks on PRF file", G),
        item(403, "Save peaks", "Save results of the automatic peaks search", G),
        item(404, "Save peaks as .PRN file", "Save results of the automatic peaks search in a .PRN file", G),
        SEP,
        item(405, "&Automatic background", "Automatic search of background points", G),
        item(406, "&Select background points", "Select background points", G),
        item(407, "Sa&Ve background points", "Save background selected points", G),
        SEP,
        item(408, "&Select points", "Select points", G),
        item(409, "Sa&Ve selected points", "Save selected points", G),
        submenu(&M::save_as_menu, "Save &as ...", "Save selected points as ... file", G),
        SEP,
        item(417, "&Add peaks/background points", "Add reflexions to the automatic peaks list", G),
        item(418, "&Remove peaks/background points", "Remove reflexions from the automatic peaks list", G),
        item(419, "Cancel display of peaks/background points", "Cancel display of all peaks/background points", G)}},
      {&M::save_as_menu,
       {item(411, "Save points for DICVOL0&6", "Save points in .DIC file for WinDICVOL06", G),
        item(412, "Save points for &TREOR", "Save points in .INP file for WinTREOR90", G),
        item(413, "Save points for &ITO", "Save points in .ITO file for WinITO", G),
        item(414, "Save points for &McMaille", "Save points in .DAT file for McMaille (black box mode)", G),
        item(415, "Save points for &SuperCell", "Save points in .SAT file for SuperCELL", G),
        item(416, "Save points for &Dravik", "Save points in .SAT file for Dravik", G)}},
      {&M::Xspace_menu,
       {item(501, "&Enter wavelength (\xC5)", "Enter wavelength (\xC5)", G),
        item(502, "Change X to &2Theta/T.O.F./Energy", "Plot in 2Theta / time of flight or Energy space", G),
        item(503, "Change X to &Q (\xC5-1)", "Plot in Q space", G),
        item(504, "Change X to &d (\xC5)", "Plot in d(\xC5) space", G),
        item(505, "Change X to &sinTheta/l", "Plot in sinTheta / lambda space", G),
        item(506, "Change X to s = 1/&d", "Plot in 1/ d  space", G),
        item(507, "Change X_space from X1 to X2", "Change X space", G),
        SEP,
        item(508, "&Change to W.H. plot", "Display Williamson Hall plot [beta* = f(d*)]", G),
        item(509, "Save data as WHP file", "Save data as Williamson Hall plot file [beta* = f(d*)]", G),
        item(510, "&Change to ASS plot", "Display Average Size Strain plot [(beta*/d*)2 = f(beta*/d*2)]", G),
        item(511, "Save data as ASS file", "Save data as Average Size Strain plot file [(beta*/d*)2 = f(beta*/d*2)]",
             G),
        SEP,
        item(512, "&Change wavelength", "Display powder pattern with another wavelength", G)}},
      {&M::calcul_menu,
       {item(601, "&Summation", "Plot the data summation", G),
        item(602, "&Difference", "Plot the difference curve", G),
        item(603, "&Average", "Plot the averaged curve", G),
        item(604, "&Multiply X and/or Y", "Multiply X and Y values by a constant value", G),
        item(605, "&Derivative data", "Derivative data calculation", G),
        submenu(&M::DATA_SMOOTH_menu, "&Smoothing", "Smoothing data"),
        item(608, "&Normalization", "Plot normalized data", G),
        item(609, "Multi-scans data &normalisation", "Create normalized data from multiscans data", G),
        SEP,
        item(610, "&Centroid", "Centroid of points", G),
        item(611, "&Integration", "Integration between selected_points", G),
        SEP,
        item(612, "&Profile fitting", "Profile peaks fitting", G),
        item(613, "&Reload data file", "Reload previous data file", G),
        item(614, "&Fit with CWL .PIK/.NEW", "Profile fitting from a CWL PIK file"),
        item(615, "&Fit with TOF .PIK/.NEW", "Profile fitting from a TOF PIK file"),
        SEP,
        item(616, "Fit &single peak", "Fit automatically data with a single peak", G),
        submenu(&M::FIT_doublet_menu, "Fit X-ray Ka doublet", "Fit automatically data with a single doublet"),
        SEP,
        submenu(&M::DATA_BG_menu, "&Background substraction", "Background substraction"),
        SEP,
        item(623, "&FWHM (Caglioti)", "Fwhm calculation (Caglioti formula)"),
        item(624, "&I.R.F. (U,V,W,X,Y,Z) [IRESO=+1]", "Instrumental Resolution Fonction"),
        item(625, "&Read I.R.F. file", "Read I.R.F. file"),
        SEP,
        item(626, "&Linear fit", "Lineat fit of the microstructural plot"),
        SEP,
        item(627, "&Polymer crystallinity rate", "Determination of the crystallinity rate of a polymer")}},
      {&M::DATA_SMOOTH_menu,
       {item(606, "&Conventional Smoothing", "Conventional Smoothing", G),
        item(607, "&Fourier Filtering", "Smoothing with Fourier Filtering", G)}},
      {&M::FIT_doublet_menu,
       {item(617, "K_alpha Cu", "Fit X-ray K_alpha Cupper doublet", G),
        item(618, "K_alpha Mo", "Fit X-ray K_alpha Molydenum doublet", G),
        item(619, "K_alpha Co", "Fit X-ray K_alpha Cobalt doublet", G),
        item(620, "K_alpha Fe", "Fit X-ray K_alpha Iron doublet", G)}},
      {&M::DATA_BG_menu,
       {item(621, "&Background points", "Selection of background points", G),
        item(622, "&Data - background", "Remove background contribution", G)}},
      {&M::PRF_menu,
       {item(701, "&(hkl) list", "Bragg reflexions list", G),
        item(702, "&Zero difference", "Plot Yobs-Ycalc = 0", G),
        item(703, "&Reload Rietveld file", "Reload and plot the Rietveld file", G),
        item(704, "&Excluded regions", "Plot or not in excluded regions", G),
        item(705, "&Tics and diff. curve positions", "Manage tics and difference curve positions", G),
        item(706, "&Colored tics", "Colored tics (yes//no)", G),
        item(707, "&Plot equi-F2 line", "Plot or not the y = x line", G),
        item(708, "&Save as PRF template", "Save as PRF template", G),
        item(709, "&Open PRF template file", "Open PRF template file", G)}},
      {&M::text_menu,
       {item(800, "&Open reflexions file", "Open reflexions text file", G),
        item(801, "&Write reflexions text", "Write reflexions text (hkl indices, positions)", G),
        item(802, "&Display reflexions list", "Display reflexions list)", G),
        item(803, "&Filename (ON/OFF)", "Write or not the filenames", G),
        item(804, "legend &Text", "Enter legends", G),
        item(805, "&Write graduations", "Write or not the X and Y graduations", G),
        item(806, "&Negative graduations", "Write or not the Y negative graduations", G),
        submenu(&M::text_color_menu, "text colors", "Change text colors (legend, graduations)"),
        submenu(&M::text_font_menu, "text fonts", "Change text fonts (legend, graduations)"),
        item(820, "&Legends positions", "Change positions and rotation values for legends", G)}},
      {&M::text_color_menu,
       {item(807, "main legend &Color", "Change the main legend color", G),
        item(808, "X legend color", "Change the X legend color", G),
        item(809, "Y legend color", "Change the Y legend color", G),
        item(810, "X graduations color", "Select X graduations color", G),
        item(811, "Y graduations color", "Select Y graduations color", G),
        item(812, "Indices color", "Select (hkl) indices color", G)}},
      {&M::text_font_menu,
       {item(813, "main legend &Font", "Change the main legend font", G),
        item(814, "X legend font", "Change the X legend font", G),
        item(815, "Y legend font", "Change the Y legend font", G),
        item(816, "X graduations font", "Select X graduations font", G),
        item(817, "Y graduations font", "Select Y graduations font", G),
        item(818, "File name font", "Select file name font", G),
        item(819, "(hkl) indices font", "Select (hkl) indices font", G)}},
      {&M::Command_menu,
       {item(901, "&DOS window", "Open a DOS window"),
        item(902, "&Explorer", "Run the Windows explorer in the current folder"),
        submenu(&M::Command_edit_menu, "Edit a file", "Edit a file"),
        composed(917, Composed::pradex_help, 0, "Run &Pradex"),
        item(923, "Run &DICVOL", "Run DICVOL program"),
        item(924, "Run &TREOR", "Run TREOR90 program"),
        item(925, "Run &ITO", "Run WinITO program"),
        item(926, "Run &SuperCell", "Run SuperCell program"),
        item(927, "Run &Morvet", "Run Morvet program (edition of PCR files)"),
        item(928, "Run &GKelvra", "Run GKelvra program (Distance/Angle/BVS calculations)"),
        item(929, "Run &Gorvex", "Run Gorvex program (Fourier Maps calculations)"),
        submenu(&M::Command_user_progr_menu, "Run user's programs", "Run programs defined by user"),
        item(942, "Select EXE file", "Select EXE file to run"),
        SEP,
        item(943, "Define applications", "Define system appplications (editor, PDF reader, PostScript viewer ...)"),
        item(944, "Launch PDF reader", "Run the PDF reader with a selected .pdf file "),
        item(945, "Launch PostScript viewer", "Run the PostScript viewer with a selected PS file "),
        item(946, "Launch BMP viewer", "Run the BMP viewer with a selected BMP file "),
        item(947, "Launch HGL viewer", "Run the HGL viewer with a selected BMP file "),
        item(948, "Launch CIF viewer", "Run the CIF viewer with a selected CIF file "),
        SEP,
        item(949, "Run the Windows calculator", "Run the Windows calculator")}},
      {&M::Command_edit_menu,
       {item(903, "*.* file", "Edit a file"),
        item(904, "*.&PCR file", "Edit PCR file (input file for Pradex)"),
        item(905, "*.&PIK file", "Edit PIK file (input file for profile fitting)"),
        item(906, "*.&DIC file", "Edit DIC file (input file for DicVol)"),
        item(907, "*.&INP file", "Edit IND file (input file for TREOR)"),
        item(908, "*.I&TO file", "Edit ITO file (input file for ITO)"),
        item(909, "*.&SAT file", "Edit SAT file (input file for SuperCell)"),
        composed(910, Composed::user_file, 1),
        composed(911, Composed::user_file, 2),
        composed(912, Composed::user_file, 3),
        composed(913, Composed::user_file, 4),
        SEP,
        item(914, "Vantor.set file", "Edit the Vantor.set settings file"),
        item(915, "WDICVOL04.ini file", "Edit the WDICVOL04.ini settings file"),
        item(916, "WTREOR90.ini file", "Edit the WTREOR90.ini settings file")}},
      {&M::Command_user_progr_menu,
       {composed(930, Composed::user_progr, 1), composed(931, Composed::user_progr, 2),
        composed(932, Composed::user_progr, 3), composed(933, Composed::user_progr, 4),
        composed(934, Composed::user_progr, 5), composed(935, Composed::user_progr, 6),
        composed(936, Composed::user_progr, 7), composed(937, Composed::user_progr, 8),
        composed(938, Composed::user_progr, 9), composed(939, Composed::user_progr, 10),
        composed(940, Composed::user_progr, 11), composed(941, Composed::user_progr, 12)}},
      {&M::tools_menu,
       {item(1001, "Create buffer file", "Create a buffer file with a particular extension"),
        item(1002, "Run a script", "Launch script (.bat) file"),
        item(1003, "Run Vantor command file", "Run Vantor command file"),
        SEP,
        item(1004, "&PCR space group info", "get info about space group in PCR file"),
        item(1005, "&Space groups info", "get info about space group"),
        item(1006, "hkl list generation", "Generation of hkl list"),
        item(1007, "Unit cell &volume calculation", "Calculation of the volume of a unit cell"),
        item(1008, "Molecular &weight calculation", "Calculation of molecular weight"),
        SEP,
        item(1009, "Remove blank lines in a file", "Remove blank lines in a file")}},
      {&M::help_menu,
       {submenu(&M::user_guide_menu, "&User's guides", "Edit user's guides"),
        submenu(&M::vantor_news_menu, "Vantor news?", "What's new in Vantor ?"),
        submenu(&M::pradex_news_menu, "Pradex news?", "What's new in Pradex"),
        item(1123, "&Settings", "Vantor.set"),
        item(1124, "&Environment variables", "VANTOR and PRADEX Environment variables"),
        composed(1125, Composed::help_files, 0, "Help Files (ON/OFF)", "Display or not help files"),
        item(1126, "Vantor Help file", "load the Vantor.HLP file"),
        SEP,
        item(1127, "&Vantor web site", "Internet access to the Vantor web site"),
        item(1128, "&Download Vantor", "Download Vantor in the Vantor web site"),
        item(1129, "&Pradex Suite Web site", "Link to the Pradex Suite web site at NRX"),
        item(1130, "Download &Pradex Suite", "Download Pradex Suite in the Pradex web site"),
        SEP,
        submenu(&M::links_to_menu, "Links to", "Links to powder diffraction web sites"),
        SEP,
        item(1139, "&About", "What can you tell me about the program")}},
      {&M::user_guide_menu,
       {submenu(&M::user_guide_menu_vantor, "Vantor user's guide", "Edit Vantor user's gide"),
        submenu(&M::user_guide_menu_pradex, "Pradex user's guide", "Edit Pradex user's guide"),
        item(1108, "&DicVol user's guide", "Edit DicVol user's guide"),
        item(1109, "&Treor user's guide", "Edit Treor user's guide"),
        item(1110, "&ITO user's guide", "Edit ITO user's guide"),
        item(1111, "&SuperCell user's guide", "Edit SuperCell user's guide"),
        item(1112, "&Pradex Studio user's guide", "Pradex Studio user's guide"),
        submenu(&M::user_guide_menu_Quellin, "Quellin user's guide", "Edit Quellin user's guide"),
        submenu(&M::user_guide_menu_Norlen, "Norlen user's guide", "Edit Norlen user's guide")}},
      {&M::user_guide_menu_vantor,
       {item(1101, "Vantor user's guide (ASCII format)", "Edit Vantor user's guide (ASCII document)"),
        item(1102, "&Vantor user's guide (PDF format)", "Display Vantor user's guide (Vantor.pdf)")}},
      {&M::user_guide_menu_pradex,
       {item(1103, "Pradex user's guide (ASCII format)", "Edit Pradex user's guide"),
        item(1104, "&Pradex manual (PDF format)", "Display Pradex user's guide (Pradex_manual.pdf)"),
        item(1105, "&Pradex manual (HTML format)", "Display Pradex user's guide (Px_frame.HTML)"),
        item(1106, "&Pradex and tof data treatmant", "Display 'Pradex and TOF data' user's guide (TOF_pradex.pdf)"),
        item(1107, "&Pradex and microstructural effects",
             "Display 'Micro-structural effects and Pradex (microstructural_effects.pdf)")}},
      {&M::user_guide_menu_Quellin,
       {item(1113, "Quellin user's guide (ASCII format)", "Edit Quellin user's guide"),
        item(1114, "&Quellin manual (HTML format)", "Display Quellin user's guide (Quellin.htm)")}},
      {&M::user_guide_menu_Norlen,
       {item(1115, "Norlen user's guide (ASCII format)", "Edit Norlen user's guide"),
        item(1116, "&Norlen manual (HTML format)", "Display Norlen user's guide (Norlen.htm)")}},
      {&M::vantor_news_menu,
       {item(1117, "Vantor news? (ASCII format)", "What's new in Vantor ? (ASCII document)"),
        item(1118, "Vantor news? (HTML format)", "What's new in Vantor ? (HTML document)"),
        item(1119, "Vantor news? (Vantor web site)", "What's new in Vantor ? (link to Vantor web site)")}},
      {&M::pradex_news_menu,
       {item(1120, "Pradex news? (ASCII format)", "What's new in Pradex ? (ASCII document)"),
        item(1121, "Pradex news? (HTML format)", "What's new in Pradex ? (HTML document)"),
        item(1122, "Pradex news? (PXS web site)", "What's new in Pradex ? (link to PXS web site at NRX)")}},
      {&M::links_to_menu,
       {composed(1132, Composed::fixed_link, 0), composed(1133, Composed::fixed_link, 1),
        composed(1134, Composed::web_site, 1), composed(1135, Composed::web_site, 2),
        composed(1136, Composed::web_site, 3), composed(1137, Composed::web_site, 4),
        composed(1138, Composed::web_site, 5)}},
  };
  return tables;
}

// Toolbar positions.
enum class Start { shown, hidden, link };
// Says where define_toolbar takes a button's help text from: the literal in the row (fixed), the
// Rietveld program's name (pradex), the default PRF format (the three prf values), or the
// settings' link table (link). The choice is made when the toolbar is defined, so a setting
// changed later shows up after the definition runs again.
enum class Tip { fixed, pradex, prf_open, prf_previous, prf_next, link };
// One position of a toolbar. The image comes from one of two sources, and standard decides which:
// 0 or more is an index into the shared standard list, negative means the bitmap named by
// resource.
struct Tool {
  int id = 0;                // 0: a separator
  // -1 and not 0 marks "no standard image", because define_toolbar takes 0 as a valid index into
  // the list.
  int standard = -1;         // an image of the standard list, or
  const char* resource = ""; // a bitmap resource
  // The state at definition time. shown and hidden are fixed by the row, while link looks up a
  // flag in the settings under index.
  Start start = Start::shown;
  const char* tip = "";
  // With a value other than fixed, the tip field of the row is overwritten, which is why special
  // leaves it empty.
  Tip composed = Tip::fixed;
  // Counts from 1 and is read for the link buttons alone, both for their visibility and for their
  // tip.
  int index = 0;
};
// Id 0 is what makes it a separator; define_toolbar then skips the image, state and tip
// altogether. It still occupies a position in the toolbar.
const Tool TSEP{};
// Builds a button drawn from the standard list, shown from the start and with a fixed tip. The
// empty resource is not read, since image is not negative.
Tool std_button(int id, int image, const char* tip) { return Tool{id, image, "", Start::shown, tip}; }
// Builds a button with its own bitmap resource. The -1 sends define_toolbar to the resource
// branch. start can be shown or hidden; link would need an index, which this helper does not set,
// so link buttons go through special.
Tool button(int id, const char* resource, const char* tip, Start start = Start::shown) {
  return Tool{id, -1, resource, start, tip};
}
// Builds a button whose tip is composed from the settings. index matters for Tip::link and
// Start::link; the others leave it at 0.
Tool special(int id, const char* resource, Start start, Tip tip, int index = 0) {
  return Tool{id, -1, resource, start, "", tip, index};
}

// The position in this list is the position in the toolbar, separators included: 101 is at 0, 129
// at 1, a separator at 2 and 130 at 3. Many ids repeat those of menu entries, such as 101, 201 or
// 612, so a button and its menu entry carry the same command number and must be renumbered
// together. The hidden buttons keep their places, so showing one later does not shift the records.
const std::vector<Tool>& powder_tools() {
  static const std::vector<Tool> tools = {
      std_button(101, rw::STD_FILEOPEN, "This button will open a file in a scrolling window"),
      std_button(129, rw::STD_FILESAVE, "This button will save the Vantor setings"),
      TSEP,
      std_button(130, rw::STD_PRINT, "This button will print a plot"),
      TSEP,
      std_button(201, rw::STD_PRINTPRE, "Access to the focus option"),
      std_button(202, rw::STD_FIND, "Access to the zoom option"),
      button(214, "frame_increase", "Increase the frame width"),
      button(215, "frame_decrease", "Decrease the frame width"),
      button(2001, "left_stop", "Move the patterns to the left stop", Start::hidden),
      button(2002, "left_arrow", "Move the patterns to the left", Start::hidden),
      button(2003, "right_arrow", "Move the patterns to the right", Start::hidden),
      button(2004, "right_stop", "Move the patterns to the right stop", Start::hidden),
      button(2005, "right_left", "Shrink X range", Start::hidden),
      button(2006, "left_right", "Expand X range", Start::hidden),
      button(2007, "xmin_xmax", "Display all the X data", Start::hidden),
      button(2008, "bas_haut", "Shrink Y range", Start::hidden),
      button(2009, "haut_bas", "Expand Y range", Start::hidden),
      button(2010, "ymin_ymax", "Display all the Y data", Start::hidden),
      button(2011, "up_arrow", "Move the pattern to the top", Start::hidden),
      button(2012, "down_arrow", "Move the patterns to the low ", Start::hidden),
      TSEP,
      button(612, "profile_fit", "Profile peaks fitting", Start::hidden),
      TSEP,
      button(904, "edit_pcr", "Edit .PCR file"),
      button(927, "morvet", "Run Morvet"),
      button(928, "gkelvra", "Run GKelvra"),
      button(929, "gorvex", "Run Gorvex"),
      special(917, "pradex", Start::shown, Tip::pradex),
      special(2017, "open_PRF", Start::shown, Tip::prf_open),
      button(2020, "px_studio", "Launch PX_Studio for structure visualisation"),
      button(2021, "px_toolbar", "Launch Pradex toolbar"),
      button(2022, "sorvan", "Launch Sorvan program"),
      button(948, "view_cif", "Display crystal structure from a CIF file"),
      button(918, "px_seq", "Run Pradex in sequential mode"),
      button(919, "px_plot_seq", "Plot .SEQ file (Sequential Pradex results)"),
      button(920, "px_plot_seq_hkl", "Plot HKL features from sequential refinement (Pradex results)"),
      button(921, "px_plot_seq_dis", "Plot interatomic distances from sequential refinements (Pradex results)"),
      button(922, "px_plot_seq_mic", "Plot microstructural parameters from sequential refinements (Pradex results)"),
      TSEP,
      button(923, "dicvol", "Run Dicvol program"),
      TSEP,
      button(2013, "hkl_moins", "Display previous (hkl) reflexion", Start::hidden),
      button(2014, "hkl_plus", "Display next (hkl) reflexion", Start::hidden),
      TSEP,
      special(2015, "PRF_moins", Start::hidden, Tip::prf_previous),
      special(2016, "PRF_plus", Start::hidden, Tip::prf_next),
      TSEP,
      button(2018, "DIST_moins", "Display previous interatomic distance", Start::hidden),
      button(2019, "DIST_plus", "Display next interatomic distance", Start::hidden),
      TSEP,
      special(2023, "link_exe_1", Start::link, Tip::link, 1),
      special(2024, "link_exe_2", Start::link, Tip::link, 2),
      special(2025, "link_exe_3", Start::link, Tip::link, 3),
      TSEP,
      button(901, "DOS", "Access to the DOS shell"),
      button(902, "run_explorer", "Run the Windows explorer"),
      button(127, "RESET", "Reset all the arrays"),
      std_button(16385, rw::STD_DELETE, "Exit the Vantor program")};
  return tools;
}

// Shorter than the powder list and with different starting states: 612, 2013 and 2014 are shown
// here but start hidden there. Apart from the three link buttons, which follow the settings, every
// button of this list starts shown. Buttons that both lists contain have to be edited in both.
const std::vector<Tool>& single_crystal_tools() {
  static const std::vector<Tool> tools = {
      std_button(101, rw::STD_FILEOPEN, "This button will open a file in a scrolling window"),
      std_button(129, rw::STD_FILESAVE, "This button will save the Vantor setings"),
      TSEP,
      std_button(130, rw::STD_PRINT, "This button will print a plot"),
      TSEP,
      std_button(201, rw::STD_PRINTPRE, "Access to the focus option"),
      std_button(202, rw::STD_FIND, "Access to the zoom option"),
      button(214, "frame_increase", "Increase the frame width"),
      button(215, "frame_decrease", "Decrease the frame width"),
      TSEP,
      button(612, "profile_fit", "Profile peaks fitting"),
      TSEP,
      button(2013, "hkl_moins", "Display previous (hkl) reflexion"),
      button(2014, "hkl_plus", "Display next (hkl) reflexion"),
      TSEP,
      TSEP,
      special(2023, "link_exe_1", Start::link, Tip::link, 1),
      special(2024, "link_exe_2", Start::link, Tip::link, 2),
      special(2025, "link_exe_3", Start::link, Tip::link, 3),
      button(901, "DOS", "Access to the DOS shell"),
      button(902, "run_explorer", "Run the Windows explorer"),
      button(127, "RESET", "Reset all the arrays"),
      std_button(16385, rw::STD_DELETE, "Exit the Vantor program")};
  return tools;
}

// Shared by menu entry 917 and toolbar button 917, so the two give the same wording. The name is
// read at each call: with "px" in vp.Pradex the result is "Run px Rietveld program".
std::string pradex_tip() { return "Run " + trimmed(vp.Pradex) + " Rietveld program"; }

// Turns a tool table into toolbar records, position by position, resolving images, visibility and
// tips from the current settings. It writes the records and does not install them;
// set_powder_toolbar and set_single_crystal_toolbar do that. Running it again resets each button
// it covers to its starting state.
void define_toolbar(std::vector<rw::Toolbar_Item>& toolbar, const std::vector<Tool>& tools) {
  Menu_Module& m = menu_module();
  // Has to come before the loop, because the buttons with a standard image copy this bitmap. The
  // member is shared by both toolbars and is set again at each definition.
  rw::set_tool_bitmap_item(m.std_tool_bitmap, "", rw::IDB_STD_SMALL_COLOR);
  // The vector is sized elsewhere, so the loop stops at the shorter of the two. Tools beyond the
  // end of the toolbar are left out, and toolbar positions beyond the end of the table keep their
  // former content.
  for (std::size_t k = 0; k < tools.size() && k < toolbar.size(); ++k) {
    const Tool& t = tools[k];
    rw::Toolbar_Item& item = toolbar[k];
    // Separators are settled first: the rest of the loop would otherwise give them a bitmap and
    // the button style, and toolbar_button could then match them.
    if (t.id == 0) {
      rw::set_toolbar_item(item, {}, 0, 0, rw::TBSTYLE_SEP);
      continue;
    }
    // A fresh record for each button. image stays 0 for a resource bitmap, which holds just this
    // button's picture, and becomes the index into the list for a standard one.
    rw::Tool_Bitmap bitmap;
    int image = 0;
    // For example, a row made by std_button has standard at 0 or above and copies the shared list,
    // while one made by button has -1 and loads its own resource.
    if (t.standard >= 0) {
      bitmap = m.std_tool_bitmap;
      image = t.standard;
    } else {
      // NoStandardList tells the kit that the bitmap comes from the loaded handle and not from a
      // built-in list.
      rw::set_tool_bitmap_item(bitmap, "", rw::NoStandardList, rw::load_bitmap(t.resource));
    }
    // Enabled is the default, which covers Start::shown; the two tests below replace it for the
    // other cases.
    int state = rw::TBSTATE_ENABLED;
    if (t.start == Start::hidden) state = rw::TBSTATE_HIDDEN;
    // The size is compared first, so a short settings table hides the button and is not read past
    // its end. With two entries in link_exe_log, buttons 2023 and 2024 follow their flags and
    // 2025, with index 3, is hidden.
    if (t.start == Start::link)
      state = t.index <= vp.link_exe_log.size() && vp.link_exe_log(t.index) ? rw::TBSTATE_ENABLED : rw::TBSTATE_HIDDEN;
    // Starts from the literal of the row, which Tip::fixed keeps; the other cases assign a new
    // text.
    std::string tip = t.tip;
    // The PRF format chosen in the settings. The three prf tips know the values 101 and 102; with
    // another value they are empty, while the button itself keeps the state found above.
    const int prf = vp.my_cmd_line_default_format_prf;
    switch (t.composed) {
      case Tip::fixed: break;
      case Tip::pradex: tip = pradex_tip(); break;
      case Tip::prf_open:
        tip = prf == 101 ? "Open a Pradex .PRF file" : prf == 102 ? "Open a Jana2000/Jana2006 .PRF file" : "";
        break;
      case Tip::prf_previous:
        tip = prf == 101   ? "Display previous Pradex .PRF file present in folder"
              : prf == 102 ? "Display previous Jana2000/Jana2006 .PRF file present in folder"
                           : "";
        break;
      case Tip::prf_next:
        tip = prf == 101   ? "Display next Pradex .PRF file present in folder"
              : prf == 102 ? "Display next Jana2000/Jana2006 .PRF file present in folder"
                           : "";
        break;
      // Same bound as for the visibility: an index beyond link_exe_help gives an empty tip. The
      // flags and the helps are separate tables, so each is checked against its own size.
      case Tip::link: tip = t.index <= vp.link_exe_help.size() ? trimmed(vp.link_exe_help(t.index)) : ""; break;
    }
    rw::set_toolbar_item(item, bitmap, image, t.id, rw::TBSTYLE_BUTTON, state, kit_text(tip));
  }
}

// A text of the settings' tables, blank beyond the table.
std::string table_text(const Array1<std::string>& table, int i) {
  // The settings' tables count from 1, so both ends are tested before the element is read, and the
  // && keeps table(i) from running on a bad index. With three web sites in the table, indices 4
  // and 5 give an empty string.
  return i >= 1 && i <= table.size() ? trimmed(table(i)) : std::string();
}

}  // namespace

// Gives every menu array its final length before anything refers to it. menu_definition depends on
// this twice: it indexes the records without a bounds check, and it hands a submenu's array to the
// parent entry before that array has been filled. Resizing an array afterwards could move its
// storage and break the match made in submenu_entry.
Menu_Module::Menu_Module() {
  for (const auto& [array, entries] : menu_tables()) (this->*array).resize(entries.size());
}

// The one instance that holds the menus, toolbars and status bar, created at the first call. The
// constructor must not call this function, directly or through all_menu_arrays, because that would
// re-enter the initialisation of m while it is still running.
Menu_Module& menu_module() {
  static Menu_Module m;
  return m;
}

// Applies each member pointer of the table to the single Menu_Module, in table order. The returned
// vector is new at each call, but the pointers in it refer to the live arrays, so changes made
// through them reach the menus.
std::vector<std::vector<rw::Menu_Item>*> all_menu_arrays() {
  std::vector<std::vector<rw::Menu_Item>*> out;
  for (const auto& entry : menu_tables()) out.push_back(&(menu_module().*entry.first));
  return out;
}

// Finds the record of a command anywhere in the tree, so that its state or text can be changed
// without knowing which menu holds it. Submenus and separators are passed over, since both have id
// 0, and an unknown command gives nullptr, which the caller has to test. The ids are written by
// menu_definition, so that must have run first.
rw::Menu_Item* menu_entry(int command) {
  for (auto* array : all_menu_arrays())
    for (rw::Menu_Item& e : *array)
      if (e.id == command && e.submenu.empty() && !(e.state & rw::MF_SEPARATOR)) return &e;
  return nullptr;
}

// Finds the entry that opens the given submenu. The test compares the addresses of the first
// elements, not the contents, so the argument must be the array inside menu_module() and not a
// copy of it. menu_bar is opened by no entry and gives nullptr.
rw::Menu_Item* submenu_entry(const std::vector<rw::Menu_Item>& submenu) {
  for (auto* array : all_menu_arrays())
    for (rw::Menu_Item& e : *array)
      if (!e.submenu.empty() && e.submenu.data() == submenu.data()) return &e;
  return nullptr;
}

// Finds a button by command in one toolbar and returns nullptr where that toolbar lacks it: 904,
// for instance, is in the powder list but not in the single crystal one. The state is not looked
// at, so hidden buttons are found too, which allows them to be shown. The pointer leads into the
// vector and is valid until that vector is resized.
rw::Toolbar_Item* toolbar_button(std::vector<rw::Toolbar_Item>& toolbar, int command) {
  for (rw::Toolbar_Item& b : toolbar)
    if (b.id == command && b.style == rw::TBSTYLE_BUTTON) return &b;
  return nullptr;
}

// The order matters: the fixed_link rows of links_to_menu pick their texts by position, 0 for
// command 1132 and 1 for 1133. A link added or moved here needs the matching id and index in the
// menu table.
const std::vector<Fixed_Link>& fixed_links() {
  static const std::vector<Fixed_Link> links = {
      {1132, "Crystallographic software", "Link to a directory of crystallographic software",
       "https://www.iucr.org/resources/other-directories/software"},
      {1133, "Powder diffraction commission", "Link to the commission on powder diffraction of the IUCr",
       "https://www.iucr.org/iucr/commissions/powder-diffraction"}};
  return links;
}

std::string main_window_title() { return "Vantor [Pradex Suite Laboratory]"; }

// Fills every menu record from the tables and the current settings. It can run again after the
// settings change, and then puts greyed and checked states back to their starting values as well.
// It needs vp to be loaded beforehand, since the composed texts are read here and not when a menu
// opens.
void menu_definition() {
  Menu_Module& m = menu_module();
  for (const auto& [array, entries] : menu_tables()) {
    std::vector<rw::Menu_Item>& records = m.*array;
    // records has the length of entries thanks to the constructor, so k is valid for both.
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const Entry& e = entries[k];
      rw::Menu_Item& r = records[k];
      // Clears what an earlier run left in the record, so that nothing old survives in a field
      // that the call below may not set.
      r = rw::Menu_Item{};
      // Must be tested before the id, because submenu rows have id 0 as well and would otherwise
      // turn into separators. MF_POPUP marks the entry as opening a menu, and the greyed flag is
      // added to it.
      if (e.sub) {
        rw::set_menu_item(r, kit_text(e.text), kit_text(e.help), "", m.*(e.sub), 0,
                          rw::MF_POPUP | (e.greyed ? rw::MF_GRAYED : 0));
        continue;
      }
      // With submenus already dealt with, id 0 can now mean nothing but a separator.
      if (e.id == 0) {
        rw::set_menu_item(r, "", "", "", {}, 0, rw::MF_SEPARATOR);
        continue;
      }
      // Copies of the literals, so that a composed case can replace one of them and leave the
      // other as the table has it.
      std::string text = e.text, help = e.help;
      int state = e.greyed ? rw::MF_GRAYED : rw::MF_ENABLED;
      // For example, row 911 has index 2: its text becomes the second user_file_extension and its
      // help "Edit " followed by the second user_file_name. If the tables are shorter than that,
      // the text is empty, but the entry still exists with its id.
      switch (e.composed) {
        case Composed::none: break;
        case Composed::user_file:
          text = table_text(vp.user_file_extension, e.index);
          help = "Edit " + table_text(vp.user_file_name, e.index);
          break;
        case Composed::pradex_help: help = pradex_tip(); break;
        case Composed::user_progr:
          // Keeps the menu narrow by cutting the name to 16 characters. substr from 0 is valid on
          // an empty string too, so a missing program simply gives an empty text.
          text = table_text(vp.user_progr_name, e.index).substr(0, 16);
          help = table_text(vp.user_progr_help, e.index);
          break;
        case Composed::web_site:
          text = table_text(vp.web_site_name, e.index).substr(0, 32);
          help = "Link to the " + table_text(vp.web_site_comment, e.index);
          break;
        case Composed::fixed_link:
          // This index counts from 0, unlike the settings' tables, and is not checked, so it must
          // stay below the size of fixed_links().
          text = fixed_links()[static_cast<std::size_t>(e.index)].text;
          help = fixed_links()[static_cast<std::size_t>(e.index)].help;
          break;
        // The tick shows vp.help_files as it is at this moment. Code that toggles the setting must
        // also update the record, or run menu_definition again, for the tick to follow.
        case Composed::help_files: state = vp.help_files ? rw::MF_CHECKED : rw::MF_ENABLED; break;
      }
      // The empty submenu passed here is what lets menu_entry accept the record as a command.
      rw::set_menu_item(r, kit_text(text), kit_text(help), "", {}, e.id, state);
    }
  }
}

// Prepares the records without displaying them. It should run before set_powder_toolbar, which
// passes on the vector as it stands.
void powder_toolbar_definition() { define_toolbar(menu_module().powder_toolbar, powder_tools()); }
// The same preparation for the single crystal vector. The two toolbars are independent records, so
// a button present in both has to be updated in each.
void single_crystal_toolbar_definition() {
  define_toolbar(menu_module().single_crystal_toolbar, single_crystal_tools());
}

// Does nothing while the main window does not exist, so it can be called early, but the toolbar
// then has to be set again once the window is open.
void set_powder_toolbar() {
  if (rw::window_exists(menu_module().fenetre_principale)) rw::set_toolbar(menu_module().powder_toolbar);
}
// Counterpart of set_powder_toolbar, with the same test on the main window; which of the two is
// called decides the set of buttons handed to the kit.
void set_single_crystal_toolbar() {
  if (rw::window_exists(menu_module().fenetre_principale)) rw::set_toolbar(menu_module().single_crystal_toolbar);
}

// The normal layout of the status bar: date, time, the two key indicators and two free text
// fields. The widths are fractions of the bar and add up to one: 4 x 0.1 + 2 x 0.3 = 1. This
// function fills the records; displaying them is left to the caller.
void general_status_bar() {
  Menu_Module& m = menu_module();
  rw::set_status_item(m.status_bar[0], rw::STATUS_DATE, 0.1f);
  rw::set_status_item(m.status_bar[1], rw::STATUS_TIME, 0.1f);
  rw::set_status_item(m.status_bar[2], rw::STATUS_NUM, 0.1f);
  rw::set_status_item(m.status_bar[3], rw::STATUS_CAPS, 0.1f);
  rw::set_status_item(m.status_bar[4], rw::STATUS_TEXT, 0.3f, "");
  rw::set_status_item(m.status_bar[5], rw::STATUS_TEXT, 0.3f, "");
  // The count must match the fields set above, since the other two layouts use fewer of the same
  // records.
  m.nb_status_in_status_bar = 6;
}

// The layout for selecting points with the mouse, which puts the instructions in the wide first
// field. It overwrites the first three records of the normal layout, so general_status_bar has to
// run again to bring the date and time back. The widths again add up to one: 0.5 + 0.25 + 0.25.
void new_status() {
  Menu_Module& m = menu_module();
  rw::set_status_item(m.status_bar[0], rw::STATUS_TEXT, 0.5f, "Mouse: Left : select point / Right: Valid & exit");
  rw::set_status_item(m.status_bar[1], rw::STATUS_TEXT, 0.25f, "");
  rw::set_status_item(m.status_bar[2], rw::STATUS_TEXT, 0.25f, "");
  // Lowering the count takes fields 3 to 5 out of use; their records still hold what
  // general_status_bar put there.
  m.nb_status_in_status_bar = 3;
}

// Blanks the texts but keeps the three fields of new_status, with the same widths, so the fields
// do not move when the message disappears. It does not return to the normal layout.
void clear_status() {
  Menu_Module& m = menu_module();
  rw::set_status_item(m.status_bar[0], rw::STATUS_TEXT, 0.5f, "");
  rw::set_status_item(m.status_bar[1], rw::STATUS_TEXT, 0.25f, "");
  rw::set_status_item(m.status_bar[2], rw::STATUS_TEXT, 0.25f, "");
  m.nb_status_in_status_bar = 3;
}

int introduction_proc(rw::Paint& paint) {
  // Each line is centred on its fraction of the height: its top stands half
  // the font's height (points at 96 pixels an inch) above it.
  const rw::Rect r = rw::get_rect(paint.handle);
  // At least 1, because the height divides the font size below and a window without height would
  // otherwise cause a division by zero.
  const float height = static_cast<float>(std::max(1, r.bottom - r.top));
  // Writes one centred line. The captured height turns a font size in points into a fraction of
  // the window, the unit in which write_text takes positions here.
  auto line = [&](const char* text, int size, bool italic, float fraction) {
    // The font has to be selected before the text is written, and each line selects its own
    // because the sizes differ.
    rw::new_font(paint, "Calibri", size, italic, true);
    // At 50 points in a window 600 pixels high, the font is 50 x 96 / 72 = 66.7 pixels, half of it
    // 33.3, or 0.056 of the height. A line asked for at 0.3 thus has its top at about 0.244. The
    // font does not shrink with the window, so in a low window the lines come closer together.
    const float half = 0.5f * static_cast<float>(size) * (96.0f / 72.0f) / height;
    rw::write_text(paint, text, 0.0f, fraction - half, vp.back_text_color, rw::TRANSPARENT_TEXT, rw::TEXT_CENTRE);
  };
  // The three lines are centred at 0.3, 0.5 and 0.7 of the height, so their spacing follows the
  // window when it is redrawn at another size.
  line("Vantor,", 50, true, 0.3f);
  line("a graphic tool for powder diffraction", 20, true, 0.5f);
  line("[Version: Jan. 2015] ", 16, false, 0.7f);
  return 0;
}

}  // namespace vantor
