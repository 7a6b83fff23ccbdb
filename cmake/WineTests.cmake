# Tests that run the Windows builds under wine. The 64-bit build's run under Debian's
# wine64. The 32-bit build's need a WoW64 wine, which tools/wow64-wine.sh builds from
# source on request: they carry the label wow64, which the windows-x86 test preset leaves
# out and the windows-x86-wow64 one runs.
set(KOLVANE_WOW64_WINE "" CACHE PATH
    "The WoW64 wine for the 32-bit Windows tests (empty: the folder tools/wow64-wine.sh builds)")

function(kolvane_wine_test name)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    return()
  endif()
  set(wine_dir ${KOLVANE_WOW64_WINE})
  if(NOT wine_dir)
    execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wow64-wine.sh --print-dir
                    OUTPUT_VARIABLE wine_dir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS wow64 ENVIRONMENT "KOLVANE_WINE=${wine_dir}")
endfunction()
