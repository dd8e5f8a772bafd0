/*
 * Feeds hand-written dataset text to parse_dataset and checks the typed fields, the raw key list
 * and the block numbers of the products that come back. Several tests have no fixed answer but
 * compare two readings of equivalent text: separators against spaces, and a block inside a list
 * against the same block alone. They therefore lean on product equality covering whatever the
 * parser fills in. The last tests leave parsing behind and check the price helpers and the
 * separator detection built on the same data.
 */
#include "parser/dataset.h"

#include <gtest/gtest.h>

#include <string>

using namespace qorvel::parser;

namespace {

// Puts the separator after every part, the last one included, so a body built here ends in a
// separator. An empty first part yields a leading separator: sep "^B" with {"", "A=1"} gives
// "^BA=1^B".
std::string joined(std::string_view sep, std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto p : parts) out.append(p).append(sep);
  return out;
}

}  // namespace

TEST(ParseDataset, ThreeSeparatorFormsReadAlike) {
  std::string name_sep;
  for (std::string_view sep : {CTRL_B, CARET_B, CRLF}) {
    // STOK_ADI holds a literal "^B" in all three rounds, also where fields are split by 0x02 or a
    // line break. KIRMIZI has no "=" after it, so even in the "^B" round it must stay in the
    // value, with a space in place of the mark.
    std::string text = "<[ProductList]>" +
                       joined(sep, {"[RecNo1]", "BLKODU=1", "STOKKODU=A1", "BARKODU=869",
                                    "STOK_ADI=ELMA^BKIRMIZI", "MIKTARI=2,5", "BIRIMI=KG",
                                    "KDV_ORANI=20", "KPB_KDV_HARICFY=10", "KPB_KDV_DAHILFY=12",
                                    "KPB_KDV_DAHILTUTAR=30"}) +
                       "</[ProductList]>";
    auto products = parse_dataset(text);
    ASSERT_EQ(products.size(), 1u) << sep;
    const BeklemeProduct& p = products[0];
    EXPECT_EQ(p.rec_no, 1);
    EXPECT_EQ(p.stok_kodu, "A1");
    EXPECT_EQ(p.barkodu, "869");
    EXPECT_EQ(p.stok_adi, "ELMA KIRMIZI") << sep;
    EXPECT_EQ(p.miktari, 2.5);
    EXPECT_EQ(p.birimi, "KG");
    EXPECT_EQ(p.kdv_orani, 20);
    EXPECT_EQ(p.kpb_kdv_haricfy, 10);
    EXPECT_EQ(p.kpb_kdv_dahilfy, 12);
    EXPECT_EQ(p.kpb_kdv_dahiltutar, 30);
    ASSERT_TRUE(p.raw);
    // Counts the ten KEY=value parts above; the [RecNo1] marker is not a field and must not appear
    // here.
    EXPECT_EQ(p.raw->size(), 10u);
    // Raw fields keep the order of the text, so position 0 is the first key written.
    EXPECT_EQ(p.raw->at(0).first, "BLKODU");
    // Both a stock code (A1) and a barcode (869) are present, and the barcode wins.
    EXPECT_EQ(p.lookup_code(), "869");
    EXPECT_EQ(parse_dataset(text), products);
  }
}

// 0x02 and "^B" read exactly as one space each, wherever they stand.
TEST(ParseDataset, SeparatorsReadAsSpaces) {
  // Builds the reference text. Each "^B" becomes exactly one space, so runs of marks keep their
  // length and the comparison also covers repeated white space.
  auto spaced = [](std::string s) {
    // The search restarts from the beginning after each replacement; it ends because a space put
    // in place of "^B" cannot form a new "^B".
    for (size_t p; (p = s.find("^B")) != std::string::npos;) s.replace(p, 2, " ");
    for (char& c : s) c = c == '\x02' ? ' ' : c;
    return s;
  };
  const std::string cases[] = {
      "^B[RecNo1]^BSTOK_ADI=^BA^BB^B^BMIKTARI=2^B",
      "[RecNo1]\x02STOK_ADI=\x02A\x02\x02B\x02BIRIMI=\x02",
      "[RecNo1]^^BX=1^B^^B=2^BBY=3",
      "[RecNo1]a^BBKEY=1 x^B^BC=\xc2\xa0^B",
      "x:[^Bq;^BZ=1",
      "8^B=T=",
      "8^BBX=T=",
      "^B^B\x02",
      "<[ProductList]>^B[RecNo1]A=1^B</[ProductList]>^B",
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_dataset(c), parse_dataset(spaced(c))) << c;
    // Only the text made of nothing but separators may give no product. Without this check two
    // empty results would compare equal above and hide a parser that reads nothing.
    EXPECT_EQ(parse_dataset(c).empty(), c == "^B^B\x02") << c;
  }
  auto p = parse_dataset(cases[0]);
  // The value is trimmed at both ends while the single mark between A and B stays as one space.
  EXPECT_EQ(p[0].stok_adi, "A B");
  EXPECT_EQ(p[0].miktari, 2);
  // In "^BBY=3" the mark takes the first B only, so the key is BY and not BBY.
  EXPECT_EQ(parse_dataset(cases[2])[0].raw_value("BY"), "3");
}

// Blocks of one list mostly repeat the first block's keys; each block reads
// exactly as it reads alone, whether it keeps to those keys, strays from them
// part way, or holds text that looks like a key.
TEST(ParseDataset, BlocksReadAsTheyReadAlone) {
  const std::string first = "BLKODU=1 STOKKODU=A BARKODU=869 STOK_ADI=ELMA^BKIRMIZI MIKTARI=2";
  // The first three keep the key order of the first block, stop early or add a key at the end. The
  // others reorder, repeat or insert keys, change letter case, or put stray words, control bytes
  // and key-like text into values. One literal is split before BARKODU because a hex escape would
  // otherwise swallow the B as a further digit.
  const std::string variants[] = {
      "BLKODU=2 STOKKODU=B BARKODU=870 STOK_ADI=ARMUT MIKTARI=3,5",
      "BLKODU=3 STOKKODU=C BARKODU=871",
      "BLKODU=4 STOKKODU=D BARKODU=872 STOK_ADI=E MIKTARI=1 BIRIMI=KG",
      "BLKODU=5 BARKODU=873 STOKKODU=F",
      "BLKODU=6 STOKKODU=G STOKKODU=H BARKODU=874",
      "BLKODU=7 STOKKODU=I J BARKODU=875",
      "BLKODU=8 STOKKODU=K Y=1 BARKODU=876",
      "BLKODU=9 STOKKODU=L^BBARKODU=877^B^BSTOK_ADI=^B",
      "BLKODU=10 STOKKODU=M\xc2\xa0" "BARKODU=878\xe3\x80\x80",
      "BLKODU=11 stokkodu=N BARKODU=879",
      "BLKODU=12 STOKKODU=O^BB=1 BARKODU=880",
      "BLKODU=13 STOKKODU=P\x01 BARKODU=\x01",
      "BLKODU=14 STOKKODU= \x02 BARKODU=STOK_ADI= STOK_ADI=A=B",
      "BLKODU=15 STOKKODU=Q BARKODU=^BX MIKTARI=",
  };
  for (std::string_view sep : {CTRL_B, CARET_B, CRLF}) {
    // Takes its argument by value and swaps each plain space for the separator under test. The
    // loop ends because none of the three separators contains a space.
    auto with_sep = [&](std::string s) {
      for (size_t p; (p = s.find(' ')) != std::string::npos;) s.replace(p, 1, sep);
      return s;
    };
    std::vector<std::string> bodies;
    for (const std::string& v : variants) {
      bodies.push_back(with_sep(first));  // the layout the next one is read against
      bodies.push_back(with_sep(v));
    }
    // Every variant directly follows a copy of the first block, so anything the parser carries
    // over from one block to the next would come from that known layout.
    std::string list = "<[ProductList]>";
    for (size_t i = 0; i < bodies.size(); ++i)
      list += "[RecNo" + std::to_string(i + 1) + "]" + joined(sep, {"", bodies[i]});
    auto all = parse_dataset(list + "</[ProductList]>");
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(all.size(), bodies.size()) << sep;
    for (size_t i = 0; i < bodies.size(); ++i) {
      // The number is the same as in the list so that rec_no matches too. Envelope and surrounding
      // separators are left out here, which means they must have no effect on the fields.
      auto alone = parse_dataset("[RecNo" + std::to_string(i + 1) + "]" + bodies[i]);
      ASSERT_EQ(alone.size(), 1u) << bodies[i];
      EXPECT_EQ(all[i], alone[0]) << bodies[i];
    }
  }
}

TEST(ParseDataset, NumbersAndDefaults) {
  struct Case {
    std::string fields;
    double miktari;
    double kdv;
    std::string birimi;
  };
  // A quantity that cannot be read falls back to 1, a VAT rate to 0, and an empty or absent unit
  // to ADET. Infinity and nan count as unreadable, and so does "1.234,50" with both a dot and a
  // comma, while "2,5" reads as 2.5.
  const Case cases[] = {
      {"MIKTARI=2,5 KDV_ORANI=8", 2.5, 8, "ADET"},
      {"MIKTARI=abc KDV_ORANI=x", 1.0, 0, "ADET"},
      {"MIKTARI=1e999 KDV_ORANI=-1e999", 1.0, 0, "ADET"},
      {"MIKTARI=nan KDV_ORANI=inf", 1.0, 0, "ADET"},
      {"MIKTARI=1.234,50 BIRIMI=", 1.0, 0, "ADET"},
      {"MIKTARI= 3e2 BIRIMI=  PK ", 300, 0, "PK"},
      {"MIKTARI=-2 KDV_ORANI=+1", -2, 1, "ADET"},
      // Too small for a double reads as the nearest double, 0 or a subnormal.
      {"MIKTARI=1e-400 KDV_ORANI=2e-324", 0, 0, "ADET"},
      {"MIKTARI=-1e-400 KDV_ORANI=5e-324", 0, 4.9406564584124654e-324, "ADET"},
      {"MIKTARI=0,00001e-320 KDV_ORANI=1000e-99999999999999999999", 0, 0, "ADET"},
      {"MIKTARI=0.0000001e-400 KDV_ORANI=100000e-330", 0, 0, "ADET"},
      // Too large stays unreadable, also with a negative exponent.
      {"MIKTARI=1000000000000000000000000000000e300 KDV_ORANI=1e99999999999999999999", 1.0, 0, "ADET"},
  };
  for (const auto& c : cases) {
    auto products = parse_dataset("[RecNo1] STOKKODU=X " + c.fields);
    ASSERT_EQ(products.size(), 1u) << c.fields;
    EXPECT_EQ(products[0].miktari, c.miktari) << c.fields;
    // Compared exactly on purpose of the tiny values: EXPECT_DOUBLE_EQ accepts a distance of 4
    // representable steps, and the smallest subnormal is one step from 0, so it would accept
    // either for the other.
    EXPECT_EQ(products[0].kdv_orani, c.kdv) << c.fields;
    EXPECT_EQ(products[0].birimi, c.birimi) << c.fields;
  }
}

TEST(ParseDataset, KeysValuesAndBlocks) {
  // Key starts only at the body start or after white space; "=" elsewhere belongs to the value.
  auto p = parse_dataset("[RecNo1]STOK_ADI=A=B x=1")[0];
  EXPECT_EQ(p.stok_adi, "A=B");
  EXPECT_EQ(p.raw_value("X"), "1");
  p = parse_dataset("[recno7] stok_adi=X Y=Z\u00a0birimi=KOLI")[0];
  // Marker and keys match in any letter case, and the no-break space before birimi separates
  // fields like an ordinary space.
  EXPECT_EQ(p.rec_no, 7);
  EXPECT_EQ(p.stok_adi, "X");
  EXPECT_EQ(p.raw_value("Y"), "Z");
  EXPECT_EQ(p.birimi, "KOLI");
  // A repeated key keeps its first place and takes the later value.
  p = parse_dataset("[RecNo1] A=1 STOKKODU=S A=2")[0];
  ASSERT_TRUE(p.raw);
  EXPECT_EQ(p.raw->size(), 2u);
  EXPECT_EQ(p.raw->at(0), RawFields::Entry("A", "2"));
  // Without a proper key start the loose reading finds a KEY= after the last "[".
  p = parse_dataset("[RecNo3] x:[y;STOKKODU=Q R")[0];
  EXPECT_EQ(p.rec_no, 3);
  EXPECT_EQ(p.stok_kodu, "Q R");
  // The last "[" here stands after the "=", leaving just "z" behind it, so no key is found.
  EXPECT_TRUE(parse_dataset("[RecNo1] x:[y;STOK=Q[z").empty());
  // Here the last "[" splits the word itself, and the key is what follows it: KODU, not STOK[KODU.
  EXPECT_EQ(parse_dataset("[RecNo1] x:[y;STOK[KODU=Q")[0].raw_value("KODU"), "Q");
  // No envelope and no marker: one product numbered 1; markers without fields: none.
  auto one = parse_dataset("junk STOKKODU=Z");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].rec_no, 1);
  EXPECT_TRUE(parse_dataset("<[ProductList]>[RecNo1] [RecNo2] x </[ProductList]>").empty());
  EXPECT_TRUE(parse_dataset(std::nullopt).empty());
  EXPECT_TRUE(parse_dataset(" \r\n\t ").empty());
  // Text outside the envelope is not read; a closing tag before the opening one keeps all.
  auto outside = parse_dataset("[RecNo9] A=1 <[ProductList]>[RecNo1] B=2</[ProductList]>");
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].rec_no, 1);
  EXPECT_EQ(parse_dataset("</[ProductList]>[RecNo9] A=1 <[ProductList]>").size(), 1u);
  // Block numbers read in full; beyond 64 bits as the largest 64-bit number.
  EXPECT_EQ(parse_dataset("[RecNo99999999999] A=1")[0].rec_no, 99999999999);
  // The largest 64-bit number itself is still in range; the twenty-digit number below is the one
  // that gets capped.
  EXPECT_EQ(parse_dataset("[RecNo9223372036854775807] A=1")[0].rec_no, INT64_MAX);
  EXPECT_EQ(parse_dataset("[RecNo99999999999999999999] A=1")[0].rec_no, INT64_MAX);
}

TEST(ParseDataset, NeverFailsOnHostileBytes) {
  // The explicit length is needed because the text contains a zero byte, at which the plain
  // constructor would stop. If the literal changes, 19 must change with it.
  std::string nul("[RecNo1] A=\0B\xff\xfe C=\xc3", 19);
  auto p = parse_dataset(nul);
  ASSERT_EQ(p.size(), 1u);
  // The zero byte and the invalid UTF-8 bytes come through unchanged in the raw value.
  EXPECT_EQ(p[0].raw_value("A"), std::string_view("\0B\xff\xfe", 4));
  std::string big(4 << 20, 'x');
  EXPECT_TRUE(parse_dataset(big).empty());
  // A single "=" turns the first 100 letters into a key, so the same 4 MiB now hold one field.
  big[100] = '=';
  EXPECT_EQ(parse_dataset(big).size(), 1u);
  std::string brackets(1 << 20, '[');
  EXPECT_TRUE(parse_dataset(brackets).empty());
}

TEST(ProductPrices, UnitPricesAndLineTotals) {
  struct Case {
    double miktari, kdv, haricfy, dahilfy, dahiltutar;
    double unit_dahil, unit_haric, line;
  };
  // A stated VAT-inclusive unit price goes before one derived from the line total: with 60 and a
  // total of 100 for 2 pieces the unit is 60, yet the line stays 100. Without it the unit is 100 /
  // 2 = 50, and 50 / 1.2 is kept to six places as 41.666667. Quantity 0 gives a unit price of 0
  // instead of a division, and a negative quantity gives a line total of 0 rather than -22.
  const Case cases[] = {
      {3, 20, 10, 0, 0, 12, 10, 36},
      {2, 20, 0, 0, 100, 50, 41.666667, 100},
      {2, 20, 0, 60, 100, 60, 50, 100},
      {2, 0, 0, 60, 0, 60, 60, 120},
      {0, 10, 0, 0, 50, 0, 0, 50},
      {-2, 10, 0, 11, 0, 11, 10, 0},
      {1, 18, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    BeklemeProduct p;
    p.miktari = c.miktari;
    p.kdv_orani = c.kdv;
    p.kpb_kdv_haricfy = c.haricfy;
    p.kpb_kdv_dahilfy = c.dahilfy;
    p.kpb_kdv_dahiltutar = c.dahiltutar;
    EXPECT_DOUBLE_EQ(product_unit_kdv_dahil(p), c.unit_dahil) << c.miktari << " " << c.dahilfy;
    EXPECT_DOUBLE_EQ(product_unit_kdv_haric(p), c.unit_haric) << c.miktari << " " << c.dahilfy;
    EXPECT_DOUBLE_EQ(product_line_total(p), c.line) << c.miktari << " " << c.dahilfy;
  }
  auto products = parse_dataset(
      "[RecNo1] KPB_KDV_DAHILTUTAR=10,005 [RecNo2] KPB_KDV_DAHILTUTAR=0,001 MIKTARI=1");
  // 10.005 + 0.001 = 10.006, which rounds to 10.01. The first block has no MIKTARI and counts as
  // one piece.
  EXPECT_EQ(compute_toplam(products), 10.01);
}

TEST(DetectSeparator, FirstMatchWins) {
  struct Case {
    std::string text;
    std::string want;
  };
  // A real 0x02 wins wherever it stands, even after a line break. "^B" is chosen when it sits
  // between a field and the next KEY=; in ELMA^BKIRMIZI no "=" follows the word, so the line break
  // decides. A lone "\n" also reports "\r\n", and text with no match falls back to 0x02. The first
  // literal is split so that the C is not read as part of the hex escape.
  const Case cases[] = {
      {"A=1\r\nB=2\x02" "C=3", "\x02"},
      {"[RecNo1]\r\nA=1^BB=2", "^B"},
      {"STOK_ADI=ELMA^BKIRMIZI\r\nB=2", "\r\n"},
      {"A=1\nB=2", "\r\n"},
      {"^BA=1 B=2", "\x02"},
      {"A=1^B=2", "\x02"},
      {"", "\x02"},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_dataset_separator(c.text), c.want) << c.text;
}
