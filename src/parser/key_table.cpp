/*
 * Doubles the key table's index and refiles each entry; positions in entries_ stay the same.
 */
#include "parser/key_table.h"

namespace qorvel::parser {

void KeyTable::grow() {
  index_.assign(index_.size() * 2, -1);
  // 1024 slots use the top 10 hash bits, 2048 the top 11.
  --shift_;
  size_t mask = index_.size() - 1;
  for (size_t f = 0; f < entries_.size(); ++f) {
    size_t i = static_cast<size_t>(entries_[f].words.hash() >> shift_);
    while (index_[i] >= 0) i = (i + 1) & mask;
    index_[i] = static_cast<int32_t>(f);
  }
}

}  // namespace qorvel::parser
