// A statement is the unit of work that a run-time error abandons: one print statement, one
// line input, one computed assignment, one console operation. Code that can fail runs each
// of its statements through a StatementRunner, which the error trap implements: on an error
// it may run the statement again from its beginning, or go on after it.
#pragma once

#include <functional>

#include "console/source_place.h"

namespace loopcalc {

class StatementRunner {
  public:
    virtual ~StatementRunner() = default;
    virtual void Run(const std::function<void()>& statement,
                     SourcePlace where = SourcePlace::current()) = 0;
};

// Runs each statement once and lets its errors through: for tests and the batch command.
class DirectRunner final : public StatementRunner {
  public:
    void Run(const std::function<void()>& statement, SourcePlace = {}) override { statement(); }
};

}  // namespace loopcalc
