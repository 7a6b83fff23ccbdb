# Unit tests of the portable layer shared by the GTK and headless backends: the raster
# operations, lines, text, the crisp copy to high-density screens, bitmap and icon
# decoding, the embedded bitmaps and icon, the key file and the registry on it, UTF-16
# conversion, and the dialog templates held equal to res/kolvane.rc.
add_executable(portable_tests
  ${CMAKE_CURRENT_LIST_DIR}/portable/dialog_templates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/gdi_objects_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/image_decoder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/key_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/lines_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/raster_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/registry_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/registry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/resources_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/scaled_paint_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/utf_test.cpp
)
# The crisp copy to high-density screens is checked on cairo image surfaces; GLib's
# key-file reader and case mapping are the reference the key-file tests hold ours against
# (the program itself reads key files without GLib).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KOLVANE_TEST_CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(KOLVANE_TEST_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
target_link_libraries(portable_tests PRIVATE kolvane_portable_linux kolvane_test_support GTest::gtest_main PkgConfig::KOLVANE_TEST_CAIRO
  PkgConfig::KOLVANE_TEST_GLIB)
# Tests reach their own support headers from the project's root.
target_include_directories(portable_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(portable_tests PRIVATE KOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(portable_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${KOLVANE_TEST_ENVIRONMENT}")
