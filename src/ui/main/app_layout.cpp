// Layout of the main window, top to bottom.
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/release_notes.h"
#include "ui/main/app.h"
#include "ui/main/detail_pane.h"
#include "ui/main/main_toolbar.h"
#include "ui/main/pending_rows.h"
#include "ui/theme/sort_items.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

// Creates the widgets from top to bottom and fills the member pointers on the way. The two calls
// at the end use status_, toolbar_ and tree_, so they have to stay after the parts that set these.
void QorvelApp::build_layout() {
  auto* central = new QWidget(this);
  auto* col = new QVBoxLayout(central);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  col->addWidget(make_header(theme_, central, QStringLiteral("Qorvel"), {}, true).frame);

  toolbar_ = std::make_unique<MainToolbar>(build_main_toolbar(theme_, central, commands_));
  // Connected to clicked, not toggled: the user's click runs _toggle_demo, while the setChecked
  // call in _enter_demo does not and so cannot start another load.
  connect(toolbar_->demo, &QCheckBox::clicked, this, [this] { _toggle_demo(); });
  col->addWidget(toolbar_->strip);

  SearchBar search = make_search_bar(theme_, central);
  search_ = search.entry;
  // Each change of the text filters the records already in memory; the database is not asked
  // again.
  connect(search_, &QLineEdit::textChanged, this, [this] { _apply_filter(); });
  col->addWidget(search.frame);

  col->addWidget(build_action_strip(central));
  // The only row with a stretch factor, so it takes the spare height when the window grows.
  col->addWidget(build_panes(central), 1);

  status_ = std::make_unique<StatusBar>(make_status_bar(theme_, central));
  col->addWidget(status_->strip);
  setCentralWidget(central);

  _set_status(QStringLiteral("v%1 · Bekleme listesi").arg(QString::fromStdString(config::current_version())));
  _update_invoice_button();
}

QWidget* QorvelApp::build_action_strip(QWidget* parent) {
  auto* strip = new QWidget(parent);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(theme_.space(Space::page_x), 0, theme_.space(Space::page_x),
                          theme_.space(Space::sm));
  row->setSpacing(theme_.space(Space::sm));
  row->addWidget(secondary_button(strip, QStringLiteral("☑  Hepsini seç"),
                                  [this] { _select_all_filtered(); }));
  row->addWidget(secondary_button(strip, QStringLiteral("☐  Seçimi temizle"),
                                  [this] { _clear_selection(); }));
  hide_invoiced_ = new QCheckBox(QStringLiteral("Aktarılmışları gizle"), strip);
  // Ticked before the signal is connected, so this first change does not call _apply_filter while
  // the tree has not been built.
  hide_invoiced_->setChecked(true);
  connect(hide_invoiced_, &QCheckBox::toggled, this, [this] { _apply_filter(); });
  row->addWidget(hide_invoiced_);
  sel_info_ = muted_label(strip, QStringLiteral("Seçili: 0"));
  row->addWidget(sel_info_);
  // The stretch pushes the filter label to the right edge, away from the selection count.
  row->addStretch(1);
  filter_info_ = muted_label(strip, QString());
  row->addWidget(filter_info_);
  return strip;
}

QWidget* QorvelApp::build_panes(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(theme_.space(Space::page_x), 0, theme_.space(Space::page_x),
                            theme_.space(Space::page_y));
  split_ = new QSplitter(Qt::Horizontal, page);
  // Neither pane can be dragged down to nothing.
  split_->setChildrenCollapsible(false);
  split_->setHandleWidth(6);

  Card list = make_card(theme_, split_, QStringLiteral(" 📋  Bekleme listesi "));
  tree_ = new QTreeWidget(list.frame);
  configure_tree(theme_, tree_);
  tree_->setProperty("list", "pending");
  // Ctrl and Shift can select several rows, which the transfer button and the total then count.
  tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  std::vector<TreeColumn> columns;
  // A fixed column is centred even when it is also marked right-aligned; other columns are aligned
  // right or left.
  for (const auto& c : pending_columns()) {
    columns.push_back({QString::fromUtf8(c.heading), c.width, !c.fixed,
                       c.fixed ? Qt::AlignHCenter : c.right_aligned ? Qt::AlignRight : Qt::AlignLeft, c.least,
                       c.fit_content});
  }
  set_tree_columns(tree_, columns);
  make_sortable(tree_, 1);  // the check heading selects all instead
  // Also sent when code changes the selection. _fill_tree and _reselect_bekleme therefore block
  // the tree's signals and do the follow-up work themselves.
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { _on_select(); });
  demo_banner_ = new QLabel(QStringLiteral("Örnek kayıtlar — mağaza verisi değil"), list.frame);
  demo_banner_->setAlignment(Qt::AlignCenter);
  demo_banner_->setWordWrap(true);
  set_label_color(demo_banner_, Color::primary_text, Color::warning, QStringLiteral("font-weight: bold;"));
  // Stays hidden until show_demo_rows shows it; set_rows hides it again at every load.
  demo_banner_->hide();
  list.body->addWidget(demo_banner_);
  list.body->addWidget(tree_, 1);
  split_->addWidget(list.frame);

  detail_ = std::make_unique<DetailPane>(build_detail_pane(theme_, split_, commands_));
  split_->addWidget(detail_->widget);
  // These factors share out extra width when the window is resized, about 32 to 68. The opening
  // position of the divider comes from balance_panes.
  split_->setStretchFactor(0, 32);
  split_->setStretchFactor(1, 68);
  outer->addWidget(split_, 1);
  return page;
}

}  // namespace qorvel::ui
