#pragma once
// Addresses of the maker's web site, opened by the Web Site menu item and the
// about box (interface text 160 holds the one of the current language).

// The Spanish page.
inline constexpr char16_t DireccionWebES[] = u"https://folimatic.example/es/";
// The English page, also shown to French users.
inline constexpr char16_t DireccionWebEN[] = u"https://folimatic.example/en/";
