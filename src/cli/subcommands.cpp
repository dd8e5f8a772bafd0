/*
 * Holds the list of subcommands and builds the general help from it, so a maker added to the list
 * also appears in the help.
 */
#include "cli/subcommand.h"

namespace qorvel::cli {

std::vector<Subcommand> subcommands() {
  return {liste_command(), aktar_command(), dogrula_command(), kontrol_command(), gunsonu_command()};
}

std::string overview_help() {
  std::string text =
      "Kullanım: qorvel-cli [--ayarlar DOSYA] KOMUT [SEÇENEKLER]\n"
      "\n"
      "Bekleme listesindeki satışları pencere açmadan ERP faturasına aktarır.\n"
      "Pencereyle aynı ayar dosyasını (db.settings.json) kullanır.\n"
      "\n"
      "Komutlar:\n";
  for (const auto& c : subcommands()) {
    std::string name = c.name;
    // Pads to ten bytes so that the summaries line up: a seven-letter name gets three blanks. A
    // name longer than ten would be cut here, so widen this first.
    name.resize(10, ' ');
    text += "  " + name + c.summary + "\n";
  }
  text +=
      "\n"
      "Genel seçenekler:\n"
      "  --ayarlar DOSYA  başka bir ayar dosyası kullan\n"
      "  --help           yardım (her komutta: qorvel-cli KOMUT --help)\n"
      "  --version        sürüm\n"
      "\n"
      "Çıkış kodları: 0 hepsi tamam, 1 bazı kayıtlar reddedildi veya hata verdi,\n"
      "2 kullanım veya ayar hatası, 3 veritabanına ulaşılamadı, 4 sinyalle durduruldu.\n"
      "\n"
      "Örnek:\n"
      "  qorvel-cli aktar --hepsi --kapali\n";
  return text;
}

}  // namespace qorvel::cli
