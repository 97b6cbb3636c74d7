# Runs one kind of content generator, or unpacks what an earlier run of the
# same generator sources left in the content cache.
#
#   cmake -DTOOL=... -DKIND=... -DPROGRAM_DIR=... -DSTAGING=... -DCACHE_DIR=...
#         -DINPUTS=a;b;c -DSOURCE_ROOT=... -P cached_content.cmake
#
# The key is the hash of the generator's sources (their paths relative to the
# checkout and their contents), so a fresh clone of the same commit finds the
# frames an earlier build drew instead of drawing them again. An empty
# CACHE_DIR turns the cache off.
cmake_minimum_required(VERSION 3.18)

set(material "${KIND}\n")
list(SORT INPUTS)
foreach(input IN LISTS INPUTS)
  file(SHA256 "${input}" digest)
  file(RELATIVE_PATH name "${SOURCE_ROOT}" "${input}")
  string(APPEND material "${name} ${digest}\n")
endforeach()
string(SHA256 key "${material}")
set(entry "${CACHE_DIR}/${KIND}-${key}.tar")

if(CACHE_DIR AND EXISTS "${entry}")
  file(MAKE_DIRECTORY "${PROGRAM_DIR}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${entry}"
                  WORKING_DIRECTORY "${PROGRAM_DIR}" RESULT_VARIABLE failed)
  if(NOT failed)
    message(STATUS "${KIND}: taken from the content cache")
    return()
  endif()
  file(REMOVE "${entry}")
endif()

# Drawn into a folder of its own, so that exactly this kind's files are
# copied into the program folder and packed for the cache.
file(REMOVE_RECURSE "${STAGING}")
execute_process(COMMAND "${TOOL}" "${STAGING}" "${KIND}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "kalvimo-content ${KIND} failed")
endif()
file(COPY "${STAGING}/" DESTINATION "${PROGRAM_DIR}")

if(CACHE_DIR)
  file(MAKE_DIRECTORY "${CACHE_DIR}")
  # Only the newest entry of a kind is kept: the frames are tens of MB.
  file(GLOB older "${CACHE_DIR}/${KIND}-*.tar")
  if(older)
    file(REMOVE ${older})
  endif()
  file(GLOB_RECURSE packed RELATIVE "${STAGING}" "${STAGING}/*")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${entry}.part" -- ${packed}
                  WORKING_DIRECTORY "${STAGING}" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${entry}.part")
  else()
    file(RENAME "${entry}.part" "${entry}")
  endif()
endif()
file(REMOVE_RECURSE "${STAGING}")
