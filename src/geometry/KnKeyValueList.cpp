#include "KnKeyValueList.h"

TKKeyValueList::TKKeyValueList() = default;

TKKeyValueList::~TKKeyValueList() = default;

void TKKeyValueList::SetValue(const TKGeometryObject* Key, TKGeometryObject* Value)
{
  if (Value)
    FPairs[Key] = Value;
  else
    FPairs.erase(Key);
}

TKGeometryObject* TKKeyValueList::GetValue(const TKGeometryObject* Key) const
{
  const auto found = FPairs.find(Key);
  return found != FPairs.end() ? found->second : nullptr;
}
