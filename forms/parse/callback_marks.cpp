#include "forms/parse/callback_marks.h"

namespace vorn::engine {

CallbackMarks& EngineCallbackMarks() {
  static CallbackMarks marks;
  return marks;
}

}  // namespace vorn::engine
