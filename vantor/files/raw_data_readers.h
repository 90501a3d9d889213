// The raw-data readers of the loader's format table beyond the column files
// (formats 2 to 15 and 51 to 58), the browsing of single-crystal scans and
// the constant counting-time normalisation of multiscans. Each reader is
// called by lecture_fichier with the file open on the shared channel after
// its comment lines and pattern Npat to fill; it reads the whole file before
// it writes the store, so that a failed load (Lecture_ok false, with its
// message) leaves the patterns as they were.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vantor {

// The engine's INSTRM text formats.
void lecture_fichier_instrm0();   // format 2: start, step, end, then intensities
void lecture_fichier_instrm1();   // format 3: old KX7
void lecture_fichier_instrm3();   // format 4: KW3
void lecture_fichier_instrm4();   // format 5: synchrotron, intensities and sigmas
void lecture_fichier_instrm5();   // format 6: HB4
void lecture_fichier_instrm6();   // format 7: KV5, HE3, HC6
void lecture_fichier_instrm8();   // format 8: DMC, HRPT
void lecture_fichier_instrm11();  // format 10: a counting time per point
void lecture_fichier_instrm14();  // format 14: normalised banks

// Bank files, .cpi files and the two text exports.
void read_gsas();        // format 11
void data_cpi();         // format 12
void data_rigaku_txt();  // format 15, .txt
void data_rigaku_asc();  // format 15, .asc

// Format 13 and its multiscans (format 58).
void data_panalytical_udf();
void data_panalytical_jcp();
void data_panalytical_csv();
void data_panalytical_xrdml(const std::string& mode);  // "single" or "multi"
void data_old_philips();

// .uxd files (format 9 "single", format 56 "multi") and .dql files.
void data_socabim(const std::string& mode);
void data_baxs_dql();

// Multi-detector formats 51 to 55.
void data_esrf_multi_analysers();
void read_he3(int& counters);
void read_mpd();
void data_hb4_hd8();
void read_hg7();

// The store released and allocated again for the given numbers of patterns
// and points, the settings read again (every loaded pattern is lost); the
// format, the file name and the command-line mode are kept.
void resize_store(int max_patterns, int max_points);

// HF5 single-crystal scans (format 57) and their browsing.
void read_hf5();
// The h k l of each pattern's reflection, from its scan header.
const std::vector<std::array<float, 3>>& hf5_reflections();
void get_num_file_on_screen_features();
void plot_another_hkl(int delta, int& end_reached);
void select_hkl_reflexion();
void vovudaz(const std::string& action);
void proc_stop_vovudaz();

// The scans of a multiscan scaled to one counting time and merged into the
// "_INSTRM10.dat" file, loaded unless `origin` is "CMD". False, with its
// box, when nothing was written: the data are no multiscan, a scan has no
// counting time, or the file could not be written whole.
bool constant_time_normalization(const std::string& origin = "");

}  // namespace vantor
