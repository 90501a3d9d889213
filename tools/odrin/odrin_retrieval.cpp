// The retrieval run: the program's start and end, the numors of a range
// found, extracted and loaded, the information file, the grouping of the
// numors and the output files of each group.
#include <stdlib.h>  // mkdtemp
#include <unistd.h>  // getpid

#include <algorithm>
#include <cmath>
#include <ctime>  // clock
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "odrin.h"
#include "odrin_internal.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_numor_data.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"

namespace odrin {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
namespace nd = tlvr::numor_data;
namespace pp = tlvr::powder_patterns;
namespace su = tlvr::string_utilities;
using tlvr::text::stripped;
using tlvr::text::trimmed;
using detail::show_error;
using detail::six_digits;

namespace {

// Carries a run from the command line, or from each command of a directive file, to the written
// patterns or grid. Odrin_Main parses a command into settings and hands it to retrieval_run, which
// loads the numors into Run_Tables, groups them and calls write_output for each group. Faults met
// in the numor module travel through its shared error state, which is cleared before each numor is
// loaded and read after the calls that may set it. The log has to be open before a run starts,
// because the helpers write to it without asking. A refusal does not stop the remaining groups or
// commands unless its outcome says so, but it makes the program's final status 1.
constexpr int log_unit = 21;
constexpr int info_unit = 22;
constexpr int list_unit = 23;
constexpr int directive_unit = 24;

float cpu_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

// The screen and the log are written apart: console alone for passing remarks, log alone for
// details, both for what has to be found again later.
void console(std::string_view line) { fio::write_record(console_unit, line); }
void log(std::string_view line) { fio::write_record(log_unit, line); }
void both(std::string_view line) {
  console(line);
  log(line);
}

// A fault of one numor or of one output file: on the console and in the run
// log, which the final message points to.
void run_error(std::string_view text) {
  show_error(text);
  log(" => ERROR: " + std::string(stripped(text)));
}

// What one output file of a run is made from.
struct Run_Tables {
  // One of the two tables is filled, by the kind of run. The functions below tell which by whether
  // powder is empty.
  std::vector<nd::Powder_Scan_Type> powder;
  std::vector<nd::Crystal_Scan_Type> crystal;
  // The numors loaded, which sit in slots 0 to n - 1. The scan tables may be longer, so loops go
  // to n and not to their size.
  int n = 0;
  // The output file each numor belongs to, counted from 1; 0 means that no temperature interval
  // took it.
  std::vector<int> group;
  std::vector<float> temperature;
  std::vector<int> refused;  // the numbers of the numors refused at their reading
};

float sample_temperature(const Run_Tables& t, int i) {
  return t.powder.empty() ? t.crystal[static_cast<std::size_t>(i)].conditions[2]
                          : t.powder[static_cast<std::size_t>(i)].conditions[2];
}
int numor_number(const Run_Tables& t, int i) {
  return t.powder.empty() ? t.crystal[static_cast<std::size_t>(i)].numor : t.powder[static_cast<std::size_t>(i)].numor;
}

// A private folder of the run in the temporary directory, removed with what
// the archiver left in it.
class Extraction_Folder {
 public:
  // mkdtemp replaces the six X in place, so the string holds the real name afterwards. On failure
  // path_ stays empty, which extract_numor tests before using the folder.
  Extraction_Folder() {
    std::string pattern = (fs::temp_directory_path() / "odrin_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Extraction_Folder() {
    // The overload with an error code is used so that a folder that cannot be removed does not
    // throw out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, or while the other object still needs it.
  Extraction_Folder(const Extraction_Folder&) = delete;
  Extraction_Folder& operator=(const Extraction_Folder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Extracts <archive> into the folder with the unpack command, the archive's
// absolute path its last argument; the extracted file's path, or blank with
// the numor module's error state set.
std::string extract_numor(const std::string& archive, const std::string& name, const Extraction_Folder& folder) {
  if (folder.path().empty()) {
    nd::err_numor = true;
    nd::err_numor_message = "No folder could be made to extract the Numor " + archive;
    return {};
  }
  std::vector<std::string> argv = tlvr::system_helpers::command_words(unpack_command);
  std::error_code ec;
  // Made absolute so that the archive is found whatever directory the command runs in.
  argv.push_back(fs::absolute(archive, ec).string());
  // The archiver's own output goes into the same folder and so disappears with it.
  const std::string output = (fs::path(folder.path()) / "archiver_output.txt").string();
  const int status = tlvr::system_helpers::run_program(argv, output, folder.path());
  const fs::path extracted = fs::path(folder.path()) / name;
  // -1 and 127: the program itself could not be started.
  if (status == -1 || status == 127) {
    nd::err_numor = true;
    nd::err_numor_message = "The unpack program " + (argv.empty() ? std::string() : argv.front()) +
                            " could not be started (is it installed and on the PATH?): the Numor " + archive +
                            " is not extracted";
    return {};
  }
  // An exit status of 0 is not enough: the archive must also have left a file under the numor's
  // six-digit name, as that is the path handed on.
  if (status != 0 || !fs::is_regular_file(extracted, ec)) {
    nd::err_numor = true;
    nd::err_numor_message = "The archiver could not extract the Numor " + archive + " (exit status " +
                            std::to_string(status) + ")";
    return {};
  }
  return extracted.string();
}

void write_information_header(const Run_Settings& s, int nmin, int nmax) {
  const std::string upper = su::u_case(trimmed(s.instrument));
  if (s.year_cycle_valid) {
    fio::write_record(info_unit, "  INFORMATION ABOUT NUMORS " + six_digits(nmin) + " TO " + six_digits(nmax) +
                                     " OF CYCLE" + six_digits(s.cycle) + " AND YEAR " + six_digits(s.year) +
                                     " FROM " + upper);
    // The underline has a fixed length for each form of the title and is not measured from it.
    fio::write_record(info_unit, "  " + std::string(67, '='));
  } else {
    fio::write_record(info_unit, "  INFORMATION ABOUT NUMORS " + six_digits(nmin) + " TO " + six_digits(nmax) +
                                     " FROM " + upper);
    fio::write_record(info_unit, "  " + std::string(62, '='));
  }
  fio::write_record(info_unit, "");
  const std::string heading =
      s.powder ? "   Numor             Title                          Header                  Time(sec.)  Monitor    "
                 "Tset    Treg  Tsample  Wavelength"
               : "   Numor          Title                                  Header                 Hmin    Kmin    "
                 "Lmin      Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength";
  fio::write_record(info_unit, heading);
  console(heading);
}

// Describes the numor in the given slot, so it has to be called before load_numors clears that
// slot for the next one. For a failed powder numor only the number, title and header are written.
void write_information_line(const Run_Settings& s, const Run_Tables& t, int slot, bool failed) {
  std::string line;
  if (s.powder) {
    const nd::Powder_Scan_Type& p = t.powder[static_cast<std::size_t>(slot)];
    if (failed)
      line = fio::fmt("(I8,2X,A,2X,A)", p.numor, tlvr::text::pad_to(p.title, 32), tlvr::text::pad_to(p.header, 32));
    else
      line = fio::fmt("(I8,2X,A,2X,A,F8.2,F12.1,3F8.2,F12.5)", p.numor, tlvr::text::pad_to(p.title, 32),
                      tlvr::text::pad_to(p.header, 32), p.time, p.monitor, p.conditions[0], p.conditions[1],
                      p.conditions[2], p.wavelength);
  } else {
    const nd::Crystal_Scan_Type& c = t.crystal[static_cast<std::size_t>(slot)];
    line = fio::fmt("(I8,2X,A,2X,A,3(3F8.2,2X),F12.5)", c.numor, tlvr::text::pad_to(c.title, 32),
                    tlvr::text::pad_to(c.header, 32), c.hkl_min, c.hkl_max,
                    std::array<float, 3>{c.conditions[0], c.conditions[1], c.conditions[2]}, c.wavelength);
  }
  fio::write_record(info_unit, line);
  console(line);
}

// The skip of "-num a b -k": numors whose number is a multiple of k.
bool skipped(const Run_Settings& s, int m) { return s.skip && s.skip_value > 0 && m % s.skip_value == 0; }

// Both ends of a block belong to it. The test is needed because the loading loop runs from the
// lowest to the highest number of all blocks, across the gaps between them.
bool in_blocks(const Run_Settings& s, int m) {
  for (const Numor_Block& b : s.blocks)
    if (m >= b.first && m <= b.last) return true;
  return false;
}

// Loads the numors of the range into the tables; the number of numors that
// were there but were refused (damaged, or not extracted).
int load_numors(const Run_Settings& s, Run_Tables& t, int nmin, int nmax) {
  int refused = 0;
  // Steps count from nmin, not from the start of each block. Blocks 100 to 104 and 111 to 115 with
  // step 2 make 8 slots and load 100, 102, 104, 112 and 114; 111 is passed over.
  const int slots = (nmax - nmin) / s.step + 1;
  if (s.powder)
    nd::Free_Powder_Scans(slots, 0, 0, 0, t.powder);
  else
    nd::Free_Crystal_Scans(slots, 0, 0, 0, t.crystal);
  t.n = 0;
  const std::string instrument = su::u_case(trimmed(s.instrument));
  for (int j = 0; j < slots; ++j) {
    const int m = nmin + j * s.step;
    if (!in_blocks(s, m) || skipped(s, m)) continue;
    const std::string name = six_digits(m);
    std::string path = s.directory + name;
    std::error_code ec;
    // Declared here and not beside the extraction, because the extracted file has to last until it
    // has been loaded further down. The folder goes at the end of each turn of the loop.
    Extraction_Folder folder;
    nd::Init_Err_Numor();
    // The plain file is preferred to the .Z archive. If neither is there, the numor is reported
    // and passed over without being counted as refused.
    if (!fs::exists(path, ec)) {
      if (!fs::exists(path + ".Z", ec)) {
        both("The Numor " + path + " doesn't exist");
        continue;
      }
      path = extract_numor(path + ".Z", name, folder);
    }
    // The slot moves on only after a success, so a refused numor's place is taken by the next one
    // and the loaded numors stay without gaps.
    const int slot = t.n;
    // A failed extraction has already set the error state, so nothing is loaded and the fault is
    // reported once, below.
    if (!nd::err_numor) {
      if (s.powder)
        nd::Load_Powder_Scan(path, instrument, t.powder[static_cast<std::size_t>(slot)], s.information);
      else
        nd::Load_Crystal_Scan(path, instrument, t.crystal[static_cast<std::size_t>(slot)], s.information);
    }
    // A numor file holds the numor of its name: another number would name
    // its pattern after another numor.
    if (!nd::err_numor) {
      const int held = numor_number(t, slot);
      if (held != m) {
        const nd::Block_Place r = nd::block_place(nd::Block_Kind::R, 1);
        nd::err_numor = true;
        nd::err_numor_message = "The Numor " + s.directory + name + " holds the numor " + std::to_string(held) +
                                " (Block R-Type, line " + std::to_string(r.marker + 1) + ", field 1), not " +
                                std::to_string(m) + " of its name";
      }
    }
    // After a failed extraction the slot holds nothing of this numor, so no line is written. A
    // numor that failed while being read still gets its line.
    if (s.information && !(nd::err_numor && path.empty())) write_information_line(s, t, slot, nd::err_numor);
    if (nd::err_numor) {
      run_error(nd::err_numor_message);
      ++refused;
      t.refused.push_back(m);
      // Clears what a failed reading may have left, as the next numor is read into this same slot.
      if (s.powder)
        nd::Init_Powder_Scan(t.powder[static_cast<std::size_t>(slot)]);
      else
        nd::Init_Crystal_Scan(t.crystal[static_cast<std::size_t>(slot)]);
      continue;
    }
    ++t.n;
  }
  return refused;
}

// Groups the loaded numors; the number of output files, or -1 when some
// numor fell in no temperature interval. Numors that make no whole group of
// -add N are said, counted in left_out, and not written.
int group_numors(const Run_Settings& s, Run_Tables& t, int& left_out) {
  left_out = 0;
  const int n = t.n;
  // Starting at 0 is what lets the search after the temperature intervals find numors that none of
  // them took.
  t.group.assign(static_cast<std::size_t>(n), 0);
  t.temperature.assign(static_cast<std::size_t>(n), 0.0f);
  log(fio::fmt("(A,I6,A)", " => Allocated arrays for: ", n, " numors"));
  if (!s.add) {
    // Without adding, each numor is a group of its own and gives one file.
    for (int i = 0; i < n; ++i) t.group[static_cast<std::size_t>(i)] = i + 1;
    return n;
  }
  if (s.add_count > 0) {
    const int per = s.add_count;
    // Whole groups only. Ten numors taken 3 at a time give 3 files; the tenth gets group 4, above
    // the number of files, so it is never written and left_out is 1. Fewer numors than one group
    // give 0 files.
    const int nfiles = n / per;
    for (int i = 0; i < n; ++i) t.group[static_cast<std::size_t>(i)] = i / per + 1;
    log(fio::fmt("(2(A,I6))", " => Number of files to be created by adding: ", per, " numors at a time:", nfiles));
    left_out = n - nfiles * per;
    if (left_out > 0) {
      const int first = numor_number(t, nfiles * per), last = numor_number(t, n - 1);
      // The left-over numors are the last ones loaded, so their first stands at index nfiles *
      // per.
      run_error("The last " + std::to_string(left_out) + " Numor(s) loaded (" + six_digits(first) +
                (left_out > 1 ? " to " + six_digits(last) : std::string()) + ") make no whole group of " +
                std::to_string(per) + ": they are not added, and no file is written for them");
    }
    return nfiles;
  }
  if (s.add_width > 0.0f) {
    const float dt = s.add_width;
    float tmin = std::numeric_limits<float>::max();
    float tmax = -std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
      tmin = std::min(tmin, sample_temperature(t, i));
      tmax = std::max(tmax, sample_temperature(t, i));
    }
    log("");
    log(fio::fmt("(A,F8.4,A)", " => Adding numors by dT range: ", dt, " K"));
    log("");
    // Puts the limit one interval width above the highest temperature, so that the last centre can
    // reach it.
    const float tlimit = tmax + 2.0f * dt;
    int nfiles = 0;
    if (std::fabs(tlimit - tmin) <= dt) {
      std::fill(t.group.begin(), t.group.end(), 1);
      nfiles = 1;
    } else {
      int g = 1;
      // dt is half the width of an interval, and centres lie 2 dt apart from the lowest
      // temperature up. With dt = 1, the temperatures 10.0, 10.5, 12.2 and 14.1 meet centres 10,
      // 12 and 14 and make three groups.
      for (float centre = tmin; centre + dt < tlimit; centre += 2.0f * dt) {
        bool hit = false;
        for (int i = 0; i < n; ++i) {
          const float ti = sample_temperature(t, i);
          // The ends are left out: with centres 10 and 12 and dt = 1, a numor at exactly 11.0
          // belongs to neither and keeps group 0.
          if (std::fabs(ti - centre) < dt) {
            t.group[static_cast<std::size_t>(i)] = g;
            t.temperature[static_cast<std::size_t>(i)] = ti;
            hit = true;
          }
        }
        // Empty intervals use up no number, so the groups run on without gaps: numors at 10 and 20
        // with dt = 1 make groups 1 and 2.
        if (hit) ++g;
      }
      nfiles = g - 1;
    }
    for (int i = 0; i < n; ++i)
      log(fio::fmt("(A,I6.6,A,I5,A,F8.3)", "      Numor: ", numor_number(t, i), "  Interval: ",
                   t.group[static_cast<std::size_t>(i)], " Temperature(K): ", t.temperature[static_cast<std::size_t>(i)]));
    // One numor outside all intervals ends the run before any pattern is written. The list shows
    // which numors have interval 0.
    if (std::find(t.group.begin(), t.group.end(), 0) != t.group.end()) {
      show_error("Some Numors weren't selected to be added in a particular range");
      log("");
      log(" => WARNING! Some Numors weren't selected to be added in a particular range (check the following list!)");
      for (int i = 0; i < n; ++i)
        both(fio::fmt("(A,I6.6,A,I5)", "    Numor: ", numor_number(t, i), "  Interval: ",
                      t.group[static_cast<std::size_t>(i)]));
      return -1;
    }
    return nfiles;
  }
  // Adding with neither a count nor a width puts all loaded numors into group 1.
  std::fill(t.group.begin(), t.group.end(), 1);
  log(" => All Numors have been added in a single file");
  return 1;
}

// The first numor in loading order lends the group its number or temperature for the name; -1
// means that the group is empty.
int first_of_group(const Run_Tables& t, int k) {
  for (int i = 0; i < t.n; ++i)
    if (t.group[static_cast<std::size_t>(i)] == k) return i;
  return -1;
}

// Declared ahead because output_name uses it and its definition follows.
std::string output_name_ending(const Run_Settings& s);

std::string output_name(const Run_Settings& s, const Run_Tables& t, int k, std::string& previous_label) {
  const std::string code(trimmed(s.code));
  const int first = first_of_group(t, k);
  std::string name;
  if (s.label) {
    // The number is edited into a name: 295.3 becomes " 295.3" in six places, then the last point
    // turns into p and the blanks go, which leaves _295p3K after the code.
    name = code + "_" + fio::fmt("(F6.1)", first >= 0 ? sample_temperature(t, first) : 0.0f) + "K";
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name[dot] = 'p';
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (name == previous_label) name += "p";
    previous_label = name;
  } else if (s.add) {
    // Four digits with leading zeros, so group 7 ends in _0007. A larger number than fits gives
    // stars, which write_output looks for.
    name = code + "_" + fio::fmt("(I4.4)", k);
  } else {
    name = code + "_" + six_digits(first >= 0 ? numor_number(t, first) : 0);
  }
  return name + output_name_ending(s);
}

// What follows the numor, sum or temperature in an output name: the
// detector bank and the extension of the format.
std::string output_name_ending(const Run_Settings& s) {
  std::string ending;
  // Bank 3 adds _Det_003, which keeps the patterns of different banks of the same numors apart.
  if (s.detector > 0) ending += "_Det_" + fio::fmt("(I3.3)", s.detector);
  if (!s.format_given || s.format == 1)
    ending += ".xys";
  else if (s.format == 0 || s.format == 2)
    ending += ".dat";
  return ending;
}

// A run that refused numors leaves no pattern an earlier run wrote under
// the names it would have given them: the name of each refused numor, or,
// for sums, the names of every sum the numors asked for could make (a sum
// of numors that could not all be read is written under none). Names by
// sample temperature are not known without the numor.
void remove_earlier_outputs_of_refused_numors(const Run_Settings& s, const Run_Tables& t, int numors_asked) {
  // Nothing is removed when no numor was refused, when names depend on the temperature, or when
  // the run writes no powder pattern.
  if (t.refused.empty() || s.label || s.information || !s.powder) return;
  const std::string code(trimmed(s.code));
  std::vector<std::string> names;
  if (s.add) {
    // Each sum takes at least one numor, so there cannot be more sums than numors asked for.
    // Numbers above 9999 do not fit the four digits of a name.
    for (int k = 1; k <= std::min(numors_asked, 9999); ++k)
      names.push_back(code + "_" + fio::fmt("(I4.4)", k) + output_name_ending(s));
  } else {
    for (const int m : t.refused) names.push_back(code + "_" + six_digits(m) + output_name_ending(s));
  }
  tlvr::system_helpers::remove_earlier_results(names);
}

// Reads the calibration of the output file; true when it was read.
bool read_calibration(const Run_Settings& s, std::string_view instrument, nd::Calibration_Detector_Type& cal,
                      bool report) {
  // The result is false both when no calibration was named, which is no fault, and when its
  // loading failed, which has been reported by then. In either case the callers pass no
  // calibration on.
  if (s.calibration_file.empty()) return false;
  nd::Load_Detector_Calibration(s.calibration_file, instrument, cal);
  if (nd::err_numor) {
    run_error(nd::err_numor_message);
    return false;
  }
  if (report) {
    console(" => Calibration file: " + s.calibration_file);
    log("");
    log(" => Calibration file: " + s.calibration_file);
  }
  return true;
}

// Builds and writes the grid; false when no grid was written.
bool construct_grid(const Run_Settings& s, const Run_Tables& t) {
  console(" => Now we have to construct I(qh,qk,ql)");
  const nd::Crystal_Scan_Type& first = t.crystal.front();
  // A matrix given with the command goes before the one of the first numor. The given wavelength
  // is used only together with a given matrix; otherwise the first numor's wavelength is taken.
  // This is stored before the grid is made.
  if (s.ub_given && s.ub_wavelength_given)
    nd::Store_Instrument_UB(s.ub_wavelength, s.ub);
  else if (s.ub_given)
    nd::Store_Instrument_UB(first.wavelength, s.ub);
  else
    nd::Store_Instrument_UB(first.wavelength, first.ub);
  const std::string upper = su::u_case(trimmed(s.instrument));
  if (upper == "KP1")
    tlvr::diffractometer_geometry::Detector_Geometry_Setup(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else
    tlvr::diffractometer_geometry::Detector_Geometry_Setup(488.0f, 2.0f, 2.0f, 32, 32, 2);
  if (Write_Zhkl_Grid(t.crystal, t.n)) return true;
  run_error("The input ended before the box and the divisions of the grid were accepted: no grid is written");
  return false;
}

// What writing one output file came to.
enum class Output { written, refused, last_written, last_refused };

// Writes output file k; a refusal has been said on the console and in the
// log, and no file is left for it.
Output write_output(const Run_Settings& s, Run_Tables& t, int k, pp::Powder_Pattern_Type& pattern,
                    std::string& previous_label) {
  const std::string name = output_name(s, t, k, previous_label);
  // A number too wide for its place in the name would leave stars there.
  if (name.find('*') != std::string::npos) {
    run_error("The output file " + std::to_string(k) + " cannot be named (" + name + "): " +
              (s.label ? "its sample temperature does not fit the label's F6.1"
                       : "its number does not fit the name's digits") +
              ", and no pattern is written for it");
    return Output::refused;
  }
  std::vector<bool> active(static_cast<std::size_t>(t.n));
  // The whole table is passed on, and this mask alone picks out the numors of group k.
  for (int i = 0; i < t.n; ++i) active[static_cast<std::size_t>(i)] = t.group[static_cast<std::size_t>(i)] == k;
  const std::string upper = su::u_case(trimmed(s.instrument));
  // A pattern is written in one of three formats; no other is written.
  if (s.powder && s.format_given && s.format != 0 && s.format != 1 && s.format != 2) {
    run_error("The output format " + std::to_string(s.format) + " is none of 0, 1 and 2: no pattern is written");
    // The format is the same for all groups, so the others would fail in the same way and are not
    // tried.
    return Output::last_refused;
  }
  nd::Calibration_Detector_Type cal;
  // A normalisation of 0.01 or less counts as not given. Write_Detector_Image then takes the
  // monitor of the first active numor's first frame.
  const std::optional<float> positive_norm =
      s.normalisation > 0.01f ? std::optional<float>(s.normalisation) : std::nullopt;
  bool calibrated = false;
  if (upper == "KW3" || upper == "KU9") {
    calibrated = read_calibration(s, upper, cal, true);
    // Whether a value is given is judged from normalisation, but for these instruments the value
    // passed is signed_normalisation.
    const std::optional<float> norm =
        s.normalisation > 0.01f ? std::optional<float>(s.signed_normalisation) : std::nullopt;
    // Positions go before sorting: when both are asked for, only use_positions is true. Without a
    // calibration that was read, neither is.
    const bool use_positions = calibrated && s.angular_positions;
    const bool sort_cells = calibrated && !s.angular_positions && s.permutation;
    nd::Sum_Powder_Scans(t.powder, t.n, active, pattern, norm, std::nullopt, calibrated ? &cal : nullptr,
                         use_positions, sort_cells);
  } else if (upper == "KX7" || upper == "KT2") {
    calibrated = read_calibration(s, upper, cal, false);
    const std::optional<int> detector =
        upper == "KT2" && s.detector > 0 ? std::optional<int>(s.detector) : std::nullopt;
    nd::Sum_Powder_Scans(t.powder, t.n, active, pattern, positive_norm, detector, calibrated ? &cal : nullptr);
  } else if (upper == "KV5") {
    if (!s.calibration_file.empty()) {
      calibrated = read_calibration(s, "KV5", cal, false);
      if (calibrated) Write_Calibration_Image(cal);
    }
    Write_Detector_Image(t.powder, t.n, active, s.excluded_detectors, pattern, positive_norm, s.cell_percent,
                         calibrated ? &cal : nullptr);
  } else if (upper == "KS8" || upper == "KP1" || upper == "KR4") {
    // One grid takes in all loaded numors and not only those of group k, so the run ends after it.
    return construct_grid(s, t) ? Output::last_written : Output::last_refused;
  } else {
    run_error("No pattern of the numors of " + upper + " is made: not yet implemented");
    return Output::last_refused;
  }
  // A summation or image that failed leaves no file for this group.
  if (nd::err_numor) {
    run_error(nd::err_numor_message);
    return Output::refused;
  }

  both(" => Writing file: " + name);
  // The list is open only if a run of more than five files has opened it; otherwise the name is
  // just said and logged.
  if (fio::is_unit_open(list_unit)) fio::write_record(list_unit, name);
  // The shift touches the angles to be written only, after the summing and calibration have worked
  // on the measured ones.
  for (double& x : pattern.x) x += s.zero_shift;
  pp::Init_Err_Patterns();
  // No format given means the same as format 1, just as output_name_ending gives both the
  // extension .xys.
  if (!s.format_given || s.format == 1) {
    pp::Save_Pattern_XYSigma(name, pattern, s.excluded_cells);
  } else if (s.format == 2) {
    pp::Save_Pattern_Instrument(name, pattern);
  } else if (s.format == 0) {
    pp::Save_Pattern_Free(name, pattern);
  }
  if (pp::Err_Patterns) {
    run_error(pp::Err_Patterns_Message);
    return Output::refused;
  }
  return Output::written;
}

// What one run came to: it ended normally; it failed before anything was
// written; it went on but refused some numor or output, which it said; an
// information run ended, normally or with refusals.
enum class Run_Outcome { normal, failed, refusals, information, information_refusals };

// The order matters: options are checked before any file is opened, the loading comes before the
// removal of earlier outputs, and the grouping starts only once it is known that something was
// loaded. t1 is the CPU time at which this command began.
Run_Outcome retrieval_run(const Run_Settings& s, float t1) {
  // -det selects one bank of KT2 numors; any other pattern would be written
  // whole under a detector's name, and a bank of none (-det 0) would write
  // the whole pattern.
  if (s.detector_given) {
    const std::string upper = su::u_case(trimmed(s.instrument));
    if (upper != "KT2") {
      both(" => The option -det " + std::to_string(s.detector) + " selects a detector bank of KT2 numors: " + upper +
           " numors have none to select, and nothing is written");
      return Run_Outcome::failed;
    }
    if (s.detector < 1 || s.detector > nd::kt2_banks) {
      both(" => The option -det " + std::to_string(s.detector) + " selects no detector bank: KT2 numors have the banks 1 to " +
           std::to_string(nd::kt2_banks) + ", and nothing is written");
      return Run_Outcome::failed;
    }
  }
  int nmin = std::numeric_limits<int>::max();
  int nmax = 0;
  // Only the outer limits of all blocks are kept here; load_numors leaves out the numbers between
  // blocks.
  for (const Numor_Block& b : s.blocks) {
    nmin = std::min(nmin, b.first);
    nmax = std::max(nmax, b.last);
  }
  const std::string info_name = "info_data_" + std::string(trimmed(s.instrument)) + ".inf";
  if (s.information) {
    // Opened before the loading, because each numor's line is written while it is being loaded.
    if (fio::open_unit(info_unit, info_name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      show_error("The information file " + info_name + " cannot be written");
      return Run_Outcome::failed;
    }
    log(" => Information file: " + info_name);
    write_information_header(s, nmin, nmax);
  }
  Run_Tables t;
  const int refused = load_numors(s, t, nmin, nmax);
  // Done before the returns below, so earlier patterns go even when no numor could be loaded or
  // the sum is given up.
  remove_earlier_outputs_of_refused_numors(s, t, (nmax - nmin) / std::max(s.step, 1) + 1);
  // A run that loaded nothing has nothing to give: it fails.
  if (t.n == 0) {
    both(" => No Numor of the range " + six_digits(nmin) + " to " + six_digits(nmax) + " could be loaded from " +
         (s.directory.empty() ? std::string("the working directory") : s.directory) + ": nothing is written");
    if (s.information) fio::close_unit(info_unit, true);  // an information file of no numor is none
    return Run_Outcome::failed;
  }
  // An information run ends here: its numors are neither grouped nor written as patterns.
  if (s.information) {
    fio::close_unit(info_unit);
    console(" => The information about read Numors are in file: " + info_name);
    return refused > 0 ? Run_Outcome::information_refusals : Run_Outcome::information;
  }
  // A sum without a numor of its range would pass for the sum of them all.
  if (s.add && refused > 0) {
    both(fio::fmt("(A,I6,A)", " => ", refused, " Numor(s) of the range could not be read: no sum is written"));
    return Run_Outcome::refusals;
  }
  int left_out = 0;
  const int nfiles = group_numors(s, t, left_out);
  // Numors outside all temperature intervals have been listed by group_numors, so nothing more is
  // said here.
  if (nfiles < 0) return Run_Outcome::failed;
  const float t2 = cpu_seconds();
  const std::string reading = fio::fmt("(A,F8.2,A)", " => CPU-time for copying-reading data: ", t2 - t1, " seconds");
  console(reading);
  log("");
  log(reading);
  log("");
  const std::string code(trimmed(s.code));
  // An open list is kept, so in a directive run the names of later commands are added to the file
  // the first long run opened. If it cannot be opened the run goes on without a list.
  if (nfiles > 5 && !fio::is_unit_open(list_unit)) {
    if (fio::open_unit(list_unit, code + ".buf", fio::Open_Mode::write, fio::File_Status::replace) == 0) {
      log("");
      log(" => The buffer file: " + code + ".buf  has been created");
      log("");
    }
  }
  pp::Powder_Pattern_Type pattern;
  std::string previous_label;
  // Refused numors and those left over from a group already count, even if all files that follow
  // are written.
  bool refusals = refused > 0 || left_out > 0;
  for (int k = 1; k <= nfiles; ++k) {
    const Output o = write_output(s, t, k, pattern, previous_label);
    if (o == Output::refused || o == Output::last_refused) refusals = true;
    if (o == Output::last_written || o == Output::last_refused) break;
  }
  return refusals ? Run_Outcome::refusals : Run_Outcome::normal;
}

void write_banner() {
  const auto centred = [](std::string_view text) {
    // Texts may have at most 47 characters, as the subtraction is unsigned. "PROGRAM  Odrin" has
    // 14, which gives 33 / 2 = 16 blanks before it.
    const std::size_t left = (47 - text.size()) / 2;
    return std::string(left, ' ') + std::string(text);
  };
  log("");
  log(std::string(47, '-'));
  log(centred("PROGRAM  Odrin"));
  log(centred("Data retrival for NRX diffractometers"));
  log(centred("Version 1.5  November 2014"));
  log(std::string(47, '-'));
  log("");
}

// The closing lines have to be logged before the last call, which closes the log. t0 is the start
// of the program, so the time covers all commands of a directive file.
int finish_normally(float t0) {
  if (fio::is_unit_open(list_unit)) fio::close_unit(list_unit);
  const float t3 = cpu_seconds();
  const std::string total = fio::fmt("(A,F8.2,A)", " => Total CPU-time: ", t3 - t0, " seconds");
  console("");
  console(" => Program Odrin finished normally, look at the file: odrin.log for details");
  console(total);
  log("");
  log(" => Program Odrin finished normally");
  log(total);
  return Press_Enter_To_Finish(0);
}

// The counterpart of finish_normally for runs that failed or refused something: it gives status 1
// and no CPU time. Messages about the cause have to be out before it is called.
int end_with_failure() {
  if (fio::is_unit_open(list_unit)) fio::close_unit(list_unit);
  if (fio::is_unit_open(log_unit)) {
    console("");
    console(" => Program Odrin finished with errors, look at the file: odrin.log for details");
    log("");
    log(" => Program Odrin finished with errors");
  }
  return Press_Enter_To_Finish(1);
}

}  // namespace

// Ends nothing by itself: it waits, closes the log and hands the status back, so callers have to
// return its value. Nothing can be logged after it.
int Press_Enter_To_Finish(int status) {
  fio::write_text_no_advance(console_unit, " => Press <enter> to finish ");
  // The prompt has no line end, so it is flushed to be seen before the program waits for the key.
  fio::flush_unit(console_unit);
  std::string answer;
  fio::read_record(keyboard_unit, answer);
  if (fio::is_unit_open(log_unit)) fio::close_unit(log_unit);
  return status;
}

// Returns 0 when all went normally and 1 after any failure or refusal. A single command passes
// through the loop once; a directive file keeps it turning until its lines end or a command fails.
int Odrin_Main(const std::vector<std::string>& args) {
  std::string command_line = Joined_Command_Line(args);
  if (stripped(command_line).empty()) {
    Odrin_Usage();
    return Press_Enter_To_Finish(1);
  }
  const float t0 = cpu_seconds();
  // Keeps what stands before the first '>', and at most 1024 characters. Without a '>' the search
  // gives the largest possible position, so the 1024 decides.
  command_line = command_line.substr(0, std::min(command_line.find('>'), std::size_t{1024}));
  const bool directive_mode = command_line.find("-fil") != std::string::npos;
  Directive_Reader reader;
  std::string directive_file;
  if (directive_mode) {
    // The file is the word after -fil, wherever -fil stands.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (su::l_case(std::string(stripped(args[i]))).starts_with("-fil")) {
        // The loop stops one word early, so a -fil with nothing after it leaves the name empty and
        // is refused below.
        directive_file = std::string(stripped(args[i + 1]));
        break;
      }
    if (directive_file.empty()) {
      show_error(" Need the name of the file for Instructions!!");
      return Press_Enter_To_Finish(1);
    }
    std::error_code ec;
    if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(directive_file);
        !refusal.empty()) {
      show_error(" " + refusal);
      return Press_Enter_To_Finish(1);
    }
    if (!fs::is_regular_file(directive_file, ec)) {
      show_error(" File with instructions to run the program not found!");
      return Press_Enter_To_Finish(1);
    }
    if (fio::open_unit(directive_unit, directive_file, fio::Open_Mode::read, fio::File_Status::old) != 0) {
      show_error(" Problems when try to open the file with instructions to run the program!");
      return Press_Enter_To_Finish(1);
    }
    reader.unit = directive_unit;
  }
  // Opened after the checks of the directive file, so those faults appear on the console only. An
  // earlier log is replaced.
  if (fio::open_unit(log_unit, "odrin.log", fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    show_error("The run log odrin.log cannot be written in the working directory");
    return Press_Enter_To_Finish(1);
  }
  console("");
  console(" => PROGRAM  Odrin running ... ");
  console("");
  write_banner();
  log(" => Provided arguments in the command line: ");
  log("   " + command_line);

  // One object serves all commands of a directive file: what the parser does not set anew stays as
  // the command before left it.
  Run_Settings settings;
  bool refusals = false;  // some command of the directive file refused something
  for (;;) {
    if (directive_mode) {
      const Directive_Result r = Next_Directive(reader, command_line);
      if (r == Directive_Result::failed) {
        fio::close_unit(directive_unit);
        show_error(" Problems reading the instructions to run the program!");
        return end_with_failure();
      }
      if (r == Directive_Result::finished) {
        fio::close_unit(directive_unit);
        console(fio::fmt("(A,I2)", " => Number of processed lines: ", reader.processed));
        console(" => No more lines in " + directive_file + " to process");
        // A refusal in any earlier command decides the ending, even if the last command went well.
        return refusals ? end_with_failure() : finish_normally(t0);
      }
    }
    command_line = std::string(stripped(command_line));
    log(" => Final command line: ");
    log("   " + command_line);
    // Taken anew for each command, so the reading time reported belongs to that command alone.
    const float t1 = cpu_seconds();
    // A command that cannot be parsed ends the program, and the remaining directives are not run.
    if (Parse_Odrin_Arguments(command_line, settings) != 0) {
      Odrin_Usage();
      console(" => The input cmdline was: " + command_line);
      return end_with_failure();
    }
    const Run_Outcome outcome = retrieval_run(settings, t1);
    // These outcomes stop a directive run at once, whereas plain refusals are only remembered, so
    // that the commands after them still run.
    if (outcome == Run_Outcome::failed || outcome == Run_Outcome::information_refusals) return end_with_failure();
    // An information run ends the program with status 0, in directive mode too, and the lines
    // after it are not processed.
    if (outcome == Run_Outcome::information) return Press_Enter_To_Finish(0);
    if (outcome == Run_Outcome::refusals) refusals = true;
    if (!directive_mode) return refusals ? end_with_failure() : finish_normally(t0);
  }
}

}  // namespace odrin
