# One ctest test per gtest suite of a program ("Suite.*", run as --gtest_filter=Suite.*), where
# gtest_discover_tests makes one per test: a test program's start and end (loading its libraries,
# the sanitizers' set-up and leak check) cost a tenth to a third of a second, more than most unit
# tests, so short tests share one process per suite. The suites are listed after each link.
#   quenby_add_test_suites(TARGET [PROPERTIES ctest properties...])
function(quenby_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suite_tests.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUTPUT=${listed}
      -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    BYPRODUCTS ${listed} VERBATIM)
  list(JOIN arg_PROPERTIES " " properties)
  file(GENERATE OUTPUT ${ctest_file} CONTENT "if(EXISTS \"${listed}\")
  include(\"${listed}\")
  foreach(suite IN LISTS suites)
    add_test(\"\${suite}.*\" \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}.*\" PROPERTIES WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\" ${properties})
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
