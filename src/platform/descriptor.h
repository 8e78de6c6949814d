// A file descriptor owned by one object, closed when it goes.
#pragma once

#include <unistd.h>

#include <utility>

namespace loopcalc {

// Resetting, closing and destruction all go through Close, while Release hands the number over
// still open; -1 stands for nothing owned.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return descriptor_; }
    // The held descriptor is closed first, so the new one must be a different number.
    void Reset(int descriptor) {
        Close();
        descriptor_ = descriptor;
    }
    int Release() { return std::exchange(descriptor_, -1); }
    void Close() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }

  private:
    int descriptor_ = -1;
};

}  // namespace loopcalc
