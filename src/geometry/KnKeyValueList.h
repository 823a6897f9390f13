#pragma once
// A map from one geometry object to another, by identity: the deep copy of a geometry uses
// it to find the new object made for an old one. Neither side is owned.

#include "KnGeometryObject.h"

#include <unordered_map>

class TKKeyValueList
{
public:
  TKKeyValueList();
  ~TKKeyValueList();

  TKKeyValueList(const TKKeyValueList&) = delete;
  TKKeyValueList& operator=(const TKKeyValueList&) = delete;

  // A present Key gets Value, or loses its pair when Value is null; an
  // absent Key is appended with a non-null Value and ignored with a null one.
  void SetValue(const TKGeometryObject* Key, TKGeometryObject* Value);
  // The value of Key; null when Key is absent.
  TKGeometryObject* GetValue(const TKGeometryObject* Key) const;
  int Count() const { return int(FPairs.size()); }

private:
  // Keys are unique, so a hash map gives the same answers as a list in constant time: a
  // deep copy of a full geometry looks up tens of thousands of objects.
  std::unordered_map<const TKGeometryObject*, TKGeometryObject*> FPairs;
};
