// FirebirdClient against a real embedded store database.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/firebird.h"
#include "support/fb_test_db.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::db {
namespace {

using testing::FbTestDb;

// Compared whole after storage, so a changed line end, control byte or Turkish letter shows.
// Fields are parted by CRLF, by the two characters ^B and by the single byte 0x02. The literal is
// split before BLKODU because B is a hex digit and would be read into \x02; S and K are not, so
// the later ones need no split.
const std::string kDataset =
    "Öncesi\r\n<[ProductList]>\r\n[RecNo1]\r\nBLKODU=1\r\nSTOK_ADI=Şeftali^BSuyu İçecek\r\nMIKTARI=2,5\r\n"
    "[RecNo2]\x02" "BLKODU=2\x02STOK_ADI=ığüşöç ĞÜŞİÖÇ\x02KDV_ORANI=20\r\n</[ProductList]>\r\nSonrası";

// One database serves the whole suite, and SetUp empties the table before each test, so tests can
// reuse small keys and count rows. A test that changes the schema or another table would leave
// that change to the tests after it.
class FirebirdClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new FbTestDb(); }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  void SetUp() override {
    auto conn = db_->connect();
    conn->execute("DELETE FROM BEKLEME_LISTESI");
    // FirebirdClient works through its own connection, which does not see changes this one has not
    // committed. The same holds for the inserts in seed and in the tests.
    conn->commit();
  }
  static config::FirebirdSettings settings() {
    config::FirebirdSettings s;
    // An empty host keeps the host and port out of the connection string, so the file is opened
    // directly without a server.
    s.host = "";
    s.database = db_->file().string();
    s.password = "masterkey";
    return s;
  }
  // Rows keyed 1..n with the given branch and recorder (nullopt = NULL).
  void seed(const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>& rows) {
    auto conn = db_->connect();
    auto stmt = conn->prepare(
        "INSERT INTO BEKLEME_LISTESI (BLKODU, SUBE_KODU, KAYDEDEN, TOPLAM, DATASET, GENEL_BLOB) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    int64_t key = 0;
    for (const auto& [sube, kaydeden] : rows) {
      ++key;
      // Value() stores NULL in GENEL_BLOB. The totals follow the key: 10.5 for row 1, 21 for row
      // 2.
      stmt->execute({key, Value(sube), Value(kaydeden), 10.5 * static_cast<double>(key), kDataset, Value()});
    }
    conn->commit();
  }
  // Keeps the order of the rows, so comparing the keys checks the sorting as well as the filter.
  static std::vector<int64_t> keys(const std::vector<BeklemeRow>& rows) {
    std::vector<int64_t> out;
    for (const BeklemeRow& r : rows) out.push_back(r.blkodu);
    return out;
  }

  static FbTestDb* db_;
};
FbTestDb* FirebirdClientTest::db_ = nullptr;

TEST(FirebirdConnectionString, HostIsAddedOnlyWhenTheDatabaseDoesNotNameIt) {
  // The colon of a drive letter is not taken for a host: C:\Data gets the prefix, while
  // localhost:C:\Data already names its host and stays as it is. A blank host counts as none. The
  // port is not set here, so 3050 is the default of the settings.
  struct Case {
    std::string host;
    std::string database;
    std::string expected;
  } cases[] = {
      {"localhost", "C:\\Data\\WOLVOX.FDB", "localhost/3050:C:\\Data\\WOLVOX.FDB"},
      {"localhost", "localhost:C:\\Data\\WOLVOX.FDB", "localhost:C:\\Data\\WOLVOX.FDB"},
      {"", "/srv/store.fdb", "/srv/store.fdb"},
      {"  ", "/srv/store.fdb", "/srv/store.fdb"},
      {"10.0.0.5", "/srv/store.fdb", "10.0.0.5/3050:/srv/store.fdb"},
  };
  for (const Case& c : cases) {
    config::FirebirdSettings s;
    s.host = c.host;
    s.database = c.database;
    EXPECT_EQ(firebird_connection_string(s), c.expected);
  }
}

TEST(FirebirdListFilter, SqlOfBothModes) {
  auto f = bekleme_list_filter("kaydeden", "TRG", {"Ali", "Veli"});
  // Firebird would otherwise give the parameter the type of the column it is compared with, and a
  // longer value would fail as truncated. The wide cast turns that into a plain mismatch.
  const std::string param = "UPPER(TRIM(CAST(? AS VARCHAR(8191))))";
  EXPECT_EQ(f.where, " WHERE UPPER(TRIM(COALESCE(KAYDEDEN, ''))) IN (" + param + ", " + param + ")");
  EXPECT_EQ(f.params, (Params{"Ali", "Veli"}));
  // Recorder mode without names matches nothing, while branch mode with a blank code, checked
  // last, has no condition and matches everything.
  EXPECT_EQ(bekleme_list_filter("kaydeden", "TRG", {}).where, " WHERE 1=0");
  f = bekleme_list_filter("sube", " trg ", {"Ali"});
  EXPECT_EQ(f.where, " WHERE UPPER(TRIM(COALESCE(SUBE_KODU, ''))) = " + param);
  // The value is bound with its spaces; trimming and upper case are left to the SQL, so both sides
  // of the comparison are treated alike.
  EXPECT_EQ(f.params, (Params{" trg "}));
  EXPECT_EQ(bekleme_list_filter("sube", "  ", {"Ali"}).where, "");
}

TEST_F(FirebirdClientTest, ListsByBranchOrRecorderNewestFirst) {
  // Rows 1 and 2 differ only in case and padding, row 4 holds NULL and row 5 empty text, so the
  // cases below show how each of these compares.
  seed({{"TRG", "Ayşe"},
        {" trg ", "AYŞE "},
        {"MANISA", "mehmet"},
        {std::nullopt, std::nullopt},
        {"", ""},
        {"TRG", "Veli"}});
  // For example "ayşe; MEHMET " is split at the semicolon into two names, which match rows 1 and 2
  // and row 3, and the newest key comes first. The text ",;|" holds nothing but separators, so it
  // gives no name and no row. A blank branch also lists row 4 with its NULL.
  struct Case {
    std::string mode, sube, kaydeden;
    std::vector<int64_t> expected;
  } cases[] = {
      {"sube", "trg", "", {6, 2, 1}},
      {"sube", "", "", {6, 5, 4, 3, 2, 1}},
      {"sube", "  ", "", {6, 5, 4, 3, 2, 1}},
      {"sube", "YOK", "", {}},
      {"başka", "MANISA", "", {3}},  // an unknown mode filters by branch
      {"kaydeden", "TRG", "ayşe; MEHMET ", {3, 2, 1}},
      {"kaydeden", "TRG", "veli", {6}},
      {"kaydeden", "TRG", "", {}},
      {"kaydeden", "TRG", ",;|", {}},
      // Longer than the columns: no match, and no truncation error.
      {"kaydeden", "TRG", "veli; Kasiyer Adı Soyadı Uzun Bir İsim", {6}},
      {"sube", "MERKEZ ŞUBE İSTANBUL ANADOLU YAKASI 1", "", {}},
  };
  for (const Case& c : cases) {
    // Names the case in the output, since the checks of all cases share one line.
    SCOPED_TRACE(c.mode + "/" + c.sube + "/" + c.kaydeden);
    config::FirebirdSettings s = settings();
    s.sube_kodu = c.sube;
    s.kaydeden_filter = c.kaydeden;
    FirebirdClient client(s, c.mode);
    EXPECT_EQ(keys(client.list_bekleme()), c.expected);
  }
  FirebirdClient all(settings());
  // The limit applies after sorting, so 2 gives the two highest keys and not the first two stored.
  EXPECT_EQ(keys(all.list_bekleme(2)), (std::vector<int64_t>{6, 5}));
  // Large texts come back whole, decoded while the attachment was open.
  EXPECT_EQ(all.list_bekleme(1).at(0).dataset, kDataset);
}

TEST_F(FirebirdClientTest, GetMapsEveryField) {
  auto conn = db_->connect();
  conn->execute(
      "INSERT INTO BEKLEME_LISTESI (BLKODU, BEKLEME_ADI, CARIKODU, FATURA_NO, UNVANI, TOPLAM, DATASET, SUBE_KODU, "
      "KDV_DURUMU, FIS_NOTU, FAT_TARIHI, GENEL_BLOB) VALUES (7, 'Satış', ' C1 ', NULL, 'Ünvan', 12.5, ?, 'TRG', 1, "
      "'not', ?, ?)",
      {kDataset, DateTime{2026, 12, 1, 9, 30, 5, 0}, "<[ISK_1]>5</[ISK_1]>"});
  // Row 8 has nothing but its key, to show what NULL becomes: empty text or 0 in most fields, but
  // nullopt for the dataset, the date and GENEL_BLOB.
  conn->execute("INSERT INTO BEKLEME_LISTESI (BLKODU) VALUES (8)");
  conn->commit();
  FirebirdClient client(settings());
  // Filled by position, so the values must follow the member order of BeklemeRow. The spaces of "
  // C1 " are kept, the NULL invoice number becomes empty text and the timestamp becomes text to
  // the second.
  BeklemeRow expected{7,     "Satış", " C1 ",   "",         "Ünvan", 12.5, kDataset, "TRG",
                      1,     "not",   "2026-12-01 09:30:05", "<[ISK_1]>5</[ISK_1]>"};
  EXPECT_EQ(client.get_bekleme(7), expected);
  EXPECT_EQ(client.get_bekleme(8), (BeklemeRow{8, "", "", "", "", 0.0, std::nullopt, "", 0, "", std::nullopt,
                                               std::nullopt}));
  // A missing key is a normal result here, not an exception.
  EXPECT_EQ(client.get_bekleme(9), std::nullopt);
  EXPECT_TRUE(client.exists_bekleme(8));
  EXPECT_FALSE(client.exists_bekleme(9));

  client.update_fis_notu(7, "Fatura: GR0001 ✓");
  client.update_fatura_no(7, "GR0001");
  EXPECT_EQ(client.get_bekleme(7)->fis_notu, "Fatura: GR0001 ✓");
  EXPECT_EQ(client.get_bekleme(7)->fatura_no, "GR0001");
}

TEST_F(FirebirdClientTest, UpdateDatasetTouchesOnlyThePresentColumns) {
  auto conn = db_->connect();
  conn->execute("INSERT INTO BEKLEME_LISTESI (BLKODU, ODEME_BLOB, GENEL_BLOB, FIS_NOTU) VALUES (1, 'O', 'G', 'F')");
  conn->commit();
  FirebirdClient client(settings());
  // Reads the full record because BeklemeRow has no ODEME_BLOB. The texts come in the order
  // DATASET, TOPLAM, ODEME_BLOB, GENEL_BLOB, FIS_NOTU, which the expected lists follow.
  auto read = [&] {
    auto rec = client.get_bekleme_full(1);
    auto text = [&](const char* c) { return find_column(*rec, c)->as_opt_text(); };
    return std::vector<std::optional<std::string>>{text("DATASET"), text("TOPLAM"), text("ODEME_BLOB"),
                                                   text("GENEL_BLOB"), text("FIS_NOTU")};
  };
  using V = std::vector<std::optional<std::string>>;
  // The optional texts are left out, so O, G and F must survive the update.
  EXPECT_EQ(client.update_bekleme_dataset(1, "D1", 5.25), 1);
  EXPECT_EQ(read(), (V{"D1", "5.25", "O", "G", "F"}));
  // Empty text and nullopt mean different things: "" empties ODEME_BLOB, while nullopt leaves G in
  // GENEL_BLOB.
  EXPECT_EQ(client.update_bekleme_dataset(1, "D2", 7, std::string(""), std::nullopt, "yeni"), 1);
  EXPECT_EQ(read(), (V{"D2", "7", "", "G", "yeni"}));
  // Here nullopt keeps the ODEME_BLOB emptied by the call before, and the note is emptied in turn.
  EXPECT_EQ(client.update_bekleme_dataset(1, kDataset, 1, std::nullopt, std::string("G2"), std::string("")), 1);
  EXPECT_EQ(read(), (V{kDataset, "1", "", "G2", ""}));
  // An update that meets no row throws, whereas delete_bekleme returns 0 for a missing key.
  try {
    client.update_bekleme_dataset(999, "x", 1);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Firebird UPDATE: BLKODU=999 bulunamadı (UPDATE 0 satır).");
  }
}

TEST_F(FirebirdClientTest, FullRecordSurvivesDeleteAndInsertColumnByColumn) {
  auto conn = db_->connect();
  conn->execute(
      "INSERT INTO BEKLEME_LISTESI (BLKODU, BEKLEME_ADI, CARIKODU, UNVANI, TOPLAM, DATASET, SUBE_KODU, KDV_DURUMU, "
      "FIS_NOTU, FAT_TARIHI, GENEL_BLOB, KAYDEDEN, ODEME_BLOB, BLCRKODU, ARA_TOPLAM, KDV_TOPLAM, ODEME_TIPI, "
      "TERMINAL, KAYIT_TARIHI) VALUES (42, 'Masa 3', 'C-7', 'Çağlar Ünlü', 99.99, ?, 'MANISA', 1, ?, ?, ?, 'İBRAHİM', "
      "?, 7, 83.33, 16.66, 1, 'K1', ?)",
      {kDataset, "Not\r\nsatır 2", DateTime{2026, 12, 2, 10, 0, 0, 0}, "<[GENEL_TOPLAM]>\r\n99.99\r\n</[GENEL_TOPLAM]>",
       "NAKIT=99.99^BKART=0", DateTime{2026, 12, 2, 10, 0, 1, 500000}});
  conn->commit();
  FirebirdClient client(settings());
  auto original = client.get_bekleme_full(42);
  ASSERT_TRUE(original);
  // The INSERT names 19 columns, so the record also carries those left NULL. A column added to the
  // test table changes this number.
  EXPECT_EQ(original->size(), 21u);
  EXPECT_EQ(*find_column(*original, "DATASET"), Value(kDataset));
  // 8333 with exponent -2 is exactly 83.33; the amount stays a decimal and does not pass through a
  // double.
  EXPECT_EQ(*find_column(*original, "ARA_TOPLAM"), Value(Decimal{8333, -2}));
  // The column has a fixed length, so K1 comes back padded with spaces. The record keeps the
  // padding, and the comparison after the insert expects it again.
  EXPECT_EQ(*find_column(*original, "TERMINAL"), Value("K1        "));

  EXPECT_EQ(client.delete_bekleme(42), 1);
  // Deleting the same key twice is allowed: the second call finds no row and reports 0.
  EXPECT_EQ(client.delete_bekleme(42), 0);
  EXPECT_EQ(client.get_bekleme_full(42), std::nullopt);
  client.insert_bekleme_full(*original);
  auto again = client.get_bekleme_full(42);
  ASSERT_TRUE(again);
  // Must stop the test on a mismatch, since the loop indexes both records by the size of the
  // first.
  ASSERT_EQ(again->size(), original->size());
  for (size_t i = 0; i < original->size(); ++i) {
    EXPECT_EQ((*again)[i].first, (*original)[i].first);
    EXPECT_EQ((*again)[i].second, (*original)[i].second) << (*original)[i].first;
  }
}

TEST_F(FirebirdClientTest, InsertRefusesEmptyRecordsAndUnsafeColumnNames) {
  FirebirdClient client(settings());
  try {
    client.insert_bekleme_full({});
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Geri yüklenecek veri boş.");
  }
  // A column name cannot be bound as a parameter and has to stand in the SQL text. This one would
  // close the column list early, so the whole record is refused, and row 5 must not appear.
  BeklemeFullRecord bad = {{"BLKODU", Value(5)}, {"FIS_NOTU) VALUES (1, 2); --", Value("x")}};
  try {
    client.insert_bekleme_full(bad);
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_NE(std::string(e.what()).find("FIS_NOTU) VALUES (1, 2); --"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(client.exists_bekleme(5));
}

TEST_F(FirebirdClientTest, UnsafeTableNameFailsBeforeAnyStatement) {
  seed({{"TRG", "Ali"}});
  config::FirebirdSettings s = settings();
  s.bekleme_table = "BEKLEME_LISTESI; DROP TABLE STOK";
  s.database = (db_->dir() / "yok.fdb").string();  // any statement would fail with a connection error instead
  FirebirdClient client(s);
  // One call for each operation that works on the table, so that the name check is proved for
  // reads and writes alike.
  std::vector<std::function<void()>> operations = {
      [&] { client.list_bekleme(); },
      [&] { client.list_kaydeden(); },
      [&] { client.list_sube_kodlari(); },
      [&] { client.get_bekleme(1); },
      [&] { client.exists_bekleme(1); },
      [&] { client.update_fis_notu(1, "x"); },
      [&] { client.update_fatura_no(1, "x"); },
      [&] { client.update_bekleme_dataset(1, "x", 1); },
      [&] { client.get_bekleme_full(1); },
      [&] { client.delete_bekleme(1); },
      [&] { client.insert_bekleme_full({{"BLKODU", Value(3)}}); },
  };
  for (size_t i = 0; i < operations.size(); ++i) {
    // Caught inside the loop, so that one operation without the expected error does not hide the
    // result of those after it.
    try {
      operations[i]();
      ADD_FAILURE() << "operation " << i;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), "Geçersiz Firebird tablo adı: BEKLEME_LISTESI; DROP TABLE STOK") << i;
    }
  }
  // Reads the real database again: the row seeded at the start is still there.
  EXPECT_EQ(FirebirdClient(settings()).list_bekleme().size(), 1u);
}

TEST_F(FirebirdClientTest, RecorderAndBranchChoicesAreTrimmedAndDistinct) {
  // The three spellings of AYŞE give one choice, and the NULL and blank rows give none. The
  // expected order is that of the UTF-8 bytes: İ begins with 0xC4, so it comes after every ASCII
  // letter.
  seed({{"TRG", "AYŞE"}, {" TRG ", "AYŞE "}, {"trg", "Ayşe"}, {"MANISA", "mehmet"}, {std::nullopt, std::nullopt},
        {"  ", "  "}, {"İZMİR", "İbrahim"}});
  FirebirdClient client(settings());
  EXPECT_EQ(client.list_kaydeden(), (std::vector<std::string>{"AYŞE", "mehmet", "İbrahim"}));
  EXPECT_EQ(client.list_sube_kodlari(), (std::vector<std::string>{"MANISA", "TRG", "İZMİR"}));
}

TEST_F(FirebirdClientTest, FactoryAndRecorderChoicesUseTheFirebirdSection) {
  seed({{"TRG", "Veli"}, {"TRG", "ali"}});
  config::AppConfig cfg;
  config::DbSettingsFile dbf;
  dbf.firebird_enabled = true;
  dbf.firebird = settings();
  dbf.firebird->sube_kodu = "TRG";  // branch mode; without a code and names nothing would be listed
  auto client = create_bekleme_client(cfg, dbf);
  // The factory returns the general client type; the cast shows that enabling the section picked
  // the Firebird one.
  ASSERT_NE(dynamic_cast<FirebirdClient*>(client.get()), nullptr);
  EXPECT_EQ(list_kaydeden_choices(cfg, dbf), (std::vector<std::string>{"Veli", "ali"}));
  EXPECT_EQ(client->list_bekleme().size(), 2u);
}

// A local port with a listener that accepts and never answers, or nothing at all.
class Listener {
 public:
  // The address keeps port 0, so the system picks a free port, and getsockname reads back which
  // one. Nothing here calls accept: the kernel completes connections from the backlog, so a client
  // connects and then waits for an answer.
  explicit Listener(bool keep_open) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The port number stays known after the socket is closed, which gives a port where a
    // connection is refused.
    if (!keep_open) close_fd();
  }
  ~Listener() { close_fd(); }
  int port() const { return port_; }

 private:
  void close_fd() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the socket as closed, so the destructor does not close the same number again after the
    // constructor did.
    fd_ = -1;
  }
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(FirebirdClientTest, TestConnectionReportsInsteadOfRaising) {
  EXPECT_EQ(FirebirdClient(settings()).test_connection(),
            (std::pair<bool, std::string>{true, "Firebird bağlantısı başarılı."}));

  testing::TempDir dir;
  util::write_file(dir.path() / "bozuk.fdb", std::string(16384, 'x'));
  // Both must outlive the loop: the first has to keep its port open while the client waits on it.
  Listener silent(true), closed(false);
  // The first two cases have no host, so their port is not used and the file itself is the
  // trouble: one is absent, the other is not a database. The last two fail on the network before
  // the path matters.
  struct Case {
    std::string host;
    int port;
    std::string database;
    std::string expected_text;
  } cases[] = {
      {"", 3050, (dir.path() / "yok.fdb").string(), "yok.fdb"},
      {"", 3050, (dir.path() / "bozuk.fdb").string(), "bozuk.fdb"},
      {"127.0.0.1", silent.port(), "/srv/store.fdb", "connection rejected by remote interface"},
      {"127.0.0.1", closed.port(), "/srv/store.fdb", "Unable to complete network request to host \"127.0.0.1\""},
  };
  for (const Case& c : cases) {
    config::FirebirdSettings s = settings();
    s.host = c.host;
    s.port = c.port;
    s.database = c.database;
    auto [ok, message] = FirebirdClient(s, "sube", 1).test_connection();
    EXPECT_FALSE(ok) << c.database;
    // Looks for a part of the message, because the rest of the text comes with it in each case.
    EXPECT_NE(message.find(c.expected_text), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace qorvel::db
