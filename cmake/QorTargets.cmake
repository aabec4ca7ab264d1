# Helpers shared by every folder's CMakeLists.

include(CheckCXXCompilerFlag)

option(QOR_WERROR "Treat the project's warnings as errors (on in CI and the scripts)" OFF)

# The warning flags of the project's own code. Flags that one compiler lacks
# are tested once and left out there.
set(QOR_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
foreach(flag -Wshadow=local)
  string(MAKE_C_IDENTIFIER "QOR_HAS${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    list(APPEND QOR_WARNING_FLAGS ${flag})
  endif()
endforeach()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GCC" OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 and 13 report -Wrestrict falsely inside std::u16string's inlined
  # concatenations at -O2 and above, and -Wuse-after-free falsely inside
  # std::vector's inlined destructor at -O3.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    list(APPEND QOR_WARNING_FLAGS -Wno-restrict -Wno-use-after-free)
    # With link-time optimization they also report -Wstringop-overflow and
    # -Wstringop-overread falsely inside std::string's inlined concatenations,
    # while the program is linked.
    # With the sanitizers' instrumentation they report -Wmaybe-uninitialized
    # falsely inside std::regex and std::function (the warnings are checked
    # by the builds without sanitizers).
    if(QOR_SANITIZE OR QOR_TSAN)
      list(APPEND QOR_WARNING_FLAGS -Wno-maybe-uninitialized)
    endif()
    if(CMAKE_INTERPROCEDURAL_OPTIMIZATION)
      add_link_options(-Wno-stringop-overflow -Wno-stringop-overread)
    endif()
  endif()
endif()
if(QOR_WERROR)
  list(APPEND QOR_WARNING_FLAGS -Werror)
endif()

function(qor_warnings target)
  target_compile_options(${target} PRIVATE ${QOR_WARNING_FLAGS})
endfunction()

# qor_include_root(TARGET DIRS dir...): makes the headers of each folder dir
# (relative to the project root, e.g. codemodel/lex) visible as "dir/X.h" to
# the target and to whatever links it, and to nobody else. Each target gets an
# include tree of its own under the build folder that holds links to its own
# folders only, so a header of a target that is not among a file's link
# dependencies is not found: an upward include fails to compile.
function(qor_include_root target)
  cmake_parse_arguments(Q "" "" "DIRS" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(dir ${Q_DIRS})
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${dir})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# qor_library(NAME [SHARED] DIRS dir... [SOURCES...] [DEPS libs...]): a
# library of the project's own code built from the .cpp files of its folders
# (or from SOURCES when given), exporting the headers of those folders only.
# Static unless SHARED: the platform layer's libraries are shared, so that
# the simulated IDE and the add-in libraries it loads use one copy of them
# (one application, screen, main loop, event filter, class registry ...), as
# add-ins use the IDE's run-time packages. Build-tree programs find them
# through the build RPATH CMake sets.
function(qor_library name)
  cmake_parse_arguments(Q "SHARED" "" "DIRS;SOURCES;DEPS" ${ARGN})
  set(sources ${Q_SOURCES})
  if(NOT sources)
    foreach(dir ${Q_DIRS})
      file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
      list(APPEND sources ${found})
    endforeach()
  endif()
  if(NOT sources)
    # A folder whose first files have not landed yet still yields a library.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  if(Q_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
    # The add-in libraries link the static ones; GCC's unique symbols would
    # make an add-in impossible to unload.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -fno-gnu-unique)
    endif()
  endif()
  qor_include_root(${name} DIRS ${Q_DIRS})
  target_link_libraries(${name} PUBLIC ${Q_DEPS})
  qor_warnings(${name})
endfunction()

# qor_sub_folders_only(DIR): DIR (relative to the project root) holds its
# code in sub-folder libraries only; a source file left in DIR itself would
# be in no library, so configuring stops and names it.
function(qor_sub_folders_only dir)
  file(GLOB loose CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  if(loose)
    list(TRANSFORM loose REPLACE "^${PROJECT_SOURCE_DIR}/" "")
    list(JOIN loose ", " names)
    message(FATAL_ERROR "${names}: the code of ${dir} belongs in one of its sub-folders")
  endif()
endfunction()

# How the test code itself is compiled (the code under test keeps the build's
# flags). Its time goes to the compiler's front end: GoogleTest's and the
# standard library's headers come precompiled, and an optimizing build
# optimizes the test code at -O1 only. The clang check of
# scripts/build-check.sh precompiles GoogleTest's headers alone
# (QOR_TEST_PCH_GTEST_ONLY), so that a missing include of the standard
# library still fails where GoogleTest does not bring it.
option(QOR_TEST_PCH "Precompile the headers the test suites share" ON)
option(QOR_TEST_PCH_GTEST_ONLY "Precompile only GoogleTest's headers for the test suites" OFF)
function(qor_test_compile_options target)
  if(QOR_TEST_PCH AND QOR_TEST_PCH_GTEST_ONLY)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  elseif(QOR_TEST_PCH)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <algorithm> <functional> <map> <memory>
                              <set> <string> <vector>)
  endif()
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# qor_test(NAME SOURCES... [DEPS libs...]): one GoogleTest executable registered with CTest.
function(qor_test name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT Q_SOURCES)
    return()
  endif()
  add_executable(${name} ${Q_SOURCES})
  qor_test_compile_options(${name})
  target_link_libraries(${name} PRIVATE ${Q_DEPS} qor_testsupport)
  target_compile_definitions(${name} PRIVATE QOR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  qor_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QOR_TEST=1")
endfunction()
