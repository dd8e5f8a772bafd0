#pragma once
// The main window's "Silinenler" command.
namespace qorvel::ui {

class QorvelApp;

// Registers the command (enabling the Arşiv menu entry): it opens the
// deleted-records window with the window's settings pair, archive folders and
// pending-list client, and reloads the list after a restore.
void install_silinenler(QorvelApp& window);

}  // namespace qorvel::ui
