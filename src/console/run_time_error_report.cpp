#include "console/run_time_error_report.h"

#include <array>
#include <cstdio>
#include <thread>

#include "console/program_exit.h"
#include "console/run_time_error.h"

namespace loopcalc {

namespace {

// The files that run statements or raise errors, numbered from 1 in this order. New files go
// at the end, so that an address read from an old report keeps its meaning.
constexpr std::array<std::string_view, 20> kReportedFiles = {
    "shell/main.cpp",                     // 0001
    "shell/error_trap.cpp",               // 0002
    "shell/sheet_command.cpp",            // 0003
    "screens/tube_selection.cpp",         // 0004
    "screens/main_menu.cpp",              // 0005
    "screens/requirements_entry.cpp",     // 0006
    "screens/information_screens.cpp",    // 0007
    "screens/banner.cpp",                 // 0008
    "design/helix_design.cpp",            // 0009
    "design/design_report.cpp",           // 000A
    "console/console.cpp",                // 000B
    "console/line_input.cpp",             // 000C
    "console/line_editor.cpp",            // 000D
    "console/number_reading.cpp",         // 000E
    "console/number_text.cpp",            // 000F
    "console/single.cpp",                 // 0010
    "console/printer_channel.cpp",        // 0011
    "console/run_time_error_report.cpp",  // 0012
    "platform/terminal.cpp",              // 0013
    "platform/printer_device.cpp",        // 0014
};

constexpr unsigned kLargestGroup = 0xFFFF;

// The compiler gives the path as it was handed to it; only the part below src/ counts.
bool NamesFile(std::string_view fileName, std::string_view projectFile) {
    if (!fileName.ends_with(projectFile)) {
        return false;
    }
    const std::size_t start = fileName.size() - projectFile.size();
    return start == 0 || fileName[start - 1] == '/';
}

unsigned FileNumber(std::string_view fileName) {
    for (std::size_t index = 0; index < kReportedFiles.size(); ++index) {
        if (NamesFile(fileName, kReportedFiles[index])) {
            return static_cast<unsigned>(index + 1);
        }
    }
    return 0;
}

}  // namespace

std::string ReportPlace(std::string_view fileName, unsigned line) {
    char place[16];
    std::snprintf(place, sizeof place, "%04X:%04X", FileNumber(fileName),
                  line > kLargestGroup ? kLargestGroup : line);
    return place;
}

void RunTimeErrorReport(Console& console, int number, SourcePlace place) {
    console.EndLine();
    console.WriteText(RunTimeErrorText(number));
    console.WriteText(" in ");
    console.WriteText("line ");
    console.WriteText("0");  // this system has no line numbers
    console.WriteText(" of ");
    console.WriteText("module ");
    console.WriteText("LOOPCALC");
    console.WriteText(" at address ");
    console.WriteText(ReportPlace(place.file_name(), place.line()));
    console.EndLine();
    console.Flush();
    throw ProgramTermination{1};
}

void FinishAfterFailure(Console& console, std::chrono::milliseconds pause) {
    console.EndLine();
    console.WriteText("Hit any key to return to system");
    console.Flush();
    std::this_thread::sleep_for(pause);
    console.DiscardWaitingKeys();
    console.WaitAnyKey();
    console.EndLine();
    console.Flush();
}

}  // namespace loopcalc
