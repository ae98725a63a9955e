# Sources are collected per folder so that adding a class needs no build-file edit.
function(grafona_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Warnings beyond -Wall -Wextra, on for each target whose code passes them with g++ and clang++;
# EXCEPT names those a target does not pass yet.
set(GRAFONA_STRICT_WARNINGS -Wshadow -Woverloaded-virtual -Wnon-virtual-dtor -Wsuggest-override)
function(grafona_strict_warnings target)
  cmake_parse_arguments(W "" "" "EXCEPT" ${ARGN})
  set(flags ${GRAFONA_STRICT_WARNINGS})
  if(W_EXCEPT)
    list(REMOVE_ITEM flags ${W_EXCEPT})
  endif()
  target_compile_options(${target} PRIVATE ${flags})
endfunction()

# One GoogleTest executable per test folder, which mirrors the source folder it tests:
# tests/<subsystem>/ becomes tests_<subsystem>, tests/engine/content/grid/ tests_engine_content_grid.
# Every test case becomes a CTest test.
function(grafona_test_executable name dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found})
  target_link_libraries(${name} PRIVATE grafona_test_support ${T_LIBS})
  grafona_strict_warnings(${name})
  # Labelled with the executable's name, so a run can pick whole executables (`ctest -L`).
  # Suites named *FreshRun are run by another test in a fresh run of the program, never alone.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "-*FreshRun.*"
    PROPERTIES LABELS ${name}
    DISCOVERY_TIMEOUT 60)
  # Suites named *MachineWideTest change what every process on the machine sees (the clock): their
  # tests run with no other beside them. Picked from the tests found when the program is built, so
  # a suite added to any source counts without configuring again.
  set(serial ${CMAKE_CURRENT_BINARY_DIR}/${name}_machine_wide.cmake)
  file(WRITE ${serial} [=[
foreach(test IN LISTS ]=] ${name} [=[_TESTS)
  if(test MATCHES "^([A-Za-z0-9_]+/)?[A-Za-z0-9_]*MachineWideTest\\.")
    set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
]=])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
endfunction()

function(grafona_test_folder subsystem)
  set(root ${CMAKE_CURRENT_SOURCE_DIR}/${subsystem})
  file(GLOB_RECURSE folders CONFIGURE_DEPENDS LIST_DIRECTORIES true ${root}/*)
  foreach(folder IN ITEMS ${root} LISTS folders)
    if(IS_DIRECTORY ${folder})
      file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
      string(REPLACE "/" "_" name "tests_${relative}")
      grafona_test_executable(${name} ${folder} ${ARGN})
    endif()
  endforeach()
endfunction()

