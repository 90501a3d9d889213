// The settings dialogs of the automatic searches and the excluded-region
// limits.
#include <array>
#include <new>
#include <vector>

#include "program_dialogs.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "reader_support.h"
#include "peak_search.h"
#include "text_documents.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;

namespace {

rw::Dialog_t label_item(const std::string& text, int font = 0) {
  return {.kind = rw::DI_STATIC, .label = text, .font = font};
}
rw::Dialog_t field_item(const std::string& text) { return {.kind = rw::DI_EDIT, .text = text}; }
rw::Dialog_t choice_item(int kind, const std::string& text, bool set) {
  return {.kind = kind, .label = text, .value = set ? 1 : 0};
}
rw::Dialog_t closing_item(int kind) { return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel"}; }

// Text made only of blanks counts as empty here. The default goes into the item itself, so the
// reading that follows sees it and a kept item carries it to the next showing.
void default_when_blank(rw::Dialog_t& item, const char* text) {
  if (trimmed(item.text).empty()) item.text = text;
}

int parent() { return menu_module().fenetre_principale; }

// The settings the threshold dialogs show, as a dialog last left them. Their
// fields keep what the user left in them, except a value set since by
// something else (the other threshold dialog, the settings read again at a
// reset), which is shown as it is now.
struct Search_Settings {
  float peak = 0.0f, shoulder = 0.0f, background = 0.0f;
  int jobtyp = 0;
};
// The values follow the member order of Search_Settings, so a member added or moved there must be
// matched here.
Search_Settings search_settings() {
  return {vp.peak_critere, vp.shoulder_critere, vp.background_critere, vp.peak_search_jobtyp};
}
// An equal value leaves the text untouched, so the user's own way of writing a number survives.
// The negated comparison also counts a NaN as changed, since NaN equals nothing.
void show_when_changed(rw::Dialog_t& field, float now, float left) {
  if (!(now == left)) field.text = transf_variable_text_formate(now);
}

// The settings typed into the peak dialog, on OK.
void take_peak_thresholds(std::array<rw::Dialog_t, 17>& items, int code) {
  // The blanks are filled before the button is looked at, so a field emptied and then cancelled
  // also gets its default in the kept items.
  default_when_blank(items[1], "0.02");
  default_when_blank(items[3], "2.");
  default_when_blank(items[5], "0.05");
  vp.click_on_ok = false;
  if (code != rw::IDOK) return;
  // Reading stops at the first text that does not read. Thresholds read before it are already
  // stored, while click_on_ok stays false.
  if (!read_real(items[1].text, vp.peak_critere) || !read_real(items[3].text, vp.shoulder_critere) ||
      !read_real(items[5].text, vp.background_critere))
    return;
  // Items 6 to 10 are the radio buttons, so button r stands for search type r. With none set, the
  // earlier type stays.
  for (int r = 1; r <= 5; ++r)
    if (items[static_cast<std::size_t>(5 + r)].value == 1) vp.peak_search_jobtyp = r;
  const int p = vp.num_file_on_screen;
  // Type 1 leaves the wavelength alone, and types 2 to 5 index the table from 0: type 3 stores
  // 0.71354, type 2 stores 0.0. The test on p skips this when the number on screen has no
  // wavelength entry.
  if (vp.peak_search_jobtyp >= 2 && p >= 1 && p <= vp.longueur_d_onde.size()) {
    static const float wavelengths[4] = {0.0f, 0.71354f, 1.79278f, 1.94002f};
    vp.longueur_d_onde(p) = wavelengths[vp.peak_search_jobtyp - 2];
  }
  if (!read_integer(items[12].text, vp.nb_iter)) return;
  // A count out of range falls back to 3 instead of the nearest bound: 12 becomes 3, not 10. Zero
  // is accepted.
  if (vp.nb_iter < 0 || vp.nb_iter > 10) vp.nb_iter = 3;
  // This must follow the range check, which would turn 50 back into 3. The typed count is
  // overridden, and a peak threshold of 0.02 is raised to 0.05. Only the settings change: the
  // fields keep what was typed.
  if (items[13].value == 1) {
    vp.nb_iter = 50;
    if (vp.peak_critere < 0.05f) vp.peak_critere = 0.05f;
    if (vp.shoulder_critere < 5.0f) vp.shoulder_critere = 10.0f;
  }
  vp.write_position = items[14].value == 1;
  vp.click_on_ok = true;
}

}  // namespace

// The items are built on the first call and kept between calls. take_peak_thresholds finds them by
// index, so inserting one means renumbering there, in the refresh branch and in the array size.
void dialog_box_peak_thresholds() {
  static std::array<rw::Dialog_t, 17> items;
  static bool built = false;
  static Search_Settings left;
  if (!built) {
    if (vp.help_files) vantor_ins_text("4.1 Automatic peak search", "4.4 Select background");
    vp.nb_iter = 3;
    rw::set_dialog_item(items[0], label_item("Peak threshold: [default= 0.02]:"));
    rw::set_dialog_item(items[1], field_item(transf_variable_text_formate(vp.peak_critere)));
    rw::set_dialog_item(items[2], label_item("Shoulder threshold: [default= 2.]:"));
    rw::set_dialog_item(items[3], field_item(transf_variable_text_formate(vp.shoulder_critere)));
    rw::set_dialog_item(items[4], label_item("Background threshold: [default= 0.05]:"));
    rw::set_dialog_item(items[5], field_item(transf_variable_text_formate(vp.background_critere)));
    static const char* kinds[5] = {"Search single peaks", "Search Cu Ka1/Ka2 doublets", "Search Mo Ka1/Ka2 doublets",
                                   "Search Co Ka1/Ka2 doublets", "Search Fe Ka1/Ka2 doublets"};
    for (int r = 1; r <= 5; ++r)
      rw::set_dialog_item(items[static_cast<std::size_t>(5 + r)],
                          choice_item(rw::DI_RADIO, kinds[r - 1], r == vp.peak_search_jobtyp));
    rw::set_dialog_item(items[11], label_item("Iterations num. for smoothing [0-10 /default= 3]:"));
    rw::set_dialog_item(items[12], field_item("3"));
    rw::set_dialog_item(items[13], choice_item(rw::DI_CHECK, "Noisy data", false));
    rw::set_dialog_item(items[14], choice_item(rw::DI_CHECK, "Display Bragg peaks positions", false));
    rw::set_dialog_item(items[15], closing_item(rw::DI_OK));
    rw::set_dialog_item(items[16], closing_item(rw::DI_CANCEL));
    built = true;
  } else {
    show_when_changed(items[1], vp.peak_critere, left.peak);
    show_when_changed(items[3], vp.shoulder_critere, left.shoulder);
    show_when_changed(items[5], vp.background_critere, left.background);
    // All five buttons are rewritten together, so the old choice is cleared as the new one is set.
    if (vp.peak_search_jobtyp != left.jobtyp)
      for (int r = 1; r <= 5; ++r) items[static_cast<std::size_t>(5 + r)].value = r == vp.peak_search_jobtyp ? 1 : 0;
  }
  const int code = show_dialog(items, "", parent(), 0.3f, 0.3f, 200);
  take_peak_thresholds(items, code);
  // Taken after the reading, so that values this dialog stored itself do not count as outside
  // changes. If noisy data raised 0.02 to 0.05, the field still shows 0.02 next time, and that
  // text is read again on OK.
  left = search_settings();
}

// This dialog has its own `left`, apart from the peak dialog's. If it left 0.05 and the peak
// dialog then stored 0.1, the two differ and the field here is rewritten to show 0.1.
void dialog_box_background_threshold() {
  static std::array<rw::Dialog_t, 7> items;
  static bool built = false;
  static Search_Settings left;
  if (!built) {
    vp.nb_iter = 3;
    rw::set_dialog_item(items[0], label_item("Background threshold: [default= 0.05]:"));
    rw::set_dialog_item(items[1], field_item(transf_variable_text_formate(vp.background_critere)));
    rw::set_dialog_item(items[2], label_item("Iterations num. for smoothing [0-10 / default= 3]:"));
    rw::set_dialog_item(items[3], field_item("3"));
    rw::set_dialog_item(items[4], choice_item(rw::DI_CHECK, "Noisy data", false));
    rw::set_dialog_item(items[5], closing_item(rw::DI_OK));
    rw::set_dialog_item(items[6], closing_item(rw::DI_CANCEL));
    built = true;
  } else {
    show_when_changed(items[1], vp.background_critere, left.background);
  }
  const int code = show_dialog(items, "", parent(), 0.3f, 0.3f, 200);
  default_when_blank(items[1], "0.05");
  vp.click_on_ok = false;
  // The threshold is read first, so it is already stored if the iteration count then fails to
  // read.
  if (code == rw::IDOK && read_real(items[1].text, vp.background_critere) && read_integer(items[3].text, vp.nb_iter)) {
    if (vp.nb_iter < 0 || vp.nb_iter > 10) vp.nb_iter = 3;
    // Unlike in the peak dialog, noisy data changes only the iteration count here, and the
    // threshold stays as typed.
    if (items[4].value == 1) vp.nb_iter = 50;
    vp.click_on_ok = true;
  }
  left = search_settings();
}

namespace {

// What the region dialog's items are made from: the count the dispatcher
// asked for and the limits of every region.
struct Region_Limits {
  int items = 0;
  std::vector<float> low, high;
  bool operator==(const Region_Limits&) const = default;
};

// The caller must first check that both limit arrays hold `regions` entries, because nothing is
// checked here.
Region_Limits region_limits(int regions) {
  Region_Limits r{vp.nb_item, {}, {}};
  for (int i = 1; i <= regions; ++i) {
    r.low.push_back(vp.ALOW(i));
    r.high.push_back(vp.AHIGH(i));
  }
  return r;
}

// The limits typed on OK, region by region; a text that does not read ends
// the reading there, the regions before it keeping their new limits.
void take_region_limits(std::vector<rw::Dialog_t>& items, int rows) {
  vp.click_on_ok = true;
  for (int i = 1; i <= rows; ++i) {
    // Each region takes three items after the two headings: its number, lower and upper limit.
    // Region 1 has items 2, 3 and 4, region 2 has 5, 6 and 7.
    const auto row = static_cast<std::size_t>(3 * i - 1);
    default_when_blank(items[row + 1], "0.0");
    default_when_blank(items[row + 2], "0.0");
  }
  // A separate pass from the filling of blanks, so that every blank has its default even when the
  // reading ends early.
  for (int i = 1; i <= rows; ++i) {
    const auto row = static_cast<std::size_t>(3 * i - 1);
    if (!read_real(items[row + 1].text, vp.ALOW(i)) || !read_real(items[row + 2].text, vp.AHIGH(i))) return;
    // An upper limit below the lower one is raised to it: 30 and 20 become 30 and 30.
    if (vp.AHIGH(i) < vp.ALOW(i)) vp.AHIGH(i) = vp.ALOW(i);
  }
  // Reached only when the limits of every region were read.
  vp.plot_in_excluded_regions = true;
}

}  // namespace

void dialog_box_excluded_regions() {
  static Kept_Items<Region_Limits> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  const int regions = vp.nombre_de_regions_exclues;
  // Cleared before the early returns, so that each of them leaves it false.
  vp.click_on_ok = false;
  if (regions < 1) return;
  // The regions' limits have room for as many as the store allocated.
  if (regions > vp.ALOW.size() || regions > vp.AHIGH.size()) {
    vp.info_box = message_box(" >> Allocation problem: dialog_item !", "Vantor message: ");
    return;
  }
  // Made again for another count and for limits that changed since the last
  // showing (another file loaded, limits picked with the mouse): the fields
  // show the limits of the regions as they are.
  const Region_Limits now = region_limits(regions);
  if (kept.stale(now)) {
    try {
      // Two headings, three items a region and two buttons: two regions make 10 items, with the
      // buttons at 8 and 9.
      items.assign(static_cast<std::size_t>(3 * regions + 4), rw::Dialog_t{});
    } catch (const std::bad_alloc&) {
      items.clear();
      // With the items gone, the remembered limits must go too, or a later call could take the
      // empty list for a current one.
      kept.left.reset();
      vp.info_box = message_box(" >> Allocation problem: dialog_item !", "Vantor message: ");
      return;
    }
    rw::set_dialog_item(items[0], label_item("Lower limit", vp.bold_font));
    rw::set_dialog_item(items[1], label_item("Upper limit", vp.bold_font));
    for (int i = 1; i <= regions; ++i) {
      const auto row = static_cast<std::size_t>(3 * i - 1);
      rw::set_dialog_item(items[row], label_item(std::to_string(i)));
      rw::set_dialog_item(items[row + 1], field_item(transf_variable_text_formate(vp.ALOW(i))));
      rw::set_dialog_item(items[row + 2], field_item(transf_variable_text_formate(vp.AHIGH(i))));
    }
    rw::set_dialog_item(items[items.size() - 2], closing_item(rw::DI_OK));
    rw::set_dialog_item(items[items.size() - 1], closing_item(rw::DI_CANCEL));
    vp.temp_nb_item = vp.nb_item;
  }
  if (show_dialog(items, "Enter excluded regions limits:", parent(), 0.3f, 0.3f, 150) == rw::IDOK)
    take_region_limits(items, regions);
  // Taken again after the reading, and also after Cancel, so that limits just typed here do not
  // force a rebuild at the next showing.
  kept.left = region_limits(regions);
}

}  // namespace vantor
