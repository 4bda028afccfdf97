// The application's identity and main-window record: one definition used by the window,
// notifications, the version command and packaging.
#pragma once

#include <string_view>

#include "core/version.h"  // kVersion, set by CMake's project()

namespace qingribu {

inline constexpr std::string_view kAppId = "com.qingribu.app";
inline constexpr std::string_view kProgramName = "qingribu";
inline constexpr std::string_view kProductName = "晴日簿";
inline constexpr std::string_view kDescription = "晴日簿 — 作息打卡、番茄钟、阅读计划、里程碑追踪";

// Storage is keyed by this origin: it must never change between versions.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppHost = "qingribu";
inline constexpr std::string_view kAppOrigin = "app://qingribu";
inline constexpr std::string_view kEntryUrl = "app://qingribu/index.html";

struct WindowRecord {
  std::string_view label;
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
};

inline constexpr WindowRecord kMainWindow{"main", kProductName, 1024, 720, 360, 480};

}  // namespace qingribu
