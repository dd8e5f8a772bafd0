#pragma once
// Conversion between db::Value and the XSQLVAR buffers of the ISC API.
#include <string>

#include "db/fb_session.h"
#include "db/value.h"

namespace qorvel::db {

// Storage of one input parameter between binding and execution.
struct FbParamSlot {
  std::string data;
  short ind = 0;
};

// Points var at the value. `described` is what the server expects there; texts
// that are not valid UTF-8 are decoded first, texts for blob parameters are
// written as blobs in the session's transaction.
void bind_fb_param(FbSession& session, const XSQLVAR& described, const Value& value, XSQLVAR& var,
                   FbParamSlot& slot);

// Value of a fetched column; blobs are read whole while the attachment is open.
Value read_fb_column(FbSession& session, const XSQLVAR& var);

// Days since 1858-11-17 (the ISC date) and back.
int32_t fb_date_from(const Date& d);
Date fb_date_to(int32_t days);

}  // namespace qorvel::db
