# Tests that run the Windows programs under wine. The 64-bit build's run on the build
# machine, under Debian's wine64. The 32-bit build's run in the test machine of
# tools/guest, a Debian guest under qemu-system-x86_64 with Debian's 32-bit wine: one boot
# runs them all (the test `guest`, a fixture), and each test then reports its own result.
#
# kolvane_windows_test(NAME name [LONG] [TIMEOUT seconds] COMMAND command...)
#   LONG: in the guest, only on request (the test preset windows-x86-all, ./test.sh --i686).
#   The command's paths must lie in the source tree, which the guest sees at the same place.
set(KOLVANE_GUEST_DIR ${CMAKE_BINARY_DIR}/guest)

function(kolvane_windows_test)
  cmake_parse_arguments(PARSE_ARGV 0 test "LONG" "NAME;TIMEOUT" "COMMAND")
  if(NOT test_TIMEOUT)
    set(test_TIMEOUT 600)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_test(NAME ${test_NAME} COMMAND ${test_COMMAND})
    # The system-wide hot key and the pointer belong to one X server each, but wine's
    # start-up is heavy: one program at a time keeps the timing of every test steady.
    set_tests_properties(${test_NAME} PROPERTIES TIMEOUT ${test_TIMEOUT} RESOURCE_LOCK wine_game)
    return()
  endif()
  set(set short)
  set(labels guest)
  if(test_LONG)
    set(set long)
    list(APPEND labels long)
  endif()
  # The plan of one test: its set, its time limit and its command, one word a line.
  list(JOIN test_COMMAND "\n" words)
  file(GENERATE OUTPUT ${KOLVANE_GUEST_DIR}/plan/${test_NAME}.test CONTENT "${set}\n${test_TIMEOUT}\n${words}\n")
  add_test(NAME ${test_NAME}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/guest/test-result.sh ${KOLVANE_GUEST_DIR}/results ${test_NAME})
  set_tests_properties(${test_NAME} PROPERTIES FIXTURES_REQUIRED guest LABELS "${labels}" SKIP_RETURN_CODE 77)
endfunction()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The boot that runs the plan. Its limit covers making the machine the first time.
  add_test(NAME guest
    COMMAND ${PROJECT_SOURCE_DIR}/tools/guest/run-tests.sh --machine-status ${CMAKE_BINARY_DIR})
  set_tests_properties(guest PROPERTIES FIXTURES_SETUP guest TIMEOUT 5400 LABELS guest)
  # How that boot meets qemu's own crashes, against a stand-in for qemu.
  add_test(NAME guest.boot COMMAND ${PROJECT_SOURCE_DIR}/tests/guest/boot_test.sh)
  set_tests_properties(guest.boot PROPERTIES TIMEOUT 120)
endif()
