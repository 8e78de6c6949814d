// Runs one command with every CUPS client it starts pointed at a scheduler of the tests' own,
// for paired timings through a real spooler without touching the machine's CUPS:
//   build/with_private_cups hyperfine -N "lp -d sheetraw -o raw FILE" ...
// The queues are PrivateCups::kRawQueue and kPdfQueue; the exit status is the command's.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "private_cups.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: with_private_cups COMMAND [ARGUMENT...]\n");
        return 2;
    }
    try {
        loopcalc::cups_test::PrivateCups cups;
        cups.PointClientsHere();
        const pid_t child = ::fork();
        if (child == 0) {
            ::execvp(argv[1], argv + 1);
            std::perror(argv[1]);
            ::_exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) {
            std::perror("with_private_cups");
            return 1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "with_private_cups: %s\n", failure.what());
        return 1;
    }
}
