#pragma once

// Whether the build runs under the address or the thread sanitizer, each 0 or 1. GCC says so by its own macros, clang
// only through __has_feature.

#if defined(__SANITIZE_ADDRESS__)
#define PANELVIA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PANELVIA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PANELVIA_ADDRESS_SANITIZER
#define PANELVIA_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define PANELVIA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PANELVIA_THREAD_SANITIZER 1
#endif
#endif
#ifndef PANELVIA_THREAD_SANITIZER
#define PANELVIA_THREAD_SANITIZER 0
#endif
