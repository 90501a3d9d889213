// The Phases dialog: the phases one at a time (name, type, coefficient of
// the weight percentage), added and deleted, with the Symmetry dialog and
// the pattern-contribution dialog of the phase shown.
#include <algorithm>
#include <cmath>
#include <string>

#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_shell.h"
#include "tlvr_engine_phase_copy.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;

namespace {

constexpr int name_field = 1239;
constexpr int type_list = 1270;
constexpr int atz_field = 1268;
constexpr int automatic_radio = 1205;
constexpr int user_radio = 1206;
constexpr int first_button = 1201;
constexpr int previous_button = 1202;
constexpr int next_button = 1203;
constexpr int last_button = 1204;
constexpr int add_button = 1207;
constexpr int delete_button = 1208;
constexpr int contribution_button = 1210;
constexpr int symmetry_button = 1211;
constexpr std::size_t phase_name_width = 164;
constexpr std::string_view atz_format = "(f8.2)";

// Contribution pages.
constexpr int contribution_tab = 1170;
constexpr int contributes_box = 1300;
constexpr std::array<int, 6> kind_radios = {1301, 1302, 1303, 1304, 1305, 1306};
// Read by position together with kind_radios: radio 1303 stands for Jtyp -1 and radio 1306 for -3.
// Jtyp -2 has no radio, which is why Read_Contribution_Page has a condition that keeps it.
constexpr std::array<int, 6> kind_of_radio = {0, 1, -1, 2, 3, -3};
constexpr int peak_list = 1307;
constexpr int reflection_list = 1308;
constexpr int codefil_radio = 1286;
constexpr int global_radio = 1288;
constexpr int more_box = 1568;
constexpr int brind_field = 1309;
constexpr int rmua_field = 1313;
constexpr int rmub_field = 1314;
constexpr int rmuc_field = 1315;
constexpr int rmua_label = 1317;
constexpr int rmub_label = 1318;
constexpr std::string_view more_format = "(f7.3)";
constexpr int numerical_profile_item = 5;
constexpr int integrated_item = 6;

// Gives the live entry of the model, so an assignment through it takes effect at once and not at
// OK.
en::Phase_Flags_Type& flags(int phase) { return tlvr::at1(en::Phase_Flags, phase); }

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// ---------------------------------------------------------------- dialog 101
struct Phases_View {
  int phase = 0;          // the phase shown
  // Read back from the list and not worked out from Jbt. For a type the list lacks it is therefore
  // whatever item was standing there, and comparing with it shows whether the user chose
  // something.
  int type_item = 0;      // the type item as the phase was shown
  std::string atz_text;   // the coefficient field as the phase was shown
};

// The coefficient field by the radio button set: 0.00 and disabled, or the
// phase's ATZ.
void show_coefficient(const Phases_View& v) {
  // Setting the automatic radio changes the display alone; the stored ATZ stays until store_phase,
  // so going back to the other radio brings the old number back. With no phase the field is
  // enabled and its text left as it is.
  gk::WDialogSelect(phases_dialog);
  int selected = 0;
  gk::WDialogGetRadioButton(automatic_radio, selected);
  if (selected == automatic_radio) {
    gk::WDialogPutReal(atz_field, 0.0f, std::string(atz_format));
    enable(atz_field, false);
  } else {
    enable(atz_field, true);
    if (v.phase >= 1) gk::WDialogPutReal(atz_field, flags(v.phase).ATZ, std::string(atz_format));
  }
}

void show_phase(Phases_View& v) {
  gk::WDialogSelect(phases_dialog);
  gk::WDialogTitle("Phase Information: Phase " + std::to_string(v.phase));
  if (v.phase < 1) return;
  gk::WDialogPutString(name_field, tlvr::at1(en::Phase_Commands, v.phase).Phase_Name);
  // A type the list does not hold leaves the list as it was.
  const int item = Phase_Type_Item(flags(v.phase).Jbt);
  if (item > 0) gk::WDialogPutOption(type_list, item);
  // The list and the coefficient are read back after they are written, here and at the end.
  // store_phase compares against these snapshots, so a field put later without a new one would
  // look like an edit by the user.
  gk::WDialogGetMenu(type_list, v.type_item);
  show_coefficient(v);
  gk::WDialogGetString(atz_field, v.atz_text);
}

void navigation(bool first_previous, bool next_last) {
  enable(first_button, first_previous);
  enable(previous_button, first_previous);
  enable(next_button, next_last);
  enable(last_button, next_last);
}

void phase_controls(bool on) {
  for (int field : {contribution_button, symmetry_button, name_field, type_list}) enable(field, on);
  if (on && Pattern_Count() == 0) enable(contribution_button, false);
}

// With one phase and one pattern, the phase contributes to the pattern.
void single_contribution() {
  if (Phase_Count() == 1 && Pattern_Count() == 1) en::Phase_Pattern(1, 1).Contribution = 1;
}

void open_phases(Phases_View& v) {
  gk::WDialogLoad(phases_dialog);
  gk::WDialogSelect(phases_dialog);
  const int nph = Phase_Count();
  v.phase = nph > 0 ? 1 : 0;
  gk::WDialogTitle("Phase Information: Phase 1");
  if (nph > 1) navigation(false, true);
  if (nph == 1) navigation(false, false);
  if (nph == 0) {
    navigation(false, false);
    enable(delete_button, false);
    phase_controls(false);
  }
  // The radio has to be set before show_phase, since show_coefficient decides by it. An ATZ of
  // 0.0004 counts as automatic, 250.0 as given by the user; without a phase the user radio is set.
  // The phase test comes first because flags takes numbers from 1.
  if (v.phase >= 1 && std::fabs(flags(v.phase).ATZ) <= 0.001f)
    gk::WDialogPutRadioButton(automatic_radio);
  else
    gk::WDialogPutRadioButton(user_radio);
  if (Pattern_Count() == 0) enable(contribution_button, false);
  single_contribution();
  if (v.phase >= 1) show_phase(v);
  gk::WDialogSelect(phases_dialog);
  if (v.phase < 1) show_coefficient(v);
}

// The phase type the list shows now; a type the list does not hold stays
// while the list shows what it showed when the phase was shown.
int chosen_phase_type(const Phases_View& v) {
  int item = 0;
  gk::WDialogSelect(phases_dialog);
  gk::WDialogGetMenu(type_list, item);
  const int stored = flags(v.phase).Jbt;
  // A stored type missing from the list is kept as long as the item has not moved; with a listed
  // type the item alone decides. Without this, opening and confirming the dialog would turn an
  // unlisted type into the one the list happens to show.
  if (item == v.type_item && Phase_Type_Item(stored) == 0) return stored;
  if (item < 1 || item > static_cast<int>(phase_type_of_item.size())) return stored;
  return phase_type_of_item[static_cast<std::size_t>(item - 1)];
}

// OK: the phase shown takes its fields; false (nothing stored) when the
// coefficient does not read.
bool store_phase(const Phases_View& v) {
  gk::WDialogSelect(phases_dialog);
  if (v.phase < 1) {
    single_contribution();
    return true;
  }
  std::string name;
  gk::WDialogGetString(name_field, name);
  const int jbt = chosen_phase_type(v);
  int selected = 0;
  gk::WDialogGetRadioButton(automatic_radio, selected);
  float atz = flags(v.phase).ATZ;
  if (selected == automatic_radio) {
    atz = 0.0f;
  } else {
    std::string shown;
    // A stored 123.456 shows as 123.46 and stays 123.456 if the text is unchanged. A stored value
    // within 0.001 of zero is read from the field even so, which turns 0.0004 into the 0.00 shown.
    gk::WDialogGetString(atz_field, shown);
    // The field shows two decimals: untouched, it keeps the stored value.
    if (shown != v.atz_text || std::fabs(atz) <= 0.001f) {
      // The first InfoError(1) call clears an older error, so the second reports on this read and
      // nothing else. read_more_field works the same way.
      gk::InfoError(1);
      gk::WDialogGetReal(atz_field, atz);
      if (gk::InfoError(1) != gk::ErrNone) {
        mb::show_error_box(Field_Refusal(atz_field, "ATZ of phase " + std::to_string(v.phase), false));
        return false;
      }
    }
  }
  gk::WDialogSelect(phases_dialog);
  tlvr::at1(en::Phase_Commands, v.phase).Phase_Name = text::cut_to(text::trimmed(name), phase_name_width);
  flags(v.phase).Jbt = jbt;
  flags(v.phase).ATZ = atz;
  single_contribution();
  return true;
}

void serve_navigation(Phases_View& v, int button) {
  // A reference to the model's own count: adding and deleting change the number of phases straight
  // away.
  int& nph = en::Run_Flags.Nph;
  gk::WDialogSelect(phases_dialog);
  switch (button) {
    case first_button:
      v.phase = std::min(1, nph);
      navigation(false, true);
      enable(delete_button, true);
      break;
    case previous_button:
      v.phase = std::max(1, v.phase - 1);
      navigation(v.phase != 1, true);
      enable(delete_button, true);
      break;
    case next_button:
      v.phase = std::min(v.phase + 1, nph);
      navigation(true, v.phase != nph);
      enable(delete_button, true);
      break;
    case last_button:
      v.phase = nph;
      navigation(true, false);
      enable(delete_button, true);
      break;
    case add_button: {
      const bool first = nph == 0;
      // When the table is full the count stays and the button merely moves to the last phase, with
      // no clearing, so an existing phase is not emptied.
      const bool added = nph < en::Max_Phases;
      if (added) {
        ++nph;
        // A new phase starts empty, whatever a phase deleted before left in
        // its slot: no name, symmetry, cell, atoms or refinement codes.
        en::Clear_Phase(nph);
        // The layout of one pattern gives every phase to it (its reader
        // says so of every phase it reads): the model says so too.
        if (en::Old_Layout && Pattern_Count() == 1) en::Phase_Pattern(nph, 1).Contribution = 1;
      }
      v.phase = nph;
      navigation(v.phase > 1, false);
      enable(delete_button, true);
      if (first && nph == 1) phase_controls(true);
      show_phase(v);
      if (added) {
        // The list says "structural model", whatever the slot held.
        gk::WDialogPutOption(type_list, 1);
        // No list item is -1, so chosen_phase_type takes the item as a choice and OK stores the
        // listed type. It has to follow show_phase, which would overwrite the mark; that is also
        // why this case returns instead of reaching the common show_phase below.
        v.type_item = -1;
      }
      return;
    }
    case delete_button:
      if (nph < 1) return;
      // Delete_Phase is called when other phases follow the one shown. The last phase just falls
      // out of the count, and its data stay in the slot; the add case clears them. Afterwards the
      // last remaining phase is shown: of four phases, deleting the second leads to phase 3.
      if (v.phase >= 1 && v.phase < nph) en::Delete_Phase(v.phase);
      nph = std::max(0, nph - 1);
      v.phase = nph;
      gk::WDialogSelect(phases_dialog);
      if (nph == 0) {
        navigation(false, false);
        enable(delete_button, false);
        phase_controls(false);
      } else if (nph == 1) {
        navigation(false, false);
      } else {
        navigation(true, false);
        enable(delete_button, true);
      }
      break;
    default:
      // OK, Cancel, help and the two dialog buttons come through here as well, because
      // Phases_Dialog passes them on. Leaving without show_phase matters: it would write the
      // model's values over the user's edits before store_phase reads them.
      return;
  }
  show_phase(v);
}

// ----------------------------------------------------- contribution pages
int page_of(int pattern) { return contribution_pages[static_cast<std::size_t>(pattern - 1)]; }

// What a page showed when it was loaded, to tell the values no control
// stands for from the user's choices.
struct Page_Shown {
  int kind_radio = 0;
  int peak_item = 0;
  int reflection_item = 0;
  std::array<std::string, 4> texts;  // Brind, RMua, RMub, RMuc
};
// Indexed by pattern - 1. The bounds tests use contribution_pages, so this array has to be at
// least as long as that one.
std::array<Page_Shown, 7> pages_shown;

// Same order as Page_Shown::texts: the position in this array is the index of the field's text.
constexpr std::array<int, 4> more_fields = {brind_field, rmua_field, rmub_field, rmuc_field};

// The contributes box and the More box are left out, so a page switched off can still be switched
// on.
void page_controls(bool on) {
  for (int radio : kind_radios) enable(radio, on);
  for (int field : {peak_list, reflection_list, codefil_radio, global_radio, brind_field, rmua_field, rmub_field,
                    rmuc_field})
    enable(field, on);
}

void cluster_labels(int phase) {
  if (flags(phase).Jvi == 11 && std::abs(flags(phase).Jbt) == 2) {
    gk::WDialogPutString(rmua_label, " Reflections on same cluster: Condition I");
    gk::WDialogPutString(rmub_label, " Reflections on same cluster: Condition II");
  }
}

// The rules of the peak-shape and reflection-list items and of More.
void follow_page_choices(int phase) {
  // Works on the page selected at the moment, so the caller selects it first. The variable item
  // holds the peak-shape item for the two radios and then the reflection-list item; the radios
  // must be set before the second read.
  int item = 0;
  gk::WDialogGetMenu(peak_list, item);
  enable(codefil_radio, item == numerical_profile_item);
  enable(global_radio, item == numerical_profile_item);
  int more = 0;
  gk::WDialogGetCheckBox(more_box, more);
  gk::WDialogGetMenu(reflection_list, item);
  for (int field : {brind_field, rmub_field, rmuc_field}) enable(field, more != 0);
  if (item == integrated_item) {
    enable(rmua_field, more != 0);
    gk::WDialogPutString(rmua_label, "Factor for excluding reflections [ < Factor * Sigma(I)]: ");
    gk::WDialogPutString(rmub_label, "Weights are divide by reduced Chi**2 of precedent cycle: ");
  } else {
    enable(rmua_field, false);
    cluster_labels(phase);
  }
}

bool read_more_field(int field, const std::string& shown, float& value) {
  std::string text;
  gk::WDialogGetString(field, text);
  // An unchanged text leaves value alone, which keeps digits the three-decimal display drops:
  // 0.12345 shows as 0.123 and stays 0.12345. An empty field is not taken as untouched and goes on
  // to the numeric read.
  if (text == shown && !shown.empty()) return true;  // untouched: the stored value stays
  gk::InfoError(1);
  gk::WDialogGetReal(field, value);
  return gk::InfoError(1) == gk::ErrNone;
}

}  // namespace

int Phase_Type_Item(int jbt) {
  for (std::size_t i = 0; i < phase_type_of_item.size(); ++i)
    if (phase_type_of_item[i] == jbt) return static_cast<int>(i) + 1;
  return 0;
}

int Peak_Shape_Item(int npr) {
  for (std::size_t i = 0; i < peak_shape_of_item.size(); ++i)
    if (peak_shape_of_item[i] == npr) return static_cast<int>(i) + 1;
  return 0;
}

int Reflection_List_Item(int irf) {
  if (irf == -4) return integrated_item;
  for (std::size_t i = 0; i < reflection_list_of_item.size(); ++i)
    if (reflection_list_of_item[i] == irf) return static_cast<int>(i) + 1;
  return 0;
}

// Capped at the number of contribution pages, so a pattern number from 1 up to this count has a
// page of its own.
int Pattern_Count() { return std::clamp(en::Dimension_Limits.NPATT, 0, static_cast<int>(contribution_pages.size())); }
int Phase_Count() { return std::clamp(en::Run_Flags.Nph, 0, en::Max_Phases); }

// With Nat of 4, 6 and 3, phase 1 gets 0 and phase 3 gets 10: the sum stops short of the phase
// itself. Negative counts add nothing.
int Atoms_Before(int phase) {
  int before = 0;
  for (int ph = 1; ph < phase && ph <= en::Max_Phases; ++ph) before += std::max(0, flags(ph).Nat);
  return before;
}

void Show_Contribution_Page(int phase, int pattern) {
  if (pattern < 1 || pattern > static_cast<int>(contribution_pages.size())) return;
  gk::WDialogSelect(page_of(pattern));
  const en::Phase_Pattern_Flags_Type& pp = en::Phase_Pattern(phase, pattern);
  const en::Phase_Flags_Type& f = flags(phase);
  Page_Shown& shown = pages_shown[static_cast<std::size_t>(pattern - 1)];
  shown = Page_Shown{};
  if (pp.Contribution == 0) {
    gk::WDialogPutCheckBox(contributes_box, 0);
    page_controls(false);
  } else {
    gk::WDialogPutCheckBox(contributes_box, 1);
    page_controls(true);
    // A Jtyp without a radio, such as -2, matches nothing and leaves the radios as they were; the
    // state is read back below so that it can be recognised as untouched.
    for (std::size_t k = 0; k < kind_radios.size(); ++k)
      if (kind_of_radio[k] == pp.Jtyp) gk::WDialogPutRadioButton(kind_radios[k]);
    const int peak = Peak_Shape_Item(pp.Npr);
    if (peak > 0) gk::WDialogPutOption(peak_list, peak);
    const int refl = Reflection_List_Item(pp.Irf);
    if (refl > 0) gk::WDialogPutOption(reflection_list, refl);
    enable(codefil_radio, peak == numerical_profile_item);
    enable(global_radio, peak == numerical_profile_item);
  }
  gk::WDialogGetRadioButton(kind_radios[0], shown.kind_radio);
  gk::WDialogGetMenu(peak_list, shown.peak_item);
  gk::WDialogGetMenu(reflection_list, shown.reflection_item);
  if (f.More == 1) {
    gk::WDialogPutCheckBox(more_box, 1);
    gk::WDialogPutReal(brind_field, pp.Brind, std::string(more_format));
    if (pp.Irf == 4 || pp.Irf == -4) {
      gk::WDialogPutReal(rmua_field, pp.RMua, std::string(more_format));
    } else {
      enable(rmua_field, false);
      cluster_labels(phase);
    }
    gk::WDialogPutReal(rmub_field, pp.RMub, std::string(more_format));
    gk::WDialogPutReal(rmuc_field, pp.RMuc, std::string(more_format));
  } else {
    gk::WDialogPutCheckBox(more_box, 0);
    for (int field : more_fields) enable(field, false);
  }
  // Taken last, after the fields have been written, so the texts are in the displayed format that
  // read_more_field compares with.
  for (std::size_t k = 0; k < more_fields.size(); ++k) gk::WDialogGetString(more_fields[k], shown.texts[k]);
}

// Returns an empty string when the page was stored and otherwise the refusal text, with the model
// unchanged. A pattern out of range also gives an empty string.
std::string Read_Contribution_Page(int phase, int pattern) {
  if (pattern < 1 || pattern > static_cast<int>(contribution_pages.size())) return {};
  gk::WDialogSelect(page_of(pattern));
  en::Phase_Pattern_Flags_Type copy = en::Phase_Pattern(phase, pattern);
  int more = flags(phase).More;
  const Page_Shown& shown = pages_shown[static_cast<std::size_t>(pattern - 1)];
  int checked = 0;
  gk::WDialogGetCheckBox(contributes_box, checked);
  // A page not ticked stores the zero alone; kind, peak shape, list and numbers remain in the
  // model for when the phase contributes again.
  if (checked == 0) {
    en::Phase_Pattern(phase, pattern).Contribution = 0;
    return {};
  }
  copy.Contribution = 1;
  int radio = 0;
  gk::WDialogGetRadioButton(kind_radios[0], radio);
  const bool kind_untouched = radio == shown.kind_radio;
  for (std::size_t k = 0; k < kind_radios.size(); ++k)
    if (kind_radios[k] == radio && !(kind_untouched && copy.Jtyp == -2)) copy.Jtyp = kind_of_radio[k];
  int item = 0;
  gk::WDialogGetMenu(peak_list, item);
  if (item >= 1 && !(item == shown.peak_item && Peak_Shape_Item(copy.Npr) == 0))
    copy.Npr = peak_shape_of_item[static_cast<std::size_t>(item - 1)];
  gk::WDialogGetMenu(reflection_list, item);
  const bool list_untouched = item == shown.reflection_item;
  // -4 counts as unlisted because its item would be translated through the table. With the list
  // still on item 6 the stored -4 stays; moving to item 2 takes the second table value.
  const bool unlisted = copy.Irf == -4 || Reflection_List_Item(copy.Irf) == 0;
  if (item >= 1 && !(list_untouched && unlisted)) copy.Irf = reflection_list_of_item[static_cast<std::size_t>(item - 1)];
  gk::WDialogGetCheckBox(more_box, checked);
  more = checked != 0 ? 1 : 0;
  if (more == 1) {
    // Judged on copy.Irf after the list has been read, so the item chosen on the page decides and
    // not the stored one. If the test fails, field number 0 makes the loop below pass over RMua
    // and its old value stays.
    const bool rmua = copy.Irf == 4 || copy.Irf == -4;
    const struct {
      int field;
      std::size_t shown;
      float* value;
      const char* name;
    } fields[] = {{brind_field, 0, &copy.Brind, "Brind"},
                  {rmua ? rmua_field : 0, 1, &copy.RMua, "RMua"},
                  {rmub_field, 2, &copy.RMub, "RMub"},
                  {rmuc_field, 3, &copy.RMuc, "RMuc"}};
    for (const auto& f : fields)
      if (f.field != 0 && !read_more_field(f.field, shown.texts[f.shown], *f.value))
        return Field_Refusal(f.field,
                             std::string(f.name) + " of phase " + std::to_string(phase) + " in pattern " +
                                 std::to_string(pattern),
                             false);
  }
  en::Phase_Pattern(phase, pattern) = copy;
  flags(phase).More = more;
  return {};
}

void Pattern_Contribution_Dialog(int phase) {
  if (phase < 1 || Pattern_Count() < 1) return;
  gk::WDialogLoad(contribution_dialog);
  gk::WDialogSelect(contribution_dialog);
  gk::WDialogTitle("Pattern Contribution Information for Phase " + fortran_io::fmt("(i3)", phase));
  const int patterns = Pattern_Count();
  for (int p = patterns + 1; p <= static_cast<int>(contribution_pages.size()); ++p)
    gk::WDialogTabState(contribution_tab, page_of(p), gk::FieldDisabled);
  // The loop runs downwards, so the lowest contributing pattern wins: with patterns 2 and 3 of 4
  // contributing, page 2 opens. If none contributes, page 1 does.
  int shown = 1;
  for (int p = patterns; p >= 1; --p)
    if (en::Phase_Pattern(phase, p).Contribution == 1) shown = p;
  // Every page is loaded: OK reads them all, so a page the user did not
  // visit gives back what the model holds.
  for (int p = 1; p <= patterns; ++p) Show_Contribution_Page(phase, p);
  gk::WDialogSelect(contribution_dialog);
  gk::WDialogSetTab(contribution_tab, page_of(shown));
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  int current = shown;
  Serve_Dialog(contribution_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == contribution_tab) {
        gk::WDialogSelect(contribution_dialog);
        int page = 0;
        gk::WDialogGetTab(contribution_tab, page);
        const auto it = std::find(contribution_pages.begin(), contribution_pages.end(), page);
        if (it == contribution_pages.end()) return true;
        const int entered = static_cast<int>(it - contribution_pages.begin()) + 1;
        if (entered == current) return true;
        // The page left is read before the page entered is loaded, because More belongs to the
        // phase and the new page has to show it as just set.
        if (const std::string refused = Read_Contribution_Page(phase, current); !refused.empty())
          mb::show_error_box(refused);
        current = entered;
        Show_Contribution_Page(phase, current);
        return true;
      }
      gk::WDialogSelect(page_of(current));
      if (m.value1 == contributes_box) {
        int checked = 0;
        gk::WDialogGetCheckBox(contributes_box, checked);
        page_controls(checked != 0);
        if (checked != 0) follow_page_choices(phase);
      } else if (m.value1 == peak_list || m.value1 == reflection_list) {
        follow_page_choices(phase);
      } else if (m.value1 == more_box) {
        int checked = 0;
        gk::WDialogGetCheckBox(more_box, checked);
        if (checked == 0) {
          mb::show_info_box(more_disabled_text);
          gk::WDialogSelect(page_of(current));
          for (int field : more_fields) enable(field, false);
        } else {
          follow_page_choices(phase);
        }
      }
    } else if (kind == gk::PushButton) {
      if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_phapatcontrib.htm");
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk) {
        // Every page first into working copies; the model only when all read.
        const en::Phase_Pattern_Flags_Table keep = en::Phase_Pattern_Flags;
        const int keep_more = flags(phase).More;
        std::string refused;
        // A page that reads goes into the model at once. If page 3 is refused, pages 1 and 2 are
        // already stored, and the saved table and More put them back.
        for (int p = 1; p <= patterns && refused.empty(); ++p) refused = Read_Contribution_Page(phase, p);
        if (refused.empty()) return false;
        en::Phase_Pattern_Flags = keep;
        flags(phase).More = keep_more;
        mb::show_error_box(refused);
      }
    }
    return true;
  });
  gk::WDialogUnload(contribution_dialog);
  gk::WDialogSelect(phases_dialog);
}

void Phases_Dialog() {
  Phases_View v;
  open_phases(v);
  gk::WDialogSelect(phases_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(phases_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == automatic_radio || m.value1 == user_radio) show_coefficient(v);
    } else if (kind == gk::PushButton) {
      const int b = m.value1;
      if (b == help_command) gk::WHelpFile(Settings.help_folder + "dialog_phases.htm");
      if (b == symmetry_button && v.phase >= 1) {
        // The type shown in the list is passed, since it may differ from Jbt until OK.
        Symmetry_Operators_Dialog(v.phase, chosen_phase_type(v));
        if (Editor.Main_Close_Pending) return false;
      }
      if (b == contribution_button && v.phase >= 1) {
        Pattern_Contribution_Dialog(v.phase);
        if (Editor.Main_Close_Pending) return false;
      }
      serve_navigation(v, b);
      if (b == gk::IdCancel) return false;
      if (b == gk::IdOk && store_phase(v)) return false;
    }
    return true;
  });
  // Field messages, switched on above for this dialog, are switched off before control goes back
  // to the main dialog.
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(phases_dialog);
  gk::WDialogSelect(main_dialog);
}

}  // namespace tlvr::editor
