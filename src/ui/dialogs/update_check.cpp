/*
 * Looks for a newer release on a detached thread and posts the announcement to the receiver.
 * Worker and owner share only the mailbox, whose mutex guards the receiver pointer.
 */
#include "ui/dialogs/update_check.h"

#include <QMetaObject>
#include <QObject>
#include <mutex>
#include <thread>

#include "config/release_notes.h"

namespace qorvel::ui {

// Shared with the worker; the mutex keeps the receiver from going away while
// a result is being posted to it.
struct UpdateCheck::Mailbox {
  std::mutex mutex;
  QObject* receiver = nullptr;
  Announce announce;
};

UpdateCheck::UpdateCheck(QObject* receiver, Fetch fetch, Announce announce)
    : mailbox_(std::make_shared<Mailbox>()), fetch_(std::move(fetch)) {
  mailbox_->receiver = receiver;
  mailbox_->announce = std::move(announce);
}

UpdateCheck::~UpdateCheck() {
  // Waits for a post in progress; afterwards the worker finds no receiver and drops its result.
  std::lock_guard lock(mailbox_->mutex);
  mailbox_->receiver = nullptr;
}

std::optional<QString> UpdateCheck::announcement(const std::optional<std::string>& remote) {
  if (!remote || remote->empty()) return std::nullopt;
  if (!config::is_newer_version(*remote, config::current_version())) return std::nullopt;
  return QStringLiteral("Yeni sürüm v%1 — Sistem → Son sürümü indir")
      .arg(QString::fromStdString(*remote));
}

void UpdateCheck::start() {
  // Captures copies instead of this, because the thread may outlive the object.
  std::thread([mailbox = mailbox_, fetch = fetch_] {
    std::optional<std::string> remote;
    try {
      remote = fetch();
    } catch (...) {
      return;  // the check never reports a failure
    }
    const std::optional<QString> text = announcement(remote);
    if (!text) return;
    std::lock_guard lock(mailbox->mutex);
    if (!mailbox->receiver) return;
    // Queued, so announce runs in the receiver's thread, not the worker's, and Qt discards the
    // call if the receiver is destroyed first.
    QMetaObject::invokeMethod(
        mailbox->receiver, [mailbox, t = *text] { mailbox->announce(t); }, Qt::QueuedConnection);
  }).detach();
}

}  // namespace qorvel::ui
