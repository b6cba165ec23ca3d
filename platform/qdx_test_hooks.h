// Test hooks of the map data stand-ins: make chosen calls fail and count
// the calls made, so that a caller's failure branches and release order can
// be tested. Not part of the framework's interface: they exist only in the
// tests' build of the stand-ins, libvnplatform_testing.so (VN_TEST_HOOKS
// defined, platform/CMakeLists.txt). In libvnplatform.so, the installed
// one, QdxHookCall is a constant false that the compiler folds away.
//
// - QdxFailNext(call, n): the next n calls of `call` (a creating or opening
//   call) fail as if the system had refused them; they then do nothing
//   else (no handle made, no file opened, no code page set). Calls of
//   other kinds are not affected. n = 0 cancels.
// - QdxCallCount(call): how many calls of `call` were made since the last
//   QdxResetTestHooks, failed and no-op ones included (a Destroy on an
//   object never created counts too).
// - QdxResetTestHooks(): cancels every pending failure, zeroes the counts.
// All three are thread-safe (atomic counters).
#ifndef VN_PLATFORM_QDX_TEST_HOOKS_H_
#define VN_PLATFORM_QDX_TEST_HOOKS_H_

#include "platform/platform_api.h"

enum class QdxCall : int {
  kFilesCreate,        // QdxFilesCreate
  kFilesOpen,          // QdxFilesOpen
  kConfigFilesHandle,  // QdxCfgConfigFilesHandle
  kFilesDestroy,       // QdxFilesDestroy
  kReaderCreate,       // QdxReaderCreate
  kReaderDestroy,      // QdxReaderDestroy
  kMapReaderCreate,    // Velmap::CMapReader::Create
  kMapReaderDestroy,   // Velmap::CMapReader::Destroy
  kRoamCreate,         // Velmap::CRoam::Create
  kRoamDestroy,        // Velmap::CRoam::Destroy
  kGeocoderCreate,     // Velmap::CGeocoder::Create
  kGeocoderDestroy,    // Velmap::CGeocoder::Destroy
  kCount
};

#ifdef VN_TEST_HOOKS

VN_PLATFORM_API void QdxFailNext(QdxCall call, unsigned count);
VN_PLATFORM_API unsigned QdxCallCount(QdxCall call);
VN_PLATFORM_API void QdxResetTestHooks();

// Internal to the stand-ins: counts a call of `call` and answers true when
// it is to fail.
bool QdxHookCall(QdxCall call);

#else

inline bool QdxHookCall(QdxCall) { return false; }

#endif  // VN_TEST_HOOKS

#endif  // VN_PLATFORM_QDX_TEST_HOOKS_H_
