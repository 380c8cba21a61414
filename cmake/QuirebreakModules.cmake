# Helpers shared by every CMakeLists of the tree.

# Adds every direct sub-folder of the current source folder that has a CMakeLists.txt,
# so that a new module is picked up without editing its parent. Folders named (relative to the
# source root) in the QB_SKIP_DIRS list are left out, for working on one module at a time.
set(QB_SKIP_DIRS "" CACHE STRING "Source folders to leave out of the build")
function(qb_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${child})
      if(folder IN_LIST QB_SKIP_DIRS)
        continue()
      endif()
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qb_add_gtest(NAME name LABEL label SOURCES ... LIBRARIES ...)
# One GoogleTest executable whose tests are registered with CTest under the module's label.
# GoogleTest's own main() is linked; a test source that defines main() takes precedence.
# Every test runs with Qt's offscreen platform and in a scratch HOME of its own test binary.
function(qb_add_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} qb_testsupport GTest::gmock GTest::gtest GTest::gtest_main)
  # The test environment travels as an env(1) launcher: CTest properties cannot carry a list
  # of variables through test discovery.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;QT_QPA_PLATFORM=offscreen;QB_SOURCE_DIR=${PROJECT_SOURCE_DIR};QB_BINARY_DIR=${PROJECT_BINARY_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=${QB_DETECT_LEAKS}")
  # The listing runs before the tests, on a machine as busy as theirs: a ceiling of minutes
  # instead of the 5 s default.
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    TEST_PREFIX "${T_LABEL}."
    PROPERTIES LABELS ${T_LABEL}
  )
endfunction()

# qb_link_qpdf(target scope)
# Links qpdf to a target that includes qpdf's headers. qpdf before 11.4 keeps, in JSON.hh, a
# vector of a class that is still incomplete where a defaulted destructor destroys it, which clang
# refuses in C++20 (vector's destructor is constexpr there): built with clang, such a target is
# C++17. The host's qpdf-facing sources are a library of their own for this (host/pd).
function(qb_link_qpdf target scope)
  target_link_libraries(${target} ${scope} PkgConfig::QPDF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND QPDF_VERSION VERSION_LESS 11.4)
    set_target_properties(${target} PROPERTIES CXX_STANDARD 17)
    target_compile_options(${target} PRIVATE -Wno-c++20-extensions)
  endif()
endfunction()
