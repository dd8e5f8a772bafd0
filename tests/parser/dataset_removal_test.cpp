/*
 * Tests cutting numbered blocks out of a stored product list, and the check that a block's marker
 * and BLKODU agree. Tables of literal texts fix the edge cases. After them a seeded generator
 * builds random lists as a Model, which is rendered once as stored text and once as the expected
 * result; the cut must match the latter byte for byte, pass the check and parse back to the kept
 * products.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "parser/dataset.h"

using namespace qorvel::parser;

namespace {

// The third block puts ESKI_BLKODU before BLKODU, so a plain search for BLKODU= would find 9
// instead of 3. pre and post lie outside the envelope and must survive a cut.
const std::string kThreeBlocks =
    "pre<[ProductList]>\r\n[RecNo1]\r\nBLKODU=1\r\nSTOKKODU=A\r\n"
    "[RecNo2]\r\nBLKODU=2\r\nSTOKKODU=B\r\n"
    "[RecNo3]\r\nESKI_BLKODU=9\r\nBLKODU=3\r\nSTOKKODU=C\r\n</[ProductList]>post";

}  // namespace

TEST(VerifyNumbering, FirstViolationDecides) {
  struct Case {
    std::string text;
    bool ok;
    std::string message;
  };
  // The literal is split after \x02 because B is a hex digit and would be read into the escape.
  // Numbers compare by value, so 007 agrees with 7, and a BLKODU without digits counts as none.
  const Case cases[] = {
      {kThreeBlocks, true, "OK"},
      {"[RecNo1]\x02" "BLKODU=1\x02[recno2]\x02" "BLKODU=1\x02", false,
       "RecNo2 ile BLKODU=1 uyuşmuyor (Wolvox hızlı satış kaydı siler)."},
      {"[RecNo7] BLKODU=007", true, "OK"},
      {"[RecNo07] BLKODU=7", true, "OK"},
      {"[RecNo1] STOKKODU=A", false, "RecNo1 bloğunda BLKODU= yok."},
      {"[RecNo1] BLKODU=x BLKODU=", false, "RecNo1 bloğunda BLKODU= yok."},
      {"no markers BLKODU=1", false, "DATASET içinde RecNo yok."},
      // A field that starts a line wins over an earlier one inside a line.
      {"[RecNo2]\r\nX_BLKODU=5\r\nBLKODU=2", true, "OK"},
      {"[RecNo2]^BX_BLKODU=5^BBLKODU=2", false,
       "RecNo2 ile BLKODU=5 uyuşmuyor (Wolvox hızlı satış kaydı siler)."},
      {"[RecNo1] BLKODU=1 [RecNo2] BLKODU=99999999999999999999", false,
       "RecNo2 ile BLKODU=99999999999999999999 uyuşmuyor (Wolvox hızlı satış kaydı siler)."},
  };
  for (const auto& c : cases) {
    auto [ok, message] = verify_dataset_recno_blkodu(c.text);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
}

TEST(RemoveRecnos, CutsBlocksAndRenumbersWithBlkodu) {
  struct Case {
    std::string stored;
    std::set<int64_t> remove;
    bool renumber;
    std::string want;
  };
  // A new number is the block's position among those left: with 2 removed, block 3 becomes 2 in
  // marker and BLKODU, while ESKI_BLKODU keeps 9. Removing all three also drops the line break
  // before the first.
  const Case cases[] = {
      {kThreeBlocks, {2}, true,
       "pre<[ProductList]>\r\n[RecNo1]\r\nBLKODU=1\r\nSTOKKODU=A\r\n"
       "[RecNo2]\r\nESKI_BLKODU=9\r\nBLKODU=2\r\nSTOKKODU=C\r\n</[ProductList]>post"},
      {kThreeBlocks, {1, 2, 3}, true, "pre<[ProductList]></[ProductList]>post"},
      {kThreeBlocks, {1}, false,
       "pre<[ProductList]>\r\n[RecNo2]\r\nBLKODU=2\r\nSTOKKODU=B\r\n"
       "[RecNo3]\r\nESKI_BLKODU=9\r\nBLKODU=3\r\nSTOKKODU=C\r\n</[ProductList]>post"},
      {kThreeBlocks, {}, true, kThreeBlocks},
      // Without an envelope the result gains one; a lower-case marker is rewritten.
      {"[RecNo1] BLKODU=1 A=1 [recno2] BLKODU=2 A=2", {1}, true,
       "<[ProductList]>[RecNo1] BLKODU=1 A=2</[ProductList]>"},
      // Numbers read in full: only the listed block goes.
      {"[RecNo2147483647] BLKODU=1 A=1 [RecNo2147483648] BLKODU=2 A=2", {2147483647}, true,
       "<[ProductList]>[RecNo1] BLKODU=1 A=2</[ProductList]>"},
      {"[RecNo9223372036854775807] A=1 [RecNo9223372036854775808] A=2", {INT64_MAX}, false,
       "<[ProductList]>[RecNo9223372036854775808] A=2</[ProductList]>"},
      // A block without BLKODU keeps its number: the two always change together.
      {"<[ProductList]>[RecNo1] BLKODU=1 [RecNo2] A=2 [RecNo3] BLKODU=3</[ProductList]>", {1}, true,
       "<[ProductList]>[RecNo2] A=2 [RecNo2] BLKODU=2</[ProductList]>"},
      {"x<[ProductList]>no blocks</[ProductList]>y", {}, true,
       "x<[ProductList]>no blocks</[ProductList]>y"},
      {"x<[ProductList]>no blocks</[ProductList]>y", {1}, true,
       "x<[ProductList]></[ProductList]>y"},
      {"  \r\n", {1}, true, "<[ProductList]></[ProductList]>"},
      {"lead [RecNo1] BLKODU=1 [RecNo2] BLKODU=2", {1}, true,
       "<[ProductList]>lead [RecNo1] BLKODU=1</[ProductList]>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(remove_recnos_from_dataset(c.stored, c.remove, c.renumber), c.want) << c.stored;
  EXPECT_EQ(remove_recnos_from_dataset(std::nullopt, {}), "<[ProductList]></[ProductList]>");
}

// Property: removing any set of blocks from a valid list, in each separator
// form, passes the numbering check, reads back as the remaining products in
// order and changes no byte other than the removed blocks and the numbers.
namespace {

struct ModelBlock {
  std::string marker_word;  // "RecNo" in some letter case
  std::vector<std::string> before_blkodu, after_blkodu;
};

// Holds no block numbers, since render derives them from position; the expected result is then the
// same model with fewer blocks. leading is the text between the opening tag and the first block.
struct Model {
  std::string sep, prefix, leading, suffix;
  std::vector<ModelBlock> blocks;
};

// One number goes into both marker and BLKODU, which keeps the block valid. canonical gives the
// form after a cut, with the marker's letter case normalised.
std::string render_block(const Model& m, const ModelBlock& b, int number, bool canonical) {
  std::string n = std::to_string(number);
  std::string out = "[" + (canonical ? std::string("RecNo") : b.marker_word) + n + "]" + m.sep;
  for (const auto& f : b.before_blkodu) out += f + m.sep;
  out += "BLKODU=" + n + m.sep;
  for (const auto& f : b.after_blkodu) out += f + m.sep;
  return out;
}

// which lists block indexes from 0, while numbers run from 1: indexes 0 and 2 become RecNo1 and
// RecNo2.
std::string render(const Model& m, const std::vector<size_t>& which, bool canonical) {
  std::string out = m.prefix + "<[ProductList]>" + m.leading;
  int n = 0;
  for (size_t i : which) out += render_block(m, m.blocks[i], ++n, canonical);
  return out + "</[ProductList]>" + m.suffix;
}

// One random stream feeds every draw, so adding or reordering a draw changes the lists built after
// it.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string word(std::string_view alphabet, int max_len) {
    std::string s;
    for (int i = below(max_len + 1); i > 0; --i) s += alphabet[below(int(alphabet.size()))];
    return s;
  }

  Model model(std::string sep) {
    Model m;
    m.sep = sep;
    // The alphabets keep chance from forming structure: the prefix has no [ and the suffix no < or
    // R, so neither can hold an envelope tag or a RecNo marker.
    m.prefix = word("ab =\r\n<>", 6);
    m.leading = below(2) ? sep : word(" \r\n", 3);
    m.suffix = word("xy =\r\n[]", 6);
    int n = 1 + below(7);
    for (int i = 0; i < n; ++i) m.blocks.push_back(block(sep, i));
    return m;
  }

 private:
  ModelBlock block(const std::string& sep, int i) {
    ModelBlock b;
    b.marker_word = "RecNo";
    for (char& c : b.marker_word)
      if (below(3) == 0) c = static_cast<char>(c ^ 0x20);
    // In the line form a key ending in BLKODU may come first: the field that
    // starts a line still decides.
    if (sep == "\r\n" && below(2)) b.before_blkodu.push_back("ESKI_BLKODU=" + word("0123456789", 3) + "7");
    b.before_blkodu.push_back("STOKKODU=S" + std::to_string(i));
    // In the line form ^B is plain text inside the name and must not split it; in the ^B form it
    // would be a real separator, hence the space.
    std::string name = "AD" + word("abcXYZ", 4) + (sep == "\r\n" ? "^B" : " ") + "N" + word("=z", 3);
    b.after_blkodu.push_back("STOK_ADI=" + name);
    b.after_blkodu.push_back("MIKTARI=" + std::to_string(1 + below(9)) + "," + std::to_string(below(10)));
    for (int k = below(6); k > 0; --k)
      b.after_blkodu.push_back("F" + std::to_string(k) + "=" + word("0123456789.,=-_q ", 8));
    // Without line starts to go by, the first BLKODU= found decides, so here the decoy may only
    // follow the real field.
    if (sep != "\r\n" && below(2)) b.after_blkodu.push_back("ESKI_BLKODU=" + std::to_string(below(99)));
    return b;
  }

  std::mt19937 rng_;
};

}  // namespace

TEST(RemoveRecnos, PropertyAnySubsetInEverySeparatorForm) {
  Generator gen(20261215);
  for (int iter = 0; iter < 1500; ++iter) {
    for (std::string sep : {std::string(CTRL_B), std::string(CARET_B), std::string(CRLF)}) {
      Model m = gen.model(sep);
      std::vector<size_t> all, kept;
      std::set<int64_t> removed;
      for (size_t i = 0; i < m.blocks.size(); ++i) {
        all.push_back(i);
        if (gen.below(3) == 0) removed.insert(int(i) + 1);
        else kept.push_back(i);
      }
      std::string stored = render(m, all, false);
      // These two stop the test on failure, because before is indexed by block position further
      // down.
      ASSERT_TRUE(verify_dataset_recno_blkodu(stored).first) << stored;
      auto before = parse_dataset(stored);
      ASSERT_EQ(before.size(), m.blocks.size()) << stored;

      std::string result = remove_recnos_from_dataset(stored, removed);
      // With no block left the leading text goes as well.
      if (kept.empty()) {
        EXPECT_EQ(result, m.prefix + "<[ProductList]></[ProductList]>" + m.suffix);
        continue;
      }
      // The call leaves out renumber, so this also fixes its default: numbers run from 1 again.
      ASSERT_EQ(result, render(m, kept, true)) << stored;
      auto check = verify_dataset_recno_blkodu(result);
      EXPECT_TRUE(check.first) << check.second << "\n" << result;
      auto after = parse_dataset(result);
      ASSERT_EQ(after.size(), kept.size()) << result;
      for (size_t j = 0; j < kept.size(); ++j) {
        // The number is held in rec_no and in the raw fields, so both move to the new position
        // before comparing. With indexes 0 and 2 kept, j = 1 takes old product 3 and expects
        // number 2.
        BeklemeProduct want = before[kept[j]];
        want.rec_no = int(j) + 1;
        want.raw->set("BLKODU", std::to_string(j + 1));
        EXPECT_EQ(after[j], want) << result;
      }
    }
  }
}
