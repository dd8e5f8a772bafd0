/*
 * Builds the styled Qt widgets that windows are put together from: buttons, headers, chips,
 * strips, cards, labels and lists. The builders parent what they make to the widget passed in, so
 * Qt's ownership frees it and callers hold plain pointers. The look reaches a widget by two
 * routes: dynamic properties such as role and variant, which a style sheet can select on, and the
 * inline style sheet that set_label_color writes from a label's font and colours. Because of the
 * second route a label's font has to be set before its colour. A property changed after the widget
 * was polished needs an unpolish and a polish to show.
 */
#include "ui/theme/theme_widgets.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "config/release_notes.h"
#include "ui/theme/assets.h"
#include "ui/theme/eliding_label.h"
#include "util/turkish_case.h"

namespace qorvel::ui {

namespace {

// Common body of the three public button builders, which differ in the variant alone. The property
// is set before the button is first shown, so no repolish is needed here, unlike in
// set_button_variant.
QPushButton* make_button(QWidget* parent, const QString& text, const char* variant,
                         Command command) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", variant);
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setFocusPolicy(Qt::TabFocus);
  // An empty command leaves the button unconnected, since calling an empty std::function throws.
  // The button is also the connection's context, so the stored command goes away with it.
  if (command) QObject::connect(b, &QPushButton::clicked, b, [c = std::move(command)] { c(); });
  return b;
}

QFrame* role_frame(QWidget* parent, const char* role) {
  auto* f = new QFrame(parent);
  f->setProperty("role", role);
  return f;
}

// Image reduced by an integer factor to at most `allowed` pixels high; null when unreadable.
QPixmap load_photo(const std::optional<std::filesystem::path>& path, int allowed) {
  // No path and an unreadable picture both end as a null pixmap; make_header tests for that and
  // falls back to text.
  if (!path) return {};
  QPixmap pm(QString::fromStdString(path->string()));
  if (pm.isNull()) return {};
  const int factor = image_reduction(pm.height(), allowed);
  // Pictures are reduced here and never enlarged: a factor of 1 leaves them as they are. With a
  // factor of 3 a 200 x 100 picture is fitted into 66 x 33, the integer divisions dropping the
  // remainders.
  if (factor > 1) pm = pm.scaled(pm.width() / factor, pm.height() / factor, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
  return pm;
}

// The font goes in before set_label_color, which copies the label's current font into the style
// sheet; the other way round the sheet would pin the old one.
QLabel* colored_label(QWidget* parent, const QString& text, const QFont& font, Color fg,
                      std::optional<Color> bg = {}) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  set_label_color(l, fg, bg);
  return l;
}

}  // namespace

void set_label_color(QLabel* label, Color fg, std::optional<Color> bg, const QString& extra) {
  const QFont& font = label->font();
  QString css = QStringLiteral("color: %1;").arg(color_hex(fg));
  if (bg) css += QStringLiteral(" background: %1;").arg(color_hex(*bg));
  // The font is repeated in the sheet next to the colours, so the label keeps its own font where a
  // wider style sheet names another. The size is read in points, so the font has to be one sized
  // in points, not pixels.
  css += QStringLiteral(" font-family: \"%1\"; font-size: %2pt; font-weight: %3; %4")
             .arg(font.family())
             .arg(font.pointSize())
             .arg(font.bold() ? "bold" : "normal", extra);
  // A style sheet set again re-styles and re-lays out the label all the same:
  // labels refreshed on every keystroke keep theirs when nothing changed.
  if (label->styleSheet() != css) label->setStyleSheet(css);
}

QPushButton* primary_button(QWidget* parent, const QString& text, Command command) {
  return make_button(parent, text, "primary", std::move(command));
}
QPushButton* secondary_button(QWidget* parent, const QString& text, Command command) {
  return make_button(parent, text, "secondary", std::move(command));
}
QPushButton* danger_button(QWidget* parent, const QString& text, Command command) {
  return make_button(parent, text, "danger", std::move(command));
}

// The early return spares the restyling when callers refresh a button with the variant it already
// has.
void set_button_variant(QPushButton* button, const char* variant) {
  if (button->property("variant").toString() == QLatin1String(variant)) return;
  button->setProperty("variant", variant);
  // Rules that select on a property are matched when the widget is polished; without this pair the
  // button would keep its former look until something else restyled it.
  button->style()->unpolish(button);
  button->style()->polish(button);
  button->update();
}

// The digit 0 stands for the average character. With an 8-pixel digit, 10 characters and 12 pixels
// of padding on each side the minimum is 80 + 24 = 104 pixels; a longer text can still widen the
// button.
void set_button_width_chars(const Theme& theme, QPushButton* button, int chars) {
  const QFontMetrics fm(theme.ft(Type::button));
  button->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('0')) * chars +
                          2 * theme.metrics().button_pad_x);
}

void bring_to_front(QWidget* window, int on_top_ms) {
  window->raise();
  window->activateWindow();
  // A widget has no native window until it is created or shown, so for one never shown the call
  // ends here, without the stay-on-top period.
  QWindow* handle = window->windowHandle();
  if (!handle) return;
  // On the native window: changing the widget's flags would hide it.
  handle->setFlag(Qt::WindowStaysOnTopHint, true);
  // The window is the timer's context, so the callback is dropped if the window is destroyed
  // first. The handle is fetched again because the native window may have been recreated in the
  // meantime.
  QTimer::singleShot(on_top_ms, window, [window] {
    if (QWindow* h = window->windowHandle()) h->setFlag(Qt::WindowStaysOnTopHint, false);
  });
}

// The layout is installed on the window itself, so the window must not have one yet. Its zero
// margins let the header reach the edges; content added later has to bring its own insets.
QVBoxLayout* header_window_column(const Theme& theme, QDialog* window, const QString& window_title,
                                  const QString& title, const QString& subtitle) {
  window->setWindowTitle(window_title);
  window->setModal(true);
  auto* col = new QVBoxLayout(window);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(make_header(theme, window, title, subtitle).frame);
  return col;
}

// Nests a strip and an underline in an outer frame, and returns pointers to the parts so that
// callers can change their texts later. Parts that the chosen form leaves out stay null: title and
// subtitle in the word-mark form, version when the badge is hidden.
Header make_header(const Theme& theme, QWidget* parent, const QString& title,
                   const QString& subtitle, bool word_mark, std::optional<bool> show_version) {
  const Metrics& m = theme.metrics();
  Header h;
  h.frame = role_frame(parent, "header");
  auto* outer = new QVBoxLayout(h.frame);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* strip = role_frame(h.frame, "header");
  // At least the given height; taller when the reduced scale's title and
  // subtitle need more, so neither is cut.
  strip->setMinimumHeight(word_mark ? m.brand_header_height : m.header_height);
  // Fixed keeps the strip at its size hint, bounded below by the minimum height, so spare height
  // in the window goes to the content and not to the header.
  strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(strip);
  const int pad_y = word_mark ? 4 : 8;
  row->setContentsMargins(m.space(Space::page_x), pad_y, m.space(Space::page_x), pad_y);
  row->setSpacing(m.space(Space::md));

  if (word_mark) {
    const QPixmap logo = load_photo(brand_logo_path("blue"), m.logo_height);
    if (!logo.isNull()) {
      h.mark = new QLabel(strip);
      h.mark->setPixmap(logo);
    } else {
      h.mark = colored_label(strip, title, theme.ft(Type::display), Color::header_accent);
    }
  } else {
    const QPixmap icon = load_photo(brand_icon_path(), 36);
    if (!icon.isNull()) {
      h.mark = new QLabel(strip);
      h.mark->setPixmap(icon);
    } else {
      // Without a readable icon the first letter of the product name, centred in a 36-pixel
      // square, takes the icon's place, so the texts beside it start at about the same spot.
      const QString initial = QString::fromStdString(config::product_display_name()).left(1);
      h.mark = colored_label(strip, initial, theme.ft(Type::title), Color::secondary_text,
                             Color::secondary);
      h.mark->setAlignment(Qt::AlignCenter);
      h.mark->setFixedSize(36, 36);
    }
  }
  row->addWidget(h.mark, 0, Qt::AlignVCenter);

  if (!word_mark) {
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    h.title = colored_label(strip, title, theme.ft(Type::display), Color::header_text);
    texts->addWidget(h.title);
    if (!subtitle.isEmpty()) {
      h.subtitle = new ElidingLabel(subtitle, strip);  // one line, full text as a tool tip
      h.subtitle->setFont(theme.ft(Type::subtitle));
      set_label_color(h.subtitle, Color::header_muted);
      texts->addWidget(h.subtitle);
    }
    row->addLayout(texts, 1);  // all the width the badge leaves: a subtitle is cut only when it must be
  } else {
    row->addStretch(1);
  }
  // An unset show_version follows the form: shown with the word mark, hidden otherwise. A set
  // value wins in both forms.
  if (show_version.value_or(word_mark)) {
    h.version = colored_label(strip, QStringLiteral("v%1").arg(QString::fromStdString(config::current_version())),
                              theme.ft(Type::caption_bold), Color::secondary_text, Color::secondary);
    // Setting a style sheet replaces the whole former one, so the colours are passed again
    // together with the padding.
    set_label_color(h.version, Color::secondary_text, Color::secondary,
                    QStringLiteral("padding: %1px %2px;").arg(m.space(Space::xs)).arg(m.space(Space::sm)));
    row->addWidget(h.version, 0, Qt::AlignVCenter);
  }
  outer->addWidget(strip);
  auto* underline = role_frame(h.frame, "header_stripe");
  underline->setFixedHeight(3);
  outer->addWidget(underline);
  return h;
}

// Adds one chip and a gap after it to the row, and returns the value label, which shows a dash
// until the caller sets a figure.
QLabel* make_summary_chip(const Theme& theme, QWidget* parent, QHBoxLayout* row,
                          const QString& label, Color fill) {
  const Metrics& m = theme.metrics();
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("chip"));
  // The selector names the object because QLabel derives from QFrame: a plain QFrame rule would
  // also draw the border around the caption and the value.
  box->setStyleSheet(QStringLiteral("QFrame#chip { background: %1; border: 1px solid %2; }")
                         .arg(color_hex(fill), color_hex(Color::border)));
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(m.space(Space::md), m.space(Space::sm), m.space(Space::md),
                            m.space(Space::sm));
  inner->setSpacing(4);
  // Turkish words: "Cari" reads "CARİ", not "CARI".
  const QString upper = QString::fromStdString(util::to_upper_turkish(label.toStdString()));
  auto* caption = colored_label(box, upper, theme.ft(Type::chip_label), Color::text_muted);
  inner->addWidget(caption);
  // Eliding matters here because the box ignores its size hint: a value longer than the chip's
  // share of the row is shortened and does not push its neighbours.
  auto* value = new ElidingLabel(QStringLiteral("—"), box);
  value->setFont(theme.ft(Type::chip_value));
  set_label_color(value, Color::text);
  inner->addWidget(value);
  // Equal shares of the row whatever the values say.
  box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // With the size hint ignored, this minimum is what keeps the caption whole. A 40-pixel caption
  // with 12-pixel side margins gives 40 + 24 + 4 = 68 pixels, the 4 leaving room for the border
  // and a little slack.
  box->setMinimumWidth(QFontMetrics(caption->font()).horizontalAdvance(caption->text()) +
                       2 * m.space(Space::md) + 4);
  row->addWidget(box, 1);
  row->addSpacing(m.space(Space::chip_gap));
  return value;
}

// The row is handed back through inner, which is written without a check and so must not be null.
// It starts empty; callers add their controls to it.
QFrame* make_toolbar_strip(const Theme& theme, QWidget* parent, QHBoxLayout** inner) {
  auto* strip = role_frame(parent, "ribbon");
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(theme.space(Space::page_x), theme.space(Space::toolbar_y),
                          theme.space(Space::page_x), theme.space(Space::toolbar_y));
  row->setSpacing(theme.space(Space::sm));
  *inner = row;
  return strip;
}

// Two nested layouts: the outer one holds the page margins, the outlined box inside it holds
// caption, entry and hint. The entry has the stretch, so it takes the width the two labels leave.
// Reacting to typed text is up to the caller.
SearchBar make_search_bar(const Theme& theme, QWidget* parent) {
  SearchBar bar;
  bar.frame = new QFrame(parent);
  auto* outer = new QHBoxLayout(bar.frame);
  outer->setContentsMargins(theme.space(Space::page_x), theme.space(Space::sm),
                            theme.space(Space::page_x), theme.space(Space::sm));
  auto* box = role_frame(bar.frame, "outlined");
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(theme.space(Space::md), theme.space(Space::sm), theme.space(Space::md),
                          theme.space(Space::sm));
  row->setSpacing(theme.space(Space::sm));
  auto* label = colored_label(box, QStringLiteral("Ara"), theme.ft(Type::caption_bold),
                              Color::text_muted);
  // At least four digits wide in its own font, so the space before the entry follows the font
  // scale.
  label->setMinimumWidth(QFontMetrics(theme.ft(Type::caption_bold)).horizontalAdvance("0") * 4);
  row->addWidget(label);
  bar.entry = new QLineEdit(box);
  bar.entry->setProperty("role", "search");
  row->addWidget(bar.entry, 1);
  row->addWidget(colored_label(box, QStringLiteral("BLKODU · cari · ünvan · bekleme"),
                               theme.ft(Type::caption), Color::text_muted));
  outer->addWidget(box);
  return bar;
}

StatusBar make_status_bar(const Theme& theme, QWidget* parent) {
  StatusBar bar;
  bar.strip = new QFrame(parent);
  bar.strip->setObjectName(QStringLiteral("status_strip"));
  bar.strip->setFixedHeight(theme.metrics().status_height);
  auto* row = new QHBoxLayout(bar.strip);
  // No vertical margins: the strip has a fixed height, and the label gets all of it.
  row->setContentsMargins(theme.space(Space::page_x), 0, theme.space(Space::page_x), 0);
  bar.label = new ElidingLabel(QStringLiteral("Hazır"), bar.strip);  // a long line never widens the window
  bar.label->setObjectName(QStringLiteral("status_label"));
  bar.label->setFont(theme.ft(Type::caption));
  row->addWidget(bar.label, 1);
  return bar;
}

// The title is already the first item of body, so content the caller adds lands below it.
Card make_card(const Theme& theme, QWidget* parent, const QString& title) {
  Card card;
  card.frame = role_frame(parent, "card");
  card.body = new QVBoxLayout(card.frame);
  const int inset = theme.space(Space::card);
  // Half the inset above the title: an inset of 12 gives 6 on top and 12 on the other sides.
  card.body->setContentsMargins(inset, inset / 2, inset, inset);
  card.body->setSpacing(theme.space(Space::xs));
  card.title = new QLabel(title, card.frame);
  card.title->setProperty("role", "card_title");
  card.body->addWidget(card.title);
  return card;
}

QLabel* muted_label(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setProperty("role", "muted");
  return l;
}

QCheckBox* muted_check(const Theme& theme, QWidget* parent, const QString& text) {
  auto* c = new QCheckBox(text, parent);
  c->setFont(theme.ft(Type::caption));
  QPalette pal = c->palette();
  // The disabled colour group is left alone, so a disabled box still looks different from an
  // enabled muted one.
  pal.setColor(QPalette::Active, QPalette::WindowText, color(Color::text_muted));
  pal.setColor(QPalette::Inactive, QPalette::WindowText, color(Color::text_muted));
  c->setPalette(pal);
  return c;
}

// Meant for setting up a text widget, before anyone types in it: the text is put back through
// setPlainText, which clears the undo history and moves the cursor to the start.
void style_text_widget(const Theme& theme, QPlainTextEdit* text, bool read_only, bool note_tint) {
  text->setProperty("tint", note_tint ? "note" : "plain");
  text->setReadOnly(read_only);
  text->setFont(theme.ft(Type::body));
  text->setFrameShape(QFrame::NoFrame);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Text that is already in the widget goes through the same path as later text, so both get the
  // same block format.
  set_text_widget_text(text, text->toPlainText());
  // The tint property may have changed on a widget that was already polished, so its style rules
  // have to be matched again.
  text->style()->unpolish(text);
  text->style()->polish(text);
}

void set_text_widget_text(QPlainTextEdit* text, const QString& value) {
  text->setPlainText(value);
  // Two pixels of extra room above every line, also between wrapped lines.
  QTextBlockFormat fmt;
  fmt.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
  QTextCursor cursor(text->document());
  cursor.select(QTextCursor::Document);
  // Merged after the text is set, because the blocks have to exist to take the format. Merging
  // changes the line height and leaves the other block properties as they are.
  cursor.mergeBlockFormat(fmt);
}

int text_lines_height(const QPlainTextEdit* text, int lines) {
  const QFontMetrics fm(text->font());
  const QMargins cm = text->contentsMargins();
  // The 2 added to each line equals the line distance in set_text_widget_text, so the two have to
  // change together. For 3 lines with a line spacing of 16, no contents margins and a document
  // margin of 4: 3 * 18 + 0 + 8 + 2 = 64 pixels.
  return lines * (fm.lineSpacing() + 2) + cm.top() + cm.bottom() +
         2 * static_cast<int>(text->document()->documentMargin()) + 2;
}

// Call it before the rows are shown. Columns are the business of set_tree_columns, which measures
// the headings in the header font set here.
void configure_tree(const Theme& theme, QTreeWidget* tree, bool product) {
  tree->setProperty("list", product ? "product" : "generic");
  tree->setRootIsDecorated(false);
  // The view then takes one row's height for the whole list, which keeps long lists quick but
  // rules out rows of differing height.
  tree->setUniformRowHeights(true);
  tree->setFont(theme.ft(Type::table));
  tree->setFrameShape(QFrame::NoFrame);
  tree->setAllColumnsShowFocus(true);
  tree->header()->setFont(theme.ft(Type::table_head));
  tree->header()->setHighlightSections(false);
  tree->header()->setSectionsMovable(false);
  // A bar that is always there keeps the viewport's width steady while rows come and go, so the
  // columns are not refitted just because a list grew past its window.
  tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

}  // namespace qorvel::ui
