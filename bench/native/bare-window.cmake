# Start-up benchmark parts (run by bench/startup.bench.mjs): the bare WebKitGTK window that is the
# baseline, and the probe preloaded into the unchanged app to report when its document loaded.
pkg_check_modules(BENCH_GTK_WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)

# Its web context is set up as the app's, by the host's own files.
add_executable(bare-window "${CMAKE_CURRENT_LIST_DIR}/bare-window.cpp"
                           "${PROJECT_SOURCE_DIR}/host/gtk/web_profile.cpp"
                           "${PROJECT_SOURCE_DIR}/host/gtk/web_view_tuning.cpp")
target_include_directories(bare-window PRIVATE "${PROJECT_SOURCE_DIR}/host/gtk")
target_link_libraries(bare-window PRIVATE PkgConfig::BENCH_GTK_WEBKIT)

# The probe switches engine features through the app's own helper.
add_library(load-probe MODULE "${CMAKE_CURRENT_LIST_DIR}/load-probe.cpp"
                              "${PROJECT_SOURCE_DIR}/host/gtk/engine_feature.cpp")
target_include_directories(load-probe PRIVATE "${PROJECT_SOURCE_DIR}/host/gtk")
target_link_libraries(load-probe PRIVATE PkgConfig::BENCH_GTK_WEBKIT ${CMAKE_DL_LIBS})
