// The item-record face of the GUI kit: the program hands arrays of menu,
// toolbar, status and dialog item records to the kit, the kit owns the
// message loop and calls the program back by name (`rw_control`) and through
// the paint, close and mouse routines the program passes; geometry is in
// portions (fractions) of the screen or of a window's client area, x from the
// left and y from the top. It runs over the same core as the kit's other face
// (tlvr_gui_kit.h): one queue, one display list per window, one test driver.
// Window handles of this face are numbers from 1 that are never given twice;
// 0 names no window.
//
// The kit's items/: the item-record face over the kit's core, with its
// dialogs, drawing, message loop, windows and system services. It uses core/
// and graphics/.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tlvr::realwin {

// ---------------------------------------------------------------------------
// Menus.

// Entry states: a sum of these; 0 is enabled without check mark.
inline constexpr int MF_ENABLED = 0;
inline constexpr int MF_GRAYED = 1;
inline constexpr int MF_DISABLED = 2;
inline constexpr int MF_CHECKED = 8;
inline constexpr int MF_POPUP = 16;  // carried by an entry with a submenu
inline constexpr int MF_SEPARATOR = 2048;

struct Menu_Item {
  std::string text;         // "&" marks the mnemonic; at most 128 characters
  std::string help;         // shown in the status bar's text fields while highlighted
  std::string accelerator;  // e.g. "Ctrl+O" or "F5"; at most 16 characters
  std::span<Menu_Item> submenu;  // the entries that open from this one
  int id = 0;                    // the command; none for an entry with a submenu
  int state = MF_ENABLED;
  int kit_entry = 0;  // the kit's: set when a window shows the entry
};

// Sets up one entry; a separator is an entry with state MF_SEPARATOR alone.
// Texts longer than the limits are cut.
void set_menu_item(Menu_Item& item, const std::string& text = "", const std::string& help = "",
                   const std::string& accelerator = "", std::span<Menu_Item> submenu = {}, int id = 0,
                   int state = MF_ENABLED);
// Replaces the greyed, disabled and check bits of an entry and shows them.
void update_menu_item(Menu_Item& item, int state);
// A pop-up menu of the entries at a point of the screen (pixels; at the
// pointer when none is given) over the window; the command chosen reaches
// `rw_control` as a menu command does. Returns the command (0 when none was
// chosen).
struct Point;
int pop_up_menu(int window, std::span<Menu_Item> items, const Point* at = nullptr);
// Forgets a pop-up menu's entries.
void destroy_menu(std::span<Menu_Item> items);

// The kit's own commands: `rw_control` answers false for them and the kit
// performs them. 16385 is the close request of the window.
inline constexpr int IDM_EXIT = 16385;
bool realwin_knows_command(int command);

// ---------------------------------------------------------------------------
// Toolbars.

// Button styles and states.
inline constexpr int TBSTYLE_BUTTON = 0;
inline constexpr int TBSTYLE_SEP = 1;
inline constexpr int TBSTATE_ENABLED = 4;
inline constexpr int TBSTATE_HIDDEN = 8;

// The standard image list of small colour images (list 0) and its images.
inline constexpr int IDB_STD_SMALL_COLOR = 0;
inline constexpr int NoStandardList = -1;
inline constexpr int STD_CUT = 0;
inline constexpr int STD_COPY = 1;
inline constexpr int STD_PASTE = 2;
inline constexpr int STD_UNDO = 3;
inline constexpr int STD_REDOW = 4;
inline constexpr int STD_DELETE = 5;
inline constexpr int STD_FILENEW = 6;
inline constexpr int STD_FILEOPEN = 7;
inline constexpr int STD_FILESAVE = 8;
inline constexpr int STD_PRINTPRE = 9;
inline constexpr int STD_PROPERTIES = 10;
inline constexpr int STD_HELP = 11;
inline constexpr int STD_FIND = 12;
inline constexpr int STD_REPLACE = 13;
inline constexpr int STD_PRINT = 14;

// Where a button's image comes from: exactly one of a standard list, a
// loaded bitmap or a bitmap resource.
struct Tool_Bitmap {
  int standard_list = NoStandardList;
  int bitmap = 0;        // from load_bitmap
  std::string resource;  // name of a bitmap resource
};

// False (and the record unchanged) unless exactly one source is given.
bool set_tool_bitmap_item(Tool_Bitmap& record, const std::string& resource = "", int standard_list = NoStandardList,
                          int bitmap = 0);
// A bitmap resource by its name (the stem of the file the resources name,
// case ignored); 0 when there is none.
int load_bitmap(const std::string& name);

struct Toolbar_Item {
  Tool_Bitmap bitmap;
  int image = 0;  // image of a standard list
  int id = 0;
  int style = TBSTYLE_BUTTON;
  int state = TBSTATE_ENABLED;
  std::string tip;  // at most 128 characters
  int kit_button = 0;  // the kit's: set when a window shows the button
};

void set_toolbar_item(Toolbar_Item& item, const Tool_Bitmap& bitmap = {}, int image = 0, int id = 0,
                      int style = TBSTYLE_BUTTON, int state = TBSTATE_ENABLED, const std::string& tip = "");
// The main window's toolbar becomes these items, with the states they hold.
void set_toolbar(std::span<Toolbar_Item> items);
// TBSTATE_ENABLED shows the button, TBSTATE_HIDDEN hides it (the others close up).
void update_toolbar_item(Toolbar_Item& item, int state);

// ---------------------------------------------------------------------------
// Status bars: fields with a width in fractions of the bar.

inline constexpr int STATUS_NUM = 1;   // "NUM" while Num Lock is on
inline constexpr int STATUS_CAPS = 2;  // "CAPS" while Caps Lock is on
inline constexpr int STATUS_TIME = 4;  // hour and minutes
inline constexpr int STATUS_DATE = 7;  // month, day and year
inline constexpr int STATUS_TEXT = 12; // the record's text; a highlighted menu entry's help

struct Status_Item {
  int kind = STATUS_TEXT;
  float width = 0.0f;
  std::string text;  // at most 128 characters
};

void set_status_item(Status_Item& item, int kind, float width, const std::string& text = "");
// The window's status bar becomes these fields.
void set_status_bar(int window, std::span<const Status_Item> items);

// ---------------------------------------------------------------------------
// Start, windows and the loop.

// A paint record: the surface a drawing goes to (a window, a bitmap or the
// printer) with its pen, brush and font, and where the last text ended.
inline constexpr int PaintWindow = 1;
inline constexpr int PaintBitmap = 2;
inline constexpr int PaintPrinter = 3;
struct Paint {
  int kind = PaintWindow;
  int handle = 0;  // window or bitmap
  int pen_colour = 0;
  int pen_style = 0;  // PS_SOLID, PS_DASH, PS_DOT
  int pen_width = 1;
  int brush = 0;      // 0: none, shapes are outlined only
  int font = 0;       // 0: the kit's default font
  float rotation = 0.0f;
  float text_x = 0.0f;  // where the next continued text begins, portions
  float text_y = 0.0f;
  float pen_x = 0.0f;  // where the last line ended
  float pen_y = 0.0f;
};

using Paint_Routine = std::function<int(Paint& paint)>;
// Answers whether the window may close; the kit destroys it on true.
using Close_Routine = std::function<bool(int& window)>;

struct Point {
  int x = 0;
  int y = 0;
};
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
// Mouse routine: event, start of the gesture and current point (pixels of
// the client area), window, rectangle (filled for the rubber band) and keys.
using Mouse_Routine =
    std::function<int(int& event, Point& start, Point& current, int& window, Rect& rect, int& keys)>;

void initialize_realwin();

// Colours r + 256 g + 65536 b.
int rgb(int red, int green, int blue);
// A solid brush of a colour; its handle.
int create_brush(int colour);

// Standard cursors by their numbers, and icons by resource name.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
int load_cursor(const std::string& name, int id);
int load_icon(const std::string& name);

// Creates and shows the main window: x, y, width and height are portions of
// the screen (truncated to pixels, capped at its size). Its commands reach
// `rw_control`; the paint routine draws the client area whenever it must be
// drawn again (while no recorded drawing is shown); the close routine decides
// whether the window closes.
int create_main_window(const std::string& title, std::span<Menu_Item> menu, std::span<const Status_Item> status,
                       std::span<Toolbar_Item> toolbar, float x, float y, float width, float height, int icon = 0,
                       int cursor = 0, int brush = 0, Paint_Routine paint = {}, Close_Routine close = {});

// Window styles of create_window.
inline constexpr int DRAW_WINDOW = 0;   // a drawing window
inline constexpr int SCROLL_TEXT = 1;   // a scrolling text window (on `file`, or empty)
// Opens a window at portions of the screen; returns its handle.
int create_window(const std::string& title, int style, float x, float y, float width, float height, int font = 0,
                  int icon = 0, const std::string& file = "", Paint_Routine paint = {}, Close_Routine close = {});

// What redefine_window changes: only the parts given.
struct Window_Changes {
  std::optional<int> cursor;
  std::optional<int> brush;
  std::optional<Paint_Routine> paint;  // also takes away the recorded drawing
  std::optional<std::string> title;
};
void redefine_window(int window, const Window_Changes& changes);
// Draws the client area again.
void update_window(int window);
bool window_exists(int window);
void destroy_window(int window);
void set_foreground(int window);
void flash_window(int window);

// Runs the messages: commands to `rw_control`, paints, mouse gestures to the
// captured routines and close requests to the close routines, until the main
// window is destroyed.
void realwin_loop();
// Serves the messages already queued, as the loop does, and returns as soon
// as none is left (it never waits): for a program that pauses while staying
// responsive.
void serve_pending_messages();

// The handle of the first face and of the test driver for a window of this
// face; -1 when the handle names no window.
int kit_window(int window);

// ---------------------------------------------------------------------------
// Dialogs built item by item. Positions and sizes in dialog units of the
// dialog's font (a horizontal unit is a quarter of its average character
// width, a vertical unit an eighth of its height, or a tenth of a row of a
// radio button, check box or field where that is more); a negative x or y
// leaves the place to the kit. A push button is never smaller than its text,
// a text row never lower; a label ends before the item at its right where
// its text allows, and a label, radio button or check box too narrow for its
// text takes the room at its right; a group frame encloses the items placed
// in it; the dialog grows to hold its items.

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr int DI_OK = 1;
inline constexpr int DI_CANCEL = 2;
inline constexpr int DI_YES = 6;
inline constexpr int DI_NO = 7;
inline constexpr int DI_GROUP = 8;
inline constexpr int DI_PUSH = 9;
inline constexpr int DI_RADIO = 11;
inline constexpr int DI_CHECK = 12;
inline constexpr int DI_EDIT = 15;
inline constexpr int DI_LIST = 16;
inline constexpr int DI_STATIC = 20;
inline constexpr int DI_HSCROLL = 26;

// Style flags of an item.
inline constexpr int DS_INTEGER = 1;   // edit field of an integer, with a spinner
inline constexpr int DS_REAL = 2;      // edit field of a real, written with the item's format
inline constexpr int DS_DISABLED = 4;  // shown greyed
inline constexpr int DS_DEFAULT = 8;   // the button that Enter presses

struct Dialog_t;
// Called when the user changes the item (pushes it, for a push button); the
// item's values are then up to date.
using Dialog_Routine = std::function<void(int dialog, Dialog_t& item)>;

struct Dialog_t {
  int kind = DI_PUSH;
  int style = 0;
  std::string label{};  // at most 128 characters
  std::string text{};   // text value, at most 256 characters
  int value = 0;      // check or radio state 1/0, integer, list entry from 1, scroll position
  float real = 0.0f;
  int x = -1, y = -1, width = 0, height = 0;  // dialog units; 0 width or height: the kit's
  int min = -2147483647, max = 2147483647, step = 1;
  float real_min = -3.4e38f, real_max = 3.4e38f, real_step = 1.0f;
  std::string format{};  // e.g. "(F4.2)"
  std::vector<std::string> entries{};
  int font = 0;
  Dialog_Routine change{};
  int kit_dialog = 0;  // the kit's: the open dialog and the item's place in it
  int kit_field = 0;
};

// Sets one item from the values given; the texts are cut to their limits.
void set_dialog_item(Dialog_t& item, Dialog_t values);
// Shows the dialog: x and y are portions of the screen, width and height in
// dialog units (0: the kit's). Modal, it returns the code of the closing
// button with the items holding what the user left in them; with
// `return_at_once` it returns the open dialog's handle at once.
int dialog_box(std::span<Dialog_t> items, const std::string& title, int parent, float x, float y, int width,
               int height = 0, int font = 0, bool return_at_once = false);
// Shows what the item record now holds in the open dialog.
void update_dialog_item_s(Dialog_t& item);
// Closes an open dialog as its cancel button would (a modal one ends its
// wait with IDCANCEL, one that returned at once goes); a dialog that is not
// open is left alone.
void close_dialog(int dialog);

// Message box styles and answers: MB_OK alone, or a button set plus an icon.
inline constexpr int MB_OK = 0;
inline constexpr int MB_OKCANCEL = 1;
inline constexpr int MB_YESNOCANCEL = 3;
inline constexpr int MB_YESNO = 4;
inline constexpr int MB_ICONSTOP = 16;
inline constexpr int MB_ICONQUESTION = 32;
inline constexpr int MB_ICONEXCLAMATION = 48;
inline constexpr int MB_ICONINFORMATION = 64;
int message_box(const std::string& text, const std::string& title, int style = MB_OK);

// File choosers: the filter as "Description|*.a;*.b|" pairs; the chosen path
// comes back in `file`; false when cancelled. OFN_FILEMUSTEXIST takes only an
// existing file; the save chooser leaves the current directory on the folder
// chosen.
inline constexpr int OFN_FILEMUSTEXIST = 0x1000;
inline constexpr int OFN_OVERWRITEPROMPT = 0x2;
bool get_open_file_name(std::string& file, const std::string& title, const std::string& directory,
                        const std::string& filter, int flags = OFN_FILEMUSTEXIST);
bool get_save_file_name(std::string& file, const std::string& title, const std::string& directory,
                        const std::string& filter, int flags = 0);
// The colour chooser from `colour`, captioned with the title; the colour
// chosen, or -1 when cancelled.
int choose_color(int colour, const std::string& title = "Colour");

// ---------------------------------------------------------------------------
// Fonts: handles from select_font (equal fonts share one); size in points.

struct Font_Data {
  std::string name;
  int size = 10;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool bold = false;
};
int select_font(const std::string& typeface, int size = 10, bool italic = false, bool underline = false,
                bool strikeout = false, bool bold = false);
bool get_font_data(int font, Font_Data& data);
// The font chooser from `font`, captioned with the title; the handle of the
// chosen font, or 0 when cancelled.
int choose_font(int font, const std::string& title = "Font");
// Selects a new font for the next texts of the paint record.
void new_font(Paint& paint, const std::string& typeface, int size, bool italic = false, bool bold = false);
// Selects a font handle for the next texts, turned by `rotation` degrees.
void use_font(Paint& paint, int font, float rotation = 0.0f);

// ---------------------------------------------------------------------------
// Drawing in portions of the surface (x from the left, y from the top).

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
void new_pen(Paint& paint, int colour, int style = PS_SOLID, int width = 1);
void select_brush(Paint& paint, int brush);
// A line from (x1, y1) to (x2, y2); an end left out is the start point, which
// draws nothing and marks where the path continues.
void draw_line(Paint& paint, float x1, float y1, std::optional<float> x2 = std::nullopt,
               std::optional<float> y2 = std::nullopt);
void draw_rectangle(Paint& paint, float x1, float y1, float x2, float y2);
void draw_polygon(Paint& paint, const std::vector<float>& x, const std::vector<float>& y);
void draw_circle(Paint& paint, float x, float y, float radius);

inline constexpr int TRANSPARENT_TEXT = 1;
inline constexpr int OPAQUE_TEXT = 2;
inline constexpr int TEXT_LEFT = 0;
inline constexpr int TEXT_CENTRE = 1;    // centred across the surface, x ignored
inline constexpr int TEXT_CONTINUE = 2;  // right after the previous text, x and y ignored
// A text with its top-left corner at (x, y), in the colour, on a transparent
// background or, opaque, on the background colour.
void write_text(Paint& paint, const std::string& text, float x, float y, int colour = 0,
                int background = TRANSPARENT_TEXT, int alignment = TEXT_LEFT, int background_colour = 0xFFFFFF);
// Width of a text in portions of the surface's width, in the current font.
float get_text_extent(const Paint& paint, const std::string& text);

// Recorded drawing of a window: start discards the previous recording, the
// drawing until the end is kept and drawn again at every expose, at any
// size; restart adds to the recording; direct drawing paints at once.
void start_autopaint(int window, Paint& paint);
void restart_autopaint(int window, Paint& paint);
void end_autopaint(Paint& paint);
void start_direct_draw(int window, Paint& paint);
void end_direct_draw(Paint& paint);

// The client area of a window in pixels of the screen.
Rect get_rect(int window);
// Pixels of a window's client area to portions.
void point_to_portion(int window, const Point& pixel, float& x, float& y);
float x_pixel_to_portion(int window, int x);
float y_pixel_to_portion(int window, int y);

// ---------------------------------------------------------------------------
// Mouse capture and cursors.

inline constexpr int MOUSE_LEFT_CLICK = 512;    // left button released without a drag
inline constexpr int MOUSE_RIGHT_CLICK = 2048;  // right button released without a drag
inline constexpr int MOUSE_MOVE = 4096;
inline constexpr int MOUSE_RUBBER_BAND = 32768; // left-button rectangle, at the release, normalised
inline constexpr int MOUSE_DRAG_OUT = 131072;   // a left-button drag begins (drag and drop)
// Key state of a mouse event: a sum of these.
inline constexpr int MK_LBUTTON = 1;
inline constexpr int MK_RBUTTON = 2;
inline constexpr int MK_SHIFT = 4;
inline constexpr int MK_CONTROL = 8;
inline constexpr int MK_MBUTTON = 16;

void capture_mouse_events(int window, Mouse_Routine routine, int mask);
void release_mouse_events(int window);
// Takes away the mark of a drag in progress.
void cancel_drag_mark(int window);

// ---------------------------------------------------------------------------
// Bitmaps and printing.

int create_bitmap(int width, int height);
void start_bitmap_draw(int bitmap, Paint& paint);
void end_bitmap_draw(Paint& paint);
// The bitmap's picture as a block of memory; 0 when there is no such bitmap.
int bitmap_to_dib(int bitmap);
// Writes the block as a BMP file; 0 on failure.
int save_dib(int dib, const std::string& file);
void free_global(int block);
// A print job after the printer dialog: the paint record draws on its page;
// false when the user cancelled or the job could not start.
bool start_print(Paint& paint);
void end_print(Paint& paint);

// ---------------------------------------------------------------------------
// Scrolling text windows.

// Appends a line; the window scrolls to show it.
void write_scroll_line(int window, const std::string& text);
// Shows the text from that line (1 the first).
void set_scroll_position(int window, int line);
// The whole text of a scrolling text window goes to the clipboard.
void copy_to_clipboard(int window);

// ---------------------------------------------------------------------------
// Programs and files.

// Starts a program from its argument vector; waits for its end (painting
// meanwhile) when `wait`. With `status` the outcome goes there (the exit
// status, or -1 when it could not start or was not waited for); without it
// a start that fails shows "Unable to spawn process: " and the program.
// True when it started.
bool spawn(const std::vector<std::string>& argv, bool wait = false, int* status = nullptr);
bool copy_file(const std::string& from, const std::string& to);
bool delete_file(const std::string& name);
std::string lower_case(const std::string& text);
// A file's last-write time, local, to the millisecond: a file written again
// within the same second has another time.
struct File_Time {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
bool get_file_time(const std::string& name, File_Time& time);

}  // namespace tlvr::realwin

// The program's command routine, which the kit calls by name for every menu,
// toolbar and accelerator command: command, window and the message's two
// words. True when the program handled it; false leaves it to the kit.
// Every program that runs realwin_loop defines it.
bool rw_control(int& command, int& window, int& wparam, int& lparam);
