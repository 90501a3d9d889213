// The command dispatcher and the File commands. rw_control itself (the kit
// calls it by name) is declared by the kit's item-record face.
#pragma once

namespace vantor {

// The handler of a File command (101 to 134); false for an identifier that
// has no handler.
bool file_command(int command);
// The answer of the default branch: the kit's own commands go back to the
// kit (false); any other shows "Command not yet implemented" (true).
bool default_command(int command);
// The text window of the last "&View file".
int scroll_window();

}  // namespace vantor
