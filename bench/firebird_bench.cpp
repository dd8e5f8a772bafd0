// list_bekleme of 500 records with ~30 KB product lists, against the floor of
// a minimal loop that fetches the same rows through raw ISC calls; and one
// attach+detach against the raw calls. Medians of interleaved rounds.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/fb_api.h"
#include "db/fb_loader.h"
#include "db/firebird.h"
#include "interleaved.h"
#include "support/fb_test_db.h"

namespace {

using namespace qorvel;

// Both comparisons follow one pattern: two closures over the same store run once untimed, then go
// to interleaved_medians for 21 rounds on the thread's CPU clock. The store is a function static,
// filled on first use, which main triggers before either comparison. The raw side calls the
// db::fb_api() table with handles it opens and closes itself, while the other side goes through
// FirebirdClient or open_firebird. In the list comparison a wrong row count, or no raw bytes at
// all, ends the process before a ratio is printed.
constexpr int kRows = 500;
// The twelve columns here fix every 12 in raw_fetch: descriptor slots, buffers, indicators and
// strings per row. FIRST 500 repeats kRows as a literal, so the two must change together.
const char* const kSelect =
    "SELECT FIRST 500 BLKODU, BEKLEME_ADI, CARIKODU, FATURA_NO, UNVANI, TOPLAM, DATASET, SUBE_KODU, KDV_DURUMU, "
    "FIS_NOTU, FAT_TARIHI, GENEL_BLOB FROM BEKLEME_LISTESI ORDER BY BLKODU DESC";

// The size is tested before each block, so the text ends slightly above 30,720 bytes, with its
// last product whole. The seed shifts the stock codes between rows: seed 3 starts at ST-4, seed 4
// at ST-5.
std::string dataset(int seed) {
  std::string s = "<[ProductList]>\r\n";
  for (int n = 1; s.size() < 30 * 1024; ++n)
    s += "[RecNo" + std::to_string(n) + "]\r\nBLKODU=" + std::to_string(n) + "\r\nSTOKKODU=ST-" +
         std::to_string(seed + n) + "\r\nBARKODU=869000" + std::to_string(100000 + n) +
         "\r\nSTOK_ADI=Şeftali^BSuyu^B1^BL\r\nMIKTARI=2\r\nBIRIMI=ADET\r\nKDV_ORANI=10\r\nKPB_KDV_DAHILFY=45,5\r\n"
         "KPB_KDV_DAHILTUTAR=91\r\nDEPO_ADI=MERKEZ DEPO\r\nACIKLAMA=İçecek reyonu, soğuk zincir\r\n";
  return s + "</[ProductList]>";
}

struct Store {
  testing::FbTestDb db;
  // Members are destroyed in reverse order, so this attachment goes before the database it belongs
  // to.
  std::unique_ptr<db::Connection> keeper;  // a second attachment stays open, as in the program's session
  Store() {
    auto conn = db.connect();
    auto stmt = conn->prepare(
        "INSERT INTO BEKLEME_LISTESI (BLKODU, BEKLEME_ADI, CARIKODU, UNVANI, TOPLAM, DATASET, SUBE_KODU, "
        "KDV_DURUMU, FIS_NOTU, FAT_TARIHI, GENEL_BLOB, KAYDEDEN) VALUES (?, ?, ?, ?, ?, ?, 'TRG', 1, ?, ?, ?, 'sa')");
    for (int i = 1; i <= kRows; ++i)
      stmt->execute({i, "Satış " + std::to_string(i), "120.01." + std::to_string(i), "Müşteri Ünvanı " + std::to_string(i),
                     12.5 * i, dataset(i), "not", db::DateTime{2026, 12, 1, 10, 0, 0, 0},
                     "<[GENEL_TOPLAM]>\r\n" + std::to_string(i) + "\r\n</[GENEL_TOPLAM]>"});
    // One commit covers all 500 rows; the attachments that read them later see only committed
    // data.
    conn->commit();
    keeper = db.connect();
  }
  config::FirebirdSettings settings() const {
    config::FirebirdSettings s;
    s.host = "";
    s.database = db.file().string();
    s.password = "masterkey";
    return s;
  }
};

// The static is built on the first call and kept until the process exits, so later calls return
// the same filled database.
Store& store() {
  static Store s;
  return s;
}

// A status vector that starts with 1 and a nonzero code reports an error; a zero second element
// means success, possibly with warnings after it.
void check(const db::FbApi&, const ISC_STATUS* st) {
  if (st[0] == 1 && st[1] != 0) throw std::runtime_error("ISC call failed");
}

// The caller owns the returned handle and has to detach it.
isc_db_handle raw_attach(const std::string& path) {
  // After the version byte, each entry is a tag, a length byte and that many characters: 6 for the
  // user, 4 for UTF8. A length that disagrees with its text would shift the reading of all that
  // follows.
  static const std::string dpb = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A',
                                  isc_dpb_lc_ctype, 4, 'U', 'T', 'F', '8', isc_dpb_password, 9,
                                  'm', 'a', 's', 't', 'e', 'r', 'k', 'e', 'y'};
  const db::FbApi& api = db::fb_api();
  ISC_STATUS_ARRAY st;
  // The client library accepts only a zero handle for a new attachment.
  isc_db_handle dbh = 0;
  api.isc_attach_database(st, 0, path.c_str(), &dbh, static_cast<short>(dpb.size()), dpb.data());
  check(api, st);
  return dbh;
}

// The floor: attach, one cursor, every column copied into strings, blobs read whole.
size_t raw_fetch(const std::string& path) {
  const db::FbApi& api = db::fb_api();
  ISC_STATUS_ARRAY st;
  isc_db_handle dbh = raw_attach(path);
  isc_tr_handle tr = 0;
  isc_stmt_handle stmt = 0;
  // Read committed with record versions, waiting at most 5 seconds for a lock; the 1 before the 5
  // is that value's length in bytes.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait, isc_tpb_lock_timeout, 1, 5};
  api.isc_start_transaction(st, &tr, 1, &dbh, static_cast<unsigned short>(sizeof tpb), tpb);
  check(api, st);
  std::vector<char> sqlda_buf(XSQLDA_LENGTH(12));
  auto* out = reinterpret_cast<XSQLDA*>(sqlda_buf.data());
  out->version = SQLDA_VERSION1;
  out->sqln = 12;
  api.isc_dsql_allocate_statement(st, &dbh, &stmt);
  // Length 0 means the SQL is null-terminated, and 3 is the dialect. Passing the descriptor here
  // fills in the column types and lengths, which the buffers below are sized from.
  api.isc_dsql_prepare(st, &tr, &stmt, 0, kSelect, 3, out);
  check(api, st);
  std::vector<std::vector<char>> bufs(12);
  std::vector<short> inds(12);
  for (int i = 0; i < 12; ++i) {
    // For a VARCHAR, sqllen leaves out the two-byte length prefix. With sqllen 200 the value needs
    // up to 202 bytes and gets 208.
    bufs[i].resize(static_cast<size_t>(out->sqlvar[i].sqllen) + 8);
    out->sqlvar[i].sqldata = bufs[i].data();
    out->sqlvar[i].sqlind = &inds[i];
  }
  api.isc_dsql_execute(st, &tr, &stmt, 1, nullptr);
  check(api, st);
  size_t bytes = 0;
  std::vector<char> seg(65535);
  std::vector<std::vector<std::string>> rows;  // the caller gets every row, as list_bekleme gives them
  // Zero means a row has arrived; any other code, such as 100 after the last row, ends the loop.
  while (api.isc_dsql_fetch(st, &stmt, 1, out) == 0) {
    std::vector<std::string>& row = rows.emplace_back(12);
    for (int i = 0; i < 12; ++i) {
      XSQLVAR& v = out->sqlvar[i];
      // A negative indicator marks NULL. The buffer then holds no value for this row, so the
      // string stays empty.
      if (inds[i] < 0) continue;
      // The lowest bit of sqltype only says whether the column is nullable; it is masked off to
      // compare the type itself.
      switch (v.sqltype & ~1) {
        case SQL_VARYING: row[i].assign(v.sqldata + 2, *reinterpret_cast<unsigned short*>(v.sqldata)); break;
        // The row carries just the blob's 8-byte id, so the content takes its own open, read and
        // close.
        case SQL_BLOB: {
          isc_blob_handle blob = 0;
          api.isc_open_blob2(st, &dbh, &tr, &blob, reinterpret_cast<ISC_QUAD*>(v.sqldata), 0, nullptr);
          unsigned short got = 0;
          for (;;) {
            ISC_STATUS rc = api.isc_get_segment(st, &blob, &got, 65535, seg.data());
            // isc_segment means the buffer filled before the segment ended: the part is kept and
            // reading goes on. End of blob leaves the loop here.
            if (rc != 0 && rc != isc_segment) break;
            row[i].append(seg.data(), got);
          }
          api.isc_close_blob(st, &blob);
          break;
        }
        // Numbers and dates are copied as their raw bytes, with no conversion to text.
        default: row[i].assign(v.sqldata, static_cast<size_t>(v.sqllen));
      }
      bytes += row[i].size();
    }
  }
  // The order matters: an attachment with an open transaction refuses to detach.
  api.isc_dsql_free_statement(st, &stmt, DSQL_drop);
  api.isc_commit_transaction(st, &tr);
  api.isc_detach_database(st, &dbh);
  return bytes;
}

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

// list_bekleme against the raw fetch of the same 500 rows.
void list_against_raw_fetch(const std::string& path) {
  // Built once, outside the timed closure, whereas raw_fetch attaches and detaches within every
  // run.
  db::FirebirdClient client(store().settings());
  auto list = [&] {
    if (client.list_bekleme(kRows).size() != kRows) fail("list_bekleme: wrong row count");
  };
  auto raw = [&] {
    if (raw_fetch(path) == 0) fail("raw fetch: no rows");
  };
  raw(), list();  // warm caches
  auto m = bench::interleaved_medians({{"raw ISC fetch", raw}, {"list_bekleme", list}}, 21, bench::Clock::thread_cpu);
  for (const auto& [name, t] : m) bench::print_median(std::to_string(kRows) + " rows, " + name, t);
  bench::print_ratio("list_bekleme_500_vs_raw_fetch", m["list_bekleme"], m["raw ISC fetch"], 1.3);
}

// One attach and detach through the program's layer against the raw calls;
// a round holds several, as one takes a few milliseconds.
void attach_against_raw_attach(const std::string& path) {
  constexpr int kAttaches = 10;
  db::FbConnectParams p = store().db.params();
  // raw_attach's parameter block has no forced-writes entry, so this copy leaves the setting out
  // too.
  p.forced_writes.reset();
  auto mine = [&] {
    for (int i = 0; i < kAttaches; ++i) db::open_firebird(p)->close();
  };
  auto raw = [&] {
    const db::FbApi& api = db::fb_api();
    for (int i = 0; i < kAttaches; ++i) {
      ISC_STATUS_ARRAY st;
      isc_db_handle dbh = raw_attach(path);
      api.isc_detach_database(st, &dbh);
    }
  };
  raw(), mine();  // warm caches
  auto m = bench::interleaved_medians({{"raw attach+detach", raw}, {"attach+detach", mine}}, 21,
                                      bench::Clock::thread_cpu);
  // The median covers ten attaches, so it is divided for display: 30 for a round prints as 3. The
  // ratio below needs no division, as both sides hold ten.
  for (const auto& [name, t] : m) bench::print_median(name, t / kAttaches);
  bench::print_ratio("attach_detach_vs_raw", m["attach+detach"], m["raw attach+detach"], 1.3);
}

}  // namespace

int main() {
  const std::string path = store().db.file().string();  // the data built before timing
  // The embedded engine answers in this thread: its CPU clock leaves other
  // processes' turns on a busy machine out of both sides.
  list_against_raw_fetch(path);
  attach_against_raw_attach(path);
  return 0;
}
