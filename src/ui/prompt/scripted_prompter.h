#pragma once
// A Prompter for tests: records every call and answers from queues that the
// test fills beforehand. An empty queue answers "no" / cancelled.
#include <deque>
#include <utility>
#include <vector>

#include "ui/prompt/prompter.h"

namespace qorvel::ui {

class ScriptedPrompter final : public Prompter {
 public:
  enum class Call { message, yes_no, text, password, new_password, open_file, save_file, folder };
  struct Record {
    Call call;
    MessageKind kind = MessageKind::info;  // for messages
    QString title;
    QString text;  // message text, question or prompt label
  };

  std::deque<bool> yes_no_answers;
  std::deque<std::optional<QString>> text_answers;
  std::deque<std::optional<QString>> path_answers;  // files and folders alike
  // Entries typed into password prompts, tried in order; none left = cancel.
  std::deque<QString> password_answers;
  // Entry pairs typed into new-password windows, tried in order; none left =
  // the window closed. Each refusal shown is kept in `new_password_refusals`.
  std::deque<std::pair<QString, QString>> new_password_answers;
  std::vector<QString> new_password_refusals;

  const std::vector<Record>& records() const { return records_; }
  // Messages only, in order.
  std::vector<Record> messages() const;
  void clear() { records_.clear(); }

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

 private:
  std::optional<QString> next_path(Call call, const QString& title);
  std::vector<Record> records_;
};

}  // namespace qorvel::ui
