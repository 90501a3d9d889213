// The current instrument: its definition file read keyword by keyword, the
// orientation matrix stored with its inverse, the instrument written back as
// a definition file or a listing, a definition file updated in place with a
// new wavelength and orientation, and the built-in default instruments.
#include <algorithm>  // min
#include <cctype>     // isdigit
#include <cmath>      // abs
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>  // move
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"  // determ_a_r, invert_sp
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::numor_data {

namespace fio = tlvr::fortran_io;

namespace {

// Lines of a definition file are taken with this many characters.
constexpr std::size_t instrument_line_width = 120;
constexpr std::size_t info_width = 80;
constexpr std::size_t name_width = 12;
constexpr std::size_t geom_width = 15;
constexpr std::size_t bl_frame_width = 6;
constexpr std::size_t units_width = 4;
constexpr std::size_t det_type_width = 30;
// Pixel counts of a file without DIM_XY.
constexpr int default_pixels = 32;
// An efficiency table a definition file may ask for holds at most this many
// pixels; larger counts are taken as damage, not as a detector.
constexpr long long most_detector_pixels = 1LL << 26;
// Detectors of more pixels than this in either direction get no efficiency
// block in the keyword form.
constexpr int widest_written_detector = 512;
// Orientations whose determinant is smaller in magnitude are singular.
constexpr float singular_determinant = 1.0e-5f;

constexpr std::string_view singular_message = "Singular UB or Setting Matrix";

void fail(std::string_view message) { raise_error(err_numor, err_numor_message, message); }

Matrix3 identity() { return {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}; }

Matrix3 product(const Matrix3& a, const Matrix3& b) {
  Matrix3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}

bool is_laue(const Instrument_Setup_Type& instrument) { return instrument.geom.find("Laue") != std::string::npos; }

// A line of a definition file: its keyword, upper-cased, and the text after
// the blank that ends it; comments and blank lines have no keyword. `lead`
// is where the keyword starts, `value_start` the position after its blank.
struct Keyword_Line {
  std::string keyword;
  std::string_view value;
  std::size_t lead = 0;
  std::size_t value_start = 0;
};

Keyword_Line keyword_line(std::string_view line) {
  Keyword_Line k;
  if (line.size() > instrument_line_width) line = line.substr(0, instrument_line_width);
  while (k.lead < line.size() && line[k.lead] == ' ') ++k.lead;
  const std::string_view rest = text::trimmed(line.substr(k.lead));
  if (rest.empty() || rest[0] == '!' || rest[0] == '#') return k;
  const std::size_t blank = rest.find(' ');
  k.keyword = string_utilities::u_case(rest.substr(0, blank));
  k.value_start = blank == std::string_view::npos ? line.size() : k.lead + blank + 1;
  k.value = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return k;
}

// A text value: leading blanks removed, cut to its field.
std::string text_value(std::string_view value, std::size_t width) { return text::cut_to(text::stripped(value), width); }

// Numbers of a value in free format; anything after those needed is ignored.
template <class... T>
bool numbers(std::string_view value, T&... out) {
  return fio::read_list(value, out...) == 0;
}

// The definition file read line by line, and row by row for the blocks.
class Definition_File {
 public:
  bool open(const std::string& name) { return unit_.open(name); }
  bool next_line(std::string& line) { return fio::read_record(unit_.unit(), line) == 0; }
  // One row of a block: its values from the next line on, over as many lines
  // as they need; the rest of the row's last line is passed over.
  template <class... T>
  bool row(T&... out) {
    return fio::read_list(unit_.unit(), out...) == 0;
  }

 private:
  detail::Read_Unit unit_;
};

// What one read has seen so far, beside the record itself.
struct Read_State {
  int angular_count = 0;
  int displacement_count = 0;
  int horizontal_pixels = default_pixels;
  int vertical_pixels = default_pixels;
  bool ub_given = false;
  bool setting_given = false;
  bool alphas_given = false;
  bool wave_given = false;
  float wave = 0.0f;
  Matrix3 ub{};
  Matrix3 setting{};
};

// Reads the rows of a block of motors: name, minimum, maximum, offset.
template <std::size_t N>
bool read_motors(Definition_File& file, int count, std::array<std::string, N>& names,
                 std::array<std::array<float, 2>, N>& limits, std::array<float, N>& offsets) {
  for (int j = 1; j <= count; ++j) {
    std::string name;
    float low = 0.0f, high = 0.0f, offset = 0.0f;
    if (!file.row(name, low, high, offset)) return false;
    at1(names, j) = text::cut_to(name, motor_name_width);
    at1(limits, j) = {low, high};
    at1(offsets, j) = offset;
  }
  return true;
}

// Handles one keyword line into the instrument being read; the error suffix
// of the keyword on failure, "" on success.
std::string handle_keyword(const Keyword_Line& k, Definition_File& file, Read_State& state,
                           Instrument_Setup_Type& instrument) {
  const std::string_view value = k.value;
  const std::string& key = k.keyword;
  if (key == "INFO") {
    instrument.info = text_value(value, info_width);
  } else if (key == "NAME") {
    instrument.name_instrm = text_value(value, name_width);
  } else if (key == "GEOM") {
    const std::string window = text::pad_to(text::stripped(value), geom_width);
    int code = 0;
    if (!numbers(window, code)) return ", reading the geometry code";
    instrument.geom_code = code;
    const std::size_t blank = window.find(' ');
    instrument.geom = blank == std::string::npos ? std::string() : text_value(window.substr(blank + 1), geom_width);
  } else if (key == "BLFR") {
    instrument.bl_frame = text_value(value, bl_frame_width);
  } else if (key == "DIST_UNITS") {
    instrument.dist_units = text_value(value, units_width);
  } else if (key == "ANGL_UNITS") {
    instrument.angl_units = text_value(value, units_width);
  } else if (key == "DET_TYPE") {
    instrument.det_type = text_value(value, det_type_width);
    instrument.ipsd = 2;
    const std::size_t at = instrument.det_type.find("ipsd");
    if (at != std::string::npos) {
      int code = 0;
      if (!numbers(std::string_view(instrument.det_type).substr(at + 4), code))
        return ", reading the type of detector (ipsd)";
      instrument.ipsd = code;
    }
  } else if (key == "DIST_DET") {
    float d = 0.0f;
    if (!numbers(value, d)) return ", reading the distance sample-detector";
    instrument.dist_sdetr = d;
  } else if (key == "WAVE") {
    float w = 0.0f;
    if (!numbers(value, w)) return ", reading the wavelength";
    instrument.lambda_min = instrument.lambda_max = w;
    state.wave = w;
    state.wave_given = true;
  } else if (key == "WAVE_LIMITS") {
    float low = 0.0f, high = 0.0f;
    if (!numbers(value, low, high)) return ", reading the wavelength limits";
    instrument.lambda_min = low;
    instrument.lambda_max = high;
    state.wave = (high - low) * 0.5f;
    state.wave_given = true;
  } else if (key == "DIM_XY") {
    if (state.alphas_given) return ", the dimensions of the detector come after its efficiencies";
    float h_size = 0.0f, v_size = 0.0f;
    int h_pixels = 0, v_pixels = 0;
    if (!numbers(value, h_size, v_size, h_pixels, v_pixels)) return ", reading the dimensions of the detector";
    if (h_pixels > 0 && v_pixels > 0 &&
        static_cast<long long>(h_pixels) * static_cast<long long>(v_pixels) > most_detector_pixels)
      return ", reading the dimensions of the detector";
    instrument.horiz_size = h_size;
    instrument.vert_size = v_size;
    instrument.horiz_pxel = state.horizontal_pixels = h_pixels;
    instrument.vert_pxel = state.vertical_pixels = v_pixels;
  } else if (key == "GAPS_DET") {
    float anode = 0.0f, cathode = 0.0f;
    if (!numbers(value, anode, cathode)) return ", reading the gaps between anodes and between cathodes";
    instrument.anode_gap = anode;
    instrument.cathode_gap = cathode;
  } else if (key == "UBMAT") {
    for (std::array<float, 3>& row : state.ub)
      if (!file.row(row)) return ", reading the UB-matrix";
    state.ub_given = true;
  } else if (key == "SETTING") {
    std::array<float, 9> v{};
    if (!numbers(value, v)) return ", reading the setting vectors";
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) instrument.setting[i][j] = v[3 * j + i];
    state.setting = instrument.setting;
    state.setting_given = true;
  } else if (key == "NUM_ANG") {
    int n = 0;
    if (numbers(value, n)) {
      if (n > max_angular_motors) return ", the number of angular motors is above 15";
      instrument.num_ang = n;
    }
    state.angular_count = instrument.num_ang;
  } else if (key == "NUM_DISP") {
    int n = 0;
    if (numbers(value, n)) {
      if (n > max_displacement_motors) return ", the number of displacement motors is above 10";
      instrument.num_disp = n;
    }
    state.displacement_count = instrument.num_disp;
  } else if (key == "ANG_LIMITS") {
    if (state.angular_count == 0) return ", Number of angular motors missing!";
    if (!read_motors(file, state.angular_count, instrument.ang_names, instrument.ang_limits, instrument.ang_offsets))
      return ", reading the angular limits";
  } else if (key == "DISP_LIMITS") {
    if (state.displacement_count == 0) return ", Number of displacement motors missing!";
    if (!read_motors(file, state.displacement_count, instrument.disp_names, instrument.disp_limits,
                     instrument.disp_offsets))
      return ", reading the displacement limits";
  } else if (key == "DET_OFF") {
    std::array<float, 3> offsets{};
    if (!numbers(value, offsets)) return ", reading the detector offsets";
    instrument.det_offset = offsets;
  } else if (key == "DET_ALPHAS") {
    // Row h holds the efficiencies of horizontal pixel h over the vertical pixels.
    instrument.det_alphas.allocate(state.horizontal_pixels, state.vertical_pixels, 1.0f);
    state.alphas_given = true;
    std::vector<float> row(static_cast<std::size_t>(instrument.det_alphas.columns));
    for (int h = 1; h <= instrument.det_alphas.rows; ++h) {
      if (!file.row(row)) return ", reading the efficiency of 2D-detector";
      for (int v = 1; v <= instrument.det_alphas.columns; ++v) instrument.det_alphas(h, v) = at1(row, v);
    }
  }
  return "";
}

// The orientation state as one value: what Store_Instrument_UB and
// Read_Current_Instrm put in place together. The value-initialised one is
// no orientation, as at program start.
struct Orientation {
  bool set = false;
  float wave = 0.0f;
  Matrix3 ub{};
  Matrix3 inverse{};
  Matrix3 setting{};
};

// The orientation setting x ub (ub alone without a setting) with its
// inverse and wavelength; none when its determinant is too small.
std::optional<Orientation> orientation_of(float wave, const Matrix3& ub, std::optional<Matrix3> setting) {
  const Matrix3 t = setting ? product(*setting, ub) : ub;
  if (std::abs(math_3d::determ_a_r(t)) < singular_determinant) return std::nullopt;
  return Orientation{true, wave, t, math_3d::invert_sp(t), setting.value_or(identity())};
}

void put_orientation(const Orientation& o) {
  Current_UB_Set = o.set;
  Current_UB_Wave = o.wave;
  Current_UB = o.ub;
  Current_UB_Inv = o.inverse;
  Current_Setting = o.setting;
}

// What a read starts from: the record of program start with the detector
// offsets, the motor limits, the wavelength limits (0.5) and the setting
// (the identity) of every read.
Instrument_Setup_Type instrument_read_start() {
  Instrument_Setup_Type instrument;
  instrument.lambda_min = instrument.lambda_max = 0.5f;
  instrument.setting = identity();
  return instrument;
}

// ---- Writing ---------------------------------------------------------------------

// A text written whole in its field, trailing blanks included.
std::string field(std::string_view text, std::size_t width) { return text::pad_to(text, width); }

// det_type without the " ipsd <code>" group it ends with, when it ends with one.
std::string det_type_without_code(std::string_view det_type) {
  std::string_view t = text::trimmed(det_type);
  std::size_t end = t.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(t[end - 1]))) --end;
  if (end == t.size()) return std::string(t);
  std::size_t sign = end;
  if (sign > 0 && (t[sign - 1] == '-' || t[sign - 1] == '+')) --sign;
  const std::string_view head = text::trimmed(t.substr(0, sign));
  if (!head.ends_with("ipsd")) return std::string(t);
  return std::string(text::trimmed(head.substr(0, head.size() - 4)));
}

// The code the " ipsd <code>" group of det_type states, when it ends with one.
std::optional<int> det_type_code(std::string_view det_type) {
  const std::string base = det_type_without_code(det_type);
  if (base == text::trimmed(det_type)) return std::nullopt;
  const std::size_t at = det_type.rfind("ipsd");
  const fio::Runtime_Error_Kept kept;
  int code = 0;
  if (at == std::string_view::npos || fio::read_list(det_type.substr(at + 4), code) != 0) return std::nullopt;
  return code;
}

void write_keyword_form(int unit) {
  const Instrument_Setup_Type& in = Current_Instrm;
  const bool laue = is_laue(in);
  const auto out = [unit](const std::string& line) { fio::write_record(unit, line); };
  out("INFO " + field(in.info, info_width));
  out("NAME " + field(in.name_instrm, name_width));
  out("GEOM " + fio::fmt("(I3)", in.geom_code) + "  " + field(in.geom, geom_width));
  out("BLFR " + field(in.bl_frame, bl_frame_width));
  out("DIST_UNITS " + field(in.dist_units, units_width));
  out("ANGL_UNITS " + field(in.angl_units, units_width));
  // A type that already states the code is written as it stands, so that a
  // file written and read back keeps its type; any other gets the group.
  if (det_type_code(in.det_type) == in.ipsd)
    out("DET_TYPE " + std::string(text::trimmed(in.det_type)));
  else
    out("DET_TYPE " + det_type_without_code(in.det_type) + " ipsd " + fio::fmt("(I3)", in.ipsd));
  out("DIST_DET " + fio::fmt("(F8.3)", in.dist_sdetr));
  if (laue) {
    out("LAMBDA_MIN: " + fio::fmt("(F8.3)", in.lambda_min));
    out("LAMBDA_MAX: " + fio::fmt("(F8.3)", in.lambda_max));
  }
  out("DIM_XY " + fio::fmt("(2F8.3,2I5)", in.horiz_size, in.vert_size, in.horiz_pxel, in.vert_pxel));
  out("GAPS_DET " + fio::fmt("(2F8.4)", in.anode_gap, in.cathode_gap));
  out("WAVE " + fio::fmt("(F8.5)", Current_UB_Wave));
  if (!laue) {
    out("UBMAT");
    for (const auto& row : Current_UB) out(fio::fmt("(3F14.9)", row));
  }
  std::array<float, 9> setting{};
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 3; ++i) setting[3 * j + i] = in.setting[i][j];
  out("SETTING " + fio::fmt("(9F6.1)", setting));
  out("NUM_ANG  " + fio::fmt("(I4)", in.num_ang));
  out("NUM_DISP " + fio::fmt("(I4)", in.num_disp));
  const auto motor = [&out](const std::string& name, const std::array<float, 2>& limits, float offset) {
    out("      " + field(name, motor_name_width) + fio::fmt("(2F8.2,F10.4)", limits[0], limits[1], offset));
  };
  out("ANG_LIMITS");
  for (int j = 1; j <= std::min(in.num_ang, max_angular_motors); ++j)
    motor(at1(in.ang_names, j), at1(in.ang_limits, j), at1(in.ang_offsets, j));
  if (in.num_disp > 0) {
    out("DISP_LIMITS");
    for (int j = 1; j <= std::min(in.num_disp, max_displacement_motors); ++j)
      motor(at1(in.disp_names, j), at1(in.disp_limits, j), at1(in.disp_offsets, j));
  }
  out("DET_OFF " + fio::fmt("(3F10.4)", in.det_offset));
  if (!laue && in.vert_pxel <= widest_written_detector && in.horiz_pxel <= widest_written_detector) {
    out("DET_ALPHAS");
    // Row h: horizontal pixel h over the vertical pixels, as the reader takes it.
    std::vector<float> row(static_cast<std::size_t>(std::max(in.vert_pxel, 0)));
    for (int h = 1; h <= in.horiz_pxel; ++h) {
      for (int v = 1; v <= in.vert_pxel; ++v) at1(row, v) = in.det_alphas.holds(h, v) ? in.det_alphas(h, v) : 1.0f;
      out(row.empty() ? std::string() : fio::fmt("(" + std::to_string(row.size()) + "F8.4)", row));
    }
  }
}

void write_listing(int unit) {
  const Instrument_Setup_Type& in = Current_Instrm;
  const bool laue = is_laue(in);
  const auto out = [unit](const std::string& line) { fio::write_record(unit, line); };
  const std::string rule = " " + std::string(75, '-');
  const std::string units = field(in.dist_units, units_width);
  out(rule);
  out(" ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  out(rule);
  out(" ");
  out("        INFO: " + field(in.info, info_width));
  out("        NAME: " + field(in.name_instrm, name_width));
  out("        GEOM: " + field(in.geom, geom_width));
  out("    BL_FRAME: " + field(in.bl_frame, bl_frame_width));
  out("  DIST_UNITS: " + units);
  out("  ANGL_UNITS: " + field(in.angl_units, units_width));
  out("    DET_TYPE: " + field(in.det_type, det_type_width));
  out("  DIST_SDETR: " + fio::fmt("(F8.3)", in.dist_sdetr) + " " + units);
  if (laue) {
    out("  LAMBDA_MIN: " + fio::fmt("(F8.3)", in.lambda_min) + " Angstroms");
    out("  LAMBDA_MAX: " + fio::fmt("(F8.3)", in.lambda_max) + " Angstroms");
  }
  out("  HORIZ_SIZE: " + fio::fmt("(F8.3)", in.horiz_size) + " " + units);
  out("   VERT_SIZE: " + fio::fmt("(F8.3)", in.vert_size) + " " + units);
  out("   ANODE_GAP: " + fio::fmt("(F8.3)", in.anode_gap) + " " + units);
  out(" CATHODE_GAP: " + fio::fmt("(F8.3)", in.cathode_gap) + " " + units);
  out("  HORIZ_PXEL: " + fio::fmt("(I5)", in.horiz_pxel));
  out("   VERT_PXEL: " + fio::fmt("(I5)", in.vert_pxel));
  const auto motor = [&out](const std::string& name, const std::array<float, 2>& limits, float offset) {
    out("         " + field(name, motor_name_width) + fio::fmt("(3F9.3)", limits[0], limits[1], offset));
  };
  if (in.num_ang > 0) {
    out("  NUMBER_ANG: " + fio::fmt("(I5)", in.num_ang));
    out("  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
    for (int j = 1; j <= std::min(in.num_ang, max_angular_motors); ++j)
      motor(at1(in.ang_names, j), at1(in.ang_limits, j), at1(in.ang_offsets, j));
  }
  if (in.num_disp > 0) {
    out("  NUMBER_DISP: " + fio::fmt("(I5)", in.num_disp));
    out("  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ");
    for (int j = 1; j <= std::min(in.num_disp, max_displacement_motors); ++j)
      motor(at1(in.disp_names, j), at1(in.disp_limits, j), at1(in.disp_offsets, j));
  }
  out("  DET_OFFSET: " + fio::fmt("(3F8.2)", in.det_offset));
  for (std::size_t j = 0; j < 3; ++j)
    out("   e" + std::to_string(j + 1) + "_COMPNT: " +
        fio::fmt("(3F8.3)", in.setting[0][j], in.setting[1][j], in.setting[2][j]));
  out(" ");
  out("       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
  out(rule);
  out(" ");
  for (std::size_t i = 0; i < 3; ++i)
    out("  " + fio::fmt("(3F11.6)", Current_UB[i]) + std::string(8, ' ') + fio::fmt("(3F11.5)", Current_UB_Inv[i]));
  out(" ");
  if (!laue) out("  WAVELENGTH:" + fio::fmt("(F8.4)", Current_UB_Wave) + " angstroms");
}

// ---- Rewriting a definition file ---------------------------------------------------

// The file's bytes cut into lines: each line without its '\n', and whether
// the last line ended with one.
struct File_Lines {
  std::vector<std::string> lines;
  bool final_newline = false;
};

File_Lines split_lines(const std::string& bytes) {
  File_Lines f;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t nl = bytes.find('\n', start);
    if (nl == std::string::npos) {
      f.lines.push_back(bytes.substr(start));
      return f;
    }
    f.lines.push_back(bytes.substr(start, nl - start));
    start = nl + 1;
  }
  f.final_newline = !bytes.empty();
  return f;
}

// The line as the keyword search sees it: without a carriage return.
std::string_view line_content(std::string_view line) {
  return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// Replaces the content of a line, keeping its carriage return.
void replace_content(std::string& line, const std::string& content) {
  const bool cr = line.ends_with('\r');
  line = content;
  if (cr) line += '\r';
}

bool write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------

void Store_Instrument_UB(float wave, const Matrix3& ub, std::optional<Matrix3> setting) {
  const std::optional<Orientation> o = orientation_of(wave, ub, setting);
  if (!o) return fail(singular_message);
  put_orientation(*o);
}

void Read_Current_Instrm(std::string_view file_name) {
  const std::string name(text::trimmed(file_name));
  Definition_File file;
  if (!file.open(name)) return fail("Error opening the file: " + name);

  // The instrument and its orientation are read aside and put in place
  // whole, so that a refused file changes nothing and a good one holds what
  // it gives and the start values, never a field of the file before.
  Instrument_Setup_Type instrument = instrument_read_start();
  Read_State state;
  std::string line;
  while (file.next_line(line)) {
    const Keyword_Line k = keyword_line(line);
    if (k.keyword.empty()) continue;
    const std::string suffix = handle_keyword(k, file, state, instrument);
    if (!suffix.empty()) return fail("Error in file: " + name + suffix);
  }

  Orientation orientation;
  if (state.ub_given) {
    const std::optional<Orientation> o =
        orientation_of(state.wave_given ? state.wave : instrument.lambda_min, state.ub,
                       state.setting_given ? std::optional<Matrix3>(state.setting) : std::nullopt);
    if (!o) return fail("Error in file: " + name + ", " + std::string(singular_message));
    orientation = *o;
  }
  if (!state.alphas_given && !is_laue(instrument))
    instrument.det_alphas.allocate(state.horizontal_pixels, state.vertical_pixels, 1.0f);
  Current_Instrm = std::move(instrument);
  put_orientation(orientation);
  Current_Instrm_Set = true;
}

// ---- Writing -------------------------------------------------------------------------

void Print_Instrument_Setup(std::optional<int> unit, bool keyword_form) {
  const int u = unit.value_or(fio::stdout_unit);
  if (keyword_form)
    write_keyword_form(u);
  else
    write_listing(u);
}

void Rewrite_Instrument_File(std::string_view file_name, float wave, const Matrix3& ub) {
  if (!Current_Instrm_Set) return fail(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
  const std::string name(text::trimmed(file_name));
  std::ifstream in(name, std::ios::binary);
  if (!in) return fail("Error opening the file: " + name + " => ZERO lines found!");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("Error opening the file: " + name);
  in.close();
  File_Lines file = split_lines(bytes);
  if (file.lines.empty()) return fail("Error opening the file: " + name + " => ZERO lines found!");

  // The first WAVE line and the first UBMAT line, comments passed over.
  int wave_line = 0, ub_line = 0;
  std::size_t wave_value = 0;
  for (int i = 1; i <= static_cast<int>(file.lines.size()) && (wave_line == 0 || ub_line == 0); ++i) {
    const Keyword_Line k = keyword_line(line_content(at1(file.lines, i)));
    if (k.keyword == "WAVE") {
      wave_line = i;
      wave_value = k.value_start;
    } else if (k.keyword == "UBMAT") {
      ub_line = i;
    }
  }
  if (wave_line == 0) return fail("Error in file: " + name + ", no WAVE line to rewrite");
  if (ub_line == 0 || ub_line + 3 > static_cast<int>(file.lines.size()))
    return fail("Error in file: " + name + ", no UBMAT line followed by three rows");
  // The reader would refuse the orientation: nothing is changed.
  if (std::abs(math_3d::determ_a_r(product(Current_Instrm.setting, ub))) < singular_determinant)
    return fail(singular_message);

  if (!write_bytes(name + ".bak", bytes)) return fail("Error opening the backup file: " + name + ".bak");

  std::string& w = at1(file.lines, wave_line);
  const std::string_view content = line_content(w);
  std::string head(content.substr(0, std::min(wave_value, content.size())));
  if (head.size() < wave_value) head.resize(wave_value, ' ');
  if (!head.ends_with(' ')) head += ' ';  // a WAVE line without a value
  replace_content(w, head + fio::fmt("(F10.5)", wave));
  for (int i = 1; i <= 3; ++i) replace_content(at1(file.lines, ub_line + i), fio::fmt("(3F12.7)", ub[zero_based(i)]));

  std::string updated;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    updated += file.lines[i];
    if (i + 1 < file.lines.size() || file.final_newline) updated += '\n';
  }
  // Written beside the file and renamed over it, so that a failed write
  // leaves the old file in place.
  const std::filesystem::path target(name);
  const std::filesystem::path temporary = target.string() + ".new";
  std::error_code ec;
  if (!write_bytes(temporary, updated)) {
    std::filesystem::remove(temporary, ec);
    return fail("Error updating the file: " + name);
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return fail("Error updating the file: " + name);
  }
  Store_Instrument_UB(wave, ub, Current_Instrm.setting);
}

// ---- Defaults --------------------------------------------------------------------------

void Default_Instrument_Setup(bool laue, std::optional<std::array<float, 2>> limits) {
  // Built whole from the start values, as a read is, and put in place with
  // its orientation.
  Instrument_Setup_Type in;
  in.setting = identity();
  struct Motor {
    const char* name;
    float low, high;
  };
  const Motor laue_motors[] = {{"Gamma", 2.0f, 175.0f}, {"Omega", 1.0f, 49.0f}, {"Chi", 77.0f, 202.0f}, {"Phi", -180.0f, 180.0f}};
  const Motor four_circle_motors[] = {
      {"2Theta", 2.0f, 130.0f}, {"Omega", 1.0f, 49.0f}, {"Chi", 77.0f, 202.0f}, {"Phi", -180.0f, 180.0f}};
  in.bl_frame = "z-up";
  in.dist_units = "mm";
  in.angl_units = "deg";
  in.det_type = "Flat_rect";
  in.ipsd = 2;
  in.dist_sdetr = 488.0f;
  in.num_ang = 4;
  in.num_disp = 0;
  float wave = 0.0f;
  if (laue) {
    in.info = "Default Laue diffractrometer";
    in.name_instrm = "LaueDiff";
    in.geom = "Laue";
    in.geom_code = 3;
    in.horiz_size = 256.0f;
    in.vert_size = 198.0f;
    in.anode_gap = in.cathode_gap = 0.0f;
    in.horiz_pxel = 2560;
    in.vert_pxel = 1980;
    const std::array<float, 2> l = limits.value_or(std::array<float, 2>{0.7f, 5.5f});
    in.lambda_min = l[0];
    in.lambda_max = l[1];
    wave = 2.0f;
  } else {
    in.info = "Default 4-cercles diffractrometer";
    in.name_instrm = "4C-Diff";
    in.geom = text::cut_to("4C-Diff High-Chi, Eulerian cradle", geom_width);
    in.geom_code = 2;
    in.horiz_size = in.vert_size = 64.0f;
    in.anode_gap = in.cathode_gap = 2.0f;
    in.horiz_pxel = in.vert_pxel = 32;
    wave = 0.71f;
  }
  const Motor* motors = laue ? laue_motors : four_circle_motors;
  for (int j = 1; j <= 4; ++j) {
    const Motor& m = motors[zero_based(j)];
    at1(in.ang_names, j) = m.name;
    at1(in.ang_limits, j) = {m.low, m.high};
  }
  in.det_alphas.allocate(in.horiz_pxel, in.vert_pxel, 1.0f);
  Current_Instrm = std::move(in);
  put_orientation(*orientation_of(wave, Default_UB, std::nullopt));  // Default_UB is regular
  Current_Instrm_Set = true;
}

}  // namespace tlvr::numor_data
