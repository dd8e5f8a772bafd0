#pragma once
// Every message box, question, text prompt and file or folder picker of the
// program goes through a Prompter, so tests can answer them without a modal
// loop. The program uses QtPrompter; tests use ScriptedPrompter.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace qorvel::ui {

enum class MessageKind { info, warning, error };

struct FileFilter {
  QString description;  // "JSON dosyaları"
  QString patterns;     // "*.json"
};

class Prompter {
 public:
  virtual ~Prompter() = default;

  virtual void message(QWidget* parent, MessageKind kind, const QString& title,
                       const QString& text) = 0;
  void info(QWidget* parent, const QString& title, const QString& text) {
    message(parent, MessageKind::info, title, text);
  }
  void warning(QWidget* parent, const QString& title, const QString& text) {
    message(parent, MessageKind::warning, title, text);
  }
  void error(QWidget* parent, const QString& title, const QString& text) {
    message(parent, MessageKind::error, title, text);
  }

  // Yes / no question; `default_yes` picks the button Enter presses.
  virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                          bool default_yes = false) = 0;
  // One-line text; absent when cancelled. `secret` hides the typed text.
  virtual std::optional<QString> ask_text(QWidget* parent, const QString& title,
                                          const QString& label, const QString& initial = {},
                                          bool secret = false) = 0;
  // Password prompt that stays open until `accept` takes the entry (true) or
  // the user cancels (false); a refused entry is cleared and asked again.
  virtual bool ask_password(QWidget* parent, const QString& title,
                            const std::function<bool(const QString&)>& accept) = 0;
  // New-password window: both entries go to `save`, which returns the refusal
  // to show (the window stays open) or nothing once stored. False when the
  // user closed the window without a stored password.
  using NewPasswordSave =
      std::function<std::optional<QString>(const QString& first, const QString& second)>;
  virtual bool ask_new_password(QWidget* parent, const NewPasswordSave& save) = 0;
  virtual std::optional<QString> open_file(QWidget* parent, const QString& title,
                                           const QString& start_dir,
                                           const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<QString> save_file(QWidget* parent, const QString& title,
                                           const QString& start_path,
                                           const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<QString> pick_folder(QWidget* parent, const QString& title,
                                             const QString& start_dir) = 0;
};

// The real Qt boxes and pickers, and the program's own password windows.
class QtPrompter final : public Prompter {
 public:
  void message(QWidget* parent, MessageKind kind, const QString& title,
               const QString& text) override;
  bool ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                  bool default_yes) override;
  std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                  const QString& initial, bool secret) override;
  bool ask_password(QWidget* parent, const QString& title,
                    const std::function<bool(const QString&)>& accept) override;
  bool ask_new_password(QWidget* parent, const NewPasswordSave& save) override;
  std::optional<QString> open_file(QWidget* parent, const QString& title, const QString& start_dir,
                                   const std::vector<FileFilter>& filters) override;
  std::optional<QString> save_file(QWidget* parent, const QString& title,
                                   const QString& start_path,
                                   const std::vector<FileFilter>& filters) override;
  std::optional<QString> pick_folder(QWidget* parent, const QString& title,
                                     const QString& start_dir) override;
};

// "JSON dosyaları (*.json);;..." for the Qt pickers.
QString qt_filter_text(const std::vector<FileFilter>& filters);

}  // namespace qorvel::ui
