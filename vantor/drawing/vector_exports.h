// What the PostScript and HP-GL exports share: they redraw the plot of the
// last screen redraw in their own units, walking the same patterns in the
// same order with the same choice of features, hidden points, error-bar
// patterns and reflection labels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vantor_params.h"

namespace vantor::exports {

// The drawing order: first_file, first_file + step_file, ... up to
// last_file (none when the count is not positive), patterns of the store only.
std::vector<int> drawing_order();

// The features a pattern is exported with: the profile, fitting and
// microstructure tables for their first patterns (forward order only),
// otherwise the settings-file record unless calculations added patterns or
// the user changed them (the marker rule also gives the line style; the pen
// width follows its own switch whatever `sup` is).
Pattern_Features_Type features(int pattern);

// Point i of the pattern is left out: in an excluded region (for the area
// under a curve only when excluded regions are not plotted), or, without
// regions, a point of a two-curve profile whose observed and calculated values
// are both zero.
bool hidden(int i, int pattern, bool polygon = false);

// The patterns that get error bars: all of the drawing order when each
// pattern keeps its sigmas, else the last one; shown and with sigmas.
std::vector<int> error_bar_patterns();
// The sigma of point i of the pattern (pattern 1's column when only one is kept).
float sigma_of(int i, int pattern);

// The zoom ranges the graduations are placed in (a range of zero width maps
// as one of width 1, as on the screen).
float x_range();
float y_range();

// The extra minor tics of an axis, beyond its first and last graduation
// (at `first` and `last` along the axis, major graduations `spacing` apart,
// `n` minor intervals to one major): those below run from the first
// graduation down, skipping (X) or ending at (Y, `stop_below`) the first
// beyond `low`; those above run from the last up to the first beyond `high`.
struct Extra_Tics {
  std::vector<float> below, above;
};
Extra_Tics extra_minor_tics(float first, float last, float spacing, int n, float low, float high, bool stop_below);

// The pattern whose points are the reflections.
int reflection_pattern();

// A reflection label: the data position, the data height it stands on and
// its text (without trailing blanks; never empty).
struct Reflection_Label {
  float x = 0.0f;
  float y = 0.0f;
  std::string text;
};
// The labels of the reflections whose X `inside` accepts: indices (the first
// and last of coincident reflections), the propagation vector, the position
// and d-spacing as each phase asks; excluded reflections left out.
std::vector<Reflection_Label> reflection_labels(const std::function<bool(float)>& inside);

}  // namespace vantor::exports
