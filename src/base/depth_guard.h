#pragma once
// Bounds a recursion on purpose: a guard enters one level of `depth` while
// that is below `limit`, and leaves it when destroyed.

class DepthGuard {
  public:
    DepthGuard(int& depth, int limit) : depth_(depth), entered_(depth < limit) {
        if (entered_) ++depth_;
    }
    ~DepthGuard() {
        if (entered_) --depth_;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

    // False when the limit was reached: the caller reports it and returns.
    explicit operator bool() const { return entered_; }

  private:
    int& depth_;
    bool entered_;
};
