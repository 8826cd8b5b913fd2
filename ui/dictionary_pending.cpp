// Stand-ins for the dictionary lookups the menus use, compiled only while the
// dictionary's own implementation is not part of the build.
#if !__has_include("database/dictionary.cpp")
#include <string>

#include "database/dictionary.h"
#include "platform/failure.h"

namespace seeker {

// Answers the menus' lookups by indexing the tables of one global dictionary. A field, key, menu
// or topic outside its table gets a neutral answer instead of a read past the end: empty text, 0,
// a default geometry, or 1 as a start. ValueText builds on ValueListStart.
Dictionary dictionary;
std::string databaseLocation = "C:";

std::string FieldName(int field) {
  if (field < 0 || field >= static_cast<int>(dictionary.fieldNames.size())) return {};
  return dictionary.fieldNames[static_cast<size_t>(field)];
}

int ValueListStart(int field) {
  if (field < 0 || field >= static_cast<int>(dictionary.valueListStart.size())) return 1;
  return field == 0 ? 1 : dictionary.valueListStart[static_cast<size_t>(field)];
}

std::string ValueText(int field, int value) {
  // The lists share one table counted from 1: in a list that starts at 5, value 3 is entry 5 + 3 -
  // 1 = 7.
  int index = ValueListStart(field) + value - 1;
  if (index < 1 || index >= static_cast<int>(dictionary.valueTexts.size())) return {};
  return dictionary.valueTexts[static_cast<size_t>(index)];
}

int EntryTypeOf(int field) {
  if (field < 1 || field >= static_cast<int>(dictionary.entryType.size())) return 0;
  return dictionary.entryType[static_cast<size_t>(field)];
}

int KeyMenu(int key) { return key >= 1 && key <= kFunctionKeys ? dictionary.keyMenu[static_cast<size_t>(key)] : 0; }

// The lowest key wins when several open the same menu.
int MenuKey(int menu) {
  for (int k = 1; k <= kFunctionKeys; ++k)
    if (dictionary.keyMenu[static_cast<size_t>(k)] == menu) return k;
  return 0;
}

MenuGeometry MenuGeometryOf(int menu) {
  return menu >= 1 && menu <= kMaxMenuGeometry ? dictionary.menuGeometry[static_cast<size_t>(menu)] : MenuGeometry{};
}

int HelpTopicStart(int topic) {
  if (topic < 1 || topic >= static_cast<int>(dictionary.helpTopicStart.size())) return 1;
  return dictionary.helpTopicStart[static_cast<size_t>(topic)];
}

const std::string& TitleLine() { return dictionary.titleLine; }

// There is no file to refer to, so Raise must not return here.
RandomFile& HelpFile() { Raise(52); }

}  // namespace seeker
#endif
