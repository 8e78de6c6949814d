// Whether a stop (Ctrl+Z) can be continued: only a job-control shell continues a stopped
// program, and the kernel discards a stop where no such shell can (an orphaned process
// group), which would leave the program running with the terminal given back.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>

namespace loopcalc {

// What places a process among the others: its parent, its process group and its session.
struct ProcessPlace {
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    bool operator==(const ProcessPlace&) const = default;
};

// The place of a process by its id; none when it is gone or cannot be read.
using ProcessPlaceLookup = std::function<std::optional<ProcessPlace>(pid_t)>;

// A process's place as Linux gives it in /proc/<pid>/stat.
std::optional<ProcessPlace> ReadProcessPlace(pid_t process);

// True when a stop of the process can be continued: the process group is the terminal's
// foreground group, and somewhere up the chain of parents inside the group there is a
// process whose parent is in another group of the same session, which a job-control shell
// is (the group is not orphaned, and the shell waits for it to stop). Examples:
//   - a job of an interactive shell, alone or under a wrapper (a script, make): the first
//     parent outside the group is the shell, in the same session: true;
//   - the command of a tmux pane, xterm -e, ssh -t host command, setsid: the process (or
//     the non-interactive shell that runs it, which leaves it in its own group) leads a
//     session of its own, and the first parent outside the group is in another session
//     (tmux, xterm, sshd, or whatever ran setsid): false;
//   - a group that is not the terminal's foreground group, or a terminal that is not the
//     process's controlling terminal (foregroundGroup is then -1): false.
bool StopCanBeContinued(pid_t process, pid_t foregroundGroup, const ProcessPlaceLookup& lookup);

}  // namespace loopcalc
