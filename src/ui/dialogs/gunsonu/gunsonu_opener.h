#pragma once
// The main window's "Gün sonu" command.
namespace qorvel::ui {

class QorvelApp;

// Registers the command (enabling the Arşiv menu entry): it opens the
// end-of-day window on the window's settings pair, local records and
// pending-list client.
void install_gunsonu(QorvelApp& window);

}  // namespace qorvel::ui
