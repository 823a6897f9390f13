#pragma once
// A map from one geometry object to another, by identity: the deep copy of a geometry uses
// it to find the new object made for an old one. Neither side is owned.

#include "KnGeometryObject.h"

#include <cstddef>
#include <vector>

class TKKeyValueList
{
public:
  TKKeyValueList();
  ~TKKeyValueList();

  TKKeyValueList(const TKKeyValueList&) = delete;
  TKKeyValueList& operator=(const TKKeyValueList&) = delete;

  // A present Key (first occurrence) gets Value, or loses its pair when Value is null; an
  // absent Key is appended with a non-null Value and ignored with a null one.
  void SetValue(const TKGeometryObject* Key, TKGeometryObject* Value);
  // The value of the first occurrence of Key; null when Key is absent.
  TKGeometryObject* GetValue(const TKGeometryObject* Key) const;
  int Count() const { return int(FKeys.size()); }

private:
  int IndexOfKey(const TKGeometryObject* Key) const;

  // Parallel lists of equal length.
  std::vector<const TKGeometryObject*> FKeys;
  std::vector<TKGeometryObject*> FValues;
};
