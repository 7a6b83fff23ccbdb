# Puts the page's script together at build time: the frame page.js, with each line
# "// @part NAME.js" replaced by the file NAME.js of page/, indented as the line is, so
# that the parts share the frame's closure. A part named twice or not at all, or a line
# that names no file, stops the build.
#
#   cmake -DFRAME=page.js -DOUTPUT=assembled.js -P make_page_script.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(folder "${FRAME}" DIRECTORY)
file(READ "${FRAME}" script)
file(GLOB parts RELATIVE "${folder}/page" "${folder}/page/*.js")
string(REGEX MATCHALL "\n *// @part [^\n]*" places "${script}")
set(placed "")
foreach(place IN LISTS places)
  string(REGEX MATCH "^\n( *)// @part ([A-Za-z0-9_]+\\.js)$" matched "${place}")
  set(indent "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(NOT matched OR NOT name IN_LIST parts)
    message(FATAL_ERROR "${FRAME}: \"${place}\" names no part of ${folder}/page")
  endif()
  if(name IN_LIST placed)
    message(FATAL_ERROR "${FRAME}: the part ${name} is named twice")
  endif()
  list(APPEND placed ${name})
  file(READ "${folder}/page/${name}" part)
  string(REGEX REPLACE "\n+$" "" part "${part}")
  string(REGEX REPLACE "\n([^\n])" "\n${indent}\\1" part "${part}")
  string(REPLACE "${place}" "\n${indent}${part}" script "${script}")
endforeach()
foreach(name IN LISTS parts)
  if(NOT name IN_LIST placed)
    message(FATAL_ERROR "${FRAME} names no place for the part ${name}")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
