// The automatic detection of background points, peaks and satellites in a
// zone of one profile, and the four calculation commands that fill the lists
// of Peak_Lists from it: peaks, satellites, background points and the peaks
// for profile fitting, with the sort that keeps a point list in order.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "peak_lists.h"
#include "profile_record.h"

namespace vantor2006 {

inline constexpr int dialog_peaks_detection = 148, dialog_background_detection = 149;
inline constexpr int field_peak_threshold = 1356, field_shoulder_threshold = 1357, field_bkg_threshold = 1358,
                     field_iterations = 1359;
inline constexpr int radio_single_peaks = 1020, radio_cu_doublets = 1021, radio_mo_doublets = 1022,
                     radio_co_doublets = 1023;

// What one detection found: positions with their intensities (peaks) or
// background values (background points), and the background under each
// peak (empty in background mode).
struct Detection_Result {
  int count = 0;
  std::vector<float> positions;
  std::vector<float> values;
  std::vector<float> backgrounds;
};

// The outcome of the last detection: true with its reason on failure.
inline bool detect_error = false;
inline std::string detect_message;

// Finds in the points of `pattern` between xmin and xmax the background
// points (mode "background"), the peaks of the residual observed minus
// calculated plus background (mode "satellites"), or the peaks of the
// observed curve (any other mode). Background points are written to
// background.xy, peaks to peak.aps in the working directory, each file
// replaced whole. On failure detect_error is set and `result` is untouched;
// a peak search whose filters leave nothing leaves `result` and the old
// file as they were and is no failure.
void Auto_Detect(const Powder_Pattern_Type& pattern, float xmin, float xmax, const std::string& mode,
                 Detection_Result& result);

// The calculation commands on the first profile over the plot window's x
// range. The three with a status pair set err false on success, and leave
// it true with the message (or "Cancelled") otherwise.
void Peaks_AutoDetect(bool& err, std::string& message);
void Satellites_AutoDetect(bool& err, std::string& message);
void Background_AutoDetect(bool& err, std::string& message);
// Shows its own failures; moves the fitting range to the window limits
// even when its dialog is cancelled.
void FitPeaks_AutoDetect();

// Exchange sort of the first n points ascending in x, carrying y and z
// (when given) along; equal positions keep their order, n < 2 changes
// nothing. The list forms sort the columns of the peak and background lists.
void Sort_Xpoints(std::span<float> x, std::span<float> y, int n, std::span<float> z = {});
void Sort_Xpoints(std::array<Peak_Record, max_peaks>& peaks, int n);
void Sort_Xpoints(std::array<Bkg_Point, max_bkg_points>& points, int n);

}  // namespace vantor2006
