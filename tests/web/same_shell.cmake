# Writes the page's shell twice, as two builds a day apart would (SOURCE_DATE_EPOCH), and
# fails unless both are the same byte for byte: the same sources make the same page, and
# the site the same digest, against which a player's kept copy is checked.
# Usage: cmake -DPYTHON=python3 -DMAKE_SHELL=make_shell.py -DTEMPLATE=page_shell.html.in
#              -DTEXTS=res/texts.h -DFONT=wqy-microhei.ttc -DFOLDER=scratch -P same_shell.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
foreach(build IN ITEMS first:1700000000 second:1700086400)
  string(REPLACE ":" ";" build ${build})
  list(GET build 0 name)
  list(GET build 1 time)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${time}
            ${PYTHON} ${MAKE_SHELL} --template ${TEMPLATE} --texts ${TEXTS} --font ${FONT}
            --output ${FOLDER}/${name}.html --font-output ${FOLDER}/${name}.woff2
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "make_shell.py failed (${failed})")
  endif()
endforeach()
foreach(kind IN ITEMS html woff2)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FOLDER}/first.${kind} ${FOLDER}/second.${kind}
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "the .${kind} files written a day apart from the same sources differ")
  endif()
endforeach()
file(REMOVE_RECURSE ${FOLDER})
