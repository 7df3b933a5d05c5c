#pragma once

// The service program's start and end: program and data paths, the settings
// (which settle the picture cache), the suite window TFrm_ZIR_Srv (a second
// service ends here at once, exit code 0), the automatic change, and the event
// loop until MSG_CLOSE_APP with the guard pair. No window shows until the
// settings page is asked for.
//
// Thread contract: the process's main thread; a QApplication must exist.

namespace zarvelo {

int RunService();

} // namespace zarvelo
