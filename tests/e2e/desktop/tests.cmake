# End-to-end tests of the Linux program on today's desktops: high-density screens under
# Xvfb, Wayland under weston (started by each test), and the Debian package unpacked into
# a scratch root. Pictures of each scenario are kept in desktop-screenshots/.
if(NOT TARGET kolvane OR NOT TARGET kolvane-snapshot)
  return()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  add_test(NAME desktop_e2e_driver COMMAND ${CMAKE_COMMAND} -E echo "python3 is needed for the desktop end-to-end tests")
  set_tests_properties(desktop_e2e_driver PROPERTIES WILL_FAIL TRUE LABELS "e2e;desktop")
  return()
endif()

set(KOLVANE_DESKTOP_E2E_SCENARIOS scale-2 scale-4 scale-change odd-scales wayland wayland-input lost-display)
foreach(scenario IN LISTS KOLVANE_DESKTOP_E2E_SCENARIOS)
  add_test(
    NAME desktop_e2e_${scenario}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/test_desktop.py
            --program $<TARGET_FILE:kolvane>
            --snapshot $<TARGET_FILE:kolvane-snapshot>
            --resources ${PROJECT_SOURCE_DIR}/res
            --artifacts ${CMAKE_CURRENT_BINARY_DIR}/desktop-screenshots
            ${scenario}
  )
  set_tests_properties(desktop_e2e_${scenario} PROPERTIES TIMEOUT 300 LABELS "e2e;desktop")
endforeach()

# The package is built from this build's install rules; cpack and lintian take a while.
add_test(
  NAME desktop_package
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/test_package.py --build-dir ${CMAKE_BINARY_DIR}
)
set_tests_properties(desktop_package PROPERTIES TIMEOUT 600 LABELS "e2e;package")

# The yardstick of figures.py (run by hand): a bare GTK 3 window with one label.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KOLVANE_BARE_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_executable(kolvane-bare-gtk-window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(kolvane-bare-gtk-window PRIVATE PkgConfig::KOLVANE_BARE_GTK3)
