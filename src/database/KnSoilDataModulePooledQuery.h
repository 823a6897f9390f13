#pragma once
// A query taken from the soil data module's pool for one operation: returned to the pool
// (Close clears Busy) on every path.

#include "KnQuery.h"

class TKPooledQuery
{
public:
  explicit TKPooledQuery(TKQuery& query) : FQuery(query) {}
  ~TKPooledQuery()
  {
    try
    {
      FQuery.Cancel();
      FQuery.Close();
    }
    catch (...)
    {
    }
  }
  TKPooledQuery(const TKPooledQuery&) = delete;
  TKPooledQuery& operator=(const TKPooledQuery&) = delete;

  TKQuery& operator*() const { return FQuery; }
  TKQuery* operator->() const { return &FQuery; }

private:
  TKQuery& FQuery;
};
