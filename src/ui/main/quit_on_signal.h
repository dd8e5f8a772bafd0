#pragma once
// SIGTERM, SIGINT and SIGHUP (a session ending, Ctrl+C, a closed terminal) end
// the program the way closing its window does, from the event loop: a
// transfer under way finishes first instead of dying between two writes.
class QObject;

namespace qorvel::ui {

// Once per process, before the event loop starts; `parent` owns the watcher.
void quit_on_termination_signals(QObject* parent);

}  // namespace qorvel::ui
