/*
 * Measures the widgets of a laid-out window and collects those whose text needs more room than
 * they have. clipped_texts walks the descendants of the window and hands each label, button and
 * tree view to its own check function; these append to one shared vector, so a single call reports
 * every cut it finds instead of stopping at the first. The sizes are read as they stand, so the
 * window must have been shown and its layout events processed beforehand.
 */
#pragma once
// Finds texts a window shows cut: labels narrower or lower than their text,
// buttons narrower than their caption, list headings narrower than their
// heading. Labels that end their text with "…" by design are left out.
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTextDocument>
#include <QTreeView>
#include <QWidget>
#include <ostream>
#include <string>
#include <vector>

namespace qorvel::test {

struct ClippedText {
  std::string window;
  std::string widget;  // class and text
  int needed = 0;
  int given = 0;
};

inline std::string describe(const QWidget* w, const QString& text) {
  return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

inline void check_label(const QLabel* l, const std::string& window, std::vector<ClippedText>& out) {
  // The "elides" property excuses a label only while it does not wrap; a wrapping one is measured
  // all the same.
  if (l->text().isEmpty() || (l->property("elides").toBool() && !l->wordWrap())) return;
  // Markup would be measured as something other than its source text, so rich text is passed over,
  // including AutoText that Qt would treat as rich.
  if (l->textFormat() == Qt::RichText ||
      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
    return;
  if (l->wordWrap()) {
    // Wrapped text fits any width by growing downwards, so only the height at the present width
    // can fall short.
    const int needed = l->heightForWidth(l->width());
    if (needed > l->height()) out.push_back({window, describe(l, l->text()), needed, l->height()});
    return;
  }
  const QSize hint = l->minimumSizeHint();
  if (hint.width() > l->width()) out.push_back({window, describe(l, l->text()), hint.width(), l->width()});
  if (hint.height() > l->height())
    out.push_back({window, describe(l, l->text()) + " (height)", hint.height(), l->height()});
}

inline void check_button(const QAbstractButton* b, const std::string& window,
                         std::vector<ClippedText>& out) {
  QString text = b->text();
  // The ampersand marks the shortcut key and takes no room of its own.
  text.remove(QLatin1Char('&'));
  if (text.isEmpty()) return;
  const int needed = b->fontMetrics().horizontalAdvance(text);
  if (needed > b->contentsRect().width()) out.push_back({window, describe(b, text), needed, b->width()});
}

inline void check_headings(const QTreeView* t, const std::string& window,
                           std::vector<ClippedText>& out) {
  const QHeaderView* h = t->header();
  if (h->isHidden()) return;
  for (int i = 0; i < h->count(); ++i) {
    if (h->isSectionHidden(i)) continue;
    const QString text = t->model()->headerData(i, Qt::Horizontal).toString();
    const int needed = h->sectionSizeHint(i);
    if (!text.isEmpty() && needed > h->sectionSize(i))
      out.push_back({window, "heading \"" + text.toStdString() + "\"", needed, h->sectionSize(i)});
  }
}

// Every shown text of `window` that is cut.
inline std::vector<ClippedText> clipped_texts(QWidget* window) {
  std::vector<ClippedText> out;
  const std::string name = window->windowTitle().toStdString();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Asks whether the widget would show along with the window, so hidden pages and panels are not
    // measured at their stale sizes.
    if (!w->isVisibleTo(window)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) check_label(l, name, out);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) check_button(b, name, out);
    if (auto* t = qobject_cast<QTreeView*>(w)) check_headings(t, name, out);
  }
  return out;
}

inline std::ostream& operator<<(std::ostream& os, const ClippedText& c) {
  return os << c.window << ": " << c.widget << " needs " << c.needed << " px, has " << c.given;
}

}  // namespace qorvel::test
