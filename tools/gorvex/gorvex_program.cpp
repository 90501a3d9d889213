// gorvex's main program: the main window with its menu, toolbar and status
// bar, the main loop and its commands, the file named on the command line,
// the start of fourier and its listing, help, the About box and the end.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "gorvex.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
using tlvr::fortran_io::fmt;
using tlvr::text::cut_to;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

// The error_code overload turns a failed lookup into false instead of an exception, and a
// directory of that name does not count as a file.
bool file_exists(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

std::string current_directory() {
  std::string d;
  gk::IOsDirName(d);
  return std::string(trimmed(d));
}

// The listing of fourier's run on the input file: its stem with "fout",
// or with "out" when there is no such file.
std::string fourier_listing_name() {
  // The last dot ends the stem and stays in it: "si.v2.inp" gives "si.v2.", hence "si.v2.fout" or
  // "si.v2.out". The "out" name is returned without a test, so a caller that needs the file checks
  // for it, as Load_Fourier_Output does.
  const std::string in(trimmed(Input_File));
  const auto dot = in.rfind('.');
  const std::string stem = dot == std::string::npos ? std::string() : in.substr(0, dot + 1);
  return file_exists(stem + "fout") ? stem + "fout" : stem + "out";
}

// The lines of a listing written since `start` that say why its run failed:
// from the first error message on, each message line (" => ", the line of
// the input it names among them). Empty for an older listing or none.
std::string error_lines_of_listing(const std::string& name, std::filesystem::file_time_type start) {
  // A missing listing sets the error code, so it ends here with the same empty answer as one older
  // than the run.
  std::error_code error;
  const auto written = std::filesystem::last_write_time(name, error);
  if (error || written < start) return {};
  std::ifstream in(name, std::ios::binary);
  std::string lines;
  bool after_error = false;
  for (std::string line; std::getline(in, line);) {
    // The stream is binary, so a CRLF line end leaves its '\r' on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    after_error = after_error || line.starts_with(" => Message Error:");
    if (after_error && line.starts_with(" => ")) lines += (lines.empty() ? "" : "\n") + std::string(trimmed(line));
  }
  return lines;
}

// An unknown group gets the empty list, so loops over it do nothing. cmd_plot stands in no group:
// its state is set on its own wherever a map appears or goes out of date.
const std::vector<int>& group_items(int group) {
  static const std::vector<int> file = {cmd_new, cmd_open, cmd_save, cmd_print, cmd_exit};
  static const std::vector<int> edit = {cmd_title, cmd_data_files, cmd_cell,    cmd_space_group, cmd_atoms,
                                        cmd_list,  cmd_procedure,  cmd_reflections, cmd_scan_peaks};
  static const std::vector<int> calculations = {cmd_fourier, cmd_output};
  static const std::vector<int> help = {cmd_help, cmd_about};
  static const std::vector<int> none;
  switch (group) {
    case menu_file: return file;
    case menu_edit: return edit;
    case menu_calculations: return calculations;
    case menu_help: return help;
    default: return none;
  }
}

// Calculations greyed as a whole keeps the states its items had, so that
// enabling it again brings them back.
std::array<int, 2> calculation_states{0, 0};
// While this is false, a new state for cmd_fourier or cmd_output must also go into
// calculation_states (0 for fourier, 1 for output), because the next enabling sets both items from
// there and would undo a plain set_item.
bool calculations_enabled = false;

void set_item(int command, bool enabled) { gk::WMenuSetState(command, gk::ItemEnabled, enabled ? 1 : 0); }

void draw_title_if_unix() {
  if (Os_Kind == "UNIX") Draw_Main_Title();
}

// A command that is not in the table matches no row and does nothing, which lets Gorvex_Dispatch
// send every command it does not handle itself here.
void edit_command(int command) {
  static const std::vector<std::pair<int, int>> pages = {
      {cmd_title, -1},       {cmd_data_files, 102}, {cmd_cell, 103},       {cmd_space_group, 104},
      {cmd_procedure, 106}, {cmd_reflections, 115}, {cmd_scan_peaks, 109}, {cmd_list, 105},
      {cmd_atoms, 118}};
  for (const auto& [c, page] : pages)
    if (c == command) Edit_Input_Page(page);
}

}  // namespace

// The calculations group acts only on a change of state; a repeated call with the same value
// leaves both items alone. Other groups have no memory: each item takes the given state at once.
void Set_Menu_Group(int group, bool enabled) {
  if (group == menu_calculations) {
    // The pull-down greys both items; enabling it gives them back their own states.
    if (!enabled && calculations_enabled) {
      // The states are read before the items are greyed, or two zeros would be saved. With fourier
      // enabled and the output item grey, {1, 0} is kept, and enabling the group brings back just
      // fourier.
      calculation_states = {gk::WMenuGetState(cmd_fourier, gk::ItemEnabled),
                            gk::WMenuGetState(cmd_output, gk::ItemEnabled)};
      set_item(cmd_fourier, false);
      set_item(cmd_output, false);
    } else if (enabled && !calculations_enabled) {
      set_item(cmd_fourier, calculation_states[0] == 1);
      set_item(cmd_output, calculation_states[1] == 1);
    }
    calculations_enabled = enabled;
    return;
  }
  for (const int c : group_items(group)) set_item(c, enabled);
}

// The calculations group answers from its flag, because the pull-down can be enabled while both
// its items are grey. For the others one enabled item is enough, and an unknown group gives false.
bool Menu_Group_Enabled(int group) {
  if (group == menu_calculations) return calculations_enabled;
  for (const int c : group_items(group))
    if (gk::WMenuGetState(c, gk::ItemEnabled) == 1) return true;
  return false;
}

// A day of 0 in Injected_Date means that no date was set and the clock is read. tm_mon counts from
// 0 and tm_year from 1900, hence the additions. I2 pads with a blank, so day 5 of month 3 starts
// as " 5/ 3/".
std::string date_text() {
  std::array<int, 3> d = Injected_Date;
  if (d[0] == 0) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    d = {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
  }
  return "Date: " + fmt("(I2,'/',I2,'/',I4)", d[0], d[1], d[2]);
}

// Clears what belongs to one job: names, flags, input kind and job record. The loaded map, the
// view, the colours and the handle of the listing window stay, so another file can be opened in
// the middle of a session.
void Reset_Gorvex_Job() {
  for (std::string* s : {&Working_Directory, &Code_Name, &Input_File, &Atoms_File, &Reflection_File, &Output_File,
                         &Binary_Map_File, &Ascii_Map_File, &Graphics_File_1, &Graphics_File_2})
    s->clear();
  // Any system other than "WIND" is treated as "UNIX", so later tests have just two cases to tell
  // apart.
  Os_Kind = gk::InfoOpSystemName() == "WIND" ? "WIND" : "UNIX";
  Path_Separator = gk::InfoOpSystemSeparator();
  Gorvex_Error = Settings_Changed = Gorvex_Cancelled = Job_Modified = false;
  Input_Kind = 0;
  Fourier_Job = Gorvex_Job_Type{};
}

// Gives the shared variables their starting values. Gorvex_Main calls it before Gorvex_Init, which
// then puts its colours, level styles and menu states over them; the other order would wipe those
// out.
void Reset_Gorvex_State() {
  Reset_Gorvex_Job();
  Suite_Directory.clear();
  Viewer_Window = -1;
  // The settings.
  Background_Colour = Foreground_Colour = 0;
  Colour_Set_Choice = 1;
  User_Level_Colours = {};
  User_Colours_Defined = false;
  Level_Style = {};
  Browser_Command.clear();
  // The loaded map.
  Map_Cell = Cell_Type{};
  Map_Group = Group_Symmetry_Type{};
  Map_Version.clear();
  Map_Grid = {};
  Map_Density_Min = Map_Density_Max = Map_Mean = Map_Sigma = 0.0f;
  Plot_Limits = {};
  Plot_Steps = {};
  Map_Peaks = 0;
  Map_Title.clear();
  Map_Atoms = Atom_List{};
  Density_Map.clear();
  Plot_Grid.clear();
  // The extents must be zeroed together with the arrays: Allocate_Map_Arrays compares only
  // Plot_Grid_Extents to decide whether Plot_Grid needs allocating, so old extents beside an
  // emptied grid would leave it empty for a map of the same size.
  Density_Extents = Plot_Grid_Extents = Oblique_Flags = {};
  // The view.
  Reset_View_Values();
  Plane_Offset = Plane_Tilt = Plane_Azimuth = Plane_Constant = 0.0f;
  Plane_Limits = {};
  Plane_Normal = {};
  Level_Density_Min = Level_Density_Max = Level_Sigma_Min = Level_Sigma_Max = 0.0f;
  Level_Values.clear();
  View_Bitmap = 0;
  Mouse_Button = 0;
  Mouse_X = Mouse_Y = Pointer_Gx = Pointer_Gy = 0.0f;
  Hardcopy_Area = {};
  Iso_Vertices.clear();
  Iso_Vertex_Count = 0;
  View_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Scene_Centre = {};
  Fragment_Entries.clear();
  Fragment_Fractional.clear();
  Fragment_Cartesian.clear();
  Cell_Atom_List = Atom_List{};
  Cell_Atoms_Built = false;
  Saved_Menu_States = {};
  In_Graphics_Mode = false;
  Section_Array.clear();
  Section_NH = Section_NV = 0;
  View_Units = View_Units_Type{};
  Oblique_Corners = {};
  Last_Plot_Area = Plot_Area{};
}

// With both parts of Hardcopy_Area above zero the drawing area shrinks to that width and height,
// held against x = 0 and y = 1: {0.8, 0.6} gives x from 0 to 0.8 and y from 0.4 to 1. The units
// run from 0 to 1 in either case, so callers place their text the same way.
void Full_Window_Area() {
  if (Hardcopy_Area[0] > 0.0f && Hardcopy_Area[1] > 0.0f)
    gk::IGrArea(0.0f, 1.0f - Hardcopy_Area[1], Hardcopy_Area[0], 1.0f);
  else
    gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
}

void Gorvex_Init() {
  gk::WInitialise();
  gk::WindowOpen(gk::StatusBar, gk::KitDefault, gk::KitDefault, gk::KitDefault, gk::KitDefault, menu_main,
                 "Gorvex Program", toolbar_main);
  // Parts of a half and three tenths of the window, the rest for the date.
  gk::WindowStatusBarParts({500, 300, -1});
  // Starting from true makes the call for menu_calculations below count as a change and grey both
  // items; starting from false it would do nothing.
  calculations_enabled = true;
  Set_Menu_Group(menu_edit, false);
  calculation_states = {0, 0};
  Set_Menu_Group(menu_calculations, false);
  for (const int c : {cmd_plot, cmd_save}) set_item(c, false);
  // Printing asks for its own file, so it needs no open job.
  set_item(cmd_print, true);
  gk::WindowOutStatusBar(3, date_text());
  Install_Level_Colours(1);
  Colour_Set_Choice = 1;
  // The twenty defaults start at 197 and end at 216. They go in before Read_Gorvex_Settings, since
  // afterwards they would overwrite any level styles it had set.
  for (int l = 0; l < 20; ++l) Level_Style[static_cast<std::size_t>(l)] = {197 + l, 0, 1};
  Read_Gorvex_Settings("PRADEX");
  Reset_Graphics_Parameters();
  Full_Window_Area();
}

void Draw_Main_Title() {
  // The listing window may be the selected one, so the main window is selected before anything is
  // cleared or drawn.
  gk::WindowSelect(gk::MainWindow);
  gk::IGrSelect(gk::DrawWin);
  Full_Window_Area();
  gk::IGrAreaClear();
  gk::IGrColour("Blue");
  gk::IGrCharJustify('C');
  gk::IGrCharSize(0.04f, 0.1f);
  gk::IGrCharOut(0.5f, 0.6f, "Gorvex Program " + gorvex_version);
  gk::IGrCharSize(0.018f, 0.05f);
  gk::IGrCharOut(0.5f, 0.5f, "A graphical tool for Fourier Maps");
  gk::IGrCharOut(0.5f, 0.45f, "(X-ray & Neutron Data)");
  gk::IGrCharSize(0.013333f, 0.04f);
  // Left justification and black are put back so that the centred blue of the title does not carry
  // over to what is drawn next.
  gk::IGrCharJustify('L');
  gk::IGrColour("Black");
}

// The outcome goes back through Gorvex_Error: Calculate_Fourier_Map tests it before it opens the
// stem's .bin file. Both a program that did not start and a nonzero exit status set it.
void Run_Fourier_Program() {
  if (Gorvex_Cancelled || Gorvex_Error) return;
  gk::init_err_gui_kit();
  gk::WCursorShape(gk::CursorBusy);
  gk::WindowOutStatusBar(1, "Fourier Program is running...");
  gk::WDialogLoad(dialog_running);
  // The box is modeless because a modal one would wait for the user before the run could begin.
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  // A listing older than the run is not this run's: a second of margin
  // for file systems that keep coarse times.
  const auto run_start = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1);
  // An argument vector: the file name reaches fourier as one argument
  // whatever it holds; the kit finds the program where a build or an
  // installation puts it.
  gk::IOsCommand({"fourier", std::string(trimmed(Input_File))}, gk::ProcHide | gk::ProcBlocked);
  // ProcBlocked holds the call above until fourier has ended, so the exit status and the console
  // lines are final when they are read here.
  const bool started = gk::InfoOsCommand(gk::CommandStarted) == 1;
  const int status = gk::InfoOsCommand(gk::CommandExitStatus);
  // fourier's window is hidden: its last lines tell why it failed.
  const std::string last_lines = gk::InfoOsCommandOutput();
  gk::WDialogUnload(dialog_running);
  gk::WindowOutStatusBar(1, " ");
  gk::WCursorShape(gk::CursorArrow);
  if (!started) {
    // Where the program was looked for when it was found nowhere.
    const std::string where = gk::command_not_found_text();
    mb::show_error_box("Error executing Fourier Calculations" +
                       (where.empty() ? std::string() : ":\nThe program fourier could not be started: " + where));
    Gorvex_Error = true;
  } else {
    // The listing tells why a run failed: it can be seen after every run.
    set_item(cmd_output, true);
    // On a run started from the command line the pull-down is still greyed, since
    // Calculate_Fourier_Map enables it only after the map is read. Without this saved state that
    // enabling would grey the output item again.
    if (!calculations_enabled) calculation_states[1] = 1;
    if (status != 0) {
      // A failed run leaves no new map; an old one of the stem is not shown.
      // Why it failed stands in its listing, or on its console when it
      // ended before the listing was opened.
      std::string why = error_lines_of_listing(fourier_listing_name(), run_start);
      if (why.empty()) why = last_lines;
      mb::show_error_box("Fourier Program finished in Error" + (why.empty() ? std::string() : ":\n" + why));
      Gorvex_Error = true;
    } else {
      // Only a run that ended with status 0 makes plotting available; after a failure the item
      // keeps the state it had.
      set_item(cmd_plot, true);
      Job_Modified = false;
      Gorvex_Cancelled = false;
    }
  }
  gk::WindowOutStatusBar(2, "File: " + std::string(trimmed(Input_File)));
}

// The chooser appears only when neither listing of the input file's stem exists; cancelling it
// leaves without opening a window.
void Load_Fourier_Output() {
  Output_File = fourier_listing_name();
  if (!file_exists(Output_File)) {
    std::string chosen;
    gk::WSelectFile("Fourier Output |*.out;*.fout|", gk::LoadDialog, chosen, "Load Output Fourier File");
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || trimmed(chosen).empty()) return;
    Output_File = std::string(trimmed(chosen));
  }
  // One child window serves all listings. Its handle is -1 at the start and again after
  // Gorvex_Dispatch closes it; a positive handle means it is open and is used again.
  if (Viewer_Window <= 0) {
    int handle = 0;
    gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, gk::KitDefault, gk::KitDefault,
                        "View of calculations");
    Viewer_Window = handle;
  } else {
    gk::WindowSelect(Viewer_Window);
  }
  gk::WEditFile(Output_File, gk::EditReadOnly);
  gk::WindowSelect(gk::MainWindow);
}

// Takes the path from Code_Name and splits it into directory, code and file, then sets Input_Kind
// by the extension. "/data/si.bin" gives the directory "/data", the code "si", kind 1 and the
// binary map "si.bin". Load_Fourier_Input uses it too, so a chosen file and a command-line
// argument are treated alike.
void Open_Command_Line_File() {
  Gorvex_Error = false;
  const std::string name(trimmed(Code_Name));
  const auto sep = name.rfind(Path_Separator);
  std::string directory;
  if (sep != std::string::npos) {
    // A file in the root, such as "/si.inp", keeps the separator itself as its directory; an empty
    // string would mean that no directory was given.
    directory = sep == 0 ? std::string(1, Path_Separator) : name.substr(0, sep);
    Working_Directory = directory;
    Code_Name = name.substr(sep + 1);
  } else {
    Code_Name = name;
  }
  const auto dot = Code_Name.find('.');
  if (dot != std::string::npos) {
    Input_File = Code_Name;
    Code_Name = Code_Name.substr(0, dot);
  } else {
    // A name without a dot is taken as an input file: "si" looks for "si.inp".
    Input_File = Code_Name + ".inp";
  }
  // The test needs the directory in front because the program has not moved there yet.
  const std::string looked_for =
      trimmed(Working_Directory).empty() ? Input_File : std::string(trimmed(Working_Directory)) + Path_Separator + Input_File;
  if (!file_exists(looked_for)) {
    mb::show_error_box("Input Control File Not Found");
    Input_File.clear();
    Code_Name.clear();
    Working_Directory = current_directory();
    Gorvex_Error = true;
    return;
  }
  // From here on the files are opened by their bare names, which works only once the current
  // directory is theirs. The directory is then read back, so a relative one is replaced by what
  // the kit reports.
  if (!directory.empty()) gk::IOsDirChange(directory);
  Working_Directory = current_directory();
  const auto first_dot = Input_File.find('.');
  // The type is at most three characters after the first dot, in any case: "si.INP" is an input
  // file, while "si.v2.inp" gives "v2." and is refused as unknown.
  std::string extension = first_dot == std::string::npos ? std::string() : Input_File.substr(first_dot + 1, 3);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "inp") {
    Input_Kind = 0;
  } else if (extension == "bin") {
    Input_Kind = 1;
    Binary_Map_File = Input_File;
  } else if (extension == "asc" || extension == "map") {
    Input_Kind = extension == "asc" ? 2 : 3;
    Ascii_Map_File = Input_File;
  } else {
    mb::show_error_box("Input file type is unknown");
    Input_File.clear();
    Gorvex_Error = true;
    return;
  }
  // For a map the input file's name is not known yet; Read_Map_Binary_Header fills Input_File from
  // the names recorded in the map.
  if (Input_Kind > 0) Input_File.clear();
}

// Input_File has no directory here, so Open_Command_Line_File must have moved to it first.
void Read_Command_Line_Input() {
  std::ifstream in(Input_File);
  if (!in) {
    mb::show_error_box("Error opening the input file " + Input_File);
    Gorvex_Error = true;
    return;
  }
  // A file fourier's reader refuses is said with the line, and not run.
  Read_Inp_Directives(in, Input_File);
}

void New_Input_File() {
  Gorvex_Cancelled = false;
  Input_Dialog_Dispatch(0);
  Draw_Main_Title();
  if (Gorvex_Cancelled) return;
  // The move comes before the write, so that Write_Inp_File, given a bare name, works in the
  // directory of the new job.
  if (!trimmed(Working_Directory).empty()) gk::IOsDirChange(std::string(trimmed(Working_Directory)));
  const std::string code(trimmed(Code_Name));
  const auto dot = code.find('.');
  // The code is cut after its first dot: both "si" and "si.old" give "si.inp".
  Input_File = (dot == std::string::npos ? code + "." : code.substr(0, dot + 1)) + "inp";
  Input_Kind = 0;
  Write_Inp_File();
  // The menus stay as they were unless the file was written, since fourier reads its job from the
  // disk.
  if (Gorvex_Error || Gorvex_Cancelled) return;
  gk::WindowOutStatusBar(2, "File: " + Input_File);
  Set_Menu_Group(menu_edit, true);
  Set_Menu_Group(menu_calculations, true);
  // This follows the enabling, which sets the item from calculation_states and could leave it
  // grey.
  set_item(cmd_fourier, true);
}

void Load_Fourier_Input() {
  // The string goes in as the starting directory and comes back as the chosen file.
  std::string chosen = std::string(trimmed(Working_Directory)) + Path_Separator;
  gk::WSelectFile("Fourier Input File|*.inp;*.bin;*.asc;*.map|", gk::LoadDialog, chosen, "Load Input File");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || trimmed(chosen).empty()) {
    Working_Directory.clear();
    // The flag tells Gorvex_Dispatch not to plot after a cancelled choice.
    Gorvex_Cancelled = true;
    Draw_Main_Title();
    return;
  }
  // An input file fourier's reader refuses leaves the job open before it:
  // its names, its kind and its directory.
  const std::array<std::string*, 8> names = {&Working_Directory, &Code_Name,   &Input_File,      &Atoms_File,
                                             &Reflection_File,   &Output_File, &Binary_Map_File, &Ascii_Map_File};
  std::array<std::string, 8> names_before;
  // The copies must be made before Reset_Gorvex_Job clears these strings. The array of pointers
  // keeps saving and restoring in the same order.
  for (std::size_t k = 0; k < names.size(); ++k) names_before[k] = *names[k];
  const Gorvex_Job_Type job_before = Fourier_Job;
  const int kind_before = Input_Kind;
  // Open_Command_Line_File changes the directory, so the old one is noted first; the bare names
  // put back after a refusal are valid only there.
  const std::string directory_before = current_directory();
  Reset_Gorvex_Job();
  Reset_Graphics_Parameters();
  Code_Name = std::string(stripped(chosen));
  Open_Command_Line_File();
  Draw_Main_Title();
  if (Gorvex_Error || Gorvex_Cancelled) return;
  const auto fail = [](const std::string& message) {
    mb::show_error_box(message);
    Gorvex_Error = true;
  };
  if (Input_Kind == 0) {
    std::ifstream in(Input_File);
    if (!in) return fail("Error opening the input file " + Input_File);
    Read_Inp_Directives(in, Input_File);
    if (Gorvex_Error) {
      Fourier_Job = job_before;
      for (std::size_t k = 0; k < names.size(); ++k) *names[k] = names_before[k];
      // The kind put back may be that of a map. Gorvex_Error stays true, which keeps
      // Gorvex_Dispatch from plotting after the refusal.
      Input_Kind = kind_before;
      if (!directory_before.empty()) gk::IOsDirChange(directory_before);
      Draw_Main_Title();
      return;
    }
    set_item(cmd_fourier, true);
    if (!calculations_enabled) calculation_states[0] = 1;
    // A map still in memory does not come from this input file, so plotting waits for a successful
    // run.
    set_item(cmd_plot, false);
  } else {
    if (Input_Kind == 2) {
      if (!std::ifstream(Ascii_Map_File)) return fail("Error opening the ASC file");
    } else if (Input_Kind == 3) {
      if (!std::ifstream(Ascii_Map_File)) return fail("Error opening the MAP file");
    }
    if (Input_Kind >= 2) {
      const std::string a(trimmed(Ascii_Map_File));
      const auto dot = a.find('.');
      // "si.asc" and "si.map" both give "si.bin", which is opened below once the conversion has
      // returned without error, so all three map kinds share one reader.
      Binary_Map_File = (dot == std::string::npos ? a + "." : a.substr(0, dot + 1)) + "bin";
      if (Input_Kind == 2) Open_Ascii_Map_File();
      if (Input_Kind == 3) Read_Density_Map_Ascii();
      if (Gorvex_Error) return;
    }
    const std::string map_file(trimmed(Binary_Map_File));
    std::ifstream in(map_file, std::ios::binary);
    if (!in) return fail("Error opening the binary file");
    // The peaks are read only from a .bin file the user chose; for a converted map the reading
    // stops after the density block. The reader returns nothing, so success shows only in
    // Gorvex_Error.
    Read_Map_Binary(in, Input_Kind == 1, map_file);
    if (Gorvex_Error) return;
    set_item(cmd_fourier, false);
    // The saved state must be cleared as well, or enabling the group at the end of this function
    // could light the fourier item for a map that has no input file to run.
    if (!calculations_enabled) calculation_states[0] = 0;
    set_item(cmd_plot, true);
  }
  gk::WindowOutStatusBar(2, "File: " + std::string(trimmed(Input_Kind == 0   ? Input_File
                                                           : Input_Kind == 1 ? Binary_Map_File
                                                                             : Ascii_Map_File)));
  Set_Menu_Group(menu_edit, true);
  Set_Menu_Group(menu_calculations, true);
}

void Save_Input_File() { Write_Inp_File(); }

void Print_Fourier_File() {
  std::string chosen;
  gk::WSelectFile("Fourier files|*.inp;*.out;*.fout|", gk::LoadDialog, chosen, "Print Fourier Files");
  // The exit button belongs to the dialog closed last, so it is asked for after each of the two,
  // before the next one replaces the answer.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || trimmed(chosen).empty()) return;
  gk::WHardcopyOptions();
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  gk::IGrHardCopyTextFile(std::string(trimmed(chosen)));
}

void Show_Help_File() {
  if (trimmed(Suite_Directory).empty()) return;
  const std::string sep(1, Path_Separator);
  const std::string d(trimmed(Suite_Directory));
  gk::WHelpFile(Os_Kind == "WIND" ? d + sep + "Help" + sep + "fourier.chm" : d + sep + "Html" + sep + "fourier.html");
}

void Show_About_Box() {
  gk::WDialogLoad(dialog_about);
  // The modal show returns only when the box is closed, so the fields are filled between loading
  // and showing.
  gk::WDialogPutString(field_about_date, gorvex_date);
  gk::WDialogPutString(field_about_version, gorvex_version);
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  gk::WDialogUnload(dialog_about);
}

void Edit_Input_Page(int page) {
  Gorvex_Cancelled = false;
  Input_Dialog_Dispatch(page);
  // A cancelled page, or a job without modifications, leaves the menu as it was.
  if (Gorvex_Cancelled || !Job_Modified) return;
  // A change on any page but the title (-1) means that the map no longer matches the job, so
  // plotting is greyed until fourier has run again.
  if (page != -1) set_item(cmd_plot, false);
  set_item(cmd_fourier, true);
  if (!calculations_enabled) calculation_states[0] = 1;
  set_item(cmd_save, true);
  set_item(cmd_print, true);
}

// Returns true when the program may end. The job is asked about first, then the settings, and any
// false on the way sends Gorvex_Main back to its loop.
bool End_Of_Program() {
  // Cancel, Escape and the close box of a question keep the program and
  // what it holds; so does a save that did not write (its chooser
  // cancelled, the file not written).
  if (Job_Modified) {
    mb::ask_yes_no_cancel_box("Do you want to save the last modifications?");
    // Button 1 saves and button 2 goes on without saving; any other answer stays in the program.
    if (mb::last_box_button != 1 && mb::last_box_button != 2) return false;
    if (mb::last_box_button == 1) {
      // A failure left by an earlier command would otherwise be taken for a failure of this save.
      Gorvex_Error = false;
      Write_Inp_File();
      if (Gorvex_Cancelled || Gorvex_Error) {
        // Set again whatever the write did to it, so that the next attempt to leave asks once
        // more.
        Job_Modified = true;
        return false;
      }
    }
  }
  if (Settings_Changed) {
    mb::ask_yes_no_cancel_box("Do you want to save the present settings?");
    if (mb::last_box_button != 1 && mb::last_box_button != 2) return false;
    if (mb::last_box_button == 1 && !Write_Gorvex_Settings("GORVEX")) {
      mb::show_error_box("The settings file " + settings_file_name("GORVEX") + " cannot be written");
      return false;
    }
  }
  // Reached only when both questions are settled, so an abandoned exit does not write the
  // directory.
  Working_Directory_File("write");
  return true;
}

// Returns false only for a wish to leave: the exit and quit commands or the close box of the main
// window. It ends nothing itself; Gorvex_Main then asks End_Of_Program. Unknown messages return
// true and are passed over.
bool Gorvex_Dispatch(int kind, const gk::Win_Message& message) {
  switch (kind) {
    case gk::MenuSelect: {
      const int c = message.value1;
      // Every command starts clear of an earlier command's failure.
      Gorvex_Error = false;
      switch (c) {
        case cmd_new: New_Input_File(); break;
        case cmd_open:
          Load_Fourier_Input();
          // Only the map kinds have a density to draw at this point; an input file of kind 0 has
          // to be run first.
          if (!Gorvex_Error && !Gorvex_Cancelled && Input_Kind > 0) {
            Plot_Fourier_Window();
            draw_title_if_unix();
          }
          break;
        case cmd_save: Save_Input_File(); break;
        case cmd_print: Print_Fourier_File(); break;
        case cmd_exit:
        case cmd_quit: return false;
        case cmd_fourier:
          Calculate_Fourier_Map();
          if (!Gorvex_Error && !Gorvex_Cancelled) Plot_Fourier_Window();
          draw_title_if_unix();
          break;
        case cmd_output: Load_Fourier_Output(); break;
        case cmd_plot:
          Plot_Fourier_Window();
          draw_title_if_unix();
          break;
        case cmd_help: Show_Help_File(); break;
        case cmd_about: Show_About_Box(); break;
        default: edit_command(c); break;
      }
      return true;
    }
    case gk::PushButton:
      if (message.value1 == button_help) {
        const std::string sep(1, Path_Separator);
        const std::string d(trimmed(Suite_Directory));
        gk::WHelpFile(Os_Kind == "WIND" ? d + sep + "Help" + sep + "fourier.chm"
                                        : d + sep + "Html" + sep + "fourier.html");
      }
      return true;
    case gk::Expose:
      Draw_Main_Title();
      return true;
    case gk::Resize:
      gk::WindowSelect(gk::MainWindow);
      Full_Window_Area();
      Draw_Main_Title();
      return true;
    case gk::CloseRequest:
      if (message.win != gk::MainWindow) {
        if (Viewer_Window > 0) gk::WindowCloseChild(Viewer_Window);
        // The handle is dropped with the window, so that Load_Fourier_Output opens a new one
        // instead of selecting one that is gone.
        Viewer_Window = -1;
        gk::WindowSelect(gk::MainWindow);
        return true;
      }
      return false;
    default:
      return true;
  }
}

// The state is reset before the window and menus are built, and both come before the argument is
// used, since opening a file shows boxes and changes menu items.
int Gorvex_Main(const std::vector<std::string>& arguments) {
  Reset_Gorvex_State();
  Gorvex_Init();
  if (!arguments.empty()) Code_Name = cut_to(arguments[0], name_width);
  if (!trimmed(Code_Name).empty()) {
    Open_Command_Line_File();
    // The job is the input file's, as the user wrote it: what the run then
    // finds is the map's, and a save writes the job.
    if (!Gorvex_Error && Input_Kind == 0) Read_Command_Line_Input();
    // For kind 0 this runs fourier and reads the new map; for the other kinds it reads or converts
    // the named map. A failure skips the plot, but the main loop still starts, so the user can
    // open another file.
    if (!Gorvex_Error) Calculate_Fourier_Map();
    if (!Gorvex_Error && !Gorvex_Cancelled) Plot_Fourier_Window();
    draw_title_if_unix();
  } else {
    Working_Directory_File();
    Draw_Main_Title();
  }
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    // End_Of_Program is asked only after the dispatcher returned false, and the loop ends only if
    // it agrees; a cancelled question carries on with the next message.
    if (!Gorvex_Dispatch(kind, message) && End_Of_Program()) break;
  }
  gk::WindowClose();
  return 0;
}

}  // namespace gorvex
