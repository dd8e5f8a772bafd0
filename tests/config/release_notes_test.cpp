/*
 * These tests check the built-in release notes, the version comparison, the edition name, the
 * website addresses and the online check for a newer release. The first groups call plain
 * functions and compare exact results. The fetch tests start an HttpStub and pass its base_url()
 * in place of the real site, so they need no outside network. Several expectations contain the
 * current version, date and number of notes, and must change together with each release.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/release_notes.h"
#include "http_stub.h"

namespace qorvel::config {
namespace {

using namespace std::chrono_literals;
using test::HttpStub;

TEST(ReleaseNotes, NewestFirstWithTheProgramVersionOnTop) {
  const auto& notes = release_notes();
  // ASSERT stops the test on a wrong count, so front() and back() below are not called on an empty
  // list.
  ASSERT_EQ(notes.size(), 68u);
  EXPECT_EQ(notes.front().version, current_version());
  EXPECT_EQ(current_version(), "0.5.45");
  EXPECT_EQ(notes.front().date, "2026-09-19");
  EXPECT_EQ(notes.front().date, current_release_date());
  EXPECT_EQ(notes.back().version, "0.1.0");
  EXPECT_EQ(notes.back().date, "2026-07-09");
  std::set<std::string> versions;
  for (size_t i = 0; i < notes.size(); ++i) {
    versions.insert(notes[i].version);
    EXPECT_FALSE(notes[i].title.empty());
    EXPECT_FALSE(notes[i].items.empty());
    // The first entry has no predecessor to compare with.
    if (i == 0) continue;
    EXPECT_TRUE(is_newer_version(notes[i - 1].version, notes[i].version)) << notes[i].version;
    // Dates are written year first with fixed widths, so comparing them as text orders them in
    // time. Equal dates pass, since two versions may come out on one day.
    EXPECT_GE(notes[i - 1].date, notes[i].date) << notes[i].version;
  }
  EXPECT_EQ(versions.size(), 68u);
  for (const char* v : {"0.5.30", "0.4.11", "0.3.1", "0.5.0", "0.4.17", "0.4.0", "0.3.0", "0.2.0"})
    EXPECT_EQ(versions.count(v), 1u) << v;
}

TEST(ReleaseNotes, TextForm) {
  // The argument limits how many notes are printed, newest first; without it the text runs down to
  // the oldest one.
  std::string one = notes_as_text(1);
  EXPECT_EQ(one,
            "Qorvel v0.5.45\n\n"
            "## 0.5.45 — Ayarlar Kaydet üstte + sürüm rozeti (2026-09-19)\n"
            "  • Ayarlar: Kaydet / Test her sekmenin üstünde (küçük ekranda alta sıkışmaz)\n"
            "  • Ana pencerede sürüm numarası sağ üstte ve başlık çubuğunda\n");
  std::string all = notes_as_text();
  EXPECT_NE(all.find("## 0.4.11 — Aktarım sonrası otomatik silme (2026-07-20)\n"
                     "  • ERP'ye aktarılan kayıtlar her zaman BEKLEME_LISTESI'nden silinir (XML arşiv)\n"),
            std::string::npos);
  EXPECT_TRUE(all.ends_with("(2026-07-09)\n  • Bekleme listesi SQL Server'dan okunur ve listelenir\n"
                            "  • Seçili beklemenin ürünleri detay bölmesinde gösterilir\n"));
  // With no notes the heading stands alone, without the blank line that otherwise follows it.
  EXPECT_EQ(notes_as_text(0), "Qorvel v0.5.45\n");
}

TEST(Versions, TuplesAndComparison) {
  using T = std::vector<unsigned long long>;
  // Surrounding blanks and leading v letters are dropped before the text is split at the dots.
  EXPECT_EQ(version_tuple(" v0.5.45"), (T{0, 5, 45}));
  EXPECT_EQ(version_tuple("Vv0.5"), (T{0, 5}));
  // Non-digits are removed inside a part, so "45-rc2" becomes 452. A part with no digits
  // disappears, and a text with none at all gives a single 0.
  EXPECT_EQ(version_tuple("0.5.45-rc2"), (T{0, 5, 452}));
  EXPECT_EQ(version_tuple("0.x.3"), (T{0, 3}));
  EXPECT_EQ(version_tuple("beta"), (T{0}));
  EXPECT_EQ(version_tuple(""), (T{0}));
  struct Case {
    const char* remote;
    bool newer;
  };
  const Case cases[] = {{"0.5.46", true}, {"0.6", true},     {"0.5.45.1", true}, {"1", true},
                        {"0.5.45", false}, {"v0.5.45", false}, {"0.5", false},    {"0.5.44", false},
                        {"", false},       {"abc", false}};
  for (const auto& c : cases) EXPECT_EQ(is_newer_version(c.remote), c.newer) << c.remote;
  // Parts compare as numbers. As text, "10" would sort before "9" and the update would be missed.
  EXPECT_TRUE(is_newer_version("0.5.10", std::string("0.5.9")));
}

TEST(Editions, DisplayNameFromThePackagedExecutable) {
  // The file name without folder and extension decides, in either letter case, but only for a
  // packaged build. It must match whole: ormen2 keeps the default name.
  EXPECT_EQ(product_display_name("C:/Program Files/Ormen/ORMEN.exe", true), "Ormen");
  EXPECT_EQ(product_display_name("/opt/ormen/ormen", true), "Ormen");
  EXPECT_EQ(product_display_name("/opt/ormen/ormen", false), "Qorvel");
  EXPECT_EQ(product_display_name("/opt/qorvel/qorvel", true), "Qorvel");
  EXPECT_EQ(product_display_name("/opt/x/ormen2", true), "Qorvel");
  EXPECT_TRUE(is_public_qorvel("Qorvel"));
  EXPECT_FALSE(is_public_qorvel("Ormen"));
}

TEST(Website, AddressesShareOneBase) {
  EXPECT_EQ(website_url(), website_base() + "/");
  EXPECT_EQ(website_url(" "), website_base() + "/");
  EXPECT_EQ(latest_release_url(), website_base() + "/latest.json");
  EXPECT_EQ(latest_setup_url(), website_base() + "/downloads/Qorvel-Setup-latest.exe");
  EXPECT_EQ(download_page_url(), website_base() + "/download");
  EXPECT_TRUE(website_base().starts_with("https://"));
}

TEST(FetchLatestRelease, GoodRecord) {
  HttpStub server("200 OK", R"({"version": "0.5.46", "notes": ["x"]})");
  auto rec = fetch_latest_release(4.0, server.base_url());
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ((*rec)["version"], "0.5.46");
  std::string req = server.request();
  // The stub keeps the raw request, which lets the test check the path and the version sent in the
  // User-Agent header.
  EXPECT_TRUE(req.starts_with("GET /latest.json HTTP/1.1\r\n")) << req;
  EXPECT_NE(req.find("\r\nUser-Agent: Qorvel/0.5.45\r\n"), std::string::npos) << req;
}

TEST(FetchLatestRelease, UnusableAnswersGiveNothing) {
  struct Case {
    const char* status;
    std::string body;
  };
  // Each answer fails in one way: an empty, null or absent version, a list instead of an object,
  // broken JSON, or an error status whose body would otherwise be accepted.
  const Case cases[] = {
      {"200 OK", R"({"version": ""})"},  {"200 OK", R"([{"version": "0.6"}])"},
      {"200 OK", "{not json"},           {"200 OK", R"({"name": "x"})"},
      {"200 OK", R"({"version": null})"}, {"404 Not Found", R"({"version": "0.6"})"},
      {"500 Internal Server Error", ""},
  };
  for (const auto& c : cases) {
    // A stub answers one request only, so every case needs its own.
    HttpStub server(c.status, c.body);
    EXPECT_FALSE(fetch_latest_release(4.0, server.base_url()).has_value()) << c.status << " " << c.body;
  }
}

TEST(FetchLatestRelease, InvalidBytesAreReplacedNotFatal) {
  HttpStub server("200 OK", "{\"version\": \"0.6\", \"note\": \"\xFF\xFE\"}");
  auto rec = fetch_latest_release(4.0, server.base_url());
  ASSERT_TRUE(rec.has_value());
  // Each invalid byte becomes one U+FFFD, which is EF BF BD in UTF-8; two bad bytes give two of
  // them.
  EXPECT_EQ((*rec)["note"], "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(FetchLatestRelease, SlowOrMissingServerGivesNothing) {
  {
    // The reply would come after 5 seconds but the caller gives up after 0.3. Leaving the block
    // wakes the stub, so the test does not wait out the delay.
    HttpStub server("200 OK", R"({"version": "0.6"})", 5s);
    EXPECT_FALSE(fetch_latest_release(0.3, server.base_url()).has_value());
  }
  std::string closed_port;
  {
    // Used only to obtain a port that was just free. Once the stub is destroyed its socket is
    // closed, and the address has no listener.
    HttpStub unused("200 OK", "{}");
    closed_port = unused.base_url();
  }
  EXPECT_FALSE(fetch_latest_release(1.0, closed_port).has_value());
}

}  // namespace
}  // namespace qorvel::config
