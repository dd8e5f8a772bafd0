/*
 * Answers prompts without showing anything. Each call is first appended to the record list, then
 * takes its answer from the front of the matching queue, so a call that finds no answer is still
 * recorded. Answers are used up in call order and whatever is left stays for later prompts. The
 * two password calls go on through their queue until the callback accepts an entry.
 */
#include "ui/prompt/scripted_prompter.h"

namespace qorvel::ui {

namespace {
// An absent value in the queue scripts a cancel and is used up like any other answer; an empty
// queue also cancels but changes nothing. The value is copied before pop_front() destroys the
// element.
std::optional<QString> take(std::deque<std::optional<QString>>& queue) {
  if (queue.empty()) return std::nullopt;
  const bool given = queue.front().has_value();
  const QString value = given ? *queue.front() : QString();
  queue.pop_front();
  if (!given) return std::nullopt;
  return value;
}
}  // namespace

std::vector<ScriptedPrompter::Record> ScriptedPrompter::messages() const {
  std::vector<Record> out;
  for (const auto& r : records_) {
    if (r.call == Call::message) out.push_back(r);
  }
  return out;
}

void ScriptedPrompter::message(QWidget*, MessageKind kind, const QString& title,
                               const QString& text) {
  records_.push_back({Call::message, kind, title, text});
}

// The default button is ignored: with no answer queued the result is false even where the caller's
// default is yes.
bool ScriptedPrompter::ask_yes_no(QWidget*, const QString& title, const QString& text, bool) {
  records_.push_back({Call::yes_no, MessageKind::info, title, text});
  if (yes_no_answers.empty()) return false;
  const bool answer = yes_no_answers.front();
  yes_no_answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedPrompter::ask_text(QWidget*, const QString& title,
                                                  const QString& label, const QString&, bool) {
  records_.push_back({Call::text, MessageKind::info, title, label});
  return take(text_answers);
}

// One record per prompt, however many entries it tries. With "a", "b", "c" queued and `accept`
// taking "b", "a" is refused, "b" returns true and "c" waits for the next prompt.
bool ScriptedPrompter::ask_password(QWidget*, const QString& title,
                                    const std::function<bool(const QString&)>& accept) {
  records_.push_back({Call::password, MessageKind::info, title, {}});
  while (!password_answers.empty()) {
    const QString entry = password_answers.front();
    // Removed before `accept` runs, so a prompt opened from within the callback sees only the
    // entries still unused.
    password_answers.pop_front();
    if (accept(entry)) return true;
  }
  return false;
}

bool ScriptedPrompter::ask_new_password(QWidget*, const NewPasswordSave& save) {
  // The interface passes no title for this window, so a fixed one is recorded.
  records_.push_back({Call::new_password, MessageKind::info,
                      QStringLiteral("Yönetici şifresini değiştir"), {}});
  while (!new_password_answers.empty()) {
    const auto [first, second] = new_password_answers.front();
    new_password_answers.pop_front();
    const std::optional<QString> refusal = save(first, second);
    // No refusal means the pair was stored; otherwise the text is kept and the next pair is tried.
    if (!refusal) return true;
    new_password_refusals.push_back(*refusal);
  }
  return false;
}

// Shared by the three pickers, so a test queues paths in the order the pickers open, whichever
// kind they are.
std::optional<QString> ScriptedPrompter::next_path(Call call, const QString& title) {
  records_.push_back({call, MessageKind::info, title, {}});
  return take(path_answers);
}

std::optional<QString> ScriptedPrompter::open_file(QWidget*, const QString& title, const QString&,
                                                   const std::vector<FileFilter>&) {
  return next_path(Call::open_file, title);
}

std::optional<QString> ScriptedPrompter::save_file(QWidget*, const QString& title, const QString&,
                                                   const std::vector<FileFilter>&) {
  return next_path(Call::save_file, title);
}

std::optional<QString> ScriptedPrompter::pick_folder(QWidget*, const QString& title,
                                                     const QString&) {
  return next_path(Call::folder, title);
}

}  // namespace qorvel::ui
