// Reflections under the pointer, their marks and label box, and the log
// dialog of the clicked reflections.
#include "reflection_labels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plot_state.h"
#include "picture_frame.h"
#include "start_up_configuration.h"
#include "peak_lists.h"
#include "preferences.h"
#include "profile_list.h"
#include "program_stop.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
using tlvr::text::trimmed;

constexpr int field_clipboard_text = 1264;
constexpr std::size_t log_width = 10000, entry_width = 2000, label_width = 30;

// The list shown in the last label box of one search.
struct Shown_List {
  bool valid = false;
  Refl_List list{};
};

// The two searches keep separate memories, so that a change found by one does not count as a
// change for the other. They last from one pointer move to the next.
Shown_List shown_prf, shown_generated;
// What the last move found of the profile file, for a click.
int pointed_count = 0;
Refl_List pointed{};

// The change detection of both searches against the list last shown.
void detect_change(Shown_List& shown, int count, const Refl_List& list, bool& changed, bool& clear) {
  // At most one of the two flags is set. A list that appears or differs sets "changed", and one
  // that becomes empty sets "clear". The same list as before, or nothing after nothing, sets
  // neither, so the marks and the box are not redrawn at each move.
  changed = clear = false;
  if (!shown.valid) {
    if (count > 0) {
      changed = true;
      shown.list = list;
      shown.valid = true;
    }
    return;
  }
  if (count == 0) {
    clear = true;
    // Forgetting the list makes the same reflections count as changed when the pointer comes back
    // to them.
    shown.list.fill(0);
    shown.valid = false;
    return;
  }
  changed = !std::equal(list.begin(), list.begin() + count, shown.list.begin());
  shown.list = list;
}

std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The label of reflection k (from 1) of profile p, blank when it has none.
std::string prf_label(const Profile_Type& r, int k) {
  if (!r.refl_label || k < 1 || k > static_cast<int>(r.refl_label->size())) return {};
  return (*r.refl_label)[static_cast<std::size_t>(k - 1)];
}

float prf_position(const Profile_Type& r, int k) {
  if (!r.refl_pos || k < 1 || k > static_cast<int>(r.refl_pos->size())) return 0.0f;
  return (*r.refl_pos)[static_cast<std::size_t>(k - 1)];
}

int reflection_count(const Profile_Type& r) {
  if (!r.refl_pos) return 0;
  // The smaller of the stated count and the positions stored, and never below 0, so callers may
  // index the positions up to this number.
  return std::max(0, std::min(r.nref, static_cast<int>(r.refl_pos->size())));
}

int generated_count() {
  return std::max(0, std::min(Peak_Lists.ngen_refl, static_cast<int>(Peak_Lists.gen_refl.size())));
}

// The marks of the window: the window itself, the plot frame in the
// window's limits, thickness 3.
void begin_marks(int colour) {
  const auto& s = Plot_State;
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  // From here on coordinates are plot units, which lets the marks use reflection positions
  // directly. Each call needs end_marks after it to bring back the window's units and line width.
  frame::frame_in_plot_units(s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
  gk::IGrColourRGB(colour);
  gk::IGrLineWidth(3.0f);
}

void end_marks() {
  frame::whole_window_units();
  gk::IGrLineWidth(1.0f);
}

}  // namespace

void Search_PRF_Refl(float x, float y, bool& changed, bool& clear, int& count, Refl_List& list) {
  const auto& s = Plot_State;
  const int p = s.ProfilePRFactive;
  // A missing active profile stops the program here instead of returning, so this may be called
  // only while a profile is loaded; the pointer handler tests that first.
  if (p < 1) Program_Stop("Fault: /qvx_win_root/ ProfilePRFactive=0");
  if (p > nperfiles) Program_Stop("Fault: /qvx_win_root/ ProfilePRFactive>nperfiles");
  list.fill(0);
  count = 0;
  // The reach is 2 % of the visible range to each side. With x from 10 to 60 it is 1, so a pointer
  // at 30 takes the reflections strictly between 29 and 31.
  const float t = 0.02f * (s.WinXmax - s.WinXmin);
  const auto& r = Profile_Record(p);
  const int nref = reflection_count(r);
  const int phases = std::clamp(s.PrfPhases, 1, max_tick_phases);
  // The pointer has to be among the tick rows: between the lower end of the last phase's ticks and
  // the upper end of the first phase's. Held to at least 1, the phase count also gives a valid
  // index.
  const bool in_band = !(y < s.DiffBase + s.TickLower[static_cast<std::size_t>(phases - 1)] ||
                         y > s.DiffBase + s.TickUpper[0]);
  if (nref > 0 && x >= s.WinXmin && x <= s.WinXmax && in_band) {
    const auto& pos = *r.refl_pos;
    // When more reflections are in reach than the list can hold, the first ones in file order are
    // kept, not the nearest.
    for (int k = 1; k <= nref && count < max_refl_candidates; ++k) {
      const float at = pos[static_cast<std::size_t>(k - 1)];
      if (x - t < at && at < x + t) list[static_cast<std::size_t>(count++)] = k;
    }
  }
  // Also run with nothing found, since leaving the tick rows is what sets "clear" and so removes
  // the marks and the box.
  detect_change(shown_prf, count, list, changed, clear);
}

void Search_HKLGen_Refl(float x, float y, bool& changed, bool& clear, int& count, Refl_List& list) {
  const auto& s = Plot_State;
  list.fill(0);
  count = 0;
  // Half the reach of the profile search: 0.5 for a range from 10 to 60.
  const float t = 0.01f * (s.WinXmax - s.WinXmin);
  if (x >= s.WinXmin && x <= s.WinXmax && y >= s.WinYmin && y <= s.WinYmax) {
    const int n = generated_count();
    for (int k = 1; k <= n && count < max_refl_candidates; ++k) {
      const auto& g = Peak_Lists.gen_refl[static_cast<std::size_t>(k - 1)];
      // A generated reflection counts only while the pointer is below the top of its line, so tall
      // lines are found from higher up than short ones.
      if (x - t < g.position && g.position < x + t && y < g.intensity) list[static_cast<std::size_t>(count++)] = k;
    }
  }
  detect_change(shown_generated, count, list, changed, clear);
}

void Reflections_Under_Pointer(float x, float y) {
  const auto& s = Plot_State;
  bool changed = false, clear = false;
  int count = 0;
  Refl_List list{};
  if (Plot_Preferences.refl_live_mode && s.PrfLoaded && s.PrfShowRefl) {
    Search_PRF_Refl(x, y, changed, clear, count, list);
    // The click logs what this search found, whatever the generated
    // search finds after it.
    pointed_count = count;
    pointed = list;
    if (clear) {
      Plot_Refresh_Markers();
    } else if (changed && count > 0) {
      const auto& r = Profile_Record(s.ProfilePRFactive);
      std::vector<std::string> labels;
      for (int i = 0; i < count; ++i)
        labels.push_back(cut(prf_label(r, list[static_cast<std::size_t>(i)]), label_width));
      // The refresh takes off the earlier marks and box, so it has to come before the new ones are
      // drawn.
      Plot_Refresh_Markers();
      Mark_PRF_Refl(count, list);
      Draw_Refl_LabelBox(x, y, static_cast<int>(label_width), labels);
    }
  }
  if (s.hkl_window_open && Peak_Lists.ngen_refl >= 1) {
    Search_HKLGen_Refl(x, y, changed, clear, count, list);
    if (clear) {
      Plot_Refresh_Markers();
    } else if (changed && count > 0) {
      std::vector<std::string> labels;
      for (int i = 0; i < count; ++i)
        labels.push_back(
            cut(Peak_Lists.gen_refl[static_cast<std::size_t>(list[static_cast<std::size_t>(i)] - 1)].label,
                label_width));
      Plot_Refresh_Markers();
      Mark_HKLGen_Refl(count, list);
      Draw_Refl_LabelBox(x, y, 12, labels);
    }
  }
}

// A click searches nothing itself: it logs what the last pointer move found, and does nothing when
// that was empty.
void Log_Pointed_Reflections() { Refl_ClipBoard_Append(pointed_count, pointed); }

void Refl_ClipBoard_Append(int count, const Refl_List& list) {
  if (count < 1) return;
  const int p = Plot_State.ProfilePRFactive;
  if (p < 1 || p > nperfiles) return;
  const auto& r = Profile_Record(p);
  // The dialog is loaded once and stays open beside the main window; later clicks find the flag
  // set and add to the same text.
  if (!Startup_Config.clipboard_dialog_open) {
    gk::WDialogLoad(dialog_clipboard);
    gk::WDialogShow(200, 100, 0, gk::Modeless);
    Startup_Config.clipboard_dialog_open = true;
  }
  gk::WDialogSelect(dialog_clipboard);
  std::string log;
  // The text is taken from the field and not from a copy kept here, so whatever the field holds at
  // the moment is carried on.
  gk::WDialogGetString(field_clipboard_text, log);
  log = cut(log, log_width);
  const std::string& eol = Startup_Config.line_break;
  std::string entry = " ";
  for (int i = 1; i <= std::min(count, max_refl_candidates); ++i) {
    const int k = list[static_cast<std::size_t>(i - 1)];
    // Each line is put in front of the earlier ones, so two reflections appear as "2)" above "1)".
    // If the entry grows past its width, the cut takes the lowest numbers, which stand at the end.
    entry = cut(std::string(trimmed(fio::fmt("(I4)", i))) + ") " + fio::fmt("(F10.4)", prf_position(r, k)) +
                    std::string(trimmed(cut(prf_label(r, k), 60))) + eol + std::string(trimmed(entry)),
                entry_width);
  }
  // The newest click goes on top with a line of dashes below it. Once the text is full, the oldest
  // entries fall off the end.
  log = cut(std::string(trimmed(entry)) + "---------" + eol + std::string(trimmed(log)), log_width);
  gk::WDialogPutString(field_clipboard_text, log);
  gk::WindowSelect(gk::MainWindow);
}

void Mark_PRF_Refl(int count, const Refl_List& list) {
  if (count < 1) return;
  const auto& s = Plot_State;
  const int p = s.ProfilePRFactive;
  // Unlike the search, this just returns when there is no valid active profile.
  if (p < 1 || p > nperfiles) return;
  const auto& r = Profile_Record(p);
  begin_marks(rgb(255, 0, 0));
  for (int i = 0; i < std::min(count, max_refl_candidates); ++i) {
    const int k = list[static_cast<std::size_t>(i)];
    if (k < 1 || k > reflection_count(r)) continue;
    // A reflection without a stored phase is marked in the row of phase 1.
    int phase = 1;
    if (r.refl_phase && k <= static_cast<int>(r.refl_phase->size()))
      phase = (*r.refl_phase)[static_cast<std::size_t>(k - 1)];
    // The phase is an index into the tick rows, so one outside them is skipped.
    if (phase < 1 || phase > max_tick_phases) continue;
    const float x = prf_position(r, k);
    gk::IGrJoin(x, s.DiffBase + s.TickUpper[static_cast<std::size_t>(phase - 1)], x,
                s.DiffBase + s.TickLower[static_cast<std::size_t>(phase - 1)]);
  }
  end_marks();
}

void Mark_HKLGen_Refl(int count, const Refl_List& list) {
  if (count < 1) return;
  const auto& s = Plot_State;
  begin_marks(rgb(255, 0, 255));
  for (int i = 0; i < std::min(count, max_refl_candidates); ++i) {
    const int k = list[static_cast<std::size_t>(i)];
    if (k < 1 || k > generated_count()) continue;
    const auto& g = Peak_Lists.gen_refl[static_cast<std::size_t>(k - 1)];
    // The mark covers the visible line from the bottom of the window up to its intensity, which is
    // also the height the search tests against.
    gk::IGrJoin(g.position, s.WinYmin, g.position, g.intensity);
  }
  end_marks();
}

void Reset_Reflection_Search() {
  // After this the next search that finds anything reports a change, even for the reflections
  // shown before, and a click logs nothing until the pointer has found some again.
  shown_prf = Shown_List{};
  shown_generated = Shown_List{};
  pointed_count = 0;
  pointed.fill(0);
}

}  // namespace vantor2006
