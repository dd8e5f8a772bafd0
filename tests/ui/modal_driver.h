#pragma once
// Drives real modal windows from a test: each step runs once on the next
// modal window that opens (a new one, or the same one after the previous step
// left it open), while the window's own event loop is running.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace qorvel::test {

class ModalDriver {
 public:
  using Step = std::function<void(QWidget*)>;

  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

  // Queues a step for the modal window on top when its turn comes.
  ModalDriver& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  bool done() const { return steps_.empty(); }

 private:
  void poll() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top || steps_.empty() || !top->isVisible()) return;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(top);
  }

  QTimer timer_;
  std::deque<Step> steps_;
};

}  // namespace qorvel::test
