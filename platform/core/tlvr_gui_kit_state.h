// The kit's state behind its operations: the toolkit application, windows,
// dialogs, bitmaps, drawing targets, the message queue and the session hook.
// Private to the kit's units and to the test driver, which reads it back.
#pragma once

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointF>
#include <QSize>
#include <QStatusBar>
#include <QTableWidget>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "tlvr_gui_kit.h"
#include "tlvr_gui_kit_graphics_state.h"
#include "tlvr_gui_session_hook.h"

namespace tlvr::gui_kit::detail {

// The data role of a grid cell that holds its state (FieldEnabled, ...).
inline constexpr int grid_cell_state_role = Qt::UserRole + 1;

// Widgets are deleted through the toolkit's deferred deletion, so that a
// window closed from inside one of its own signals is not pulled away under it.
// The kit's properties are taken off first, so that the events a dying
// widget still receives never reach a window that reuses its handle.
struct Later_Deleter {
  void operator()(QObject* object) const {
    if (!object) return;
    for (const char* name : {"tlvr_window", "tlvr_canvas", "tlvr_dialog"}) {
      object->setProperty(name, QVariant());
      for (QObject* child : object->findChildren<QObject*>()) child->setProperty(name, QVariant());
    }
    if (auto* widget = qobject_cast<QWidget*>(object)) widget->hide();
    object->deleteLater();
  }
};
template <class W>
using Widget_Ptr = std::unique_ptr<W, Later_Deleter>;

// ---- drawing: a display list in fractions of the target (0..1, y upwards)
inline constexpr int ShapeLine = 1;
inline constexpr int ShapePolyline = 2;
inline constexpr int ShapeRectangle = 3;
inline constexpr int ShapePolygon = 4;
inline constexpr int ShapeEllipse = 5;
inline constexpr int ShapeMarker = 6;
inline constexpr int ShapeText = 7;
inline constexpr int ShapeImage = 8;
inline constexpr int ShapeSegments = 9;  // separate lines, the points taken in pairs

struct Draw_Style {
  QColor colour = QColor(0, 0, 0);
  int line_type = SolidLine;
  float line_width = 1.0f;
  int fill = FillOutline;
  int hatch_density = 1;  // FillHatched: 1 sparse to 4 dense
  int hatch_angle = 1;    // FillHatched: HatchRising ... HatchVertical
  bool exclusive_or = false;
  float char_width = 0.0133f;  // fractions of the graphics area
  float char_height = 0.04f;
  char justify = 'L';
  float rotation = 0.0f;
  int font = 0;
};

struct Draw_Item {
  int shape = 0;
  std::vector<QPointF> points;  // fractions of the target
  Draw_Style style;
  float char_pixels_fraction = 0.0f;  // text height as a fraction of the target height
  int marker = 0;
  float aspect = 0.0f;  // an ellipse's height / width as drawn; 0: a circle
  std::string text;
  std::shared_ptr<const QImage> image;
  int image_x = 0;  // pixels
  int image_y = 0;
  bool clip = false;                 // drawn only inside clip_rect (fractions)
  std::array<float, 4> clip_rect{};
  // A text in a font of its own (the item-record face): the family and point
  // size with its flags; the point is then the text's top-left corner, and an
  // opaque text is drawn on its background colour.
  std::string font_family;
  float font_points = 0.0f;
  bool font_bold = false;
  bool font_italic = false;
  bool font_underline = false;
  bool font_strikeout = false;
  std::optional<QColor> text_background;
};

struct Plot_Set_Style {
  int marker = MarkerCross;
  int line = PgNoLine;
  int colour = 0;
  int colour2 = 0;   // fill of bars, slices and bands
  int fill = 0;      // 1 solid
  bool marker_flag = false;
  int symbol = MarkerCross;  // the marker drawn when the flag is set
  int line_type = -1;        // -1: the target's present line type
};

struct Draw_Target {
  std::vector<Draw_Item> items;
  QColor background = QColor(255, 255, 255);
  std::array<float, 4> area = {0.0f, 0.0f, 1.0f, 1.0f};   // graphics area, fractions
  std::array<float, 4> units = {0.0f, 0.0f, 1.0f, 1.0f};  // graphics units over the area
  Draw_Style style;
  float pen_x = 0.0f;
  float pen_y = 0.0f;
  std::array<float, 4> plot_area = {0.1f, 0.1f, 0.9f, 0.9f};  // graphics units
  std::array<float, 4> plot_units = {0.0f, 0.0f, 1.0f, 1.0f};
  std::vector<Plot_Set_Style> sets;
  bool dirty = true;
  Pg_Graph_State graph;
};

// Replays a display list onto an image of the given size, or through a
// painter onto a device of that size.
QImage render_target(const Draw_Target& target, int width, int height);
void paint_target(QPainter& painter, const Draw_Target& target, int width, int height);
QPointF to_fraction(const Draw_Target& target, float x, float y);
// A pixel of a target of the given size (y downwards) in its graphics units.
void pixel_to_units(const Draw_Target& target, float px, float py, int width, int height, float& x, float& y);
// The kit's colour number: red + 256 green + 65536 blue.
QColor colour_of(int rgb);
// The font of a text that carries a font of its own.
QFont own_font(const Draw_Item& item);
// The font a text item is drawn in on a target of that size in pixels: its
// own, or the kit's at the height of its character box, made smaller where
// a level text would reach beyond the target's left or right edge from its
// point (a title wider than a narrow pane), so that it is seen whole.
QFont text_font(const Draw_Item& item, int width, int height);
// The palette as it is at start.
std::array<int, PaletteSize> start_palette();
// Adds an item with the target's present style.
void add_item(Draw_Target& target, Draw_Item item);
// Writes an image as PNG; ErrFileAccess and false on failure.
bool write_image_png(const QImage& image, const std::string& filename);

// ---- windows
struct Editor_Model {
  bool open = false;
  std::string text;  // the kit's text, lines ended by carriage return and line feed
  int options = 0;
  bool updating = false;  // the program, not the user, is changing the widget
};

struct Toolbar_Record {
  int id = 0;  // resource number
  QToolBar* bar = nullptr;
};

struct Window_Record {
  Widget_Ptr<QWidget> frame;  // QMainWindow
  QLabel* canvas = nullptr;
  QPlainTextEdit* editor = nullptr;
  QStatusBar* status = nullptr;
  std::vector<QLabel*> status_parts;
  std::string title;
  int menu_id = 0;                        // the menu bar's resource, 0 none
  std::map<int, Toolbar_Record> toolbars;  // by slot
  int client_dialog = 0;                  // the dialog shown as the client area or its pane
  QSplitter* splitter = nullptr;          // a split client area: dialog pane, drawing pane
  QWidget* drawing_pane = nullptr;        // holds the drawing pane's own toolbar above the drawing area
  Editor_Model edit;
  Draw_Target target;
};

// ---- dialogs
// A grid's columns and its table; the table's items hold the cells.
struct Grid_Model {
  std::vector<Resource_Column> columns;
  QTableWidget* table = nullptr;
};

struct Field_Record {
  int kind = 0;
  QWidget* widget = nullptr;
  QLabel* label = nullptr;
  int state = FieldEnabled;
  bool has_range = false;
  double low = 0.0;
  double high = 0.0;
  int radio_group = 0;
  std::shared_ptr<Grid_Model> grid;  // grids
  int rgb = 0;                       // colour swatches
};

struct Dialog_Record {
  int id = 0;
  std::string title;
  Widget_Ptr<QDialog> dialog;
  std::map<int, Field_Record> fields;
  int mode = 0;
  bool shown = false;
  bool modal_waiting = false;
  int exit_button = 0;
  int parent = 0;          // a tab page: the dialog that holds it
  std::vector<int> pages;  // the tab pages it holds
};

struct Bitmap_Record {
  int width = 0;
  int height = 0;
  Draw_Target target;
  // The target as last rendered for WBitmapPut, kept while nothing more is
  // drawn into it (the target not dirty).
  std::shared_ptr<const QImage> picture;
};

struct Kit_State {
  std::unique_ptr<QApplication> app;
  std::vector<std::string> arguments;
  std::vector<char*> argv;
  int argc = 0;

  Resource_Set resources;
  std::map<int, Window_Record> windows;
  int current_window = MainWindow;
  std::map<int, QAction*> actions;  // menu and toolbar commands
  // States the program set for commands that only pop-up menus show (pop-ups
  // are built from their resources each time they open).
  struct Popup_Item_State {
    std::optional<bool> enabled, checked, shown;
  };
  std::map<int, Popup_Item_State> popup_states;
  std::map<int, Dialog_Record> dialogs;
  int current_dialog = 0;
  std::map<int, Bitmap_Record> bitmaps;
  int next_bitmap = 1;
  std::array<int, PaletteSize> palette = start_palette();
  int draw_kind = DrawWin;
  int draw_handle = MainWindow;

  std::deque<std::pair<int, Win_Message>> queue;
  // While a start waits, the user's input is held here and queued at its end.
  bool waiting_start = false;
  std::deque<std::pair<int, Win_Message>> held;
  // The bound on waiting starts (milliseconds, 0 none) and the last start's outcome.
  int start_time_limit = 0;
  bool last_start_started = false;
  int last_start_status = StatusAbnormalEnd;
  bool last_start_timed_out = false;
  bool last_start_waited = false;
  // The end of what the last waiting start wrote on its standard output and
  // error, in the order written (its last few thousand bytes).
  std::string last_start_output;
  // Why the last start found no program to start: where its bare name was
  // looked for ("it was found neither beside …, nor on the PATH").
  std::string last_start_not_found;
  std::array<bool, 14> enabled{};
  std::map<int, std::unique_ptr<QTimer>> timers;
  std::map<int, long> timer_ticks;  // timer messages sent, by timer
  std::unique_ptr<QObject> event_filter;

  int last_error = ErrNone;
  int exit_button_common = 0;
  bool last_cell_held_value = false;
  Hardcopy_Options hardcopy;
  std::string help_browser;
  Widget_Ptr<QWidget> help_window;

  hook::Session_Hook* session_hook = nullptr;  // installed by a session that drives the kit
  // A busy step of the hook gave messages that the program is still serving:
  // the next look that finds the queue empty takes no step (the program goes
  // back to work first).
  bool serving_busy_step = false;
  // The hard copy: its device, whether one is in progress, its page and file.
  int hardcopy_driver = HardCopyPostScript;
  bool hardcopy_active = false;
  Draw_Target hardcopy_target;
  std::string hardcopy_file;
  std::map<int, int> hardcopy_numbered_options;
  std::string hardcopy_error;
  int hardcopy_kind_before = DrawWin;  // the target selected when the hard copy started
  int hardcopy_handle_before = MainWindow;
};

Kit_State& kit();
void ensure_application();
void set_error(int code);
void push_message(int kind, const Win_Message& message);
// The kit's number of a mouse button (0 for one it does not know), and the
// key and button state of an input event: Ctrl, Shift and the buttons held.
int mouse_button_number(Qt::MouseButton b);
int input_state(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
void reset_message_switches();
// The user changed a field: a field-changed message when they are switched on.
void field_changed_by_user(int dialog, int field, int column = 0, int row = 0);

// Menus and toolbars of a window: the menu bar of a resource (0 removes
// it), a toolbar of a resource in a slot (0 empties it), the kit's action of
// a command sent from a window, and the commands of a window forgotten when
// it closes.
void load_menu(Window_Record& w, int handle, int menu_id);
void load_toolbar(Window_Record& w, int handle, int slot, int toolbar_id);
// The first item of that command in the program's menu resources; null when
// no menu resource has it.
const Resource_Menu_Item* menu_resource_item(int command);
// The toolbar of a split window's drawing pane goes, with the commands only
// it shows; the drawing area leaves the pane's column.
void drop_drawing_pane(Window_Record& w);
inline bool command_in_menu_resources(int command) { return command != 0 && menu_resource_item(command) != nullptr; }
QAction* command_action(QObject* owner, int window, int command, const std::string& text, bool checkable);
void forget_window_commands(Window_Record& w);
// The dialog a window shows in its client area goes back to the kit, hidden.
void release_client_dialog(Window_Record& w);

Window_Record* find_window(int handle);
Window_Record* current_window_record();
// The current window; ErrNoSuchWindow and null when there is none.
Window_Record* current_window_or_error();
// Pixel size of a window's drawing area, at least 1 by 1.
QSize canvas_size(const Window_Record& window);
Dialog_Record* current_dialog_record();
// The current dialog; ErrNoSuchDialog and null when there is none.
Dialog_Record* current_dialog_or_error();
// The control of the current dialog; ErrNoSuchDialog, ErrNoSuchField or
// (when a kind is wanted) ErrFieldKind and null when there is none.
// A control of a tab page answers through the dialog that holds the page.
Field_Record* current_field(int field, int kind_wanted = 0);
// The dialog at the top of a tab page's chain of parents (itself otherwise).
int top_dialog(int dialog);
// Loads a dialog and its tab pages; false when it is not in the resources.
bool load_dialog(int dialog);
// Unloads a dialog with its pages.
void unload_dialog(int dialog);

// Set while the program itself changes a control, so that only the user's
// changes become field-changed messages.
extern bool program_is_changing_fields;
struct Changing_Fields {
  bool keep = program_is_changing_fields;
  Changing_Fields() { program_is_changing_fields = true; }
  ~Changing_Fields() { program_is_changing_fields = keep; }
  Changing_Fields(const Changing_Fields&) = delete;
  Changing_Fields& operator=(const Changing_Fields&) = delete;
};
// Builds the controls of the kinds of this slice (grid, tab, tree view,
// trackbar, progress bar, picture, colour) into the dialog's form; false
// for the other kinds.
bool build_more_control(Field_Record& f, const Resource_Control& c, int dialog, QDialog* parent, QFormLayout* form);
// Text of one of those controls, as WDialogGetString reads it.
bool more_control_text(const Field_Record& f, QString& text);
// A number read from a text as the user typed it: blanks around it, a
// leading '+' and the exponent letters D and d are accepted.
bool parse_number(const QString& text, double& value);
bool parse_integer(const QString& text, int& value);
// A real written by an edit descriptor; with `strip` without the field's blanks.
std::string format_real(double value, const std::string& format, bool strip, bool single);
// The image a picture shows of a bitmap resource.
QImage bitmap_resource_image(int id);
// Empties one of those controls; false for the other kinds.
bool clear_more_control(Field_Record& f);
// The grid control of a resource, its table in the dialog.
QTableWidget* build_grid(Field_Record& f, const Resource_Control& c, int dialog, QWidget* parent);
void clear_grid(Grid_Model& grid);
// Entries of a menu or list control (0 for other kinds), and the choice of
// one by its number from 1.
int entry_count(const Field_Record& field);
void select_entry(Field_Record& field, int entry);
Draw_Target* current_target();
// The current target; ErrNoSuchWindow and null when there is none.
Draw_Target* current_target_or_error();
// Pixel size of the current target.
void target_pixels(int& width, int& height);
// Size of the hard copy's page in points, after the orientation.
void hardcopy_page(int& width, int& height);
// Redraws the canvases whose display list changed.
void refresh_canvases();
// Closes every window, dialog and bitmap; empties the queue.
void close_everything();
// Releases the OpenGL context of WglSelect.
void gl_release();

// A prompt about to be shown: true with the reply when the session hook
// answers it; false when there is no hook and the prompt is shown.
bool answer_prompt(const hook::Prompt_Info& info, hook::Prompt_Reply& reply);
// The window a shown prompt belongs to: the open modal dialog, else the main
// window. The prompt stands above it, also when that window stays on top of
// all others, and is never left hidden behind it while it blocks it.
QWidget* prompt_parent();

std::string to_std(const QString& s);
QString to_qt(const std::string& s);

}  // namespace tlvr::gui_kit::detail
