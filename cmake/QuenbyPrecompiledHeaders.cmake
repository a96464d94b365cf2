# Precompiled headers: each set is compiled once, in a target of its own that has the compile flags
# and definitions its users share, and reused by every target of its kind (REUSE_FROM), so a fresh
# tree parses the standard library, nlohmann-json, the engine's core and gtest once per set and not
# once per source file.
#   quenby_use_precompiled(TARGET engine|test)
set(quenby_pch_standard <algorithm> <array> <chrono> <cstdint> <filesystem> <fstream> <functional> <map>
  <memory> <mutex> <optional> <sstream> <stdexcept> <string> <string_view> <thread> <utility> <vector>)

add_library(quenby_pch_engine OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_include_directories(quenby_pch_engine PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quenby_pch_engine PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
target_precompile_headers(quenby_pch_engine PRIVATE ${quenby_pch_standard} <nlohmann/json.hpp>
  ${PROJECT_SOURCE_DIR}/src/platform/core/Engine.h ${PROJECT_SOURCE_DIR}/src/platform/core/SceneObject.h
  ${PROJECT_SOURCE_DIR}/src/platform/core/Guard.h)

function(quenby_use_precompiled target kind)
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM quenby_pch_${kind})
endfunction()

if(QUENBY_BUILD_TESTS OR QUENBY_BUILD_BENCH)
  add_library(quenby_pch_test OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(quenby_pch_test PRIVATE nlohmann_json::nlohmann_json Threads::Threads GTest::gmock)
  target_precompile_headers(quenby_pch_test PRIVATE ${quenby_pch_standard} <nlohmann/json.hpp>
    <gtest/gtest.h> <gmock/gmock.h>)
  target_compile_options(quenby_pch_test PRIVATE ${QUENBY_TEST_CODE_OPTIONS})
endif()
