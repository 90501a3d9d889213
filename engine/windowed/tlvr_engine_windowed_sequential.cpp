// The sequential mode of the windowed engine: the settings of a series from
// a command text or the dialog "Pradex Sequential Options", the series' log,
// one run per existing data file with its Chi2 line on the screen, and the
// outputs kept after each run.
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_sequential.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_windowed.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;

namespace {

constexpr std::string_view command_line_error = "  ==> Error in command line! cmd_line=";

// Controls of the dialog.
constexpr int field_control_code = 1007;
constexpr int button_browse = 1002;
constexpr int field_data_code = 1009;
constexpr int field_extension = 1011;
constexpr int field_first = 1014;
constexpr int field_last = 1015;
constexpr std::array<int, 5> option_fields = {1017, 1018, 1019, 1020, 1001};

// The unit is flushed after every line, so the log can be followed while the series runs and keeps
// its lines if a run ends the program.
void to_log(std::string_view line) {
  fio::write_record(windowed_log_unit, line);
  fio::flush_unit(windowed_log_unit);
}

// It never returns, so a caller can go on after its test as if the text were good.
[[noreturn]] void refuse_command_text(std::string_view text) {
  Write_Screen_Line(std::string(command_line_error) + std::string(text::trimmed(text)));
  Stop_Warning_Box("Pradex stopped!", 1);
  Stop_Program("Pradex stopped!");
}

// The data-file code cut at the last "." of its file name into the series
// code and the extension (".dat" without one).
void split_data_code(std::string_view code, Sequential_Series_Type& series) {
  const std::string whole(text::trimmed(code));
  const std::size_t component = whole.rfind(Path_Separator);
  const std::size_t dot = whole.rfind('.');
  // A dot before the last separator belongs to a folder name. With "/" as the separator,
  // "set.1/scan" has its dot at 3 and its separator at 5, so it counts as a code without
  // extension.
  if (dot == std::string::npos || (component != std::string::npos && dot < component)) {
    series.Series_Code = text::cut_to(whole, series_code_width);
    series.Extension = ".dat";
  } else {
    // Only the last dot cuts: "scan.a.dat" gives the code "scan.a" and the extension ".dat".
    series.Series_Code = text::cut_to(whole.substr(0, dot), series_code_width);
    series.Extension = text::cut_to(whole.substr(dot), extension_width);
    // Set only here, so a ".dat" the user wrote can be told from the ".dat" filled in above.
    series.Extension_Given = true;
  }
}

}  // namespace

// Takes the words strictly in order: control code, data code, first and last number, options, then
// a number for Numfile and the temperature file. For "start scan_.xys 1 20" the control code is
// "start", the series code "scan_", the extension ".xys" and the range 1 to 20. A text that lacks
// one of these first four ends the program.
void Read_Windowed_Command_Text(std::string_view command_text, Sequential_Series_Type& series) {
  const std::string_view text = text::stripped(command_text);
  // The text is stripped, so a blank in it means that a second word follows; a single word is
  // refused.
  if (text.find(' ') == std::string_view::npos) refuse_command_text(command_text);
  Control_Code = text::cut_to(text.substr(0, text.find(' ')), file_name_width);

  std::string_view rest = After_First_Word(text);
  if (rest.find(' ') == std::string_view::npos) refuse_command_text(command_text);
  const std::string_view data_code = rest.substr(0, rest.find(' '));
  rest = After_First_Word(rest);
  {
    fio::Runtime_Error_Kept kept;
    // Both numbers must be readable. The read does not move rest forward, which is why the two
    // words are skipped by hand below.
    if (fio::read_list(rest, series.First, series.Last) != 0) refuse_command_text(command_text);
  }
  split_data_code(data_code, series);

  rest = After_First_Word(After_First_Word(rest));  // the two numbers
  Take_Series_Options(rest, series);
  if (!rest.empty()) {
    fio::Runtime_Error_Kept kept;
    // The number is optional: where the next word is no number, Numfile is 0 and the same rest
    // still goes to Take_Temperature_File.
    if (fio::read_list(rest, Numfile) != 0) Numfile = 0;
  }
  Take_Temperature_File(rest);
}

namespace {

// The log <code>.log, created anew; false with an error box when it cannot be.
bool open_log(const std::string& code) {
  const std::string name = code + ".log";
  if (fio::open_unit(windowed_log_unit, name, fio::Open_Mode::write, fio::File_Status::replace) == 0) return true;
  Error_Message_Box(" => Error opening file: " + name + " Unit:" + fio::fmt("(I2)", windowed_log_unit));
  return false;
}

void write_log_header(const Sequential_Series_Type& series, const std::string& code) {
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  for (const std::string& line :
       {std::string(), std::string(), stars, Program_Line(8), stars,
        std::string(11, ' ') + "Rietveld, Profile Matching & Integrated Intensity",
        std::string(16, ' ') + "Refinement of X-ray and/or Neutron Data",
        std::string(13, ' ') + "(Multi_Pattern: Windows-version - Sequential mode)", std::string(),
        std::string("                     L O G   F I L E"), std::string(), std::string(),
        " => Analysis of data files of code: " + std::string(text::trimmed(series.Series_Code)),
        fio::fmt("(A,I4,A,I4)", "    between  numbers ", series.First, " and ", series.Last),
        " => The code of the starting *.pcr file is:" + code})
    to_log(line);
}

void write_screen_banner() {
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  Write_Screen_Line(" ");
  Write_Screen_Line(stars);
  Write_Screen_Line(Program_Line(8));
  Write_Screen_Line(stars);
  Write_Screen_Line(std::string(23, ' ') + "M U L T I -- P A T T E R N");
  Write_Screen_Line(std::string(12, ' ') + "Rietveld, Profile Matching & Integrated Intensity");
  Write_Screen_Line(std::string(17, ' ') + "Refinement of X-ray and/or Neutron Data");
  Write_Screen_Line(std::string(27, ' ') + "Sequential Mode");
  Write_Screen_Line(" ");
}

std::string current_directory() {
  std::string directory;
  gk::IOsDirName(directory);
  return directory;
}

// Works only inside the series: it sends messages to the screen for these lines and then sets the
// log as the message unit, whatever the unit was before.
void write_run_lines(const std::string& file) {
  Message_Unit = screen_unit;
  for (const std::string& line : Series_Run_Lines(file)) Write_Screen_Line(line);
  Message_Unit = windowed_log_unit;
}

}  // namespace

// Shows the dialog until OK or a cancel. The outputs are cleared first and filled only on OK, so
// after a cancel they are blank, zero and false.
void Sequential_Options_Dialog(std::string& control_code, std::string& data_code, std::string& extension,
                               int& first, int& last, std::array<bool, 5>& options, bool& cancelled) {
  control_code.clear();
  data_code.clear();
  extension.clear();
  first = last = 0;
  options.fill(false);
  cancelled = false;

  gk::WDialogLoad(sequential_dialog);
  // Browse comes back to the top of the loop; the dialog stays loaded meanwhile, and is unloaded
  // once, after either way out.
  for (;;) {
    gk::WDialogSelect(sequential_dialog);
    gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
    const int button = gk::WInfoDialog(gk::ExitButton);
    if (button == button_browse) {
      std::string chosen;
      gk::WSelectFile("Starting PCR File (*.pcr)|*.pcr|", gk::LoadDialog, chosen, "Select PCR file");
      if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) {
        // The field holds the control file without its extension, because Command_Line_Run appends
        // ".pcr" itself: "start.pcr" is shown as "start".
        if (const std::size_t dot = chosen.rfind('.'); dot != std::string::npos) chosen.erase(dot);
        gk::WDialogSelect(sequential_dialog);
        gk::WDialogPutString(field_control_code, chosen);
      }
      continue;
    }
    // Whatever closes the dialog other than OK or Browse counts as a cancel.
    if (button != gk::IdOk) {
      cancelled = true;
      break;
    }
    gk::WDialogSelect(sequential_dialog);
    gk::WDialogGetString(field_control_code, control_code);
    gk::WDialogGetString(field_data_code, data_code);
    gk::WDialogGetString(field_extension, extension);
    gk::WDialogGetInteger(field_first, first);
    gk::WDialogGetInteger(field_last, last);
    // The place in option_fields decides the meaning: Command_Line_Run reads options 0 to 3 as the
    // Prf, Hkl, Mic and Dis files to keep and 4 as Save_Calc_Files, so the two orders must change
    // together.
    for (std::size_t k = 0; k < option_fields.size(); ++k) {
      int checked = 0;
      gk::WDialogGetCheckBox(option_fields[k], checked);
      options[k] = checked != 0;
    }
    control_code = std::string(text::stripped(control_code));
    data_code = std::string(text::stripped(data_code));
    extension = text::cut_to(text::stripped(extension), extension_width);
    break;
  }
  gk::WDialogUnload(sequential_dialog);
}

// Runs a whole series from the command text, or from the dialog when the text is blank. Everything
// that can refuse the series comes before Run_Series: the control file must exist, its copy must
// be made, the log must open and a data file must be found.
void Command_Line_Run(std::string_view command_text) {
  // These are globals shared with single runs; they are cleared so that nothing of an earlier run
  // enters this series.
  Control_Code.clear();
  at1(Data_Extensions, 1).clear();
  Numfile = 0;
  Message_Unit = screen_unit;
  const std::string text(text::trimmed(command_text));

  Sequential_Series_Type series;
  if (!text::stripped(text).empty()) {
    Read_Windowed_Command_Text(text, series);
  } else {
    std::string control, data, extension;
    std::array<bool, 5> options{};
    bool cancelled = false;
    Sequential_Options_Dialog(control, data, extension, series.First, series.Last, options, cancelled);
    if (cancelled) {
      Write_Screen_Line("  Sequential run of Pradex cancelled!");
      return;
    }
    // The names of the series are those beside the chosen control file: its
    // directory becomes the current one.
    std::string name, directory;
    // A control file given as a bare name has an empty directory, and the current directory then
    // stays as it is.
    Split_Path(control, name, directory);
    if (!directory.empty()) {
      gk::IOsDirChange(directory);
      Working_Directory = directory;
    }
    Control_Code = text::cut_to(name, file_name_width);
    series.Series_Code = text::cut_to(data, series_code_width);
    series.Extension = extension.empty() ? std::string(".dat") : extension;
    series.Extension_Given = !extension.empty();
    Multi_Pattern_Run = data.find("multi_pattern") != std::string::npos;
    series.Keep_Prf_Files = options[0];
    series.Keep_Hkl_Files = options[1];
    series.Keep_Mic_Files = options[2];
    series.Keep_Dis_Files = options[3];
    Save_Calc_Files = options[4];
  }
  const std::string code(text::trimmed(Control_Code));
  // An OK with the control field left blank ends here without a message.
  if (code.empty()) return;
  if (!gk::IOsExists(code + ".pcr")) {
    Error_Message_Box("Sequential run: the control file " + code + ".pcr was not found in " + current_directory());
    return;
  }
  // The runs write their results back into <code>.pcr: the file the series
  // starts from is kept.
  // Without that copy the series does not start: its runs would leave no
  // trace of the model the user gave.
  if (!Copy_Series_File(code + ".pcr", code + "_init_save.pcr")) {
    Error_Message_Box("Sequential run: the control file " + code + ".pcr could not be kept as " + code +
                      "_init_save.pcr; the series does not start");
    Run_Failed = true;
    return;
  }

  // From here on the log is open, so each later way out must close its unit.
  if (!open_log(code)) return;
  write_log_header(series, code);
  write_screen_banner();
  // An extension typed as "xys" becomes ".xys", since file names are built by plain joining.
  if (!series.Extension.starts_with('.')) series.Extension = text::cut_to("." + series.Extension, extension_width);

  // The range may be given downwards: 20 to 1 is probed with 1. A negative number has no width and
  // is reported like a data file not found.
  const int smallest = std::min(series.First, series.Last);
  const std::optional<int> width =
      smallest < 0 ? std::nullopt : Find_Number_Width(series, Multi_Pattern_Run);
  if (!width) {
    // The messages name the file with its number unpadded; a copy is changed so that series keeps
    // its own settings.
    Sequential_Series_Type plain = series;
    plain.Number_Width = 0;
    Write_Screen_Line("  Command line: " + text);
    Write_Screen_Line("  Initial file name: " + Series_File_Code(plain, smallest) + series.Extension);
    Error_Message_Box("Abnormal end... data file not found: " + Series_File_Code(plain, smallest) + series.Extension +
                      " in " + current_directory() + " (nor with its number filled with zeros to 2 ... 8 digits)");
    fio::close_unit(windowed_log_unit);
    return;
  }
  series.Number_Width = *width;

  const std::string dashes = "    " + std::string(76, '-');
  Write_Screen_Line("    ");
  Write_Screen_Line(dashes);
  Write_Screen_Line("    -- Running Pradex (Version " + std::string(Program_Version) + ") in sequential mode ...");
  Write_Screen_Line(dashes);
  Write_Screen_Line("    ");
  if (!text.empty()) {
    Write_Screen_Line("  Command line: " + text);
    Write_Screen_Line("    ");
  }

  // Stop during a run of the series finishes that run (its outputs are
  // kept) and ends the series before the next file; the runs made before
  // the stop are judged and summed up as those of a whole series.
  Message_Unit = windowed_log_unit;
  // Doubles as the flag of a stop: it stays empty unless the series was ended before a file.
  std::string stopped_before;
  // Run_Series gets the refinement, the writers for screen and log, and a test it is given a file
  // name with; false from that test ends the series.
  const std::vector<Series_Run_Failure> failures = Run_Series(
      series, code, [] { Run_Refinement(); }, write_run_lines, to_log, [&stopped_before](const std::string& file) {
        if (Finish_Requested) stopped_before = file;
        return !Finish_Requested;
      });
  // The closing lines belong on the screen, so the message unit is set back first.
  Message_Unit = screen_unit;
  if (!stopped_before.empty()) Write_Screen_Line(" => Stop: the series ends before " + stopped_before);
  if (Numfile > 0) {
    Write_Message_Value(" Number of processed files: ", Numfile, 0.0f, 1);
    // Only the last of the end lines is shown here; back() needs the list to hold at least one.
    Write_Screen_Line(Series_End_Lines(failures, code).back());
  } else {
    Write_Screen_Line(" WARNING!: No file processed! Check the input code for data files!");
  }
  fio::close_unit(windowed_log_unit);
}

}  // namespace tlvr::engine
