#pragma once
// The errors of the inventory database layer, apart from the connection so that callers of the
// data module can tell them apart without including the engine's headers.
#include "util/exception.h"

namespace quenlar {

// A failure of the database layer; the message says what SQLite reported and, where it helps,
// the file concerned.
QUENLAR_DECLARE_EXCEPTION(EDatabaseError, Exception);

// The database file is damaged: SQLite's integrity check complained, or the engine found a
// malformed page. The file is left as it was.
QUENLAR_DECLARE_EXCEPTION(EDatabaseCorrupt, EDatabaseError);

}  // namespace quenlar
