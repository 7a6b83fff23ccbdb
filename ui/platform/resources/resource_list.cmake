# Reads the bitmap and icon lines of a resource script ("NAME BITMAP "file"" and
# "NAME ICON "file"") and maps each NAME to its number through the #defines of a header.
# Shared by the configure step (which needs the file list for dependencies) and the
# generator script (which embeds the files).

# kolvane_resource_list(<rc file> <header> <out var>): sets <out var> to a list of
# entries "KIND|ID|ABSOLUTE_PATH", KIND being Bitmap or Icon, in script order.
function(kolvane_resource_list rc_file header_file out_var)
  get_filename_component(rc_dir "${rc_file}" DIRECTORY)
  file(STRINGS "${header_file}" define_lines REGEX "^[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]+")
  set(known_names "")
  foreach(line IN LISTS define_lines)
    if(line MATCHES "^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+\\(?(-?(0[xX][0-9A-Fa-f]+|[0-9]+))\\)?[ \t]*$")
      set(value_of_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
      list(APPEND known_names "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  file(STRINGS "${rc_file}" resource_lines REGEX "^[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]+(BITMAP|ICON)[ \t]+\"")
  set(entries "")
  foreach(line IN LISTS resource_lines)
    if(NOT line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]+(BITMAP|ICON)[ \t]+\"([^\"]+)\"")
      message(FATAL_ERROR "${rc_file}: cannot read the resource line: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(type "${CMAKE_MATCH_2}")
    set(file_name "${CMAKE_MATCH_3}")
    if(NOT name IN_LIST known_names)
      message(FATAL_ERROR "${rc_file}: ${name} has no #define in ${header_file}")
    endif()
    math(EXPR id "${value_of_${name}}" OUTPUT_FORMAT DECIMAL)
    if(type STREQUAL "BITMAP")
      set(kind Bitmap)
    else()
      set(kind Icon)
    endif()
    list(APPEND entries "${kind}|${id}|${rc_dir}/${file_name}")
  endforeach()
  set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()
