// A design's statements run through, an overflowing one's field left as it was and counted: for
// the code that works out a design without the sheet's error trap, and judges it after.
#pragma once

#include <functional>

#include "console/run_time_error.h"
#include "console/source_place.h"
#include "console/statement.h"

namespace loopcalc {

class OverflowCountingRunner final : public StatementRunner {
  public:
    void Run(const std::function<void()>& statement, SourcePlace) override {
        try {
            statement();
        } catch (const RunTimeError& failure) {
            if (failure.number != error::kOverflow) {
                throw;
            }
            ++overflows_;
        }
    }
    int overflows() const { return overflows_; }

  private:
    int overflows_ = 0;
};

}  // namespace loopcalc
