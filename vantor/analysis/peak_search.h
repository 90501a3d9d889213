// The automatic search of a pattern's peaks, shoulders and background points:
// the plotted part of the current pattern (or of an engine profile's
// difference curve) resampled on a grid twice as fine through a cubic spline,
// its first derivative and curvature smoothed, background points chosen where
// the derivative is flat, peaks where it changes sign, shoulders where it
// humps without crossing zero; doubtful peaks and K-alpha2 partners dropped.
// The results go to "background.xy" and "peak.aps" in the working directory,
// to a new pattern after the loaded ones and to the start values of the
// profile fit. Arrays of the detection hold point i (from 1) at position
// i - 1.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace vantor {

// ---- the settings dialogs
// The peak and satellite searches' thresholds, doublet choice and smoothing
// passes; the background search's threshold and passes; the limits of the
// excluded regions (nombre_de_regions_exclues rows). Each sets click_on_ok
// only when closed with OK and every field read.
void dialog_box_peak_thresholds();
void dialog_box_background_threshold();
void dialog_box_excluded_regions();

// ---- the search
// Peak mode (peak_search) or background mode (background_search), on the
// points of the plotted x range (borne_inf_x..borne_sup_x, both included).
void automatic_search();

// Background points of the n selected points (x, y) where the smoothed
// derivative d (md values on the fine grid, point 2i - 1 on x(i)) is flat:
// nb on entry the number of intervals, on return the points written to
// background_X, background_Y, in strictly increasing x. Fewer than two: the
// message box and nb as found.
void recherche_du_bruit_de_fond(std::span<const float> x, std::span<const float> y, int n, std::span<const float> d,
                                int md, int& nb);
// Peaks (sign changes of the derivative d whose swing passes peak_critere
// of the largest) and shoulders (humps of d beyond shoulder_critere times the
// noise at the nb background points), in increasing position, into
// position_pic, intensite_pic; never more than those arrays hold.
void new_recherche_de_pics(std::span<const float> x, std::span<const float> y, std::span<const float> d,
                           std::span<const float> s, int m, int& count, int nb);
// background_pic: the spline through the nb background points at each peak,
// -1.0 at or left of the first.
void bruit_de_fond_pic(int count, int nb);
// Keeps the peaks whose five neighbours on (x, y) stand clear of their
// background by peak_critere; a negative background drops the peak with a
// line in the peaks' window.
void verif_intensite(std::span<const float> x, std::span<const float> y, int n, int& count);
// Drops the K-alpha2 partner of each K-alpha1 peak (peak_search_jobtyp 2-5).
void search_doublets(int& count);

// ---- where the result files go
// A text file written line by line; every call tells whether it worked.
class Search_File {
 public:
  virtual ~Search_File() = default;
  virtual bool open(const std::string& name) = 0;
  virtual bool write_line(const std::string& text) = 0;
  virtual bool close() = 0;
};
// The files of the next searches are made by `maker`; an empty maker gives
// back the real files of the working directory.
void set_search_file_maker(std::function<std::unique_ptr<Search_File>()> maker);

}  // namespace vantor
