# Unit tests of the portable layer shared by the GTK and headless backends: the raster
# operations, lines, text, the crisp copy to high-density screens, bitmap and icon
# decoding, the embedded bitmaps and icon, the registry file, UTF-16 conversion, and the
# dialog templates held equal to res/kolvane.rc.
add_executable(portable_tests
  ${CMAKE_CURRENT_LIST_DIR}/portable/dialog_templates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/gdi_objects_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/image_decoder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/lines_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/raster_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/registry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/resources_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/scaled_paint_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portable/utf_test.cpp
)
# The crisp copy to high-density screens is checked on cairo image surfaces.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KOLVANE_TEST_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(portable_tests PRIVATE kolvane_portable_linux GTest::gtest_main PkgConfig::KOLVANE_TEST_CAIRO)
# Tests reach their own support headers from the project's root.
target_include_directories(portable_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(portable_tests PRIVATE KOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(portable_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${KOLVANE_TEST_ENVIRONMENT}")
