// A clock that moves only when told (or when something sleeps on it): timeouts run instantly and exactly.
#pragma once

#include "writer/clock.h"

class ManualClock final : public Clock {
  public:
    explicit ManualClock(uint32_t start = 0) : now_(start) {}
    uint32_t TickMs() override { return now_; }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    void Advance(uint32_t ms) { now_ += ms; }
    void Set(uint32_t now) { now_ = now; }

  private:
    uint32_t now_;
};
