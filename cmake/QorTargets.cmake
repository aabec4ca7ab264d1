# Helpers shared by every folder's CMakeLists.

# Warnings for the project's own code; CI and the default build treat them as errors.
function(qor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough -Werror)
endfunction()

# qor_library(NAME SOURCES... [DEPS libs...])
function(qor_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT Q_SOURCES)
    # A folder whose first files have not landed yet still yields a library.
    set(Q_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${Q_SOURCES} "")
  endif()
  add_library(${name} STATIC ${Q_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Q_DEPS})
  qor_warnings(${name})
endfunction()

# qor_test(NAME SOURCES... [DEPS libs...]): one GoogleTest executable registered with CTest.
function(qor_test name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT Q_SOURCES)
    return()
  endif()
  add_executable(${name} ${Q_SOURCES})
  target_link_libraries(${name} PRIVATE ${Q_DEPS} qor_testsupport)
  target_compile_definitions(${name} PRIVATE QOR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  qor_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QOR_TEST=1")
endfunction()
