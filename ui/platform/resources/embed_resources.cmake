# Writes the C++ source that embeds the program's bitmaps and icon: one byte array per
# file and a table of (kind, id, bytes). Run in script mode at build time:
#   cmake -DRC_FILE=<kolvane.rc> -DHEADER_FILE=<resource.h> -DOUTPUT=<file.cpp> -P embed_resources.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/resource_list.cmake")

foreach(variable RC_FILE HEADER_FILE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "embed_resources.cmake needs -D${variable}=...")
  endif()
endforeach()

kolvane_resource_list("${RC_FILE}" "${HEADER_FILE}" entries)

set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 kind)
  list(GET fields 1 id)
  list(GET fields 2 path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "The resource file ${path} does not exist")
  endif()
  file(SIZE "${path}" size)
  file(READ "${path}" hex HEX)
  # Sixteen bytes to a line, each written as 0xNN.
  string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  if(size EQUAL 0)
    set(bytes "0")
  endif()
  get_filename_component(file_name "${path}" NAME)
  string(APPEND arrays "// ${file_name}\nconst uint8_t kResource${index}[] = {\n${bytes}\n};\n\n")
  string(APPEND table "    { ResourceKind::${kind}, ${id}, kResource${index}, ${size} },\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated from res/kolvane.rc at build time; do not edit.
#include \"ui/platform/resources/embedded_resources.h\"

namespace portable {

namespace {

${arrays}} // namespace

const EmbeddedResource kEmbeddedResources[] = {
${table}};
const size_t kEmbeddedResourceCount = ${index};

} // namespace portable
")

file(WRITE "${OUTPUT}" "${content}")
