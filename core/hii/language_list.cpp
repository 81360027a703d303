#include "core/hii/language_list.h"

namespace vorn::engine {

std::vector<LanguageRecord>& EngineLanguageList() {
  static std::vector<LanguageRecord> list;
  return list;
}

std::optional<uint16_t> LanguagePosition(std::string_view code) {
  const std::vector<LanguageRecord>& list = EngineLanguageList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].code == code) return uint16_t(i);
  return std::nullopt;
}

}  // namespace vorn::engine
