# End-to-end tests of the Linux program: each scenario starts `kolvane` on its own Xvfb
# with openbox, drives it with xdotool and reads the screen back. Screenshots are kept in
# gtk-screenshots/ of this build folder for a person to look at.
if(NOT TARGET kolvane)
  return()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  # The build goes on; the missing driver shows as a failing test (an echo that is made
  # to count as a failure).
  add_test(NAME gtk_e2e_driver COMMAND ${CMAKE_COMMAND} -E echo "python3 is needed for the GTK end-to-end tests")
  set_tests_properties(gtk_e2e_driver PROPERTIES WILL_FAIL TRUE LABELS "e2e;gtk")
  return()
endif()

# The backend alone, for message boxes of every type and the name field's limit.
add_executable(kolvane-gtk-probe ${CMAKE_CURRENT_LIST_DIR}/backend_probe.cpp)
target_link_libraries(kolvane-gtk-probe PRIVATE kolvane_afx kolvane_gtk)

set(KOLVANE_GTK_E2E_SCENARIOS
  window closing exit-question walk about full-game hot-key-taken no-display install message-boxes name-field
  keyboard placement languages game-en game-zh_TW
)
foreach(scenario IN LISTS KOLVANE_GTK_E2E_SCENARIOS)
  add_test(
    NAME gtk_e2e_${scenario}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/test_kolvane.py
            --program $<TARGET_FILE:kolvane>
            --resources ${PROJECT_SOURCE_DIR}/res
            --artifacts ${CMAKE_CURRENT_BINARY_DIR}/gtk-screenshots
            --play-script ${PROJECT_SOURCE_DIR}/play.sh
            --build-dir ${CMAKE_BINARY_DIR}
            --probe $<TARGET_FILE:kolvane-gtk-probe>
            ${scenario}
  )
  set_tests_properties(gtk_e2e_${scenario} PROPERTIES TIMEOUT 240 LABELS "e2e;gtk")
endforeach()
