// The control-file model of the editor: the engine's global data, put into
// its default state by the engine's reset, read by the engine's reader and
// rendered by the engine's writer as the model is held. Nothing here draws:
// the editor's body of the engine's message routines is its own unit, so
// that a program without windows (a fuzz target) reads and writes the model
// as the editor does.
#include <algorithm>
#include <cmath>  // isfinite
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "morvet_shell.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_records.h"  // Copy_Records
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace su = tlvr::string_utilities;

namespace {

constexpr int control_file_unit = 1;
// The joined error lines of a failed read are shown up to this length.
constexpr std::size_t error_text_width = 800;

bool engine_arrays_allocated() { return en::Reflection_Arrays.WGHT.allocated(); }

// The model holds Nba with the sign of the file; the engine keeps its
// magnitude and the sign apart. `file_sign` true gives Nba the file's sign,
// false its magnitude (as the engine's routines expect it).
void set_background_signs(bool file_sign) {
  for (int p = 1; p <= en::Dimension_Limits.NPATT && p <= en::Max_Patterns; ++p) {
    en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
    if (s.Nba_Sign != -1) continue;
    s.Nba = file_sign ? -std::abs(s.Nba) : std::abs(s.Nba);
  }
}

// The parameter numbers the model's items carried when its codewords were
// last derived (empty after a reset). An edit that removes items (atoms, a
// phase, a pattern, background terms) or takes them out of the refinement
// leaves the numbers only they carried without an item; the next
// derivation closes them, the numbers above moving down and the count of
// refined parameters shrinking, so that the file written holds no hole in
// its numbering.
std::vector<int> numbers_at_last_derivation;

// The engine's decoding works in place (the cells then hold multipliers);
// the dialogs see composed codewords, with the numbers the decoding and the
// automatic numbering gave them, so every decoding is followed by the
// engine's encoder.
void decode_and_compose_codewords() {
  if (en::Codeword_State.Codes_Decoded) en::Encode_Codewords();
  en::Release_Parameter_Numbers(numbers_at_last_derivation);
  en::Decode_Codewords();
  en::Encode_Codewords();
  numbers_at_last_derivation = en::Held_Parameter_Numbers();
}

// The records that hold the model besides the engine's data and arrays,
// which the registry copies whole (Copy_Records): the file names of the
// patterns and the control code, which the program keeps over its jobs and a
// reading sets, and whether the pattern files carry the pattern's number.
auto named_file_records() { return std::tie(en::Control_Code, en::Data_Codes, en::Data_Extensions, en::Pattern_Suffix_On); }

template <class... Record>
std::tuple<Record...> copy_of(const std::tuple<Record&...>& records) {
  return std::tuple<Record...>(records);
}

std::string joined_error_lines() {
  std::string text;
  auto add = [&text](std::string_view line) {
    if (!text.empty()) text += '\n';
    text += std::string(text::stripped(line));
  };
  for (int k = 0; k < su::findfmt_messages.count && k < su::message_lines_capacity; ++k)
    add(su::findfmt_messages.lines[static_cast<std::size_t>(k)]);
  for (const std::string& line : en::Engine_Error_State.Lines) add(line);
  if (text.empty()) text = "Error reading the control file";
  return text.substr(0, error_text_width);
}

}  // namespace

void Set_Pcr_Defaults() {
  if (!engine_arrays_allocated()) {
    en::Read_Dimension_File();
    en::Allocate_Engine_Arrays();
  }
  en::Reset_Engine_Data();
  numbers_at_last_derivation.clear();
}

void Start_New_Model() {
  en::Set_Starting_Values();
  Set_Pcr_Defaults();
}

void Set_One_Pattern_Model() {
  Start_New_Model();
  tlvr::at1(en::Data_Codes, 1).clear();
  tlvr::at1(en::Data_Extensions, 1).clear();
  en::Old_Layout = false;
  en::Run_Flags.Nph = 1;
  en::Dimension_Limits.NPATT = 1;
  en::Run_Flags.Pcr = 1;
  en::Run_Flags.Aut = true;
  en::Phase_Pattern(1, 1).Contribution = 1;
  en::Pattern_Slot(1).Pattern_Refined = 1;
  en::Pattern_Slot(1).W_PAT = 1.0f;
}

void Editor_Stop_Warning(std::string_view text, int stop) {
  // A warning of the reader is not shown; a stop ends the reading (not the
  // program): the engine's stop exception unwinds to the read sequence,
  // which shows the message.
  if (stop != 0) en::Stop_Program(text);
}

namespace {

// The read sequence on stem + ".pcr", or on `text` in its place (the file is
// then not opened: the text stands on the control file's unit). The files
// the control file names without a folder (data, resolution files) are
// those beside it, as a run of the engine in its folder finds them,
// whatever the editor's working directory.
std::string read_model(const std::string& stem, const std::optional<std::string>& text) {
  std::string failure;
  const std::filesystem::path file(stem);
  const en::Reading_Folder beside(file.parent_path());
  try {
    Set_Pcr_Defaults();
    en::Control_Code = text::cut_to(file.filename().string(), en::file_name_width);
    en::Error_Flag = false;
    en::Error_Message.clear();
    std::optional<fortran_io::Unit_Redirect> from_text;
    if (text)
      from_text.emplace(control_file_unit, *text);
    else
      en::Open_Run_File(1, 1, 1);
    if (en::Error_Flag) return std::string(text::stripped(en::Error_Message));
    tlvr::at1(en::Data_Codes, 1).clear();
    tlvr::at1(en::Data_Extensions, 1).clear();
    su::findfmt_status = 0;
    su::findfmt_messages = {};
    en::Read_Control_File(en::Symmetry_Constraints);
    if (!from_text) fortran_io::close_unit(control_file_unit);
    if (en::Error_Flag) return std::string(text::stripped(en::Error_Message));
    if (su::findfmt_status != 0) return joined_error_lines();
    decode_and_compose_codewords();
    if (en::Engine_Error_State.Code > 0) return joined_error_lines();
    set_background_signs(true);
    return {};
  } catch (const en::Program_Stop& stop) {
    failure = std::string(text::stripped(stop.text));
  } catch (const std::exception& error) {
    failure = "The control file " + stem + ".pcr could not be read: " + error.what();
  }
  if (!text && fortran_io::is_unit_open(control_file_unit)) fortran_io::close_unit(control_file_unit);
  return failure.empty() ? std::string("Error reading the control file") : failure;
}

}  // namespace

std::string Read_Pcr_Model(const std::string& stem) { return read_model(stem, std::nullopt); }

struct Kept_Model::Held {
  // Every record of the engine's data and its arrays, from their registry.
  en::Record_Copy records = en::Copy_Records({en::Record_Scope::arrays, en::Record_Scope::data});
  decltype(copy_of(named_file_records())) file_records = copy_of(named_file_records());
  en::Reading_Memory reading = en::Take_Reading_Memory();
  std::vector<int> numbers = numbers_at_last_derivation;
  Editor_State editor = Editor;
};

Kept_Model::Kept_Model() : held_(std::make_unique<Held>()) {}

Kept_Model::~Kept_Model() = default;

void Kept_Model::Put_Back() {
  if (fortran_io::is_unit_open(control_file_unit)) fortran_io::close_unit(control_file_unit);
  held_->records.Put_Back();
  named_file_records() = held_->file_records;
  en::Put_Reading_Memory(held_->reading);
  numbers_at_last_derivation = held_->numbers;
  Editor = held_->editor;
}

bool Settle_New_Model(const std::string& stem) {
  std::string why_not;
  const std::string text = Render_Pcr_Model(why_not);
  if (text.empty() || !why_not.empty()) return false;
  // A text that does not read leaves the model reset: the caller builds it
  // again.
  return read_model(stem, text).empty();
}

void Rederive_Codewords() {
  // Values switched on in the dialogs carry codeword 1, no number: numbered
  // by hand (Aut off) they would be dropped, so they switch the automatic
  // numbering on.
  if (!en::Run_Flags.Aut && en::Unnumbered_Codewords_Present()) en::Run_Flags.Aut = true;
  set_background_signs(false);
  en::Symmetry_Constraints(0);
  decode_and_compose_codewords();
  set_background_signs(true);
  en::Save_Atom_Codewords();
}

namespace {
std::string render_model(std::string& why_not);
}  // namespace

std::string Render_Pcr_Model(std::string& why_not) {
  try {
    return render_model(why_not);
  } catch (const en::Program_Stop& stop) {
    why_not = std::string(text::stripped(stop.text));
  } catch (const std::exception& error) {
    why_not = error.what();
  }
  return {};
}

namespace {

// A numbering given by hand (Aut off) that the engine stops on at its
// set-up: numbers from 1 to the declared count of refined parameters that
// no parameter carries (holes in its matrix), or a parameter numbered above
// that count. Empty when the numbers are exactly 1 .. count, always with
// the automatic numbering, which closes the numbers itself, and for the runs
// whose set-up does not check them (calculations, searches).
std::string parameter_numbering_fault() {
  if (en::Run_Flags.Aut || !en::Run_Checks_Parameter_Numbering()) return {};
  const int count = std::max(0, en::Run_Flags.Refined_Parameter_Count);
  const std::vector<int> held = en::Held_Parameter_Numbers();
  const std::string declared = "the " + std::to_string(count) + " refined parameters the file declares";
  if (!held.empty() && held.back() > count)
    return "parameter number " + std::to_string(held.back()) + " is above " + declared;
  const auto carried = [&held](int n) { return std::binary_search(held.begin(), held.end(), n); };
  std::string missing;
  int missing_count = 0;
  for (int n = 1; n <= count; ++n) {
    if (carried(n)) continue;
    int last = n;
    while (last < count && !carried(last + 1)) ++last;
    missing += (missing.empty() ? "" : ", ") + std::to_string(n) + (last > n ? " to " + std::to_string(last) : "");
    missing_count += last - n + 1;
    n = last;
  }
  if (missing_count == 0) return {};
  return std::string(missing_count == 1 ? "no parameter carries the number " : "no parameter carries the numbers ") +
         missing + " of " + declared + ": the engine would stop on the hole in its matrix";
}

// A pattern the engine cannot run as the model holds it: in a powder run
// (Cry 0) a pattern in use to which no phase contributes, or a
// constant-wavelength pattern in 2theta without a wavelength, gets no
// reflection and the engine stops ("NO REFLECTIONS FOUND"); in the layout
// that names the data file of each pattern, a pattern whose points are read
// and that names no data file is refused by the reader. The first fault of
// the first such pattern, naming it and where it is set; empty when every
// pattern can run.
std::string pattern_fault() {
  if (const std::optional<std::string> count = en::Pattern_Count_Out_Of_Range()) return *count;
  const int npatt = std::min(en::Dimension_Limits.NPATT, en::Max_Patterns);
  const int nph = std::clamp(en::Run_Flags.Nph, 0, en::Max_Phases);
  for (int p = 1; p <= npatt; ++p) {
    const en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
    const std::string pattern = "pattern " + std::to_string(p);
    if (!en::Old_Layout && !en::Is_Calculated_Pattern(p) && text::trimmed(tlvr::at1(en::Data_Codes, p)).empty())
      return pattern + " names no data file (Patterns > Data file/Peak shape): the engine reads its points from one";
    if (en::Run_Flags.Cry != 0 || s.Pattern_Refined != 1 || s.Int) continue;
    bool contributed = false;
    for (int ph = 1; ph <= nph && !contributed; ++ph) contributed = en::Phase_Pattern(ph, p).Contribution == 1;
    if (!contributed)
      return "no phase contributes to " + pattern +
             " (Phases > Contribution to Patterns): the engine would find no reflection for it";
    const float lambda = s.Lambda[0];
    if (s.Job >= 0 && s.Uni == 0 && !(std::isfinite(lambda) && lambda > 0.0f))
      return pattern + " has no wavelength (Lambda1 " + std::string(text::stripped(fortran_io::fmt("(f12.6)", lambda))) +
             ", Patterns > Data file/Peak shape): the engine would find no reflection for it";
  }
  return {};
}

std::string render_model(std::string& why_not) {
  en::Run_Flags.Pcr = 1;
  // A model without patterns the engine can run is not derived: the
  // derivation switches off for good the atom codes of a phase that
  // contributes to no pattern, and the user is still completing the model.
  const std::string without_run = pattern_fault();
  if (without_run.empty()) Rederive_Codewords();
  set_background_signs(false);
  en::Updated_Control_File composed = en::Compose_Updated_Control_File(en::Control_File_Form::As_Held);
  // The writer gives Nba its sign again in the engine's data; the model
  // keeps it so.
  set_background_signs(true);
  why_not = without_run.empty() ? composed.unreadable : without_run;
  if (why_not.empty()) why_not = parameter_numbering_fault();
  return composed.text;
}

}  // namespace

bool Write_Pcr_Model(const std::string& file) {
  std::string why_not;
  const std::string rendered = Render_Pcr_Model(why_not);
  if (!why_not.empty()) {
    message_boxes::show_error_box("The control file " + file + " was not written: " + why_not);
    return false;
  }
  if (!en::Replace_File_Safely(file, rendered)) {
    message_boxes::show_error_box("The control file " + file + " could not be written; the file on disk is unchanged");
    return false;
  }
  return true;
}

}  // namespace tlvr::editor
