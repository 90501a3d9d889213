// The one point where a session that drives the kit from outside (the test
// driver) meets it: a hook that answers the modal prompts instead of the
// user, takes the user's next step when the program waits with no message
// queued, and decides whether programs and help pages are started. With no
// hook installed the kit shows every prompt, waits for the user and starts
// what it is asked to start.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tlvr::gui_kit::hook {

// Kinds of modal prompt.
inline constexpr int PromptMessageBox = 1;
inline constexpr int PromptFileOpen = 2;
inline constexpr int PromptFileSave = 3;
inline constexpr int PromptDirectory = 4;
inline constexpr int PromptDialog = 5;  // a resource dialog shown modal
inline constexpr int PromptColour = 6;
inline constexpr int PromptFont = 7;
inline constexpr int PromptPrinter = 8;  // printer and hard-copy options
inline constexpr int PromptPopupMenu = 9;  // a pop-up menu: `dialog` its resource number,
                                           // `numbers` its commands in order (0 separator or
                                           // sub-menu); the reply's button is the command chosen, 0 none

// A prompt with the values it is shown with.
struct Prompt_Info {
  int kind = 0;
  std::string title;
  std::string message;  // message boxes
  int buttons = 0;      // button set of a message box
  int icon = 0;
  int default_button = 0;
  std::string filter;   // choosers
  int flags = 0;
  std::string start_name;  // the file or directory name the chooser was given,
                           // the font family, the printer
  int dialog = 0;          // resource dialogs
  // Colour chooser: the colour; font chooser: size, bold, italic; printer
  // options: copies, orientation.
  std::vector<int> numbers;
  // Pop-up menus: per entry of numbers, 1 enabled + 2 checked + 4 shown (0
  // for a separator or a popup).
  std::vector<int> item_states;
};

// The button of a reply that stands for the user closing the prompt with
// Escape or its close box: the kit answers it as the prompt does then (a
// message box as its last button, a chooser or dialog as Cancel, a pop-up
// menu with no command).
inline constexpr int Closed_By_Escape = -1;

// The answer to a prompt, as the user would give it.
struct Prompt_Reply {
  Prompt_Reply() = default;
  Prompt_Reply(int button_pressed, std::string chosen = {}, std::vector<int> chosen_numbers = {})
      : button(button_pressed), text(std::move(chosen)), numbers(std::move(chosen_numbers)) {}
  int button = 1;    // 1 the first button / OK; 2 the second / Cancel ...
  std::string text;  // the chosen file or directory, font family, printer
  std::vector<int> numbers;  // as the prompt's numbers
};

// A program the kit is asked to start.
struct Process_Record {
  std::vector<std::string> argv;
  int flags = 0;
  std::string directory;  // current directory at the start
  // The file the kit starts for argv[0]: a bare name as found beside the
  // program, in its folder of the build tree or on the PATH; a path as it is;
  // empty when a bare name is found nowhere.
  std::string program;
};

// What a start the hook kept from running stands for: whether the program
// started and, for a waiting start, the status it ended with and what it
// wrote on its standard output and error.
struct Start_Outcome {
  bool started = true;
  int exit_status = 0;
  std::string output;
};

class Session_Hook {
 public:
  virtual ~Session_Hook() = default;
  // A modal prompt about to be shown: the hook's reply stands for the user's
  // and the prompt is not shown. `unanswered` is the reply that commits to
  // nothing (the last button of a box, Cancel of a chooser or dialog).
  virtual Prompt_Reply answer(const Prompt_Info& prompt, const Prompt_Reply& unanswered) = 0;
  // The program waits for a message with none queued: true when the hook has
  // acted as the user, so that one may arrive; false when none ever will, and
  // the kit ends the program's loop with a close request instead of hanging.
  virtual bool take_user_step() = 0;
  // The program is at work and looks for messages without waiting, with none
  // queued: true when the hook has acted as the user meanwhile (a hook that
  // scripts no such steps keeps this default).
  virtual bool take_busy_step() { return false; }
  // A program or help page about to be started: false keeps it from starting,
  // and `outcome` then says what the start stands for.
  virtual bool start_program(const Process_Record& process, Start_Outcome& outcome) = 0;
  virtual bool open_help_page(const std::string& path) = 0;
  // The date and time the programs see in place of the system clock's: true
  // with year, month, day, hour, minute and second when the session fixes
  // them (a hook that fixes nothing keeps this default).
  virtual bool fixed_clock(std::array<int, 6>& date_time) {
    (void)date_time;
    return false;
  }
};

// Installs the hook, or removes it with nullptr. The kit does not own it.
void install(Session_Hook* hook);
// A hook is installed: a session answers the prompts, so a program that must
// not wait on a user (a batch run) may still show them.
bool installed();

}  // namespace tlvr::gui_kit::hook
