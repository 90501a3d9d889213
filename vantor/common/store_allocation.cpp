// The pattern arrays and their dimensions.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <unistd.h>

#include "store_setup.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;

// A blank name is false without asking the system, and a failed query is false instead of an
// exception. A directory counts as existing, which is why read_dimensions checks for one
// separately.
bool file_exists(const std::string& name) {
  std::error_code ec;
  return !trimmed(name).empty() && std::filesystem::exists(trimmed(name), ec);
}

// Sets MaxCourbes, MaxPoints and MaxRefl from the settings file, or from the defaults where it
// gives no usable value. It has to run before allocate_arrays, which takes its sizes from these
// three.
void get_dimensions_arrays() {
  const std::string name = trimmed(vp.vantor_file_setup);
  if (!file_exists(name)) {
    vp.MaxCourbes = DEFAULT_MAX_PATTERNS;
    vp.MaxPoints = DEFAULT_MAX_POINTS;
    vp.MaxRefl = DEFAULT_MAX_REFL;
    return;
  }
  std::ifstream in(name);
  // A file may exist and still refuse to open, for instance for lack of permission; the result is
  // the same as with no file.
  if (!in) {
    vp.MaxCourbes = DEFAULT_MAX_PATTERNS;
    vp.MaxPoints = DEFAULT_MAX_POINTS;
    vp.MaxRefl = DEFAULT_MAX_REFL;
    return;
  }
  // recherche ignores case and hands the keyword back lowered, so it needs a variable here and not
  // a constant. It leaves the stream just after the keyword's line, where the three limits are
  // expected.
  std::string key = "DIMENSIONS OF ARRAYS";
  bool found = false;
  std::string line;
  recherche(in, key, found, line);
  if (!found) {
    // A file without the section gives the limits of an unreadable file.
    vp.MaxCourbes = DEFAULT_MAX_PATTERNS;
    vp.MaxPoints = DEFAULT_MAX_POINTS;
    vp.MaxRefl = DEFAULT_MAX_REFL;
  } else {
    // The limits are known by their position alone: patterns, points, reflections. The name before
    // the "=" is not looked at, so the order of the three lines in the file matters.
    int* const limits[3] = {&vp.MaxCourbes, &vp.MaxPoints, &vp.MaxRefl};
    const int defaults[3] = {DEFAULT_MAX_PATTERNS, DEFAULT_MAX_POINTS, DEFAULT_MAX_REFL};
    for (int k = 0; k < 3; ++k) {
      std::optional<int> value;
      // Each pass uses up one line, whatever it holds. A blank or unreadable one gives its own
      // limit the default and does not shift those after it.
      if (read_line(in, line, 132) == 0) {
        const std::size_t eq = line.find('=');
        // The value is what stands between "=" and "!": "MaxPoints = 20000 ! per pattern" leaves "
        // 20000 ", read as 20000. Without an "=" the whole line up to the "!" is tried.
        std::string text = eq == std::string::npos ? line : line.substr(eq + 1);
        const std::size_t bang = text.find('!');
        if (bang != std::string::npos) text.resize(bang);
        if (!adjustl(text).empty()) {
          fio::Runtime_Error_Kept kept;
          int v = 0;
          // Only a read with status 0 counts; otherwise value stays empty and the default of the
          // same position is taken.
          if (fio::read_list(text, v) == 0) value = v;
        }
      }
      *limits[k] = value.value_or(defaults[k]);
    }
  }
  // A limit of zero or below has no room: it takes the limit of an
  // unreadable file.
  if (vp.MaxCourbes <= 0) vp.MaxCourbes = DEFAULT_MAX_PATTERNS;
  if (vp.MaxPoints <= 0) vp.MaxPoints = DEFAULT_MAX_POINTS;
  if (vp.MaxRefl <= 0) vp.MaxRefl = DEFAULT_MAX_REFL;
}

namespace {

// The memory of the machine: an array larger than it is refused as an
// allocation that cannot be made (rather than letting the system end the
// program when the zeroed pages are touched).
std::size_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 when it cannot tell. The largest size is then returned, so that an unknown
  // amount of memory refuses nothing by itself and the allocation decides.
  if (pages <= 0 || size <= 0) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(size);
}

// Dividing the memory avoids the product count * element_size, which could overflow and look
// small. With 8 GiB and elements of 4 bytes the limit is 2147483648 elements. Each array is judged
// alone against the whole memory, not against what the others have taken.
bool fits(std::size_t count, std::size_t element_size) {
  return count <= physical_memory() / element_size;
}

// Renews a one-dimensional array: the old contents are released first, so the two never need room
// together and nothing is carried over. A size of zero or below is checked as no elements.
// Failures go to write_err under message_name, the name the user sees.
template <class T>
void allocate1(Array1<T>& a, int n, const char* message_name, const T& value = T{}) {
  a.release();
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0u;
  if (!fits(count, sizeof(T))) write_err(message_name);
  try {
    a.allocate(n, value);
  } catch (const std::bad_alloc&) {
    // bad_alloc means the memory was refused, length_error that the size is beyond what a
    // container can hold; both end in the same report.
    write_err(message_name);
  } catch (const std::length_error&) {
    write_err(message_name);
  }
}

// The two-dimensional form of allocate1, with the same release, checks and report.
template <class T>
void allocate2(Array2<T>& a, int rows, int columns, const char* message_name, const T& value = T{}) {
  a.release();
  const std::size_t r = rows > 0 ? static_cast<std::size_t>(rows) : 0u;
  const std::size_t c = columns > 0 ? static_cast<std::size_t>(columns) : 0u;
  // Tests for overflow before multiplying, and for zero columns before dividing. Where a size has
  // 32 bits, 70000 by 70000 is 4.9e9 and would wrap to a small number that passes the next check.
  if (c != 0 && r > static_cast<std::size_t>(-1) / c) write_err(message_name);
  if (!fits(r * c, sizeof(T))) write_err(message_name);
  try {
    a.allocate(rows, columns, value);
  } catch (const std::bad_alloc&) {
    write_err(message_name);
  } catch (const std::length_error&) {
    write_err(message_name);
  }
}

}  // namespace

// Makes the arrays of the store to the current limits: np entries for what belongs to a pattern,
// npt for what belongs to a point, fixed counts for the tables of programs, links and sites.
// Everything comes out with default values, so init_param and the settings file have to be applied
// afterwards.
void allocate_arrays() {
  const int np = vp.MaxCourbes, npt = vp.MaxPoints;
  allocate1(vp.data_file, np, "data_file_features");
  allocate1(vp.vantor_data_file, 16, "vantor_data_file");
  allocate1(vp.vantor_raw_data_file, 8, "vantor_raw_data_file");
  allocate1(vp.prof_fit_file, 7, "prof_fit_file");
  allocate1(vp.MIC_file, 4, "MIC_file");
  allocate1(vp.MIC_Format_Fichier, np, "MIC_Format_fichier");
  allocate1(vp.PX_format, np, "PX_Format");
  allocate1(vp.nombre_de_points, np, "nombre_de_points");
  // Points are the rows and patterns the columns. These two grow with the product of the limits:
  // 20000 points and 100 patterns make 2000000 elements in each.
  allocate2(vp.X, npt, np, "X");
  allocate2(vp.Y, npt, np, "Y");
  allocate1(vp.coef_mult_X, np, "coef_mult_X");
  allocate1(vp.coef_mult_Y, np, "coef_mult_Y");
  allocate1(vp.total_coef_mult_X, np, "total_coef_mult_X");
  allocate1(vp.total_coef_mult_Y, np, "total_coef_mult_Y");
  allocate1(vp.offset_X, np, "offset_X");
  allocate1(vp.offset_Y, np, "offset_Y");
  allocate1(vp.total_offset_X, np, "total_offset_X");
  allocate1(vp.total_offset_Y, np, "total_offset_Y");
  allocate1(vp.fit_point, np, "fit_point(pat)");
  // One entry for each point, unlike its neighbours, which have one for each pattern.
  allocate1(vp.code, npt, "code(pat)");
  allocate1(vp.Xmin, np, "Xmin");
  allocate1(vp.Xmax, np, "Xmax");
  allocate1(vp.Ymin, np, "Ymin");
  allocate1(vp.Ymax, np, "Ymax");
  allocate1(vp.my_diffracto, np, "Diffractometer");
  allocate1(vp.Moniteur, np, "Moniteur");
  allocate1(vp.step_size, np, "Step_size");
  allocate1(vp.longueur_d_onde, np, "longueur d'onde");
  allocate1(vp.p1, np, "p1");
  allocate1(vp.p2, np, "p2");
  allocate1(vp.temperature, np, "Temperature");
  allocate1(vp.pattern, np, "pattern_features");
  // Each set_ array must be as long as its working array, since definition_couleurs copies them
  // element by element under one bound.
  allocate1(vp.set_pattern, np, "pattern_features_in_setting_file");
  // The profile plots have their four (.prf) and five (.xrf) curves however
  // few patterns the store holds: the settings file keeps them all.
  allocate1(vp.PRF_pattern, std::max(np, 4), "PRF_attern_features");
  allocate1(vp.set_PRF_pattern, std::max(np, 4), "PRF_pattern_features_in_setting_file");
  allocate1(vp.XRF_pattern, std::max(np, 5), "XRF_attern_features");
  allocate1(vp.set_XRF_pattern, std::max(np, 5), "XRF_pattern_features_in_setting_file");
  allocate1(vp.MIC_pattern, np, "MIC_pattern_features");
  allocate1(vp.set_MIC_pattern, np, "MIC_pattern_features_in_setting_file");
  allocate1(vp.trace_pattern, np, "trace_pattern");
  allocate1(vp.trace_section, 7, "trace_section");
  // The one array here that is sized by MaxRefl.
  allocate1(vp.H_ref, vp.MaxRefl, "H_ref");
  allocate1(vp.ALOW, 100, "angle_min_zone_exclue");
  allocate1(vp.AHIGH, 100, "angle_max_zone_exclue");
  allocate2(vp.vecteur_k, 16, 64, "vecteur_k");
  allocate1(vp.write_indices_reflexion, 16, "display_indices");
  allocate1(vp.write_position_reflexion, 16, "display_position");
  allocate1(vp.write_d_reflexion, 16, "display_d");
  // windows_or_dos_version reads version(i) and writes nb_dos_arg(i) with the same index, so the
  // two lengths have to stay equal.
  allocate1(vp.version, RUN_TABLE_ENTRIES, "version");
  allocate1(vp.nb_dos_arg, RUN_TABLE_ENTRIES, "nb_dos_arg");
  allocate1(vp.user_progr_num, 12, "user_progr_num");
  allocate1(vp.pradex_progr, 12, "pradex_progr");
  allocate1(vp.user_progr_name, 12, "user_prog_name");
  allocate1(vp.user_progr, 12, "user_progr");
  allocate1(vp.user_progr_help, 12, "user_progr_help");
  allocate1(vp.user_progr_link, 12, "user_progr_link");
  allocate1(vp.link_exe, 3, "link_exe");
  allocate1(vp.link_exe_help, 3, "link_exe_help");
  allocate1(vp.link_exe_log, 3, "link_exe_log");
  allocate1(vp.web_site_name, 5, "web_site_name");
  allocate1(vp.web_site_address, 5, "web_site_address");
  allocate1(vp.web_site_comment, 5, "web_site_comment");
  allocate1(vp.user_file_extension, 4, "User_file_extension");
  allocate1(vp.user_file_name, 4, "User_file_name");
}

// Makes the working arrays to the MaxPoints of the moment; after the limit changes they follow
// only at the next call. The two tables of excluded regions have the 100 entries of ALOW and
// AHIGH.
void allocate_tmp_arrays() {
  const int npt = vp.MaxPoints;
  allocate1(vp.tmp_ALOW, 100, "tmp_angle_min_zone_exclue");
  allocate1(vp.tmp_AHIGH, 100, "tmp_angle_max_zone_exclue");
  allocate1(vp.tmp_X, npt, "tmp_X");
  allocate1(vp.tempo_X, npt, "tempo_X");
  allocate1(vp.tmp_Y, npt, "tmp_Y");
  allocate1(vp.tempo_Y, npt, "tempo_Y");
  allocate1(vp.tmp_sigY, npt, "tmp_sigY");
  allocate1(vp.tmp_int, npt, "tmp_int");
}

// Releases the store's arrays, including some that allocate_arrays does not make, such as sigY and
// position_pic. As write_err can call this when only part of the arrays exist, a release must be
// harmless on an array that was never allocated. A new array of the store needs its line here as
// well as in allocate_arrays.
void deallocate_arrays() {
  vp.data_file.release();
  vp.vantor_data_file.release();
  vp.vantor_raw_data_file.release();
  vp.prof_fit_file.release();
  vp.MIC_file.release();
  vp.MIC_Format_Fichier.release();
  vp.PX_format.release();
  vp.nombre_de_points.release();
  vp.X.release();
  vp.Y.release();
  vp.coef_mult_X.release();
  vp.coef_mult_Y.release();
  vp.total_coef_mult_X.release();
  vp.total_coef_mult_Y.release();
  vp.offset_X.release();
  vp.offset_Y.release();
  vp.total_offset_X.release();
  vp.total_offset_Y.release();
  vp.sigY.release();
  vp.sigma.release();
  vp.raw_sigma.release();
  vp.fit_point.release();
  vp.code.release();
  vp.Xmin.release();
  vp.Xmax.release();
  vp.Ymin.release();
  vp.Ymax.release();
  vp.my_diffracto.release();
  vp.Moniteur.release();
  vp.step_size.release();
  vp.longueur_d_onde.release();
  vp.p1.release();
  vp.p2.release();
  vp.temperature.release();
  vp.pattern.release();
  vp.set_pattern.release();
  vp.PRF_pattern.release();
  vp.set_PRF_pattern.release();
  vp.XRF_pattern.release();
  vp.set_XRF_pattern.release();
  vp.MIC_pattern.release();
  vp.set_MIC_pattern.release();
  vp.trace_pattern.release();
  vp.trace_section.release();
  vp.H_ref.release();
  vp.ALOW.release();
  vp.AHIGH.release();
  vp.vecteur_k.release();
  vp.version.release();
  vp.user_progr.release();
  vp.user_progr_name.release();
  vp.user_progr_help.release();
  vp.user_progr_link.release();
  vp.link_exe.release();
  vp.link_exe_help.release();
  vp.link_exe_log.release();
  vp.nb_dos_arg.release();
  vp.user_progr_num.release();
  vp.pradex_progr.release();
  vp.web_site_name.release();
  vp.web_site_address.release();
  vp.web_site_comment.release();
  vp.user_file_extension.release();
  vp.user_file_name.release();
  vp.position_pic.release();
  vp.intensite_pic.release();
  vp.background_pic.release();
  vp.write_indices_reflexion.release();
  vp.write_position_reflexion.release();
  vp.write_d_reflexion.release();
  vp.X_IRESO_4.release();
  vp.HG_IRESO_4.release();
  vp.HL_IRESO_4.release();
  vp.XRDML_line.release();
  vp.XRDML_intensities_line.release();
}

// Reports the array that could not be made, releases the store and ends the program with status 1.
// allocate1 and allocate2 do not return after calling it, so they count on end_program not coming
// back: otherwise a refused size would still be allocated.
void write_err(std::string_view array_name) {
  const std::string text =
      std::string("! Problem to allocate memory for \"") + trimmed(array_name) + "\" array: Program will be stop!";
  message_box(text, "Vantor message: memory allocation:");
  deallocate_arrays();
  // A failed start is not a success: whatever started the program is told so.
  end_program(1);
}

}  // namespace vantor
