// The timer: a form's periodic tick.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::ui {

class Form;

class Timer {
 public:
  Timer(std::string name, Form& owner);
  ~Timer();
  const std::string& Name() const { return name_; }
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t ms);
  bool Enabled() const { return enabled_; }
  // Starting a running timer does not restart its interval.
  void SetEnabled(bool enabled);
  std::function<void(Timer& sender)> onTimer;
  // The backend's tick.
  void Tick();
  Form& Owner() const { return owner_; }

 private:
  std::string name_;
  Form& owner_;
  std::uint32_t interval_ = 1000;
  bool enabled_ = false;
};

}  // namespace veltrane::ui
