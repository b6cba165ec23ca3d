// The 27 exported entry points. Each tests the handle, forwards to the
// instance's slot and turns anything thrown into the function's failure
// value: nothing leaves the library as an exception.
#include <new>

#include "search/vn_search.h"
#include "velnar/vnsearch.h"

namespace Velnar {
namespace {

// The handle has to be the pointer VNSearchCreate gave out: it left there as an IVN_Search*, and a
// void* may only be cast back to the type it was made from.
IVN_Search* Instance(void* handle) { return static_cast<IVN_Search*>(handle); }

// R is deduced from `failure` alone, and the result of `call` is converted to it. Nothing here
// writes to a caller's output arguments, so with a null handle they keep the values they had on
// entry.
template <typename R, typename F>
R Guarded(void* handle, R failure, F&& call) {
  if (handle == nullptr) return failure;
  try {
    return call(Instance(handle));
  } catch (...) {
    return failure;
  }
}

// Guarded for the two calls that report counts: every failure also zeroes both. A plain function
// pointer is enough because the lambdas passed in capture nothing; what they need, the keyword
// included, comes as arguments.
const char16_t* GuardedStart(void* handle, unsigned& resultCount, unsigned& nextCount,
                             const char16_t* (*call)(IVN_Search*, unsigned&, unsigned&, char16_t*),
                             char16_t* keyword) {
  if (handle != nullptr) {
    try {
      return call(Instance(handle), resultCount, nextCount, keyword);
    } catch (...) {
    }
  }
  // Reached by a null handle and by an exception alike. The zeroing comes after the catch so that
  // counts written before the throw do not reach the caller beside a null result.
  resultCount = 0;
  nextCount = 0;
  return nullptr;
}

}  // namespace

void* VNSearchCreate() {
  try {
    // nothrow covers only the allocation, which then yields null; an exception from the
    // constructor still needs the catch. The cast to IVN_Search* comes before the conversion to
    // void* because Instance casts back to exactly that type.
    return static_cast<IVN_Search*>(new (std::nothrow) VNSearch());
  } catch (...) {
    return nullptr;
  }
}

void VNSearchDestroy(void* handle) {
  if (handle == nullptr) return;
  IVN_Search* s = Instance(handle);
  // A throwing Stop must not keep the instance from being deleted, hence a try block of its own.
  // Stop only asks; waiting for a running worker is left to the destructor.
  try {
    s->Stop();
  } catch (...) {
  }
  // Deleting through the interface runs VNSearch's destructor, since the one it overrides is
  // virtual. The handle dangles from here on and must not be passed to any entry point again, this
  // one included.
  delete s;  // destructors do not throw
}

bool VNSearchSetPos(void* h, tagLonLat p) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->SetPos(p); });
}
bool VNSearchGetPos(void* h, tagLonLat& p) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->GetPos(p); });
}
bool VNSearchSetSetting(void* h, SEARCH_SETTING v) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->SetSetting(v); });
}
bool VNSearchGetSetting(void* h, SEARCH_SETTING& v) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->GetSetting(v); });
}
bool VNSearchResultSort(void* h) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->ResultSort(); });
}
bool VNSearchSetCountryID(void* h, unsigned long id) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->SetCountryID(id); });
}
bool VNSearchGetCountryID(void* h, unsigned long& id) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->GetCountryID(id); });
}
bool VNSearchSetAdaInfo(void* h, VN_AdaLevel level, AdaInfo info) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->SetAdaInfo(level, info); });
}
bool VNSearchGetAdaInfo(void* h, VN_AdaLevel& level, AdaInfo& info) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->GetAdaInfo(level, info); });
}
bool VNSearchSetPOICategory(void* h, short c) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->SetPOICategory(c); });
}
bool VNSearchGetPOICategory(void* h, short& c) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->GetPOICategory(c); });
}
bool VNSearchSetRoadInfo(void* h, RoadInfo r) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->SetRoadInfo(r); });
}
bool VNSearchGetRoadInfo(void* h, RoadInfo& r) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->GetRoadInfo(r); });
}
bool VNSearchSetType(void* h, VN_SearchStatusType t) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->SetType(t); });
}
bool VNSearchGetInfo(void* h, SearchInfo& info) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->GetInfo(info); });
}
// The failure value is also the type a new instance starts with. With a null handle `status` is
// left unwritten.
VN_SearchStatusType VNSearchGetStatus(void* h, short& status) {
  return Guarded(h, VN_SEARCH_NONE, [&](IVN_Search* s) { return s->GetStatus(status); });
}
bool VNSearchStop(void* h) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->Stop(); });
}
bool VNSearchReset(void* h) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->Reset(); });
}
short VNSearchGetResult(void* h, SearchResult* results) {
  // Tested ahead of Guarded because the two failures differ here: -1 for a null handle, 0 for an
  // exception.
  if (h == nullptr) return -1;
  return Guarded(h, static_cast<short>(0), [&](IVN_Search* s) { return s->GetResult(results); });
}
short VNSearchGetSingleResult(void* h, SearchResult& result, short index) {
  return Guarded(h, static_cast<short>(-1),
                 [&](IVN_Search* s) { return s->GetSingleResult(result, index); });
}
bool VNSearchStartNormal(void* h, char16_t* keyword, tagLonLat p) {
  return Guarded(h, false, [&](IVN_Search* s) { return s->StartNormal(keyword, p); });
}
// The null keyword only fills GuardedStart's fourth argument; the lambda ignores it.
const char16_t* VNSearchStartAdvanced(void* h, unsigned& resultCount, unsigned& nextCount) {
  return GuardedStart(
      h, resultCount, nextCount,
      [](IVN_Search* s, unsigned& r, unsigned& n, char16_t*) { return s->StartAdvanced(r, n); },
      nullptr);
}
const char16_t* VNSearchStep(void* h, char16_t* keyword, unsigned& resultCount,
                             unsigned& nextCount) {
  // GuardedStart hands the keyword over last, while Step takes it first; the lambda reorders them.
  return GuardedStart(
      h, resultCount, nextCount,
      [](IVN_Search* s, unsigned& r, unsigned& n, char16_t* k) { return s->Step(k, r, n); },
      keyword);
}
int VNSearchGetHouseIDInfo(void* h, HouseIDInfo* info) {
  return Guarded(h, 0, [&](IVN_Search* s) { return s->GetHouseIDInfo(info); });
}
bool VNSearchLonlatNearestInfo(void* h, char mode, int radius, int maxCount) {
  return Guarded(h, false,
                 [&](IVN_Search* s) { return s->LonlatNearestInfo(mode, radius, maxCount); });
}

}  // namespace Velnar
