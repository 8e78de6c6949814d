// Running a program as a script runs it: its arguments, both output streams and the exit
// status, for the end-to-end tests of the commands.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace loopcalc::e2e {

// The six values of the design the README's samples show, as the commands take them.
inline const std::vector<std::string> kSampleDesign = {
    "--tube",   "10",   "--allowance", "8",    "--frequency", "137.5",
    "--aspect", "1.45", "--mean",      "1.07", "--deviation", "3.27"};

struct Outcome {
    int exitStatus = -1;  // -1 when it did not exit by itself
    int signal = 0;       // the signal that ended it, or 0
    std::string output;
    std::string errors;
    long peakKilobytes = 0;  // the most memory it (or a program it waited for) held at once
};

// Runs words[0], looked up on PATH unless it holds a slash, with the other words as its
// arguments, and collects both of its output streams until it ends.
// `whileRunning`, when given, is called with the program's pid before its output is read.
Outcome RunProgram(const std::vector<std::string>& words,
                   const std::function<void(pid_t)>& whileRunning = {});

// The same with its standard output a pipe whose reader has gone before it starts (a `| head`
// that has read all it wanted); `output` stays empty.
Outcome RunIntoAClosedPipe(const std::vector<std::string>& words);

}  // namespace loopcalc::e2e
