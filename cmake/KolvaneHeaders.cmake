# Each library exports only its own headers: they are linked into an include folder of the
# library's own under the build folder, at their paths from the project's root, so that code
# reaches a header only through the library that owns it. A header included across a layer
# the build does not link (the engine reaching into the window code, the window code into a
# backend) fails to compile instead of passing by habit.
#
#   kolvane_headers(TARGET [INTERFACE] HEADERS header...)   paths relative to the project root
function(kolvane_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INTERFACE" "" "HEADERS")
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS arg_HEADERS)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(folder ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${header} ${root}/${relative} SYMBOLIC)
  endforeach()
  if(arg_INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The headers of one folder (not its subfolders), found again when the build configures.
function(kolvane_folder_headers variable folder)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  set(${variable} ${headers} PARENT_SCOPE)
endfunction()
