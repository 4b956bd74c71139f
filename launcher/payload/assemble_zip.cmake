# Builds a ZIP archive from a staging folder, at build time:
#   cmake -DOUTPUT=x.zip -DSTAGE=dir [-DFILES=a|b] [-DOPTIONAL_FILES=c|d]
#         [-DRENAMED=src=name|...] [-DFOLDERS=dir1|dir2] -P assemble_zip.cmake
# FILES must exist; OPTIONAL_FILES are taken when they exist; RENAMED files
# must exist and get the name after "="; the contents of each of FOLDERS go
# to the archive's root. Times are fixed, so that the same inputs give the
# same bytes and the archive is only replaced when its contents change.
cmake_minimum_required(VERSION 3.25)
# Lists arrive separated by "|": a ";" would split the command line.
foreach(v FILES OPTIONAL_FILES RENAMED FOLDERS)
  string(REPLACE "|" ";" ${v} "${${v}}")
endforeach()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")

foreach(f IN LISTS FILES)
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "payload part missing: ${f}")
  endif()
  file(COPY "${f}" DESTINATION "${STAGE}")
endforeach()
foreach(f IN LISTS OPTIONAL_FILES)
  if(EXISTS "${f}")
    file(COPY "${f}" DESTINATION "${STAGE}")
  else()
    message(STATUS "payload: ${f} not built, left out")
  endif()
endforeach()
foreach(pair IN LISTS RENAMED)
  string(FIND "${pair}" "=" eq REVERSE)
  string(SUBSTRING "${pair}" 0 ${eq} src)
  math(EXPR after "${eq} + 1")
  string(SUBSTRING "${pair}" ${after} -1 name)
  if(NOT EXISTS "${src}")
    message(FATAL_ERROR "payload part missing: ${src} (scripts/setup.sh fetches it)")
  endif()
  file(COPY_FILE "${src}" "${STAGE}/${name}")
endforeach()
foreach(d IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY "${d}")
    message(FATAL_ERROR "payload folder missing: ${d}")
  endif()
  file(GLOB entries LIST_DIRECTORIES true "${d}/*")
  if(entries)
    file(COPY ${entries} DESTINATION "${STAGE}")
  endif()
endforeach()

execute_process(COMMAND find . -exec touch -h -d @946684800 {} +
  WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "payload: cannot fix the times in ${STAGE}")
endif()
file(REMOVE "${OUTPUT}.new")
execute_process(COMMAND zip -q -r -X "${OUTPUT}.new" .
  WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "payload: zip of ${STAGE} failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
