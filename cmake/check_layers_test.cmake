cmake_minimum_required(VERSION 3.22)
# cmake -DSRC=<src folder> -DSCRATCH=<empty folder> -P check_layers_test.cmake
# The include check passes on a copy of src/ and refuses the same copy once a
# file includes upwards (core/ reaching the shell) or sideways (photos/
# reaching lyrics/, which it does not build on), naming each such include.
file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${SRC}/ DESTINATION ${SCRATCH}/src)
set(check ${CMAKE_COMMAND} -DSRC=${SCRATCH}/src -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)

execute_process(COMMAND ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the check refused the unchanged tree:\n${out}")
endif()

file(APPEND ${SCRATCH}/src/core/board.h "\n#include \"shell/main_window.h\"\n")
file(APPEND ${SCRATCH}/src/photos/jpeg_photo.cpp "\n  #include \"lyrics/lrc_reader.h\"\n")
execute_process(COMMAND ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with includes across the floors")
endif()
foreach(expected "src/core/board.h: #include \"shell/main_window.h\" reaches shell/"
                 "src/photos/jpeg_photo.cpp: #include \"lyrics/lrc_reader.h\" reaches lyrics/")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name '${expected}':\n${out}")
  endif()
endforeach()

# A folder the list does not know is refused too, so a new folder cannot
# escape the floors by being left out.
file(MAKE_DIRECTORY ${SCRATCH}/src/newfolder)
file(REMOVE ${SCRATCH}/src/core/board.h ${SCRATCH}/src/photos/jpeg_photo.cpp)
execute_process(COMMAND ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "src/newfolder/ is not listed" at)
if(rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the check let an unlisted folder pass:\n${out}")
endif()
