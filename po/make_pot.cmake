# Extracts the catalogs' template from the sources with xgettext: every text of
# res/texts.h (each string there is one), the dialog layouts of res/layouts.h in the
# context of their dialogs, the menu entry's Comment and the AppStream metadata's texts.
# The template carries no creation date, so that the same sources make the same file. With
# COMPARE, the template made is held against that file, and a difference fails.
#   cmake -DXGETTEXT=xgettext -DSOURCE_DIR=<the project> -DVERSION=<version> -DOUTPUT=<kolvane.pot>
#         [-DCOMPARE=<po/kolvane.pot>] -P make_pot.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable XGETTEXT SOURCE_DIR VERSION OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_pot.cmake needs -D${variable}=...")
  endif()
endforeach()

set(common --from-code=UTF-8 --add-comments=TRANSLATORS: --add-location=file --package-name=Kolvane
    --package-version=${VERSION} --copyright-holder=Kolvane\ developers
    --msgid-bugs-address=https://github.com/kolvane/kolvane/issues)
set(draft ${OUTPUT}.draft)
file(REMOVE ${draft})

# xgettext loses the notes before most #define lines, so it reads texts.h as a scratch copy
# in which each #define is a plain statement on one line (and the other directives are
# gone); the copy has the same name, which the template's references give.
set(scratch ${OUTPUT}.sources)
file(REMOVE_RECURSE ${scratch})
file(READ ${SOURCE_DIR}/res/texts.h texts)
string(REPLACE "\\\n" " " texts "${texts}")
string(REGEX REPLACE "(^|\n)#define ([A-Z_0-9]+) ([^\n]*)" "\\1\\2 = \\3;" texts "${texts}")
string(REGEX REPLACE "(^|\n)#[^\n]*" "\\1" texts "${texts}")
file(WRITE ${scratch}/res/texts.h "${texts}")
# Each step adds to the draft (--join-existing after the first), in this order.
set(step_1 --language=C --extract-all res/texts.h)
set(directory_1 ${scratch})
set(step_2 --language=C --keyword=KOLVANE_LAYOUT:1c,2 res/layouts.h)
set(step_3 --language=Desktop --keyword --keyword=Comment ui/platform/gtk/kolvane.desktop.in)
set(step_4 --its=/usr/share/gettext/its/metainfo.its packaging/linux/io.github.kolvane.Kolvane.metainfo.xml.in)
set(join "")
foreach(step RANGE 1 4)
  set(directory ${SOURCE_DIR})
  if(DEFINED directory_${step})
    set(directory ${directory_${step}})
  endif()
  execute_process(
    COMMAND ${XGETTEXT} ${common} ${join} ${step_${step}} --output=${draft}
    WORKING_DIRECTORY ${directory}
    RESULT_VARIABLE status
    ERROR_VARIABLE errors
  )
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "xgettext failed on ${step_${step}}: ${errors}")
  endif()
  set(join --join-existing)
endforeach()

file(READ ${draft} template)
file(REMOVE ${draft})
file(REMOVE_RECURSE ${scratch})
# xgettext's header comment and date give way to our own words.
string(REGEX REPLACE "^# SOME DESCRIPTIVE TITLE\\.\n# Copyright \\(C\\) YEAR Kolvane developers\n"
       "# The texts of Kolvane, the originals in Simplified Chinese, for translation.\n# Copyright (C) 2026 Kolvane developers\n"
       template "${template}")
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" template "${template}")
file(WRITE ${OUTPUT} "${template}")
if(DEFINED COMPARE)
  file(READ ${COMPARE} kept)
  if(NOT kept STREQUAL template)
    execute_process(COMMAND diff -u ${COMPARE} ${OUTPUT})
    message(FATAL_ERROR "${COMPARE} is not what the sources give (above, what they give): a text was added, changed "
            "or removed. Extract it again and merge it into the catalogs with the target update-po, then translate.")
  endif()
  message(STATUS "${COMPARE} is what the sources give")
endif()
