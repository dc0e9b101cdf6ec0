// Random sequences of everything a user, the desktop and other programs do,
// with the README's promises checked after every step. A failure shrinks to
// a short sequence, printed step by step with the line that replays it.
//
//   VELTRANE_EXPLORE_RUNS=N    sequences to try (300)
//   VELTRANE_EXPLORE_STEPS=N   the longest sequence (100 steps)
//   VELTRANE_EXPLORE_SKIP=a,b  promises or step families left out.
//       Promises: crop, turnback, startscreen, shellback, saved, leftover,
//       boxes, choice, tip, tiptime, trayicon, restart, window.
//       Families: user, display, shell, launcher, time, handover, process,
//       edit, disk.
//   RC_PARAMS="seed=N"         another seed; RC_PARAMS="reproduce=..." (as
//                              printed) replays one failure exactly
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <cstdlib>
#include <iostream>

#include "explore/explore_steps.h"

namespace veltrane::explore {
namespace {

constexpr const char* kId = "Explore/PromisesHoldInEveryOrder";

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The replay needs only the failure's own key.
std::string MinimalReplay(std::string config) {
  const auto seed = config.find(" seed=");
  if (seed != std::string::npos) config.erase(seed, config.find(' ', seed + 1) - seed);
  return config;
}

// In every test run with a budget that keeps it short (VELTRANE_EXPLORE_RUNS
// and _STEPS); scripts/explore.sh runs it for longer with new seeds.
TEST(Explore, PromisesHoldInEveryOrder) {
  using namespace rc::detail;
  const Configuration& config = configuration();
  TestParams params = config.testParams;
  params.maxSuccess = EnvInt("VELTRANE_EXPLORE_RUNS", 300);
  params.maxSize = EnvInt("VELTRANE_EXPLORE_STEPS", 100);
  TestMetadata metadata;
  metadata.id = kId;
  metadata.description = "promises hold in every order";
  struct Quiet : TestListener {
    void onTestCaseFinished(const CaseDescription&) override {}
    void onShrinkTried(const CaseDescription&, bool) override {}
    void onTestFinished(const TestMetadata&, const TestResult&) override {}
  } listener;
  const TestResult result = checkProperty(toProperty([] {
                                            Model model;
                                            Explorer explorer;
                                            rc::state::check(model, explorer, AnyStep());
                                          }),
                                          metadata, params, listener, config.reproduce);
  if (result.is<SuccessResult>()) {
    std::cout << "explored " << result.get<SuccessResult>().numSuccess << " sequences, "
              << StepsRun() << " steps, nothing found (seed " << params.seed << ")\n";
    return;
  }
  std::ostringstream text;
  printResultMessage(result, text);
  if (result.is<FailureResult>()) {
    Configuration replay;
    replay.reproduce[kId] = result.get<FailureResult>().reproduce;
    text << "\nseed " << params.seed << "; replay with:\n  RC_PARAMS=\""
         << MinimalReplay(configToMinimalString(replay))
         << "\" build/native/veltrane_tests "
            "--gtest_filter=Explore.*\n";
  }
  FAIL() << text.str();
}

}  // namespace
}  // namespace veltrane::explore
