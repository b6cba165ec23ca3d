// Code page library stand-in: conversion between the map data's multibyte
// code page and 16-bit (UTF-16) text.
//
// Contract:
// - Supported code pages: 936 (GBK), 54936 (GB18030), 65001 (UTF-8) and
//   1252 (Western European). Any other number fails every conversion.
// - GetCodePage(): the current code page of the process, 936 until
//   SetCurrentCodePage changes it; opening a map data file makes that file's
//   code page current. Read atomically; callable from any thread.
// - MbyteToWchar(cp, src, dst, size): converts the NUL-terminated multibyte
//   `src` into NUL-terminated 16-bit units at `dst`. `size` is the capacity
//   of `dst` in bytes, terminator included: at most size / 2 - 1 units and a
//   terminator are written. Returns false, with dst[0] = 0 when there is room
//   for it, if an argument is null, the code page is unsupported, `src` holds
//   an invalid or incomplete sequence, or the result does not fit; nothing is
//   ever written past `size` bytes.
// - WcharToMbyte(cp, src, dst, size): the reverse. `size` is the capacity of
//   `dst` in bytes, terminator included: at most size - 1 bytes and a NUL.
//   Fails in the same cases (an unpaired surrogate, or a character that the
//   code page cannot represent, is invalid input).
// - Both conversions are thread-safe.
#ifndef VN_PLATFORM_CODE_PAGE_H_
#define VN_PLATFORM_CODE_PAGE_H_

#include "platform/platform_api.h"

VN_PLATFORM_API unsigned GetCodePage();
VN_PLATFORM_API bool MbyteToWchar(unsigned codePage, const char* src, char16_t* dst, unsigned size);
VN_PLATFORM_API bool WcharToMbyte(unsigned codePage, const char16_t* src, char* dst, unsigned size);

// Stand-in API: makes `codePage` current. False (and no change) when the
// code page is not supported.
VN_PLATFORM_API bool SetCurrentCodePage(unsigned codePage);
// Stand-in API: true when the code page is one of the supported ones.
VN_PLATFORM_API bool IsCodePageSupported(unsigned codePage);

#endif  // VN_PLATFORM_CODE_PAGE_H_
