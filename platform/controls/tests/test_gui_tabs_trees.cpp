// Tab controls of page dialogs and tree views: pages switched by number and
// their controls read through the page or the dialog that holds it, tab
// states, and a tree of three levels with the item a scripted click selects.
#include <QFontDatabase>
#include <QWidget>

#include "gui_test_support.h"
#include "tlvr_gui_kit_state.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiTabs = Kit_Test;
using GuiTrees = Kit_Test;

namespace {
constexpr int Input = 210, Tabs = 1002;
// Page 221 belongs to dialog 220 and holds the tree, so the tests reach the tree by selecting
// either of the two.
constexpr int Constraints = 220, Pages = 1443, Global = 221, GlobalTree = 1446;
}  // namespace

TEST_F(GuiTabs, EightPagesSwitchByNumberAndTheirControlsAnswer) {
  gk::WDialogLoad(Input);
  int page = 0;
  gk::WDialogGetTab(Tabs, page);
  EXPECT_EQ(page, 211) << "the first page is in front at start";
  // The pages of this control have the dialog numbers 211 to 218, and a tab is named by that
  // number, not by its place in the row.
  for (int p = 211; p <= 218; ++p) {
    gk::WDialogSetTab(Tabs, p);
    gk::WDialogGetTab(Tabs, page);
    EXPECT_EQ(page, p);
  }
  gk::WDialogSetTab(Tabs, 215);
  // A control of page 5, through the page and through the dialog.
  gk::WDialogSelect(215);
  gk::WDialogPutString(1050, "Fe1");
  gk::WDialogSelect(Input);
  std::string atom;
  gk::WDialogGetString(1050, atom);
  EXPECT_EQ(atom, "Fe1");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  // 220 is the number of a dialog in its own right, but it lies outside the pages 211 to 218 of
  // this control.
  gk::WDialogSetTab(Tabs, 220);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchDialog) << "not a page of this control";
}

TEST_F(GuiTabs, RadioButtonsOfAPageAnswerThroughTheDialogThatHoldsThem) {
  gk::WDialogLoad(Input);
  gk::WDialogSelect(Input);
  int radio = 0;
  // Any button of a group may be named in the question; the answer is the button that is selected.
  // Asking 1072 therefore gives 1071.
  gk::WDialogGetRadioButton(1072, radio);
  EXPECT_EQ(radio, 1071) << "the first button of the page's group is selected at start";
  // Selecting 1072 releases 1071, as the question put to 1071 next confirms.
  gk::WDialogPutRadioButton(1072);
  gk::WDialogGetRadioButton(1071, radio);
  EXPECT_EQ(radio, 1072);
  gk::WDialogSelect(217);
  gk::WDialogGetRadioButton(1071, radio);
  EXPECT_EQ(radio, 1072) << "and through the page itself";
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
}

TEST_F(GuiTabs, ATabTakesANewTextAndTheDriverReadsIt) {
  gk::WDialogLoad(Input);
  // Both titles are read before the change: one to show that there was a title, the other to
  // compare with afterwards.
  const std::string first = drv::tab_text(Input, Tabs, 212), other = drv::tab_text(Input, Tabs, 211);
  EXPECT_FALSE(first.empty()) << "the page's title at start";
  gk::WDialogTabText(Tabs, 212, "Exponential Decay Parameters");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  EXPECT_EQ(drv::tab_text(Input, Tabs, 212), "Exponential Decay Parameters");
  EXPECT_EQ(drv::tab_text(Input, Tabs, 211), other) << "the others keep theirs";
  gk::WDialogTabText(Tabs, 220, "x");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchDialog) << "not a page of this control";
  EXPECT_EQ(drv::tab_text(Input, Tabs, 220), "");
}

TEST_F(GuiTabs, PageButtonsAndFieldsSpeakForTheDialogThatHoldsThem) {
  // Messages are enabled before the dialog is loaded. In the other order, a change wrongly
  // reported during loading would go unnoticed.
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WDialogLoad(Input);
  gk::Win_Message m;
  EXPECT_EQ(next_message(m), 0) << "loading the pages is no change of the user's";
  gk::WDialogShow(-1, -1, 1, gk::SemiModeless);
  // This puts page 215 in front, which the button pressed below needs, since that button sits on
  // this page.
  drv::choose_tab(Input, Tabs, 215);
  ASSERT_EQ(next_message(m), gk::FieldChanged);
  EXPECT_EQ(m.value1, Tabs);
  // The next check expects the button to be the very next message, so anything still waiting from
  // the change of tab is removed first.
  drain_messages();
  drv::push_button(215, 1271);
  ASSERT_EQ(next_message(m), gk::PushButton);
  // The button was pressed on page 215, yet the message names the dialog that holds the page. Code
  // handling messages must compare with that number.
  EXPECT_EQ(m.win, Input);
  EXPECT_EQ(m.value1, 1271);
  // Page 211 now lies behind 215, so the driver records a failure instead of typing.
  drv::type_into(211, 1028, "x");
  ASSERT_EQ(drv::failures().size(), 1u) << "a page behind the front one cannot be used";
  drv::clear_failures();
}

TEST_F(GuiTabs, DisabledAndHiddenTabsCannotBeChosen) {
  gk::WDialogLoad(Input);
  gk::WDialogShow(-1, -1, 1, gk::SemiModeless);
  gk::WDialogTabState(Tabs, 216, gk::FieldDisabled);
  gk::WDialogTabState(Tabs, 217, gk::FieldHidden);
  drv::choose_tab(Input, Tabs, 216);
  drv::choose_tab(Input, Tabs, 217);
  // One failure for the disabled tab and one for the hidden one; they are cleared because they are
  // expected.
  EXPECT_EQ(drv::failures().size(), 2u);
  drv::clear_failures();
  gk::WDialogTabState(Tabs, 216, gk::FieldEnabled);
  drv::choose_tab(Input, Tabs, 216);
  int page = 0;
  gk::WDialogGetTab(Tabs, page);
  EXPECT_EQ(page, 216);
  // Tabs take the enabled, disabled and hidden states used above, but read-only is refused.
  gk::WDialogTabState(Tabs, 216, gk::FieldReadOnly);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

TEST_F(GuiTabs, UnloadingTheDialogUnloadsItsPages) {
  gk::WDialogLoad(Input);
  gk::WDialogUnload(Input);
  // The page was loaded only through its dialog, so unloading the dialog has to take the page
  // number away too.
  gk::WDialogSelect(215);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchDialog);
}

namespace {

// A tree of relations, their dependents and a third level under dependent 1001.
void fill_tree() {
  // The page stays selected when the function returns. A test that wants to work through the
  // holding dialog selects that afterwards.
  gk::WDialogSelect(Global);
  gk::WDialogInsertTreeViewItem(GlobalTree, 0, gk::TreeViewAfter, 1, "Scale_1");
  // A reference has to be in the tree already, so an item is inserted before its dependents. The
  // finished top level reads 1, 3, 2, because "after" means directly behind the reference.
  gk::WDialogInsertTreeViewItem(GlobalTree, 1, gk::TreeViewAfter, 2, "Zero_1");
  gk::WDialogInsertTreeViewItem(GlobalTree, 1, gk::TreeViewChild, 1001, "Scale_2");
  gk::WDialogInsertTreeViewItem(GlobalTree, 1001, gk::TreeViewChild, 1001001, "Scale_3");
  gk::WDialogInsertTreeViewItem(GlobalTree, 1, gk::TreeViewAfter, 3, "Bov_1");  // between 1 and 2
}

}  // namespace

TEST_F(GuiTrees, ScriptedClickOnTheThirdLevelSelectsThatItem) {
  gk::WDialogLoad(Constraints);
  gk::WDialogShow(-1, -1, 1, gk::SemiModeless);
  fill_tree();
  ASSERT_EQ(gk::InfoError(1), gk::ErrNone);
  int item = 0;
  std::string text;
  // Filling the tree selects nothing, and this is reported by a number of its own together with an
  // empty text.
  gk::WDialogGetTreeView(GlobalTree, item, text);
  EXPECT_EQ(item, gk::TreeViewNoItem);
  EXPECT_EQ(text, "");

  drv::click_tree_item(Global, GlobalTree, 1001001);
  ASSERT_EQ(drv::failures().size(), 1u) << "a collapsed branch hides its items";
  drv::clear_failures();
  // The wanted item lies under 1001, which lies under 1. Both branches have to be open before it
  // can be clicked; opening just one would leave it hidden.
  gk::WDialogSetTreeViewState(GlobalTree, 1, gk::TreeViewExpanded);
  gk::WDialogSetTreeViewState(GlobalTree, 1001, gk::TreeViewExpanded);
  drv::click_tree_item(Global, GlobalTree, 1001001);
  gk::WDialogGetTreeView(GlobalTree, item, text);
  EXPECT_EQ(item, 1001001);
  EXPECT_EQ(text, "Scale_3");
  // Item 3 stands on the top level and is in sight whatever the state of the branches.
  drv::click_tree_item(Global, GlobalTree, 3);
  gk::WDialogSelect(Constraints);  // through the dialog that holds the page
  gk::WDialogGetTreeView(GlobalTree, item, text);
  EXPECT_EQ(item, 3);
  EXPECT_EQ(text, "Bov_1");
}

TEST_F(GuiTrees, ItemsTakeNewTextsAndStatesAndTheTreeEmpties) {
  gk::WDialogLoad(Constraints);
  fill_tree();
  gk::WDialogSetTreeViewString(GlobalTree, 1001, "Scale_2   Factor: 0.5");
  // The state starts as -1, so that the collapsed state read next is seen to come from the tree. A
  // branch is collapsed until it is opened.
  int state = -1;
  gk::WDialogGetTreeViewState(GlobalTree, 1, state);
  EXPECT_EQ(state, gk::TreeViewCollapsed);
  gk::WDialogSetTreeViewState(GlobalTree, 1, gk::TreeViewExpanded);
  gk::WDialogGetTreeViewState(GlobalTree, 1, state);
  EXPECT_EQ(state, gk::TreeViewExpanded);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  gk::WDialogSelect(Constraints);

  struct Case {
    const char* what;
    std::function<void()> act;
    int error;
  };
  // Item numbers are unique in the whole tree, so inserting 2 again is refused. References 77 and
  // 55 were never inserted, and control 1007 exists but is no tree, which gives an error of kind
  // and not of item.
  const Case cases[] = {
      {"an item identifier used twice", [] { gk::WDialogInsertTreeViewItem(GlobalTree, 1, gk::TreeViewAfter, 2, "x"); }, gk::ErrOutOfRange},
      {"a reference that is not in the tree", [] { gk::WDialogInsertTreeViewItem(GlobalTree, 77, gk::TreeViewChild, 8, "x"); }, gk::ErrNoSuchItem},
      {"an insertion mode of no meaning", [] { gk::WDialogInsertTreeViewItem(GlobalTree, 1, 7, 9, "x"); }, gk::ErrOutOfRange},
      {"a text for a missing item", [] { gk::WDialogSetTreeViewString(GlobalTree, 55, "x"); }, gk::ErrNoSuchItem},
      {"a tree call on a label", [] { gk::WDialogSetTreeViewState(1007, 1, gk::TreeViewExpanded); }, gk::ErrFieldKind},
  };
  for (const auto& c : cases) {
    gk::InfoError(1);
    c.act();
    EXPECT_EQ(gk::InfoError(1), c.error) << c.what;
  }
  gk::WDialogClearField(GlobalTree);
  // Reference 99 is in no tree. With items present it would be refused like the 77 above; after
  // the clearing there is nothing to refer to, and the item becomes the first one.
  gk::WDialogInsertTreeViewItem(GlobalTree, 99, gk::TreeViewChild, 1, "first again");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone) << "an empty tree takes its first item whatever the reference";
}

// A tree marked FIXED shows its texts in the kit's fixed-pitch font, so that
// the columns of its lines stand one under the other; the other tree keeps
// the dialog's font.
TEST_F(GuiTrees, AFixedTreeShowsItsTextsInTheFixedPitchFont) {
  gk::WDialogLoad(Constraints);
  const gk::Resource_Control* fixed = gk::find_control(*gk::find_dialog(gk::program_resources(), 222), 1448);
  ASSERT_NE(fixed, nullptr);
  EXPECT_TRUE(fixed->fixed);
  EXPECT_FALSE(fixed->bold);
  // Loading the outer dialog has loaded both pages, 222 and 221, so the widgets of the two trees
  // exist without the dialog being shown.
  QWidget* atomic = gk::detail::kit().dialogs[222].fields[1448].widget;
  QWidget* global = gk::detail::kit().dialogs[Global].fields[GlobalTree].widget;
  ASSERT_NE(atomic, nullptr);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(atomic->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  // Only the families are compared, so the check relies on a system whose ordinary font family
  // differs from its fixed-pitch one.
  EXPECT_NE(global->font().family(), atomic->font().family());
}
