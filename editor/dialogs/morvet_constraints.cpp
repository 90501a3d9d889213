// Constraint relations: the refined items of the model by category, their
// names, the relations of the numbers they share, and the Constraints
// dialog that creates, extends, changes and deletes them.
#include "morvet_constraints.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>  // fabs
#include <cstdlib>
#include <functional>
#include <string>

#include "morvet_dialogs.h"
#include "morvet_shell.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"  // Apply_Cell_Constraints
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

constexpr std::string_view factor_word = "Factor:";
constexpr std::size_t relation_name_columns = 29;
constexpr std::size_t dependent_name_columns = 27;
constexpr std::size_t stored_text_width = 50;
constexpr int dependent_base = 1000;

// The tab pages and trees, by category.
constexpr std::array<int, 4> pages = {279, 285, 284, 281};
constexpr std::array<int, 4> trees = {1446, 1448, 1447, 1445};
constexpr int tab = 1443;
constexpr int new_button = 1449, add_button = 1454, delete_button = 1455, modify_button = 1453;
constexpr int name_list = 1046, factor_field = 1444;

std::size_t index_of(Category c) { return static_cast<std::size_t>(c) - 1; }

std::string item_name(Category c, int a, int b, int d) {
  std::string name;
  switch (c) {
    case Category::global:
      en::Global_Parameter_Name(b, a, name);  // slot, pattern
      break;
    case Category::atom:
      en::Phase_Parameter_Name(b, d, a, name);  // atom slot, parameter, phase
      break;
    case Category::profile:
      en::Pattern_Parameter_Name(b, d, a, name);  // phase, parameter, pattern
      break;
    case Category::vector:
      en::Pvk_Parameter_Name(a, b, d, name);  // phase, vector, component
      break;
  }
  return std::string(text::trimmed(name));
}

int vectors_of(int phase) {
  const en::Phase_Block_Type& block = tlvr::at1(en::Phase_Blocks, phase);
  return std::min<int>(std::max(0, tlvr::at1(en::Phase_Flags, phase).Nvk), static_cast<int>(block.K_Vector_Code.size()));
}

// The items of a category in its scan order: `visit` gets the codeword and
// the indices that name the item (see item_name).
void visit_category(Category c, const std::function<void(float&, int, int, int)>& visit) {
  const int patterns = Pattern_Count();
  const int phases = Phase_Count();
  switch (c) {
    case Category::global:
      for (int p = 1; p <= patterns; ++p)
        for (int k = 1; k <= en::Global_Parameter_Slots; ++k) visit(en::Global_Parameters.Global_Code(k, p), p, k, 0);
      break;
    case Category::atom:
      for (int ph = 1; ph <= phases; ++ph) {
        const int first = Atoms_Before(ph);
        for (int i = 1; i <= tlvr::at1(en::Phase_Flags, ph).Nat && first + i <= en::Max_Atoms; ++i)
          for (int k = 1; k <= en::Atom_Parameter_Slots; ++k)
            visit(en::Atom_Parameters.Atom_Code(first + i, k), ph, first + i, k);
      }
      break;
    case Category::profile:
      for (int p = 1; p <= patterns; ++p)
        for (int ph = 1; ph <= phases; ++ph)
          for (int k = 1; k <= en::Profile_Parameter_Slots; ++k)
            visit(en::Profile_Parameters.Profile_Code(ph, k, p), p, ph, k);
      break;
    case Category::vector:
      for (int ph = 1; ph <= phases; ++ph)
        for (int v = 1; v <= vectors_of(ph); ++v)
          for (int k = 1; k <= 3; ++k)
            visit(tlvr::at1(tlvr::at1(en::Phase_Blocks, ph).K_Vector_Code, v)[static_cast<std::size_t>(k - 1)], ph, v,
                  k);
      break;
  }
}

// Every refined item in the order in which a relation lists its dependents:
// per pattern the profile items of each phase, then its global items; then
// per phase its atom items, then its vector components.
void visit_dependent_order(const std::function<void(Category, float, int, int, int)>& visit) {
  const int patterns = Pattern_Count();
  const int phases = Phase_Count();
  for (int p = 1; p <= patterns; ++p) {
    for (int ph = 1; ph <= phases; ++ph)
      for (int k = 1; k <= en::Profile_Parameter_Slots; ++k)
        visit(Category::profile, en::Profile_Parameters.Profile_Code(ph, k, p), p, ph, k);
    for (int k = 1; k <= en::Global_Parameter_Slots; ++k)
      visit(Category::global, en::Global_Parameters.Global_Code(k, p), p, k, 0);
  }
  for (int ph = 1; ph <= phases; ++ph) {
    const int first = Atoms_Before(ph);
    for (int i = 1; i <= tlvr::at1(en::Phase_Flags, ph).Nat && first + i <= en::Max_Atoms; ++i)
      for (int k = 1; k <= en::Atom_Parameter_Slots; ++k)
        visit(Category::atom, en::Atom_Parameters.Atom_Code(first + i, k), ph, first + i, k);
    for (int v = 1; v <= vectors_of(ph); ++v)
      for (int k = 1; k <= 3; ++k)
        visit(Category::vector, tlvr::at1(tlvr::at1(en::Phase_Blocks, ph).K_Vector_Code, v)[static_cast<std::size_t>(k - 1)],
              ph, v, k);
  }
}

// The codewords of every category in their scan order, and the same given
// back: what a dialog left without OK restores.
std::vector<float> all_codewords() {
  std::vector<float> codes;
  for (Category c : categories) visit_category(c, [&](float& code, int, int, int) { codes.push_back(code); });
  return codes;
}

void restore_codewords(const std::vector<float>& codes) {
  std::size_t k = 0;
  for (Category c : categories)
    visit_category(c, [&](float& code, int, int, int) {
      if (k < codes.size()) code = codes[k++];
    });
}

std::string table_name(int n) {
  if (n < 1 || n > en::Parameter_Vector.NAMPAR.extent(0)) return {};
  return std::string(text::trimmed(en::Parameter_Vector.NAMPAR(n)));
}

}  // namespace

bool Category_Of_Key(std::string_view key, Category& category) {
  std::string two;
  for (char ch : key.substr(0, std::min<std::size_t>(2, key.size())))
    two += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (two == "gl") category = Category::global;
  else if (two == "xl") category = Category::atom;
  else if (two == "pa") category = Category::profile;
  else if (two == "nv") category = Category::vector;
  else return false;
  return true;
}

int Category_Page(Category c) { return pages[index_of(c)]; }
int Category_Tree(Category c) { return trees[index_of(c)]; }

std::string Relation_Text(std::string_view name, float factor, bool dependent, bool edited) {
  std::string text = text::pad_to(text::trimmed(name), dependent ? dependent_name_columns : relation_name_columns);
  text += edited ? "Factor: " : std::string(factor_word);
  text += tlvr::fortran_io::fmt("(F12.4)", factor);
  return text::cut_to(text, stored_text_width + 10);
}

std::string Text_Name(std::string_view text) {
  const std::size_t at = text.find(factor_word);
  return std::string(text::stripped(text.substr(0, std::min(at, text.size()))));
}

float Text_Factor(std::string_view text) {
  const std::size_t at = text.find(factor_word);
  if (at == std::string_view::npos) return 0.0f;
  const std::string rest(text::stripped(text.substr(at + factor_word.size())));
  char* stop = nullptr;
  const float x = std::strtof(rest.c_str(), &stop);
  return stop == rest.c_str() ? 0.0f : x;
}

float* Codeword_Of_Name(std::string_view name) {
  const std::string trimmed(text::stripped(name));
  if (trimmed.empty()) return nullptr;
  en::Parameter_Location at;
  int status = 1;
  en::Find_Parameter_By_Name(trimmed, at, status);
  if (status != 0) return nullptr;
  switch (at.family) {
    case 1:
      if (at.slot < 1 || at.slot > en::Global_Parameter_Slots || at.pattern < 1 || at.pattern > Pattern_Count()) break;
      return &en::Global_Parameters.Global_Code(at.slot, at.pattern);
    case 2:
      if (at.slot < 1 || at.slot > en::Atom_Parameter_Slots || at.atom < 1 || at.atom > en::Max_Atoms) break;
      return &en::Atom_Parameters.Atom_Code(at.atom, at.slot);
    case 3:
      if (at.slot < 1 || at.slot > en::Profile_Parameter_Slots || at.phase < 1 || at.phase > Phase_Count() ||
          at.pattern < 1 || at.pattern > Pattern_Count())
        break;
      return &en::Profile_Parameters.Profile_Code(at.phase, at.slot, at.pattern);
    case 4: {
      if (at.phase < 1 || at.phase > Phase_Count() || at.vector < 1 || at.vector > vectors_of(at.phase) ||
          at.slot < 1 || at.slot > 3)
        break;
      return &tlvr::at1(tlvr::at1(en::Phase_Blocks, at.phase).K_Vector_Code, at.vector)[static_cast<std::size_t>(at.slot - 1)];
    }
    default:
      break;
  }
  return nullptr;
}

Refined_Name_Lists Build_Refined_Names() {
  Refined_Name_Lists lists;
  for (Category c : categories)
    visit_category(c, [&](float& code, int a, int b, int d) {
      if (Split_Codeword(code).number != 0) lists.names[index_of(c)].push_back(item_name(c, a, b, d));
    });
  return lists;
}

Constraint_Session::Constraint_Session() {
  Rederive_Codewords();
  n_ = en::Run_Flags.Refined_Parameter_Count;
  if (n_ < 1) return;
  en::Set_Parameter_Names(n_);
  names_ = Build_Refined_Names();
  shared_.assign(static_cast<std::size_t>(n_) + 1, 0);
  order_.assign(static_cast<std::size_t>(n_) + 1, {});
  const Codeword_Counts counts;
  for (int n = 1; n <= n_; ++n) shared_[static_cast<std::size_t>(n)] = counts.count(n);
  visit_dependent_order([&](Category c, float code, int a, int b, int d) {
    const int n = Split_Codeword(code).number;
    if (n < 1 || n > n_) return;
    auto& names = order_[static_cast<std::size_t>(n)];
    // A relation holds at most 50 dependents, and only numbers shared by
    // 51 items or fewer have one: the names after those are never read.
    if (names.size() <= static_cast<std::size_t>(max_dependents))
      names.push_back({item_name(c, a, b, d), Split_Codeword(code).multiplier});
  });
}

void Constraint_Session::Build_Relations(Category c) {
  std::vector<Constraint_Relation>& list = relations(c);
  list.clear();
  if (n_ < 1) return;
  std::vector<bool> listed(static_cast<std::size_t>(n_) + 1, false);
  visit_category(c, [&](float& code, int, int, int) {
    const Codeword_Parts parts = Split_Codeword(code);
    const int n = parts.number;
    if (n < 1 || n > n_) return;
    const int d = shared_[static_cast<std::size_t>(n)] - 1;
    if (d < 1 || d > max_dependents || listed[static_cast<std::size_t>(n)]) return;
    Constraint_Relation r;
    r.identifier = static_cast<int>(list.size()) + 1;
    const std::string name = table_name(n);
    r.text = Relation_Text(name, parts.multiplier, false);
    r.count = d;
    int j = 0;
    for (const auto& [item, multiplier] : order_[static_cast<std::size_t>(n)]) {
      if (j == d) break;
      if (item == name) continue;
      r.dependent_texts[static_cast<std::size_t>(j)] = Relation_Text(item, multiplier, true);
      ++j;
    }
    for (int k = 1; k <= d; ++k) r.dependent_ids[static_cast<std::size_t>(k - 1)] = dependent_base * r.identifier + k;
    list.push_back(std::move(r));
    listed[static_cast<std::size_t>(n)] = true;
  });
}

void Fill_Relation_Tree(int tree, const std::vector<Constraint_Relation>& relations) {
  gk::WDialogClearField(tree);
  for (const Constraint_Relation& r : relations) {
    gk::WDialogInsertTreeViewItem(tree, r.identifier - 1, gk::TreeViewAfter, r.identifier, std::string(text::trimmed(r.text)));
    for (int j = 0; j < r.count; ++j)
      gk::WDialogInsertTreeViewItem(tree, r.identifier, gk::TreeViewChild, r.dependent_ids[static_cast<std::size_t>(j)],
                                    std::string(text::trimmed(r.dependent_texts[static_cast<std::size_t>(j)])));
    // The dependents are seen at once.
    if (r.count > 0) gk::WDialogSetTreeViewState(tree, r.identifier, gk::TreeViewExpanded);
  }
}

}  // namespace tlvr::editor

// ------------------------------------------------------ the dialog
namespace tlvr::editor {

namespace {

struct Pick {
  bool ok = false;
  std::string name;
  float factor = 1.0f;
};

// The multiplier of a named item's codeword, else the factor given.
float multiplier_of(std::string_view name, float otherwise) {
  const float* code = Codeword_Of_Name(name);
  return code ? Split_Codeword(*code).multiplier : otherwise;
}

// Dialog 246: a name of the list and a factor. `fixed_entry` above 0 shows
// that entry alone (disabled), with the factor given.
Pick pick_parameter(const std::vector<std::string>& names, int fixed_entry, float factor) {
  Pick pick;
  gk::WDialogLoad(parameters_dialog);
  gk::WDialogSelect(parameters_dialog);
  const int first = fixed_entry > 0 ? fixed_entry : 1;
  gk::WDialogPutMenu(name_list, names, first);
  if (fixed_entry > 0) {
    gk::WDialogFieldState(name_list, gk::FieldDisabled);
  } else {
    factor = multiplier_of(names[static_cast<std::size_t>(first - 1)], 1.0f);
  }
  gk::WDialogPutReal(factor_field, factor, "(F10.4)");
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(parameters_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged && m.value1 == name_list && fixed_entry == 0) {
      int entry = 0;
      gk::WDialogGetMenu(name_list, entry);
      if (entry >= 1 && entry <= static_cast<int>(names.size()))
        gk::WDialogPutReal(factor_field, multiplier_of(names[static_cast<std::size_t>(entry - 1)], 1.0f), "(F10.4)");
    } else if (kind == gk::PushButton) {
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk) {
        int entry = first;
        gk::WDialogGetMenu(name_list, entry);
        if (entry < 1 || entry > static_cast<int>(names.size())) entry = first;
        float f = factor;
        gk::InfoError(1);
        gk::WDialogGetReal(factor_field, f);
        if (gk::InfoError(1) != gk::ErrNone) return true;  // no number: the dialog stays
        pick = {true, names[static_cast<std::size_t>(entry - 1)], f};
        return false;
      }
    }
    return true;
  });
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(parameters_dialog);
  gk::WDialogSelect(constraints_dialog);
  return pick;
}

struct Selection {
  int id = gk::TreeViewNoItem;
  std::string text;
  int relation = 0;  // k
  int slot = 0;      // j, 0 for a relation
};
Selection selected(int tree) {
  Selection s;
  gk::WDialogGetTreeView(tree, s.id, s.text);
  if (s.id == gk::TreeViewNoItem) return s;
  if (s.id > dependent_base) {
    s.relation = s.id / dependent_base;
    s.slot = s.id % dependent_base;
  } else {
    s.relation = s.id;
  }
  return s;
}

void renumber_from(std::vector<Constraint_Relation>& list, std::size_t from) {
  for (std::size_t p = from; p < list.size(); ++p) {
    Constraint_Relation& r = list[p];
    r.identifier = static_cast<int>(p) + 1;
    for (int j = 0; j < max_dependents; ++j)
      r.dependent_ids[static_cast<std::size_t>(j)] = j < r.count ? dependent_base * r.identifier + j + 1 : 0;
  }
}

bool new_relation(Constraint_Session& s, Category c) {
  std::vector<Constraint_Relation>& list = s.relations(c);
  const std::vector<std::string>& names = s.names().of(c);
  if (static_cast<int>(list.size()) >= s.N()) {
    mb::show_error_box(list_limit_text);
    return false;
  }
  if (names.empty()) {
    mb::show_error_box(no_refined_text);
    return false;
  }
  const Pick pick = pick_parameter(names, 0, 1.0f);
  if (!pick.ok) return false;
  Constraint_Relation r;
  r.identifier = static_cast<int>(list.size()) + 1;
  r.text = Relation_Text(pick.name, pick.factor, r.identifier > dependent_base, true);
  gk::WDialogSelect(Category_Page(c));
  gk::WDialogInsertTreeViewItem(Category_Tree(c), r.identifier - 1, gk::TreeViewAfter, r.identifier,
                                std::string(text::trimmed(r.text)));
  list.push_back(std::move(r));
  // The tree and the model agree: the relation's parameter takes the factor.
  if (float* code = Codeword_Of_Name(pick.name)) *code = Make_Codeword(Split_Codeword(*code).number, pick.factor);
  return true;
}

bool add_dependent(Constraint_Session& s, Category c) {
  std::vector<Constraint_Relation>& list = s.relations(c);
  gk::WDialogSelect(Category_Page(c));
  const Selection at = selected(Category_Tree(c));
  if (at.relation < 1 || at.relation > static_cast<int>(list.size())) {
    mb::show_error_box(no_parent_text);
    return false;
  }
  Constraint_Relation& r = list[static_cast<std::size_t>(at.relation - 1)];
  const float* parent = Codeword_Of_Name(Text_Name(r.text));
  if (!parent) {
    mb::show_error_box(no_parent_text);
    return false;
  }
  if (r.count >= max_dependents) {
    mb::show_error_box(list_limit_text);
    return false;
  }
  const int n = Split_Codeword(*parent).number;
  const std::vector<std::string>& names = s.names().of(c);
  if (names.empty()) return false;
  const Pick pick = pick_parameter(names, 0, 1.0f);
  if (!pick.ok) return false;
  const int q = ++r.count;
  r.dependent_ids[static_cast<std::size_t>(q - 1)] = dependent_base * r.identifier + q;
  r.dependent_texts[static_cast<std::size_t>(q - 1)] = Relation_Text(pick.name, pick.factor, true, true);
  gk::WDialogSelect(Category_Page(c));
  gk::WDialogInsertTreeViewItem(Category_Tree(c), r.identifier, gk::TreeViewChild, dependent_base * r.identifier + q,
                                std::string(text::trimmed(r.dependent_texts[static_cast<std::size_t>(q - 1)])));
  if (float* code = Codeword_Of_Name(pick.name)) *code = Make_Codeword(n, pick.factor);
  return true;
}

bool modify_item(Constraint_Session& s, Category c) {
  std::vector<Constraint_Relation>& list = s.relations(c);
  gk::WDialogSelect(Category_Page(c));
  const Selection at = selected(Category_Tree(c));
  if (at.id == gk::TreeViewNoItem) return false;
  const std::string name = Text_Name(at.text);
  float factor = Text_Factor(at.text);
  float* code = Codeword_Of_Name(name);
  if (code) factor = Split_Codeword(*code).multiplier;
  const std::vector<std::string>& names = s.names().of(c);
  int entry = 0;
  for (std::size_t k = 0; k < names.size() && entry == 0; ++k)
    if (!names[k].empty() && at.text.find(names[k]) != std::string::npos) entry = static_cast<int>(k) + 1;
  std::vector<std::string> shown = names;
  if (entry == 0) {
    shown.insert(shown.begin(), name);  // a name the lists do not hold is shown as it stands
    entry = 1;
  }
  const Pick pick = pick_parameter(shown, entry, factor);
  if (!pick.ok) return false;
  const bool dependent = at.id > dependent_base;
  const std::string text = Relation_Text(name, pick.factor, dependent, true);
  gk::WDialogSelect(Category_Page(c));
  gk::WDialogSetTreeViewString(Category_Tree(c), at.id, std::string(text::trimmed(text)));
  if (at.relation >= 1 && at.relation <= static_cast<int>(list.size())) {
    Constraint_Relation& r = list[static_cast<std::size_t>(at.relation - 1)];
    if (!dependent)
      r.text = text;
    else if (at.slot >= 1 && at.slot <= r.count)
      r.dependent_texts[static_cast<std::size_t>(at.slot - 1)] = text;
  }
  if (code) *code = Make_Codeword(Split_Codeword(*code).number, pick.factor);
  return true;
}

// The cell parameter (a, b, c, alpha, beta, gamma of a phase in a pattern)
// that the Laue class of its phase ties the named one to, as the engine's
// reading ties them whatever the codewords give (b and c to a in a cubic
// cell); empty for another parameter or one the class leaves free. Found by
// the engine's own rule, on the codewords of that cell marked apart and put
// back.
std::string cell_parameter_tied_to(std::string_view name) {
  constexpr int cell_first_slot = 6;
  en::Parameter_Location at;
  int status = 1;
  en::Find_Parameter_By_Name(std::string(text::stripped(name)), at, status);
  if (status != 0 || at.family != 3 || at.slot < cell_first_slot || at.slot >= cell_first_slot + 6 ||
      at.phase < 1 || at.phase > Phase_Count() || at.pattern < 1 || at.pattern > Pattern_Count())
    return {};
  std::array<float*, 6> codes{};
  std::array<float, 6> kept{};
  for (int k = 0; k < 6; ++k) {
    codes[static_cast<std::size_t>(k)] = &en::Profile_Parameters.Profile_Code(at.phase, cell_first_slot + k, at.pattern);
    kept[static_cast<std::size_t>(k)] = *codes[static_cast<std::size_t>(k)];
    *codes[static_cast<std::size_t>(k)] = Make_Codeword(k + 1, 1.0f);
  }
  const auto cell = en::Current_Cell;
  const auto metric = en::Current_Metric;
  const auto phase_cell = tlvr::at1(en::Phase_Cell, at.phase);
  const bool stored = tlvr::at1(en::Phase_Cell_Stored, at.phase);
  for (int k = 0; k < 6; ++k)
    en::Current_Cell[static_cast<std::size_t>(k)] = en::Profile_Parameters.Phase_Pattern_Cell(at.phase, k + 1, at.pattern);
  en::Apply_Cell_Constraints(at.phase, at.pattern);
  const int own = at.slot - cell_first_slot;
  const int tied = Split_Codeword(*codes[static_cast<std::size_t>(own)]).number - 1;
  for (int k = 0; k < 6; ++k) *codes[static_cast<std::size_t>(k)] = kept[static_cast<std::size_t>(k)];
  en::Current_Cell = cell;
  en::Current_Metric = metric;
  tlvr::at1(en::Phase_Cell, at.phase) = phase_cell;
  tlvr::at1(en::Phase_Cell_Stored, at.phase) = stored;
  if (tied < 0 || tied == own) return {};
  return item_name(Category::profile, at.pattern, at.phase, cell_first_slot + tied);
}

// An item a deletion took out of its relation, and an item it was refined
// with there (the relation's own item, or its first dependent).
struct Deleted_Item {
  std::string name, partner;
  float* code = nullptr;
};

bool delete_item(Constraint_Session& s, Category c, std::vector<Deleted_Item>& deleted) {
  std::vector<Constraint_Relation>& list = s.relations(c);
  const int tree = Category_Tree(c);
  gk::WDialogSelect(Category_Page(c));
  const Selection at = selected(tree);
  if (at.id == gk::TreeViewNoItem || at.relation < 1 || at.relation > static_cast<int>(list.size())) {
    mb::show_error_box(no_parent_text);
    return false;
  }
  // A cell parameter its Laue class ties to another stays in the relation:
  // the engine reads them as one parameter whatever the codewords say.
  if (const std::string tied = cell_parameter_tied_to(Text_Name(at.text)); !tied.empty()) {
    mb::show_error_box(Text_Name(at.text) + " stays refined with " + tied +
                       ": the Laue class of its phase ties them, and the engine reads them as one parameter; "
                       "nothing was deleted");
    return false;
  }
  int expanded = gk::TreeViewCollapsed;
  gk::WDialogGetTreeViewState(tree, at.relation, expanded);
  // The item's own parameter leaves the relation: codeword 1.0, so that it
  // is refined under a number of its own once the codewords are derived again.
  Constraint_Relation& r = list[static_cast<std::size_t>(at.relation - 1)];
  const std::string name = Text_Name(at.text);
  if (float* code = Codeword_Of_Name(name)) {
    *code = 1.0f;
    const std::string partner =
        at.slot != 0 ? Text_Name(r.text) : (r.count >= 1 ? Text_Name(r.dependent_texts[0]) : std::string());
    deleted.push_back({name, partner, code});
  }
  if (at.slot != 0 && r.count >= 2) {
    for (int j = at.slot; j < r.count; ++j)
      r.dependent_texts[static_cast<std::size_t>(j - 1)] = r.dependent_texts[static_cast<std::size_t>(j)];
    r.dependent_texts[static_cast<std::size_t>(r.count - 1)].clear();
    r.dependent_ids[static_cast<std::size_t>(r.count - 1)] = 0;
    --r.count;
  } else {
    list.erase(list.begin() + (at.relation - 1));
    renumber_from(list, static_cast<std::size_t>(at.relation - 1));
  }
  Fill_Relation_Tree(tree, list);
  if (at.slot != 0 && at.relation <= static_cast<int>(list.size()))
    gk::WDialogSetTreeViewState(tree, at.relation, expanded);
  return true;
}

// In a file numbered by hand (Aut 0) the deleted items still left without a
// number take numbers of their own above those held, the count of refined
// parameters with them: they are refined apart, as the dialog shows them,
// and the numbering stays by hand.
void number_deleted_items(const std::vector<Deleted_Item>& deleted) {
  const std::vector<int> held = en::Held_Parameter_Numbers();
  int highest = std::max(en::Run_Flags.Refined_Parameter_Count, held.empty() ? 0 : held.back());
  for (const Deleted_Item& d : deleted) {
    const Codeword_Parts parts = Split_Codeword(*d.code);
    if (parts.number != 0 || std::fabs(parts.multiplier) <= 0.001f) continue;
    *d.code = Make_Codeword(++highest, parts.multiplier);
    en::Run_Flags.Refined_Parameter_Count = highest;
  }
}

// The deleted items that the derivation of the codewords tied to their
// partner again (the automatic constraints of their phase: its symmetry,
// its constraint commands), each said with the number they share; empty
// when every deletion holds.
std::string items_tied_again(const std::vector<Deleted_Item>& deleted, const std::vector<float>& codes_before) {
  std::string said;
  for (std::size_t k = 0; k < deleted.size(); ++k) {
    const Deleted_Item& d = deleted[k];
    const float* partner = Codeword_Of_Name(d.partner);
    if (partner == nullptr) continue;
    const int before = Split_Codeword(codes_before[k]).number, n = Split_Codeword(*d.code).number;
    if (n == 0 || n != Split_Codeword(*partner).number || (before != 0 && before != n)) continue;
    said += (said.empty() ? "" : "\n") + d.name + " stays refined with " + d.partner + " as parameter " +
            std::to_string(n) + ": the constraints of its phase (its symmetry, its constraint commands) tie them";
  }
  return said;
}

}  // namespace

void Constraints_Dialog() {
  Constraint_Session session;
  if (session.N() < 1) {
    mb::show_error_box(no_refined_text);
    return;
  }
  Open_Constraint_Session = &session;
  // The operations change the codewords at once: a dialog left without OK
  // (Cancel, the main window closed) gives them back as they were, and the
  // numbering mode with them.
  const std::vector<float> codes_at_open = all_codewords();
  const bool automatic_at_open = en::Run_Flags.Aut;
  for (Category c : categories) session.Build_Relations(c);
  bool vectors = false;
  for (int ph = 1; ph <= Phase_Count(); ++ph) vectors = vectors || vectors_of(ph) > 0;
  gk::WDialogLoad(constraints_dialog);
  gk::WDialogSelect(constraints_dialog);
  if (!vectors) gk::WDialogTabState(tab, Category_Page(Category::vector), gk::FieldDisabled);
  for (Category c : categories) {
    if (c == Category::vector && !vectors) continue;
    gk::WDialogSelect(Category_Page(c));
    Fill_Relation_Tree(Category_Tree(c), session.relations(c));
  }
  gk::WDialogSelect(constraints_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  bool changed = false;
  bool accepted = false;
  std::vector<Deleted_Item> deleted;
  Serve_Dialog(constraints_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind != gk::PushButton) return true;
    switch (m.value1) {
      case gk::IdOk:
        accepted = true;
        return false;
      case gk::IdCancel:
        return false;
      case help_command:
        gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + "dialog_constraints.htm");
        break;
      case new_button:
      case add_button:
      case modify_button:
      case delete_button: {
        int page = 0;
        gk::WDialogGetTab(tab, page);
        for (Category c : categories) {
          if (Category_Page(c) != page) continue;
          bool done = false;
          if (m.value1 == new_button) done = new_relation(session, c);
          if (m.value1 == add_button) done = add_dependent(session, c);
          if (m.value1 == modify_button) done = modify_item(session, c);
          if (m.value1 == delete_button) done = delete_item(session, c, deleted);
          changed = changed || done;
        }
        break;
      }
      default:
        break;
    }
    if (Editor.Main_Close_Pending) return false;
    gk::WDialogSelect(constraints_dialog);
    return true;
  });
  // OK derives the refinement numbers again, and says which deletions the
  // constraints of a phase undo; without OK nothing the operations did
  // stays.
  std::string tied_again;
  if (accepted && changed) {
    if (!en::Run_Flags.Aut) number_deleted_items(deleted);
    std::vector<float> codes_before;
    for (const Deleted_Item& d : deleted) codes_before.push_back(*d.code);
    Rederive_Codewords();
    tied_again = items_tied_again(deleted, codes_before);
  }
  if (!accepted && changed) {
    restore_codewords(codes_at_open);
    en::Run_Flags.Aut = automatic_at_open;
  }
  Open_Constraint_Session = nullptr;
  gk::WDialogUnload(constraints_dialog);
  gk::WDialogSelect(main_dialog);
  if (!tied_again.empty()) mb::show_info_box(tied_again);
}

}  // namespace tlvr::editor
