/*
 * Asks for a value in a loop: write the prompt, edit a line, convert it, then return the value or
 * write the refusal and start over. Convert brings the number and text readers to one shape, an
 * optional value plus a reason, so the loop itself knows nothing of either syntax.
 */
#include "console/line_input.h"

#include <optional>
#include <string>

#include "console/line_editor.h"
#include "console/number_reading.h"

namespace loopcalc {

namespace {

enum class Refusal { kNotAValue, kOverflow };

struct Conversion {
    std::optional<LineValue> value;  // empty when the line is refused
    Refusal refusal = Refusal::kNotAValue;
};

Conversion Convert(const std::string& line, TargetKind target) {
    if (target == TargetKind::kText) {
        TextReading reading = ReadText(line);
        if (!reading.accepted) {
            return {};
        }
        // The field for the other target stays at its empty value.
        return {LineValue{0.0F, std::move(reading.text)}};
    }
    const NumberReading reading = ReadNumber(line);
    switch (reading.outcome) {
        case NumberReading::Outcome::kAccepted:
            return {LineValue{reading.value, {}}};
        case NumberReading::Outcome::kOverflow:
            return {std::nullopt, Refusal::kOverflow};
        case NumberReading::Outcome::kRefused:
            break;
    }
    return {};
}

// One row stays empty below the refused entry; the messages follow, each on its own row.
void RefuseEntry(Console& console, Refusal refusal) {
    // ReadLineValue has already ended the entry's row unless stayOnLine is set, so this makes the
    // empty row; with stayOnLine it ends the entry's own row instead.
    console.EndLine();
    if (refusal == Refusal::kOverflow) {
        console.WriteText("Overflow");
        console.EndLine();
    }
    console.WriteText("Redo from start");
    console.EndLine();
}

}  // namespace

LineValue ReadLineValue(Console& console, const LineRequest& request) {
    for (;;) {
        console.WriteText(request.prompt);
        if (!request.noQuestionMark) {
            console.WriteText("? ");
        }
        const std::string line = EditLine(console);
        if (!request.stayOnLine) {
            console.EndLine();
        }
        Conversion conversion = Convert(line, request.target);
        if (conversion.value) {
            return std::move(*conversion.value);
        }
        RefuseEntry(console, conversion.refusal);
    }
}

}  // namespace loopcalc
