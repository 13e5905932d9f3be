# Helpers shared by every folder's CMakeLists.

set(ZV_WARNINGS -Wall -Wextra)

# zv_library(<name> <sources...>): one static library per source folder, with
# src/ as the include root.
function(zv_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ZV_WARNINGS})
endfunction()

# zv_gtest(<name> SOURCES <files...> LIBS <libs...>): one GoogleTest
# executable, its cases discovered into CTest.
function(zv_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${ZV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZV_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                            ZV_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
