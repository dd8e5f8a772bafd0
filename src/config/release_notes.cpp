/*
 * Answers which version is running, what changed in each release, under which name the program
 * shows itself and where its website pages are. The version and date come from macros, while the
 * history is a fixed table that notes_as_text turns into readable text. is_newer_version compares
 * two version texts through version_tuple, number by number. The display name follows from the
 * executable's file name, and the page addresses pass through website_url, which joins a path to
 * the website base.
 */
#include "config/release_notes.h"

#include <cctype>
#include <limits>

#include "config/version.h"
#include "platform/platform.h"
#include "util/text.h"

#ifndef QORVEL_WEBSITE_URL
#error "QORVEL_WEBSITE_URL must come from the build settings"
#endif

namespace qorvel::config {

// Comes from a macro and not from the table in release_notes(), so adding an entry there does not
// change the version that is_newer_version, notes_as_text and the User-Agent of http_get use.
std::string current_version() { return QORVEL_VERSION; }
std::string current_release_date() { return QORVEL_RELEASE_DATE; }

// The table is built on the first call and then shared; C++ lets one thread build it while others
// wait. Callers get a reference to this one const list, not a copy.
const std::vector<ReleaseNote>& release_notes() {
  // New entries go on top: notes_as_text takes entries from the front, so with a limit of 1 an
  // entry added at the bottom would not be shown. Fields are filled by position as version, date,
  // title, items; the first three are all strings, so swapping two of them still compiles.
  static const std::vector<ReleaseNote> notes = {
      {"0.5.45", "2026-09-19", "Ayarlar Kaydet üstte + sürüm rozeti",
       {"Ayarlar: Kaydet / Test her sekmenin üstünde (küçük ekranda alta sıkışmaz)",
        "Ana pencerede sürüm numarası sağ üstte ve başlık çubuğunda"}},
      {"0.5.44", "2026-09-18", "Sürüm denetimi sessiz",
       {"Web sitesine ulaşılamazsa sürüm denetimi hiçbir uyarı göstermez",
        "Denetim 4 saniyede zaman aşımına uğrar"}},
      {"0.5.43", "2026-09-18", "Yeni sürüm bildirimi",
       {"Yeni sürüm varsa durum çubuğunda bildirilir",
        "Sistem menüsüne «Son sürümü indir» eklendi"}},
      {"0.5.42", "2026-09-17", "Sürüm notları penceresi",
       {"Sistem menüsünden sürüm notları okunabilir",
        "Web sitesi ve son sürüm bağlantıları pencereye eklendi"}},
      {"0.5.41", "2026-09-17", "Ormen sürümü",
       {"ormen.exe adıyla çalışan kurulum «Ormen» adını gösterir",
        "Ormen sürümü web sitesini denetlemez"}},
      {"0.5.40", "2026-09-16", "Küçük ekran düzeni",
       {"Pencere boyutu ekran çözünürlüğüne göre ölçeklenir",
        "Bölme çubuğu açılışta dengelenir"}},
      {"0.5.39", "2026-09-16", "Yazı tipleri",
       {"Uygulama yazı tipleri kurulumla birlikte gelir",
        "Türkçe karakterler her ekranda aynı görünür"}},
      {"0.5.38", "2026-09-15", "Parçalı aktarım geçmişi",
       {"Her bekleme için parçalı aktarımlar ayrı bir geçmişte tutulur",
        "Geçmişte aktarılan ve kalan satırlar listelenir"}},
      {"0.5.37", "2026-09-15", "İlk hal kopyası",
       {"Bekleme ilk kez bölünmeden önce XML kopyası alınır",
        "Kopya parcali_orijinal klasöründe saklanır"}},
      {"0.5.36", "2026-09-14", "Bölünen bekleme okuma kontrolü",
       {"Yeniden yazılan bekleme okunup TOPLAM ve satır sayısı karşılaştırılır",
        "Uyuşmazlık durum çubuğunda hata olarak gösterilir"}},
      {"0.5.35", "2026-09-14", "ODEME_BLOB uyarlaması",
       {"Kalan satırlara göre ödeme tutarları yeniden hesaplanır",
        "Boş ödeme alanı boş metin olarak yazılır"}},
      {"0.5.34", "2026-09-13", "GENEL_BLOB toplamları",
       {"Kalan satırların ara toplam, KDV ve genel toplamı GENEL_BLOB'a yazılır"}},
      {"0.5.33", "2026-09-13", "Blok numaraları",
       {"Kalan ürün blokları ve BLKODU alanları birlikte yeniden numaralanır",
        "Satış ekranı bölünen beklemeyi artık silmez"}},
      {"0.5.32", "2026-09-12", "Parçalı aktarımda iskonto",
       {"Alt iskonto yalnızca aktarılan satırlara oranla dağıtılır"}},
      {"0.5.31", "2026-09-12", "Satır seçimi kutucukları",
       {"Detay bölmesinde her ürün satırının yanında seçim kutusu",
        "Seçili satırlar «Seçili ürünleri aktar» ile faturalanır"}},
      {"0.5.30", "2026-09-12", "Parçalı bekleme: kalan satır hesabı",
       {"Kutucukla 1’er veya 3’er satır aktarılır; otomatik 10’luk kesim yok",
        "Her parçadan sonra kalan satırlar ve TOPLAM aynı BLKODU’da yeniden hesaplanır",
        "Son parçada bekleme silinir"}},
      {"0.5.29", "2026-09-11", "Firebird istemci yolu",
       {"FB_CLIENT ve FIREBIRD ortam değişkenleri istemci kitaplığını gösterebilir",
        "32/64 bit uyuşmazlığı açık bir mesajla bildirilir"}},
      {"0.5.28", "2026-09-10", "Bağlantı zaman aşımı",
       {"SQL Server bağlantısı yanıt vermezse birkaç saniyede hata verir"}},
      {"0.5.27", "2026-09-09", "Veritabanı denetimi",
       {"Ayarlar: «Veritabanını denetle» tabloları ve sayaçları kontrol eder",
        "Eksik tablo ve sayaçlar listelenir"}},
      {"0.5.26", "2026-09-08", "Kasa listesi arka planda",
       {"Fatura önizlemesinde kasa listesi arka planda yüklenir",
        "Pencere yüklenirken donmaz"}},
      {"0.5.25", "2026-09-06", "STOKHR miktar onarımı",
       {"Eski sürümlerin yazdığı stok hareketleri bulunup düzeltilebilir",
        "Onarım öncesi yönetici şifresi sorulur"}},
      {"0.5.24", "2026-09-05", "Önek ile fatura silme",
       {"Belge numarası önekiyle toplu fatura silme",
        "Silmeden önce onay ve yönetici şifresi istenir"}},
      {"0.5.23", "2026-09-04", "Doğrulama sonuçları penceresi",
       {"Aktarım sonrası doğrulama farkları ayrı pencerede listelenir",
        "Para farkı 0,02 üstündeyse hata sayılır"}},
      {"0.5.22", "2026-09-02", "Ay klasörleri",
       {"Fatura izleri ve arşiv YYYY-AA klasörlerinde tutulur",
        "Oluşturulan faturalar penceresinde ay seçimi"}},
      {"0.5.21", "2026-09-01", "Eski klasörler okunur",
       {"Program klasöründeki eski faturalar ve silinenler klasörleri de listelenir"}},
      {"0.5.20", "2026-08-30", "Geri yükleme",
       {"Silinen beklemeler arşivden aynı BLKODU ile geri yüklenir",
        "Var olan kayıt üzerine yazılmaz"}},
      {"0.5.19", "2026-08-29", "Şifreli parolalar",
       {"Ayar dosyasındaki SQL ve Firebird parolaları şifreli saklanır",
        "Düz metin parola ilk kayıtta şifrelenir"}},
      {"0.5.18", "2026-08-27", "Kullanıcı ayar dosyası",
       {"db.settings.json kullanıcı klasöründe tutulur",
        "İlk açılışta kurulum klasöründeki dosya kopyalanır"}},
      {"0.5.17", "2026-08-26", "Ayar özeti",
       {"Durum çubuğunda etkin kaynak, ERP ve fatura ayarlarının özeti"}},
      {"0.5.16", "2026-08-24", "Şube kodu seçimi",
       {"Ayarlar: şube kodları veritabanından listelenir"}},
      {"0.5.15", "2026-08-23", "Kaydeden seçimi penceresi",
       {"Kaydeden filtresi boşsa liste öncesi kaydeden seçimi sorulur",
        "Seçim ayar dosyasına kaydedilir"}},
      {"0.5.14", "2026-08-21", "Büyük/küçük harf",
       {"Kaydeden ve kasa adları harf büyüklüğüne bakılmadan karşılaştırılır"}},
      {"0.5.13", "2026-08-20", "Fatura yazdırıldı işareti",
       {"Ayarlar: «Fatura yazdırıldı» işareti faturaya yazılabilir"}},
      {"0.5.12", "2026-08-18", "Belge numarası şablonları",
       {"TRG ve Manisa şubeleri için ayrı belge numarası şablonu",
        "Numara çakışırsa bir sonraki boş numara kullanılır"}},
      {"0.5.11", "2026-08-17", "Depo adı",
       {"Fatura satırlarının depo adı ayarlardan veya şubeden belirlenir"}},
      {"0.5.10", "2026-08-15", "KDV dahil fiyatlar",
       {"KDV dahil satış fiyatlarından KDV hariç tutarlar 6 basamakla hesaplanır",
        "Belge toplamları 2 basamağa yuvarlanır"}},
      {"0.5.9", "2026-08-14", "Satır iskontoları",
       {"Satır iskontoları ve alt iskonto birlikte hesaplanır"}},
      {"0.5.8", "2026-08-12", "Açıklama satırları",
       {"Fatura açıklamasına fiş notu eklenir"}},
      {"0.5.7", "2026-08-11", "Cari kontrolü",
       {"Cari kartı bulunamayan beklemeler aktarılmaz ve nedeni gösterilir"}},
      {"0.5.6", "2026-08-09", "Aktarım ilerlemesi",
       {"Aktarım sırasında ilerleme penceresi gösterilir",
        "Her faturanın sonucu özetlenir"}},
      {"0.5.5", "2026-08-08", "Tek işlem",
       {"Bir faturanın tüm satırları tek veritabanı işleminde yazılır",
        "Hata olursa hiçbir satır yazılmaz"}},
      {"0.5.4", "2026-08-06", "STOKHR_GEN ayarı",
       {"Sayaç adları ayarlardan değiştirilebilir"}},
      {"0.5.3", "2026-08-05", "Ayrı stok veritabanı",
       {"Stok hareketleri ayrı bir veritabanına yazılabilir (wolvox_db_2021)"}},
      {"0.5.2", "2026-08-03", "Demo kayıtlar",
       {"Ayar yoksa üç örnek kayıt gösterilir ve ayarlar penceresi açılır"}},
      {"0.5.1", "2026-08-02", "Liste yenileme",
       {"Ayar dosyası her yenilemede yeniden okunur; değişiklik için yeniden başlatmak gerekmez"}},
      {"0.5.0", "2026-07-31", "Parçalı aktarım",
       {"Bir beklemenin yalnızca seçilen ürünleri faturalanabilir",
        "Kalan ürünler beklemede kalır"}},
      {"0.4.17", "2026-07-29", "Açık fatura",
       {"Fatura kasaya kapatılmadan cari hesaba açık yazılabilir",
        "Önizlemede kapalı / açık seçimi"}},
      {"0.4.16", "2026-07-27", "Ayarlar sekmeleri",
       {"Ayarlar penceresi Firebird, SQL Server ve Fatura sekmelerine ayrıldı"}},
      {"0.4.15", "2026-07-25", "Stok yeterlilik kontrolü",
       {"Aktarım öncesi stok yetersizlikleri listelenir",
        "Kullanıcı yine de devam edebilir"}},
      {"0.4.14", "2026-07-24", "ODBC sürücü seçimi",
       {"Kurulu SQL Server ODBC sürücüleri listelenir",
        "Sürücü boşsa en uygun sürücü otomatik seçilir"}},
      {"0.4.13", "2026-07-22", "Kaydeden filtresi",
       {"Bekleme listesi kaydeden adına göre süzülebilir",
        "Birden çok ad virgül, noktalı virgül veya | ile ayrılır"}},
      {"0.4.12", "2026-07-21", "Alt iskonto",
       {"Belge alt iskontosu satırlara tutarlarıyla orantılı dağıtılır"}},
      {"0.4.11", "2026-07-20", "Aktarım sonrası otomatik silme",
       {"ERP'ye aktarılan kayıtlar her zaman BEKLEME_LISTESI'nden silinir (XML arşiv)",
        "«Aktarılınca sil» kutusu kaldırıldı — davranış artık varsayılan"}},
      {"0.4.10", "2026-07-19", "Aktarım günlüğü",
       {"Her aktarım denemesi aktarim_log klasörüne kaydedilir"}},
      {"0.4.9", "2026-07-18", "Şube filtresi",
       {"Bekleme listesi şube koduna göre süzülebilir"}},
      {"0.4.8", "2026-07-18", "Yönetici şifresi",
       {"Kalıcı silme işlemleri yönetici şifresi ister; geri yükleme her kullanıcıya açıktır",
        "Şifre Silinenler penceresinden değiştirilebilir"}},
      {"0.4.7", "2026-07-17", "Silinenler arşivi",
       {"Silinen beklemeler XML olarak arşivlenir",
        "Silinen kayıtlar penceresinden görüntülenir"}},
      {"0.4.6", "2026-07-16", "Faturayı geri al",
       {"Oluşturulan fatura ERP'den silinir ve beklemenin fatura numarası temizlenir"}},
      {"0.4.5", "2026-07-16", "Aktarım doğrulaması",
       {"Yazılan fatura ERP'den okunup iz kaydıyla karşılaştırılır"}},
      {"0.4.4", "2026-07-15", "Oluşturulan faturalar",
       {"Oluşturulan faturalar ayrı bir pencerede listelenir"}},
      {"0.4.3", "2026-07-14", "Fatura izleri",
       {"Her fatura için JSON iz kaydı tutulur"}},
      {"0.4.2", "2026-07-14", "Stok kartı eşleştirme",
       {"Ürünler önce barkodla, bulunamazsa stok koduyla eşleştirilir"}},
      {"0.4.1", "2026-07-13", "Kasa seçimi",
       {"Kapalı fatura için kasa önizlemede seçilir"}},
      {"0.4.0", "2026-07-13", "Fatura önizleme",
       {"Aktarım öncesi her fatura satırlarıyla önizlenir",
        "Toplamlar onaydan önce gösterilir"}},
      {"0.3.1", "2026-07-12", "Tek fatura aktarım",
       {"Tek fatura: seçili beklemeleri aynı cari ile tek ERP faturasında birleştirme",
        "Fatura ek bilgisine (ACIKLAMA) her bekleme adı ayrı satır olarak yazılır",
        "Geri al: birleştirilmiş faturadaki tüm bekleme kayıtları temizlenir"}},
      {"0.3.0", "2026-07-11", "ERP fatura aktarımı",
       {"Seçili beklemeler Wolvox satış faturası olarak yazılır",
        "Stok, cari ve kasa hareketleri faturayla birlikte oluşturulur"}},
      {"0.2.0", "2026-07-10", "Firebird desteği",
       {"Bekleme listesi Firebird .fdb dosyasından da okunabilir"}},
      {"0.1.0", "2026-07-09", "İlk sürüm",
       {"Bekleme listesi SQL Server'dan okunur ve listelenir",
        "Seçili beklemenin ürünleri detay bölmesinde gösterilir"}},
  };
  return notes;
}

// Writes a heading and then one block per entry. Called with 2, it lists the two newest releases;
// called with 0, it gives the heading line alone, because an optional that holds 0 is not an
// absent one.
std::string notes_as_text(std::optional<size_t> max_entries) {
  const auto& notes = release_notes();
  // Capped at the table size, so a limit of 500 lists everything and notes[i] stays in range.
  size_t n = max_entries ? std::min(*max_entries, notes.size()) : notes.size();
  std::string out = "Qorvel v" + current_version() + "\n\n";
  for (size_t i = 0; i < n; ++i) {
    const ReleaseNote& e = notes[i];
    out += "## " + e.version + " — " + e.title + " (" + e.date + ")\n";
    for (const auto& item : e.items) out += "  • " + item + "\n";
    out += "\n";
  }
  while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
  // The loop above strips the empty lines left by the last entry, then one line end is put back.
  // With a limit of 0, the two line ends of the heading shrink to this one.
  return out + "\n";
}

// Turns a version text into numbers that vectors can compare. " v0.5.45 " is trimmed, loses the
// "v" and splits into "0", "5" and "45", giving {0, 5, 45}. No text is refused as malformed, so
// is_newer_version needs no error path for what a website sends.
std::vector<unsigned long long> version_tuple(const std::string& version) {
  std::string text = util::trim(version);
  size_t start = text.find_first_not_of("vV");
  // The test is needed because substr throws when given npos, which find_first_not_of returns for
  // an empty text or one made of "v"s alone.
  text = start == std::string::npos ? std::string() : text.substr(start);
  std::vector<unsigned long long> parts;
  for (const auto& piece : util::split(text, '.')) {
    std::string digits;
    // Digits in a piece are joined across other characters: "45b" gives 45, and so does "4b5".
    for (char c : piece)
      if (c >= '0' && c <= '9') digits += c;
    // A piece without digits is left out and not counted as 0, so later numbers move up: "1.x.3"
    // gives {1, 3}.
    if (digits.empty()) continue;
    unsigned long long n = 0;
    for (char c : digits) {
      unsigned long long d = static_cast<unsigned long long>(c - '0');
      // Sticks at the largest value in place of wrapping round to a small one. The bound is exact:
      // n * 10 + d fits just when n <= (max - d) / 10. With n = 1844674407370955161 and a 64-bit
      // maximum, d = 5 still fits and gives the maximum itself, while d = 6 saturates. Once there,
      // further digits change nothing.
      n = n > (std::numeric_limits<unsigned long long>::max() - d) / 10 ? std::numeric_limits<unsigned long long>::max()
                                                                         : n * 10 + d;
    }
    parts.push_back(n);
  }
  // Keeps the result non-empty: "" and "beta" count as {0}, which is below {0, 1, 0}, so a remote
  // version without digits is not reported as newer.
  if (parts.empty()) parts.push_back(0);
  return parts;
}

bool is_newer_version(const std::string& remote, const std::optional<std::string>& local) {
  return version_tuple(local.value_or(current_version())) < version_tuple(remote);
}

// "ORMEN.EXE" has the stem "ORMEN" and matches after lower-casing; "ormen-2.exe" has the stem
// "ormen-2" and gives "Qorvel". Renaming the packaged executable can therefore change the name
// shown, while a development build keeps "Qorvel" under whatever file name.
std::string product_display_name(const std::filesystem::path& executable, bool packaged) {
  if (packaged && util::to_lower(executable.stem().string()) == "ormen") return "Ormen";
  return "Qorvel";
}

std::string product_display_name() {
  return product_display_name(platform::executable_path(), !platform::is_development_build());
}

// Compares exactly, case included, so it expects a name as product_display_name returns it. A
// change to the "Qorvel" text there must be made here too.
bool is_public_qorvel(const std::string& display_name) { return display_name == "Qorvel"; }

std::string website_base() {
  // Trailing slashes go because website_url adds a path that starts with one; otherwise the
  // address would hold a double slash.
  std::string base = QORVEL_WEBSITE_URL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// "download", "/download" and " /download " give the same address, and blank text gives the site
// root. Only a missing slash is added; a path that already starts with two keeps both.
std::string website_url(const std::string& path) {
  std::string p = util::trim(path);
  // Must come before the next line, as front() on an empty string is undefined.
  if (p.empty()) p = "/";
  if (p.front() != '/') p.insert(p.begin(), '/');
  return website_base() + p;
}

// fetch_latest_release does not call this but appends the same "/latest.json" to its own base, so
// a change of the path belongs in both places.
std::string latest_release_url() { return website_url("/latest.json"); }
std::string latest_setup_url() { return website_url("/downloads/Qorvel-Setup-latest.exe"); }
std::string download_page_url() { return website_url("/download"); }

}  // namespace qorvel::config
