// The GUI kit of the windowed programs: windows with integer handles (on
// top, with a dialog as client area or split into a dialog pane and the
// drawing), the blocking message loop and its timers, mouse and key
// messages, menus, toolbar slots and status bars swapped at run time, pop-up
// menus, resource dialogs with grids, tab pages, tree views, trackbars,
// progress bars, pictures and colour swatches, message boxes and choosers
// (file, directory, colour, font, printer), text-editor windows, 2-D drawing
// with a palette, presentation graphics, bitmaps and PNG, BMP and SVG
// output, processes with their outcome, environment and files, the
// clipboard and the help window.
// Operations carry the names the programs call them by; the numbers the
// programs rely on (message kinds, button sets, icons, field states, option
// words, colours, control and command identifiers) are the kit's.
//
// The kit in folders: core/ (start-up, windows, the message loop, menus
// and toolbars, resources, processes, environment and files, and the state
// of every drawing target), controls/ (the dialogs, controls, grids, prompts,
// choosers and text-editor windows declared in this header), items/ (the
// item-record face, tlvr_realwin.h), graphics/ (drawing, the presentation
// graphics, contours, surfaces, the 3-D model store and OpenGL,
// tlvr_gui_kit_graphics.h), hardcopy/ (hard copy, export and the PNG writer,
// tlvr_gui_png.h), test_driver/ (the headless driver of the tests,
// tlvr_gui_test_driver.h) and messages/ (the windowed bodies of the library's
// message routines). The kit uses the library and Qt and includes no program.
// core/ uses only the graphics header it includes below; controls/ uses
// core/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlvr::gui_kit {

// ---------------------------------------------------------------------------
// Error state of the layer: resource texts that do not parse, bad use.
inline bool gui_kit_error = false;
inline std::string gui_kit_error_message;
void init_err_gui_kit();

// The kit's last error, set by the operation that failed and read (and
// cleared) by InfoError(1). Programs clear it, make several reads, then ask.
inline constexpr int ErrNone = 0;
inline constexpr int ErrNoSuchDialog = 1;   // dialog not in the resources or not loaded
inline constexpr int ErrNoSuchField = 2;    // no control of that number in the dialog
inline constexpr int ErrFieldKind = 3;      // the control is of another kind
inline constexpr int ErrBadNumber = 4;      // field text is empty or not a number
inline constexpr int ErrOutOfRange = 5;     // number outside the field's range
inline constexpr int ErrNoSuchWindow = 6;   // window or bitmap handle not open
inline constexpr int ErrFileAccess = 7;     // file or directory operation failed
inline constexpr int ErrNoSuchItem = 8;     // menu command or string not in the resources
inline constexpr int ErrCommand = 13;       // a program could not be started
int InfoError(int item = 1);

// ---------------------------------------------------------------------------
// Resources: menus, toolbars, string tables and dialogs addressed by number,
// from one plain-text resource file compiled into each program with the
// CMake function tlvr_gui_resources(<target> <file>). The format, one
// statement a line; texts in double quotes ("" for a quote), '#' outside a
// text begins a comment:
//   MENU <id> ... END            POPUP [<command>] "<text>" ... END, ITEM <command> "<text>"
//                                [CHECKED] [GRAYED] [ACCEL "<keys>"], SEPARATOR;
//                                ACCEL gives the keys that choose the item
//                                ("Ctrl+S"), shown beside its text; a popup
//                                with a command number is greyed, checked and
//                                read by that number as an item is (it sends none)
//   TOOLBAR <id> ... END         BUTTON <command> "<text>" ["<tip>"], SEPARATOR
//   STRINGS ... END              <id> "<text>"
//   DIALOG <id> "<title>" ... END
//       LABEL|STRING|CHECKBOX|RADIO|BUTTON <id> "<text>"
//       STRING <id> "<label>" LINES <n>   a box of text of n lines (a fixed-pitch
//                                face, no wrapping); its text holds its lines
//                                separated by "\n", read and written whole
//       INTEGER|REAL <id> "<label>" [RANGE <low> <high>]
//       MENU|LIST <id> "<label>" [ITEMS "<entry>" ...]
//       GROUP                    (the next radio buttons form a new group)
//       GRID <id> "<label>" ROWS <n> ... END   a grid of columns, one template a line:
//           COLUMN STRING|INTEGER|REAL|CHECKBOX|MENU "<title>" [WIDTH <units>]
//                  [FORMAT "<edit descriptor>"] [RANGE <low> <high>] [ITEMS "<entry>" ...]
//       TAB <id> "<label>" PAGES <dialog> ...  a tab control; each page is a dialog
//                                              of its own, its title the tab's text
//       TREE <id> "<label>"                    a tree view
//       TRACKBAR <id> "<label>" RANGE <low> <high> [TICKS <n>] [STEP <n>] [PAGE <n>]
//       PROGRESS <id> "<label>" [RANGE <low> <high>]
//       PICTURE <id> "<label>" [BITMAP <bitmap>] [SIZE <width> <height>] [DRAWING]
//                                a picture at least SIZE dialog units large; a
//                                DRAWING picture takes the dialog's spare room
//                                and reports the mouse and its size (below)
//       COLOUR <id> "<label>"                  a colour swatch
//   CHECKBOX, RADIO and BUTTON take [BITMAP <bitmap>]: the picture shown
//   before their text (a blank text shows the picture alone). Any control
//   but a grid or a tab control may end in BESIDE: it stands, with its
//   label, at the right of the control before it, in that control's row (a
//   BUTTON then leaves the row of push buttons). Any control
//   may end in BOLD: its text in a bold face, and in FIXED: its text in the
//   kit's fixed-pitch font (columns of a text line up), in either order.
//   BITMAP <id> "<file>"        a PNG or BMP file beside the resource file,
//                               compiled into the program with the text
// A grid shows the rows of ROWS whole, up to GridRowsShown of them (the
// others scroll). Consecutive radio buttons form one group; labels may have
// the number 0.
// Controls are laid out by the kit, push buttons in a row at the bottom.
// Widths are in dialog units (a unit is three halves of a pixel).

inline constexpr int GridRowsShown = 8;
inline constexpr int FieldLabel = 1;
inline constexpr int FieldString = 2;
inline constexpr int FieldInteger = 3;
inline constexpr int FieldReal = 4;
inline constexpr int FieldCheckBox = 5;
inline constexpr int FieldRadio = 6;
inline constexpr int FieldMenu = 7;    // drop-down list of entries
inline constexpr int FieldList = 8;    // list box of entries
inline constexpr int FieldButton = 9;  // push button
inline constexpr int FieldGrid = 10;
inline constexpr int FieldTab = 11;        // tab control of page dialogs
inline constexpr int FieldTreeView = 12;
inline constexpr int FieldTrackbar = 13;   // slider of integers
inline constexpr int FieldProgressBar = 14;
inline constexpr int FieldPicture = 15;
inline constexpr int FieldColour = 16;     // colour swatch

struct Resource_Menu_Item {
  int command = 0;          // 0 for a separator or a popup without a number
  std::string text;
  bool separator = false;
  bool checked = false;
  bool grayed = false;
  std::string accelerator;                // the keys that choose the item ("Ctrl+S"); empty for none
  std::vector<Resource_Menu_Item> items;  // entries of a popup
};

struct Resource_Menu {
  int id = 0;
  std::vector<Resource_Menu_Item> items;
};

struct Resource_Toolbar_Button {
  int command = 0;  // 0 for a separator
  std::string text;
  std::string tip;  // blank: the text is the tip
};

struct Resource_Toolbar {
  int id = 0;
  std::vector<Resource_Toolbar_Button> buttons;
};

struct Resource_String {
  int id = 0;
  std::string text;
};

// One column of a grid: its kind (FieldString, FieldInteger, FieldReal,
// FieldCheckBox or FieldMenu), title, width, real format, range and entries.
struct Resource_Column {
  int kind = FieldString;
  std::string title;
  int width = 0;       // dialog units; 0 leaves it to the kit
  std::string format;  // edit descriptor of a real column, e.g. "(F10.5)"
  bool has_range = false;
  double low = 0.0;
  double high = 0.0;
  std::vector<std::string> items;  // entries of a menu column
};

struct Resource_Control {
  int kind = FieldLabel;
  int id = 0;
  std::string label;
  bool has_range = false;
  double low = 0.0;
  double high = 0.0;
  std::vector<std::string> items;  // entries of menus and lists
  int radio_group = 0;             // radio buttons of one group share the number
  int rows = 0;                          // grid
  int lines = 0;                         // text box: its height in lines (0: a one-line field)
  std::vector<Resource_Column> columns;  // grid
  std::vector<int> pages;                // tab control: the page dialogs in order
  int tick = 0;                          // trackbar: tick interval, arrow and page steps
  int step = 1;
  int page_step = 10;
  int bitmap = 0;                        // picture, box, radio, button: the bitmap shown at start
  int width = 0;                         // picture: least size in dialog units (0: the kit's)
  int height = 0;
  bool drawing = false;                  // picture: a drawing field (mouse and size messages)
  bool bold = false;                     // text in a bold face
  bool fixed = false;                    // text in the kit's fixed-pitch font
  bool beside = false;                   // in the row of the control before it
};

struct Resource_Dialog {
  int id = 0;
  std::string title;
  std::vector<Resource_Control> controls;
};

struct Resource_Bitmap {
  int id = 0;
  std::string file;  // as the resource file names it
};

struct Resource_Set {
  std::vector<Resource_Menu> menus;
  std::vector<Resource_Toolbar> toolbars;
  std::vector<Resource_String> strings;
  std::vector<Resource_Dialog> dialogs;
  std::vector<Resource_Bitmap> bitmaps;
};

// Parses a resource text; on failure sets gui_kit_error with the source name,
// the line and the field at fault, and leaves `out` empty.
bool parse_resources(std::string_view text, const std::string& source_name, Resource_Set& out);

const Resource_Dialog* find_dialog(const Resource_Set& set, int dialog);
const Resource_Control* find_control(const Resource_Dialog& dialog, int control);

// One (dialog, control) pair a program addresses, with the kind it expects.
struct Control_Use {
  int dialog = 0;
  int control = 0;
  int kind = 0;
};
// The problems found, one text per missing dialog, missing control or wrong
// kind; empty when every pair exists with the right kind.
std::vector<std::string> check_control_uses(const Resource_Set& set, const std::vector<Control_Use>& uses);

// The program's compiled-in resources: the generated resource unit of each
// program holds one registration; WInitialise parses it.
struct Resource_Registration {
  Resource_Registration(const char* text, const char* source_name);
};
const Resource_Set& program_resources();
// The bytes of a bitmap resource compiled into the program.
struct Bitmap_Registration {
  Bitmap_Registration(int id, const unsigned char* data, unsigned long size);
};
// The compiled-in bytes of a bitmap resource; empty when there are none.
std::string bitmap_resource_bytes(int id);
// Replaces the program's resources (tests and tools that read a file).
bool load_program_resources(std::string_view text, const std::string& source_name);

// Entry of a string table; blank and ErrNoSuchItem when there is none.
std::string WResourceString(int id);

// ---------------------------------------------------------------------------
// Core: start, windows, current window, menus, status bar, message loop.

// Starts the kit (honouring QT_QPA_PLATFORM, e.g. offscreen) and parses the
// registered resources. Calling it again does nothing.
void WInitialise(int argc = 0, char** argv = nullptr);
// Closes every window and releases the toolkit. A program that ends without
// it (returning from main or through exit) ends cleanly all the same.
void WTerminate();

inline constexpr int MainWindow = 0;  // handle of the main window
inline constexpr int StatusBar = 1;   // window flag: the window has a status bar
inline constexpr int AlwaysOnTop = 512;  // window flag: the window stays above the others
inline constexpr int KitDefault = -1; // position or size left to the kit

// Opens the main window (handle 0) with the menu and toolbar of the given
// resource numbers (0 for none) and makes it the current window.
void WindowOpen(int flags, int x, int y, int width, int height, int menu_id, const std::string& title,
                int toolbar_id = 0);
// Closes every window and dialog of the program.
void WindowClose();
// Opens a child window and returns its handle (1, 2, ...), with the menu and
// toolbar of the given resource numbers (0 for none) and a status bar when
// the flags ask for one; the child becomes the current window. Its commands
// arrive with its handle.
void WindowOpenChild(int& handle, int flags, int x, int y, int width, int height, const std::string& title,
                     int menu_id = 0, int toolbar_id = 0);
void WindowCloseChild(int handle);
// The loaded dialog becomes the whole client area of the current window, in
// place of its drawing area; its controls and push buttons answer as those
// of a modeless dialog.
void WindowClientDialog(int dialog);
// The current window's client area split in two: the loaded dialog in a pane
// at the left, the drawing area at the right, with a divider between them
// that the user may move (the drawing area then sends a resize message).
void WindowSplit(int dialog);
void WindowSelect(int handle);
void WindowTitle(const std::string& title);
// Parts of the status bar, widths in pixels (-1: the rest). Each part may
// take a style: StatusFlat (at start) or StatusSunken, a part drawn sunken
// into the bar; styles missing at the end are flat.
inline constexpr int StatusFlat = 0;
inline constexpr int StatusSunken = 1;
void WindowStatusBarParts(const std::vector<int>& widths, const std::vector<int>& styles = {});
void WindowOutStatusBar(int part, const std::string& text);

inline constexpr int ScreenWidth = 1;
inline constexpr int ScreenHeight = 2;
int WInfoScreen(int item);

inline constexpr int WindowWidth = 1;   // client area of the current window, pixels
inline constexpr int WindowHeight = 2;
inline constexpr int CurrentWindow = 3; // handle of the current window
int WInfoWindow(int item);

inline constexpr int ItemEnabled = 1;
inline constexpr int ItemChecked = 2;
inline constexpr int ItemShown = 3;  // 0 hides a toolbar button (the others close up) or menu item
void WMenuSetState(int command, int item_kind, int value);
int WMenuGetState(int command, int item_kind);
void WMenuSetString(int command, const std::string& text);
std::string WMenuGetString(int command);
// A new menu item `command` with the text, put directly after the item
// `after` in the same popup; ErrNoSuchItem when `after` is not in the menu.
void WMenuItemInsert(int after, int command, const std::string& text);
// Takes the item `command` out of its menu and its toolbar button away;
// ErrNoSuchItem when there is none.
void WMenuItemDelete(int command);
// The current window's menu bar becomes the menu of that resource number; 0
// removes it. The commands of the old menu go, unless a toolbar shows them.
void WindowMenu(int menu_id);
// Toolbar slots of the current window, side by side in their order: slot 1
// (ToolbarMain) holds the toolbar the window opened with; WMenuToolbar puts
// the toolbar of a resource number into a slot (0 empties it). A button of a
// command of the window's menu is that command.
// ToolbarDrawingPane puts the toolbar at the top of the drawing pane of a
// split window (WindowSplit), where it moves with the divider; the window
// must be split (ErrNoSuchWindow otherwise).
inline constexpr int ToolbarMain = 1;
inline constexpr int ToolbarDrawingPane = 100;
void WMenuToolbar(int toolbar_id, int slot = ToolbarMain);
// Shows the menu of that resource number (its one popup's entries when it
// holds a single popup) at the mouse; a chosen command arrives as a menu
// message of the current window. Each entry shows the state its command has
// in the window's menus and toolbars, or else the state WMenuSetState last
// gave it, or else its resource's.
void WMenuFloating(int menu_id);

// The mouse cursor over the program's windows, by number: 1 (or 0) the
// arrow, 2 busy, 3 a cross-hair, 6 a hand; any other number gives the arrow.
inline constexpr int CursorArrow = 1;
inline constexpr int CursorBusy = 2;
inline constexpr int CursorCross = 3;
inline constexpr int CursorHand = 6;
void WCursorShape(int shape);

// Message kinds of the loop.
inline constexpr int KeyDown = 1;
inline constexpr int MenuSelect = 2;     // menu or toolbar command
inline constexpr int PushButton = 3;
inline constexpr int MouseButDown = 4;
inline constexpr int MouseButUp = 5;
inline constexpr int MouseMove = 6;
inline constexpr int Expose = 7;
inline constexpr int Resize = 8;
inline constexpr int CloseRequest = 9;
inline constexpr int FieldChanged = 10;
inline constexpr int TimerExpired = 13;  // value1: the timer's number
inline constexpr int LeftButton = 1;
inline constexpr int MiddleButton = 2;
inline constexpr int RightButton = 3;
// The wheel arrives as a mouse button press, one a notch: button 4 turned
// away from the user, button 5 towards the user.
inline constexpr int WheelAway = 4;
inline constexpr int WheelToward = 5;
// Key and button state of a mouse or key message: a sum of these.
inline constexpr int StateCtrl = 1;    // Ctrl held
inline constexpr int StateShift = 2;   // Shift held
inline constexpr int StateLeft = 4;    // left button held
inline constexpr int StateMiddle = 8;  // middle button held
inline constexpr int StateRight = 16;  // right button held
inline constexpr int StateDoubleClick = 32;  // the press is the second of a double click

// A DRAWING picture of a dialog sends the mouse messages (MouseButDown,
// MouseButUp, MouseMove, the wheel as buttons) and Resize as a window's
// drawing area does, with the dialog's number in win and the field's in
// value2; x and y are pixels of the field, gx and gy its fraction (0 to 1, y
// upwards), nwidth and nheight its new size.
// A field-changed message of a grid carries the cell the user changed: its
// column in x and its row in y, from 1 (both 0 for the other fields).
struct Win_Message {
  int win = 0;      // window handle; the dialog number for dialog messages
  int value1 = 0;   // key, command, push button, mouse button, field left
  int value2 = 0;   // field entered
  float gx = 0.0f;  // pointer position in graphics units
  float gy = 0.0f;
  int nwidth = 0;   // new client size in pixels (resize)
  int nheight = 0;
  int x = 0;        // pointer position in pixels of the drawing area, y downwards
  int y = 0;
  int state = 0;    // key and button state, a sum of the State values
};

// Waits for the next message and returns its kind and record.
void WMessage(int& kind, Win_Message& message);
// The next message if one is waiting; kind 0 when there is none.
void WMessagePeek(int& kind, Win_Message& message);
// Switches the delivery of one message kind on (1) or off (0). At start mouse
// release, mouse move and field-changed messages are off, the others on.
void WMessageEnable(int kind, int on);
// 1 while messages of the kind are delivered, 0 while they are switched off
// (and for a kind the kit does not know), so that a loop can put back what
// it found.
int WInfoMessageEnabled(int kind);
// Repeating timer `timer` (from 1): a timer message every `milliseconds`,
// its number in value1; a new period restarts it, 0 stops it.
void WMessageTimer(int milliseconds, int timer = 1);

// Waits that many hundredths of a second while the windows repaint; the
// messages that arrive meanwhile stay queued for the loop. Under a session
// hook (the test driver) nothing waits: it returns at once.
void IOsWait(int hundredths);

// Operating system: "LINU" and '/'.
std::string InfoOpSystemName();
char InfoOpSystemSeparator();

// ---------------------------------------------------------------------------
// Resource dialogs.

inline constexpr int Modal = 1;
inline constexpr int Modeless = 2;
inline constexpr int SemiModeless = 3;

inline constexpr int FieldDisabled = 0;
inline constexpr int FieldEnabled = 1;
inline constexpr int FieldReadOnly = 2;
inline constexpr int FieldHidden = 3;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;

void WDialogLoad(int dialog);
void WDialogSelect(int dialog);
// Shows the current dialog; a modal one returns when a push button closed it.
void WDialogShow(int x, int y, int default_button, int mode);
void WDialogHide();
void WDialogUnload(int dialog = -1);  // -1: the current dialog
void WDialogTitle(const std::string& title);

void WDialogPutString(int field, const std::string& text);
void WDialogGetString(int field, std::string& text);
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int& value);
void WDialogPutReal(int field, float value, const std::string& format = "");
void WDialogGetReal(int field, float& value);
void WDialogPutDouble(int field, double value, const std::string& format = "");
void WDialogGetDouble(int field, double& value);
void WDialogPutCheckBox(int field, int checked);
void WDialogGetCheckBox(int field, int& checked);
void WDialogPutRadioButton(int field);
void WDialogGetRadioButton(int field, int& selected);
void WDialogPutOption(int field, int entry);
void WDialogPutMenu(int field, const std::vector<std::string>& entries, int selected);
void WDialogGetMenu(int field, int& entry);
void WDialogGetMenu(int field, int& entry, std::string& text);
void WDialogFieldState(int field, int state);
int WInfoFieldState(int field);
void WDialogRangeInteger(int field, int low, int high);
void WDialogRangeReal(int field, double low, double high);
// The range a number field of the current dialog takes (the resource's, or
// the one the program set): true with low and high when it has one, false
// for a field without a range or that is no number field.
bool WInfoFieldRange(int field, double& low, double& high);
// A real field as a spinner: the Up and Down keys step its value by `small`,
// Page Up and Page Down by `large`, kept within the field's range; each step
// is a field-changed message as typing is. Steps must be above 0
// (ErrOutOfRange otherwise); a second call changes them.
void WDialogSpinnerStepReal(int field, double small, double large);
void WDialogClearField(int field);
// The size in pixels of a control of the current dialog as it is laid out now.
void WDialogFieldSize(int field, int& width, int& height);

inline constexpr int ExitButton = 1;        // push button that closed the last modal dialog
inline constexpr int ExitButtonCommon = 2;  // button that closed the last message box or chooser
inline constexpr int CurrentDialog = 3;
int WInfoDialog(int item);

// Colours of a control: text and background, kit colour numbers (-1 keeps one).
void WDialogColour(int field, int foreground, int background);

// ---------------------------------------------------------------------------
// Grids: columns from the resource's templates, cells addressed by column and
// row from 1. A read of a cell that holds no readable number leaves the
// variable as it was and sets ErrBadNumber; WInfoGridCell answers for the
// last read whether the cell held a value.

void WGridRows(int grid, int rows);
// Columns beyond the resource's templates take the template of the last one.
void WGridColumns(int grid, int columns);
void WGridLabelRow(int grid, int row, const std::string& text);
void WGridLabelColumn(int grid, int column, const std::string& text);
// The entries of a menu column and the entry shown in each row (0 none).
void WGridPutMenu(int grid, int column, const std::vector<std::string>& entries, const std::vector<int>& selected);
void WGridPutCellString(int grid, int column, int row, const std::string& text);
void WGridGetCellString(int grid, int column, int row, std::string& text);
void WGridPutCellInteger(int grid, int column, int row, int value);
void WGridGetCellInteger(int grid, int column, int row, int& value);
// A format left blank is the column's.
void WGridPutCellReal(int grid, int column, int row, float value, const std::string& format = "");
void WGridGetCellReal(int grid, int column, int row, float& value);
void WGridPutCellDouble(int grid, int column, int row, double value, const std::string& format = "");
void WGridGetCellDouble(int grid, int column, int row, double& value);
void WGridPutCellCheckBox(int grid, int column, int row, int checked);
void WGridGetCellCheckBox(int grid, int column, int row, int& checked);
void WGridPutCellOption(int grid, int column, int row, int entry);
void WGridGetCellMenu(int grid, int column, int row, int& entry);
void WGridGetCellMenu(int grid, int column, int row, int& entry, std::string& text);
// Cell states are the field states FieldDisabled, FieldEnabled, FieldReadOnly.
void WGridStateCell(int grid, int column, int row, int state);
void WGridStateColumn(int grid, int column, int state);
void WGridColourCell(int grid, int column, int row, int foreground, int background);
void WGridColourColumn(int grid, int column, int foreground, int background);
void WGridClearCell(int grid, int column, int row);
// 1 when the last grid read found a value: a number that reads, a text that
// is not blank, a chosen entry, any check box; 0 otherwise.
int WInfoGridCell();
inline constexpr int GridRows = 1;
inline constexpr int GridColumns = 2;
int WInfoGrid(int grid, int item);
// The range the number cells of a grid column take, as the resource gives
// it: true with low and high when the column has one.
bool WInfoGridColumnRange(int grid, int column, double& low, double& high);
// The title a grid column shows now (the resource's, or the last
// WGridLabelColumn gave it); empty for a column the grid does not have.
std::string WInfoGridColumnTitle(int grid, int column);

// ---------------------------------------------------------------------------
// Tab controls: the pages are dialogs, loaded with the dialog that holds
// them, selected with WDialogSelect(page) like any dialog; their controls
// also answer through the dialog that holds them.

void WDialogSetTab(int tab, int page);
void WDialogGetTab(int tab, int& page);
// FieldDisabled, FieldEnabled or FieldHidden.
void WDialogTabState(int tab, int page, int state);
// The text of a page's tab (at start the page dialog's title).
void WDialogTabText(int tab, int page, const std::string& text);

// ---------------------------------------------------------------------------
// Tree views: items carry the program's identifiers.

inline constexpr int TreeViewAfter = 2;  // after the reference item, at its level
inline constexpr int TreeViewChild = 3;  // last child of the reference item
inline constexpr int TreeViewNoItem = -999;  // identifier read when nothing is selected
inline constexpr int TreeViewCollapsed = 0;
inline constexpr int TreeViewExpanded = 1;

// Into an empty tree an item goes in as its first root item, whatever the mode.
void WDialogInsertTreeViewItem(int field, int reference, int mode, int item, const std::string& text);
void WDialogGetTreeView(int field, int& item, std::string& text);
void WDialogSetTreeViewString(int field, int item, const std::string& text);
void WDialogSetTreeViewState(int field, int item, int state);
void WDialogGetTreeViewState(int field, int item, int& state);

// ---------------------------------------------------------------------------
// Trackbars, progress bars, pictures and colour swatches.

void WDialogRangeTrackbar(int field, int low, int high);
// Tick interval, the step of an arrow key and of a page key.
void WDialogStepsTrackbar(int field, int tick, int arrow, int page);
void WDialogPutTrackbar(int field, int value);
void WDialogGetTrackbar(int field, int& value);
void WDialogRangeProgressBar(int field, int low, int high);
void WDialogPutProgressBar(int field, int value);
void WDialogGetProgressBar(int field, int& value);
// A picture field shows a bitmap resource, a PNG or BMP file, or an off-screen bitmap.
void WDialogPutImage(int field, int bitmap_resource);
void WDialogPutImageFile(int field, const std::string& filename);
void WDialogPutBitmap(int field, int bitmap_handle);
void WDialogPutColour(int field, int rgb);
void WDialogGetColour(int field, int& rgb);

// ---------------------------------------------------------------------------
// Text and numbers with the edit descriptors of the programs ("(F12.4)",
// "(G12.5)", "(I6)"): the whole field, blanks and all. A format that does
// not work gives the shortest text that reads back. Texts that hold no
// number leave the value and set ErrBadNumber.

void IRealToString(float value, std::string& text, const std::string& format);
void IntegerToString(int value, std::string& text, const std::string& format);
void IStringToReal(const std::string& text, float& value);
// The first number of the text, which is then blanked out of the text; with
// none, ErrBadNumber and the text as it was.
void INextReal(std::string& text, float& value);

// ---------------------------------------------------------------------------
// Prompts: message boxes and choosers.

inline constexpr int OKOnly = 0;
inline constexpr int OKCancel = 1;
inline constexpr int RetryCancel = 2;
inline constexpr int YesNo = 3;
inline constexpr int YesNoCancel = 4;

inline constexpr int StopIcon = 1;
inline constexpr int QuestionIcon = 2;
inline constexpr int ExclamationIcon = 3;
inline constexpr int InformationIcon = 4;

inline constexpr int CommonOK = 1;      // chooser confirmed
inline constexpr int CommonCancel = 2;  // chooser cancelled

// Shows a modal message box; the button that closed it (1 the first, 2 the
// second, ...) is then WInfoDialog(ExitButtonCommon).
void WMessageBox(int buttons, int icon, int default_button, const std::string& message,
                 const std::string& title);

inline constexpr int LoadDialog = 0;
inline constexpr int SaveDialog = 1;
inline constexpr int PromptOn = 2;    // ask before taking a missing (load) or existing (save) file
inline constexpr int MultiFile = 4;   // several files: directory, NUL, names separated by NUL
inline constexpr int DirChange = 8;   // on OK, make the chosen directory the current one
inline constexpr int DirCreate = 64;  // the directory chooser may make a new directory

// Filter strings as the programs write them: "PCR files|*.pcr;*.new|".
void WSelectFile(const std::string& filter, int flags, std::string& filename, const std::string& title);
void WSelectDir(int flags, std::string& directory, const std::string& title);
// "Data files|*.dat; *.int|" as the toolkit's "Data files (*.dat *.int)", one per pair.
std::vector<std::string> filter_descriptions(const std::string& filter);

// The colour chooser, starting at `rgb`; on OK `rgb` is the chosen colour.
// The title is the chooser's caption (and the title tests answer it by).
void WSelectColour(int& rgb, const std::string& title = "Colour");

struct Font_Choice {
  std::string family = "Sans Serif";
  int size = 10;  // points
  bool bold = false;
  bool italic = false;
};
// The font chooser, starting at `font`; on OK `font` is the chosen one.
void WSelectFont(Font_Choice& font, const std::string& title = "Font");

inline constexpr int Portrait = 1;
inline constexpr int Landscape = 2;
struct Hardcopy_Options {
  std::string printer;  // blank: the system's default printer
  std::string file;     // not blank: print into this file instead
  int copies = 1;
  int orientation = Portrait;
};
// The printer and hard-copy options dialog. On OK its answers are kept for
// the next hard copy; on Cancel the options stay as they were.
void WHardcopyOptions();
const Hardcopy_Options& hardcopy_options();
// The file the next hard copy prints into (blank: the printer); the options
// dialog then starts from that name, which the user may change.
void WHardcopyOptionsFile(const std::string& file);

// ---------------------------------------------------------------------------
// Text-editor windows.

inline constexpr int EditReadOnly = 8;  // option bit: the user may not change the text
inline constexpr int EditTextLength = 2;

// Opens the kit's editor in the current window, on a file or (blank name) on
// an empty text.
void WEditFile(const std::string& filename, int options, int font_code = 0);
// Inserts the text before character `position` (1 the first; length + 1 the end).
void WEditPutTextPart(const std::string& text, int position);
void WEditGetText(std::string& text);
// Information on the editor of a window: EditTextLength gives the text length.
int WInfoEditor(int handle, int item);

// ---------------------------------------------------------------------------
// Drawing. Graphics units run over the graphics area of the target, 0 to 1
// in both directions unless IGrUnits says otherwise, y upwards.

inline constexpr int DrawWin = 1;
inline constexpr int DrawBitmap = 2;

int IRGB(int red, int green, int blue);  // red + 256 green + 65536 blue

void IGrSelect(int kind, int handle = 0);
void IGrArea(float x1, float y1, float x2, float y2);
void IGrUnits(float x1, float y1, float x2, float y2);
void IGrAreaClear();
void IGrColourRGB(int rgb);
// The palette: 256 entries numbered from 0, each a colour red + 256 green +
// 65536 blue. At start entries 0 to 15 hold the named colours in the order
// of the names; entries 16 to 255 hold 15 hues of 16 shades each (entry
// 16 + 16 h + s: hue h at 24 h degrees, shade s from the pure hue at 0 to
// dark at 15). IGrPaletteRGB sets an entry for later IGrColourN.
void IGrColourN(int palette_number);
void IGrPaletteRGB(int palette_number, int rgb);
int InfoGrPalette(int palette_number);  // -1 for a number outside 0..255
inline constexpr int PaletteSize = 256;
void IGrColour(const std::string& name);
int colour_from_name(const std::string& name);  // -1 when unknown

inline constexpr int SolidLine = 0;
inline constexpr int DottedLine = 1;
inline constexpr int DashedLine = 2;
inline constexpr int DotDashLine = 3;
void IGrLineType(int type);
void IGrLineWidth(float pixels);

inline constexpr int FillOutline = 0;
inline constexpr int FillSolid = 1;
// Closed shapes filled with parallel lines in the colour, without outline.
inline constexpr int FillHatched = 2;
// Hatching directions.
inline constexpr int HatchRising = 1;   // lines rising to the right
inline constexpr int HatchFalling = 2;  // lines falling to the right
inline constexpr int HatchHorizontal = 3;
inline constexpr int HatchVertical = 4;
// The fill of closed shapes; for FillHatched the density of its lines, 1
// (sparse) to 4 (dense), and their direction (values outside take 1).
void IGrFillPattern(int pattern, int density = 1, int angle = HatchRising);

// "N" normal; "E" exclusive-or, in which drawing a shape twice erases it.
void IGrPlotMode(const std::string& mode);

void IGrMoveTo(float x, float y);
void IGrLineTo(float x, float y);
void IGrJoin(float x1, float y1, float x2, float y2);
// A line from (x1, y1) to an arrow head at (x2, y2), one shape: the shaft
// then the two strokes of the head, 12 pixels of the target long.
void IGrArrowJoin(float x1, float y1, float x2, float y2);
void IGrRectangle(float x1, float y1, float x2, float y2);
void IGrPolyLine(const std::vector<float>& x, const std::vector<float>& y);
void IGrPolygonComplex(const std::vector<float>& x, const std::vector<float>& y);
void IGrCircle(float x, float y, float radius);
// An ellipse about (x, y): its half-width is `radius` in x units, its
// half-height `ratio` times that as it appears on the target, whatever the
// units of y; filled by the fill pattern as a circle is. A ratio of 0 or
// less draws the circle.
void IGrEllipse(float x, float y, float radius, float ratio);

inline constexpr int MarkerCross = 1;
inline constexpr int MarkerSquare = 2;
inline constexpr int MarkerDot = 3;
inline constexpr int MarkerCircle = 4;
void IGrMarker(float x, float y, int type);

void IGrCharOut(float x, float y, const std::string& text);
void IGrCharSize(float width, float height);  // fractions of the graphics area
void IGrCharJustify(char justify);              // 'L', 'C' or 'R'
void IGrCharRotate(float degrees);
void IGrCharFont(int font);

// Pointer pixels of the current target to graphics units and back.
void IGrUnitsFromPixels(int px, int py, float& x, float& y);
void IGrUnitsToPixels(float x, float y, int& px, int& py);

// Off-screen bitmaps.
void WBitmapCreate(int& handle, int width, int height);
void WBitmapDestroy(int handle);
// Copies the bitmap into the current window with its top left at (x, y) pixels.
void WBitmapPut(int handle, int x = 0, int y = 0);
// Writes the current drawing target as a PNG file.
void IGrSaveImage(const std::string& filename);

// ---------------------------------------------------------------------------
// Presentation graphics: an XY plot in user units inside a plot area.

inline constexpr int PgNoMarker = 0;
inline constexpr int PgNoLine = 0;
inline constexpr int PgSolidLine = 1;

void IPgArea(float x1, float y1, float x2, float y2);         // graphics units
void IPgUnits(float xmin, float ymin, float xmax, float ymax);  // user units
void IPgNewPlot(int nsets);
void IPgStyle(int set, int marker, int line, int colour);
void IPgXYPairs(const std::vector<float>& x, const std::vector<float>& y, int set = 1);
void IPgBorder();
// Axis options: "T" tick marks, "N" numbers.
void IPgXScale(const std::string& options);
void IPgYScale(const std::string& options);
void IPgXLabel(const std::string& text, char justify = 'C');
void IPgYLabel(const std::string& text);
void IPgTitle(const std::string& text, char justify = 'C');
void IPgJoin(float x1, float y1, float x2, float y2);       // line in user units
void IPgRectangle(float x1, float y1, float x2, float y2);  // rectangle in user units
void IPgUnitsToGrUnits(float x, float y, float& gx, float& gy);
void IPgUnitsFromGrUnits(float gx, float gy, float& x, float& y);
// Tick positions of an axis from `low` to `high`: steps of 1, 2 or 5 times a
// power of ten, about five to ten of them.
std::vector<double> axis_ticks(double low, double high);

// ---------------------------------------------------------------------------
// System: processes, environment, directories, files, help.

inline constexpr int ProcHide = 1;     // no window for the started program
inline constexpr int ProcBlocked = 2;  // wait for its end, repainting meanwhile

// Starts a program with an argument vector (argv[0] the program); no shell
// ever sees it. A bare name is found as a program of the suite
// (system_helpers::suite_program: beside this program, in its own folder of
// the build tree, then on the PATH); a name found nowhere is not started.
// ErrCommand when it cannot be started. A waiting start gives the program an
// empty standard input.
void IOsCommand(const std::vector<std::string>& argv, int flags);
// A command line as the programs build it: words separated by blanks, a word
// in double quotes kept whole. Split here and started as an argument vector.
void IOsCommandLine(const std::string& line, int flags);
std::vector<std::string> command_line_words(std::string_view line);
// A bound on every later waiting start: a program still running after that
// many milliseconds is ended (asked first, then killed). 0: no bound, as at start.
void IOsCommandTimeLimit(int milliseconds);
// What the last start came to.
inline constexpr int CommandStarted = 1;     // 1 when the program started, 0 when it could not
inline constexpr int CommandExitStatus = 2;  // a waiting start: the status the program ended with
inline constexpr int CommandTimedOut = 3;    // 1 when the bound ended it
inline constexpr int StatusAbnormalEnd = -1;  // the status of a start that did not end by itself,
                                              // did not start, or was not waited for
int InfoOsCommand(int item);
// The last lines (at most `lines`) that the program of the last waiting start
// wrote on its standard output and standard error, in the order written,
// without the blank lines at the end, joined by line ends; blank for a start
// that was not waited for or wrote nothing. A program's window shows these
// lines as it writes them; a hidden one's are kept for this alone.
std::string InfoOsCommandOutput(int lines = 12);
// What a front end says when the program of its last start failed, so that
// the user sees why: "The program <name> could not be started" (with, for a
// bare name found nowhere, ": it was found neither beside …, nor on the
// PATH", where it was looked for), or "The
// program <name> ended with the status <n>" and, after a colon, the program's
// last lines; blank when it started and (waited for) ended with the status 0.
std::string command_failure_text(const std::string& program);
// Where the bare name of the last start was looked for when it was found
// nowhere ("it was found neither beside …, nor on the PATH"); blank when the
// last start had a program to start.
std::string command_not_found_text();

void IOsVariable(const std::string& name, std::string& value);
void IOsDirName(std::string& directory);
void IOsDirChange(const std::string& directory);
void IOsDirMake(const std::string& directory);
void IOsCopyFile(const std::string& from, const std::string& to);
void IOsDeleteFile(const std::string& name);
bool IOsExists(const std::string& name);
long long IOsFileSize(const std::string& name);  // -1 when missing
// Last-write time, local: year, month, day, hour, minute, second.
void IOsFileTime(const std::string& name, int& year, int& month, int& day, int& hour, int& minute,
                 int& second);
// The local date and time now: year, month, day; hour, minute, second. A
// session that drives the kit may fix them (the test driver does, for
// pictures drawn alike on every run).
void IOsDate(int& year, int& month, int& day);
void IOsTime(int& hour, int& minute, int& second);
// Opens an HTML page in the kit's help window, or with the viewer named by
// WHelpBrowser (started with the page as its one argument). Compiled help
// files (.chm, .hlp) are not shown here: a message box says so.
void WHelpFile(const std::string& path);
// The outside viewer of help pages; blank for the kit's own help window.
void WHelpBrowser(const std::string& program);

// The system clipboard's text.
void WClipboardPutText(const std::string& text);
void WClipboardGetText(std::string& text);

}  // namespace tlvr::gui_kit

#include "tlvr_gui_kit_graphics.h"
