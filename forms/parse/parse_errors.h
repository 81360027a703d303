// The message a parse limit raises: a box titled " Unrecoverable Error" that closes by itself
// after 20 seconds, else a line on the console. Parsing goes on after it.
#pragma once

#include <string_view>

namespace vorn::engine {

void ParseErrorBox(std::u16string_view message);

}  // namespace vorn::engine
