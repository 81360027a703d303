// The one check a forms package passes before the engine reads it. Drivers publish forms the
// engine cannot trust: a zero or overlong opcode length, a field beyond a short opcode, a list
// count larger than its opcode, a width that does not exist or scopes nested deeper than the
// engine follows. Such a form set is refused whole and the others still show.
#pragma once

#include <cstddef>

#include "platform/base/bytes.h"
#include "platform/base/result.h"

namespace vorn::engine {

// Checks a forms package, its 4-byte header included, that begins with a FORM_SET. The result is
// the number of bytes its form sets take, up to and including the END of the last sound FORM_SET;
// anything behind that is not walked. EFI_VOLUME_CORRUPTED when the first form set is malformed.
Result<size_t> IfrFormsPackageCheck(Bytes package);

}  // namespace vorn::engine
