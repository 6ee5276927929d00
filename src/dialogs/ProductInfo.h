#pragma once
// What the product-information window shows.
namespace dialogs {

inline constexpr const char* kProductNameLine1 = "Ostrail";
inline constexpr const char* kProductNameLine2 = "Internet Mail for Linux";
inline constexpr const char* kProductVersion = "Version 0.99";
inline constexpr const char* kProductDate = "Built " __DATE__;

}  // namespace dialogs
