#pragma once
// Whether the tests run under AddressSanitizer, which reserves far more address space than a
// process uses, handles the fatal signals itself and replaces libc functions by its own: tests
// that cap the address space or inspect crashes and modules cannot run there.
#if defined(__SANITIZE_ADDRESS__)
#define FERRUND_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FERRUND_UNDER_ASAN 1
#endif
#endif

constexpr bool UnderAddressSanitizer() {
#ifdef FERRUND_UNDER_ASAN
    return true;
#else
    return false;
#endif
}

#define SKIP_UNDER_ASAN(why) \
    if (UnderAddressSanitizer()) GTEST_SKIP() << "under AddressSanitizer " << why
