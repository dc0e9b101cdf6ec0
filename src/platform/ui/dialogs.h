// Dialogs: the message box's kinds and the open-picture dialog with its filters.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::ui {

class Form;

enum class MessageKind { Information, Warning, Error, Plain };

struct FilterEntry {
  std::wstring description;
  std::wstring pattern;
};

// The open-picture dialog as a component of a form: it opens on the filter
// the user chose the last time within this run.
class OpenDialog {
 public:
  explicit OpenDialog(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  std::optional<std::wstring> Execute(Form& owner, const std::vector<FilterEntry>& filters);

 private:
  std::string name_;
  int filterIndex_ = 0;
};

}  // namespace veltrane::ui
