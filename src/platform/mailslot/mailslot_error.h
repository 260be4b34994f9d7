#pragma once
// The errors of the mailslot stand-in: creating or reading a mailslot, and writing to one.
#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(EMailslotError, Exception);
QUENLAR_DECLARE_EXCEPTION(EMailslotServerError, EMailslotError);
QUENLAR_DECLARE_EXCEPTION(EMailslotClientError, EMailslotError);

}  // namespace quenlar
