#pragma once
// Whether the tests are built with AddressSanitizer (scripts/test-sanitized),
// where the program runs several times slower: the time budgets and margins
// of the tests that wait for, or measure, elapsed time are kFactorTiempo
// times as large there.
#if defined(__SANITIZE_ADDRESS__)
#define FOLIMATIC_PRUEBAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIMATIC_PRUEBAS_ASAN 1
#endif
#endif

#ifdef FOLIMATIC_PRUEBAS_ASAN
inline constexpr bool kConSanitizadores = true;
inline constexpr int kFactorTiempo = 4;
#else
inline constexpr bool kConSanitizadores = false;
inline constexpr int kFactorTiempo = 1;
#endif
