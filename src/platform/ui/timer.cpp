/*
 * Keeps the backend's timer in step with the enabled flag and passes its ticks to onTimer,
 * reporting errors to the owning form. The form is held by reference, so it must outlive an
 * enabled timer, whose destructor still reaches the backend through it.
 */
#include "platform/ui/timer.h"

#include "platform/error.h"
#include "platform/ui/backend.h"
#include "platform/ui/form.h"

namespace veltrane::ui {

// --- Timer -------------------------------------------------------------------

Timer::Timer(std::string name, Form& owner) : name_(std::move(name)), owner_(owner) {}

Timer::~Timer() {
  if (enabled_) owner_.GetBackend().StopTimer(*this);
}

void Timer::SetInterval(std::uint32_t ms) {
  interval_ = ms;
  // A stopped timer only stores the interval, which the next start then uses.
  if (enabled_) owner_.GetBackend().StartTimer(*this);
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled)
    owner_.GetBackend().StartTimer(*this);
  else
    owner_.GetBackend().StopTimer(*this);
}

void Timer::Tick() {
  // A tick that arrives after disabling is dropped.
  if (!enabled_ || !onTimer) return;
  ReportingErrors([this] { onTimer(*this); },
                  [this](const std::wstring& message) { owner_.ReportError(message); });
}

}  // namespace veltrane::ui
