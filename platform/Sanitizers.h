// platform/Sanitizers.h
#pragma once

// Which sanitizer the unit is compiled with, the same under every compiler: g++ defines
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang answers __has_feature instead. Code and
// tests test QEL_ASAN_BUILD and QEL_TSAN_BUILD, never the compilers' own names.

#if defined(__SANITIZE_ADDRESS__)
#define QEL_ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_ASAN_BUILD 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define QEL_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QEL_TSAN_BUILD 1
#endif
#endif
