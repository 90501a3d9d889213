// What the tests of the preferences dialog share: the dialog run over a
// script of user steps, the page in front, whether a tab can be chosen, the
// colour chooser answered, and a profile file of the engine in the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plot_mouse.h"
#include "preferences_dialog.h"

namespace vantor2006_test {

// The user's steps, one a wait of the dialog's loop, then the dialog.
inline void run_preferences(const std::vector<std::function<void()>>& steps) {
  for (const auto& step : steps) drv::user_step(step);
  vantor2006::Preferences_Dialog();
}

inline int page_in_front() {
  gk::WDialogSelect(vantor2006::dialog_preferences);
  int page = 0;
  gk::WDialogGetTab(vantor2006::tab_preferences, page);
  return page;
}

// Whether the user can bring the page to the front (the page stays in front
// when it can); the driver's note of a refused choice is taken back.
inline bool tab_can_be_chosen(int page) {
  const std::size_t before = drv::failures().size();
  drv::choose_tab(vantor2006::dialog_preferences, vantor2006::tab_preferences, page);
  const bool refused = drv::failures().size() > before;
  if (refused) drv::clear_failures();
  return !refused;
}

// The next colour chooser answered with OK and the colour, or cancelled.
inline void answer_colour(int colour) { drv::answer("Colour", [colour](const drv::Prompt_Info&) {
    return drv::Prompt_Reply(gk::CommonOK, "", {colour});
  });
}
inline void cancel_colour() { drv::answer_button("Colour", gk::CommonCancel); }

// The user acts on a page: its tab brought to the front first.
inline void to_front(int page) { drv::choose_tab(vantor2006::dialog_preferences, vantor2006::tab_preferences, page); }
inline void press_on_page(int page, int button) {
  to_front(page);
  drv::push_button(page, button);
}
inline void type_on(int page, int field, const std::string& text) {
  to_front(page);
  drv::type_into(page, field, text);
}
inline void choose_on(int page, int field, int entry) {
  to_front(page);
  drv::choose_entry(page, field, entry);
}
inline void click_on(int page, int field) {
  to_front(page);
  drv::click_check(page, field);
}

// The filled shapes of the main plot's picture in a colour.
inline std::size_t plot_fills(int colour) {
  std::size_t n = 0;
  for (const auto& item : drv::drawn_bitmap_items(vantor2006::Plot_State.PlotBitmap))
    n += item.filled && item.colour == colour ? 1 : 0;
  return n;
}

// Slot `slot` a profile file of the engine of that kind ("PRF" or "MONO"),
// the one the plot shows as its profile file.
inline void prf_profile(int slot, const std::string& kind, const std::string& name) {
  using namespace vantor2006;
  line_profile(slot, 0.0f);
  Profile_Record(slot).kind = kind;
  Profile_Record(slot).file_name = name;
  Plot_State.PrfLoaded = true;
  Plot_State.ProfilePRFactive = slot;
}

}  // namespace vantor2006_test
