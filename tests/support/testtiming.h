#pragma once

/*
 * How long a test may wait for what it drives. The sanitized builds
 * (scripts/sanitize.sh) run the code several times slower: ThreadSanitizer
 * some five to fifteen times, AddressSanitizer some two to three. CMake gives
 * their tests longer time-outs for it; a bound a test waits on inside gets
 * the same slack through scaledMs. A bound that is what a test checks (a
 * pause the code under test must keep) stays as it is.
 */
namespace TestTiming {

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CLASSDESK_TEST_THREAD_SANITIZER 1
#endif
#if __has_feature(address_sanitizer)
#define CLASSDESK_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define CLASSDESK_TEST_THREAD_SANITIZER 1
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CLASSDESK_TEST_ADDRESS_SANITIZER 1
#endif

#if defined(CLASSDESK_TEST_THREAD_SANITIZER)
constexpr int kSlowdown = 10;
#elif defined(CLASSDESK_TEST_ADDRESS_SANITIZER)
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif

// A wait of `ms` on a plain build, as long as this build needs for it.
constexpr int scaledMs(int ms)
{
    return ms * kSlowdown;
}

} // namespace TestTiming
