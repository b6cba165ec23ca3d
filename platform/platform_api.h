// Export marker of libvnplatform.so. The stand-in libraries are built with
// hidden visibility like the rest of the tree; what a caller may use is
// marked VN_PLATFORM_API.
#ifndef VN_PLATFORM_PLATFORM_API_H_
#define VN_PLATFORM_PLATFORM_API_H_

#define VN_PLATFORM_API __attribute__((visibility("default")))

#endif  // VN_PLATFORM_PLATFORM_API_H_
