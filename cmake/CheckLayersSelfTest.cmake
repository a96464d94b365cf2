cmake_minimum_required(VERSION 3.25)
# The layering check on a tiny tree of its own: an engine header that includes a system folder
# and a source that includes a folder above its layer are both refused, the files that keep to
# their layers are not named.
#   cmake -DCHECK=cmake/CheckLayers.cmake -DWORK_DIR=build/layering-check -P cmake/CheckLayersSelfTest.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(tree "${WORK_DIR}/src")
file(WRITE "${tree}/platform/core/Bad.h" "#pragma once\n#include \"util/Good.h\"\n")
file(WRITE "${tree}/util/Good.h" "#pragma once\n#include \"platform/core/Bad.h\"\n")
file(WRITE "${tree}/util/Bad.cpp" "#include \"net/Good.h\"\n")
file(WRITE "${tree}/net/Good.h" "#pragma once\n#include \"util/Good.h\"\n")
file(WRITE "${tree}/net/Good.cpp" "#include \"net/Good.h\"\n#include \"platform/core/Bad.h\"\n")
file(WRITE "${WORK_DIR}/layers.cmake" "set(QUENBY_SUBSYSTEMS util;net)
set(QUENBY_FOLDERS_util util)
set(QUENBY_REACH_util platform util)
set(QUENBY_FOLDERS_net net)
set(QUENBY_REACH_net platform net;util)
")

execute_process(COMMAND ${CMAKE_COMMAND} -DLAYERS=${WORK_DIR}/layers.cmake -DSOURCE_DIR=${tree} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the layering check let a tree with includes against its layers pass:\n${output}")
endif()
foreach(refused "src/platform/core/Bad.h: #include \"util/Good.h\"" "src/util/Bad.cpp: #include \"net/Good.h\"")
  string(FIND "${output}" "${refused}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the layering check did not refuse ${refused}:\n${output}")
  endif()
endforeach()
foreach(kept "util/Good.h:" "net/Good.h:" "net/Good.cpp:")
  string(FIND "${output}" "${kept}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the layering check refused ${kept}, which keeps to its layer:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
