# Run after a test program links (cmake -DPROGRAM=... -DOUTPUT=... -P ListTestSuites.cmake): writes
# to OUTPUT the names of the program's gtest suites as `set(suites ...)`, read by the ctest file
# that quenby_add_test_suites() made.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests OUTPUT_VARIABLE listing ERROR_VARIABLE errors
  RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # A suite's line starts at the margin and ends its name with a dot; its tests' lines are indented.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
    string(APPEND suites " \"${CMAKE_MATCH_1}\"")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "set(suites${suites})\n")
