# Read by ctest (a test include file): lists the suites of the test program
# and adds one test per suite. One process per suite rather than per test
# case: starting the program (Qt, fonts, the sanitizer's set-up) costs more
# than most of its cases, and the cases of a suite share their fixtures'
# cost anyway. Failures still name the case in the output.
#
# Expects KVM_TEST_EXE and KVM_CMAKE (set by the generated file that
# includes this one).
if(NOT EXISTS "${KVM_TEST_EXE}")
  add_test(kalvimo_tests_NOT_BUILT "${KVM_TEST_EXE}")
  return()
endif()
execute_process(
  COMMAND "${KVM_CMAKE}" -E env QT_QPA_PLATFORM=offscreen "${KVM_TEST_EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  add_test(kalvimo_tests_LISTING_FAILED "${KVM_TEST_EXE}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start at the left edge and end in a dot (a typed or
  # parameterised suite adds a comment after it); case lines are indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${suite}" "${KVM_TEST_EXE}" "--gtest_filter=${suite}.*")
    set_tests_properties("${suite}" PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      # A suite whose every case skipped itself (for example under the
      # sanitizers) shows as skipped, not as passed: the test program exits
      # with 77 then, and only then (never when a case failed).
      SKIP_RETURN_CODE 77)
  endif()
endforeach()
