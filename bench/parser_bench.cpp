// Product-list reading, block removal and document totals, each against a
// plain memchr pass over the same bytes, the two measured in turn round after
// round and each taken as its median, so that a ratio holds on a busy machine.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "parser/dataset.h"
#include "parser/iskonto.h"
#include "interleaved.h"

using namespace qorvel::parser;

namespace {

// One product block of about a hundred fields, as a live POS writes them.
std::string product_block(int n, std::string_view sep, std::mt19937& rng) {
  // Draws from 0 to hi, both ends included. The generator is passed by reference, so each draw
  // moves it on and successive blocks get different values.
  auto num = [&](int hi) { return std::to_string(std::uniform_int_distribution<int>(0, hi)(rng)); };
  std::string b = "[RecNo" + std::to_string(n) + "]" + std::string(sep);
  // Every field ends with the separator, the last one too, so the next block's header or the
  // closing tag follows directly.
  auto field = [&](std::string_view k, const std::string& v) {
    b.append(k).append("=").append(v).append(sep);
  };
  field("BLKODU", std::to_string(n));
  field("STOKKODU", "STK" + num(99999));
  field("BARKODU", "869" + num(999999999));
  field("STOK_ADI", "URUN^BADI^B" + num(999));
  field("MIKTARI", num(9) + "," + num(999));
  field("BIRIMI", "ADET");
  field("KDV_ORANI", "20");
  field("KPB_KDV_HARICFY", num(999) + "," + num(99));
  field("KPB_KDV_DAHILFY", num(999) + "," + num(99));
  field("KPB_KDV_DAHILTUTAR", num(9999) + "," + num(99));
  field("ISK_ORAN_1", "0");
  field("KPB_ARA_TUTAR", num(9999) + "," + num(99));
  // With the 12 fields above, these 88 bring the block to 100.
  for (int k = 0; k < 88; ++k) {
    std::string key = "ALAN_" + std::to_string(k) + (k % 3 ? "_TUTAR" : "");
    // The test for 5 comes first, so k = 35 is empty although 7 divides it too. Of the 88 values
    // 18 are empty, 10 are text and 60 are numbers.
    field(key, k % 5 == 0 ? std::string() : k % 7 == 0 ? "ACIKLAMA METNI " + num(99) : num(99999));
  }
  return b;
}

// Products are numbered from 1, and the removal case in main picks its blocks by those numbers.
std::string record(int products, std::string_view sep, std::mt19937& rng) {
  std::string s = "<[ProductList]>" + std::string(sep);
  for (int i = 1; i <= products; ++i) s += product_block(i, sep, rng);
  return s + "</[ProductList]>";
}

struct Corpus {
  std::vector<std::string> records;
  size_t bytes = 0;
};

// Built on the first call for a form, then kept. Each form starts again from seed 7 and the
// separator takes no part in the draws, so the three corpora differ only in their separators.
// References stay good because a std::map never moves its elements.
const Corpus& corpus(int form) {
  static std::map<int, Corpus> cache;
  auto it = cache.find(form);
  if (it != cache.end()) return it->second;
  std::string_view sep = form == 0 ? CRLF : form == 1 ? CTRL_B : CARET_B;
  std::mt19937 rng(7);
  Corpus c;
  for (int r = 0; r < 500; ++r) {
    c.records.push_back(record(20, sep, rng));
    c.bytes += c.records.back().size();
  }
  return cache.emplace(form, std::move(c)).first->second;
}

const std::string& record40() {
  static const std::string text = [] {
    std::mt19937 rng(11);
    return record(40, CRLF, rng);
  }();
  return text;
}

// The generated keys and values hold no 0x7f byte, so the search does not stop early in them.
size_t memchr_pass(const std::vector<std::string>& texts) {
  size_t found = 0;
  for (const auto& t : texts) found += std::memchr(t.data(), '\x7f', t.size()) != nullptr;
  return found;
}

// Summing the sizes makes the result depend on every parse.
size_t parse_all(const std::vector<std::string>& texts) {
  size_t products = 0;
  for (const auto& t : texts) products += parse_dataset(t).size();
  return products;
}

volatile size_t g_sink;  // keeps every result alive

// The loop stops one short of the end, so a trailing --rounds without a value is ignored and gives
// 21. A value of 5, or one that is no number, becomes 15.
int round_count(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--rounds") return std::max(15, std::atoi(argv[i + 1]));
  return 21;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = round_count(argc, argv);
  const char* forms[] = {"crlf", "ctrl_b", "caret_b"};
  for (int f = 0; f < 3; ++f) {
    // Fetched before the measurement, so building the corpus is not timed.
    const Corpus& c = corpus(f);
    auto m = qorvel::bench::interleaved_medians({{"floor", [&] { g_sink = memchr_pass(c.records); }},
                                                 {"parse", [&] { g_sink = parse_all(c.records); }}},
                                                rounds, qorvel::bench::Clock::thread_cpu);
    std::printf("  %s: memchr %.3f ms, parse_dataset %.3f ms over %zu bytes\n", forms[f], m["floor"] * 1e3,
                m["parse"] * 1e3, c.bytes);
    qorvel::bench::print_ratio(std::string("parse_dataset_") + forms[f] + "_vs_memchr", m["parse"], m["floor"], 25);
  }
  const std::vector<std::string> one{record40()};
  // Parsed once here, so the totals case times the arithmetic alone.
  const auto products = parse_dataset(record40());
  AltIskonto isk;
  // Both fields state one discount: 10 percent off leaves a factor of 0.9.
  isk.oran = 10;
  isk.factor = 0.9;
  // A single record makes far shorter samples than 500 do, hence twenty times the rounds: 420 by
  // default.
  auto m = qorvel::bench::interleaved_medians(
      {{"floor", [&] { g_sink = memchr_pass(one); }},
       {"remove", [&] { g_sink = remove_recnos_from_dataset(record40(), {2, 17, 33}).size(); }},
       {"totals", [&] { g_sink = static_cast<size_t>(compute_iskonto_totals(products, isk).genel); }}},
      rounds * 20, qorvel::bench::Clock::thread_cpu);
  std::printf("  remove_recnos_from_dataset, 40 products: %.1fx memchr\n", m["remove"] / m["floor"]);
  std::printf("  compute_iskonto_totals, 40 products: %.1fx memchr\n", m["totals"] / m["floor"]);
  return 0;
}
