#pragma once
// The website version check: one short worker thread fetches the announced
// version and hands a newer one to the user-interface thread.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace qorvel::ui {

class UpdateCheck {
 public:
  using Fetch = std::function<std::optional<std::string>()>;
  using Announce = std::function<void(const QString&)>;

  // `receiver` lives on the user-interface thread; `announce` runs there.
  UpdateCheck(QObject* receiver, Fetch fetch, Announce announce);
  // Later results are dropped; a running worker is not waited for.
  ~UpdateCheck();

  void start();

  // "Yeni sürüm v{remote} — Sistem → Son sürümü indir" when `remote` is newer
  // than the program, else absent.
  static std::optional<QString> announcement(const std::optional<std::string>& remote);

 private:
  struct Mailbox;
  std::shared_ptr<Mailbox> mailbox_;
  Fetch fetch_;
};

}  // namespace qorvel::ui
