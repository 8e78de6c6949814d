#include "platform/job_control.h"

#include <fstream>
#include <sstream>
#include <string>

namespace loopcalc {

std::optional<ProcessPlace> ReadProcessPlace(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    // "pid (name) state ppid pgrp session ...": the name may hold spaces and parentheses,
    // so the fields are counted from the last closing parenthesis.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string state;
    ProcessPlace place;
    if (!(fields >> state >> place.parent >> place.group >> place.session)) {
        return std::nullopt;
    }
    return place;
}

bool StopCanBeContinued(pid_t process, pid_t foregroundGroup, const ProcessPlaceLookup& lookup) {
    const std::optional<ProcessPlace> own = lookup(process);
    if (!own || own->group != foregroundGroup) {
        return false;
    }
    // The bound only guards against a table that changes while it is read.
    constexpr int kLongestChain = 4096;
    std::optional<ProcessPlace> member = own;
    for (int step = 0; step < kLongestChain && member->parent > 0; ++step) {
        const std::optional<ProcessPlace> parent = lookup(member->parent);
        if (!parent) {
            return false;
        }
        if (parent->group != own->group) {
            return parent->session == own->session;
        }
        member = parent;
    }
    return false;
}

}  // namespace loopcalc
