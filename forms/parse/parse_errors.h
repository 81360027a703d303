// The message a parse limit raises: shown by the front end for a while, else written to the
// console. Parsing goes on after it.
#pragma once

#include <string_view>

namespace vorn::engine {

void ParseErrorBox(std::u16string_view message);

}  // namespace vorn::engine
