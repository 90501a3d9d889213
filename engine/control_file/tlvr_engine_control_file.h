// The engine's control file (.pcr): its reader.
#pragma once

#include <functional>
#include <optional>

namespace tlvr::engine {

// Reads the control file open on unit 1 into the engine's global data, after
// resetting that data (the reset clears the pending error). Errors are left
// in the free-format reader's error state or in the pending error.
// `interactive` is 1 for a job started from the main window, absent for a
// run of the sequential driver.
void Read_Control_File(std::optional<int> interactive = std::nullopt);
// Until the reader is built, Read_Control_File is a stand-in: it clears the
// pending error and the free-format reader's error state, as the reset does,
// and runs this action when one is set (tests make it act as a reader would).
inline std::function<void(std::optional<int>)> Read_Control_File_Stand_In;

}  // namespace tlvr::engine
