/*
 * Keeps pairs of object addresses in two parallel vectors and finds a key by a linear scan, so
 * each lookup takes time in proportion to the number of pairs.
 */
#include "KnKeyValueList.h"

TKKeyValueList::TKKeyValueList() = default;

TKKeyValueList::~TKKeyValueList() = default;

int TKKeyValueList::IndexOfKey(const TKGeometryObject* Key) const
{
  for (size_t i = 0; i < FKeys.size(); ++i)
    if (FKeys[i] == Key)
      return int(i);
  return -1;
}

void TKKeyValueList::SetValue(const TKGeometryObject* Key, TKGeometryObject* Value)
{
  const int index = IndexOfKey(Key);
  if (index >= 0)
  {
    if (Value)
      FValues[size_t(index)] = Value;
    else
    {
      // Both lists lose the same position, so the later pairs stay matched.
      FKeys.erase(FKeys.begin() + index);
      FValues.erase(FValues.begin() + index);
    }
  }
  else if (Value)
  {
    FKeys.push_back(Key);
    FValues.push_back(Value);
  }
}

TKGeometryObject* TKKeyValueList::GetValue(const TKGeometryObject* Key) const
{
  const int index = IndexOfKey(Key);
  return index >= 0 ? FValues[size_t(index)] : nullptr;
}
