/*
 * Turns the configured website addresses into Qt strings and passes them to a browser opener that
 * the caller supplies, so the fallbacks for a missing address work with any opener.
 */
#include "ui/dialogs/web_links.h"

#include <QDesktopServices>
#include <QUrl>

#include "config/release_notes.h"

namespace qorvel::ui {

QString website_home_url() { return QString::fromStdString(config::website_url()); }
QString latest_setup_url() { return QString::fromStdString(config::latest_setup_url()); }
QString download_page_url() { return QString::fromStdString(config::download_page_url()); }

bool open_in_browser(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

QString no_browser_text(const QString& url) {
  return QStringLiteral("Web tarayıcısı açılamadı; bilgisayarda varsayılan bir tarayıcı "
                        "tanımlı olmayabilir.\n\nAdres:\n%1\n\n"
                        "Adresi kopyalayıp bir tarayıcıda açabilirsiniz.")
      .arg(url);
}

void open_url(const UrlOpener& opener, const QString& url) {
  opener(url.trimmed().isEmpty() ? website_home_url() : url);
}

void open_latest_download(const UrlOpener& opener) {
  // An empty setup address goes to the download page; if that address is empty too, open_url still
  // falls back to the home page.
  const QString setup = latest_setup_url();
  open_url(opener, setup.isEmpty() ? download_page_url() : setup);
}

}  // namespace qorvel::ui
