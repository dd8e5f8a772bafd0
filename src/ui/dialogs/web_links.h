#pragma once
// Addresses on the product website and opening them in the browser.
#include <QString>
#include <functional>

namespace qorvel::ui {

using UrlOpener = std::function<void(const QString&)>;

QString website_home_url();
QString latest_setup_url();   // empty when no setup address is configured
QString download_page_url();

// The user's default browser (QDesktopServices); false when none could be started.
bool open_in_browser(const QString& url);
// Text of the box shown when no browser could be started for `url`.
QString no_browser_text(const QString& url);
// Opens `url`, the home page when it is empty or blank.
void open_url(const UrlOpener& opener, const QString& url);
// The latest setup file, or the download page when there is no setup address.
void open_latest_download(const UrlOpener& opener);

}  // namespace qorvel::ui
