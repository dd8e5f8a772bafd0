/*
 * Describes the drop-down menus as tables of text and command, and one function turns such a table
 * into a button with its menu. Plain buttons run their command from a click handler, menu entries
 * are bound to it, and both go through the same command table. That table must therefore outlive
 * the toolbar.
 */
#include "ui/main/main_toolbar.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

namespace {
// Marks a separator row in the menu tables below.
constexpr auto sep = std::nullopt;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept. The separator row names a command only because the pair needs one;
// add_menu_dropdown skips the row before using it.
const std::vector<MenuItem>& aktarim_menu_items() {
  static const std::vector<MenuItem> items{
      {QStringLiteral("Seçilenleri aktar"), CommandId::create_invoice},
      {QStringLiteral("Listedekilerin tümünü aktar"), CommandId::create_invoice_bulk},
      {QStringLiteral("Tek fatura birleştir"), CommandId::create_invoice_single},
      {sep, CommandId::create_invoice},
      {QStringLiteral("Seçili ürünleri aktar"), CommandId::create_invoice_selected_products},
  };
  return items;
}

const std::vector<MenuItem>& arsiv_menu_items() {
  static const std::vector<MenuItem> items{
      {QStringLiteral("Silinenler"), CommandId::open_silinenler},
      {QStringLiteral("Aktarımlar"), CommandId::open_faturalar},
      {QStringLiteral("Aktarım logu"), CommandId::open_transfer_log},
      {QStringLiteral("Gün sonu"), CommandId::open_gunsonu},
  };
  return items;
}

const std::vector<MenuItem>& sistem_menu_items() {
  static const std::vector<MenuItem> items{
      {QStringLiteral("Ayarlar"), CommandId::open_settings},
      {QStringLiteral("Kaydeden filtresi"), CommandId::change_kaydeden_filter},
      {QStringLiteral("DB kontrol"), CommandId::probe_db},
      {QStringLiteral("Sürüm notları"), CommandId::open_release_notes},
      {QStringLiteral("Web sitesi"), CommandId::open_website},
      {QStringLiteral("Son sürümü indir"), CommandId::open_latest_download},
  };
  return items;
}

// The items are read only during the call. The button owns the menu and the menu owns its actions,
// so deleting the button removes them all.
QPushButton* add_menu_dropdown(const Theme& theme, QWidget* parent, const QString& label,
                               const std::vector<MenuItem>& items, CommandTable& commands) {
  auto* button = secondary_button(parent, label + QStringLiteral("  ▾"));
  set_button_width_chars(theme, button, dropdown_width_chars(label.toStdString()));
  auto* menu = new QMenu(button);
  menu->setProperty("role", "caption");
  menu->setFont(theme.ft(Type::caption));
  menu->setTearOffEnabled(false);
  for (const auto& [text, id] : items) {
    // Must come before the text is used below: dereferencing an absent optional is undefined.
    if (!text) {
      menu->addSeparator();
      continue;
    }
    commands.bind(id, menu->addAction(*text));
  }
  // The menu is not attached with setMenu, so button->menu() would return null; this property is
  // how dropdown_menu finds it. It is stored as QObject* because the reader asks for exactly that
  // type.
  button->setProperty("dropdown_menu", QVariant::fromValue(static_cast<QObject*>(menu)));
  // The menu is the context object, so the connection ends with it. The point is the button's
  // lower left corner in screen coordinates, which opens the menu right below the button, and
  // popup returns at once instead of waiting for a choice.
  QObject::connect(button, &QPushButton::clicked, menu, [button, menu] {
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  });
  return button;
}

// Returns null for a button without the property, since an empty variant yields a null pointer and
// qobject_cast passes null through.
QMenu* dropdown_menu(const QPushButton* button) {
  return qobject_cast<QMenu*>(button->property("dropdown_menu").value<QObject*>());
}

// Widgets appear from left to right in the order they are added to the row, so moving an addWidget
// call moves the control.
MainToolbar build_main_toolbar(const Theme& theme, QWidget* parent, CommandTable& commands) {
  MainToolbar tb;
  // Filled in by make_toolbar_strip; the row can be used only after that call.
  QHBoxLayout* row = nullptr;
  tb.strip = make_toolbar_strip(theme, parent, &row);
  tb.refresh = secondary_button(tb.strip, QStringLiteral("↻  Yenile"),
                                [&commands] { commands.run(CommandId::refresh_list); });
  row->addWidget(tb.refresh);
  tb.aktarim = add_menu_dropdown(theme, tb.strip, QStringLiteral("Aktarım"), aktarim_menu_items(),
                                 commands);
  tb.arsiv = add_menu_dropdown(theme, tb.strip, QStringLiteral("Arşiv"), arsiv_menu_items(),
                               commands);
  tb.sistem = add_menu_dropdown(theme, tb.strip, QStringLiteral("Sistem"), sistem_menu_items(),
                                commands);
  row->addWidget(tb.aktarim);
  row->addWidget(tb.arsiv);
  row->addWidget(tb.sistem);
  row->addSpacing(theme.space(Space::md));
  tb.demo = muted_check(theme, tb.strip, QStringLiteral("Demo"));
  row->addWidget(tb.demo);
  // Pushes the delete and transfer buttons to the right edge, away from the menus.
  row->addStretch(1);
  tb.delete_button = danger_button(tb.strip, QStringLiteral("🗑  Sil"),
                                   [&commands] { commands.run(CommandId::delete_selected); });
  row->addWidget(tb.delete_button);
  tb.invoice_button = primary_button(tb.strip, QStringLiteral("⬆  ERP'ye aktar"),
                                     [&commands] { commands.run(CommandId::create_invoice); });
  row->addWidget(tb.invoice_button);
  // The keys named in these tips (F5, Delete, Ctrl+Enter) are registered in MainKeys. A key
  // changed there has to be changed here too.
  tb.refresh->setToolTip(QStringLiteral("Bekleme listesini yeniden oku (F5)"));
  tb.aktarim->setToolTip(QStringLiteral("Seçilenleri, listenin tümünü, tek fatura ya da seçili ürünleri aktar"));
  tb.arsiv->setToolTip(QStringLiteral("Silinen kayıtlar, oluşturulan faturalar ve aktarım logu"));
  tb.sistem->setToolTip(QStringLiteral("Ayarlar, kaydeden filtresi, DB kontrol, sürüm notları"));
  tb.demo->setToolTip(QStringLiteral("Örnek kayıtları göster; demo modunda aktarım ve silme kapalı"));
  tb.delete_button->setToolTip(QStringLiteral("Seçili kayıtları arşivleyip bekleme listesinden sil (Delete)"));
  tb.invoice_button->setToolTip(QStringLiteral("Seçili kayıtların faturasını Wolvox'a yaz (Ctrl+Enter)"));
  return tb;
}

}  // namespace qorvel::ui
