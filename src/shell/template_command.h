// `loopcalc template`: the builder's pack of 1:1 bending and drilling templates as one PDF,
// written to a file or sent to a CUPS queue.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "templates/template_pack.h"

namespace loopcalc {

// The pack for the arguments after the word "template", or nullopt with the one-line reason
// (an option refused, or values that make no templates) in `problem`; `help` for --help.
struct TemplateRequest {
    std::optional<TemplatePack> pack;
    std::string outputPath;  // --output FILE
    std::string printer;     // --printer cups:[QUEUE]: the destination after "cups:"
    bool toPrinter = false;
    bool help = false;
    bool version = false;
    bool systemPaperUnknown = false;  // the system's paper was asked for, and A4 stands in
    std::string problem;
};
// `systemPaper` is the paper name the system is set to ("" when none): A4 when it is not one
// the pack knows.
TemplateRequest ReadTemplateRequest(const std::vector<std::string>& arguments,
                                    const std::string& systemPaper);

// The whole command: 0 written or printed (or --help); 1 the PDF could not be made, written
// or printed (the reason on the error stream, nothing left behind); 2 the arguments were
// refused and nothing was written.
int RunTemplateCommand(const std::vector<std::string>& arguments, std::ostream& errorStream);

std::string TemplateUsageText();

}  // namespace loopcalc
