// The two ways the program ends from deep inside: both unwind to main, so that the terminal
// and the printer are closed by their owners.
#pragma once

namespace loopcalc {

// After a run-time error report or a break: main closes the printer and shows the
// "Hit any key to return to system" ending before it exits with this status.
struct ProgramTermination {
    int exitStatus;
};

// At once, with nothing more shown: the terminal has gone away or a signal ended the run.
struct ProgramExit {
    int exitStatus;
};

}  // namespace loopcalc
