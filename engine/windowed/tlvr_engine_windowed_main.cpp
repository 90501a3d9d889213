// The main program of the windowed engine: the system and the installation,
// the remembered working directory, the main window with its screen text and
// live-plot windows, the job of the command line, the menu and the mouse on
// the plot, and the working-directory file at the end.
#include <algorithm>  // max, min
#include <cmath>      // lround, abs
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_windowed.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;

namespace {

// Option word of the screen text window's editor (read-only text, fixed
// pitch) and its font.
constexpr int screen_text_options = 8388652;
constexpr int screen_text_font = 4;
// Smallest move of the pointer, in graphics units, that makes a zoom.
constexpr float zoom_threshold = 0.001f;

// What the program keeps between events: the working-directory file (when
// it could be opened) and the zoom rectangle being dragged.
struct Main_Window_Session {
  bool directory_file_open = false;
  bool dragging = false;
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

std::string with_separator(std::string text) {
  text = std::string(text::trimmed(text::stripped(text)));
  if (!text.empty() && text.back() != Path_Separator) text += Path_Separator;
  return text;
}

bool contains_ci_pcr(std::string_view three) { return three == "pcr" || three == "PCR" || three == "Pcr" || three == "PCr"; }

// The text between the first double quote and a last one after it.
std::string without_quotes(std::string_view word) {
  const std::size_t first = word.find('"');
  const std::size_t last = word.rfind('"');
  if (first == std::string_view::npos || last <= first) return std::string(word);
  return std::string(word.substr(first + 1, last - first - 1));
}

void set_system() {
  const std::string system = gk::InfoOpSystemName();
  Path_Separator = gk::InfoOpSystemSeparator();
  if (system.starts_with("WIN")) {
    OS_Kind = "WIND";
    OS_Code = "WIN";
  } else {
    OS_Kind = "UNIX";
    OS_Code = system.starts_with("LIN") ? "LIN" : "MAC";
  }
  std::string install;
  gk::IOsVariable(OS_Kind == "WIND" ? "PRADEX" : "HOME", install);
  Install_Directory = with_separator(install);
  Directory_File = Install_Directory + (OS_Kind == "WIND" ? "pradex.dir" : ".pradex_dir");
  Dimension_File = Install_Directory + "pradex.dim";
}

// Step 4 of the start: the working directory and the working-directory file.
void set_working_directory(bool with_arguments, Main_Window_Session& session) {
  if (with_arguments) {
    std::string current;
    gk::IOsDirName(current);
    Working_Directory = with_separator(current);
    std::ofstream created(Directory_File, std::ios::trunc);
    session.directory_file_open = static_cast<bool>(created);
    return;
  }
  Working_Directory.clear();
  std::ifstream old(Directory_File);
  if (old) {
    std::string line;
    if (std::getline(old, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Working_Directory = with_separator(line);
    }
    session.directory_file_open = true;
    return;
  }
  std::ofstream created(Directory_File, std::ios::app);
  session.directory_file_open = static_cast<bool>(created);
}

void write_directory_file(const Main_Window_Session& session) {
  if (!session.directory_file_open) return;
  std::ofstream file(Directory_File, std::ios::trunc);
  file << text::trimmed(Working_Directory) << '\n' << text::trimmed(Control_Code) << '\n';
}

void mark_mode(int mode) {
  Sequential_Mode = mode;
  gk::WMenuSetState(command_sequential, gk::ItemChecked, mode == 1 ? 1 : 0);
  gk::WMenuSetState(command_normal, gk::ItemChecked, mode == 1 ? 0 : 1);
}

// The main window with its menu and the screen text as its client area, the
// live plot below it: the two share the program's area and neither hides
// the other (nor the main window's menu).
void open_windows() {
  const Window_Places at =
      Place_Windows(gk::WInfoScreen(gk::ScreenWidth), gk::WInfoScreen(gk::ScreenHeight), shorten);
  gk::WindowOpen(0, at.main[0], at.main[1], at.main[2], at.main[3], main_menu, "Pradex Program");
  gk::WEditFile("", screen_text_options, screen_text_font);
  Text_Window = gk::MainWindow;
  gk::WindowOpenChild(Plot_Window, 0, at.plot[0], at.plot[1], at.plot[2], at.plot[3], "Pradex Live Plot");
  gk::WindowSelect(gk::MainWindow);
  gk::WMessageEnable(gk::MouseButUp, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
}

// The menu while a job runs: Stop instead of Load and Run.
void mark_job_menu(bool running) {
  gk::WMenuSetState(command_load, gk::ItemEnabled, running ? 0 : 1);
  gk::WMenuSetState(command_run, gk::ItemEnabled, running ? 0 : 1);
  gk::WMenuSetState(command_stop, gk::ItemEnabled, running ? 1 : 0);
}

// Every unit a run may have left open when it stopped midway (its control
// file, listings, data and output files, a series' log), so that the next
// job opens its files afresh; the standard units stay.
void close_run_units() {
  constexpr int last_unit = 999;
  for (int unit = 1; unit <= last_unit; ++unit)
    if (unit != fio::stdin_unit && unit != fio::stdout_unit && fio::is_unit_open(unit)) fio::close_unit(unit);
}

// One job: a run or a series. A stop inside it (an error of the control
// file or of the data, a refused command text, an internal error) ends the
// job, not the program: its box has been shown, its message goes to the
// screen text, the files it wrote stay as far as they were written, and the
// window waits for the next Load. The run-request file's stop request
// ("PRADEX INTERRUPTED") ends the program, as it asks. Returns false when
// the program is to end after the job.
bool run_job(const std::function<void()>& job) {
  Job_Running = true;
  Finish_Requested = false;
  Exit_After_Job = false;
  mark_job_menu(true);
  std::optional<std::string> stopped;
  try {
    job();
  } catch (const Program_Stop& stop) {
    if (text::stripped(stop.text) == Stop_Request_Text) {
      Job_Running = false;
      throw;
    }
    stopped = std::string(text::trimmed(stop.text));
  } catch (const std::exception& error) {
    stopped = " => The job stops on an internal error: " + std::string(error.what());
    gk::WMessageBox(gk::OKOnly, gk::StopIcon, 1, *stopped, "Stop/Warning Box");
  }
  Job_Running = false;
  if (stopped) {
    close_run_units();
    Message_Unit = screen_unit;
    Note_Run_Failure(*stopped);
    Live_Plot_Stale = true;
    Write_Screen_Line(" ");
    Write_Screen_Line(" => The run stopped: " + *stopped);
    Write_Screen_Line(" => Correct the input and choose Load (or Run) for the next run.");
  }
  mark_job_menu(false);
  Run_Done = true;
  return !Exit_After_Job;
}

// Step 6 of the command-line start: the data file of the first pattern. A
// data file the user named is the job's, found or not: another file is not
// put in its place. The run then says that it is missing, and Run looks for
// it again once the user has put it there.
void find_command_line_data_file(const std::optional<std::string>& second) {
  if (second) {
    const std::string word(text::stripped(without_quotes(*second)));
    std::string code = word;
    std::string extension = ".dat";
    if (const std::size_t dot = word.rfind('.');
        dot != std::string::npos && word.find(Path_Separator, dot) == std::string::npos) {
      code = word.substr(0, dot);
      extension = text::cut_to(word.substr(dot), extension_width);
    }
    at1(Data_Codes, 1) = text::cut_to(code, file_name_width);
    at1(Data_Extensions, 1) = extension;
    Command_Line_Data_File = word;
    if (!text::trimmed(code).empty()) return;
  }
  if (Find_Data_File_Of_Code(std::string(text::trimmed(Control_Code)))) return;
  at1(Data_Codes, 1).clear();
  Choose_Data_File();
}

void command_line_control_file(std::span<const std::string> arguments) {
  std::string first = without_quotes(arguments[0]);
  first = std::string(text::trimmed(first));
  const std::string path =
      !first.empty() && first.front() == Path_Separator ? first : std::string(text::trimmed(Working_Directory)) + first;
  Split_Path(path, Control_Code, Working_Directory);
  if (!Working_Directory.empty()) gk::IOsDirChange(Working_Directory);
  if (const std::size_t dot = Control_Code.rfind('.');
      dot != std::string::npos && contains_ci_pcr(std::string_view(Control_Code).substr(dot + 1, 3)))
    Control_Code.erase(dot);

  // What the control file says of its data, read as Load reads it: a run
  // that reads no data file of its own (a calculation, a multi-pattern
  // file) is asked for none, and a data file named beside it is not taken.
  const std::string name = std::string(text::trimmed(Control_Code)) + ".pcr";
  const Control_File_Run_Kind kind = Read_Control_File_Run_Kind(name);
  if (!kind.opened) Error_Message_Box("! Error opening the " + name + " file !", "Error Message");
  Multi_Pattern_Run = kind.multi_pattern;
  if (kind.multi_pattern) {
    // The control file names the data file of every pattern.
  } else if (kind.Reads_No_Data_File()) {
    at1(Data_Codes, 1) = Control_Code;
    at1(Data_Extensions, 1).clear();
  } else {
    find_command_line_data_file(arguments.size() > 1 ? std::optional<std::string>(arguments[1]) : std::nullopt);
  }
  mark_mode(0);
  Start_Run();
}

void command_line_sequential(std::span<const std::string> arguments) {
  std::string text;
  for (std::size_t k = 1; k < arguments.size(); ++k) text += " " + std::string(text::trimmed(arguments[k]));
  Command_Text = std::string(text::stripped(text));
  mark_mode(1);
  if (Command_Text.find("multi_pattern") != std::string::npos) Multi_Pattern_Run = true;
  const std::string copy = Command_Text;
  Command_Text.clear();
  Command_Line_Run(copy);
}

void command_line_start(std::span<const std::string> arguments) {
  if (Selects_Sequential_Mode(text::trimmed(arguments[0])))
    command_line_sequential(arguments);
  else
    command_line_control_file(arguments);
}

// Edit PCR: the control-file editor on the current control file, beside the
// engine; a missing editor is said in a box that names it.
void start_editor() {
  const std::string file = std::string(text::trimmed(Control_Code)) + ".pcr";
  gk::IOsCommand({std::string(editor_program), file}, 0);
  if (gk::InfoOsCommand(gk::CommandStarted) == 1) return;
  const std::string where = gk::command_not_found_text();
  Error_Message_Box("The control-file editor " + std::string(editor_program) + " could not be started on " + file +
                        ": " + (where.empty() ? "is " + std::string(editor_program) + " installed and on the PATH?" : where),
                    "Edit PCR");
}

// The menu's commands served alike during a job and between jobs: the mode
// and Edit PCR (once a job was started). False for any other command.
bool serve_common_command(int command) {
  switch (command) {
    case command_sequential:
      mark_mode(1);
      return true;
    case command_normal:
      mark_mode(0);
      return true;
    case command_edit_pcr:
      if (Run_Done || Job_Running) start_editor();
      return true;
    default:
      return false;
  }
}

// The plot's mouse: a rubber-band zoom with the left button, the reset with
// the right one.
void select_plot() {
  gk::WindowSelect(Plot_Window);
  gk::IGrSelect(gk::DrawWin, Plot_Window);
}

void draw_zoom_rectangle(const Main_Window_Session& s) { gk::IGrRectangle(s.x0, s.y0, s.x1, s.y1); }

void plot_message(int kind, const gk::Win_Message& m, Main_Window_Session& s) {
  if (kind == gk::Expose) {
    if (Live_Plot_Bitmap == 0) return;
    select_plot();
    gk::IGrAreaClear();
    gk::WBitmapPut(Live_Plot_Bitmap, 0, 0);
    return;
  }
  if (kind == gk::Resize) {
    Live_Plot_Area();
    Draw_Live_Plot(true);
    return;
  }
  if (kind == gk::MouseButDown && m.value1 == gk::LeftButton) {
    select_plot();
    s.x0 = s.x1 = m.gx;
    s.y0 = s.y1 = m.gy;
    gk::IGrPlotMode("E");
    gk::IGrColour("Red");
    draw_zoom_rectangle(s);
    s.dragging = true;
  } else if (kind == gk::MouseButDown && m.value1 == gk::RightButton) {
    Live_Plot_Ranges();
    Live_Plot_Area();
    Draw_Live_Plot(true);
  } else if (kind == gk::MouseMove && s.dragging) {
    select_plot();
    draw_zoom_rectangle(s);
    s.x1 = m.gx;
    s.y1 = m.gy;
    draw_zoom_rectangle(s);
  } else if (kind == gk::MouseButUp && m.value1 == gk::LeftButton && s.dragging) {
    select_plot();
    draw_zoom_rectangle(s);
    gk::IGrPlotMode("N");
    s.x1 = m.gx;
    s.y1 = m.gy;
    s.dragging = false;
    if (std::abs(s.x1 - s.x0) > zoom_threshold || std::abs(s.y1 - s.y0) > zoom_threshold) {
      float ax = 0, ay = 0, bx = 0, by = 0;
      gk::IPgUnitsFromGrUnits(s.x0, s.y0, ax, ay);
      gk::IPgUnitsFromGrUnits(s.x1, s.y1, bx, by);
      Plot_Ranges.xmin = std::min(ax, bx);
      Plot_Ranges.xmax = std::max(ax, bx);
      Plot_Ranges.ymin = std::min(ay, by);
      Plot_Ranges.ymax = std::max(ay, by);
      Plot_Ranges.d = 0.08f * (Plot_Ranges.ymax - Plot_Ranges.ymin);
      Live_Plot_Area();
      Draw_Live_Plot(true);
    }
  }
}

void event_loop(Main_Window_Session& session) {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::CloseRequest && m.win == gk::MainWindow) return;
    if (kind == gk::MenuSelect) {
      switch (m.value1) {
        case command_load:
          if (Sequential_Mode == 1) {
            Command_Text.clear();
            if (!run_job([] { Command_Line_Run(Command_Text); })) return;
          } else {
            bool cancelled = false;
            Select_Input_Files(cancelled);
            if (!cancelled && !run_job(Start_Run)) return;
          }
          break;
        case command_run:
          write_directory_file(session);
          if (!run_job(Start_Run)) return;
          break;
        case command_exit:
          return;
        default:
          serve_common_command(m.value1);
          break;
      }
      continue;
    }
    if (Run_Done && Plot_Window >= 1 && m.win == Plot_Window) plot_message(kind, m, session);
  }
}

void windowed_program(std::span<const std::string> arguments) {
  Main_Window_Session session;
  Message_Unit = screen_unit;
  Command_Text.clear();
  for (std::string& extension : Data_Extensions) extension.clear();
  shorten = default_shorten;
  Run_Done = false;
  Live_Plot_Ready = false;
  Live_Plot_Stale = false;
  Live_Plot_Bitmap = 0;
  Live_Plot_Cycle = -1;
  Job_Running = Finish_Requested = Exit_After_Job = false;
  Cycle_Polls_Run_Requests = true;

  gk::WInitialise();
  set_system();
  shorten = Read_Shorten(Dimension_File);
  set_working_directory(!arguments.empty(), session);
  if (!Working_Directory.empty()) gk::IOsDirChange(Working_Directory);
  open_windows();
  at1(Data_Codes, 1).clear();
  at1(Data_Extensions, 1).clear();
  if (arguments.empty() || run_job([&] { command_line_start(arguments); })) event_loop(session);
  write_directory_file(session);
}

}  // namespace

void Serve_Window_During_Job() {
  if (!Job_Running) return;
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessagePeek(kind, m);
    if (kind == 0) return;
    if (kind == gk::CloseRequest && m.win == gk::MainWindow) {
      Finish_Requested = Exit_After_Job = true;
    } else if (kind == gk::MenuSelect) {
      switch (m.value1) {
        case command_stop:
          Finish_Requested = true;
          break;
        case command_exit:
          Finish_Requested = Exit_After_Job = true;
          break;
        default:
          if (!serve_common_command(m.value1))
            Write_Screen_Line(" => A run is going on: Load and Run wait for its end (Stop ends it after this cycle)");
          break;
      }
    } else if (Plot_Window >= 1 && m.win == Plot_Window && (kind == gk::Expose || kind == gk::Resize)) {
      // The plot as the cycles draw it, at the window's new size.
      if (kind == gk::Resize) {
        Live_Plot_Area();
        Draw_Live_Plot();
      } else if (Live_Plot_Bitmap != 0) {
        gk::WindowSelect(Plot_Window);
        gk::IGrSelect(gk::DrawWin, Plot_Window);
        gk::IGrAreaClear();
        gk::WBitmapPut(Live_Plot_Bitmap, 0, 0);
      }
    }
  }
}

Window_Places Place_Windows(int screen_width, int screen_height, float fraction) {
  // The frame a window manager puts around a window: its title bar.
  constexpr int title_bar = 32;
  const std::array<int, 2> area = Main_Window_Size(screen_width, screen_height, fraction);
  const int main_height = static_cast<int>(std::lround(area[1] / 3.0));
  Window_Places at;
  at.main = {0, 0, area[0], main_height};
  at.plot = {0, main_height + title_bar, area[0], std::max(1, area[1] - main_height - title_bar)};
  return at;
}

std::array<int, 2> Main_Window_Size(int screen_width, int screen_height, float fraction) {
  return {static_cast<int>(std::lround(static_cast<double>(screen_width) * fraction)),
          static_cast<int>(std::lround(static_cast<double>(screen_height) * fraction))};
}

float Read_Shorten(const std::string& dimension_file) {
  std::ifstream file(dimension_file);
  std::string line;
  while (file && std::getline(file, line)) {
    if (line.find("shorten") == std::string::npos) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return default_shorten;
    float value = default_shorten;
    fio::Runtime_Error_Kept kept;
    // A fraction of the screen: a value outside (0, 1] is taken as unreadable.
    if (fio::read_list(std::string_view(line).substr(equals + 1), value) != 0) return default_shorten;
    return value > 0.0f && value <= 1.0f ? value : default_shorten;
  }
  return default_shorten;
}

int Windowed_Main(std::span<const std::string> arguments) {
  const int status = Run_Until_Stop([&] {
    try {
      windowed_program(arguments);
    } catch (const std::exception& error) {
      Stop_Warning_Box(" => The program stops on an internal error: " + std::string(error.what()), 1);
    }
  });
  fio::close_unit(windowed_log_unit);
  gk::WindowClose();
  Text_Window = -1;
  Plot_Window = 0;
  Job_Running = false;
  Live_Plot_Bitmap = 0;
  Message_Unit = screen_unit;
  return status == 0 && Run_Failed ? stop_failure_status : status;
}

}  // namespace tlvr::engine
