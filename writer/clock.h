// The clock seam: a 32-bit millisecond tick counter that wraps, and a sleep.
#pragma once

#include <cstdint>

class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint32_t TickMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The monotonic clock of the machine, cut to 32 bits like the system tick counter.
class SteadyClock final : public Clock {
  public:
    uint32_t TickMs() override;
    void SleepMs(uint32_t ms) override;
};
