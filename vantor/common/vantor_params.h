// The one store of the plotting program: the loaded patterns with their
// drawing features, the reflection marks, the tables of outside programs and
// web sites, and every option and state variable that the program's routines
// share. Variables keep the names the program has always used; texts are
// trimmed std::strings (widths exist only in files), held in Latin-1 like the
// files they come from.
//
// Arrays are numbered as users and files number them, from 1: `X(i, pat)`
// is point i of pattern pat, with the point index running fastest in
// memory. The conversion to positions in memory happens in `Array1::at` and
// `Array2::at` alone (through tlvr::zero_based), and every access is checked:
// an index outside the allocated extents throws std::out_of_range, so that
// nothing is ever written past the store.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "tlvr_one_based.h"

namespace vantor {

// A one-dimensional array numbered from 1; unallocated until allocate().
template <class T>
class Array1 {
 public:
  void allocate(int n, const T& value = T{}) {
    data_.assign(n > 0 ? static_cast<std::size_t>(n) : 0u, value);
    allocated_ = true;
  }
  void release() {
    data_.clear();
    data_.shrink_to_fit();
    allocated_ = false;
  }
  bool allocated() const { return allocated_; }
  int size() const { return static_cast<int>(data_.size()); }
  T& operator()(int i) { return data_[at(i)]; }
  const T& operator()(int i) const { return data_[at(i)]; }
  void fill(const T& value) { data_.assign(data_.size(), value); }
  std::vector<T>& data() { return data_; }
  const std::vector<T>& data() const { return data_; }

 private:
  std::size_t at(int i) const {
    if (i < 1 || i > size())
      throw std::out_of_range("index " + std::to_string(i) + " outside 1.." + std::to_string(size()));
    return tlvr::zero_based(i);
  }
  std::vector<T> data_;
  bool allocated_ = false;
};

// A two-dimensional array (rows, columns) numbered from 1, rows fastest:
// for the patterns, row = point and column = pattern.
template <class T>
class Array2 {
 public:
  void allocate(int rows, int columns, const T& value = T{}) {
    rows_ = rows > 0 ? rows : 0;
    columns_ = columns > 0 ? columns : 0;
    data_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), value);
    allocated_ = true;
  }
  void release() {
    data_.clear();
    data_.shrink_to_fit();
    rows_ = columns_ = 0;
    allocated_ = false;
  }
  bool allocated() const { return allocated_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  T& operator()(int row, int column) { return data_[at(row, column)]; }
  const T& operator()(int row, int column) const { return data_[at(row, column)]; }
  void fill(const T& value) { data_.assign(data_.size(), value); }
  // The contiguous values of one column (`rows()` of them).
  T* column(int column) { return data_.data() + at(1, column); }
  const T* column(int column) const { return data_.data() + at(1, column); }

 private:
  std::size_t at(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
      throw std::out_of_range("index (" + std::to_string(row) + ", " + std::to_string(column) + ") outside (" +
                              std::to_string(rows_) + ", " + std::to_string(columns_) + ")");
    return tlvr::zero_based(row) + tlvr::zero_based(column) * static_cast<std::size_t>(rows_);
  }
  std::vector<T> data_;
  int rows_ = 0;
  int columns_ = 0;
  bool allocated_ = false;
};

// A logical element of an array (std::vector<bool> holds no references).
struct Logical {
  bool value = false;
  Logical(bool b = false) : value(b) {}  // NOLINT: converts like the bool it holds
  operator bool() const { return value; }  // NOLINT
  Logical& operator=(bool b) {
    value = b;
    return *this;
  }
};

// A pattern's file: the format it was read with and where it came from. The
// label the exports write is `name`.
struct Data_File_Features_Type {
  int format = 0;
  std::string path;
  std::string name;
  std::string directory;
  // The reader cannot give this pattern again from its file alone (one of
  // several patterns of a file): a fit copies it instead of reading it.
  bool read_once = false;
  // The raw file this pattern was converted from by a raw-format reader and
  // that file's format (kept when a fit copies or replots the pattern, so
  // that a later fit still names the raw file); blank for a pattern read
  // from a file of its own.
  std::string raw_path{};
  int raw_format = 0;
  // The pattern's place among the patterns one read of its file gave (1 for
  // the first); 0 when the read gave this pattern alone.
  int number_in_file = 0;
  // The file gave no wavelength: the pattern's is the default of the
  // settings, which a conversion that uses it says.
  bool wavelength_assumed = false;
};

// A curve's drawing features.
struct Pattern_Features_Type {
  int color = 0;
  int marker = 0;     // marker type, 0 none
  float size = 0.0f;  // marker size
  int style = 0;      // line style
  int pen_width = 0;
};

// A pattern line of a session: its file, features, multipliers and offsets.
struct Session_Line {
  Data_File_Features_Type file;
  Pattern_Features_Type features;
  double cx = 1.0, cy = 1.0, ox = 0.0, oy = 0.0;
};

// One reflection mark of a profile file.
struct H_Ref_Type {
  int h = 0, k = 0, l = 0;
  int code = 0;
  int i_vk = 0;  // propagation vector, 0 for none
  std::string hkl;
  int i_phase = 0;
  int i_wave = 0;  // wavelength 1 or 2
  float wave = 0.0f;
  float F2_obs = 0.0f, F2_calc = 0.0f, F_phase = 0.0f;
};

// An entry of a file-format list: the chooser's filter and the description.
struct Format_Entry {
  std::string filter;
  std::string description;
};

// The frame of the plot, in fractions of the drawing surface.
struct Frame_Record {
  float gauche = 0.15f, droite = 0.85f, haut = 0.15f, bas = 0.85f;
  float largeur = 0.7f, hauteur = 0.7f;
  float largeur_tmp = 0.7f;  // the frame width the user chose
};

// Tics of one kind: thickness (0 none), length, and the minor tics beyond the
// first and last graduation.
struct Tics_Record {
  int thickness = 0;
  int length = 0;
  bool extra = false;
};

// A legend text with its font, colour and place.
struct Legend_Record {
  int font = 0;
  int color = 0;
  float rotation = 0.0f;
  std::string text;
  float position_X = 0.0f;
  float position_Y = 0.0f;
  bool write = true;
};

// Graduation labels of an axis (and the reflection indices).
struct Grad_Record {
  int color = 0;
  int font = 0;
  float rotation = 0.0f;
  int nb = 0;  // number of major intervals
  bool write = true;
};

// The four Y scales, exactly one set.
struct Y_Scale_Record {
  bool linear = true;
  bool sqrt = false;
  bool log = false;
  bool yq2 = false;
};

// The kind of the loaded file, 23 flags. The Parts address some by their
// position; `file_type_at` gives the flag of a position (see vantor_params.cpp
// for the table).
struct File_Type_Record {
  bool RIETVELD = false;          // 1 a profile file
  bool MIC = false;               // 2 a microstructure file
  bool RAW = false;               // 3 raw data
  bool multi_detector = false;    // 4 a multi-detector file
  bool QUENDO = false;            // 5 the data can go to the profile fitting
  bool XRF = false;               // 6 the fitting procedure's profile
  bool UXD = false;               // 7 a .uxd file being read
  bool multi_scans = false;       // 8 several scans of one file (kept by init_param)
  bool multicolonnes = false;     // 9 a multi-column file
  bool INSTRM14 = false;          // 10 ISIS normalised banks
  bool ESRF_multi_anal = false;   // 11 multi-analyser scans
  bool DHE3 = false;              // 12 HE3 multi-counter data
  bool MPD = false;               // 13 HC6 multidetector data
  bool single_scan = false;       // 14 a pattern of the single-scan formats
  bool multi_bank = false;        // 15 a file of several banks
  bool Dhf5 = false;              // 16 HF5 single-crystal scans
  bool DQL = false;               // 17 a .dql file
  bool Old_Philips_multi = false; // 18 an old Philips file of several scans
  bool XYY = false;               // 19 a tab-separated XYY table
  bool PXSEQ_SEQ = false;         // 20 sequential results
  bool PXSEQ_hkl = false;         // 21 hkl features of sequential results
  bool PXSEQ_dist = false;        // 22 distances of sequential results
  bool PXSEQ_mic = false;         // 23 microstructure of sequential results
};
bool& file_type_at(File_Type_Record& record, int position);

// The profile format read (8 flags).
struct Prof_Fit_Type_Record {
  bool QUENDO = false;         // 1 format 100
  bool Pradex = false;         // 2 format 101, the engine's profile file
  bool Rietan2000 = false;     // 3 format 103
  bool Debvin = false;         // 4 format 104
  bool reserved = false;       // 5
  bool JANA2000_2006 = false;  // 6 format 102
  bool CIF = false;            // 7 format 105
  bool XND = false;            // 8 format 106
};

// Format numbers held as constants (set by init_param).
struct File_Format_Record {
  int XYY = -2, SEQ = -10, PGF = -1, XY = 1, INSTRM0 = 2, UXD = 9, GSAS = 11, CPI = 12, PAN = 13, ISIS = 14,
      RIGAKU = 15, SPC = 16, MPD = 53, HE3 = 52, HB4 = 54, UXD_multi = 56, HF5 = 57, XRDML_multi = 58;
  int first_raw = 1, first_multi = 51, first_prof = 100, first_mic = 201;
  int last_raw = 16, last_multi = 58, last_prof = 106, last_mic = 204;
};
int file_format_at(const File_Format_Record& record, int position);

struct PAN_File_Record {
  bool UDF = false, CSV = false, JCP = false, XRDML = false;
};
struct Two_Kinds_Record {  // BAXS_file (UXD, DQL), RIGAKU_file (TXT, ASC), MIC_type (WHP, ASS)
  bool first = false, second = false;
};

struct Unit_Cell_Record {
  std::array<float, 3> length{10.0f, 10.0f, 10.0f};
  std::array<float, 3> angle{90.0f, 90.0f, 90.0f};
  float volume = 1000.0f;
};

struct Window_Record {  // the main window, fractions of the desktop
  float x = 0.1f, y = 0.1f, width = 0.8f, height = 0.8f;
};

struct File_Time_Record {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct PXSEQ_Record {
  int first = 0, second = 0;
  std::string text;  // 16 characters
};
struct SEQ_Dis_Record {
  int first = 0, second = 0;
  std::array<std::array<std::string, 2>, 500> entries{};
};

// Number of scroll-name entries and the entries that the file commands keep
// the name last chosen in.
inline constexpr int SCROLL_NAMES = 30;
// The entries of the run-kind tables (version, nb_dos_arg) the [RUN PROGRAMS]
// section can number: eight keyed lines, twelve user lines, a refused
// thirteenth, then gkelvra and gorvex. A section that repeats its keys
// numbers more, and the tables grow for them.
inline constexpr int RUN_TABLE_ENTRIES = 23;
inline constexpr int SCROLL_VIEW = 1;      // "&View file", and the file last read
inline constexpr int SCROLL_PATTERN = 2;   // "&Open pattern file"
inline constexpr int SCROLL_PROFILE = 3;   // profile files
inline constexpr int SCROLL_RAW = 4;       // "Open &raw data file"
inline constexpr int SCROLL_SELECTED = 13; // a reflection-position file
inline constexpr int SCROLL_JZX = 14;      // .jzx plot files
inline constexpr int SCROLL_PGF = 15;      // graphics files, and "last"
inline constexpr int SCROLL_BUFFER = 16;   // buffer lists
inline constexpr int SCROLL_KEPT = 18;     // kept by init_param
inline constexpr int SCROLL_SUP = 19;      // sup files written
inline constexpr int SCROLL_XYN = 20;      // multicolumn files written
inline constexpr int SCROLL_APS = 21;      // peak-search results written
inline constexpr int SCROLL_BACKGROUND = 22; // background points written
inline constexpr int SCROLL_PIC = 23;      // picked points written
inline constexpr int SCROLL_BMP = 25;      // bitmap exports
inline constexpr int SCROLL_XYY = 24;      // XYY tables
inline constexpr int SCROLL_PS = 26;       // PostScript exports
inline constexpr int SCROLL_HGL = 27;      // HP-GL exports
inline constexpr int SCROLL_TEMPLATE = 29; // profile templates
// The sequential results file and the reflection, distance and
// microstructure lists of a sequential series.
inline constexpr int SCROLL_PXSEQ_SEQ = 8;
inline constexpr int SCROLL_PXSEQ_HKL = 9;
inline constexpr int SCROLL_PXSEQ_DIST = 10;
inline constexpr int SCROLL_PXSEQ_MIC = 11;
// The entries of file_name: the control file of the engine, its refined
// copy, the fitting input file, the XYY table, the structure viewer's scene
// file.
inline constexpr int FILE_NAME_PCR = 1;
inline constexpr int FILE_NAME_NEW = 2;
inline constexpr int FILE_NAME_PIK = 3;  // the fitting input file of a fit from it
inline constexpr int FILE_NAME_PXT = 5;
inline constexpr int FILE_NAME_XYY = 4;

struct Vantor_Params {
  // 1. Directories and files.
  int curseur = 0;
  std::string data_directory, path_name, vantor_dir, vantor_path_name, pradex_path_name, pradex_dir,
      vantor_file_setup, wdicvol04_file_setup, wtreor90_file_setup;
  // 2. Values saved around a reallocation or a dialog.
  int tmp_file_format = 0;
  std::string tmp_file_name, tmp_scroll_name, tmp_fichier_reduit, tmp_directory;
  int tmp_variable = 0, tmp_integer = 0;
  float tmp_alpha1 = 0, tmp_alpha2 = 0, tmp_ratio = 0;
  int tmp_IRESO = 0, tmp_nb_regions_exclues = 0, tmp_npts = 0, tempo_NPTS = 0;
  bool tmp_logical_var = false, tmp_logical_var_2 = false, tmp_logical_var_3 = false, tmp_data_2theta = false,
       tmp_data_tof = false;
  int tmp_X_space = 0;
  std::string tmp_legende_principale;
  // 3. Environment and run mode.
  bool vantor_getenv = false, pradex_getenv = false, run_Vantor_by_command_line = false,
       run_vantor_by_command_file = false;
  // 4. Array limits.
  int MaxCourbes = 0, MaxPoints = 0, MaxRefl = 0;
  // 5. Scan of the current file.
  float THmin = 0, THmax = 0, step = 0;
  // The x limits of the saves and their step, held as the x values are.
  double Theta_ini = 0, Theta_fin = 0, Theta_step = 0;
  int npts = 0, compteur = 0;
  float selected_lambda = 0, nb_det_moy = 1.0f;
  int selected_BANK = 0;
  // 6. Log.
  bool log_file = false;
  std::string log_file_name, log_texte;
  bool log_failure_reported = false;  // a log file that cannot be written is told once per run
  bool help_files = false;
  // 7. Patterns shown.
  int X_space = 1;
  int Npat = 0, nb_pattern_to_plot = 0, num_file_on_screen = 0, special_pat = 0, sup = 0;
  // The pattern lines of the last session read beyond the store's size, kept
  // for a file that enlarges the store when the session's patterns are read.
  std::vector<Session_Line> session_lines_beyond;
  bool sup_file = false;
  std::string sup_comment;
  bool sigma_arrays = false, trace_sigma = false;
  // 8. Format numbers.
  int my_default_format = 0, my_PAT_default_format = 0, my_RAW_data_default_format = 0, my_PROF_default_format = 0,
      my_cmd_line_default_format_dat = 0, my_cmd_line_default_format_uxd = 0, my_cmd_line_default_format_prf = 0,
      my_cmd_line_default_SINGLE_PRF = 0, my_cmd_line_default_MIC_PLOT = 0, Num_file_format = 1,
      selected_tics_file = 0;
  bool format_correct = false;
  // 9. Current file.
  std::string current_file_name;
  std::array<std::string, SCROLL_NAMES> scroll_name_{};
  std::string& scroll_name(int i) { return tlvr::at1(scroll_name_, i); }
  std::string fichier_reduit, PRF_reduit;
  Y_Scale_Record scale_Y, set_scale_Y;
  std::array<std::string, 10> file_name_{};
  std::string& file_name(int i) { return tlvr::at1(file_name_, i); }
  // 10. Sequential series.
  bool SEQ_file_order = false;
  int SEQ_first_numor = -1, SEQ_last_numor = -1, SEQ_nb_datafile = 0;
  std::string SEQ_dat_code, SEQ_dat_file, SEQ_hkl_file, SEQ_dis_file, SEQ_mic_file, SEQ_dat_extension,
      SEQ_first_datafile, SEQ_last_datafile, SEQ_script_file;
  bool SEQ_create_script = true, SEQ_run_PX = true, SEQ_skip_background = true;
  std::string SEQ_temp_file;
  PXSEQ_Record PXSEQ;
  SEQ_Dis_Record SEQ_dis;
  // 11. File kinds and format constants.
  File_Type_Record file_type;
  File_Format_Record file_format;
  int PROF_format_selected = 0;
  bool XND_hkl_exist = false;
  Prof_Fit_Type_Record prof_fit_type;
  std::array<int, 4> MIC_format{201, 202, 203, 204};
  Two_Kinds_Record MIC_type;
  PAN_File_Record PAN_file;
  Two_Kinds_Record RIGAKU_file, BAXS_file;
  Unit_Cell_Record unit_cell;
  // 12. Reading state and ranges of all patterns.
  bool Lecture_ok = false, tout_est_ok = false;
  int ier = 0;
  float Xmini = 1.0e9f, Xmaxi = -1.0e9f, Ymini = 1.0e9f, Ymaxi = -1.0e9f, Yobs_mini = 1.0e9f, Yobs_maxi = -1.0e9f,
        Y_delta = 0, max_sigY = -1.0e9f;
  // 13. Pattern arrays. The values of the points, and the factors and
  // offsets that act on them, are held in double precision: every value a
  // file gives (seventeen significant digits from 1e-30 to 1e30) is kept as
  // written through every operation and save.
  Array1<int> MIC_Format_Fichier, PX_format, nombre_de_points;
  Array2<double> X, Y, sigY;
  Array1<double> coef_mult_X, coef_mult_Y, total_coef_mult_X, total_coef_mult_Y, offset_X, offset_Y, total_offset_X,
      total_offset_Y;
  double common_offset_X = 0, common_offset_Y = 0;
  Array1<Logical> sigma, raw_sigma, fit_point;  // sigma and raw_sigma: the pattern has sigmas; they were read
  Array1<int> code;
  Array1<float> Xmin, Xmax, Ymin, Ymax;
  Array1<int> my_diffracto;
  Array1<float> Moniteur, step_size, longueur_d_onde, p1, p2, temperature;
  Array1<Pattern_Features_Type> pattern, set_pattern, PRF_pattern, set_PRF_pattern, XRF_pattern, set_XRF_pattern,
      MIC_pattern, set_MIC_pattern;
  // 14. Current drawing style.
  int current_style = 0, current_type = 0;
  float current_size = 0;
  int current_color = 0, current_pen_width = 1;
  std::string current_file;
  int common_color = 0, common_pen_width = 1;
  // 15. Format lists and file times.
  Array1<Data_File_Features_Type> data_file;
  Array1<Format_Entry> vantor_data_file, vantor_raw_data_file, prof_fit_file, MIC_file;
  Array1<Logical> trace_pattern, trace_section;
  File_Time_Record creation_time, access_time, write_time;
  int stat = 0;
  // 16. Profile files of the engine.
  int multi_NPAT = 0, multi_pat = 0;
  bool multi_pattern = false, multi_prf_in_folder = false;
  int nb_prf_in_folder = 0, index_prf = 0, PX_PRF_format = 0;
  std::string PRF_cell, PRF_spgr, PRF_title;
  float PRF_decalage_difference = 0;
  std::vector<std::string> prf_file_name;
  Array1<H_Ref_Type> H_ref;
  File_Time_Record prf_file_time;  // the profile file's last-write time when it was last read
  bool PX_Xtal = false, sintheta_plot = false, F2calc_F2obs_plot = false, Flipping_ratio_plot = false, PRF_Gr = false;
  int premier_point = 0, dernier_point = 0;
  bool data_2theta = true, data_tof = false, data_energy = false, data_single_crystal = false;
  int gsas_type = 0;
  bool sort_X_values = false;
  std::vector<std::array<float, 3>> Profile_parameter;
  float sig2 = 0, sig1 = 0, sig0 = 0, gamma2 = 0, gamma1 = 0, gamma0 = 0, alfa0 = 0, beta0 = 0, alfa1 = 0, beta1 = 0,
        alfa0t = 0, beta0t = 0, alfa1t = 0, beta1t = 0;
  std::array<float, 2> asym_param{};
  bool WHP_plot = false, ASS_plot = false, hkl_indices = false;
  Array1<std::string> XRDML_line, XRDML_intensities_line;
  // 17. Window handles.
  int Vantor_ins_window = 0, Vantor_news_window = 0, WinDIC_ins_window = 0, Pradex_ins_window = 0,
      Pradex_news_window = 0, Supercell_ins_window = 0, TREOR_ins_window = 0, liste_hkl_window = 0,
      hkl_info_window = 0, reflexions_list_window = 0, background_points_window = 0, selected_points_window = 0,
      peaks_window = 0, background_window = 0, xrf_info_window = 0, file_infos_window = 0, sg_infos_window = 0,
      sg_infos_output_window = 0, mw_window = 0, log_file_window = 0, linear_fit_window = 0, IRF_IRESO_window = 0,
      CTN_window = 0, tmp_window = 0, tmp_window_2 = 0;
  // 18. Excluded regions, propagation vectors and work arrays.
  Array1<float> ALOW, AHIGH;  // bounds of the excluded regions
  Array2<std::string> vecteur_k;
  Array1<float> tmp_ALOW, tmp_AHIGH;
  Array1<double> tmp_X, tmp_Y, tmp_sigY, tempo_X, tempo_Y;
  Array1<int> tmp_int;
  // 19. Instrument and resolution.
  float GLB1 = 0, GLB8 = 0, GLB9 = 0;
  int NPHASE = 0, nombre_de_regions_exclues = 0, nb_angular_ranges = 0;
  float my_U = 0, my_V = 0, my_W = 0, my_X = 0, my_Y = 0, my_Z = 0;
  bool caglioti_IRF = false, NPROF7_IRF = false, IRF_known = false;
  int IRESO = 0;
  Array1<float> X_IRESO_4, HG_IRESO_4, HL_IRESO_4;
  int npts_IRF = 0;
  std::string IRF_file_name;  // the IRF file named in the settings
  std::string WAVE_string, JOBT_string, THRG_string, CTHM_string, RKK_string, GEOM_string, PROF_string, ASYM_string,
      TOFRG_string, D2TOT_string, TWOTH_string;
  bool WAVE_logical = false, JOBT_logical = false, THRG_logical = false, CTHM_logical = false, RKK_logical = false,
       GEOM_logical = false, PROF_logical = false, ASYM_logical = false, TOFRG_logical = false,
       D2TOT_logical = false, TWOTH_logical = false;
  // 20. Sections, peaks and the fitting procedure.
  int nb_section_to_plot = 0, num_section_to_plot = 0;
  bool uxd_type = false, data_CPS = false;
  int npeak = 0, BG_num = 0;
  bool create_Background = false;
  int selected_points_number = 0;
  bool select_points = false, calcul_crystallinity_rate = false, integration = false, quendo_calcul = false,
       quendo_again = false;
  int quendo_selected_point = 0;
  bool add_peaks = false, remove_peaks = false, load_irf_file = false, fit_from_pik = false, fit_from_CWL_PIK = false,
       fit_from_TOF_PIK = false, plot_fit = true, create_IRF_file = false, create_IPC_file = false,
       create_IRF_file_previous_run = false, IPC_file_exist = false;
  std::string fit_file_name;
  int fit_file_format = 0;
  bool fit_file_pending = false;  // a data file chosen in the file dialog waits to be read by the next fit
  Array1<float> position_pic, intensite_pic, background_pic;
  std::vector<float> background_X, background_Y, select_point_X, select_point_Y;
  std::vector<float> xrf_peak_list;  // the fitting procedure's reflections: intensity, FWHM, eta of each
  bool peak_search = false, auto_peak_search = false, background_search = false, auto_background_search = false;
  float peak_critere = 0.02f, shoulder_critere = 2.0f;
  int peak_search_jobtyp = 1;
  float background_critere = 0.05f, eps = 1.0e-6f;
  // The shift that raised an engine profile's difference curve for the last
  // search (its heights are stored lowered by it again).
  float difference_shift = 0;
  // 21. Output, mouse and boxes.
  bool orientation_paysage = false, impression = false, click_on_tic = false, click_on_background_point = false,
       click_on_point = false, click_on_ok = false, fichier_tampon = false, fichier_jzx = false, fichier_pgf = false,
       fichier_pgf_comm = false;
  int info_box = 0;
  std::string info_text;
  bool logical_info = false;
  std::string message_line;
  int stop_box = 0, wait_box = 0, reading_data_box = 0;
  bool stop_VOVudaz = false;
  // 22. Frame, graduations and zoom.
  Frame_Record cadre;
  float Critere_x = 0, critere_y = 0;
  Tics_Record major_X_tics, major_Y_tics, minor_X_tics, minor_Y_tics;
  int X_tics_number = 5, Y_tics_number = 5, frame_line_thickness = 3;
  bool X_line_down = true, X_line_up = true, Y_line_left = true, Y_line_right = true;
  float zoom_Xmin = 1.0e9f, zoom_Xmax = -1.0e9f, zoom_Ymin = 1.0e9f, zoom_Ymax = -1.0e9f, user_zoom_xmin = 1.0e9f,
        user_zoom_xmax = -1.0e9f, user_zoom_ymin = 1.0e9f, user_zoom_ymax = -1.0e9f, delta_x = -1, delta_y = -1,
        X_range = -1, Y_range = -1, first_X = 0, first_y = 0, last_X = 0, last_y = 0;
  // The graduations: the first and last and the step of each axis, in
  // double, so that a label of 9e9 or 3e37 reads as the graduation it marks.
  double borne_inf_x = 0, borne_sup_x = 0, borne_inf_y = 0, borne_sup_y = 0, div_x = 0, div_y = 0;
  bool auto_Xmin = true, auto_Xmax = true, auto_Ymin = true, auto_Ymax = true, auto_first_grad_X = true,
       auto_last_grad_X = true, auto_first_grad_Y = true, auto_last_grad_Y = true;
  float first_grad_X = 0, first_grad_Y = 0, last_grad_X = 0, last_grad_Y = 0, coef_gr_X = 0,
        coef_gr_Y = 0, coef_gr_X_PS = 0, coef_gr_Y_PS = 0, coef_gr_X_HP = 0, coef_gr_Y_HP = 0, pixel_X = 0,
        pixel_Y = 0, pixel_X_text = 0;
  bool modif_curseur = false, powder_toolbar_enabled = false, hkl_buttons = false, PRF_buttons = false,
       dist_buttons = false, grad_auto_X = true, grad_auto_Y = true, grille_X = false, grille_Y = false,
       save_as_PRN = false;
  // 23. Axis texts.
  std::string legend_2theta, legend_tof, legend_energy, legend_q, legend_d, legend_stl, legend_s, legend_F2obs,
      legend_F2calc, legend_ref_numor, legend_file_order, legend_ext_parameter, legend_phi, legend_omega,
      legend_neutron, legend_intensity, legend_bragg_position, legend_fwhm, legend_distance, legend_size,
      legend_strain, legend_flipping_ratio, legend_buf_text, PDF_X_legend, PDF_Y_legend, jzx_legende, WHP_X_legende,
      WHP_Y_legende, ASS_X_legende, ASS_Y_legende, experiment_date, RGB_color;
  // 24. Colours and fonts.
  int rouge = 0, vert = 0, bleu = 0, selected_color = 0, excluded_region_color = 0, selected_font = 0,
      symbol_font = 0, dialog_box_font = 0, bold_font = 0;
  // 25. Shifts.
  bool shift_X_input = false, shift_Y_input = false;
  double shift_x = 0, shift_y = 0, total_shift_x = 0, total_shift_y = 0;
  std::array<float, 2> tics_space{20.0f, 1.0f};
  float prf_diff_shift = 0.1875f, X_line_value = 0, Y_line_value = 0;
  // 26. Options and switches.
  bool reload_PRF = false, plot_in_excluded_regions = false, plot_equiF2_line = true, plot_linear_fit = false,
       zoom = false, focus = false, mouse_zoom_rect = false, plot_zero_difference = false, write_position = false,
       reflexion_file = false, write_neg_grad = true, write_PRF_filename = true, same_for_all = false,
       draw_horiz_line = false, draw_vert_line = false, exclude_CELL_from_title = false, colored_tics = false,
       skip_exit_message = false, PCR_history = false, locked_cursor = false, follow_tpx_folder = false,
       peak_search_write_d = false;
  Array1<Logical> write_indices_reflexion, write_position_reflexion, write_d_reflexion;
  bool change_legende = false, change_plot_line = false, select_files = false, wl = false, change_wl = false,
       coef_p1 = false, multiply = false;
  float alpha1 = 1.540598f, alpha2 = 1.54439f, ratio_I = 0.5f, CTHM = 0;
  std::array<float, 2> wave_cu_Ka{1.540598f, 1.54439f}, wave_mo_Ka{0.70926f, 0.71354f},
      wave_co_Ka{1.78892f, 1.79285f}, wave_fe_Ka{1.93608f, 1.94002f};
  int nb_item = 0, tmp_nb_item = 0, temp_nb_item = 0, nb_item_multi = 0, nb_item_fit = 0, nb_iter = 1;
  bool modif_pattern_color = false, modif_pattern_marker = false, modif_pattern_style = false,
       modif_pattern_pen_width = false, modif_font = false;
  int centroide_window = 0;
  bool centroide = false;
  int integration_window = 0, quendo_window = 0, quendo_text_window = 0, quendo_chi2_window = 0;
  // 27. Export frames.
  float X1PS = 0, X2PS = 0, Y1PS = 0, Y2PS = 0, Largeur_cadre_ps = 0, Hauteur_cadre_ps = 0, X1HP = 0, X2HP = 0,
        Y1HP = 0, Y2HP = 0, Largeur_cadre_HP = 0, Hauteur_cadre_HP = 0;
  // 28. Stacked (3-D) plots.
  int plot_3D_lines_step = 0;
  bool hidden_part = true, plot_3D_lines = false;
  int plot_3D_color = 0, plot_3D_style = 1, plot_3D_marker = 1;
  float plot_3D_size = 0;
  int plot_3D_pen_width = 2, first_file = 1, last_file = 1, step_file = 1;
  bool plot_in_positive_order = true;
  // 29. Outside programs.
  int nb_progs = 0;
  std::string Pradex, Px_console, my_editor, dicvol, supercell, treor, ito, morvet, gkelvra, gorvex, winhelp;
  int num_pradex = 0, num_px_console = 0, num_edit = 0, num_dicvol = 0, num_supercell = 0, num_treor = 0,
      num_ito = 0, num_morvet = 0, num_gkelvra = 0, num_gorvex = 0;
  std::string system_browser, system_PS_viewer, system_PDF_reader, system_BMP_viewer, system_HGL_viewer,
      system_CIF_viewer;
  bool plot_prf = true, plot_Rietveld = false, edit_pcr = false, edit_new = false, edit_morvet = false,
       draw_pxt = false;
  // The last input files of the indexing programs, written or chosen to be
  // run, and the file last chosen in a chooser or written by an export.
  std::string dicvol_file, treor_file, ito_file, mcmaille_file, selected_file_name;
  int nb_user_progr = 0, nb_link = 0;
  Array1<std::string> user_progr_name, user_progr, user_progr_help, version, link_exe, link_exe_help;
  Array1<Logical> user_progr_link, link_exe_log, pradex_progr;
  Array1<int> nb_dos_arg;
  Array1<int> user_progr_num;  // the entry of version and nb_dos_arg that user program i took
  int nb_user_files = 0;
  Array1<std::string> user_file_extension, user_file_name;
  int nb_web_sites = 0;
  Array1<std::string> web_site_name, web_site_address, web_site_comment;
  // 30. Main window and text records.
  Window_Record jzx_window;
  float screen_width = 1024, screen_height = 768;
  int back_screen_color = 0, back_text_color = 0, back_plot_color = 0, frame_color = 0;
  Legend_Record legend_X, legend_Y, legend_main, legend_filename, legend_PRF_filename;
  Grad_Record grad_X, grad_Y, indices_hkl;
};

// The store itself, and the texts of the second module.
extern Vantor_Params vp;

// The column of sigY that holds pattern p's own sigmas, the ones its saves
// write: column p when the store keeps a column per pattern, column 1 for
// pattern 1 when it keeps one; 0 when the store holds no sigma of p.
int own_sigma_column(int p);
// Multiplies the Y values of pattern p (its points 1 to its count) by the
// factor and its own sigmas by the factor's magnitude: a scaled value keeps
// its sigma in proportion.
void scale_y_values(int p, double factor);
// A phase's display flag (write_indices_reflexion, write_position_reflexion,
// write_d_reflexion); `without` for a phase the flags do not hold (none, or
// one beyond them).
inline bool phase_flag(const Array1<Logical>& flags, int phase, bool without) {
  return phase >= 1 && phase <= flags.size() ? static_cast<bool>(flags(phase)) : without;
}
struct General_Parameters {
  std::string date;  // ccyymmdd
  std::string time;  // hhmmss.sss
};
extern General_Parameters general_parameters;

}  // namespace vantor
