// Whether a stop has been asked for: asked between the frames of long series (scan, erase, program) and
// between the update's steps; a front end that takes signals sets what it asks. A series already begun
// still gets its end frame.
#pragma once

#include <functional>
#include <utility>

class StopRequest {
  public:
    void Set(std::function<bool()> asked) { asked_ = std::move(asked); }
    bool operator()() const { return asked_ && asked_(); }
    const std::function<bool()>& Asked() const { return asked_; }

  private:
    std::function<bool()> asked_;
};
