// The program driver: the scattering data, the listing, the input and its
// copy into the engine, the preparation, the echo and one job, with the end
// report and the processor time.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "fendral_internal.h"
#include "tlvr_system_helpers.h"  // executable_directory, unreadable_input_message

namespace fendral {

using namespace detail;
namespace fio = tlvr::fortran_io;
namespace fe = tlvr::fendral;

namespace {

constexpr int pattern_unit = 25;

// The symmetry step; false when the run cannot go on.
bool symmetry(bool& run_ok) {
  if (Model.symm_code == -1) {
    const int code = fe::GET_SYM(Engine, run_ok);
    if (!run_ok) return false;
    Engine.point_group_code = code;
    console(" => Diffraction point symmetry is " + Engine.point_group_symbol);
    if (code != 1)
      console("    to within a tolerance of one part in " +
              fio::fmt("(I6)", static_cast<int>(std::lround(1.0 / Engine.symmetry_tolerance))));
    return true;
  }
  fe::CHK_SYM(Engine, run_ok);
  return run_ok;
}

// The simulation job; run_ok false after a failure.
void simulate(const std::string& input_file, const std::string& root, bool& run_ok) {
  console(" => Start simulation");
  if (Model.pattern_kind == pattern_powder) {
    console(" => Calculating powder diffraction pattern");
    fe::GOSPEC(Engine, run_ok);
    if (!run_ok) return;
    bool named = true;
    const std::string name = fe::Unique_Output_Name(Engine, root, ".dat", named, Model.replace_files);
    run_ok = named && Write_Powder_Pattern(name);
  } else if (Model.pattern_kind == pattern_sadp) {
    std::string name;
    fe::Open_Sadp(Engine, input_file, name, run_ok);
  } else {
    console(" => Unknown function type.");
    run_ok = false;
  }
}

// The scene file of the stacked layers; a writer that refuses its sequence
// leaves no file. False when the scene asked for was not written: the run
// then ends in error.
bool scene_file(const std::string& root) {
  constexpr int scene_unit = 28;
  bool named = true;
  const std::string name = fe::Unique_Output_Name(Engine, root, ".pxt", named, Model.replace_files);
  if (!named) return false;
  if (fio::open_unit(scene_unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    console(" => ERROR: the scene file " + name + " cannot be opened");
    return false;
  }
  const bool kept = Write_Flts_Pxt(scene_unit);
  return fio::close_unit(scene_unit, !kept) == 0 && kept;
}

std::string trimmed(std::string_view text) { return without_trailing_blanks(left_adjust(text)); }

// After a run that ended in error, the results an earlier run left under the
// names this run would have written, as far as its input was read, are
// removed, so that none of them is taken for this run's: with REPLACE_FILES
// the root's pattern (a simulation) or profile (a refinement) and its scene,
// and the refined input of a refinement. The numbered names of a run are
// always new ones. A file the run reads (its input, the observed pattern,
// the backgrounds) is never one of them.
void remove_earlier_results_of_refused_run(const std::string& input_file, const std::string& root) {
  std::vector<std::string> read = {input_file, Model.pattern_file, Model.background_file};
  read.insert(read.end(), Model.bgr_pattern_file.begin(), Model.bgr_pattern_file.end());
  const auto is_read = [&](const std::string& name) {
    for (const std::string& r : read) {
      std::error_code ignored;
      const std::string file = without_trailing_blanks(left_adjust(r));
      if (!file.empty() && std::filesystem::exists(file, ignored) && std::filesystem::equivalent(file, name, ignored))
        return true;
    }
    return false;
  };
  std::vector<std::string> names;
  const bool refinement = Model.calc_mode == mode_lma;
  if (Model.replace_files) {
    names.push_back(root + (refinement ? ".prf" : ".dat"));
    if (Model.pxt_seq) names.push_back(root + ".pxt");
  }
  if (refinement) names.push_back(root + "_new.flts");
  std::erase_if(names, is_read);
  tlvr::system_helpers::remove_earlier_results(names);
}

}  // namespace

bool Load_Observed_Pattern() {
  namespace pp = tlvr::powder_patterns;
  Stacking_Model& m = Model;
  bool loaded = true;
  console(" => Reading Pattern file=" + without_trailing_blanks(m.pattern_file));
  pp::Load_Powder_Pattern(m.pattern_file, Observed_Pattern, m.pattern_format);
  if (pp::Err_Patterns) {
    console(without_trailing_blanks(pp::Err_Patterns_Message));
    loaded = false;
  } else if (Engine.two_theta_min <= 1.0e-7 && Engine.two_theta_max <= 1.0e-7 && Engine.theta_step <= 1.0e-7 &&
             Observed_Pattern.step > 0.0f) {
    m.th2_min = Observed_Pattern.x_min;
    m.th2_max = Observed_Pattern.x_max;
    m.d_theta = Observed_Pattern.step;
    m.calc_points = static_cast<int>(std::lround((m.th2_max - m.th2_min) / m.d_theta + 1.0f));
    Engine.two_theta_min = m.th2_min * Engine.deg_to_rad;
    Engine.two_theta_max = m.th2_max * Engine.deg_to_rad;
    Engine.theta_step = 0.5 * m.d_theta * Engine.deg_to_rad;
  }
  // The background points are read also when the pattern was not: the
  // messages of both files are then on the console.
  if (m.bgr_interpolated) {
    console(" => Reading Background file=" + without_trailing_blanks(m.background_file));
    pp::Load_Background_Points(m.background_file, m.background_kind, Observed_Pattern);
    if (pp::Err_Patterns) {
      console(without_trailing_blanks(pp::Err_Patterns_Message));
      loaded = false;
    }
  }
  return loaded;
}

[[noreturn]] void Wait_And_Stop(int status) {
  console(" => Press <Enter> to finish ...");
  std::string line;
  fio::read_record(fio::stdin_unit, line);
  throw Program_Stop{status};
}

std::string Root_Name(std::string_view input_file) {
  // The whole name without its extension, so that inputs that differ before
  // it never share their outputs; a refined input names the outputs of the
  // input it was refined from.
  std::string root = fe::Output_Root(input_file);
  if (root.ends_with("_new")) root.resize(root.size() - 4);
  return root;
}

bool Is_Input_File(std::string_view name) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(without_trailing_blanks(name), ignored);
}

std::string Input_File_Name(std::string_view given) {
  const std::string name = without_trailing_blanks(given);
  const std::size_t slash = name.find_last_of('/');
  const bool has_extension = name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
  if (name.empty() || has_extension || Is_Input_File(name)) return name;
  return name + ".flts";
}

std::string Scattering_File_Path(std::optional<std::string_view> pradex, std::string_view program_directory) {
  return tlvr::system_helpers::suite_data_file("data.sfc", pradex, program_directory);
}

std::string Cpu_Time_Line(double seconds) {
  const double t = seconds / 60.0;
  const int minutes = static_cast<int>(t);
  return fio::fmt("(A,I4,A,F8.4,A)", " => Total CPU-time: ", minutes, " minutes and ", (t - minutes) * 60.0,
                  " seconds");
}

bool Write_Powder_Pattern(const std::string& file_name) {
  if (fio::open_unit(pattern_unit, file_name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    console(" => ERROR: the pattern file " + file_name + " cannot be opened");
    return false;
  }
  std::string name = file_name;
  if (name.size() < 31) name.resize(31, ' ');
  int status = fio::write_record(pattern_unit, " !" + name);
  if (status == 0)
    status = fio::write_formatted(pattern_unit, "(3F12.4)", Model.th2_min, Model.d_theta, Model.th2_max);
  const std::size_t count =
      std::min(static_cast<std::size_t>(std::max(Model.calc_points, 0)), Engine.broadened_spectrum.size());
  std::vector<float> values(Engine.broadened_spectrum.begin(),
                            Engine.broadened_spectrum.begin() + static_cast<std::ptrdiff_t>(count));
  // Seven significant digits whatever the scale: a neutron pattern of a few
  // tenths keeps its shape (the readers take the values in free format).
  if (status == 0 && !values.empty()) status = fio::write_formatted(pattern_unit, "(8ES14.6)", values);
  if (fio::close_unit(pattern_unit) != 0 || status != 0) {
    console(" => ERROR: the pattern file " + file_name + " could not be written");
    return false;
  }
  return true;
}

int Stacking_Fault_Main(const std::vector<std::string>& args) {
  Model = Stacking_Model{};
  Engine = fe::Engine_Data{};
  Observed_Pattern = {};
  Refinement = Refinement_State{};
  Groups = Refined_Groups{};
  const char* pradex = std::getenv("PRADEX");
  const std::string scattering_file = Scattering_File_Path(
      pradex ? std::optional<std::string_view>(pradex) : std::nullopt, tlvr::system_helpers::executable_directory());
  std::string input_file = args.empty() ? std::string() : args.front();
  std::string root_of_read_input;  // set once the input is being read
  fe::Print_Banner();
  try {
    if (args.empty()) {
      fio::write_text_no_advance(fio::stdout_unit, " => Enter the complete name of the structure input file: ");
      std::string answer;
      if (fio::read_record(fio::stdin_unit, answer) != 0) {
        console("");
        console(" => No input file name: end of input.");
        return 1;
      }
      input_file = trimmed(answer);
    }
    // A name without an extension stands for its .flts file. The input is
    // looked for before anything is written: a name that names nothing
    // leaves no listing behind.
    input_file = Input_File_Name(input_file);
    if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(without_trailing_blanks(input_file));
        !refusal.empty()) {
      console(" => ERROR: " + refusal);
      return 1;
    }
    if (!Is_Input_File(input_file)) {
      console(" => ERROR: the input file " + without_trailing_blanks(input_file) + " does not exist");
      return 1;
    }
    const std::clock_t cpu_start = std::clock();
    Engine.scattering_file_name = scattering_file;
    if (fio::open_unit(Engine.scattering_unit, scattering_file, fio::Open_Mode::read, fio::File_Status::old) != 0) {
      console(" => ERROR: the scattering factor file " + scattering_file + " cannot be opened");
      return 1;
    }
    const std::string root = Root_Name(input_file);
    bool named = true;
    const std::string listing = fe::Unique_Output_Name(Engine, root, ".out", named);
    if (!named || fio::open_unit(listing_unit, listing, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      if (named) console(" => ERROR: the listing " + listing + " cannot be opened");
      fio::close_unit(Engine.scattering_unit);
      return 1;
    }
    fe::Print_Banner(listing_unit);

    root_of_read_input = root;
    const bool read = Read_Flts_File(input_file);
    if (Model.input_error) {
      console(" => ERROR in " + without_trailing_blanks(input_file) + ": " +
              without_trailing_blanks(Model.input_error_message));
      Wait_And_Stop(1);
    }
    console(" => Structure input file read in");
    Load_Model_Into_Engine(Model);

    bool run_ok = read;
    bool job_done = false;
    if (read) {
      run_ok = fe::Read_Scattering_Factors(Engine);
      Mark_Refined_Groups();
      if (Model.calc_mode != mode_simulation) {
        // A pattern or background that cannot be read ends the run: the fit
        // would be against nothing.
        if (!Load_Observed_Pattern()) run_ok = false;
        // The range may come from the pattern: the extent is known now.
        if (!Check_Pattern_Extent()) {
          console(" => ERROR in " + without_trailing_blanks(input_file) + ": " +
                  without_trailing_blanks(Model.input_error_message));
          run_ok = false;
        }
        // A background pattern that cannot be read ends the run: the fit
        // would go on without it.
        if (Model.n_bgr_patterns >= 1 && !Read_Background_Patterns()) run_ok = false;
      }
      // The symmetry tests draw their points with the settings of the
      // preparation, so the layer statistics and the first steps of the
      // preparation run before them.
      if (run_ok && (run_ok = fe::GET_G(Engine)) &&
          (!Model.draws_random_sequence || (run_ok = fe::GETLAY(Engine)))) {
        fe::Reciprocal_Constants(Engine);
        fe::Init_Transition_Damping(Engine);
        if (fe::Prepare_Symmetry_Tests(Engine, run_ok) == fe::Preparation_Status::finish_program) Wait_And_Stop(1);
        const fe::Preparation_Status prepared =
            run_ok && symmetry(run_ok) ? fe::OPTIMZ(Engine, input_file, run_ok, Leading_Word_Length(input_file))
                                       : fe::Preparation_Status::failed;
        if (prepared == fe::Preparation_Status::finish_program) Wait_And_Stop(1);
        if (run_ok) {
          Write_Flts_Output(input_file, listing_unit);
          fe::Check_Atom_Conflicts(Engine);
          fe::Scale_Positions_By_Two_Pi(Engine);
          if (Model.calc_mode == mode_simulation) {
            simulate(input_file, root, run_ok);
          } else if (Model.calc_mode == mode_lma) {
            Run_Refinement(input_file, root, run_ok);
          } else {
            console(" => Problems reading mode ");
            run_ok = false;
          }
          if (Model.pxt_seq && !scene_file(root)) run_ok = false;
          job_done = true;
        }
      }
    }
    fio::close_unit(Engine.scattering_unit);
    const bool normal = run_ok && job_done;
    console(normal ? " => FENDRAL ended normally...." : " => FENDRAL was terminated abnormally!");
    const std::string time_line =
        Cpu_Time_Line(static_cast<double>(std::clock() - cpu_start) / static_cast<double>(CLOCKS_PER_SEC));
    console(time_line);
    fio::write_record(listing_unit, time_line);
    Wait_And_Stop(normal ? 0 : 1);
  } catch (const Program_Stop& stop) {
    fio::close_unit(listing_unit);
    fio::close_unit(Engine.scattering_unit);
    if (stop.status != 0 && !root_of_read_input.empty())
      remove_earlier_results_of_refused_run(without_trailing_blanks(input_file), root_of_read_input);
    return stop.status;
  }
}

}  // namespace fendral
