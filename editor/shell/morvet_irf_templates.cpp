// The instrumental-resolution templates: the file text of every resolution
// type, its reading back into the template's values, and dialog 305 that
// shows, creates and changes such files.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <span>
#include <fstream>
#include <sstream>
#include <string>

#include "morvet_shell.h"
#include "morvet_templates.h"
#include "tlvr_engine_control_file.h"  // Resolution_Keyword_Of_Line, Resolution_Job_Of_Values
#include "tlvr_engine_output.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace tlvr::editor {

namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
namespace su = tlvr::string_utilities;
namespace fio = tlvr::fortran_io;
namespace en = tlvr::engine;

namespace {

// Converts an instrumental-resolution template between its values and the text of its file.
// Irf_Template_Text writes the title line and then one of three blocks chosen by ireso: keyword
// lines for -1, 1, 2 and 3, a table of points for 4, and time-of-flight keywords for 5 and 6.
// Parse_Irf_Template takes the type from its caller and fills the same Irf_Values, where a switch
// beside each group of values says whether its line was present. Get_Irf_Type finds that type
// beforehand in the file's first line, so a change to what the writer puts out must be matched in
// the reading.
constexpr std::size_t first_line_width = 150;
// The words of job options 1 to 6 as the engine runs them: X-ray
// refinement, X-ray pattern calculation, neutron refinement and calculation,
// time-of-flight refinement and calculation.
constexpr std::array<std::string_view, 6> job_words = {"XR", "CRX", "NEUT", "NEUC", "TOF", "TOFC"};
// The engine's job for each option, and the job before a JOBT line that
// stands for none chosen.
constexpr std::array<int, 6> engine_jobs = {0, 2, 1, 3, -1, -3};
// Differs from every entry of engine_jobs, so if the engine's routine hands it back unchanged,
// job_option_of finds no match and gives option 0.
constexpr int no_engine_job = 99;
constexpr std::array<std::string_view, 6> geometry_words = {"BRAG", "DEBY", "SYNC", "PSD", "TRMB", "TRMF"};

// Options count from 1 in geometry_words, so these are SYNC, PSD and TRMF. The writer and the
// reader both ask here, which keeps them agreed on which words are followed by a number.
bool geometry_has_value(int option) { return option == 3 || option == 4 || option == 6; }

template <std::size_t N>
std::vector<float> list(const std::array<float, N>& a) {
  return {a.begin(), a.end()};
}

// The numbers of a free-format list (blanks or commas between them): the
// first `n`, or none when one of them is missing or not a number.
bool read_values(std::string_view text, std::size_t n, std::vector<float>& out) {
  // After a false return `out` may hold the values read before the faulty one, so callers use it
  // only on success.
  out.clear();
  std::size_t at = 0;
  while (out.size() < n) {
    // A run of separators counts as one: "1,,2" gives the two values 1 and 2. Text after the n-th
    // value is not looked at.
    at = text.find_first_not_of(" ,\t", at);
    if (at == std::string_view::npos) return false;
    // The last item has no separator behind it; the search then gives npos, which the minimum
    // turns into the end of the text.
    const std::size_t end = std::min(text.find_first_of(" ,\t", at), text.size());
    const std::string item(text.substr(at, end - at));
    char* stop = nullptr;
    const float x = std::strtof(item.c_str(), &stop);
    // The whole item must be a number: "1.5x" stops at the x and is refused, as are "inf", "nan"
    // and a value too large for a float.
    if (stop == item.c_str() || *stop != '\0' || !std::isfinite(x)) return false;
    out.push_back(x);
    at = end;
  }
  return true;
}

// Reads into a vector first and copies only when all N values are there, so a short or faulty line
// leaves the array's former values standing.
template <std::size_t N>
bool read_into(std::string_view text, std::array<float, N>& a) {
  std::vector<float> v;
  if (!read_values(text, N, v)) return false;
  std::copy(v.begin(), v.end(), a.begin());
  return true;
}

// The first word of the text, up to four characters, in upper case.
std::string word_of(std::string_view text) {
  text = text::stripped(text);
  // A text of one word has no separator and is taken whole, while one that begins with a comma
  // gives an empty word.
  std::string word(text.substr(0, std::min(text.find_first_of(" ,\t"), text.size())));
  word = su::u_case(word.substr(0, std::min<std::size_t>(word.size(), 4)));
  return word;
}

// Gives the position counted from 1, with 0 for a word not in the list. The comparison is exact,
// so the word must already be in upper case, as word_of returns it.
int option_of(std::string_view word, std::span<const std::string_view> words) {
  for (std::size_t k = 0; k < words.size(); ++k)
    if (word == words[k]) return static_cast<int>(k) + 1;
  return 0;
}

// The job option of a JOBT line's values: the job the engine reads from them
// in the block of the file's kind (0 when it reads none).
int job_option_of(std::string_view values, bool time_of_flight, int option) {
  // An option chosen by an earlier JOBT line is handed to the engine's routine as the job before
  // this line; option 5, for example, goes in as job -1.
  const int before = option >= 1 && option <= 6 ? engine_jobs[static_cast<std::size_t>(option - 1)] : no_engine_job;
  const int job = en::Resolution_Job_Of_Values(values, time_of_flight, before);
  // Turns the engine's job back into an option: job 1 stands at index 2 and so gives option 3.
  for (std::size_t k = 0; k < engine_jobs.size(); ++k)
    if (engine_jobs[k] == job) return static_cast<int>(k) + 1;
  return 0;
}

}  // namespace

// The inverse of the table lookup in Irf_Template_Text. Options count from 1, and a code outside
// the table gives 0, which that routine writes again as code 0.
int Irf_Profile_Option(int code) {
  for (std::size_t k = 0; k < irf_profile_codes.size(); ++k)
    if (irf_profile_codes[k] == code) return static_cast<int>(k) + 1;
  return 0;
}

// Each switch that is on adds a heading starting with "!", which the reader skips, and the line
// with the values. The decimals are fixed, so a value may come back rounded: a wavelength of
// 1.54056 is written with four decimals as 1.5406. A type without a block gets the title line
// alone.
std::string Irf_Template_Text(const Irf_Values& v) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += '\n';
  };
  std::string title(text::trimmed(v.title));
  // The type goes into the title because Irf_Type_Of_Line looks for it there; type 5 adds " ireso
  // 5". A title that already has the word is left as it stands.
  if (title.find("ireso") == std::string::npos) title += " ireso " + fio::fmt("(I4)", v.ireso);
  line(title);
  const bool cw = v.ireso >= -1 && v.ireso <= 3 && v.ireso != 0;
  const bool tof = v.ireso == 5 || v.ireso == 6;
  if ((cw || tof) && v.jobt) {
    line("!       JOBT");
    // Options count from 1, hence the subtraction. With no option chosen only the heading is
    // written.
    if (v.job >= 1 && v.job <= 6) line("JOBT " + std::string(job_words[static_cast<std::size_t>(v.job - 1)]));
  }
  if (cw) {
    if (v.prof) {
      const int code = v.prof_option >= 1 && v.prof_option <= 13
                           ? irf_profile_codes[static_cast<std::size_t>(v.prof_option - 1)]
                           : 0;
      // Option 10 goes out with zero shapes whatever v.shape holds. The zeros are still written
      // because the reader accepts a PROF line only with four numbers.
      const std::array<float, 3> shape = v.prof_option == 10 ? std::array<float, 3>{} : v.shape;
      line("!      Profile      Shape_1     Shape_2     Shape_3");
      line("PROF " + fio::fmt("(I6)", code) + "   " + fio::fmt("(3F12.4)", list(shape)));
    }
    if (v.wave) {
      line("!         Lambda_1    Lambda_2    Ratio");
      line("WAVE " + fio::fmt("(3F12.4)", list(v.wave_values)));
    }
    if (v.geom) {
      line("!   Geometry Type");
      if (v.geom_option >= 1 && v.geom_option <= 6) {
        std::string g = "GEOM " + std::string(geometry_words[static_cast<std::size_t>(v.geom_option - 1)]);
        if (geometry_has_value(v.geom_option)) g += " " + fio::fmt("(F12.4)", v.geom_value);
        line(g);
      }
    }
    if (v.thrg) {
      line("!         Th_min       Step        Th_max");
      line("THRG " + fio::fmt("(3F12.4)", list(v.thrg_values)));
    }
    if (v.cthm) {
      line("!       Cos(TwoThetaMonochromator)^2");
      line("CTHM " + fio::fmt("(F12.4)", v.cthm_value));
    }
    if (v.rkk) {
      line("!     Polarization factor");
      line("RKK " + fio::fmt("(F12.4)", v.rkk_value));
    }
    if (v.asym) {
      line("!         S_L         S_D");
      line("ASYM " + fio::fmt("(2F12.4)", list(v.asym_values)));
    }
    if (v.uvw) {
      // Only the heading depends on the type; the rows below hold six numbers either way.
      line(v.ireso == -1 ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst"
                         : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst");
      // With the switch on at least one row is written, even if uvw_rows is 0, and at most the two
      // that the reader keeps. The rows carry no keyword: their six numbers identify them.
      for (int r = 0; r < std::clamp(v.uvw_rows, 1, 2); ++r)
        line(fio::fmt("(6F12.5)", list(v.uvw_values[static_cast<std::size_t>(r)])));
    }
  } else if (v.ireso == 4) {
    line("!   Points");
    // The count comes on a line of its own before the points. The reader tells the two apart by
    // the number of values, one against three.
    line(fio::fmt("(I4)", static_cast<int>(v.points.size())));
    line("!     2-Theta     Gaussian-HW   Lorentzian-HW");
    for (const auto& p : v.points) line(fio::fmt("(F15.4,2F15.6)", p[0], p[1], p[2]));
  } else if (tof) {
    if (v.twoth) {
      line("!     TwoThetaBank");
      line("TWOTH " + fio::fmt("(F14.5)", v.twoth_value));
    }
    if (v.tofrg) {
      line("!         Tof_min       Step        Tof_max");
      line("TOFRG " + fio::fmt("(3F12.4)", list(v.tofrg_values)));
    }
    if (v.d2tof) {
      // Type 6 carries one coefficient where type 5 carries two; the reader asks for the same
      // number and sets the second to zero for type 6.
      if (v.ireso == 5) {
        line("!      Dtt1_i         Dtt2_i");
        line("D2TOF " + fio::fmt("(2F14.5)", list(v.d2tof_values)));
      } else {
        line("!      Dtt1_i");
        line("D2TOF " + fio::fmt("(F14.5)", v.d2tof_values[0]));
      }
    }
    // The repeat count of the format comes from the number of values, so four values are written
    // with "(4F14.5)".
    const auto block = [&line](bool on, std::string_view comment, std::string_view key, const std::vector<float>& values) {
      if (!on) return;
      line(comment);
      line(std::string(key) + fio::fmt("(" + std::to_string(values.size()) + "F14.5)", values));
    };
    block(v.sigma, "!      Sig2_i        Sig1_i        Sig0_i", "SIGMA ", list(v.sigma_values));
    block(v.gamma, "!      Gamma2_i      Gamma1_i      Gamma0_i", "GAMMA ", list(v.gamma_values));
    block(v.d2tot, "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i", "D2TOT ", list(v.d2tot_values));
    block(v.alfbe, "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i", "ALFBE ", list(v.alfbe_values));
    block(v.alfbt, "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i", "ALFBT ", list(v.alfbt_values));
  }
  return out;
}

// Reports no failure: a line that cannot be read leaves its values alone, and an empty text
// returns just the type. The order of the lines after the title is free, since each is recognised
// by its keyword or its count of numbers.
Irf_Values Parse_Irf_Template(std::string_view text, int ireso) {
  Irf_Values v;
  v.ireso = ireso;
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line)) return v;
  // Lines of a file with CR LF endings keep the CR after getline; it would otherwise become part
  // of the title.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  v.title = std::string(text::stripped(line));
  // -1 means that no count line was seen, unlike a declared 0, which empties the list of points at
  // the end.
  int declared_points = -1;
  const bool time_of_flight = ireso == 5 || ireso == 6;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view adjusted = text::stripped(line);
    if (adjusted.empty() || adjusted.front() == '!' || adjusted.front() == '#') continue;
    // Keywords as the engine recognises them in a block of this kind.
    const en::Resolution_Keyword_Line keyword = en::Resolution_Keyword_Of_Line(adjusted, time_of_flight);
    const std::string key(keyword.keyword);
    const std::string_view rest = keyword.values;
    if (key == "JOBT") {
      v.jobt = true;
      v.job = job_option_of(rest, time_of_flight, v.job);
    } else if (key == "PROF") {
      std::vector<float> n;
      // The code and all three shapes must be present; otherwise the line changes nothing.
      if (read_values(rest, 4, n)) {
        v.prof = true;
        v.prof_option = Irf_Profile_Option(static_cast<int>(n[0]));
        v.shape = {n[1], n[2], n[3]};
      }
    } else if (key == "THRG") {
      // The switch takes the result of the reading, so with repeated lines the last one decides
      // whether it is on.
      v.thrg = read_into(rest, v.thrg_values);
    } else if (key == "WAVE") {
      v.wave = read_into(rest, v.wave_values);
    } else if (key == "CTHM") {
      std::array<float, 1> x{};
      // The assignment inside the condition sets the switch as well; the value changes only when
      // the number was read.
      if ((v.cthm = read_into(rest, x))) v.cthm_value = x[0];
    } else if (key == "RKK") {
      std::array<float, 1> x{};
      if ((v.rkk = read_into(rest, x))) v.rkk_value = x[0];
    } else if (key == "ASYM") {
      v.asym = read_into(rest, v.asym_values);
    } else if (key == "GEOM") {
      const std::string word = word_of(rest);
      // An unknown word still switches the geometry on, with option 0.
      v.geom = !word.empty();
      v.geom_option = option_of(word, geometry_words);
      if (geometry_has_value(v.geom_option)) {
        const std::string_view after = text::stripped(rest);
        std::array<float, 1> x{};
        // For "SYNC 0.95" the text from the blank onwards is read. With the word alone the start
        // is held at the text's end, because substr throws beyond it; nothing is read and
        // geom_value stays.
        if (read_into(after.substr(std::min(after.size(), after.find_first_of(" ,\t"))), x)) v.geom_value = x[0];
      }
    } else if (key == "D2TOF") {
      std::vector<float> n;
      if (read_values(rest, ireso == 5 ? 2 : 1, n)) {
        v.d2tof = true;
        v.d2tof_values = {n[0], n.size() > 1 ? n[1] : 0.0f};
      }
    } else if (key == "TWOTH") {
      std::array<float, 1> x{};
      if ((v.twoth = read_into(rest, x))) v.twoth_value = x[0];
    } else if (key == "TOFRG") {
      v.tofrg = read_into(rest, v.tofrg_values);
    } else if (key == "SIGMA") {
      v.sigma = read_into(rest, v.sigma_values);
    } else if (key == "GAMMA") {
      v.gamma = read_into(rest, v.gamma_values);
    } else if (key == "D2TOT") {
      v.d2tot = read_into(rest, v.d2tot_values);
    } else if (key == "ALFBE") {
      v.alfbe = read_into(rest, v.alfbe_values);
    } else if (key == "ALFBT") {
      v.alfbt = read_into(rest, v.alfbt_values);
    } else if (!key.empty()) {
      // A keyword of the engine's that the template does not show.
    } else {
      std::array<float, 8> numbers{};
      std::array<int, 8> integers{};
      int count = 0;
      su::getnum(adjusted, numbers, integers, count);
      su::init_err_string();
      // The values themselves read as the keyword lines' are (to the last
      // bit); a line whose values do not read whole from its start (a word
      // that is no keyword, such as one in lower case) gives nothing.
      std::vector<float> exact;
      // The count is checked before it is used as a size, since both buffers hold eight numbers.
      if (count < 1 || count > 8 || !read_values(adjusted, static_cast<std::size_t>(count), exact)) continue;
      std::copy(exact.begin(), exact.end(), numbers.begin());
      // The number of values decides what the line is: one is the count of points, three a point,
      // six a row of the width parameters. Other counts are passed over, and so is a third row of
      // six.
      if (count == 1) {
        declared_points = std::clamp(integers[0], 0, max_irf_points);
      } else if (count == 3) {
        if (static_cast<int>(v.points.size()) < max_irf_points) v.points.push_back({numbers[0], numbers[1], numbers[2]});
      } else if (count == 6 && v.uvw_rows < 2) {
        v.uvw = true;
        std::copy_n(numbers.begin(), 6, v.uvw_values[static_cast<std::size_t>(v.uvw_rows)].begin());
        ++v.uvw_rows;
      }
    }
  }
  // Done after the loop so that every point has been read first. The list is only shortened: with
  // 10 declared and 7 read, the 7 stay.
  if (declared_points >= 0 && static_cast<int>(v.points.size()) > declared_points)
    v.points.resize(static_cast<std::size_t>(declared_points));
  return v;
}

// Looks for the lower-case word in the first 150 characters only. Exactly one number must be
// counted in what cutst leaves; none, or two and more, gives 0.
int Irf_Type_Of_Line(std::string_view line) {
  line = line.substr(0, std::min(line.size(), first_line_width));
  const std::size_t at = line.find("ireso");
  if (at == std::string_view::npos) return 0;
  std::string rest(line.substr(at));
  su::cutst(rest);
  std::array<float, 4> numbers{};
  std::array<int, 4> integers{};
  int count = 0;
  su::getnum(rest, numbers, integers, count);
  su::init_err_string();
  return count == 1 ? integers[0] : 0;
}

// 0 stands both for a file that cannot be read and for a line without a type; `readable`, which
// may be null, tells them apart. An empty file counts as not readable, because getline gets no
// line from it.
int Get_Irf_Type(const std::string& file, bool* readable) {
  std::ifstream in(file);
  std::string line;
  const bool read = in && static_cast<bool>(std::getline(in, line));
  if (readable) *readable = read;
  if (!read) return 0;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Irf_Type_Of_Line(line);
}

}  // namespace tlvr::editor
