#pragma once
// Qt's own Turkish texts: standard buttons ("Tamam", "İptal", "Evet",
// "Hayır") and the context menus of text fields.
class QCoreApplication;

namespace qorvel::ui {

// Loads qtbase_tr from Qt's translations folder into `app`; false when the
// file is missing (the program then shows Qt's English texts).
bool install_qt_translations(QCoreApplication& app);

}  // namespace qorvel::ui
