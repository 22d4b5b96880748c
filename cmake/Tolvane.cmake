# Helpers shared by the directory CMakeLists files.

# A static library of the plug-in's code from every .cpp of one directory.
function(tolvane_plugin_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  set_target_properties(${name} PROPERTIES CXX_STANDARD 14 CXX_STANDARD_REQUIRED ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A static library of the host stand-in from every .cpp of one host/ subdirectory.
function(tolvane_host_component name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  set_target_properties(${name} PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/host ${PROJECT_SOURCE_DIR})
endfunction()

# One GoogleTest executable, registered with ctest test by test (tests/CMakeLists.txt
# finds GoogleTest).
#   tolvane_add_test(NAME SOURCES a.cpp b.cpp LIBS x y)
function(tolvane_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/host
    ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
    Threads::Threads)
  # GoogleTest's assertion macros expand to if/else and trip this warning inside a plain if.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  target_compile_definitions(${name} PRIVATE
    TOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOLVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TOLVANE_CORPUS_DIR="${PROJECT_SOURCE_DIR}/tests/data/corpus")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TOLVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
