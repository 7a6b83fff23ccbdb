# Writes the page's shell twice, as two builds a day apart would (SOURCE_DATE_EPOCH), and
# fails unless both are the same byte for byte: the same sources make the same page, and
# the site the same digest, against which a player's kept copy is checked.
# Usage: cmake -DPYTHON=python3 -DMAKE_SHELL=make_shell.py -DTEMPLATE=page_shell.html.in
#              -DTEXTS=res/texts.h -DFONT=wqy-microhei.ttc -DFOLDER=scratch -P same_shell.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
set(written "")
foreach(time IN ITEMS 1700000000 1700086400)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${time}
            ${PYTHON} ${MAKE_SHELL} --template ${TEMPLATE} --texts ${TEXTS} --font ${FONT}
            --output ${FOLDER}/shell-${time}.html --font-output ${FOLDER}/font-${time}.woff2
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "make_shell.py failed (${failed})")
  endif()
  list(APPEND written ${time})
endforeach()
list(GET written 0 first)
list(GET written 1 second)
foreach(kind IN ITEMS shell-@.html font-@.woff2)
  string(REPLACE "@" ${first} one ${kind})
  string(REPLACE "@" ${second} other ${kind})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FOLDER}/${one} ${FOLDER}/${other}
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${one} and ${other}, written at two times from the same sources, differ")
  endif()
endforeach()
file(REMOVE_RECURSE ${FOLDER})
