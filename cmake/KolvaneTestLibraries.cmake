# Decides whether the tests and the benchmarks are built, from KOLVANE_TESTS and
# KOLVANE_BENCHMARKS (AUTO, ON or OFF): AUTO builds them where their libraries are there, ON
# requires those libraries, OFF leaves the tests out. Afterwards both variables are ON or OFF.
#
# The tests need GoogleTest: the host's library for a native build, Debian's sources
# (googletest) for a build for another target, which compiles its own. The benchmarks need
# Google Benchmark, except the page's, which is a page of the game's own.
set(KOLVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for builds for another target")

function(kolvane_resolve_optional variable found what)
  string(TOUPPER "${${variable}}" wanted)
  if(wanted STREQUAL "AUTO")
    if(found)
      set(${variable} ON PARENT_SCOPE)
    else()
      message(STATUS "Kolvane: ${what} are not built: their libraries are missing (tools/install-deps.sh installs them)")
      set(${variable} OFF PARENT_SCOPE)
    endif()
  elseif(${variable})
    if(NOT found)
      message(FATAL_ERROR "Kolvane: ${what} need libraries that are missing (tools/install-deps.sh installs them)")
    endif()
    set(${variable} ON PARENT_SCOPE)
  else()
    set(${variable} OFF PARENT_SCOPE)
  endif()
endfunction()

if(NOT KOLVANE_TESTS)
  set(kolvane_gtest_found FALSE)
elseif(CMAKE_CROSSCOMPILING)
  if(EXISTS ${KOLVANE_GTEST_SOURCE_DIR}/CMakeLists.txt)
    set(kolvane_gtest_found TRUE)
  else()
    set(kolvane_gtest_found FALSE)
  endif()
else()
  find_package(GTest QUIET)
  set(kolvane_gtest_found ${GTest_FOUND})
endif()
kolvane_resolve_optional(KOLVANE_TESTS "${kolvane_gtest_found}" "the tests")

if(NOT KOLVANE_BENCHMARKS)
  set(kolvane_benchmark_found FALSE)
elseif(EMSCRIPTEN)
  set(kolvane_benchmark_found TRUE)
else()
  find_package(benchmark QUIET)
  set(kolvane_benchmark_found ${benchmark_FOUND})
endif()
kolvane_resolve_optional(KOLVANE_BENCHMARKS "${kolvane_benchmark_found}" "the benchmarks")
