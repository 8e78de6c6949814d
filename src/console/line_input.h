// The one way the user gives the program a value: a prompt, one edited line, and its
// conversion to a number or a text; a line that does not convert is asked for again.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace loopcalc {

enum class TargetKind { kNumber, kText };

struct LineRequest {
    std::string_view prompt;
    TargetKind target = TargetKind::kNumber;
    bool noQuestionMark = true;  // when clear, "? " follows the prompt
    bool stayOnLine = false;     // when set, Enter leaves the cursor behind the typed text
};

struct LineValue {
    float number = 0.0F;  // for a number target
    std::string text;     // for a text target
};

// Asks until the line converts. Ctrl+C (or Ctrl+Break) ends the program: "*Break*" is
// written and ProgramTermination{130} is thrown.
LineValue ReadLineValue(Console& console, const LineRequest& request);

}  // namespace loopcalc
