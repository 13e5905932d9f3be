# Helpers shared by every folder's CMakeLists.

set(ZV_WARNINGS -Wall -Wextra)

# zv_library(<name> <sources...>): one static library per source folder, with
# src/ as the include root.
function(zv_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ZV_WARNINGS})
endfunction()

# Extension libraries that tests build and load through the dynamic loader.
set(ZV_TEST_LIB_DIR ${PROJECT_BINARY_DIR}/tests/lib)

# zv_gtest(<name> SOURCES <files...> LIBS <libs...> [DEPENDS <targets...>]):
# one GoogleTest executable, its cases discovered into CTest. Test extension
# libraries are found through the run path, and under the sanitizers (whose
# loader ignores it) through LD_LIBRARY_PATH.
function(zv_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${ZV_WARNINGS})
  # tests/ is an include root too, for the helpers in tests/support.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZV_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                            ZV_BUILD_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES BUILD_RPATH ${ZV_TEST_LIB_DIR})
  foreach(dep ${T_DEPENDS})
    if(TARGET ${dep})
      add_dependencies(${name} ${dep})
    endif()
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT LD_LIBRARY_PATH=${ZV_TEST_LIB_DIR})
endfunction()

# zv_fuzz(<name> SOURCES <files...> LIB <library>): a libFuzzer target (clang
# only) over one library, which is instrumented as well so that the fuzzer
# sees the coverage inside it, not only in the driver.
set(ZV_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined)
function(zv_fuzz name)
  cmake_parse_arguments(F "" "LIB" "SOURCES" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE ${ZV_WARNINGS} ${ZV_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${ZV_FUZZ_FLAGS})
  target_link_libraries(${name} PRIVATE ${F_LIB})
  target_compile_options(${F_LIB} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endfunction()
