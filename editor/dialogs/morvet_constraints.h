// Constraint relations and the lists of refined parameters: the items of
// the model that share a refinement number, grouped by category (global,
// atomic, profile, propagation-vector parameters) as the Constraints dialog
// shows them, and the Constraints and Box/Restraints dialogs over them.
//
//     Constraint_Session s;          // re-derives the codewords, names, counts
//     s.Build_Relations(Category::atom);
//     for (const Constraint_Relation& r : s.relations(Category::atom)) ... r.text ...
//
// Items that share a number are counted once per session from the one table
// of counts (Codeword_Counts), so that opening the dialog on a large model
// stays linear in the number of items.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvet_refinement_codes.h"

namespace tlvr::editor {

inline constexpr int constraints_dialog = 129;
inline constexpr int parameters_dialog = 246;
inline constexpr int restraints_dialog = 139;
inline constexpr int max_dependents = 50;

inline constexpr std::string_view no_refined_text = "Nor refinable parameters were found!";
inline constexpr std::string_view list_limit_text = "Exceed limits on List Constraints";
inline constexpr std::string_view no_parent_text = "Not found the Parent";

// The four categories, in the order of their keys "glb", "xl", "par", "nvk"
// (the family numbers of the engine's name lookup).
enum class Category { global = 1, atom = 2, profile = 3, vector = 4 };
inline constexpr std::array<Category, 4> categories = {Category::global, Category::atom, Category::profile,
                                                       Category::vector};
// The category of a key: its first two letters, case-folded ("gl", "xl",
// "pa", "nv"); false for any other key.
bool Category_Of_Key(std::string_view key, Category& category);
// Tab page and tree of a category.
int Category_Page(Category c);
int Category_Tree(Category c);

// One relation: identifier k (its position), its text, its dependents with
// identifiers 1000 k + j.
struct Constraint_Relation {
  int identifier = 0;
  std::string text;
  int count = 0;
  std::array<int, max_dependents> dependent_ids{};
  std::array<std::string, max_dependents> dependent_texts;
};

// The relation and dependent texts: the name padded to column 29 (28 for a
// dependent), then "Factor:" and the factor in (f12.4), trailing blanks
// dropped; `edited` puts "Factor: " (the operations' form).
std::string Relation_Text(std::string_view name, float factor, bool dependent, bool edited = false);
// The name part of a text (before "Factor:") and the factor after it (0
// when none reads).
std::string Text_Name(std::string_view text);
float Text_Factor(std::string_view text);

// The codeword of a named item of the model; null when the name names none.
float* Codeword_Of_Name(std::string_view name);

// The lists of refined parameters (the name of every item of a category whose
// codeword carries a number, in the category's scan order).
struct Refined_Name_Lists {
  std::array<std::vector<std::string>, 4> names;
  const std::vector<std::string>& of(Category c) const { return names[static_cast<std::size_t>(c) - 1]; }
};
Refined_Name_Lists Build_Refined_Names();

// What the Constraints dialog works on while it is open.
class Constraint_Session {
 public:
  // Re-derives the codewords, names the refinement numbers (NAMPAR) and
  // counts the items of each number; N is then the number of refined
  // parameters.
  Constraint_Session();
  int N() const { return n_; }
  const Refined_Name_Lists& names() const { return names_; }
  // The relations of one category from the codewords as they are now.
  void Build_Relations(Category c);
  std::vector<Constraint_Relation>& relations(Category c) { return relations_[static_cast<std::size_t>(c) - 1]; }

 private:
  int n_ = 0;
  Refined_Name_Lists names_;
  std::array<std::vector<Constraint_Relation>, 4> relations_;
  std::vector<int> shared_;                      // items of each number
  // Names and multipliers of the items of each number, in the dependents' order.
  std::vector<std::vector<std::pair<std::string, float>>> order_;
};

// The session of the open Constraints dialog (null when it is closed), for
// the tests to see the relations its trees show.
inline Constraint_Session* Open_Constraint_Session = nullptr;

// Writes the relations of a list into a tree (emptied first).
void Fill_Relation_Tree(int tree, const std::vector<Constraint_Relation>& relations);

void Constraints_Dialog();
// The Box/Restraints dialog (139).
void Restraints_Dialog();
// The position in the rotation menu of the restraint grids of an operator
// code (its magnitude 1..24 at 3..26, 25..36 at 28..39), 0 for none.
int Rotation_Position(int code);

}  // namespace tlvr::editor
