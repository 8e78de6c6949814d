// A stream that begins every line it passes on with a command's prefix, so that the notices of
// a part that knows nothing of the command ("request id is ...", a spooler's message) read on
// standard error as the command's own lines do: "loopcalc sheet: request id is ...".
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace loopcalc {

// "loopcalc COMMAND: ", or "loopcalc: " for the program's own word: what begins every line the
// program writes on standard error.
std::string CommandPrefix(std::string_view command);

class PrefixedLines final : public std::ostream {
  public:
    PrefixedLines(std::ostream& target, std::string prefix);

  private:
    class Buffer final : public std::streambuf {
      public:
        Buffer(std::ostream& target, std::string prefix)
            : target_(target), prefix_(std::move(prefix)) {}

      protected:
        int_type overflow(int_type character) override;
        int sync() override;

      private:
        std::ostream& target_;
        std::string prefix_;
        bool atLineStart_ = true;
    };
    Buffer buffer_;
};

}  // namespace loopcalc
