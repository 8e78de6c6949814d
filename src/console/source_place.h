// Where a statement stands in the source: the file name as the compiler was given it, and the
// line. The run-time error report shows it. It stands in for std::source_location, which
// libstdc++ 12 offers only to compilers newer than clang 14, with the same calls, taken from
// builtins that GCC and clang have long had.
#pragma once

namespace loopcalc {

class SourcePlace {
  public:
    // As a default argument: the place of the call that left the argument out.
    static constexpr SourcePlace current(const char* fileName = __builtin_FILE(),
                                         int line = __builtin_LINE()) noexcept {
        SourcePlace place;
        place.fileName_ = fileName;
        place.line_ = static_cast<unsigned>(line);
        return place;
    }

    constexpr const char* file_name() const noexcept { return fileName_; }
    constexpr unsigned line() const noexcept { return line_; }

  private:
    const char* fileName_ = "";
    unsigned line_ = 0;
};

}  // namespace loopcalc
