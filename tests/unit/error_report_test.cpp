// An event handler, a timer tick or a menu command that fails reaches the
// window's error display with words for the user, whether it raised the
// program's own error or ran out of memory; nothing escapes to end the program.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/headless/desktop.h"
#include "platform/headless/ui_headless.h"

namespace veltrane::ui {
namespace {

struct Failure {
  const char* name;
  std::function<void()> raise;
  std::wstring shown;
};

TEST(ErrorReport, EveryKindOfHandlerShowsWhatWentWrong) {
  const Failure failures[] = {
      {"own error", [] { throw Error(L"Cannot open file \"x.png\"."); },
       L"Cannot open file \"x.png\"."},
      {"out of memory", [] { throw std::bad_alloc(); }, kOutOfMemoryText},
  };
  for (const Failure& f : failures) {
    headless::Desktop desktop;
    headless::HeadlessUi backend(desktop);
    Form form("F", backend, L"F");
    form.CreateWindow();
    std::vector<std::wstring> shown;
    form.SetErrorSink([&](const std::wstring& m) { shown.push_back(m); });

    Button button("B");
    button.Attach(form);
    button.onClick = [&](Control&) { f.raise(); };
    button.UserClick();

    Timer timer("T", form);
    timer.onTimer = [&](Timer&) { f.raise(); };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    desktop.Advance(10);

    MenuItem item;
    item.text = L"Go";
    item.onClick = [&] { f.raise(); };
    PopupMenu menu("M");
    menu.SetItems({item});
    menu.Execute(form, menu.Items()[0].command);

    EXPECT_EQ(shown, std::vector<std::wstring>(3, f.shown)) << f.name;
  }
}

}  // namespace
}  // namespace veltrane::ui
